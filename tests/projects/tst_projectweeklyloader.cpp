// The Overview tab's loader against the fake server: the request's form, the saved copy and its
// prefix, failure sentences, the retry that replaces only the progress, and the polling loop
// with an injected sleeper (how often, how long, when it stops, cancellation by the task key).
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "TempFolders.h"
#include "WaitTask.h"

#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "design/NotificationCenter.h"
#include "projects/ProjectWeeklyWorkspaceViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <qcorosignal.h>

namespace {

// The fourth field is fixed at 1 because the loader tests tell weeks apart by key. With no third
// argument "failed" is sent as an empty list rather than left out, which is the form the polling
// rows need for a week still being read.
QJsonObject week(const QString &key, bool updating, const QJsonArray &failed = {})
{
    return {{"key", key}, {"updating", updating}, {"failed", failed}, {"number", 1}};
}

QJsonObject reply(qint64 revision, const QJsonArray &weeks)
{
    return {{"workspace", QJsonObject{{"revision", revision}}},
            {"progress", QJsonObject{{"weeks", weeks}, {"hasMeetings", true}, {"timeZone", "UTC"}}}};
}

// A null owner leaves row.cloud unset, so the row looks like a project without a snapshot. The
// test is isNull(), so an empty but non-null owner would still get a snapshot.
ProjectRowData project(const QString &id, const QString &owner, const QStringList &sessions = {})
{
    ProjectRowData row;
    row.id = id;
    if (!owner.isNull()) {
        ProjectCloudSnapshot snapshot;
        snapshot.ownerUserId = owner;
        // Order, blanks and duplicates are kept as given, because the task key is built from these
        // ids in sequence: {"s1", ""} becomes "s1,".
        for (const QString &s : sessions) {
            ProjectCloudTimelineItem item;
            item.sessionId = s;
            snapshot.fileTimelineData.append(item);
        }
        row.cloud = snapshot;
    }
    return row;
}

// Holds a sleep until the test lets it go or the loop is cancelled.
class SleepGate : public QObject
{
    Q_OBJECT
public:
    // Each requested sleep in milliseconds, in call order, recorded whether or not the sleep is
    // held.
    QList<qint64> waits;
    // While false, a sleep finishes at once, so a full polling run takes no real waiting time.
    bool hold = false;
    void release() { emit released(); }
    // The token is taken by value, so the coroutine frame keeps it alive across the suspension.
    // Cancellation is looked at once, before waiting; a sleep already held goes on when released()
    // is emitted.
    QCoro::Task<> sleep(qint64 ms, std::shared_ptr<NativeCancellation> cancel)
    {
        // Recorded before the coroutine can suspend, so a test that sees the list grow knows the
        // loop has reached its sleep.
        waits.append(ms);
        emit sleeping();
        if (hold && !cancel->isCancelled())
            co_await qCoro(this, &SleepGate::released);
    }
signals:
    void sleeping();
    void released();
};

} // namespace

// The fixture is rebuilt for every test function and data row. Each test makes its own view model
// as a local, so it is gone before the fixture objects it points to are replaced, and no earlier
// model is left to answer the shared notification centre.
class TestProjectWeeklyLoader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    // Members are destroyed in reverse order, so the keys that point at this server go before the
    // server does.
    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<SleepGate> sleeper;

    // Builds the loader on the fake account, the recorded sleeper and a fixed time zone, and sets
    // its project. Setting the project sends no request, and the read counts below depend on that:
    // a test has to call reload(), appear() or the like first.
    std::unique_ptr<ProjectWeeklyWorkspaceViewModel> make(const ProjectRowData &row)
    {
        ProjectWeeklyWorkspaceViewModel::Dependencies deps;
        deps.account = account.get();
        deps.notices = &NotificationCenter::shared();
        // The gate is captured as a raw pointer, so the returned model must not outlive the
        // fixture's sleeper.
        deps.sleep = [gate = sleeper.get()](qint64 ms, std::shared_ptr<NativeCancellation> cancel) {
            return gate->sleep(ms, std::move(cancel));
        };
        // Fixed so that the tz query item does not depend on the machine running the test. It also
        // differs from the "UTC" in the replies.
        deps.timeZoneId = [] { return QStringLiteral("Europe/Berlin"); };
        auto vm = std::make_unique<ProjectWeeklyWorkspaceViewModel>(std::move(deps));
        vm->setProject(row);
        return vm;
    }
    // Counts GET requests alone, so a retry's POST never shifts the number.
    int reads() const { return int(server->requestsTo("GET", "/api/project-workspace").size()); }

private slots:
    void init()
    {
        folders.reset(); // the previous one restores its predecessor's folders when it goes
        // make_unique runs before the assignment drops the old value. Without the reset above, the
        // new folders would be set up first and then undone when the old object restored its own.
        folders = std::make_unique<TempFolders>();
        server = std::make_unique<FakeServer>();
        // The server must exist by now, since its base URL is what the keys are pointed at.
        bundleKeys.emplace(server->baseUrl());
        account = std::make_unique<FakeAccount>();
        account->signIn("user-1", "token-1", "me@example.com");
        sleeper = std::make_unique<SleepGate>();
    }
    void cleanup()
    {
        // Dropped after each test while the server it names is still there; the other fixture
        // objects stay until the next init() replaces them.
        bundleKeys.reset();
    }

    void readAndActionForm()
    {
        const QJsonObject body = reply(4, {week("w1", false)});
        server->on("GET", "/api/project-workspace", FakeReply::json(body));
        // Revision 5 differs from the 4 that was read, so a revision or saved copy taken from the
        // action's reply would show up in the checks below.
        server->on("POST", "/api/project-workspace", FakeReply::json(reply(5, {week("w1", false)})));
        // The space and the plus sign test the escaping: they must arrive as %20 and %2B, since a
        // bare plus in a query is often read as a space. The cache key keeps both unescaped.
        auto vm = make(project("p 1", "owner+1"));
        QCOMPARE(vm->weeklyCacheKey(), QStringLiteral("project-workspace:owner+1:p 1"));
        waitTask(vm->reload());
        const RecordedRequest get = server->lastRequest();
        QCOMPARE(get.target, QStringLiteral("/api/project-workspace?projectId=p%201&ownerUserId=owner%2B1&tz=Europe%2FBerlin"));
        QCOMPARE(get.header("Authorization"), QByteArray("Bearer token-1"));
        QVERIFY(!get.hasHeader("Accept"));
        QVERIFY(get.body.isEmpty());
        QCOMPARE(vm->content(), QStringLiteral("weeks"));
        // The plain read is saved exactly as sent.
        QCOMPARE(*NativeResponseCache::read(vm->weeklyCacheKey()), QJsonDocument(body).toJson(QJsonDocument::Compact));

        waitTask(vm->retry());
        const RecordedRequest post = server->lastRequest();
        QCOMPARE(post.target, get.target);
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject sent = post.json().object();
        QCOMPARE(sent.value("projectId").toString(), QStringLiteral("p 1"));
        QCOMPARE(sent.value("ownerUserId").toString(), QStringLiteral("owner+1"));
        QCOMPARE(sent.value("revision").toInteger(), 4);
        QCOMPARE(sent.value("action").toObject().value("kind").toString(), QStringLiteral("progress-retry"));
        // An action's reply is never saved, and its revision is not taken.
        QCOMPARE(*NativeResponseCache::read(vm->weeklyCacheKey()), QJsonDocument(body).toJson(QJsonDocument::Compact));
        QCOMPARE(*vm->response()->workspace.revision, 4);
        // A second retry sends 4 again, which shows that the number comes from the last plain read
        // and not from the first action's answer.
        waitTask(vm->retry());
        QCOMPARE(server->lastRequest().json().object().value("revision").toInteger(), 4);
    }

    void projectWithoutSnapshot()
    {
        server->on("POST", "/api/project-workspace", FakeReply::json(reply(1, {})));
        auto vm = make(project("p1", QString()));
        // With no owner the middle part of the key is empty, hence the two colons in a row.
        QCOMPARE(vm->weeklyCacheKey(), QStringLiteral("project-workspace::p1"));
        QCOMPARE(vm->taskKey(), QString());
        waitTask(vm->retry()); // no reply yet: revision 0, and nothing is replaced
        const RecordedRequest post = server->lastRequest();
        QCOMPARE(post.queryItem("ownerUserId"), QString());
        // The item is sent with an empty value instead of being left out; the ampersand shows that
        // another item follows it.
        QVERIFY(post.target.contains("ownerUserId=&"));
        QCOMPARE(post.json().object().value("ownerUserId").toString(), QString());
        QCOMPARE(post.json().object().value("revision").toInteger(), 0);
        QVERIFY(!vm->response());
    }

    // The sentence comes from "error", either as text or as an object holding "message". A blank
    // text, a top-level "message" or a body that is not JSON falls back to the fixed sentence.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("403 with error") << 403 << QByteArray(R"({"error":"Not a member."})") << "Not a member.";
        QTest::newRow("error as object") << 400 << QByteArray(R"({"error":{"message":"Bad week."}})") << "Bad week.";
        QTest::newRow("blank error") << 400 << QByteArray(R"({"error":"  "})") << "Could not load weekly progress.";
        QTest::newRow("message is not read") << 500 << QByteArray(R"({"message":"Oops"})") << "Could not load weekly progress.";
        QTest::newRow("500 html") << 500 << QByteArray("<html>down</html>") << "Could not load weekly progress.";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The body goes out as written, so the HTML row reaches the loader unparsed. Nothing is
        // saved for this project, so the failure shows as "unavailable" and without the saved copy
        // prefix.
        server->on("GET", "/api/project-workspace", FakeReply::rawJson(body, status));
        auto vm = make(project("p1", "o1"));
        waitTask(vm->reload());
        QCOMPARE(vm->message(), message);
        QCOMPARE(vm->content(), QStringLiteral("unavailable"));
        // Even a 403 must not ask for a sign-in; that flag belongs to the signed-out case.
        QVERIFY(!vm->unavailableSignIn());
        QVERIFY(!vm->busy());
    }

    void undecodableReplyKeepsTheSavedCopy()
    {
        const QByteArray saved = QJsonDocument(reply(2, {week("w1", false)})).toJson(QJsonDocument::Compact);
        NativeResponseCache::write(saved, "project-workspace:o1:p1");
        // The reply is valid JSON but lacks the required workspace, so it counts as a failure.
        // Saving must therefore come after decoding, or this body would overwrite the good copy.
        server->on("GET", "/api/project-workspace", FakeReply::json(QJsonObject{{"progress", QJsonObject{}}}));
        auto vm = make(project("p1", "o1"));
        waitTask(vm->reload());
        QVERIFY(vm->message().startsWith(ProjectWeeklyWorkspaceViewModel::savedCopyPrefix));
        QCOMPARE(vm->content(), QStringLiteral("weeks"));
        QCOMPARE(*NativeResponseCache::read("project-workspace:o1:p1"), saved);
    }

    void signedOutSendsNothing()
    {
        account->signOut();
        auto vm = make(project("p1", "o1"));
        waitTask(vm->reload());
        // The missing session is noticed before anything is sent, so no request without a token
        // reaches the server.
        QCOMPARE(server->requests().size(), 0);
        QVERIFY(!vm->response());
        QCOMPARE(vm->message(), QStringLiteral("Sign in to sync your workspace."));
        QVERIFY(vm->unavailableSignIn());
    }

    void savedCopyFirstThenPrefix()
    {
        // A server that went away: the saved copy shows, with the transfer failure after the prefix.
        NativeResponseCache::write(QJsonDocument(reply(2, {week("w1", false)})).toJson(), "project-workspace:o1:p1");
        server->on("GET", "/api/project-workspace", FakeReply::dropConnection());
        auto vm = make(project("p1", "o1"));
        // A QCoro task starts running when called and goes on to its first suspension. Keeping it
        // without waiting lets the next lines see the state before the event loop has delivered
        // any answer.
        auto task = vm->reload();
        // Shown before the network answers.
        QCOMPARE(vm->content(), QStringLiteral("weeks"));
        QVERIFY(vm->busy());
        waitTask(std::move(task));
        // The transfer error's wording is not fixed here, so just its presence is checked: the
        // prefix has 29 characters, and a size above 30 means at least two more follow.
        QVERIFY2(vm->message().startsWith("Showing the last saved copy. ") && vm->message().size() > 30,
                 qPrintable(vm->message()));
        QCOMPARE(vm->content(), QStringLiteral("weeks"));

        // A later success replaces everything and clears the message.
        server->on("GET", "/api/project-workspace", FakeReply::json(reply(9, {week("w2", false)})));
        waitTask(vm->reload());
        QCOMPARE(vm->message(), QString());
        QCOMPARE(vm->response()->progress->weeks->at(0).key, QStringLiteral("w2"));
    }

    void retryReplacesOnlyProgress()
    {
        // The first read has a failed meeting and revision 4; the retry answers with no failed
        // meeting and revision 8. Afterwards the list must be empty while the revision is still 4.
        server->on("GET", "/api/project-workspace", FakeReply::json(reply(4, {week("w1", false, {"m1"})})));
        auto vm = make(project("p1", "o1"));
        waitTask(vm->reload());
        server->on("POST", "/api/project-workspace", FakeReply::json(reply(8, {week("w1", false)})));
        waitTask(vm->retry());
        QCOMPARE(vm->response()->progress->weeks->at(0).failed->size(), 0);
        QCOMPARE(*vm->response()->workspace.revision, 4);

        // A reply without progress only clears the message; a failure sets the bare sentence.
        server->on("POST", "/api/project-workspace", FakeReply::rawJson(R"({"error":"Busy."})", 409));
        waitTask(vm->retry());
        QCOMPARE(vm->message(), QStringLiteral("Busy."));
        server->on("POST", "/api/project-workspace", FakeReply::json(QJsonObject{{"workspace", QJsonObject{}}}));
        waitTask(vm->retry());
        QCOMPARE(vm->message(), QString());
        QVERIFY(vm->response()->progress);

        // One retry at a time.
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/project-workspace", FakeReply::json(reply(8, {})).heldBy(gate));
        const qsizetype before = server->requests().size();
        auto first = vm->retry();
        QVERIFY(vm->retrying());
        // This call has to return without sending. If it waited for the held answer, the test
        // would hang here, as the gate opens further down.
        waitTask(vm->retry());
        QVERIFY(server->waitForRequests(int(before) + 1));
        gate->open();
        waitTask(std::move(first));
        QCOMPARE(server->requests().size(), before + 1);
        QVERIFY(!vm->retrying());
    }

    // Polling goes on while some week is updating with an empty failed list. The limit is 13
    // reads: the first one and 12 repeats, 12 x 15000 ms = 180000 ms, or three minutes of waiting.
    void pollsWhileAWeekIsRead_data()
    {
        QTest::addColumn<QJsonArray>("weeks");
        QTest::addColumn<int>("expectedReads");
        QTest::newRow("nothing updating") << QJsonArray{week("w1", false)} << 1;
        QTest::newRow("updating with a failed meeting") << QJsonArray{week("w1", true, {"m1"})} << 1;
        QTest::newRow("updating, failed empty") << QJsonArray{week("w1", true)} << 13;
        QTest::newRow("one of two updating") << QJsonArray{week("w1", false), week("w2", true)} << 13;
    }
    void pollsWhileAWeekIsRead()
    {
        QFETCH(QJsonArray, weeks);
        QFETCH(int, expectedReads);
        server->on("GET", "/api/project-workspace", FakeReply::json(reply(1, weeks)));
        auto vm = make(project("p1", "o1"));
        // This token is never cancelled, so the loop has to end by its own rule or limit.
        waitTask(vm->reloadWhileUpdating(std::make_shared<NativeCancellation>()));
        QCOMPARE(reads(), expectedReads);
        // There is a sleep between two reads but none after the last, so 13 reads give 12 sleeps
        // and a single read gives none.
        QCOMPARE(sleeper->waits.size(), expectedReads - 1);
        for (qint64 ms : sleeper->waits)
            QCOMPARE(ms, 15000);
    }

    void pollingStopsWhenTheWeekIsRead()
    {
        server->on("GET", "/api/project-workspace")
            .reply(FakeReply::json(reply(1, {week("w1", true)})))
            .reply(FakeReply::json(reply(1, {week("w1", true)})))
            .reply(FakeReply::json(reply(2, {week("w1", false)})));
        auto vm = make(project("p1", "o1"));
        waitTask(vm->reloadWhileUpdating(std::make_shared<NativeCancellation>()));
        // The third answer ends the loop well short of the limit of 13.
        QCOMPARE(reads(), 3);
    }

    void taskKeyRestartsTheLoop()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(reply(1, {week("w1", true)})));
        // Holding the sleep parks the loop after its first read; otherwise it would run through
        // all its reads at once.
        sleeper->hold = true;
        auto vm = make(project("p1", "o1", {"s1", ""}));
        QCOMPARE(vm->taskKey(), QStringLiteral("s1,"));
        vm->appear();
        QTRY_COMPARE(sleeper->waits.size(), 1);
        QCOMPARE(vm->loopsStarted(), 1);

        // The same timeline: nothing restarts. Another order or another row: a new loop.
        vm->setProject(project("p1", "o1", {"s1", ""}));
        QCOMPARE(vm->loopsStarted(), 1);
        // The same ids in reverse give the key ",s1" instead of "s1,", which is enough to replace
        // the loop.
        vm->setProject(project("p1", "o1", {"", "s1"}));
        QCOMPARE(vm->loopsStarted(), 2);
        QTRY_COMPARE(sleeper->waits.size(), 2);
        // One read from each loop: the first is still parked in its sleep, the second read once
        // before its own.
        QCOMPARE(reads(), 2);

        // The cancelled loop reads no more; leaving the tab stops the new one.
        vm->disappear();
        // This wakes both held sleeps. Each loop has to notice its cancellation after waking, or
        // it would send another read.
        sleeper->release();
        // Resumed coroutines and any request they sent need the event loop to turn before the
        // count below means something.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(reads(), 2);
    }

    // The loop on show found nothing to follow and ended; later a reload of the account's
    // change finds the week read again (a meeting joined the project). While the tab is
    // shown a loop follows it to its end, so "Updating…" goes; a hidden tab only reloads.
    void laterReloadFollowsAWeekReadAgain()
    {
        // The first answer ends the loop on show, the second goes to the reload after the account
        // change, and the last two go to the loop that follows it.
        server->on("GET", "/api/project-workspace")
            .reply(FakeReply::json(reply(1, {week("w1", false)})))
            .reply(FakeReply::json(reply(2, {week("w1", true)})))
            .reply(FakeReply::json(reply(2, {week("w1", true)})))
            .reply(FakeReply::json(reply(3, {week("w1", false)})));
        auto vm = make(project("p1", "o1"));
        vm->appear();
        // Waiting for busy() to clear as well makes sure the first loop is done, so the
        // notification does not meet a read under way.
        QTRY_VERIFY(reads() == 1 && !vm->busy());
        QCOMPARE(vm->loopsStarted(), 1);

        emit NotificationCenter::shared().tovrinAccountChanged();
        QTRY_COMPARE(reads(), 4);
        QTRY_VERIFY(!vm->busy());
        QCOMPARE(vm->loopsStarted(), 2);
        // The following loop sleeps before it reads: sleep, third answer, sleep, fourth answer.
        // Had it read at once, there would be a single sleep.
        QCOMPARE(sleeper->waits.size(), 2);
        QVERIFY(!vm->weeks()->records().at(0).week.value("updating").toBool());

        // Shown again after the loop ended: the tab's task starts anew.
        vm->disappear();
        vm->appear();
        QCOMPARE(vm->loopsStarted(), 3);
    }

    void accountChangeReloadsOnce()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(reply(1, {week("w1", true)})));
        // appear() is never called, so the model counts as hidden: the updating week is reloaded
        // once and no loop follows it.
        auto vm = make(project("p1", "o1"));
        emit NotificationCenter::shared().tovrinAccountChanged();
        QVERIFY(server->waitForRequests(1));
        QTRY_VERIFY(!vm->busy());
        QCOMPARE(reads(), 1);
        QCOMPARE(sleeper->waits.size(), 0);
    }
};

// A QCoreApplication is enough, as no window is shown. The moc include below is needed because
// classes with Q_OBJECT are declared in this .cpp itself.
QTEST_GUILESS_MAIN(TestProjectWeeklyLoader)
#include "tst_projectweeklyloader.moc"
