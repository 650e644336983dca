#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class DesktopColorScheme;

// The palette every screen draws with. Each colour has a light and a dark value; which one is
// drawn follows `dark`: the application makes it follow the desktop's colour scheme and the
// account's appearance mode; tests set it directly.
class TovrinColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor backgroundWarm READ backgroundWarm NOTIFY darkChanged)
    Q_PROPERTY(QColor text READ text NOTIFY darkChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
    Q_PROPERTY(QColor card READ card NOTIFY darkChanged)
    Q_PROPERTY(QColor cardRaised READ cardRaised NOTIFY darkChanged)
    Q_PROPERTY(QColor softChip READ softChip NOTIFY darkChanged)
    Q_PROPERTY(QColor primaryAction READ primaryAction NOTIFY darkChanged)
    Q_PROPERTY(QColor onPrimaryAction READ onPrimaryAction NOTIFY darkChanged)
    Q_PROPERTY(QColor lime READ lime NOTIFY darkChanged)
    Q_PROPERTY(QColor limeDark READ limeDark NOTIFY darkChanged)
    Q_PROPERTY(QColor paleLime READ paleLime NOTIFY darkChanged)
    Q_PROPERTY(QColor paleYellow READ paleYellow NOTIFY darkChanged)
    Q_PROPERTY(QColor paleLavender READ paleLavender NOTIFY darkChanged)
    Q_PROPERTY(QColor paleRose READ paleRose NOTIFY darkChanged)
    Q_PROPERTY(QColor systemRed READ systemRed NOTIFY darkChanged)
    // Colours of our own beside the base palette: what floats (its dimming, shadow and edge), the
    // hover fill, the accents and the tones of notes and states, each with a dark value that
    // keeps its text readable on the black page.
    Q_PROPERTY(QColor scrim READ scrim NOTIFY darkChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY darkChanged)
    Q_PROPERTY(QColor edge READ edge NOTIFY darkChanged)
    Q_PROPERTY(QColor hover READ hover NOTIFY darkChanged)
    Q_PROPERTY(QColor sheen READ sheen NOTIFY darkChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor successFill READ successFill NOTIFY darkChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
    Q_PROPERTY(QColor warmText READ warmText NOTIFY darkChanged)
    Q_PROPERTY(QColor warmFill READ warmFill NOTIFY darkChanged)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor inkOnLight READ inkOnLight NOTIFY darkChanged)
    Q_PROPERTY(QColor inkOnLightFaint READ inkOnLightFaint NOTIFY darkChanged)
    Q_PROPERTY(QColor badgeScrim READ badgeScrim NOTIFY darkChanged)
    Q_PROPERTY(QColor limeVivid READ limeVivid NOTIFY darkChanged)
    Q_PROPERTY(QColor limeVividEnd READ limeVividEnd NOTIFY darkChanged)
    Q_PROPERTY(QColor slideInk READ slideInk NOTIFY darkChanged)
    Q_PROPERTY(QColor slideTint READ slideTint NOTIFY darkChanged)
    Q_PROPERTY(QColor slideLine READ slideLine NOTIFY darkChanged)
    Q_PROPERTY(QColor lavenderDot READ lavenderDot NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor selection READ selection NOTIFY darkChanged)
    Q_PROPERTY(QColor disabledFill READ disabledFill NOTIFY darkChanged)
    Q_PROPERTY(QColor pictureCard READ pictureCard NOTIFY darkChanged)
    Q_PROPERTY(QColor softShadow READ softShadow NOTIFY darkChanged)
    // The sidebar: its column's fill (the warm grey over the page, opaque), a hovered heading,
    // the section headings' words and the add glyphs of a heading and of a class row.
    Q_PROPERTY(QColor sidebarFill READ sidebarFill NOTIFY darkChanged)
    Q_PROPERTY(QColor softChipHover READ softChipHover NOTIFY darkChanged)
    Q_PROPERTY(QColor sectionLabel READ sectionLabel NOTIFY darkChanged)
    Q_PROPERTY(QColor sectionAddGlyph READ sectionAddGlyph NOTIFY darkChanged)
    Q_PROPERTY(QColor rowAddGlyph READ rowAddGlyph NOTIFY darkChanged)
    // A compact needs-attention row's symbol and chevron; the attention sheet's add button; the
    // edge of a member's task card.
    Q_PROPERTY(QColor compactRowSymbol READ compactRowSymbol NOTIFY darkChanged)
    Q_PROPERTY(QColor compactRowChevron READ compactRowChevron NOTIFY darkChanged)
    Q_PROPERTY(QColor attentionAddFill READ attentionAddFill NOTIFY darkChanged)
    Q_PROPERTY(QColor attentionAddOutline READ attentionAddOutline NOTIFY darkChanged)
    Q_PROPERTY(QColor taskCardBorder READ taskCardBorder NOTIFY darkChanged)
    // The transcript's name field, chip, clear glyph and return button; the project files'
    // timeline line, a past memory entry, the weekly unavailable card, the bottom bar's fill; the
    // task owner card's edges, done fill and dividers; a meeting row under the pointer.
    Q_PROPERTY(QColor speakerFieldBorder READ speakerFieldBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor transcriptChipBorder READ transcriptChipBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor clearGlyph READ clearGlyph NOTIFY darkChanged)
    Q_PROPERTY(QColor returnButtonEdge READ returnButtonEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor returnButtonGlyph READ returnButtonGlyph NOTIFY darkChanged)
    Q_PROPERTY(QColor fileTimelineLine READ fileTimelineLine NOTIFY darkChanged)
    Q_PROPERTY(QColor pastEntryCard READ pastEntryCard NOTIFY darkChanged)
    Q_PROPERTY(QColor unavailableCardBorder READ unavailableCardBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor bottomBarFill READ bottomBarFill NOTIFY darkChanged)
    Q_PROPERTY(QColor taskOwnerCardBorder READ taskOwnerCardBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor taskListBorder READ taskListBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor taskDoneFill READ taskDoneFill NOTIFY darkChanged)
    Q_PROPERTY(QColor taskDivider READ taskDivider NOTIFY darkChanged)
    Q_PROPERTY(QColor meetingRowHover READ meetingRowHover NOTIFY darkChanged)
    // The project timeline's action row, insert point and text field; a member's task cards.
    Q_PROPERTY(QColor timelineActionBorder READ timelineActionBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor timelineActionIconBorder READ timelineActionIconBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor timelineInsertBorder READ timelineInsertBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor timelineTextFieldBorder READ timelineTextFieldBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor memberTaskCardBorder READ memberTaskCardBorder NOTIFY darkChanged)
    // Behind a web page we embed (the tutor, the legal pages). The web engine here always tells a
    // page the desktop is light, so the page draws dark text: in light it lies on our own
    // background; in dark it gets the light page it was drawn for, not our black behind its text.
    Q_PROPERTY(QColor embeddedPageBackdrop READ embeddedPageBackdrop NOTIFY darkChanged)
    // The sidebar row's glyphs (an item's symbol, the "more" button, the pin, the disclosure
    // chevron) and the edge of a row a drag would drop on: shares of the text colour.
    Q_PROPERTY(QColor sidebarGlyph READ sidebarGlyph NOTIFY darkChanged)
    Q_PROPERTY(QColor sidebarGlyphHover READ sidebarGlyphHover NOTIFY darkChanged)
    Q_PROPERTY(QColor sidebarPin READ sidebarPin NOTIFY darkChanged)
    Q_PROPERTY(QColor sidebarChevron READ sidebarChevron NOTIFY darkChanged)
    Q_PROPERTY(QColor sidebarDropEdge READ sidebarDropEdge NOTIFY darkChanged)
    // A member's initial in its disc; the edge of a lime "Save" button; the timeline's action
    // tile and insert point, filled with a share of the pale lime.
    Q_PROPERTY(QColor memberInitialFill READ memberInitialFill NOTIFY darkChanged)
    Q_PROPERTY(QColor limeButtonEdge READ limeButtonEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor timelineActionIconFill READ timelineActionIconFill NOTIFY darkChanged)
    Q_PROPERTY(QColor timelineInsertFill READ timelineInsertFill NOTIFY darkChanged)
    // An unsaved recording's row: a lecture's disc, a meeting's glyph. The account page's profile
    // header, a share of the warm background on the page.
    Q_PROPERTY(QColor failedRowLectureFill READ failedRowLectureFill NOTIFY darkChanged)
    Q_PROPERTY(QColor failedRowGlyph READ failedRowGlyph NOTIFY darkChanged)
    Q_PROPERTY(QColor profileHeaderFill READ profileHeaderFill NOTIFY darkChanged)

public:
    enum Member {
        Background, BackgroundWarm, Text, SecondaryText, Border, Separator, Card, CardRaised,
        SoftChip, PrimaryAction, OnPrimaryAction, Lime, LimeDark, PaleLime, PaleYellow,
        PaleLavender, PaleRose, SystemRed,
        Scrim, Shadow, Edge, Hover, Sheen, OnAccent, Accent, Success, SuccessFill, Warning, WarmText, WarmFill, TertiaryText,
        InkOnLight, InkOnLightFaint, BadgeScrim, LimeVivid, LimeVividEnd, SlideInk, SlideTint, SlideLine, LavenderDot, Surface, Selection, DisabledFill, PictureCard, SoftShadow,
        SidebarFill, SoftChipHover, SectionLabel, SectionAddGlyph, RowAddGlyph,
        CompactRowSymbol, CompactRowChevron, AttentionAddFill, AttentionAddOutline, TaskCardBorder,
        SpeakerFieldBorder, TranscriptChipBorder, ClearGlyph, ReturnButtonEdge, ReturnButtonGlyph, FileTimelineLine,
        PastEntryCard, UnavailableCardBorder, BottomBarFill, TaskOwnerCardBorder, TaskListBorder, TaskDoneFill, TaskDivider,
        MeetingRowHover, TimelineActionBorder, TimelineActionIconBorder, TimelineInsertBorder, TimelineTextFieldBorder, MemberTaskCardBorder,
        EmbeddedPageBackdrop, SidebarGlyph, SidebarGlyphHover, SidebarPin, SidebarChevron, SidebarDropEdge,
        MemberInitialFill, LimeButtonEdge, TimelineActionIconFill, TimelineInsertFill,
        FailedRowLectureFill, FailedRowGlyph, ProfileHeaderFill,
        // The four colours of our own the others rest on.
        Paper, Stone, Chip, Line
    };
    Q_ENUM(Member)

    // The stand-ins for the system colours the palette rests on.
    enum SystemColor {
        LabelColor, SecondaryLabelColor, WindowBackgroundColor, ControlBackgroundColor,
        QuaternaryLabelColor, SeparatorColor, RedColor
    };

    static TovrinColor &shared();
    static TovrinColor *create(QQmlEngine *, QJSEngine *);
    // Puts the app's tooltip (MacToolTip) in place of the style's for the engine's attached
    // tooltips (`ToolTip.text`), which then follow the palette.
    static void useTheAppsToolTip(QQmlEngine *engine);
    // The palette's first use leaves the engine's tooltip to its caller, who puts it in place
    // later (the application: once its window shows its first screen, which it then need not
    // wait for). Call before the engine loads anything.
    static void holdAppsToolTip(QQmlEngine *engine);

    // The value of a member in the light or the dark appearance.
    static QColor resolve(Member member, bool dark);
    static QColor system(SystemColor color, bool dark);
    // An ask's status capsule ("needs", "waiting", "answered", "draft"): its words or its fill,
    // the same in either appearance.
    Q_INVOKABLE static QColor askTone(const QString &tone, bool fill);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // Whether the palette is dark for the account's appearance mode ("light", "dark", or
    // "system" and anything else: the desktop's wish).
    static bool darkFor(const QString &appearanceMode, bool desktopPrefersDark);
    // Follows the desktop's colour scheme now and on each of its changes; null stops following
    // (the desktop then counts as light).
    void follow(DesktopColorScheme *desktop);
    void setAppearanceMode(const QString &mode);

    QColor background() const { return resolve(Background, m_dark); }
    QColor backgroundWarm() const { return resolve(BackgroundWarm, m_dark); }
    QColor text() const { return resolve(Text, m_dark); }
    QColor secondaryText() const { return resolve(SecondaryText, m_dark); }
    QColor border() const { return resolve(Border, m_dark); }
    QColor separator() const { return resolve(Separator, m_dark); }
    QColor card() const { return resolve(Card, m_dark); }
    QColor cardRaised() const { return resolve(CardRaised, m_dark); }
    QColor softChip() const { return resolve(SoftChip, m_dark); }
    QColor primaryAction() const { return resolve(PrimaryAction, m_dark); }
    QColor onPrimaryAction() const { return resolve(OnPrimaryAction, m_dark); }
    QColor lime() const { return resolve(Lime, m_dark); }
    QColor limeDark() const { return resolve(LimeDark, m_dark); }
    QColor paleLime() const { return resolve(PaleLime, m_dark); }
    QColor paleYellow() const { return resolve(PaleYellow, m_dark); }
    QColor paleLavender() const { return resolve(PaleLavender, m_dark); }
    QColor paleRose() const { return resolve(PaleRose, m_dark); }
    QColor systemRed() const { return resolve(SystemRed, m_dark); }
    QColor scrim() const { return resolve(Scrim, m_dark); }
    QColor shadow() const { return resolve(Shadow, m_dark); }
    QColor edge() const { return resolve(Edge, m_dark); }
    QColor hover() const { return resolve(Hover, m_dark); }
    QColor sheen() const { return resolve(Sheen, m_dark); }
    QColor onAccent() const { return resolve(OnAccent, m_dark); }
    QColor accent() const { return resolve(Accent, m_dark); }
    QColor success() const { return resolve(Success, m_dark); }
    QColor successFill() const { return resolve(SuccessFill, m_dark); }
    QColor warning() const { return resolve(Warning, m_dark); }
    QColor warmText() const { return resolve(WarmText, m_dark); }
    QColor warmFill() const { return resolve(WarmFill, m_dark); }
    QColor tertiaryText() const { return resolve(TertiaryText, m_dark); }
    QColor inkOnLight() const { return resolve(InkOnLight, m_dark); }
    QColor inkOnLightFaint() const { return resolve(InkOnLightFaint, m_dark); }
    QColor badgeScrim() const { return resolve(BadgeScrim, m_dark); }
    QColor limeVivid() const { return resolve(LimeVivid, m_dark); }
    QColor limeVividEnd() const { return resolve(LimeVividEnd, m_dark); }
    QColor slideInk() const { return resolve(SlideInk, m_dark); }
    QColor slideTint() const { return resolve(SlideTint, m_dark); }
    QColor slideLine() const { return resolve(SlideLine, m_dark); }
    QColor lavenderDot() const { return resolve(LavenderDot, m_dark); }
    QColor surface() const { return resolve(Surface, m_dark); }
    QColor selection() const { return resolve(Selection, m_dark); }
    QColor disabledFill() const { return resolve(DisabledFill, m_dark); }
    QColor pictureCard() const { return resolve(PictureCard, m_dark); }
    QColor softShadow() const { return resolve(SoftShadow, m_dark); }
    QColor sidebarFill() const { return resolve(SidebarFill, m_dark); }
    QColor softChipHover() const { return resolve(SoftChipHover, m_dark); }
    QColor sectionLabel() const { return resolve(SectionLabel, m_dark); }
    QColor sectionAddGlyph() const { return resolve(SectionAddGlyph, m_dark); }
    QColor rowAddGlyph() const { return resolve(RowAddGlyph, m_dark); }
    QColor compactRowSymbol() const { return resolve(CompactRowSymbol, m_dark); }
    QColor compactRowChevron() const { return resolve(CompactRowChevron, m_dark); }
    QColor attentionAddFill() const { return resolve(AttentionAddFill, m_dark); }
    QColor attentionAddOutline() const { return resolve(AttentionAddOutline, m_dark); }
    QColor taskCardBorder() const { return resolve(TaskCardBorder, m_dark); }
    QColor speakerFieldBorder() const { return resolve(SpeakerFieldBorder, m_dark); }
    QColor transcriptChipBorder() const { return resolve(TranscriptChipBorder, m_dark); }
    QColor clearGlyph() const { return resolve(ClearGlyph, m_dark); }
    QColor returnButtonEdge() const { return resolve(ReturnButtonEdge, m_dark); }
    QColor returnButtonGlyph() const { return resolve(ReturnButtonGlyph, m_dark); }
    QColor fileTimelineLine() const { return resolve(FileTimelineLine, m_dark); }
    QColor pastEntryCard() const { return resolve(PastEntryCard, m_dark); }
    QColor unavailableCardBorder() const { return resolve(UnavailableCardBorder, m_dark); }
    QColor bottomBarFill() const { return resolve(BottomBarFill, m_dark); }
    QColor taskOwnerCardBorder() const { return resolve(TaskOwnerCardBorder, m_dark); }
    QColor taskListBorder() const { return resolve(TaskListBorder, m_dark); }
    QColor taskDoneFill() const { return resolve(TaskDoneFill, m_dark); }
    QColor taskDivider() const { return resolve(TaskDivider, m_dark); }
    QColor meetingRowHover() const { return resolve(MeetingRowHover, m_dark); }
    QColor timelineActionBorder() const { return resolve(TimelineActionBorder, m_dark); }
    QColor timelineActionIconBorder() const { return resolve(TimelineActionIconBorder, m_dark); }
    QColor timelineInsertBorder() const { return resolve(TimelineInsertBorder, m_dark); }
    QColor timelineTextFieldBorder() const { return resolve(TimelineTextFieldBorder, m_dark); }
    QColor memberTaskCardBorder() const { return resolve(MemberTaskCardBorder, m_dark); }
    QColor embeddedPageBackdrop() const { return resolve(EmbeddedPageBackdrop, m_dark); }
    QColor sidebarGlyph() const { return resolve(SidebarGlyph, m_dark); }
    QColor sidebarGlyphHover() const { return resolve(SidebarGlyphHover, m_dark); }
    QColor sidebarPin() const { return resolve(SidebarPin, m_dark); }
    QColor sidebarChevron() const { return resolve(SidebarChevron, m_dark); }
    QColor sidebarDropEdge() const { return resolve(SidebarDropEdge, m_dark); }
    QColor memberInitialFill() const { return resolve(MemberInitialFill, m_dark); }
    QColor limeButtonEdge() const { return resolve(LimeButtonEdge, m_dark); }
    QColor timelineActionIconFill() const { return resolve(TimelineActionIconFill, m_dark); }
    QColor timelineInsertFill() const { return resolve(TimelineInsertFill, m_dark); }
    QColor failedRowLectureFill() const { return resolve(FailedRowLectureFill, m_dark); }
    QColor failedRowGlyph() const { return resolve(FailedRowGlyph, m_dark); }
    QColor profileHeaderFill() const { return resolve(ProfileHeaderFill, m_dark); }

signals:
    void darkChanged();

private:
    explicit TovrinColor(QObject *parent = nullptr);
    void applyAppearance();

    bool m_dark = false;
    QString m_mode = QStringLiteral("system");
    QPointer<DesktopColorScheme> m_desktop;
};
