// Contributions: the week calendar across zones and week starts, the records a snapshot
// derives, the client against a fake server (request shape, refusals, the write's reply
// checks), the tab's model with an injected clock (cached copy, dropped reloads, a reply that
// overlapped a write, poll gating, who may do what, the lists) and the composer's rules.
#include "projects/ContributionFixture.h"
#include "support/BundleKeys.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/projects/NativeContribution.h"
#include "backend/projects/NativeContributionAPI.h"
#include "projects/NativeContributionComposerModel.h"
#include "projects/NativeProjectContributionViewModel.h"
#include "backend/projects/ProjectAsksStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace contribution_fixture;

namespace {

// The text carries its own offset: a trailing Z gives a UTC time, whatever the machine's zone.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Runs the task to its end and turns an exception into the sentence a user would read. A success
// gives a marker text instead of an empty string, so it cannot be mistaken for a failure with an
// empty sentence.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &) {
        return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

// Passing std::nullopt leaves the row without a cloud snapshot, the case in which the client has
// no owner to send.
ProjectRowData row(const QString &id, std::optional<QString> owner = QStringLiteral("owner-1"))
{
    ProjectRowData r;
    r.id = id;
    if (owner) {
        ProjectCloudSnapshot s;
        s.id = id;
        s.ownerUserId = *owner;
        r.cloud = s;
    }
    return r;
}

// Keeps the order of the list, so comparisons with it check sorting as well as content.
QStringList ids(const QList<ProjectCloudTask> &tasks)
{
    QStringList out;
    for (const auto &t : tasks)
        out << t.id;
    return out;
}

} // namespace

class TestContributions : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Optional because the server's address is known only in init, where emplace replaces the
    // previous test's value.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<World> world;
    // The tab asks for this through a callback, so a test can change it while the tab is alive.
    bool active = true;

    // The dependencies are plain pointers into `world`, so a tab must be gone before cleanup
    // resets it. The tests keep their tabs in local variables, which end before that.
    std::unique_ptr<NativeProjectContributionViewModel> makeTab()
    {
        NativeProjectContributionViewModel::Dependencies deps;
        deps.account = &world->account;
        deps.projects = world->store.get();
        deps.clock = &world->clock;
        deps.isActive = [this] { return active; };
        return std::make_unique<NativeProjectContributionViewModel>(deps, "p1");
    }
    // A member-task route that stores what it is sent, as the backend does.
    void serveWrites()
    {
        // The reply is the sent task plus what the client insists on: save refuses a reply whose
        // id or project differs, or whose version is empty.
        server->on("POST", "/api/project-member-task").handle([](const RecordedRequest &req) {
            QJsonObject t = req.json().object().value("task").toObject();
            t["projectId"] = "p1";
            t["updatedAt"] = "2026-03-11T12:00:01Z";
            // A done task without a completion time would count as undated and land in the
            // archived list instead of the recent one.
            if (t.value("status").toString() == "done")
                t["completedAt"] = "2026-03-11T12:00:01Z";
            return FakeReply::json(QJsonObject{{"task", t}});
        });
    }

private slots:
    // Runs before each test, and before each row of a data-driven one, so routes and request
    // counts start from nothing. The server comes first because the keys need its address.
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        folders = std::make_unique<TempFolders>();
        world = std::make_unique<World>();
        world->start();
        // The tab looks up "p1" in the store, so the project has to be loaded before a tab is
        // made.
        waitTask(world->store->reload(world->account.accessToken, "me@example.com", true));
        QCOMPARE(world->store->projects().size(), 1);
        // Set again here because a test may end with it false, as aChangeOfUserDropsTheOldRead
        // does.
        active = true;
    }
    void cleanup()
    {
        // The store keeps its list cache in the world's temporary folder, so pending writes must
        // finish before that folder is removed.
        world->store->waitForCacheWrites();
        world.reset();
        folders.reset();
        server.reset();
    }

    // --- Calendar ---

    void weekKeys_data()
    {
        // The names and types here must match the QFETCH lines in weekKeys. `week` is the first
        // day of the week and `day` the calendar day, both in the row's zone.
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("startsOn");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("day");
        // Already Monday 9 March in Berlin.
        QTest::newRow("berlin monday") << "2026-03-08T23:30:00Z" << "Europe/Berlin" << 1 << "2026-03-09" << "2026-03-09";
        // The same instant, 00:30 on Monday in Berlin, now belongs to the week that began the day
        // before.
        QTest::newRow("berlin sunday") << "2026-03-08T23:30:00Z" << "Europe/Berlin" << 0 << "2026-03-08" << "2026-03-09";
        // 7 is not read as Sunday, which would give 8 March as the row above does.
        QTest::newRow("7 counts as monday") << "2026-03-08T23:30:00Z" << "Europe/Berlin" << 7 << "2026-03-09" << "2026-03-09";
        // In UTC it is still Sunday, the last day of a Monday week, so the start lies six days
        // back.
        QTest::newRow("utc sunday, monday start") << "2026-03-08T23:30:00Z" << "UTC" << 1 << "2026-03-02" << "2026-03-08";
        // A day that is itself the week's start goes back zero days.
        QTest::newRow("utc sunday, sunday start") << "2026-03-08T23:30:00Z" << "UTC" << 0 << "2026-03-08" << "2026-03-08";
        // Saturday is the last day of a Sunday week: 14 March minus six days is 8 March.
        QTest::newRow("saturday, sunday start") << "2026-03-14T10:00:00Z" << "UTC" << 0 << "2026-03-08" << "2026-03-14";
        // Still Sunday evening in Los Angeles.
        QTest::newRow("los angeles") << "2026-03-09T05:00:00Z" << "America/Los_Angeles" << 1 << "2026-03-02" << "2026-03-08";
        // The fallback must not be the machine's own zone, or the result would differ from one
        // computer to the next.
        QTest::newRow("unknown zone is utc") << "2026-03-09T05:00:00Z" << "Mars/Olympus" << 1 << "2026-03-09" << "2026-03-09";
        QTest::newRow("empty zone is utc") << "2026-03-09T05:00:00Z" << "" << 0 << "2026-03-08" << "2026-03-09";
        // 1 January 2027 is a Friday, so its Monday lies four days back, in the old year.
        QTest::newRow("across a year") << "2027-01-01T09:00:00Z" << "UTC" << 1 << "2026-12-28" << "2027-01-01";
        // The day clocks go forward in Berlin still counts as one day back.
        QTest::newRow("over a clock change") << "2026-03-31T12:00:00Z" << "Europe/Berlin" << 1 << "2026-03-30" << "2026-03-31";
    }
    void weekKeys()
    {
        QFETCH(QString, instant);
        QFETCH(QString, zone);
        QFETCH(int, startsOn);
        QFETCH(QString, week);
        QFETCH(QString, day);
        const QDateTime when = NativeContributionCalendar::timestamp(instant);
        // Checked first, so that a parsing failure is not taken for a wrong week.
        QVERIFY(when.isValid());
        QCOMPARE(NativeContributionCalendar::week(when, zone, startsOn), week);
        QCOMPARE(NativeContributionCalendar::day(when, zone), day);
    }

    void labels()
    {
        using namespace NativeContributionCalendar;
        // The label ends six days after the key, and the year is written once, after the last day.
        QCOMPARE(weekLabel("2026-03-02"), QString::fromUtf8("Mar 2 \u2013 Mar 8, 2026"));
        // The year shown is that of the last day: the week starts in 2026 but reads 2027.
        QCOMPARE(weekLabel("2026-12-28"), QString::fromUtf8("Dec 28 \u2013 Jan 3, 2027"));
        // A key that is not a date has no end to compute, so its own text appears on both sides.
        QCOMPARE(weekLabel("bad"), QString::fromUtf8("bad \u2013 bad"));
        // Week keys can be stored by the backend in another form. They stay readable instead of
        // turning into an empty label.
        QCOMPARE(weekLabel("2026-W10"), QString::fromUtf8("2026-W10 \u2013 2026-W10"));
        QCOMPARE(days("2026-12-28"), (QStringList{"2026-12-28", "2026-12-29", "2026-12-30", "2026-12-31", "2027-01-01",
                                                  "2027-01-02", "2027-01-03"}));
        // No date, no days. The history view relies on this to show a block without a day strip.
        QVERIFY(days("bad").isEmpty());
        // The pattern gives a one-letter weekday: 8 March 2026 is a Sunday, and the 9th below a
        // Monday.
        QCOMPARE(label("2026-03-08", "EEEEE"), "S");
        QCOMPARE(label("2026-03-09", "EEEEE"), "M");
        QCOMPARE(label("2026-03-03", "MMM d"), "Mar 3");
        QCOMPARE(label("nope", "MMM d"), "nope");
        // Fractions of a second are accepted. The two lines below show what is not: a date alone,
        // and a space in place of the T.
        QVERIFY(timestamp("2026-03-04T10:00:00.123Z").isValid());
        QVERIFY(!timestamp("2026-03-04").isValid());
        QVERIFY(!timestamp("2026-03-04 10:00:00Z").isValid());
    }

    // --- Records and snapshot ---

    void readingARecord()
    {
        // Only the id and the completion time are required. The missing member name is filled in
        // first, and the missing memberId then takes that same text.
        const auto bare = NativeContributionRecord::fromDictionary({{"id", "a"}, {"completedAt", "2026-03-04T10:00:00Z"}});
        QVERIFY(bare);
        QCOMPARE(bare->title, "Completed work");
        QCOMPARE(bare->member, "Team member");
        QCOMPARE(bare->memberId, "Team member");
        // The zone and the week start are not known here. The snapshot, which knows both, fills in
        // the date and the week later.
        QCOMPARE(bare->date, "");
        QCOMPARE(bare->week, "");
        const auto named = NativeContributionRecord::fromDictionary(
            {{"id", "b"}, {"completedAt", "2026-03-04T10:00:00.123Z"}, {"member", "Ann"}, {"title", ""}, {"memberId", 7}});
        QVERIFY(named);
        QCOMPARE(named->memberId, "Ann"); // a number counts as absent
        QCOMPARE(named->title, "");      // an empty text is kept
        // Three refusals: an empty id, a completion time without a time of day, and an id that is
        // a number.
        QVERIFY(!NativeContributionRecord::fromDictionary({{"id", ""}, {"completedAt", "2026-03-04T10:00:00Z"}}));
        QVERIFY(!NativeContributionRecord::fromDictionary({{"id", "c"}, {"completedAt", "2026-03-04"}}));
        QVERIFY(!NativeContributionRecord::fromDictionary({{"id", 5}, {"completedAt", "2026-03-04T10:00:00Z"}}));
    }

    void snapshotRecordsAndWeeks()
    {
        // The same entry goes into two tasks below, to show that it is counted once.
        const QJsonObject history{{"id", "h1"}, {"title", "Shared"}, {"member", "Bo"}, {"completedAt", "2026-03-05T08:00:00Z"}};
        // The tasks cover one case each: completed, open with a leftover completion time, open
        // with history, done with repeated history, and done without a usable time. The last row
        // is no member task.
        const QJsonObject payload = workspace(
            {task("t1", "Plan", "done", {{"completedAt", "2026-03-04T23:00:00Z"}, {"assignedUserId", "u-ann"}}),
             task("t2", "Open one", "open", {{"completedAt", "2026-03-04T10:00:00Z"}}),
             task("t3", "With history", "open", {{"contributionHistory", QJsonArray{history}}}),
             task("t4", "Repeats history", "done", {{"contributionHistory", QJsonArray{history}}}),
             task("t5", "Done undated", "Done", {{"completedAt", ""}}),
             QJsonObject{{"id", "insight-1"}, {"title", "Not a member task"}, {"status", "done"}, {"source", "insight"}}},
            "Europe/Berlin", 1);
        const NativeContributionSnapshot snapshot = NativeContributionSnapshot::fromPayload(payload);
        // The row with source "insight" is dropped, and the others keep the order of the reply.
        QCOMPARE(ids(snapshot.tasks), (QStringList{"t1", "t2", "t3", "t4", "t5"}));
        QCOMPARE(snapshot.timeZone, "Europe/Berlin");
        const QList<NativeContributionRecord> records = snapshot.records();
        QCOMPARE(records.size(), 2); // t1's completion, the shared history once; t2 open, t5 undated
        // The record's id joins the task's id and the completion time, so completing the task
        // again at another time would give a different record.
        QCOMPARE(records.at(0).id, "t1:2026-03-04T23:00:00Z");
        // The assigned user's id serves as the member id when the task has one.
        QCOMPARE(records.at(0).memberId, "u-ann");
        QCOMPARE(records.at(0).member, "Ann Lee");
        QCOMPARE(records.at(0).date, "2026-03-05"); // already Thursday in Berlin
        // Thursday 5 March falls in the week that starts on Monday 2 March.
        QCOMPARE(records.at(0).week, "2026-03-02");
        QCOMPARE(records.at(1).id, "h1");
        // The current week is listed although nothing was completed in it. The empty week of 9
        // March in between is not filled in, and the newest comes first.
        QCOMPARE(snapshot.weeks(at("2026-03-18T10:00:00Z")), (QStringList{"2026-03-16", "2026-03-02"}));

        // An empty payload is valid: it gives UTC, a Monday start and the current week alone.
        const NativeContributionSnapshot empty = NativeContributionSnapshot::fromPayload({});
        QCOMPARE(empty.timeZone, "UTC");
        QCOMPARE(empty.weekStartsOn, 1);
        QCOMPARE(empty.weeks(at("2026-03-11T10:00:00Z")), QStringList{"2026-03-09"});
        // Values of the wrong type are not converted. The number 3 is no zone and the text "0" is
        // no week start, so both get the default.
        const auto odd = NativeContributionSnapshot::fromPayload(
            {{"tasks", "none"}, {"progress", QJsonObject{{"timeZone", 3}, {"weekStartsOn", "0"}}}});
        QCOMPARE(odd.timeZone, "UTC");
        QCOMPARE(odd.weekStartsOn, 1);
        // A real 0 means Sunday and has to be told apart from a missing value, which gives 1.
        QCOMPARE(NativeContributionSnapshot::fromPayload({{"progress", QJsonObject{{"weekStartsOn", 0}}}}).weekStartsOn, 0);
    }

    // --- Client ---

    void clientRequests()
    {
        // load hands back the raw bytes without parsing them, so even a body that is not JSON
        // comes through when the status is 200.
        server->on("GET", "/api/project-workspace", FakeReply::withStatus(200, "not json"));
        // The id holds a blank and a plus sign because both need escaping: a bare plus in a query
        // is often read as a blank.
        QCOMPARE(waitTask(NativeContributionAPI::load(row("p 1+x"), "tok")), QByteArray("not json"));
        RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.queryItem("projectId"), "p 1+x");
        // queryItem gives the decoded value, so the raw target is checked too, for the escapes %20
        // and %2B and for the order of the parameters.
        QVERIFY(sent.target.contains("projectId=p%201%2Bx&ownerUserId=owner-1&tz="));
        // The zone sent is that of the machine, so the expected value is computed instead of
        // written down.
        QCOMPARE(sent.queryItem("tz"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QVERIFY(!sent.hasHeader("Content-Type"));

        // Without a snapshot the owner is empty, in the query and in the body; blanks go out as the token.
        waitTask(NativeContributionAPI::load(row("p1", std::nullopt), " x "));
        // The parameter stays in the query with nothing after the equals sign; it is not left out.
        QVERIFY(server->lastRequest().target.contains("ownerUserId=&"));
        // The token is not trimmed before use: of the two blanks, one separates it from "Bearer"
        // and one is its own. The blank at its end is not part of the header value that arrives.
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Bearer  x"));
        serveWrites();
        const ProjectCloudTask saved = waitTask(NativeContributionAPI::save(
            row("p1", std::nullopt), QJsonObject{{"id", "t1"}, {"title", "Plan"}, {"status", "done"}}, "v1", "tok"));
        QCOMPARE(saved.id, "t1");
        QCOMPARE(saved.completedAt, "2026-03-11T12:00:01Z");
        // The version comes from the reply's updatedAt, not from the "v1" that was sent. The next
        // write has to name this newer one.
        QCOMPARE(saved.contributionVersion, "2026-03-11T12:00:01Z");
        sent = server->lastRequest();
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = sent.json().object();
        QCOMPARE(body.value("ownerUserId").toString(), "");
        // The version the caller last saw travels beside the task, not inside it.
        QCOMPARE(body.value("expectedUpdatedAt").toString(), "v1");
        QCOMPARE(body.value("task").toObject().value("status").toString(), "done");

        // No token: refused before anything is sent.
        const int before = int(server->requests().size());
        QCOMPARE(failureOf(NativeContributionAPI::load(row("p1"), "")), "Sign in to view project contributions.");
        // The count is unchanged, so the refusal came from the client itself and not from a reply.
        QCOMPARE(int(server->requests().size()), before);
    }

    // Each row is a failed reply and the sentence it must turn into. The server's own words are
    // used when there are any; otherwise one general sentence takes their place.
    void clientRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("error text") << 403 << QByteArray(R"({"error":"Only editors can change tasks."})")
                                    << "Only editors can change tasks.";
        // A conflict gets no special wording of its own: the server's text is shown as for other
        // refusals.
        QTest::newRow("version conflict") << 409 << QByteArray(R"({"error":"Someone changed this task."})")
                                          << "Someone changed this task.";
        // Blanks alone count as no text, so the user never sees an empty message.
        QTest::newRow("blank error") << 403 << QByteArray(R"({"error":"  "})") << "Could not sync contributions. Please try again.";
        // The error may also be an object, whose message is then used.
        QTest::newRow("error object") << 400 << QByteArray(R"({"error":{"message":"inner"}})") << "inner";
        // A message outside "error" is not read, so the general sentence appears.
        QTest::newRow("message only") << 400 << QByteArray(R"({"message":"m"})") << "Could not sync contributions. Please try again.";
        // A body that is not JSON must neither reach the user nor raise a parse error in place of
        // the refusal.
        QTest::newRow("html") << 500 << QByteArray("<html>oops</html>") << "Could not sync contributions. Please try again.";
    }
    void clientRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        server->on("GET", "/api/project-workspace", FakeReply::withStatus(status, body, "application/json"));
        // The same route is used for all the rows, since the sentence depends on the body and not
        // on the request.
        QCOMPARE(failureOf(NativeContributionAPI::load(row("p1"), "tok")), sentence);
    }

    // The replies here all have a success status. What is tested is whether the body confirms the
    // write that was asked for: task "t1" in project "p1", with a version.
    void writeReplyChecks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good") << QByteArray(R"({"task":{"id":"t1","projectId":"p1","updatedAt":"u"}})") << true;
        QTest::newRow("other id") << QByteArray(R"({"task":{"id":"t2","projectId":"p1","updatedAt":"u"}})") << false;
        // An id that is a number is not turned into text for the comparison.
        QTest::newRow("numeric id") << QByteArray(R"({"task":{"id":1,"projectId":"p1","updatedAt":"u"}})") << false;
        // A missing project is refused like a wrong one, not assumed to be the right one.
        QTest::newRow("no project") << QByteArray(R"({"task":{"id":"t1","updatedAt":"u"}})") << false;
        QTest::newRow("other project") << QByteArray(R"({"task":{"id":"t1","projectId":"p2","updatedAt":"u"}})") << false;
        // An empty version is what a new task is sent with, so accepting one here would leave the
        // next write without a version to compare.
        QTest::newRow("empty version") << QByteArray(R"({"task":{"id":"t1","projectId":"p1","updatedAt":""}})") << false;
        // A bare confirmation is not enough, since the tab replaces its own task with the one in
        // the reply.
        QTest::newRow("no task") << QByteArray(R"({"ok":true})") << false;
    }
    void writeReplyChecks()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        server->on("POST", "/api/project-member-task", FakeReply::rawJson(body));
        // The status is 200, so a failure here can only come from the checks on the body.
        const QString outcome = failureOf(NativeContributionAPI::save(row("p1"), {{"id", "t1"}}, "", "tok"));
        QCOMPARE(outcome, accepted ? QStringLiteral("<no failure>") : QStringLiteral("Tovrin sent an unexpected reply. Try again."));
    }

    // An empty body cannot be parsed at all, so the failure is of another type than the
    // "unexpected reply" of the checks above.
    void emptyWriteReplyIsAParseError()
    {
        server->on("POST", "/api/project-member-task", FakeReply::withStatus(200));
        try {
            waitTask(NativeContributionAPI::save(row("p1"), {{"id", "t1"}}, "", "tok"));
            // Reached only if save returned normally. An exception of another type is not caught
            // below and fails the test too.
            QFAIL("an empty reply was accepted");
        } catch (const NativeJSONError &) {
        }
    }

    // --- The tab ---

    void cachedCopyAndFailedLoads()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(QJsonObject{{"error", "Backend down."}}, 503));
        {
            // The inner scope ends the tab, so the next one can know only what was saved outside
            // it.
            auto tab = makeTab();
            tab->appear();
            QTRY_VERIFY(!tab->loading());
            // A first load that fails leaves nothing to show: the tab is not loaded, gives the
            // server's sentence, and lets nobody assign work.
            QVERIFY(!tab->loaded());
            QCOMPARE(tab->message(), "Backend down.");
            QVERIFY(!tab->canAssign());
        }
        // A good read is kept; the next visit shows it at once and keeps it through a failure.
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({task("t1", "Plan", "open")})));
        {
            auto tab = makeTab();
            tab->appear();
            QTRY_VERIFY(tab->loaded() && !tab->loading());
            // A good read leaves no message behind.
            QCOMPARE(tab->message(), "");
            QVERIFY(tab->canAssign());
        }
        // The key names the user, the project's owner and the project, so one account's copy is
        // not shown to another.
        QVERIFY(NativeResponseCache::read("contributions:user-me:owner-1:p1"));
        // The new route replaces the old one, so the third visit can get its rows only from the
        // saved copy.
        server->on("GET", "/api/project-workspace", FakeReply::withStatus(500, "<html/>"));
        auto tab = makeTab();
        tab->appear();
        QVERIFY(tab->loaded()); // from the saved copy, before any reply
        QCOMPARE(ids(tab->active()), QStringList{"t1"});
        QTRY_VERIFY(!tab->loading());
        // With a copy on screen the message says so first and then gives the reason. The body was
        // no JSON, so the reason is the general sentence.
        QCOMPARE(tab->message(), "Showing the last saved copy. Could not sync contributions. Please try again.");
        QCOMPARE(ids(tab->active()), QStringList{"t1"});
    }

    void overlappingReloadsAndTheStaleReply()
    {
        // The server keeps its reply until the gate is opened, which holds the first read in
        // flight for as long as the test needs.
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/api/project-workspace",
                   FakeReply::json(workspace({task("t1", "Plan", "open", {{"assignedEmail", "me@example.com"}}),
                                              task("t2", "Copy", "open")}))
                       .heldBy(gate));
        auto tab = makeTab();
        tab->appear();
        // Makes sure the first read has reached the server; otherwise the single request counted
        // below would prove less.
        QVERIFY(server->waitForRequests(1));
        // A second reload while the first waits is dropped.
        waitTask(tab->reload());
        // The dropped reload also returned at once. Had it waited for the first read, the line
        // above would hang, since the gate is still closed.
        QCOMPARE(server->requestsTo("GET", "/api/project-workspace").size(), 1);
        gate->open();
        QTRY_VERIFY(tab->loaded() && !tab->loading());

        // Hold the next read, complete t1 meanwhile: the older read must not undo the write.
        auto held = std::make_shared<ReplyGate>();
        // This reply still lists t1 as open: it is the state from before the write.
        server->on("GET", "/api/project-workspace",
                   FakeReply::json(workspace({task("t1", "Plan", "open", {{"assignedEmail", "me@example.com"}}),
                                              task("t2", "Copy", "open")}))
                       .heldBy(held));
        serveWrites();
        tab->refresh();
        QTRY_VERIFY(tab->loading());
        // The read must be at the server before the toggle, so that it is truly older than the
        // write. The count includes the first read.
        QVERIFY(server->waitForRequests(2));
        tab->toggle("t1");
        // The count goes up once the server has accepted the write, so from here on the write is
        // known to be done while the read still waits.
        QTRY_COMPARE(tab->mutationRevision(), 1);
        QCOMPARE(tab->busyId(), "");
        QCOMPARE(ids(tab->active()), QStringList{"t2"});
        QCOMPARE(ids(tab->snapshot().tasks), (QStringList{"t2", "t1"})); // the saved task goes last
        // The saved copy still had t1 open, so the write removes it. Otherwise the next visit
        // would start by showing the task undone.
        QVERIFY(!NativeResponseCache::read(tab->cacheKey()));
        held->open();
        QTRY_VERIFY(!tab->loading());
        // The server stamped the completion one second after the test's clock, and a time slightly
        // ahead still counts as recent.
        QCOMPARE(ids(tab->recent()), QStringList{"t1"}); // the held reply was dropped
        const QJsonObject sentTask = server->requestsTo("POST", "/api/project-member-task").constLast().json().object();
        // The version is the one the task was loaded with, so the server can notice a change made
        // by someone else in between.
        QCOMPARE(sentTask.value("expectedUpdatedAt").toString(), "v-t1");
        // A toggle sends just these three fields. The whole object is compared, so an extra field
        // such as the assignee would fail the test.
        QCOMPARE(sentTask.value("task").toObject(),
                 (QJsonObject{{"id", "t1"}, {"title", "Plan"}, {"status", "done"}}));
    }

    // Another user signs in while the last user's read waits: that read neither lands nor keeps
    // the new user's read from going; the rows shown are the new user's.
    void aChangeOfUserDropsTheOldRead()
    {
        // Each user's read gets its own gate, so that both are in flight at once and the test
        // decides when they are answered.
        auto held = std::make_shared<ReplyGate>();
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({task("t-old", "Theirs", "open")})).heldBy(held));
        active = false; // no poll reads: only the change of user reads again
        auto tab = makeTab();
        tab->appear();
        QVERIFY(server->waitForRequests(1));
        QVERIFY(tab->loading());

        auto next = std::make_shared<ReplyGate>();
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({task("t-new", "Mine", "open")})).heldBy(next));
        world->account.signIn("user-other", unsignedToken("user-other"), "other@example.com");
        // Checked without running the event loop: the change of user clears the state at once,
        // before any reply, so the old rows are not shown to the new user.
        QVERIFY(!tab->loaded());
        // For the same user a second read would be dropped while the first waits. Here it must go
        // out all the same.
        QTRY_COMPARE(server->requestsTo("GET", "/api/project-workspace").size(), 2);
        QCOMPARE(server->requestsTo("GET", "/api/project-workspace").constLast().header("Authorization"),
                 "Bearer " + unsignedToken("user-other").toUtf8());
        // The old reply is let go first, which gives it the best chance to land wrongly before the
        // new one.
        held->open();
        next->open();
        QTRY_VERIFY(tab->loaded() && !tab->loading());
        QCOMPARE(ids(tab->snapshot().tasks), QStringList{"t-new"});
        // The late reply is not saved under the old user's key either.
        QVERIFY(!NativeResponseCache::read("contributions:user-me:owner-1:p1"));
    }

    void pollOnlyWhenActiveWithNothingOpen()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({task("t1", "Plan", "open")})));
        auto tab = makeTab();
        tab->appear();
        QTRY_VERIFY(tab->loaded() && !tab->loading());
        // Counts again on each call, so the same name gives the number of reads so far.
        const auto reads = [&] { return server->requestsTo("GET", "/api/project-workspace").size(); };
        QCOMPARE(reads(), 1);

        active = false;
        // Moves the clock on by 30 seconds, so the check below can see whether the tick took over
        // the new time.
        world->clock.advance(30'000);
        tab->pollTick();
        QCOMPARE(tab->now(), world->clock.now()); // the clock still moves on
        QVERIFY(!tab->loading());

        active = true;
        // An empty id opens the composer for a new assignment. A reload under an open composer
        // could change the list it works from, so the tick must not read.
        tab->begin(QString());
        QVERIFY(tab->composer());
        tab->pollTick();
        QVERIFY(!tab->loading());
        tab->closeComposer();

        tab->pollTick();
        // The tick starts the read before it returns, which is also why the two checks for
        // `!loading()` above mean something without a wait.
        QVERIFY(tab->loading());
        QTRY_VERIFY(!tab->loading());
        // One read from appear and one from the last tick, so the two ticks before it sent
        // nothing.
        QCOMPARE(reads(), 2);
    }

    void listsAndRules()
    {
        // Written in capitals because e-mail addresses are compared without regard to case.
        const QJsonObject mine{{"assignedEmail", "ME@example.com"}};
        // The clock stands at 12:00:00 on 11 March, so the limit of seven days is 12:00:00 on 4
        // March. One task lies exactly on it and one a second after. "closed" counts as finished
        // like "done", and "soon" is no date.
        server->on("GET", "/api/project-workspace",
                   FakeReply::json(workspace({
                       task("open-ann", "Ann's", "open", {{"createdByEmail", "me@example.com"}}),
                       task("open-me", "Mine", "open", mine),
                       task("week-ago", "Old", "done", {{"completedAt", "2026-03-04T12:00:00Z"}}),
                       task("just-under", "Recent", "done", {{"completedAt", "2026-03-04T12:00:01Z"}}),
                       task("future", "Ahead", "done", {{"completedAt", "2026-03-20T12:00:00Z"}}),
                       task("no-date", "Undated", "closed", {{"completedAt", "soon"}}),
                   })));
        auto tab = makeTab();
        tab->appear();
        QTRY_VERIFY(tab->loaded() && !tab->loading());
        QCOMPARE(ids(tab->active()), (QStringList{"open-ann", "open-me"}));
        // Exactly seven days is too old, one second less is recent, and a time in the future is
        // recent too.
        QCOMPARE(ids(tab->recent()), (QStringList{"just-under", "future"}));
        // A finished task whose date cannot be read goes to the archive, so it does not vanish
        // from all the lists.
        QCOMPARE(ids(tab->archived()), (QStringList{"week-ago", "no-date"}));
        QStringList names;
        for (const auto &m : tab->members())
            names << m.name;
        QCOMPARE(names, (QStringList{"Me", "Ann Lee"})); // no viewer, revoked or e-mail-less member

        // Looks in the current snapshot on each call and returns a copy, which stays valid after
        // the reloads below. An unknown id gives an empty task.
        const auto taskOf = [&](const QString &id) {
            for (const auto &t : tab->snapshot().tasks)
                if (t.id == id)
                    return t;
            return ProjectCloudTask{};
        };
        // An admin edits every task but completes only their own.
        QVERIFY(tab->canEdit(taskOf("open-ann")));
        // Ann is the assignee, so even an admin cannot tick the task off for her.
        QVERIFY(!tab->canComplete(taskOf("open-ann")));
        QVERIFY(tab->canComplete(taskOf("open-me")));
        // The store reads the role from the member rows, so the new value counts only after the
        // reload on the next line.
        world->myRole = "member";
        waitTask(world->store->reload(world->account.accessToken, "me@example.com", true));
        QVERIFY(tab->canEdit(taskOf("open-ann"))); // its creator
        // Being the assignee lets a member complete a task but not edit it.
        QVERIFY(!tab->canEdit(taskOf("open-me")));
        world->myRole = "viewer";
        waitTask(world->store->reload(world->account.accessToken, "me@example.com", true));
        // The viewer role wins over both ties to a task: neither the assignee nor the creator may
        // act.
        QVERIFY(!tab->canComplete(taskOf("open-me")));
        QVERIFY(!tab->canEdit(taskOf("open-ann")));
        QVERIFY(!tab->canAssign());

        // The composer opens on the task's assignee, found by e-mail or by name.
        world->myRole = "admin";
        // Adds a member whose name has the form of an e-mail address, since the assignee is looked
        // up by either.
        world->extraMembers = {memberRow("dee@example.com", "dee.work@example.com")};
        waitTask(world->store->reload(world->account.accessToken, "me@example.com", true));
        tab->begin("open-me");
        QCOMPARE(tab->composer()->selectedId(), "m-me@example.com");
        QCOMPARE(tab->composer()->sheetTitle(), "Edit contribution");
        QCOMPARE(tab->composer()->saveTitle(), "Save");
        // Opening another composer replaces the one for "open-me", and nothing of its choice
        // carries over.
        tab->begin(QString());
        QCOMPARE(tab->composer()->selectedId(), "");
        QCOMPARE(tab->composer()->sheetTitle(), "Assign work");
        QCOMPARE(tab->composer()->saveTitle(), "Assign");
    }

    void savingAnAssignment()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({})));
        serveWrites();
        auto tab = makeTab();
        tab->appear();
        QTRY_VERIFY(tab->loaded() && !tab->loading());
        tab->begin(QString());
        // The tab owns the composer and gives it up after a successful save, so this pointer must
        // not be used past that point.
        NativeContributionComposerModel *composer = tab->composer();
        // The id is the one memberRow builds from the e-mail.
        composer->select("m-ann@example.com");
        composer->setTitle("  Draft the FAQ \n");
        QVERIFY(composer->canSave());
        composer->save();
        QTRY_VERIFY(!tab->composer()); // the sheet closes on success
        const QJsonObject body = server->requestsTo("POST", "/api/project-member-task").constLast().json().object();
        // A new task has no earlier version, so the field is sent empty, not left out.
        QCOMPARE(body.value("expectedUpdatedAt").toString(), "");
        const QJsonObject sent = body.value("task").toObject();
        QVERIFY(sent.value("id").toString().startsWith("member-task-p1-manual-"));
        // Checks that 36 characters follow the prefix, so a missing or shortened unique part is
        // noticed.
        QCOMPARE(sent.value("id").toString().size(), QString("member-task-p1-manual-").size() + 36);
        QCOMPARE(sent.value("title").toString(), "Draft the FAQ");
        QCOMPARE(sent.value("status").toString(), "open");
        QCOMPARE(sent.value("source").toString(), "member-manual");
        QCOMPARE(sent.value("dueText").toString(), "No deadline");
        // Ann's member row names no account, so only her e-mail identifies her. The field is still
        // sent.
        QCOMPARE(sent.value("assignedUserId").toString(), "");
        QCOMPARE(sent.value("assignedEmail").toString(), "ann@example.com");
        // Guards the fields not checked by name: adding or losing one changes the count.
        QCOMPARE(sent.keys().size(), 11);
        QCOMPARE(tab->mutationRevision(), 1);

        // A refusal stays in the open sheet and brings the list back.
        server->on("POST", "/api/project-member-task", FakeReply::json(QJsonObject{{"error", "Task changed."}}, 409));
        const auto readsBefore = server->requestsTo("GET", "/api/project-workspace").size();
        QTRY_VERIFY(!tab->loading());
        tab->begin(QString());
        // Fetched again, since the first composer went away with its successful save.
        composer = tab->composer();
        composer->select("m-ann@example.com");
        composer->setTitle("Again");
        composer->save();
        QTRY_COMPARE(composer->error(), "Task changed.");
        QVERIFY(!composer->busy());
        // It is the same composer as before, so the title and the choice are still there for
        // another try.
        QCOMPARE(tab->composer(), composer);
        // A conflict means the list on screen may be out of date, so the refusal sets off a new
        // read.
        QTRY_VERIFY(server->requestsTo("GET", "/api/project-workspace").size() > readsBefore);
    }

    void weeklyHistory()
    {
        // Builds one history entry. `extra` can add a stored week, which then stands in place of
        // the one computed from the completion time.
        const auto done = [](const QString &id, const QString &member, const QString &memberId, const QString &when,
                             const QJsonObject &extra = {}) {
            QJsonObject h{{"id", id}, {"title", "Work " + id}, {"member", member}, {"memberId", memberId}, {"completedAt", when}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                h.insert(it.key(), it.value());
            return h;
        };
        // Entries a and b share a member id under two names, c has a lower-case name, and "moved"
        // and "odd" carry a stored week that differs from their date. All of them hang on a single
        // open task.
        server->on("GET", "/api/project-workspace",
                   FakeReply::json(workspace({task("hist", "History", "open",
                                                   {{"contributionHistory",
                                                     QJsonArray{done("a", "Team lead", "lead", "2026-03-10T09:00:00Z"),
                                                                done("b", "Team lead (design)", "lead", "2026-03-10T10:00:00Z"),
                                                                done("c", "delta", "d", "2026-03-11T09:00:00Z"),
                                                                done("e", "Echo", "e", "2026-03-09T09:00:00Z"),
                                                                done("moved", "Echo", "e", "2026-03-10T09:00:00Z",
                                                                     {{"week", "2026-03-02"}}),
                                                                done("odd", "Echo", "e", "2026-03-03T09:00:00Z",
                                                                     {{"week", "2026-W10"}})}}})})));
        auto tab = makeTab();
        tab->appear();
        QTRY_VERIFY(tab->loaded() && !tab->loading());
        // With nothing chosen, the last key in text order is shown. "2026-W10" comes after
        // "2026-03-09" because W sorts after the digits.
        QCOMPARE(tab->shownWeek(), "2026-W10"); // a text key sorts after the dates
        tab->chooseWeek("2026-03-09");
        // The clock stands on 11 March, so the week of 9 March is the current one and gets its own
        // heading.
        QCOMPARE(tab->historyHeading(), QString::fromUtf8("This week\u2019s contributions"));
        // The four are a, b, c and e; the other two are stored under other weeks. The one in
        // progress is the open task that holds the history.
        QCOMPARE(tab->historySummary(), QString::fromUtf8("4 completed \u00b7 1 in progress"));
        const auto blocks = tab->historyBlocks();
        // Four records give three blocks, since blocks are formed by member id and not by name.
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks.at(0).name, "delta"); // before "Echo", ignoring case
        QCOMPARE(blocks.at(1).name, "Echo");
        QCOMPARE(blocks.at(2).name, "Team lead");
        QCOMPARE(blocks.at(2).items.size(), 2);
        // Days count from the week's start, so index 1 is Tuesday 10 March, when both a and b were
        // completed.
        const QVariantMap tuesday = blocks.at(2).days.at(1).toMap();
        QCOMPARE(tuesday.value("accessibleName").toString(), "Mar 10: Work a; Work b");
        QVERIFY(tuesday.value("marked").toBool());
        // A day without work still has a full text, so a screen reader has something to say for
        // it.
        QCOMPARE(blocks.at(2).days.at(2).toMap().value("accessibleName").toString(), "Mar 11: No completed work");
        QCOMPARE(blocks.at(2).days.at(0).toMap().value("initial").toString(), "M");

        tab->chooseWeek("2026-03-02");
        QCOMPARE(tab->historyHeading(), "Contribution history");
        // "moved" was completed on 10 March but belongs here. "odd" was completed on 3 March but
        // does not.
        QCOMPARE(tab->weekRecords().size(), 1); // counted in its stored week only
        tab->chooseWeek("2026-W10");
        // The key is no date, so the block has its records but no days to mark.
        QCOMPARE(tab->historyBlocks().at(0).days.size(), 0);
        // A week that is gone shows the newest instead, and the choice is kept.
        tab->chooseWeek("2025-01-06");
        // Only the display falls back. Keeping the choice lets the week appear again if a later
        // read brings it back.
        QCOMPARE(tab->shownWeek(), "2026-W10");
        QCOMPARE(tab->selectedWeek(), "2025-01-06");
    }

    void asksWaitingAndOpen()
    {
        // The sender and the recipient appear twice, as plain ids and inside the packet with
        // names.
        const auto handoff = [](const QString &id, const QString &status, const QString &from, const QString &to,
                                bool draft = false) {
            return QJsonObject{{"id", id}, {"status", status}, {"requester_id", from}, {"recipient_id", to},
                               {"draft", draft},
                               {"packet", QJsonObject{{"title", "Ask " + id}, {"request", "Please " + id},
                                                      {"from", QJsonObject{{"id", from}, {"name", "From " + from}}},
                                                      {"to", QJsonObject{{"id", to}, {"name", "To " + to}}}}}};
        };
        // Together the asks cover each direction, finished ones, a draft, one already turned into
        // a task, and one with no recipient.
        server->on("GET", "/api/project-handoffs",
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{
                       handoff("a1", "sent", "ann", "user-me"),
                       handoff("a2", "sent", "user-me", "ann"),
                       handoff("a3", "sent", "ann", "bo"),
                       handoff("a4", "completed", "ann", "user-me"),
                       handoff("a5", "Completed", "ann", "user-me"),
                       handoff("a6", "sent", "user-me", "ann", true),
                       handoff("a7", "sent", "ann", "user-me"),
                       handoff("a8", "sent", "ann", ""),
                   }}}));
        // The task's id ends in the ask's id. That is how a7 is known to be a task by now, so it
        // is not listed twice.
        server->on("GET", "/api/project-workspace",
                   FakeReply::json(workspace({task("member-task-handoff-a7", "Made from an ask", "open")})));
        // Declared before the tab and so destroyed after it, since the tab is given a pointer to
        // it.
        ProjectAsksStore asks(ProjectAsksStore::Dependencies{&world->account, nullptr, {}});
        auto tab = makeTab();
        tab->setAsksStore(&asks);
        QSignalSpy replies(tab.get(), &NativeProjectContributionViewModel::replyRequested);
        QSignalSpy edits(tab.get(), &NativeProjectContributionViewModel::editRequested);
        tab->appear();
        // The workspace and the asks come from two requests that may finish in either order, so
        // both are waited for.
        QTRY_VERIFY(tab->loaded() && !tab->loading() && asks.hasLoaded("p1"));
        QStringList open;
        for (const auto &ask : tab->openAsks())
            open << ask.id;
        // The status is compared exactly: "completed" closes a4, while "Completed" leaves a5 open.
        QCOMPARE(open, (QStringList{"a1", "a2", "a3", "a5", "a8"})); // answered, draft and task-made asks left out
        QStringList mine;
        for (const auto &ask : tab->needsYou())
            mine << ask.id;
        // Of the open asks, these two name the signed-in user as recipient. a8 names nobody and so
        // waits on nobody.
        QCOMPARE(mine, (QStringList{"a1", "a5"}));
        QCOMPARE(tab->workingCount(), 6); // five asks and one task
        QCOMPARE(tab->needsYouCount(), 2);
        // The button depends on the direction: an ask to the user requests a reply, and the user's
        // own ask below requests an edit.
        tab->askAction("a1");
        tab->askAction("a2");
        tab->askAction("a3"); // neither from nor to the user: no button
        tab->askAction("a8");
        // Four actions gave one reply and one edit, so a3 and a8 did nothing.
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.at(0).at(0).toString(), "a1");
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.at(0).at(0).toString(), "a2");

        // A session that names no user: an ask to nobody is not the user's to answer.
        world->account.id.clear();
        world->account.signedIn = false;
        // The user's id is now empty and so equals the empty recipient of a8. That match must not
        // count.
        QVERIFY(tab->needsYou().isEmpty());
        tab->askAction("a8");
        tab->askAction("a1");
        // Both counts are as before, so the actions check the user as well, not just the lists.
        QCOMPARE(replies.size(), 1);
        QCOMPARE(edits.size(), 1);
    }

    // --- Composer ---

    void composerRules()
    {
        const QList<ProjectCloudMember> people{{"m1", "Ann Lee", "ann@example.com", "member", "active", ""},
                                               {"m2", "Bo Park", "bo@example.com", "member", "active", ""}};
        // The arguments are the title, the assignee, a value left empty here, the people to choose
        // from, and the coroutine that does the saving.
        NativeContributionComposerModel composer(QString(), std::nullopt, std::nullopt, people,
                                                 [](QString, ProjectCloudMember) -> QCoro::Task<> { co_return; });
        composer.setTitle(" \n ");
        composer.select("m1");
        // A member is chosen, so it is the blank title alone that forbids saving.
        QVERIFY(!composer.canSave());
        // 2000 characters is the most allowed, and the limit itself still passes.
        composer.setTitle(QString(2000, QLatin1Char('x')));
        QVERIFY(composer.canSave());
        // An e and a combining accent are two code units but one visible character. The string's
        // size is 2001, yet the title counts as 2000.
        composer.setTitle(QString(1999, QLatin1Char('x')) + QString::fromUtf8("e\u0301"));
        QVERIFY(composer.canSave()); // an accent joins its letter
        composer.setTitle(QString(2000, QLatin1Char('x')) + "\n");
        // The line break would be trimmed before sending, but it still makes 2001 here.
        QVERIFY(!composer.canSave()); // counted before the trim

        const auto shown = [&] {
            QStringList out;
            for (const auto &m : composer.filtered())
                out << m.id;
            return out;
        };
        // A search of blanks holds no words, so it hides nobody.
        composer.setSearch(" ");
        QCOMPARE(shown(), (QStringList{"m1", "m2"}));
        // The words are matched one by one, in any order, and may be found in different fields:
        // "lee" in the name and "ann@" in the e-mail.
        composer.setSearch("lee ann@");
        QCOMPARE(shown(), QStringList{"m1"});
        composer.setSearch("BO");
        QCOMPARE(shown(), QStringList{"m2"});
        composer.setSearch("zzz");
        QCOMPARE(composer.emptyText(), "No matches");
        QCOMPARE(composer.selectedId(), "m1"); // hidden, still chosen

        // The assignee is given but the list of people is empty, as when that member has since
        // left the list.
        NativeContributionComposerModel lonely(QString("x"), people.at(0), std::nullopt, {},
                                               [](QString, ProjectCloudMember) -> QCoro::Task<> { co_return; });
        // An empty list has its own text, different from that of a search that finds nobody.
        QCOMPARE(lonely.emptyText(), "No members yet");
        // The given assignee counts as chosen even though the list does not hold it.
        QVERIFY(lonely.canSave());
    }

    void composerFailureThenRetry()
    {
        int calls = 0;
        // The title and the member are set from the start, so save can run without any input.
        NativeContributionComposerModel composer(
            QString("Write"), ProjectCloudMember{"m1", "Ann", "ann@example.com", "", "", ""}, std::nullopt, {},
            [&calls](QString, ProjectCloudMember) -> QCoro::Task<> {
                // Only the first call fails, so the second shows that a failure does not block the
                // composer.
                if (++calls == 1)
                    throw NativeAccountError::server("Nope.");
                co_return;
            });
        composer.save();
        QTRY_COMPARE(composer.error(), "Nope.");
        // A composer left busy after a failure would refuse the retry below.
        QVERIFY(!composer.busy());
        composer.save();
        // No event loop has run since save, so the old error went away at the start and not on
        // success.
        QCOMPARE(composer.error(), ""); // cleared as the new attempt starts
        QTRY_VERIFY(!composer.busy());
        // Two saves, two calls: the failed one was not repeated on its own.
        QCOMPARE(calls, 2);
    }
};

// Supplies main with an application object, whose event loop the timers, the fake server's replies
// and the QTRY checks depend on.
QTEST_MAIN(TestContributions)
#include "tst_contributions.moc"
