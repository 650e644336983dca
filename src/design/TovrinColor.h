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
    // The tags of a week's progress points and next actions: the light values are fixed for the light
    // window; in dark each takes the palette's readable counterpart (black the text itself).
    Q_PROPERTY(QColor weeklyTagDone READ weeklyTagDone NOTIFY darkChanged)
    Q_PROPERTY(QColor weeklyTagFinding READ weeklyTagFinding NOTIFY darkChanged)
    Q_PROPERTY(QColor weeklyTagBlocker READ weeklyTagBlocker NOTIFY darkChanged)
    Q_PROPERTY(QColor weeklyTagOpenQuestion READ weeklyTagOpenQuestion NOTIFY darkChanged)
    Q_PROPERTY(QColor weeklyTagDecided READ weeklyTagDecided NOTIFY darkChanged)
    Q_PROPERTY(QColor weeklyTagExplore READ weeklyTagExplore NOTIFY darkChanged)
    // A mention in a discussion message: on another's bubble and on one's own (the text's own
    // colour turned round).
    Q_PROPERTY(QColor mentionLink READ mentionLink NOTIFY darkChanged)
    Q_PROPERTY(QColor mentionLinkOnOwn READ mentionLinkOnOwn NOTIFY darkChanged)
    // One's own message bubble: the primary action's colour laid on the page, opaque, so the
    // bubble's overlapping corner pieces stay one even shape. A message still being sent: its
    // bubble and words blended with the page.
    Q_PROPERTY(QColor ownBubble READ ownBubble NOTIFY darkChanged)
    Q_PROPERTY(QColor sendingBubbleOwn READ sendingBubbleOwn NOTIFY darkChanged)
    Q_PROPERTY(QColor sendingBubble READ sendingBubble NOTIFY darkChanged)
    Q_PROPERTY(QColor sendingTextOwn READ sendingTextOwn NOTIFY darkChanged)
    Q_PROPERTY(QColor sendingText READ sendingText NOTIFY darkChanged)
    // A calendar's mark beside its meetings, and the fill of its "Now" badge (the lime one is
    // limeDark); in dark the violet is lighter, for the badge's dark words.
    Q_PROPERTY(QColor googleCalendarTint READ googleCalendarTint NOTIFY darkChanged)
    Q_PROPERTY(QColor outlookCalendarTint READ outlookCalendarTint NOTIFY darkChanged)
    // The sign-in screens, drawn light: an outlined button's edge, the legal links, a focused
    // field's outline.
    Q_PROPERTY(QColor accountFieldBorder READ accountFieldBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor legalLink READ legalLink NOTIFY darkChanged)
    Q_PROPERTY(QColor accountFieldFocusEdge READ accountFieldFocusEdge NOTIFY darkChanged)
    // Discs of a glyph on a tint: a granted permission, an exam question card, the in-class slides
    // block, a paused recording's warning, a start problem.
    Q_PROPERTY(QColor permissionGrantedFill READ permissionGrantedFill NOTIFY darkChanged)
    Q_PROPERTY(QColor examQuestionFill READ examQuestionFill NOTIFY darkChanged)
    Q_PROPERTY(QColor slidesBlockFill READ slidesBlockFill NOTIFY darkChanged)
    Q_PROPERTY(QColor pausedBannerDisc READ pausedBannerDisc NOTIFY darkChanged)
    Q_PROPERTY(QColor startProblemDisc READ startProblemDisc NOTIFY darkChanged)
    // Edges of cards and fields at some share of the line: a pending attachment, the discussion's
    // composer and mention list, a deadline field (and its softer time fields), a notification
    // card in settings.
    Q_PROPERTY(QColor attachmentCardBorder READ attachmentCardBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor composerBorder READ composerBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor mentionListBorder READ mentionListBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor deadlineFieldBorder READ deadlineFieldBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor deadlineFieldBorderSoft READ deadlineFieldBorderSoft NOTIFY darkChanged)
    Q_PROPERTY(QColor notificationCardBorder READ notificationCardBorder NOTIFY darkChanged)
    // The material drop zone's dashed edge, at rest and with a drop over it.
    Q_PROPERTY(QColor dropZoneStroke READ dropZoneStroke NOTIFY darkChanged)
    Q_PROPERTY(QColor dropZoneStrokeTargeted READ dropZoneStrokeTargeted NOTIFY darkChanged)
    // The meeting notice: its nearly opaque card and its faint edge.
    Q_PROPERTY(QColor noticeFill READ noticeFill NOTIFY darkChanged)
    Q_PROPERTY(QColor noticeEdge READ noticeEdge NOTIFY darkChanged)
    // A project memory row: its letter disc and its divider.
    Q_PROPERTY(QColor memoryBadgeFill READ memoryBadgeFill NOTIFY darkChanged)
    Q_PROPERTY(QColor memoryRowDivider READ memoryRowDivider NOTIFY darkChanged)
    // A local recording's row: a lecture's disc, a meeting's glyph.
    Q_PROPERTY(QColor localRowLectureFill READ localRowLectureFill NOTIFY darkChanged)
    Q_PROPERTY(QColor localRowGlyph READ localRowGlyph NOTIFY darkChanged)
    // A session row's disc and glyph: shared, a lecture, any other.
    Q_PROPERTY(QColor sessionSharedFill READ sessionSharedFill NOTIFY darkChanged)
    Q_PROPERTY(QColor sessionLectureFill READ sessionLectureFill NOTIFY darkChanged)
    Q_PROPERTY(QColor sessionSharedGlyph READ sessionSharedGlyph NOTIFY darkChanged)
    Q_PROPERTY(QColor sessionGlyph READ sessionGlyph NOTIFY darkChanged)
    // The sessions list: a selected chip's count, the search field's clear glyph.
    Q_PROPERTY(QColor chipCountSelected READ chipCountSelected NOTIFY darkChanged)
    Q_PROPERTY(QColor searchClearGlyph READ searchClearGlyph NOTIFY darkChanged)
    // A session's action sheet: its panel, grabber and edges; an action's disc (lime, red, off),
    // its dimmed glyph, words and chevron; the lime submit button and the title's disc.
    Q_PROPERTY(QColor actionPanelFill READ actionPanelFill NOTIFY darkChanged)
    Q_PROPERTY(QColor actionPanelEdge READ actionPanelEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor actionGrabber READ actionGrabber NOTIFY darkChanged)
    Q_PROPERTY(QColor actionButtonEdge READ actionButtonEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor actionFieldEdge READ actionFieldEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor actionCloseEdge READ actionCloseEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor actionDiscLime READ actionDiscLime NOTIFY darkChanged)
    Q_PROPERTY(QColor actionDiscRed READ actionDiscRed NOTIFY darkChanged)
    Q_PROPERTY(QColor actionDiscOff READ actionDiscOff NOTIFY darkChanged)
    Q_PROPERTY(QColor actionGlyphOff READ actionGlyphOff NOTIFY darkChanged)
    Q_PROPERTY(QColor actionTextOff READ actionTextOff NOTIFY darkChanged)
    Q_PROPERTY(QColor actionChevron READ actionChevron NOTIFY darkChanged)
    Q_PROPERTY(QColor actionChevronOff READ actionChevronOff NOTIFY darkChanged)
    Q_PROPERTY(QColor actionSubmitFill READ actionSubmitFill NOTIFY darkChanged)
    Q_PROPERTY(QColor actionSubmitEdge READ actionSubmitEdge NOTIFY darkChanged)
    Q_PROPERTY(QColor actionTitleDisc READ actionTitleDisc NOTIFY darkChanged)
    Q_PROPERTY(QColor actionTitleDiscEdge READ actionTitleDiscEdge NOTIFY darkChanged)

public:
    enum Member {
        Background, BackgroundWarm, Text, SecondaryText, Border, Separator, Card, CardRaised,
        SoftChip, PrimaryAction, OnPrimaryAction, Lime, LimeDark, PaleLime, PaleYellow,
        PaleLavender, PaleRose, SystemRed,
        Scrim, Shadow, Edge, Hover, Sheen, OnAccent, Accent, Success, SuccessFill, Warning, WarmText, WarmFill, TertiaryText,
        InkOnLight, InkOnLightFaint, BadgeScrim, LimeVivid, LimeVividEnd, LavenderDot, Surface, Selection, DisabledFill, PictureCard, SoftShadow,
        SidebarFill, SoftChipHover, SectionLabel, SectionAddGlyph, RowAddGlyph,
        CompactRowSymbol, CompactRowChevron, AttentionAddFill, AttentionAddOutline, TaskCardBorder,
        SpeakerFieldBorder, TranscriptChipBorder, ClearGlyph, ReturnButtonEdge, ReturnButtonGlyph, FileTimelineLine,
        PastEntryCard, UnavailableCardBorder, BottomBarFill, TaskOwnerCardBorder, TaskListBorder, TaskDoneFill, TaskDivider,
        MeetingRowHover, TimelineActionBorder, TimelineActionIconBorder, TimelineInsertBorder, TimelineTextFieldBorder, MemberTaskCardBorder,
        EmbeddedPageBackdrop, SidebarGlyph, SidebarGlyphHover, SidebarPin, SidebarChevron, SidebarDropEdge,
        MemberInitialFill, LimeButtonEdge, TimelineActionIconFill, TimelineInsertFill,
        FailedRowLectureFill, FailedRowGlyph, ProfileHeaderFill,
        WeeklyTagDone, WeeklyTagFinding, WeeklyTagBlocker, WeeklyTagOpenQuestion, WeeklyTagDecided, WeeklyTagExplore,
        MentionLink, MentionLinkOnOwn,
        OwnBubble, SendingBubbleOwn, SendingBubble, SendingTextOwn, SendingText,
        GoogleCalendarTint, OutlookCalendarTint,
        AccountFieldBorder, LegalLink, AccountFieldFocusEdge,
        PermissionGrantedFill, ExamQuestionFill, SlidesBlockFill, PausedBannerDisc, StartProblemDisc,
        AttachmentCardBorder, ComposerBorder, MentionListBorder, DeadlineFieldBorder, DeadlineFieldBorderSoft, NotificationCardBorder,
        DropZoneStroke, DropZoneStrokeTargeted,
        NoticeFill, NoticeEdge,
        MemoryBadgeFill, MemoryRowDivider,
        LocalRowLectureFill, LocalRowGlyph,
        SessionSharedFill, SessionLectureFill, SessionSharedGlyph, SessionGlyph,
        ChipCountSelected, SearchClearGlyph,
        ActionPanelFill, ActionPanelEdge, ActionGrabber, ActionButtonEdge, ActionFieldEdge, ActionCloseEdge, ActionDiscLime, ActionDiscRed, ActionDiscOff, ActionGlyphOff, ActionTextOff, ActionChevron, ActionChevronOff, ActionSubmitFill, ActionSubmitEdge, ActionTitleDisc, ActionTitleDiscEdge,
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
    // A member by its number, for a model that hands its screen a member rather than a colour;
    // a binding that passes `dark` turns with the appearance.
    Q_INVOKABLE static QColor colorOf(int member, bool dark) { return resolve(Member(member), dark); }
    // A person's disc in a discussion: a pale fill of their hue and deep words of it, the same in
    // either appearance.
    Q_INVOKABLE static QColor avatarFill(qreal hue);
    Q_INVOKABLE static QColor avatarInk(qreal hue);
    // A memory kind's badge: its tint faint behind its words, which are the tint itself, lighter
    // on the dark page (the kinds' tints are deep).
    Q_INVOKABLE static QColor kindBadgeFill(const QColor &tint);
    Q_INVOKABLE static QColor kindBadgeInk(const QColor &tint, bool dark);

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
    QColor weeklyTagDone() const { return resolve(WeeklyTagDone, m_dark); }
    QColor weeklyTagFinding() const { return resolve(WeeklyTagFinding, m_dark); }
    QColor weeklyTagBlocker() const { return resolve(WeeklyTagBlocker, m_dark); }
    QColor weeklyTagOpenQuestion() const { return resolve(WeeklyTagOpenQuestion, m_dark); }
    QColor weeklyTagDecided() const { return resolve(WeeklyTagDecided, m_dark); }
    QColor weeklyTagExplore() const { return resolve(WeeklyTagExplore, m_dark); }
    QColor mentionLink() const { return resolve(MentionLink, m_dark); }
    QColor mentionLinkOnOwn() const { return resolve(MentionLinkOnOwn, m_dark); }
    QColor ownBubble() const { return resolve(OwnBubble, m_dark); }
    QColor sendingBubbleOwn() const { return resolve(SendingBubbleOwn, m_dark); }
    QColor sendingBubble() const { return resolve(SendingBubble, m_dark); }
    QColor sendingTextOwn() const { return resolve(SendingTextOwn, m_dark); }
    QColor sendingText() const { return resolve(SendingText, m_dark); }
    QColor googleCalendarTint() const { return resolve(GoogleCalendarTint, m_dark); }
    QColor outlookCalendarTint() const { return resolve(OutlookCalendarTint, m_dark); }
    QColor accountFieldBorder() const { return resolve(AccountFieldBorder, m_dark); }
    QColor legalLink() const { return resolve(LegalLink, m_dark); }
    QColor accountFieldFocusEdge() const { return resolve(AccountFieldFocusEdge, m_dark); }
    QColor permissionGrantedFill() const { return resolve(PermissionGrantedFill, m_dark); }
    QColor examQuestionFill() const { return resolve(ExamQuestionFill, m_dark); }
    QColor slidesBlockFill() const { return resolve(SlidesBlockFill, m_dark); }
    QColor pausedBannerDisc() const { return resolve(PausedBannerDisc, m_dark); }
    QColor startProblemDisc() const { return resolve(StartProblemDisc, m_dark); }
    QColor attachmentCardBorder() const { return resolve(AttachmentCardBorder, m_dark); }
    QColor composerBorder() const { return resolve(ComposerBorder, m_dark); }
    QColor mentionListBorder() const { return resolve(MentionListBorder, m_dark); }
    QColor deadlineFieldBorder() const { return resolve(DeadlineFieldBorder, m_dark); }
    QColor deadlineFieldBorderSoft() const { return resolve(DeadlineFieldBorderSoft, m_dark); }
    QColor notificationCardBorder() const { return resolve(NotificationCardBorder, m_dark); }
    QColor dropZoneStroke() const { return resolve(DropZoneStroke, m_dark); }
    QColor dropZoneStrokeTargeted() const { return resolve(DropZoneStrokeTargeted, m_dark); }
    QColor noticeFill() const { return resolve(NoticeFill, m_dark); }
    QColor noticeEdge() const { return resolve(NoticeEdge, m_dark); }
    QColor memoryBadgeFill() const { return resolve(MemoryBadgeFill, m_dark); }
    QColor memoryRowDivider() const { return resolve(MemoryRowDivider, m_dark); }
    QColor localRowLectureFill() const { return resolve(LocalRowLectureFill, m_dark); }
    QColor localRowGlyph() const { return resolve(LocalRowGlyph, m_dark); }
    QColor sessionSharedFill() const { return resolve(SessionSharedFill, m_dark); }
    QColor sessionLectureFill() const { return resolve(SessionLectureFill, m_dark); }
    QColor sessionSharedGlyph() const { return resolve(SessionSharedGlyph, m_dark); }
    QColor sessionGlyph() const { return resolve(SessionGlyph, m_dark); }
    QColor chipCountSelected() const { return resolve(ChipCountSelected, m_dark); }
    QColor searchClearGlyph() const { return resolve(SearchClearGlyph, m_dark); }
    QColor actionPanelFill() const { return resolve(ActionPanelFill, m_dark); }
    QColor actionPanelEdge() const { return resolve(ActionPanelEdge, m_dark); }
    QColor actionGrabber() const { return resolve(ActionGrabber, m_dark); }
    QColor actionButtonEdge() const { return resolve(ActionButtonEdge, m_dark); }
    QColor actionFieldEdge() const { return resolve(ActionFieldEdge, m_dark); }
    QColor actionCloseEdge() const { return resolve(ActionCloseEdge, m_dark); }
    QColor actionDiscLime() const { return resolve(ActionDiscLime, m_dark); }
    QColor actionDiscRed() const { return resolve(ActionDiscRed, m_dark); }
    QColor actionDiscOff() const { return resolve(ActionDiscOff, m_dark); }
    QColor actionGlyphOff() const { return resolve(ActionGlyphOff, m_dark); }
    QColor actionTextOff() const { return resolve(ActionTextOff, m_dark); }
    QColor actionChevron() const { return resolve(ActionChevron, m_dark); }
    QColor actionChevronOff() const { return resolve(ActionChevronOff, m_dark); }
    QColor actionSubmitFill() const { return resolve(ActionSubmitFill, m_dark); }
    QColor actionSubmitEdge() const { return resolve(ActionSubmitEdge, m_dark); }
    QColor actionTitleDisc() const { return resolve(ActionTitleDisc, m_dark); }
    QColor actionTitleDiscEdge() const { return resolve(ActionTitleDiscEdge, m_dark); }

signals:
    void darkChanged();

private:
    explicit TovrinColor(QObject *parent = nullptr);
    void applyAppearance();

    bool m_dark = false;
    QString m_mode = QStringLiteral("system");
    QPointer<DesktopColorScheme> m_desktop;
};
