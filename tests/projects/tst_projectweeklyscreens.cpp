// The Overview tab drawn offscreen over the fake server: loading, weeks (an updating current
// week, a week with an unread meeting, a closed week), no meetings, both unavailable cards,
// the evidence sheet and its "Open meeting", and living-memory cards. Each state goes to
// <build>/screenshots/projects-weekly-<state>.png.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "ScreenHarness.h"
#include "TempFolders.h"

#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "design/NotificationCenter.h"
#include "design/TovrinColor.h"
#include "backend/projects/LivingMemoryRecords.h"
#include "projects/ProjectWeeklyWorkspaceViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Builds one evidence passage as the reply carries it. The date is the same for each passage, so
// the evidence sheet reads "Dec 15" whichever one it takes the date from.
QJsonObject quote(const QString &meeting, const QString &title, const QString &text, double start, const QString &speaker)
{
    return {{"meetingId", meeting}, {"meetingTitle", title}, {"occurredAt", "2026-12-15T10:00:00Z"},
            {"quote", text}, {"start", start}, {"speaker", speaker}};
}

// The reply behind most of these tests. The tests address its three weeks by position (0 current,
// 1 failed, 2 quiet) and its points by row number, so reordering or inserting entries changes what
// they click and compare.
QJsonObject fullReply()
{
    // a1 and a2 come from one meeting and b1 from another, which lets a single point mix passages
    // of two meetings.
    const QJsonObject a1 = quote("m-press", "Press plan review", "The embargo lifts on Tuesday at nine.", 0, "Speaker 1");
    const QJsonObject a2 = quote("m-press", "Press plan review", "I sent the kit to the four outlets we picked.", 42, "Speaker 2");
    const QJsonObject b1 = quote("m-price", "Pricing check-in", "The annual plan keeps its discount.", 3725, "Speaker 1");
    // Eight points, two more than an open week shows at first. The first lists a2, b1, a1, so its
    // leading meeting appears twice with the other one between. The third has no refs and serves
    // as the row that opens nothing. The seventh, "resolved", stays out of sight until "Show all"
    // is clicked.
    QJsonArray points{
        QJsonObject{{"kind", "completed"}, {"text", "Completed: Press kit sent to four outlets"}, {"refs", QJsonArray{a2, b1, a1}}},
        QJsonObject{{"kind", "established"}, {"text", "Set the embargo for Tuesday at nine"}, {"refs", QJsonArray{a1}}},
        QJsonObject{{"kind", "unresolved"}, {"text", "Unresolved: Is the launch video ready in time?"}},
        QJsonObject{{"kind", "blocker"}, {"text", "Single sign-on blocks two of the larger teams"}, {"refs", QJsonArray{b1}}},
        QJsonObject{{"kind", "finding"}, {"text", "Teams ask about moving their data first"}, {"refs", QJsonArray{b1}}},
        QJsonObject{{"kind", "none"}, {"text", "Small talk about the office move"}},
        QJsonObject{{"kind", "resolved"}, {"text", "Annual discount stays"}},
        QJsonObject{{"kind", "risk"}, {"text", "Print order needs two weeks"}},
    };
    // An updating week with an empty failed list. The second change and the last next step leave
    // fields out on purpose of coverage: they go through the same drawing code, and cleanup()
    // fails the test if that logs a warning.
    const QJsonObject current{
        {"key", "2026-W51"}, {"label", "Dec 14 \u2013 20"}, {"isCurrent", true}, {"number", 3}, {"meetingCount", 2},
        {"updatedAt", "2026-12-16T09:00:00Z"}, {"updating", true}, {"failed", QJsonArray{}},
        {"progress", points},
        {"changes", QJsonArray{QJsonObject{{"before", "Two press interviews"}, {"after", "One interview and a podcast"},
                                           {"why", "The second outlet asked for audio."}, {"ref", a2}},
                               QJsonObject{{"before", ""}, {"why", ""}}}},
        {"next", QJsonArray{QJsonObject{{"kind", "task"}, {"text", "Confirm the podcast slot"}, {"owner", "Priya"},
                                        {"dueDate", "2026-12-19"}, {"refs", QJsonArray{a1}}},
                            QJsonObject{{"kind", "explore"}, {"text", "a short teaser for social"}, {"dueText", "next sprint"}},
                            QJsonObject{{"text", "Write the launch FAQ"}, {"owner", "Priya"}, {"carried", true}}}},
    };
    // This week is both failed and updating. The test expects its banner with an enabled-looking
    // "Retry", so a listed failed meeting must not be hidden by the updating flag.
    const QJsonObject failed{
        {"key", "2026-W50"}, {"label", "Dec 7 \u2013 13"}, {"number", 2}, {"meetingCount", 1},
        {"failed", QJsonArray{"m-vendor"}}, {"updating", true},
        {"progress", QJsonArray{QJsonObject{{"kind", "completed"}, {"text", "Completed: Beta closed with forty teams"}}}},
    };
    // The barest week: no label, points, changes or next steps. Its single meeting checks that the
    // count reads "1 meeting" and not a plural.
    const QJsonObject quiet{{"key", "2026-W49"}, {"number", 1}, {"meetingCount", 1}};
    return {{"workspace", QJsonObject{{"revision", 3}}},
            {"progress", QJsonObject{{"weeks", QJsonArray{current, failed, quiet}}, {"hasMeetings", true}, {"timeZone", "UTC"}}}};
}

} // namespace

// Each test registers replies on the fake server, calls show() to build a view model and load the
// QML over it, then drives the items by object name. init() and cleanup() give every test its own
// server, account and folders.
class TestProjectWeeklyScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("projects")};
    std::unique_ptr<TempFolders> folders;
    // Members are destroyed in reverse order, so the view model goes before the account and server
    // it works with.
    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<FakeAccount> account;
    // Owned here, while the loaded screen only gets a raw pointer. The screen therefore has to be
    // reset before this is replaced or cleared.
    std::unique_ptr<ProjectWeeklyWorkspaceViewModel> vm;

    // Builds a new view model and loads the workspace over it. Assigning vm destroys the previous
    // one, so a test that calls this twice must call screens.reset() in between.
    bool show(const ProjectRowData &row = {})
    {
        ProjectWeeklyWorkspaceViewModel::Dependencies deps;
        deps.account = account.get();
        deps.notices = &NotificationCenter::shared();
        // Ends at once, so any pause the view model asks for costs the test no time. The lambda
        // captures nothing, so the coroutine never depends on a closure that may be gone.
        deps.sleep = [](qint64, std::shared_ptr<NativeCancellation>) -> QCoro::Task<> { co_return; };
        // The same zone as in the reply, so dates do not depend on the machine running the test.
        deps.timeZoneId = [] { return QStringLiteral("UTC"); };
        vm = std::make_unique<ProjectWeeklyWorkspaceViewModel>(std::move(deps));
        ProjectRowData project = row;
        // A default row has no id; it gets a fixed one so that the view model has a project to
        // load.
        if (project.id.isEmpty())
            project.id = QStringLiteral("p1");
        // Set before the QML loads, so the first bindings already see a view model with a project.
        vm->setProject(project);
        return screens.load("Tovrin.Projects", "ProjectWeeklyWorkspace", {{"model", QVariant::fromValue(vm.get())}},
                            {720, 900});
    }
    // The item must not be null, since it is dereferenced. An item without a "text" property reads
    // as an empty string.
    QString textOf(QQuickItem *item) { return item->property("text").toString(); }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports the controls is loaded; later
        // calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // Month names such as "Dec 15" are compared as text, so the default locale is fixed to US
        // English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        // The explicit reset matters: in a plain assignment make_unique runs first, so the new
        // folders would be set up and then undone by the old object's destructor.
        folders.reset(); // the previous one restores its predecessor's folders when it goes
        folders = std::make_unique<TempFolders>();
        server = std::make_unique<FakeServer>();
        // Needs the address of the running server, so it comes after the server and is built in
        // place here.
        bundleKeys.emplace(server->baseUrl());
        account = std::make_unique<FakeAccount>();
        // Tests start signed in; unavailableCards() signs out itself for its second half.
        account->signIn("user-1", "token-1", "me@example.com");
    }
    void cleanup()
    {
        // The screen goes first because its bindings still point at the view model. This is also
        // where warnings logged during a test turn into a failure.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        vm.reset();
        bundleKeys.reset();
    }

    void loadingThenWeeks()
    {
        // The reply waits until the gate opens, which keeps the loading state on screen for as
        // long as the checks and the screenshot need.
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/api/project-workspace", FakeReply::json(fullReply()).heldBy(gate));
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown("weeklyLoading"));
        QVERIFY(screens.screenshot("weekly-loading"));

        gate->open();
        QTRY_VERIFY(screens.isShown("weeklyWeeks"));
        QVERIFY(!screens.isShown("weeklyLoading"));
        // Only the first week is open; it is updating, with six of its eight points and "Show all 8".
        QTRY_COMPARE(screens.findAll("weekTitle").size(), 3);
        // The current week is titled "This week" in place of the label the reply gives it.
        QCOMPARE(textOf(screens.findAll("weekTitle").at(0)), QStringLiteral("This week"));
        QCOMPARE(textOf(screens.findAll("weekMeta").at(2)), QStringLiteral("1 meeting"));
        // Closed weeks still have a body item, only hidden. The list therefore has one entry per
        // week, and openness is read from visibility and not from the count.
        QList<QQuickItem *> bodies = screens.findAll("weekBody");
        QVERIFY(bodies.at(0)->isVisible() && !bodies.at(1)->isVisible() && !bodies.at(2)->isVisible());
        QVERIFY(screens.isShown("weekUpdating"));
        // The search is limited to the first body, so rows belonging to other weeks cannot change
        // the count.
        QCOMPARE(screens.findAll("progressRow", bodies.at(0)).size(), 6);
        QCOMPARE(textOf(screens.find("weekShowAll")), QStringLiteral("Show all 8"));
        QVERIFY(screens.screenshot("weekly-weeks"));

        QVERIFY(screens.click(screens.find("weekShowAll")));
        // The rows are created on demand, going from six to eight, so the count is polled and the
        // items looked up again.
        QTRY_COMPARE(screens.findAll("progressRow", screens.findAll("weekBody").at(0)).size(), 8);
        QVERIFY(!screens.isShown("weekShowAll"));

        // Opening the second week leaves the first open; its banner offers Retry.
        QVERIFY(screens.click(screens.findAll("weekHeader").at(1)));
        QTRY_VERIFY(screens.findAll("weekBody").at(1)->isVisible());
        QVERIFY(screens.findAll("weekBody").at(0)->isVisible());
        // Each week has its own banner and retry button, so index 1 is the failed week.
        QVERIFY(screens.findAll("weekFailedBanner").at(1)->isVisible());
        QCOMPARE(textOf(screens.findAll("weekRetryButton").at(1)), QStringLiteral("Retry"));
        // Close the first to show the failed week on its own.
        QVERIFY(screens.click(screens.findAll("weekHeader").at(0)));
        QTRY_VERIFY(!screens.findAll("weekBody").at(0)->isVisible());
        QVERIFY(screens.screenshot("weekly-failed-week"));

        // Holding the POST keeps the button in its busy state long enough to check both the text
        // and that it cannot be clicked twice.
        auto retryGate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/project-workspace", FakeReply::json(fullReply()).heldBy(retryGate));
        QVERIFY(screens.click(screens.findAll("weekRetryButton").at(1)));
        QTRY_COMPARE(textOf(screens.findAll("weekRetryButton").at(1)), QStringLiteral("Retrying…"));
        QVERIFY(!screens.findAll("weekRetryButton").at(1)->isEnabled());
        retryGate->open();
        // The retry's reply still lists the failed meeting, so the button must return to "Retry"
        // and not vanish.
        QTRY_COMPARE(textOf(screens.findAll("weekRetryButton").at(1)), QStringLiteral("Retry"));
    }

    // The kinds' tags and "Explore" keep their own colours on the light page and turn, with the
    // appearance, to ones that read on the dark page and card.
    void tagsReadInBothAppearances()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(fullReply()));
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown("weeklyWeeks"));
        // "Resolved" belongs to the seventh point, so without all eight rows it would be missing
        // from the collected tags.
        QVERIFY(screens.click(screens.find("weekShowAll")));
        QTRY_COMPARE(screens.findAll("progressRow", screens.findAll("weekBody").at(0)).size(), 8);
        // Each tag's label and the colour its styled line gives it.
        const auto tags = [this] {
            QMap<QString, QColor> found;
            // Captures the colour and then the label, which stops at the next tag or entity.
            static const QRegularExpression tag(QStringLiteral("<font color=\"([^\"]+)\">([^<&]+)"));
            // "Explore" appears among the next steps and the other tags among the points, so both
            // kinds of line are read.
            for (QQuickItem *text : screens.findAll("progressText") + screens.findAll("nextText")) {
                const auto m = tag.match(textOf(text));
                // Lines without a coloured tag, such as the points of kind "none" and "risk", add
                // nothing to the map.
                if (m.hasMatch())
                    found.insert(m.captured(2), QColor::fromString(m.captured(1)));
            }
            return found;
        };
        const auto f = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
        const QMap<QString, QColor> light{{"Done", f(0.102, 0.498, 0.263)},      {"Resolved", f(0.102, 0.498, 0.263)},
                                          {"Finding", f(0.086, 0.349, 0.78)},    {"Blocker", f(0.753, 0.208, 0.169)},
                                          {"Decided", QColor(Qt::black)},        {"Open question", f(0.604, 0.345, 0.0)},
                                          {"Explore", f(0.404, 0.255, 0.788)}};
        // Colours are compared as eight-bit hex text. A direct comparison would fail on rounding:
        // red 0.102 is stored as 6685 of 65535, while the parsed "1a" is stored as 6682. As text
        // both give 1a.
        const auto rgbs = [](const QMap<QString, QColor> &colours) {
            QMap<QString, QString> names;
            for (auto it = colours.cbegin(); it != colours.cend(); ++it)
                names.insert(it.key(), it.value().name(QColor::HexArgb));
            return names;
        };
        QCOMPARE(rgbs(tags()), rgbs(light));
        QVERIFY(screens.screenshot("weekly-tags"));

        TovrinColor::shared().setDark(true);
        // The appearance is shared by the whole process. The guard puts it back even when a failed
        // check returns early, so later tests still draw in light.
        const auto restore = qScopeGuard([] { TovrinColor::shared().setDark(false); });
        // Relative luminance as WCAG defines it: each channel is made linear, then weighted. Black
        // gives 0 and white gives 1.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) /
        // (0 + 0.05).
        const auto contrast = [&](const QColor &words, const QColor &under) {
            // A translucent colour is first blended with what lies under it, since that is what
            // the eye sees. Half-transparent white on black counts as mid grey, not as white.
            const double a = words.alphaF();
            const QColor mixed = QColor::fromRgbF(words.redF() * a + under.redF() * (1 - a), words.greenF() * a + under.greenF() * (1 - a),
                                                  words.blueF() * a + under.blueF() * (1 - a));
            const double x = luminance(mixed), y = luminance(under);
            return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
        };
        // The styled lines are rebuilt after the switch, so the colours are read only once they
        // differ from the light ones.
        QTRY_VERIFY(rgbs(tags()) != rgbs(light));
        const QMap<QString, QColor> dark = tags();
        // The labels must survive the switch. Without this check, a tag that lost its colour would
        // simply be skipped by the loop below.
        QCOMPARE(dark.keys(), light.keys());
        // 4.5 is the WCAG AA minimum for normal text. Each tag must reach it on both the page and
        // the card, and a failure prints the tag, both colours and the ratio.
        for (auto it = dark.cbegin(); it != dark.cend(); ++it) {
            for (const QColor &under : {TovrinColor::shared().background(), TovrinColor::shared().card()})
                QVERIFY2(contrast(it.value(), under) >= 4.5,
                         qPrintable(QStringLiteral("%1 in %2 on %3: %4:1").arg(it.key(), it.value().name(QColor::HexArgb), under.name())
                                        .arg(contrast(it.value(), under), 0, 'f', 2)));
        }
    }

    void evidenceSheetOpensTheMeeting()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(fullReply()));
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown("weeklyWeeks"));
        // The signal belongs to the QML root, so there is no C++ member to point at. The spy needs
        // the exact signature as text.
        QSignalSpy opened(screens.rootObject(), SIGNAL(openMeeting(QString, double)));

        // The first point quotes two meetings: only the first meeting's passages show.
        QVERIFY(screens.click(screens.findAll("progressRow").at(0)));
        QTRY_VERIFY(screens.isShown("weeklyEvidenceSheet"));
        QCOMPARE(screens.find("weeklyEvidenceSheet")->property("title").toString(), QStringLiteral("Press plan review"));
        // a2 and a1 remain; b1, from the pricing meeting, is left out although it stands between
        // them in the refs.
        QCOMPARE(screens.findAll("evidencePassage").size(), 2);
        QCOMPARE(textOf(screens.find("evidenceDate")), QStringLiteral("Dec 15"));
        QVERIFY(screens.screenshot("weekly-evidence"));

        QVERIFY(screens.click(screens.find("evidenceOpenMeeting")));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("m-press"));
        // The sheet's button opens the meeting at no particular passage, marked by a negative
        // start. Zero could not mark this, because a1 really starts at 0.
        QVERIFY(opened.at(0).at(1).toDouble() < 0);
        QTRY_VERIFY(!vm->hasEvidence());

        // A row without quotes opens nothing; "Done" closes without opening.
        QVERIFY(screens.click(screens.findAll("progressRow").at(2)));
        // Runs the pending events first. Nothing is expected to happen, so there is no change to
        // poll for, and an immediate check could pass before the click took effect.
        QTest::qWait(0);
        QVERIFY(!vm->hasEvidence());
        QVERIFY(screens.click(screens.findAll("progressRow").at(1)));
        QTRY_VERIFY(screens.isShown("weeklyEvidenceSheet"));
        QVERIFY(screens.click(screens.find("sheetCloseButton")));
        QTRY_VERIFY(!vm->hasEvidence());
        // Still the one signal from the first sheet, so closing with the button sent none.
        QCOMPARE(opened.size(), 1);
    }

    void noMeetings()
    {
        // The reply says there are no meetings yet lists a week. The flag must win, so the empty
        // state shows and the week does not.
        server->on("GET", "/api/project-workspace",
                   FakeReply::json(QJsonObject{{"workspace", QJsonObject{}},
                                               {"progress", QJsonObject{{"hasMeetings", false}, {"weeks", QJsonArray{QJsonObject{{"key", "w"}}}}}}}));
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown("weeklyNoMeetings"));
        QVERIFY(!screens.isShown("weeklyWeeks"));
        QVERIFY(screens.screenshot("weekly-empty"));
    }

    void unavailableCards()
    {
        // A gateway error whose body is not JSON, with nothing saved from an earlier read, leads
        // to the offline card.
        server->on("GET", "/api/project-workspace", FakeReply::rawJson("<html>", 502));
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown("weeklyUnavailableCard"));
        QCOMPARE(textOf(screens.find("weeklyUnavailableTitle")), QStringLiteral("Weekly progress is offline"));
        QVERIFY(screens.screenshot("weekly-offline"));

        // "Try again" shows the loading row until the reload ends, then the weeks.
        auto gate = std::make_shared<ReplyGate>();
        // Registered for the same method and path as the 502 above; the test relies on the newer
        // reply being the one served.
        server->on("GET", "/api/project-workspace", FakeReply::json(fullReply()).heldBy(gate));
        QVERIFY(screens.click(screens.find("weeklyTryAgain")));
        QTRY_VERIFY(screens.isShown("weeklyLoading"));
        QVERIFY(!screens.isShown("weeklyUnavailableCard"));
        gate->open();
        QTRY_VERIFY(screens.isShown("weeklyWeeks"));
        // The second show() below replaces the view model, so the screen bound to the first one
        // has to go now.
        QVERIFY(screens.reset());

        // Signed out with no saved copy (the read above saved one).
        NativeResponseCache::removeAll();
        account->signOut();
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown("weeklyUnavailableCard"));
        // The server would still answer with weeks, so this title comes from the account being
        // signed out and not from a failed request.
        QCOMPARE(textOf(screens.find("weeklyUnavailableTitle")), QStringLiteral("Sign in to sync weekly progress"));
        QVERIFY(screens.screenshot("weekly-signin"));
    }

    // Needs no server or view model: the cards are drawn straight from records through a small
    // inline QML page.
    void memoryCards()
    {
        LivingMemoryEntry risk;
        risk.id = "r";
        risk.kind = "risk";
        risk.title = "The print order may slip past launch";
        // Long enough to run over several lines at the card's width, so the screenshot shows how
        // such a reason is laid out.
        risk.reason = "The vendor needs two weeks and the files are not final. If the files arrive late the printed "
                      "kits miss the press day, and the team has to fall back on digital kits only, which two outlets "
                      "refused last time.";
        risk.status = "active";
        risk.owner = "Leo";
        risk.effectiveAt = "2026-03-04T09:30:00Z";
        risk.pinned = true;
        risk.evidence = LivingMemoryEvidence{std::nullopt, std::nullopt, QString("Vendor call"), std::nullopt, std::nullopt};
        LivingMemoryEntry newer;
        newer.id = "d2";
        newer.kind = "decision";
        newer.title = "Launch in the first week of June";
        newer.status = "reopened";
        newer.editedByHuman = true;
        LivingMemoryEntry old;
        old.id = "d1";
        old.kind = "decision";
        old.title = "Launch in May";
        old.reason = "Beta ends in April";
        old.status = "superseded";
        // Names the successor by id, which is why cardValues() below is given the whole list and
        // not just its own entry.
        old.supersededById = "d2";
        LivingMemoryEntry fact;
        fact.id = "f";
        // The capital letter and the archived status give the card a kind and a status in less
        // usual form.
        fact.kind = "Decision";
        fact.title = "Forty teams took part in the beta";
        fact.status = "archived";
        // The order fixes the indexes used below: the superseded entry is at 2.
        const QList<LivingMemoryEntry> all{risk, newer, old, fact};
        QVariantList cards;
        for (const LivingMemoryEntry &e : all)
            cards.append(e.cardValues(all));

        // The root takes the cards as a required property, so they are passed in as an initial
        // value at load.
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
import Tovrin.Projects
Rectangle {
    required property var cards
    color: TovrinColor.background
    width: 480; height: column.implicitHeight + 32
    Column {
        id: column
        x: 16; y: 16; width: 448; spacing: 10
        Repeater {
            model: parent.parent.cards
            delegate: LivingMemoryEntryCard { required property var modelData; entry: modelData; width: 448 }
        }
    }
})",
                                {{"cards", cards}}));
        QCOMPARE(screens.findAll("livingMemoryEntryCard").size(), 4);
        // The superseded decision is the one whose title must be struck through.
        QVERIFY(screens.findAll("memoryTitle").at(2)->property("font").value<QFont>().strikeOut());
        QVERIFY(screens.screenshot("weekly-memory"));
    }
};

// Drawing needs a GUI application object, which this macro creates before running the tests.
QTEST_MAIN(TestProjectWeeklyScreens)
#include "tst_projectweeklyscreens.moc"
