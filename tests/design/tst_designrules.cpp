// Rules of the design system that need no window: palette, type scale, formats, the chat
// rich-text path choice, slide links, link opening, the mark's motion and the level strip.
#include "design/ChatRichTextViewModel.h"
#include "design/ChatRendererPage.h"
#include "design/ChatRenderHeights.h"
#include "design/CompactWaveform.h"
#include "design/DesignRules.h"
#include "design/Format.h"
#include "design/InlineWheelRouter.h"
#include "design/LectureSlideLink.h"
#include "design/SlideNoteColor.h"
#include "design/TovrinColor.h"
#include "design/TovrinFont.h"
#include "design/TovrinIcon.h"
#include "design/TovrinMarks.h"
#include "design/UrlOpener.h"

#include <QFontInfo>
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <cmath>

using Mode = ChatRichTextViewModel::Mode;

class TestDesignRules : public QObject
{
    Q_OBJECT

private slots:
    void needsRendering_data();
    void needsRendering();
    void timeExpression_data();
    void timeExpression();
    void renderedPath();
    void cacheKeyAndHeights();
    void clock_data();
    void clock();
    void length_data();
    void length();
    void day();
    void palette();
    void embeddedPagesReadable();
    void readableInDark_data();
    void readableInDark();
    void translucentEdgesInDark_data();
    void translucentEdgesInDark();
    void tintedShapesShow_data();
    void tintedShapesShow();
    void typeScale();
    void initialLetter_data();
    void initialLetter();
    void slideLink_data();
    void slideLink();
    void urlOpening_data();
    void urlOpening();
    void markPoses();
    void waveformBars();
    void scrollRouting();
    void icons();
};

void TestDesignRules::needsRendering_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("study");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain chat") << "Hello there" << false << false;
    QTest::newRow("asterisk") << "A **bold** word" << false << true;
    QTest::newRow("dollar") << "Costs 5 $" << false << true;
    QTest::newRow("underscore") << "snake_case" << false << true;
    QTest::newRow("backtick") << "use `x`" << false << true;
    QTest::newRow("backslash") << "a\\b" << false << true;
    QTest::newRow("pipe") << "a | b" << false << true;
    QTest::newRow("tilde") << "~approx" << false << true;
    QTest::newRow("list item") << "Intro\n- item" << false << true;
    QTest::newRow("plus item indented") << "   + item" << false << true;
    QTest::newRow("hyphen mid-line") << "a - b" << false << false;
    QTest::newRow("numbered paren") << "1) first" << false << true;
    QTest::newRow("numbered dot") << "Steps:\n12. twelfth" << false << true;
    QTest::newRow("heading") << "## Title" << false << true;
    QTest::newRow("seven hashes") << "####### no" << false << false;
    QTest::newRow("hash without blank") << "#tag" << false << false;
    QTest::newRow("quote") << "> said" << false << true;
    QTest::newRow("link") << "see [docs](" << false << true;
    QTest::newRow("brackets alone") << "see [docs] here" << false << false;
    QTest::newRow("white bracket") << "\u27E6x\u27E7" << false << true;
    QTest::newRow("white bracket study") << "\u27E6" << true << true;
    QTest::newRow("power chat") << "x^2" << false << false;
    QTest::newRow("power study") << "x^2" << true << true;
    QTest::newRow("power braces study") << "e^{x}" << true << true;
    QTest::newRow("power glued study") << "ax^2" << true << false;
    QTest::newRow("plain study") << "Photosynthesis" << true << false;
}

void TestDesignRules::needsRendering()
{
    QFETCH(QString, text);
    QFETCH(bool, study);
    QFETCH(bool, expected);
    QCOMPARE(ChatRichTextViewModel::needsRendering(text, study ? Mode::Study : Mode::Chat), expected);
}

void TestDesignRules::timeExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("minutes") << "At 12:30 we agreed" << true;
    QTest::newRow("start of text") << "4:05 is when" << true;
    QTest::newRow("hours") << "12:30:45" << true;
    QTest::newRow("after dot") << "Version 1.12:30" << false;
    QTest::newRow("digits glued before") << "123:45" << false;
    QTest::newRow("after slash") << "a/12:30" << false;
    QTest::newRow("digit after") << "12:301" << false;
    QTest::newRow("colon after") << "12:30:" << false;
    QTest::newRow("seconds over 59") << "12:60" << false;
    QTest::newRow("three-part with big hour") << "100:10:10" << false;
    QTest::newRow("in parentheses") << "(at 1:02:03)" << true;
    QTest::newRow("none") << "no time" << false;
}

void TestDesignRules::timeExpression()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(ChatRichTextViewModel::containsTime(text), expected);
}

void TestDesignRules::renderedPath()
{
    // Times make the rendered path only in chat mode with a target.
    QVERIFY(ChatRichTextViewModel::usesRenderedPath("At 12:30 we agreed", Mode::Chat, true, true));
    QVERIFY(!ChatRichTextViewModel::usesRenderedPath("At 12:30 we agreed", Mode::Chat, false, true));
    // Without the page, every text is plain, mark-up or not.
    QVERIFY(!ChatRichTextViewModel::usesRenderedPath("A **bold** word", Mode::Chat, true, false));

    ChatRichTextViewModel model;
    model.setMarkdown("At 12:30 we agreed");
    QVERIFY(!model.linksTimes());
    model.setTimeTarget(QVariantMap{{"sessionId", "s1"}, {"durationSeconds", 900.7}});
    QVERIFY(model.linksTimes());
    QVERIFY(model.rendered());
    model.setMode("study");
    QVERIFY(!model.linksTimes());
    QVERIFY(!model.rendered());
    QVERIFY(!model.effectiveTimeTarget().isValid());

    model.setMode("chat");
    model.setMarkdown("A **bold** word");
    ChatRendererPage::overridePageUrlForTesting(std::optional<QUrl>());
    QVERIFY(!model.rendered());
    ChatRendererPage::overridePageUrlForTesting(std::nullopt);
    QVERIFY(model.rendered());
}

void TestDesignRules::cacheKeyAndHeights()
{
    const QString key = ChatRichTextViewModel::cacheKey(Mode::Chat, 15.6, true, "hi");
    QVERIFY(key.startsWith("chat|15|true|"));
    QCOMPARE(ChatRichTextViewModel::cacheKey(Mode::Chat, 15.2, true, "hi"), key);
    QVERIFY(ChatRichTextViewModel::cacheKey(Mode::Chat, 15.6, false, "hi") != key);
    QVERIFY(ChatRichTextViewModel::cacheKey(Mode::Study, 15.6, true, "hi").startsWith("study|15|true|"));
    QVERIFY(ChatRichTextViewModel::cacheKey(Mode::Chat, 15.6, true, "hi!") != key);

    // No state, no cache: one line; a report of 0 still gives a frame of 1.
    QCOMPARE(ChatRichTextViewModel::frameHeight(std::nullopt, std::nullopt, 15), 24.0);
    QCOMPARE(ChatRichTextViewModel::frameHeight(0.0, std::nullopt, 15), 1.0);
    QCOMPARE(ChatRichTextViewModel::frameHeight(std::nullopt, 120.0, 15), 120.0);
    QCOMPARE(ChatRichTextViewModel::frameHeight(80.0, 120.0, 15), 80.0);
    // A very long answer scrolls inside a frame the web engine can hold.
    QCOMPARE(ChatRichTextViewModel::frameHeight(250000.0, std::nullopt, 15), ChatRichTextViewModel::maxFrameHeight);

    // Two views with the same text, mode, whole size and link setting share one height.
    ChatRichTextViewModel a, b;
    for (auto *m : {&a, &b}) {
        m->setMarkdown("**shared** text");
        m->setFontSize(15);
    }
    b.setFontSize(15.4);
    ChatRenderHeights::shared().store(a.cacheKey(), 222);
    QCOMPARE(a.frameHeight(), 222.0);
    QCOMPARE(b.frameHeight(), 222.0);
}

void TestDesignRules::clock_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "00:00";
    QTest::newRow("59") << qint64(59) << "00:59";
    QTest::newRow("60") << qint64(60) << "01:00";
    QTest::newRow("3599") << qint64(3599) << "59:59";
    QTest::newRow("3600") << qint64(3600) << "1:00:00";
    QTest::newRow("3661") << qint64(3661) << "1:01:01";
    QTest::newRow("36000") << qint64(36000) << "10:00:00";
    QTest::newRow("400000") << qint64(400000) << "111:06:40";
}

void TestDesignRules::clock()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(Format::clock(seconds), text);
}

void TestDesignRules::length_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << qint64(-1) << "0 sec";
    QTest::newRow("-999") << qint64(-999) << "0 sec";
    QTest::newRow("-5000") << qint64(-5000) << "0 sec";
    QTest::newRow("0") << qint64(0) << "0 sec";
    QTest::newRow("999") << qint64(999) << "0 sec";
    QTest::newRow("59999") << qint64(59999) << "59 sec";
    QTest::newRow("60000") << qint64(60000) << "1 min";
    QTest::newRow("119999") << qint64(119999) << "1 min";
    QTest::newRow("3599999") << qint64(3599999) << "59 min";
    QTest::newRow("3600000") << qint64(3600000) << "1 hr 0 min";
    QTest::newRow("3660000") << qint64(3660000) << "1 hr 1 min";
    QTest::newRow("90000000") << qint64(90000000) << "25 hr 0 min";
}

void TestDesignRules::length()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(Format::length(ms), text);
}

void TestDesignRules::day()
{
    const QDateTime when = QDateTime(QDate(2026, 3, 5), QTime(15, 7, 42)).toLocalTime();
    const QString us = Format::day(when, QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY2(us.contains("Mar") && us.contains("5") && us.contains("3:07") && us.contains("PM"), qPrintable(us));
    QVERIFY2(!us.contains("2026") && !us.contains("26") && !us.contains("42") && !us.contains("Thu"), qPrintable(us));
    const QString de = Format::day(when, QLocale(QLocale::German, QLocale::Germany));
    QVERIFY2(de.contains("15:07") && de.contains("5") && !de.contains("26") && !de.contains("42"), qPrintable(de));
    QVERIFY2(de.contains(QLocale(QLocale::German).monthName(3, QLocale::ShortFormat).left(3)), qPrintable(de));
}

void TestDesignRules::palette()
{
    using C = TovrinColor;
    QCOMPARE(C::resolve(C::Background, true), QColor(0, 0, 0));
    QCOMPARE(C::resolve(C::Background, false), QColor(250, 251, 246));
    QColor border = C::resolve(C::Border, true);
    QColor separator = C::system(C::SeparatorColor, true);
    QCOMPARE(border.rgb(), separator.rgb());
    QVERIFY(qAbs(border.alphaF() - separator.alphaF() * 0.35) < 0.01);
    QCOMPARE(C::resolve(C::Border, false), QColor(226, 227, 218));
    QCOMPARE(C::resolve(C::SoftChip, false), QColor(230, 231, 222));
    QCOMPARE(C::resolve(C::Card, false), QColor(239, 240, 232));
    // limeDark is the lighter lime in the dark appearance.
    QVERIFY(C::resolve(C::LimeDark, true).lightnessF() > C::resolve(C::Lime, true).lightnessF());
    QVERIFY(C::resolve(C::LimeDark, false).lightnessF() < C::resolve(C::Lime, false).lightnessF());

    C &shared = C::shared();
    QSignalSpy changed(&shared, &C::darkChanged);
    shared.setDark(true);
    QCOMPARE(shared.background(), QColor(0, 0, 0));
    shared.setDark(false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(shared.background(), QColor(250, 251, 246));
}

namespace {
double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(double r, double g, double b) { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }
// The WCAG contrast of `over` laid on the opaque `base`.
double contrastOn(const QColor &over, const QColor &base)
{
    const double a = over.alphaF();
    const double mixed = luminance(over.redF() * a + base.redF() * (1 - a), over.greenF() * a + base.greenF() * (1 - a),
                                   over.blueF() * a + base.blueF() * (1 - a));
    const double under = luminance(base.redF(), base.greenF(), base.blueF());
    return (std::max(mixed, under) + 0.05) / (std::min(mixed, under) + 0.05);
}
} // namespace

// A web page we embed is told the desktop is light and writes in dark ink: what shows behind it,
// its backdrop over the window's background, keeps that ink readable in both appearances.
void TestDesignRules::embeddedPagesReadable()
{
    using C = TovrinColor;
    for (const bool dark : {false, true}) {
        const QColor backdrop = C::resolve(C::EmbeddedPageBackdrop, dark);
        const QColor window = C::resolve(C::Background, dark);
        const double a = backdrop.alphaF();
        const QColor behind = QColor::fromRgbF(backdrop.redF() * a + window.redF() * (1 - a),
                                               backdrop.greenF() * a + window.greenF() * (1 - a),
                                               backdrop.blueF() * a + window.blueF() * (1 - a));
        QVERIFY2(contrastOn(QColor(Qt::black), behind) >= 4.5, dark ? "dark" : "light");
    }
}

// Words in a colour of their own on the dark page and the dark card read at the guidelines' 4.5:1
// for small text: the weekly progress tags and "Decided" a model names, a discussion's mentions
// on either bubble, a calendar's "Now" badge, the slide notes' ink, a memory kind's badge words.
void TestDesignRules::readableInDark_data()
{
    QTest::addColumn<QColor>("words");
    QTest::addColumn<QColor>("surface");
    using C = TovrinColor;
    const auto name = [](C::Member m) { return QMetaEnum::fromType<C::Member>().valueToKey(m); };
    // What lies on the page, opaque, as the words see it.
    const auto over = [](const QColor &top, const QColor &base) {
        const double a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + base.redF() * (1 - a), top.greenF() * a + base.greenF() * (1 - a),
                                top.blueF() * a + base.blueF() * (1 - a));
    };
    const QColor page = C::resolve(C::Background, true);
    const QColor card = C::resolve(C::Card, true);
    for (C::Member m : {C::WeeklyTagDone, C::WeeklyTagFinding, C::WeeklyTagBlocker, C::WeeklyTagOpenQuestion,
                        C::WeeklyTagDecided, C::WeeklyTagExplore, C::Text, C::SecondaryText, C::TertiaryText}) {
        QTest::addRow("%s on the page", name(m)) << C::resolve(m, true) << page;
        QTest::addRow("%s on the card", name(m)) << C::resolve(m, true) << card;
    }
    QTest::newRow("MentionLink on another's bubble") << C::resolve(C::MentionLink, true) << card;
    QTest::newRow("MentionLinkOnOwn on one's own bubble")
        << C::resolve(C::MentionLinkOnOwn, true) << C::resolve(C::OwnBubble, true);
    // A calendar's "Now" badge: the ink drawn on an accent, on the calendar's mark.
    for (C::Member m : {C::GoogleCalendarTint, C::OutlookCalendarTint, C::LimeDark})
        QTest::addRow("OnAccent on %s", name(m)) << C::resolve(C::OnAccent, true) << C::resolve(m, true);
    QTest::newRow("slide ink on its chip") << SlideNoteColor::resolve(SlideNoteColor::Ink, true)
                                           << SlideNoteColor::resolve(SlideNoteColor::Mark, true);
    QTest::newRow("slide ink on the card") << SlideNoteColor::resolve(SlideNoteColor::Ink, true) << card;
    // The memory kinds' tints as their records give them (decision, change, question, risk,
    // commitment), on their badge on the page.
    for (const QColor &tint : {QColor::fromRgbF(0.12f, 0.42f, 0.23f), QColor::fromRgbF(0.60f, 0.35f, 0.07f),
                               QColor::fromRgbF(0.18f, 0.31f, 0.66f), QColor::fromRgbF(0.63f, 0.16f, 0.16f),
                               QColor::fromRgbF(0.35f, 0.25f, 0.66f)})
        QTest::addRow("memory badge %s", qPrintable(tint.name()))
            << C::kindBadgeInk(tint, true) << over(C::kindBadgeFill(tint), page);
}

void TestDesignRules::readableInDark()
{
    QFETCH(QColor, words);
    QFETCH(QColor, surface);
    const double contrast = contrastOn(words, surface);
    QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(words.name(QColor::HexArgb), surface.name()).arg(contrast, 0, 'f', 2)));
}

// The edges and dividers screens draw at some opacity of the line: on the dark card they show,
// and do not glare as the light line's opacity laid on the dark line's white would.
void TestDesignRules::translucentEdgesInDark_data()
{
    QTest::addColumn<int>("member");
    using C = TovrinColor;
    for (C::Member m : {C::TaskCardBorder, C::SpeakerFieldBorder, C::TranscriptChipBorder, C::UnavailableCardBorder,
                        C::TaskOwnerCardBorder, C::TaskListBorder, C::FileTimelineLine, C::TaskDivider,
                        C::TimelineActionBorder, C::TimelineActionIconBorder, C::TimelineInsertBorder,
                        C::TimelineTextFieldBorder, C::MemberTaskCardBorder, C::AttachmentCardBorder,
                        C::ComposerBorder, C::MentionListBorder, C::DeadlineFieldBorder, C::DeadlineFieldBorderSoft,
                        C::NotificationCardBorder, C::MemoryRowDivider, C::ActionPanelEdge, C::ActionGrabber,
                        C::ActionButtonEdge, C::ActionFieldEdge, C::ActionCloseEdge})
        QTest::newRow(QMetaEnum::fromType<C::Member>().valueToKey(m)) << int(m);
}

void TestDesignRules::translucentEdgesInDark()
{
    QFETCH(int, member);
    using C = TovrinColor;
    const QColor edge = C::resolve(C::Member(member), true);
    const double contrast = contrastOn(edge, C::resolve(C::CardRaised, true));
    QVERIFY2(contrast > 1.1 && contrast < 3.0, qPrintable(QString::number(contrast)));
    // In light it is the line itself at less than full strength.
    const QColor light = C::resolve(C::Member(member), false);
    QCOMPARE(light.rgb(), C::resolve(C::Border, false).rgb());
    QVERIFY(light.alphaF() < 1.0);
}

// The tinted fills and edges a screen lays on a surface (a member's initial disc, the lime "Save"
// button's edge on its fill, the timeline's action tile and insert point on the card, an unsaved
// lecture's disc and the account page's profile header on the page, the discs behind glyphs of
// rows, banners and the session action sheet): in both
// appearances they show, and stay a tint rather than a solid shape.
void TestDesignRules::tintedShapesShow_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("surface");
    QTest::addColumn<bool>("dark");
    using C = TovrinColor;
    const QList<std::pair<C::Member, C::Member>> shapes{{C::MemberInitialFill, C::CardRaised},
                                                        {C::LimeButtonEdge, C::PaleLime},
                                                        {C::TimelineActionIconFill, C::CardRaised},
                                                        {C::TimelineInsertFill, C::Background},
                                                        {C::FailedRowLectureFill, C::Background},
                                                        {C::ProfileHeaderFill, C::Background},
                                                        {C::PermissionGrantedFill, C::Background},
                                                        {C::ExamQuestionFill, C::Background},
                                                        {C::SlidesBlockFill, C::Background},
                                                        {C::PausedBannerDisc, C::Background},
                                                        {C::StartProblemDisc, C::Background},
                                                        {C::LocalRowLectureFill, C::Background},
                                                        {C::SessionSharedFill, C::Background},
                                                        {C::SessionLectureFill, C::Background},
                                                        {C::MemoryBadgeFill, C::CardRaised},
                                                        {C::ActionDiscLime, C::CardRaised},
                                                        {C::ActionDiscRed, C::CardRaised},
                                                        {C::ActionTitleDisc, C::Background},
                                                        {C::ActionSubmitFill, C::Background}};
    for (const auto &[member, surface] : shapes) {
        for (const bool dark : {false, true})
            QTest::addRow("%s %s", QMetaEnum::fromType<C::Member>().valueToKey(member), dark ? "dark" : "light")
                << int(member) << int(surface) << dark;
    }
}

void TestDesignRules::tintedShapesShow()
{
    QFETCH(int, member);
    QFETCH(int, surface);
    QFETCH(bool, dark);
    using C = TovrinColor;
    const QColor shape = C::resolve(C::Member(member), dark);
    const QColor under = C::resolve(C::Member(surface), dark);
    // A tint is a change of hue as much as of lightness: the largest channel's step between the
    // surface and the shape laid on it.
    const double a = shape.alphaF();
    const double step = std::max({std::abs(shape.redF() - under.redF()) * a, std::abs(shape.greenF() - under.greenF()) * a,
                                  std::abs(shape.blueF() - under.blueF()) * a});
    QVERIFY2(step > 0.03 && step < 0.4, qPrintable(QString::number(step)));
    QVERIFY(a < 1.0);
}

void TestDesignRules::typeScale()
{
    QCOMPARE(TovrinFont::size(TovrinFont::LargeTitle), 34.0);
    QCOMPARE(TovrinFont::size(TovrinFont::Caption2), 11.0);
    QCOMPARE(TovrinFont::size(99), 17.0);
    const QFont bold = TovrinFont::tovrinStyle(TovrinFont::Body, QFont::Bold);
    QCOMPARE(bold.pixelSize(), 17);
    QCOMPARE(bold.weight(), QFont::Bold);
    // Fractional sizes are kept (13.5 and the 18.4 of a 40-point initial).
    QVERIFY(qAbs(QFontInfo(MacType::body()).pixelSize() - 13.5) <= 0.5);
    QCOMPARE(MacType::pageTitle().pixelSize(), 20);
    QCOMPARE(MacType::pageTitle().weight(), QFont::DemiBold);
}

void TestDesignRules::initialLetter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::newRow("plain") << "ada" << "A";
    QTest::newRow("leading blanks") << "  \n bob" << "B";
    QTest::newRow("empty") << "" << "?";
    QTest::newRow("blank") << " \t\n" << "?";
    QTest::newRow("accent combining") << "e\u0301mile" << "E\u0301";
    QTest::newRow("emoji") << "\U0001F600 smile" << "\U0001F600";
}

void TestDesignRules::initialLetter()
{
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QCOMPARE(DesignRules::initialLetter(name), letter);
}

void TestDesignRules::slideLink_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("document");
    QTest::addColumn<qint64>("page");
    QTest::newRow("full") << "lecture-pdf=s1&document=d2&page=4" << true << "s1" << "d2" << qint64(4);
    QTest::newRow("no page") << "lecture-pdf=s1&document=d2" << true << "s1" << "d2" << qint64(1);
    QTest::newRow("bad page") << "lecture-pdf=s1&document=d2&page=4x" << true << "s1" << "d2" << qint64(1);
    QTest::newRow("signed page") << "lecture-pdf=s1&document=d2&page=-3" << true << "s1" << "d2" << qint64(-3);
    QTest::newRow("encoded") << "lecture-pdf=s%201&document=a%2Fb" << true << "s 1" << "a/b" << qint64(1);
    QTest::newRow("bad escape kept") << "lecture-pdf=s%zz&document=d" << true << "s%zz" << "d" << qint64(1);
    QTest::newRow("later wins") << "lecture-pdf=a&lecture-pdf=b&document=d" << true << "b" << "d" << qint64(1);
    QTest::newRow("empty pieces") << "&&lecture-pdf=a&&document=d&" << true << "a" << "d" << qint64(1);
    QTest::newRow("no document") << "lecture-pdf=s1&page=2" << false << "" << "" << qint64(0);
    QTest::newRow("empty session") << "lecture-pdf=&document=d" << false << "" << "" << qint64(0);
    QTest::newRow("piece without equals") << "lecture-pdf=s&document" << false << "" << "" << qint64(0);
    QTest::newRow("any order") << "page=7&document=d&lecture-pdf=s" << true << "s" << "d" << qint64(7);
    QTest::newRow("64-bit page") << "lecture-pdf=s&document=d&page=9000000000" << true << "s" << "d"
                                 << qint64(9'000'000'000);
    QTest::newRow("overflowing page") << "lecture-pdf=s&document=d&page=99999999999999999999" << true << "s" << "d"
                                      << qint64(1);
    QTest::newRow("plus sign, zero") << "lecture-pdf=s&document=d&page=+0" << true << "s" << "d" << qint64(0);
    QTest::newRow("leading space, decimal point") << "lecture-pdf=s&document=d&page=%203.5" << true << "s" << "d"
                                                  << qint64(1);
    QTest::newRow("leading equals skipped") << "=lecture-pdf=s&==document=d" << true << "s" << "d" << qint64(1);
    QTest::newRow("value starts at the second equals") << "lecture-pdf=s&document==d" << true << "s" << "=d"
                                                       << qint64(1);
    QTest::newRow("empty value ignored, earlier kept") << "lecture-pdf=s&document=d&document=" << true << "s" << "d"
                                                       << qint64(1);
    QTest::newRow("empty text") << "" << false << "" << "" << qint64(0);
}

void TestDesignRules::slideLink()
{
    QFETCH(QString, fragment);
    QFETCH(bool, valid);
    const auto link = LectureSlideLink::fromFragment(fragment, "owner");
    QCOMPARE(link.has_value(), valid);
    if (!valid)
        return;
    QTEST(link->sessionId, "session");
    QTEST(link->documentId, "document");
    QTEST(link->page, "page");
    QCOMPARE(link->ownerUserId, QString("owner"));
}

void TestDesignRules::urlOpening_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://example.com/a" << true;
    QTest::newRow("http upper") << "HTTP://example.com" << true;
    QTest::newRow("mailto") << "mailto:a@b.c" << false;
    QTest::newRow("own scheme") << "tovrin://open?session=1" << false;
    QTest::newRow("meeting scheme") << "tovrin-meeting://open?id=3" << false;
    QTest::newRow("sign-in callback") << "vantoq.native://auth/callback?code=x" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.com" << false;
    QTest::newRow("no host") << "https:///path" << false;
}

void TestDesignRules::urlOpening()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QList<QUrl> opened;
    UrlOpener::setHandler([&](const QUrl &u) { opened.append(u); });
    QCOMPARE(UrlOpener::open(QUrl(url)), allowed);
    QCOMPARE(opened.size(), allowed ? 1 : 0);
    UrlOpener::setHandler({});
}

void TestDesignRules::markPoses()
{
    // An unplaced bar sits on the centre line, narrowed and invisible.
    const auto unplaced = TovrinMarks::logoPose(2, false);
    QCOMPARE(unplaced.dx, 0.5 - 0.3492);
    QCOMPARE(unplaced.scaleX, 0.7);
    QCOMPARE(unplaced.opacity, 0.0);
    QCOMPARE(TovrinMarks::logoPose(2, true), TovrinMarks::Pose{});

    // The wave: bar 0 at the middle of its window (t = 0.18) is drawn 60 % in and 12 % narrower.
    const auto peak = TovrinMarks::workingPose(0, 0.18);
    QVERIFY(qAbs(peak.dx - (0.5 - 0.6609) * 0.6) < 1e-9);
    QVERIFY(qAbs(peak.scaleX - 0.88) < 1e-9);
    // Bar 1 starts 0.08 later, so it is still at rest at t = 0.08; outside windows bars rest.
    QCOMPARE(TovrinMarks::workingPose(1, 0.08), TovrinMarks::Pose{});
    QCOMPARE(TovrinMarks::workingPose(4, 0.1), TovrinMarks::Pose{});
    QCOMPARE(TovrinMarks::workingPose(0, 0.36), TovrinMarks::Pose{});
    QVERIFY(qAbs(TovrinMarks::workingPhase(2800) - 0.0) < 1e-9);
    QVERIFY(qAbs(TovrinMarks::workingPhase(4200) - 0.5) < 1e-9);
}

void TestDesignRules::waveformBars()
{
    using W = CompactWaveform;
    const W::Params p{300, 40, 3, 3};
    QVERIFY(W::bars({}, p, 1).isEmpty());

    // One settled level: one bar touching the right edge.
    auto one = W::bars({0.5}, p, 1);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0].right(), 300.0);
    QCOMPARE(one[0].height(), 20.0);

    // Long histories: only the last n + 2 = 52 levels count, and wholly hidden bars are skipped.
    QList<qreal> many(500, 0.0);
    many.last() = 2.0; // above 1: full height
    auto bars = W::bars(many, p, 1);
    QCOMPARE(bars.size(), 51); // the oldest of the 52 lies left of the canvas
    QCOMPARE(bars.last().height(), 40.0);
    QCOMPARE(bars.first().height(), 3.0); // a level of 0 is a 3-point stub

    // Right after a change the newest bar is a stub one step to the right, beyond the canvas.
    auto fresh = W::bars({0.5, 0.5}, p, 0);
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(fresh[0].left(), 297.0); // the older bar, one step right of its rest place
    // Halfway, eased: 1 - (1 - 0.5)^2 = 0.75 of the height and a quarter step of slide.
    auto half = W::bars({0.5, 0.5}, p, 0.5);
    QCOMPARE(half.last().height(), 15.0);
    QCOMPARE(half.last().left(), 297.0 + 1.5);

    QCOMPARE(W::progress(false, 0, 0.1), 1.0);
    QCOMPARE(W::progress(true, 0.05, 0.1), 0.5);
    QCOMPARE(W::progress(true, 3, 0.1), 1.0);
}

void TestDesignRules::scrollRouting()
{
    using P = ScrollGestureRouting::Phase;
    ScrollGestureRouting r;
    // A gesture that starts vertically stays with the page even when it turns sideways.
    QVERIFY(!r.route(P::Begin, 0, 0));
    QVERIFY(!r.route(P::Update, 1, 5));
    QVERIFY(!r.route(P::Update, 20, 1));
    QVERIFY(!r.route(P::Momentum, 30, 0));
    // A new gesture that starts sideways stays with the web view, momentum included.
    QVERIFY(r.route(P::Begin, 8, 1));
    QVERIFY(r.route(P::Update, 0, 10));
    QVERIFY(r.route(P::Momentum, 0, 10));
    // A classic wheel decides each event; equal deltas go to the page.
    QVERIFY(!r.route(P::None, 3, 3));
    QVERIFY(r.route(P::None, 4, 3));
    QVERIFY(!r.route(P::None, 0, 3));
}

void TestDesignRules::icons()
{
    QVERIFY(!TovrinIcon::pathFor("xmark").isEmpty());
    QVERIFY(!TovrinIcon::pathFor("magnifyingglass").isEmpty());
    QVERIFY(TovrinIcon::pathFor("no.such.symbol").isEmpty());
    QVERIFY(TovrinIcon::pathFor("../xmark").isEmpty());
    QVERIFY(DesignRules::iconUrl("no.such.symbol").isEmpty());
    const QImage image = TovrinIcon::render("xmark", QSize(24, 24), Qt::red);
    QVERIFY(!image.isNull());
    bool anyRed = false;
    for (int y = 0; y < 24 && !anyRed; ++y)
        for (int x = 0; x < 24 && !anyRed; ++x)
            anyRed = image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).red() > 200;
    QVERIFY(anyRed);
}

QTEST_MAIN(TestDesignRules)
#include "tst_designrules.moc"
