/*
 * Decides whether the app is drawn light or dark, and gives the colour for each named role in
 * either appearance. The chosen mode and the desktop's preference meet in applyAppearance(), which
 * goes through darkFor() to setDark(), and that announces a real change with darkChanged. The
 * colour functions read none of this state: they take the appearance as an argument, so the same
 * arguments give the same colour. resolve() builds its table from fixed values, from system() and
 * from its own other entries, with small helpers to fade, lay or mix them. One shared instance
 * serves every QML engine through create(), which also queues the app's own tooltip for an engine
 * that has not been marked as held.
 */
#include "TovrinColor.h"

#include "platform/DesktopColorScheme.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace {

QColor rgb255(int r, int g, int b) { return QColor(r, g, b); }

QColor fractions(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }

// Multiplies the opacity the colour already has, so a translucent colour gets fainter still: the
// dark separator at 26 of 255, faded by 0.35, ends near 9 of 255. For an opaque colour the result
// is the same as withOpacity().
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Replaces the opacity, whatever it was. The label colour is 217 of 255 (about 0.85); at 0.5 it
// comes out at 0.5 here, but at about 0.43 through withAlpha(). Choosing the wrong one of the two
// shows only on colours that are already translucent.
QColor withOpacity(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// `over` at `share` of its colour and the opaque `base` at the rest, as one opaque colour; the
// opacity of `over` is left out (a blend, not a layer).
QColor blended(const QColor &over, const QColor &base, double share)
{
    // The opacity of `base` is not read either, and the result is opaque whatever comes in. White
    // at 217 of 255 over black at a share of 0.6 gives the grey 153: the 217 plays no part.
    const double rest = 1.0 - share;
    return QColor::fromRgbF(float(over.redF() * share + base.redF() * rest), float(over.greenF() * share + base.greenF() * rest),
                            float(over.blueF() * share + base.blueF() * rest), 1.0f);
}

// `over` at its own opacity laid on `base`, as one opaque colour (QML's Qt.tint).
QColor tinted(const QColor &base, const QColor &over)
{
    // Here the opacity of `over` is the share. White at 217 of 255 over black gives the grey 217.
    const float a = over.alphaF();
    const float rest = 1.0f - a;
    // The colour sums count `base` at full strength, so they hold for an opaque base; the result
    // is then opaque too, as a + (1 - a) * 1 is 1.
    return QColor::fromRgbF(over.redF() * a + base.redF() * rest, over.greenF() * a + base.greenF() * rest,
                            over.blueF() * a + base.blueF() * rest, a + rest * base.alphaF());
}

// A border a screen draws at some opacity of the line: the opaque line so faded when light; the
// dark line is all but clear, so there the floating edge shows instead.
QColor lineAt(double opacity, bool dark)
{
    // In the dark the opacity has no effect, so borders asked for at 0.5 and at 0.85 look the same
    // there. resolve() calls this function and is called back from it; that ends because Edge and
    // Line do not come through here.
    return dark ? TovrinColor::resolve(TovrinColor::Edge, true) : withOpacity(TovrinColor::resolve(TovrinColor::Line, false), opacity);
}

// A divider at some opacity of the separator: the light line so faded, or the dark separator
// (brighter than the dark line, which would vanish on a card) at that share.
QColor ruleAt(double opacity, bool dark)
{
    // At 0.7 the dark rule is about 18 of 255 white, twice the 9 of the dark Line. The light line
    // is opaque, so there the opacity given is the final one.
    return dark ? withAlpha(TovrinColor::system(TovrinColor::SeparatorColor, true), opacity) : withOpacity(TovrinColor::resolve(TovrinColor::Line, false), opacity);
}

} // namespace

TovrinColor::TovrinColor(QObject *parent) : QObject(parent) {}

TovrinColor &TovrinColor::shared()
{
    // Made on first use and not destroyed at exit, so references handed out earlier stay valid
    // while other static objects are torn down.
    static TovrinColor *instance = new TovrinColor;
    return *instance;
}

namespace {
// Set on an engine whose tooltip its caller puts in place.
constexpr char heldToolTip[] = "_tovrin_heldToolTip";
} // namespace

// The tooltip every `ToolTip.text` of an engine's screens shows in. Qt Quick Controls make that
// one shared tooltip from the style the first time one is wanted and keep it under this engine
// property; the style's own is drawn in a light palette that never follows the appearance, so
// ours is put there first. (Were the property ever renamed, the style's tooltip would show.)
void TovrinColor::useTheAppsToolTip(QQmlEngine *engine)
{
    static const char *const sharedToolTip = "_q_QQuickToolTip";
    // A valid property means a tooltip is already in place, from the Controls or from an earlier
    // call. It is left alone, which makes repeated calls for one engine harmless.
    if (!engine || engine->property(sharedToolTip).isValid())
        return;
    QQmlComponent component(engine);
    component.setData("import Tovrin.Design\nMacToolTip {}", QUrl());
    QObject *tip = component.create();
    // create() gives null when the QML cannot be loaded or made. The property then stays unset,
    // and the Controls are free to make the style's tooltip.
    if (!tip)
        return;
    // The caller owns what create() returns; as a child of the engine the tooltip lives as long as
    // the property that points to it and is deleted with the engine.
    tip->setParent(engine);
    engine->setProperty(sharedToolTip, QVariant::fromValue(tip));
}

// Has to come before create() runs for this engine: the mark is read there, when the tooltip call
// is queued, and a later mark does not take back a call already waiting. useTheAppsToolTip()
// itself ignores the mark, so the holder can still call it.
void TovrinColor::holdAppsToolTip(QQmlEngine *engine)
{
    if (engine)
        engine->setProperty(heldToolTip, true);
}

TovrinColor *TovrinColor::create(QQmlEngine *engine, QJSEngine *)
{
    // Every engine is handed the same object, so none may own it. Without this an engine would
    // delete the shared palette when it goes, leaving the others and shared() with a dangling
    // pointer.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    // Once the screen that asked for the palette is made: no tooltip shows before a hover.
    if (engine && !engine->property(heldToolTip).toBool())
        QMetaObject::invokeMethod(engine, [engine] { useTheAppsToolTip(engine); }, Qt::QueuedConnection);
    return &shared();
}

void TovrinColor::setDark(bool dark)
{
    // Lets darkChanged mean a real change, so bindings are not worked out again when, say, the
    // mode goes from "dark" to following a desktop that is dark as well.
    if (m_dark == dark)
        return;
    // Stored before the signal, so that whoever answers darkChanged reads the new value.
    m_dark = dark;
    emit darkChanged();
}

// The match is exact and case-sensitive. Any other mode, an empty or unknown one included, follows
// the desktop: "Dark" with a light desktop gives light.
bool TovrinColor::darkFor(const QString &appearanceMode, bool desktopPrefersDark)
{
    if (appearanceMode == QLatin1String("dark"))
        return true;
    if (appearanceMode == QLatin1String("light"))
        return false;
    return desktopPrefersDark;
}

void TovrinColor::follow(DesktopColorScheme *desktop)
{
    if (m_desktop == desktop)
        return;
    // Drops every connection from the old desktop to this object. Otherwise its changes would
    // still arrive here, and following it again later would connect it twice.
    if (m_desktop)
        disconnect(m_desktop, nullptr, this, nullptr);
    m_desktop = desktop;
    if (desktop)
        connect(desktop, &DesktopColorScheme::prefersDarkChanged, this, &TovrinColor::applyAppearance);
    // Applied at once, since the new desktop may already differ from the old one and would send no
    // signal for that. It also covers null, where there is no signal to wait for.
    applyAppearance();
}

void TovrinColor::setAppearanceMode(const QString &mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    applyAppearance();
}

void TovrinColor::applyAppearance()
{
    // Without a desktop to follow the preference counts as light, so only the mode "dark" gives a
    // dark appearance then.
    setDark(darkFor(m_mode, m_desktop && m_desktop->prefersDark()));
}

QColor TovrinColor::system(SystemColor color, bool dark)
{
    // Fixed values close to the desktop conventions, so the look does not depend on the Qt style.
    switch (color) {
    case LabelColor: return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
    // Dark: brighter than the usual 55 %, so secondary words dimmed further (a waiting step) still
    // read on the black page.
    case SecondaryLabelColor: return dark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 128);
    case WindowBackgroundColor: return dark ? QColor(50, 50, 50) : QColor(236, 236, 236);
    case ControlBackgroundColor: return dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    case QuaternaryLabelColor: return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    case SeparatorColor: return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    case RedColor: return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    }
    // Reached only by a value outside the enum, which gets an invalid QColor. The switch has no
    // default, so a compiler can warn when a new enumerator has no case.
    return {};
}

// Takes no appearance: each tone is a pale fill with a dark ink of the same family, and the pair
// stays the same in light and dark. Fill and ink are therefore meant to be used together.
QColor TovrinColor::askTone(const QString &tone, bool fill)
{
    if (tone == QLatin1String("needs"))
        return fill ? fractions(0.98, 0.93, 0.87) : fractions(0.54, 0.29, 0.02);
    if (tone == QLatin1String("answered"))
        return fill ? fractions(0.89, 0.95, 0.91) : fractions(0.11, 0.42, 0.20);
    if (tone == QLatin1String("draft"))
        return fill ? fractions(0.93, 0.93, 0.94) : fractions(0.33, 0.33, 0.35);
    // Any tone not matched above, an empty one included, gets this blue-grey pair.
    return fill ? fractions(0.91, 0.93, 0.96) : fractions(0.23, 0.29, 0.39);
}

QColor TovrinColor::avatarFill(qreal hue)
{
    // The hue is a fraction of the colour wheel from 0 to 1, not degrees; above 1 the result is an
    // invalid colour. Hue 0 gives a pale red near (245, 201, 201), and avatarInk() makes the dark
    // red near (92, 50, 50) to go on it.
    return QColor::fromHsvF(float(hue), 0.18f, 0.96f, 1.0f);
}

QColor TovrinColor::avatarInk(qreal hue)
{
    return QColor::fromHsvF(float(hue), 0.45f, 0.36f, 1.0f);
}

QColor TovrinColor::kindBadgeFill(const QColor &tint)
{
    return withOpacity(tint, 0.12);
}

QColor TovrinColor::kindBadgeInk(const QColor &tint, bool dark)
{
    // lighter(220) multiplies the HSV value by 2.2, so a value of 0.4 becomes 0.88. Past the
    // maximum the excess is taken from the saturation, which turns bright tints paler. Black stays
    // black, as 2.2 times zero is zero.
    return dark ? tint.lighter(220) : tint;
}

// Many entries are built from others by calling back in here with the same appearance, so changing
// a basic colour such as Paper or Stone changes everything made from it. An entry must not lead
// back to itself, directly or through lineAt() and ruleAt(), or the calls would not end.
QColor TovrinColor::resolve(Member member, bool dark)
{
    switch (member) {
    case Paper: return dark ? QColor(0, 0, 0) : rgb255(250, 251, 246);
    case Stone: return dark ? system(ControlBackgroundColor, true) : rgb255(239, 240, 232);
    // Opaque when light but white at 26 of 255 when dark. Entries made from it have to fade it
    // with withAlpha().
    case Chip: return dark ? system(QuaternaryLabelColor, true) : rgb255(230, 231, 222);
    case Line: return dark ? withAlpha(system(SeparatorColor, true), 0.35) : rgb255(226, 227, 218);

    case Background: return resolve(Paper, dark);
    case BackgroundWarm: return resolve(Stone, dark);
    case Text: return system(LabelColor, dark);
    case SecondaryText: return system(SecondaryLabelColor, dark);
    case Border: return resolve(Line, dark);
    case Separator: return resolve(Line, dark);
    case Card: return resolve(Stone, dark);
    case CardRaised: return resolve(Stone, dark);
    case SoftChip: return resolve(Chip, dark);
    // The button takes the text colour and its label the window colour, so the pair turns over
    // with the appearance: near black with light words, or near white with dark words.
    case PrimaryAction: return system(LabelColor, dark);
    case OnPrimaryAction: return system(WindowBackgroundColor, dark);
    case SystemRed: return system(RedColor, dark);

    case Lime: return dark ? fractions(0.26, 0.30, 0.10) : fractions(0.805, 0.84, 0.355);
    case LimeDark: return dark ? fractions(0.73, 0.80, 0.40) : fractions(0.38, 0.46, 0.05);
    case PaleLime: return dark ? fractions(0.18, 0.22, 0.12) : fractions(0.936, 0.97, 0.756);
    case PaleYellow: return dark ? fractions(0.25, 0.22, 0.12) : fractions(1.0, 0.938, 0.70);
    case PaleLavender: return dark ? fractions(0.23, 0.18, 0.29) : fractions(0.902, 0.842, 0.976);
    case PaleRose: return dark ? fractions(0.29, 0.17, 0.20) : fractions(0.984, 0.808, 0.85);

    // On the black page a shadow cannot show: what floats keeps a light edge there instead.
    case Scrim: return dark ? QColor(0, 0, 0, 153) : QColor(0, 0, 0, 64);
    case Shadow: return dark ? QColor(0, 0, 0, 180) : QColor(0, 0, 0, 41);
    case Edge: return dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 20);
    case Hover: return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 15);
    case Sheen: return dark ? QColor(255, 255, 255, 15) : QColor(255, 255, 255, 140);
    case OnAccent: return dark ? QColor(0, 0, 0, 217) : QColor(255, 255, 255);
    case Accent: return dark ? rgb255(64, 156, 255) : rgb255(0, 100, 225);
    case Success: return dark ? rgb255(48, 209, 88) : rgb255(36, 138, 61);
    case SuccessFill: return dark ? rgb255(48, 209, 88) : rgb255(52, 199, 89);
    case Warning: return dark ? rgb255(255, 159, 10) : rgb255(255, 149, 0);
    case WarmText: return dark ? rgb255(255, 200, 120) : rgb255(138, 83, 0);
    case WarmFill: return dark ? rgb255(58, 45, 22) : rgb255(255, 246, 230);
    case TertiaryText: return dark ? rgb255(152, 152, 157) : rgb255(142, 142, 147);
    // Ink on what stays light in either appearance (a photo's white card, the sign-in fields),
    // and the dark badge over a picture.
    case InkOnLight: return QColor(0, 0, 0, 217);
    case InkOnLightFaint: return QColor(0, 0, 0, 153);
    case BadgeScrim: return QColor(0, 0, 0, 166);
    // The record button's lime carries dark ink in either appearance.
    case LimeVivid: return fractions(0.805, 0.852, 0.245);
    case LimeVividEnd: return fractions(0.872, 0.9, 0.365);
    case LavenderDot: return rgb255(184, 178, 217);
    case Surface: return dark ? resolve(Stone, true) : rgb255(255, 255, 255);
    case Selection: return dark ? QColor(64, 156, 255, 102) : QColor(31, 79, 173, 77);
    case PictureCard: return rgb255(255, 255, 255);
    case SoftShadow: return dark ? QColor(0, 0, 0, 0) : QColor(0, 0, 0, 15);
    case DisabledFill: return dark ? QColor(255, 255, 255, 38) : rgb255(214, 214, 214);
    // Mixed with the page here: an opaque column is drawn without blending.
    case SidebarFill: return tinted(resolve(Background, dark), withOpacity(resolve(BackgroundWarm, dark), 0.6));
    // withAlpha() matters in the dark, where the chip is about 0.10 opaque: the hover ends near
    // 0.06. withOpacity() would make it a strong 0.55 white. In the light both give 0.55.
    case SoftChipHover: return withAlpha(resolve(SoftChip, dark), 0.55);
    case SectionLabel: return withOpacity(resolve(Text, dark), 0.5);
    case SectionAddGlyph: return withOpacity(resolve(Text, dark), 0.6);
    case RowAddGlyph: return withOpacity(resolve(Text, dark), 0.55);
    case CompactRowSymbol: return withOpacity(resolve(Text, dark), 0.76);
    case CompactRowChevron: return withOpacity(resolve(Text, dark), 0.36);
    case AttentionAddFill: return withOpacity(resolve(PaleYellow, dark), 0.92);
    // The dark border is already down to about 0.036, so this leaves roughly 0.024; the light one
    // is opaque and ends at 0.66.
    case AttentionAddOutline: return withAlpha(resolve(Border, dark), 0.66);
    case TaskCardBorder: return lineAt(0.78, dark);
    case SpeakerFieldBorder: return lineAt(0.8, dark);
    case TranscriptChipBorder: return lineAt(0.9, dark);
    // The opacity is set, not multiplied, so this glyph is stronger than the secondary text it is
    // taken from: 0.72 against about 0.50 in the light and 0.70 in the dark.
    case ClearGlyph: return withOpacity(resolve(SecondaryText, dark), 0.72);
    case ReturnButtonEdge: return withOpacity(resolve(LimeDark, dark), dark ? 0.3 : 0.18);
    case ReturnButtonGlyph: return withOpacity(resolve(Text, dark), 0.88);
    case FileTimelineLine: return ruleAt(0.7, dark);
    case PastEntryCard: return withOpacity(resolve(CardRaised, dark), 0.55);
    case UnavailableCardBorder: return lineAt(0.65, dark);
    case BottomBarFill: return withOpacity(resolve(Background, dark), 0.88);
    case TaskOwnerCardBorder: return lineAt(0.7, dark);
    case TaskListBorder: return lineAt(0.62, dark);
    case TaskDoneFill: return withOpacity(resolve(PaleLime, dark), 0.82);
    case TaskDivider: return ruleAt(0.55, dark);
    case MeetingRowHover: return withAlpha(resolve(SoftChip, dark), 0.6);
    case TimelineActionBorder: return lineAt(0.74, dark);
    case TimelineActionIconBorder: return lineAt(0.58, dark);
    case TimelineInsertBorder: return lineAt(0.78, dark);
    case TimelineTextFieldBorder: return lineAt(0.78, dark);
    case MemberTaskCardBorder: return lineAt(0.74, dark);
    // Asks for the light page colour on purpose while the appearance is dark, so `false` here is
    // not to be replaced by `dark`. In the light nothing is painted behind the page.
    case EmbeddedPageBackdrop: return dark ? resolve(Background, false) : QColor(Qt::transparent);
    case SidebarGlyph: return withOpacity(resolve(Text, dark), 0.55);
    case SidebarGlyphHover: return withOpacity(resolve(Text, dark), 0.85);
    case SidebarPin: return withOpacity(resolve(Text, dark), 0.4);
    case SidebarChevron: return withOpacity(resolve(Text, dark), 0.45);
    case SidebarDropEdge: return withOpacity(resolve(Text, dark), 0.35);
    case MemberInitialFill: return withOpacity(resolve(Text, dark), 0.08);
    case LimeButtonEdge: return withOpacity(resolve(LimeDark, dark), 0.18);
    case TimelineActionIconFill: return withOpacity(resolve(PaleLime, dark), 0.62);
    case TimelineInsertFill: return withOpacity(resolve(PaleLime, dark), 0.68);
    case FailedRowLectureFill: return withOpacity(resolve(PaleLime, dark), 0.8);
    case FailedRowGlyph: return withOpacity(resolve(Text, dark), 0.75);
    case ProfileHeaderFill: return withOpacity(resolve(BackgroundWarm, dark), 0.7);
    case WeeklyTagDone: return dark ? resolve(Success, true) : fractions(0.102, 0.498, 0.263);
    case WeeklyTagFinding: return dark ? resolve(Accent, true) : fractions(0.086, 0.349, 0.78);
    case WeeklyTagBlocker: return dark ? resolve(SystemRed, true) : fractions(0.753, 0.208, 0.169);
    case WeeklyTagOpenQuestion: return dark ? resolve(Warning, true) : fractions(0.604, 0.345, 0.0);
    case WeeklyTagDecided: return dark ? resolve(Text, true) : QColor(0, 0, 0);
    case WeeklyTagExplore: return dark ? rgb255(191, 90, 242) : fractions(0.404, 0.255, 0.788);
    case MentionLink: return dark ? resolve(Accent, true) : fractions(0.12, 0.31, 0.68);
    // Reads against OwnBubble, which is near black in the light and near white in the dark, hence
    // the reversed choice.
    case MentionLinkOnOwn: return dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    // The text colour is translucent, so it is laid on the page here to give an opaque bubble:
    // about (37, 37, 37) in the light and (217, 217, 217) in the dark.
    case OwnBubble: return tinted(resolve(Background, dark), resolve(PrimaryAction, dark));
    // The sending colours are mixed 60 to 40 with the page, the words as well as the bubbles, and
    // come out opaque. The dark own bubble is 0.6 of white on black, the grey 153, against 217
    // once it is an OwnBubble.
    case SendingBubbleOwn: return blended(resolve(PrimaryAction, dark), resolve(Background, dark), 0.6);
    case SendingBubble: return blended(resolve(Card, dark), resolve(Background, dark), 0.6);
    case SendingTextOwn: return blended(resolve(OnPrimaryAction, dark), resolve(Background, dark), 0.6);
    case SendingText: return blended(resolve(Text, dark), resolve(Background, dark), 0.6);
    case GoogleCalendarTint: return fractions(0.18, 0.49, 0.88);
    case OutlookCalendarTint: return dark ? rgb255(191, 90, 242) : fractions(0.48, 0.35, 0.97);
    case AccountFieldBorder: return rgb255(211, 212, 202);
    case LegalLink: return rgb255(10, 102, 216);
    case AccountFieldFocusEdge: return withOpacity(resolve(Text, dark), 0.55);
    case PermissionGrantedFill: return withOpacity(resolve(PaleLime, dark), 0.8);
    case ExamQuestionFill: return withOpacity(resolve(PaleLime, dark), 0.55);
    case SlidesBlockFill: return withOpacity(resolve(PaleLime, dark), 0.7);
    case PausedBannerDisc: return withOpacity(resolve(Warning, dark), 0.14);
    case StartProblemDisc: return withOpacity(resolve(PaleYellow, dark), 0.7);
    case AttachmentCardBorder: return lineAt(0.6, dark);
    case ComposerBorder: return lineAt(0.8, dark);
    case MentionListBorder: return lineAt(0.8, dark);
    case DeadlineFieldBorder: return lineAt(0.78, dark);
    case DeadlineFieldBorderSoft: return lineAt(0.7, dark);
    case NotificationCardBorder: return lineAt(0.5, dark);
    case DropZoneStroke: return withOpacity(resolve(LimeDark, dark), 0.35);
    case DropZoneStrokeTargeted: return withOpacity(resolve(LimeDark, dark), 0.7);
    case NoticeFill: return withOpacity(resolve(Card, dark), 0.96);
    case NoticeEdge: return withOpacity(resolve(Text, dark), 0.08);
    case MemoryBadgeFill: return withOpacity(resolve(Text, dark), 0.08);
    case MemoryRowDivider: return ruleAt(0.55, dark);
    case LocalRowLectureFill: return withOpacity(resolve(PaleLime, dark), 0.8);
    case LocalRowGlyph: return withOpacity(resolve(Text, dark), 0.75);
    case SessionSharedFill: return withAlpha(resolve(PaleLavender, dark), 0.7);
    case SessionLectureFill: return withAlpha(resolve(PaleLime, dark), 0.8);
    case SessionSharedGlyph: return withAlpha(resolve(Text, dark), 0.7);
    // Multiplied with the text's own 0.85, this ends near 0.64, while LocalRowGlyph and
    // FailedRowGlyph with the same 0.75 are set to exactly 0.75.
    case SessionGlyph: return withAlpha(resolve(Text, dark), 0.75);
    case ChipCountSelected: return withOpacity(resolve(OnPrimaryAction, dark), 0.75);
    case SearchClearGlyph: return withOpacity(resolve(SecondaryText, dark), 0.7);
    case ActionPanelFill: return withAlpha(resolve(Background, dark), 0.98);
    case ActionPanelEdge: return lineAt(0.85, dark);
    case ActionGrabber: return lineAt(0.75, dark);
    case ActionButtonEdge: return lineAt(0.72, dark);
    case ActionFieldEdge: return lineAt(0.78, dark);
    case ActionCloseEdge: return lineAt(0.7, dark);
    case ActionDiscLime: return withAlpha(resolve(LimeDark, dark), 0.1);
    case ActionDiscRed: return withAlpha(resolve(SystemRed, dark), 0.1);
    case ActionDiscOff: return withAlpha(resolve(SecondaryText, dark), 0.1);
    case ActionGlyphOff: return withAlpha(resolve(SecondaryText, dark), 0.45);
    // A share of the secondary colour's own opacity: about 0.24 in the light and 0.34 in the dark,
    // not 0.48.
    case ActionTextOff: return withAlpha(resolve(SecondaryText, dark), 0.48);
    case ActionChevron: return withAlpha(resolve(SecondaryText, dark), 0.7);
    case ActionChevronOff: return withAlpha(resolve(SecondaryText, dark), 0.3);
    case ActionSubmitFill: return withAlpha(resolve(PaleLime, dark), 0.9);
    case ActionSubmitEdge: return withAlpha(resolve(LimeDark, dark), 0.2);
    case ActionTitleDisc: return withAlpha(resolve(PaleLime, dark), 0.72);
    case ActionTitleDiscEdge: return withAlpha(resolve(LimeDark, dark), 0.18);
    }
    // An invalid colour for a value outside the enum; a member added without a case above would
    // end here too.
    return {};
}
