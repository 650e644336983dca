// The sidebar's class store and the class read it uses: the reply's reading, the read and its
// saved copy against a scripted server, and the store's prepare, refresh, move and expansion.
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "classes/MacClassLectures.h"
#include "backend/classes/NativeClassSeries.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QTest>
#include <deque>

namespace {

QJsonObject reply(qint64 revision, const QStringList &lectureIds, bool canEdit = true, bool canManage = true)
{
    QJsonArray sessions;
    for (const QString &id : lectureIds)
        sessions.append(QJsonObject{{"id", id}, {"title", "Lecture " + id}, {"date", "2026-02-01T09:00:00Z"}});
    return QJsonObject{{"workspace", QJsonObject{{"revision", revision}}},
                       {"sessions", sessions},
                       {"permissions", QJsonObject{{"canEdit", canEdit}, {"canManage", canManage}}}};
}

NativeClassSeriesResponse response(qint64 revision, const QStringList &lectureIds, bool canManage = true)
{
    return NativeClassSeriesResponse::fromPayload(reply(revision, lectureIds, true, canManage));
}

QStringList lectureIds(const QList<NativeClassLecture> &lectures)
{
    QStringList out;
    for (const auto &l : lectures)
        out << l.record.id;
    return out;
}

ProjectRowData classRow(const QString &id, const QString &owner = "owner-1")
{
    ProjectRowData row;
    row.id = id;
    row.title = "Class " + id;
    row.projectType = "class_series";
    row.cloud = ProjectCloudSnapshot{};
    row.cloud->ownerUserId = owner;
    return row;
}

// A scripted class backend: reads answer from a per-class queue; a closed gate holds them.
class Backend : public QObject
{
    Q_OBJECT
public:
    QHash<QString, std::deque<std::optional<NativeClassSeriesResponse>>> answers; // nullopt: fail
    QHash<QString, NativeClassSeriesResponse> saved;
    QStringList calls; // "<project>:<revision>:<action>"
    QList<QJsonObject> actions;
    bool held = false;
    int waits = 0;
    bool waitOpen = false;
    std::function<void()> onCall; // runs as each call starts

    MacClassLectures::Services services()
    {
        MacClassLectures::Services s;
        s.load = [this](QString projectId, QString, qint64 revision,
                        std::optional<QJsonObject> action) -> QCoro::Task<NativeClassSeriesResponse> {
            calls << projectId + ":" + QString::number(revision) + ":" + (action ? action->value("action").toString() : "");
            if (onCall)
                onCall();
            if (action)
                actions << *action;
            while (held)
                co_await qCoro(this, &Backend::released);
            auto &queue = answers[projectId];
            std::optional<NativeClassSeriesResponse> answer = queue.empty() ? std::nullopt : queue.front();
            if (queue.size() > 1)
                queue.pop_front();
            if (!answer)
                throw NativeCaptureError::server("The class could not sync. Refresh and try again.");
            co_return *answer;
        };
        s.cached = [this](QString projectId, QString) -> std::optional<NativeClassSeriesResponse> {
            if (saved.contains(projectId))
                return saved.value(projectId);
            return std::nullopt;
        };
        s.wait = [this](qint64) -> QCoro::Task<> {
            ++waits;
            while (!waitOpen)
                co_await qCoro(this, &Backend::waitReleased);
        };
        return s;
    }
    void release()
    {
        held = false;
        emit released();
    }
    void endWait()
    {
        waitOpen = true;
        emit waitReleased();
    }
signals:
    void released();
    void waitReleased();
};

} // namespace

class TestClassLectures : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;

    // The account the store reads for; a test clears its token to read as signed out.
    FakeAccount reader;
    ClassesClient readerClient{&reader};

    std::unique_ptr<MacClassLectures> makeStore(Backend &backend)
    {
        auto store = std::make_unique<MacClassLectures>(clock, *defaults, backend.services());
        store->useClient(&readerClient);
        return store;
    }

    // Whether the account holds a token when the store next reads.
    void holdToken(bool held) { reader.accessToken = held ? QStringLiteral("tok") : QString(); }

private slots:
    void init()
    {
        holdToken(true);
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
    }
    void cleanup()
    {
        defaults.reset();
        folders.reset();
    }

    void readsTheReply()
    {
        QJsonObject payload = reply(4, {"a", "b"}, true, false);
        QJsonArray sessions = payload.value("sessions").toArray();
        sessions.append(QJsonObject{{"id", "a"}, {"title", "Second a"}}); // the first row with an id wins
        sessions.append(QJsonObject{{"id", ""}});
        sessions.append(QJsonObject{{"id", 7}});
        sessions.append(QJsonObject{{"id", "c"}, {"title", ""}, {"stale", false}, {"contributedByUserId", "u9"}});
        payload.insert("sessions", sessions);
        const NativeClassSeriesResponse r = NativeClassSeriesResponse::fromPayload(payload);
        QCOMPARE(r.revision, qint64(4));
        QVERIFY(r.canEdit);
        QVERIFY(!r.canManage);
        QCOMPARE(lectureIds(r.lectures), (QStringList{"a", "b", "c"}));
        QCOMPARE(r.lectures.at(0).record.title, QString("Lecture a"));
        QVERIFY(r.lectures.at(0).stale);
        QVERIFY(!r.lectures.at(2).stale);
        QCOMPARE(r.lectures.at(2).contributedByUserId, QString("u9"));
        QVERIFY(r.lectures.at(0).record.isLecture());
        QCOMPARE(MacClassLectures::key(r), QString("4|a=Lecture a|b=Lecture b|c=Untitled lecture"));
        QCOMPARE(MacClassLectures::key(std::nullopt), QString());

        // No workspace, or one string among the rows: the whole reply is refused.
        QVERIFY_THROWS_EXCEPTION(NativeCaptureError, NativeClassSeriesResponse::fromPayload(QJsonObject{{"sessions", QJsonArray{}}}));
        QVERIFY_THROWS_EXCEPTION(NativeCaptureError, NativeClassSeriesResponse::fromPayload(
            QJsonObject{{"workspace", QJsonObject{}}, {"sessions", QJsonArray{QJsonObject{{"id", "a"}}, "b"}}}));
    }

    void readAndActionAtTheServer()
    {
        FakeServer server;
        const BundleKeys keys(server.baseUrl());
        server.on("GET", "/api/class-series", FakeReply::json(reply(3, {"a", "b"})));
        server.on("POST", "/api/class-series")
            .reply(FakeReply::json(reply(4, {"b", "a"})))
            .reply(FakeReply::json(QJsonObject{{"error", "Only managers can reorder."}}, 403));

        QVERIFY(!NativeClassSeriesAPI::cached("p 1", "u1"));
        const auto read = waitTask(NativeClassSeriesAPI::load("p 1", "u1", "tok", 0, std::nullopt));
        QCOMPARE(lectureIds(read.lectures), (QStringList{"a", "b"}));
        const RecordedRequest get = server.lastRequest();
        QCOMPARE(get.queryItem("projectId"), QString("p 1"));
        QCOMPARE(get.queryItem("ownerUserId"), QString("u1"));
        QVERIFY(get.body.isEmpty());
        QCOMPARE(get.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(NativeClassSeriesAPI::cached("p 1", "u1"), std::optional<NativeClassSeriesResponse>(read));

        const QJsonObject order{{"action", "reorder"}, {"sessionIds", QJsonArray{"b", "a"}}};
        const auto moved = waitTask(NativeClassSeriesAPI::load("p 1", "u1", "tok", 3, order));
        QCOMPARE(moved.revision, qint64(4));
        const QJsonObject body = server.lastRequest().json().object();
        QCOMPARE(body.value("revision").toInteger(), qint64(3));
        QCOMPARE(body.value("action").toString(), QString("reorder"));
        QCOMPARE(body.value("projectId").toString(), QString("p 1"));
        QVERIFY(server.lastRequest().query().isEmpty());

        try {
            waitTask(NativeClassSeriesAPI::load("p 1", "u1", "tok", 4, order));
            QFAIL("a refused action must fail");
        } catch (const NativeCaptureError &error) {
            QCOMPARE(error.userMessage(), QString("Only managers can reorder."));
        }
        try {
            waitTask(NativeClassSeriesAPI::load("p 1", "u1", "   ", 0, std::nullopt));
            QFAIL("a blank token must fail");
        } catch (const NativeCaptureError &error) {
            QCOMPARE(error.userMessage(), QString("Sign in to use your class."));
        }
    }

    void expansionIsRememberedAsASet()
    {
        Backend backend;
        {
            defaults->setValue(MacClassLectures::openClassKey, "older");
            auto store = makeStore(backend);
            QCOMPARE(store->openClassIDs(), (QSet<QString>{"older"}));
            QVERIFY(!store->openClassID());
            store->setExpanded("c1", true);
            QCOMPARE(store->openClassID(), std::optional<QString>("c1"));
            store->setExpanded("c2", true);
            store->setExpanded("c1", true); // already open: the focus stays on c2
            QCOMPARE(store->openClassID(), std::optional<QString>("c2"));
            store->setExpanded("c1", false); // not the focused one
            QCOMPARE(store->openClassID(), std::optional<QString>("c2"));
            store->setExpanded("c2", false);
            QVERIFY(!store->openClassID());
            store->setExpanded("c3", true);
        }
        auto again = makeStore(backend);
        QCOMPARE(again->openClassIDs(), (QSet<QString>{"older", "c3"}));
        again->forgetAccount();
        QVERIFY(!defaults->contains(MacClassLectures::openClassesKey));
        QVERIFY(!defaults->contains(MacClassLectures::openClassKey));
        QVERIFY(again->openClassIDs().isEmpty());
    }

    void prepareShowsCopiesThenReadsTheMissing()
    {
        Backend backend;
        backend.saved.insert("c1", response(1, {"saved"}));
        backend.answers["c1"] = {response(2, {"fresh"})};
        backend.answers["c2"] = {std::nullopt};
        backend.answers["c3"] = {response(5, {"x", "y"})};
        auto store = makeStore(backend);
        ProjectRowData project;
        project.id = "p";
        project.projectType = "research";
        const QList<ProjectRowData> rows{classRow("c1"), project, classRow("c2"), classRow("c3")};

        // Without a token only the copies show.
        holdToken(false);
        waitTask(store->prepare(rows));
        QCOMPARE(lectureIds(store->lectures("c1")), QStringList{"saved"});
        QVERIFY(backend.calls.isEmpty());

        // The copy counts as loaded; a failed read is silent and the next class still loads.
        holdToken(true);
        waitTask(store->prepare(rows));
        QCOMPARE(backend.calls, (QStringList{"c2:0:", "c3:0:"}));
        QVERIFY(!store->classes().contains("c2"));
        QCOMPARE(lectureIds(store->lectures("c3")), (QStringList{"x", "y"}));
        QVERIFY(store->canAddLectures("c3") && store->canReorder("c3"));
        QVERIFY(!store->canAddLectures("c2") && !store->canReorder("c2"));
        QVERIFY(store->lectures("c2").isEmpty());
    }

    void aReadThatOutlivesTheAccountIsDropped()
    {
        Backend backend;
        backend.answers["c1"] = {response(2, {"a"})};
        backend.answers["c2"] = {response(2, {"b"})};
        backend.held = true;
        auto store = makeStore(backend);
        bool done = false;
        Tasks::launch(store->prepare({classRow("c1"), classRow("c2")}), nullptr, [&] { done = true; });
        QTRY_COMPARE(backend.calls.size(), 1);
        store->forgetAccount();
        backend.release();
        QTRY_VERIFY(done);
        QVERIFY(store->classes().isEmpty());
        QCOMPARE(backend.calls.size(), 1); // the operation stopped
    }

    void refreshReadsOpenClassesAtMostEveryThirtySeconds()
    {
        Backend backend;
        backend.answers["c1"] = {response(1, {"a"}), response(2, {"a", "b"}), response(3, {"a", "b", "c"})};
        backend.answers["c2"] = {response(1, {"z"})};
        auto store = makeStore(backend);
        const QList<ProjectRowData> rows{classRow("c1"), classRow("c2")};
        store->setExpanded("c1", true);

        holdToken(false);
        waitTask(store->refresh(rows)); // no token: nothing
        QVERIFY(backend.calls.isEmpty());
        holdToken(true);

        // Only the open class is read; the closed one waits for its row to open.
        waitTask(store->refresh(rows));
        QCOMPARE(backend.calls, QStringList{"c1:0:"});
        QCOMPARE(lectureIds(store->lectures("c1")), QStringList{"a"});

        // Ten seconds later it is not due: a catch-up read follows the wait.
        clock.advance(10'000);
        waitTask(store->refresh(rows));
        QCOMPARE(backend.calls.size(), 1);
        QCOMPARE(backend.waits, 1);
        waitTask(store->refresh(rows)); // one catch-up at a time
        QCOMPARE(backend.waits, 1);
        backend.endWait();
        QTRY_COMPARE(backend.calls.size(), 2);
        QTRY_COMPARE(lectureIds(store->lectures("c1")), (QStringList{"a", "b"}));

        // The class page's own class is left to the class page.
        clock.advance(60'000);
        store->setWorkspaceClassID(QString("c1"));
        waitTask(store->refresh(rows));
        QCOMPARE(backend.calls.size(), 2);
    }

    void moveIsShownAtOnceAndUndoneOnFailure()
    {
        Backend backend;
        auto store = makeStore(backend);
        store->update(response(7, {"a", "b", "c"}), "c1");

        // Down: lands after the target; the server's answer is stored.
        backend.answers["c1"] = {response(8, {"b", "c", "a"})};
        backend.held = true;
        bool done = false;
        Tasks::launch(store->move("a", "c", classRow("c1")), nullptr, [&] { done = true; });
        QCOMPARE(lectureIds(store->lectures("c1")), (QStringList{"b", "c", "a"}));
        backend.release();
        QTRY_VERIFY(done);
        QCOMPARE(backend.calls, QStringList{"c1:7:reorder"});
        QCOMPARE(backend.actions.last().value("sessionIds").toArray(), (QJsonArray{"b", "c", "a"}));
        QCOMPARE(store->classes().value("c1").revision, qint64(8));

        // Refused: the order before the drag comes back, then one plain read shows the server's.
        backend.answers["c1"] = {std::nullopt, response(9, {"c", "b", "a"})};
        waitTask(store->move("a", "b", classRow("c1")));
        QCOMPARE(backend.calls.mid(1), (QStringList{"c1:8:reorder", "c1:0:"}));
        QCOMPARE(lectureIds(store->lectures("c1")), (QStringList{"c", "b", "a"}));

        // Onto itself, an unknown lecture, or without the right to reorder: nothing is sent.
        const int sent = backend.calls.size();
        waitTask(store->move("a", "a", classRow("c1")));
        waitTask(store->move("nope", "a", classRow("c1")));
        store->update(response(10, {"a", "b"}, false), "c2");
        waitTask(store->move("a", "b", classRow("c2")));
        QCOMPARE(backend.calls.size(), sent);
        QCOMPARE(lectureIds(store->lectures("c2")), (QStringList{"a", "b"}));
    }

    void updateStoresOnlyAChangedKey()
    {
        Backend backend;
        auto store = makeStore(backend);
        int changes = 0;
        connect(store.get(), &MacClassLectures::classesChanged, this, [&] { ++changes; });
        store->update(response(4, {"a", "b"}), "c1");
        QCOMPARE(changes, 1);
        // Same revision, ids and titles: rights and stale marks alone do not count.
        store->update(response(4, {"a", "b"}, false), "c1");
        QCOMPARE(changes, 1);
        QVERIFY(store->canReorder("c1"));
        store->update(response(5, {"a", "b"}, false), "c1");
        QCOMPARE(changes, 2);
        QVERIFY(!store->canReorder("c1"));
        QCOMPARE(MacClassLectures::key(response(4, {})), QString("4|"));

        // The class page's own class: an update clears the mark and counts as a read, so a
        // notice right after does not read it once the page lets go.
        store->setExpanded("c1", true);
        store->setWorkspaceClassID(QString("c1"));
        waitTask(store->refresh({classRow("c1")}));
        store->update(response(5, {"a", "b"}), "c1");
        store->setWorkspaceClassID(std::nullopt);
        waitTask(store->refresh({classRow("c1")}));
        QVERIFY(backend.calls.isEmpty());
        QCOMPARE(backend.waits, 1); // the catch-up waits for the spacing instead
    }

    void aNoticeDuringAReadReadsAgain()
    {
        Backend backend;
        backend.answers["c1"] = {response(1, {"a"}), response(2, {"a", "b"}), response(3, {"a", "b", "c"}),
                                 response(4, {"d"})};
        auto store = makeStore(backend);
        store->setExpanded("c1", true);
        const QList<ProjectRowData> rows{classRow("c1")};
        // A notice arrives while each of the first three reads runs.
        backend.onCall = [&] {
            if (backend.calls.size() <= 3)
                Tasks::launch(store->refresh(rows));
        };
        waitTask(store->refresh(rows));
        QCOMPARE(backend.calls.size(), 3); // at most three reads in one go
        QCOMPARE(lectureIds(store->lectures("c1")), (QStringList{"a", "b", "c"}));
        QCOMPARE(backend.waits, 1); // later notices found it read moments ago: one catch-up

        // Still marked: the catch-up reads it once more.
        backend.endWait();
        QTRY_COMPARE(backend.calls.size(), 4);
        QTRY_COMPARE(lectureIds(store->lectures("c1")), QStringList{"d"});
    }

    void aReorderThatOutlivesTheAccountStoresNothing()
    {
        Backend backend;
        auto store = makeStore(backend);
        store->update(response(7, {"a", "b", "c"}), "c1");
        backend.answers["c1"] = {std::nullopt, response(9, {"c", "b", "a"})};
        backend.held = true;
        bool done = false;
        Tasks::launch(store->move("a", "c", classRow("c1")), nullptr, [&] { done = true; });
        QTRY_COMPARE(backend.calls.size(), 1);
        store->forgetAccount();
        backend.release();
        QTRY_VERIFY(done);
        QVERIFY(store->classes().isEmpty()); // neither the fallback nor a read
        QCOMPARE(backend.calls.size(), 1);

        // Another order: D onto B lands before B.
        store->update(response(1, {"a", "b", "c", "d"}), "c2");
        backend.answers["c2"] = {std::nullopt, std::nullopt};
        backend.held = true;
        done = false;
        Tasks::launch(store->move("d", "b", classRow("c2")), nullptr, [&] { done = true; });
        QCOMPARE(lectureIds(store->lectures("c2")), (QStringList{"a", "d", "b", "c"}));
        backend.release(); // refused, and the read fails too: the order before the drag stays
        QTRY_VERIFY(done);
        QCOMPARE(lectureIds(store->lectures("c2")), (QStringList{"a", "b", "c", "d"}));
    }

    // The add menu's actions travel by name, as a destination's tab; only the three are known.
    void classMenuActionNames()
    {
        for (const ClassMenuAction action : {ClassMenuAction::addLecture, ClassMenuAction::recordLecture,
                                             ClassMenuAction::uploadAudio})
            QCOMPARE(ClassMenuActions::fromName(ClassMenuActions::name(action)), std::optional(action));
        QCOMPARE(ClassMenuActions::name(ClassMenuAction::uploadAudio), QStringLiteral("uploadAudio"));
        for (const char *unknown : {"", "record", "UploadAudio", "members"})
            QCOMPARE(ClassMenuActions::fromName(QString::fromLatin1(unknown)), std::nullopt);
    }

    void addRequestsAndTheAccount()
    {
        Backend backend;
        auto store = makeStore(backend);
        store->setAddRequest(MacClassLectures::AddRequest{"c1", ClassMenuAction::recordLecture});
        QCOMPARE(store->takeAddRequest("c2"), std::nullopt);
        QVERIFY(store->addRequest());
        QCOMPARE(store->takeAddRequest("c1"), std::optional(ClassMenuAction::recordLecture));
        QVERIFY(!store->addRequest());

        // The account seam: another user, or nobody, forgets the last one's classes.
        FakeAccount account;
        account.signIn("u1", "tok");
        store->followAccount(&account);
        store->update(response(1, {"a"}), "c1");
        store->setExpanded("c1", true);
        account.signIn("u1", "tok2"); // the same user with a new token keeps them
        QVERIFY(store->classes().contains("c1"));
        account.signIn("u2", "tok3");
        QVERIFY(store->classes().isEmpty());
        QVERIFY(store->openClassIDs().isEmpty());
        store->update(response(1, {"b"}), "c9");
        store->setAddRequest(MacClassLectures::AddRequest{"c9", ClassMenuAction::uploadAudio});
        account.signOut();
        QVERIFY(store->classes().isEmpty());
        QVERIFY(!store->addRequest());

        // Followed while the account still reads its token (start-up): the stored user stands in
        // without waiting, so the same user's next sign-in keeps the classes.
        FakeAccount starting;
        starting.signIn("u3", "tok4");
        starting.atOnce = false;
        starting.signedInReads = 0;
        store->followAccount(&starting);
        QCOMPARE(starting.signedInReads, 0);
        store->update(response(1, {"c"}), "c3");
        starting.signIn("u3", "tok5");
        QVERIFY(store->classes().contains("c3"));
        starting.signIn("u4", "tok6");
        QVERIFY(store->classes().isEmpty());
    }

    void movedAndRemovedLecturesLeaveTheirClasses()
    {
        Backend backend;
        auto store = makeStore(backend);
        store->update(response(1, {"a", "b"}), "c1");
        store->update(response(1, {"b", "c"}), "c2");
        store->moved({"b"}, "c2");
        QCOMPARE(lectureIds(store->lectures("c1")), QStringList{"a"});
        QCOMPARE(lectureIds(store->lectures("c2")), (QStringList{"b", "c"}));
        store->removed("c");
        QCOMPARE(lectureIds(store->lectures("c2")), QStringList{"b"});
        store->removeClass("c2");
        QVERIFY(!store->classes().contains("c2"));
    }
};

QTEST_GUILESS_MAIN(TestClassLectures)
#include "tst_classlectures.moc"
