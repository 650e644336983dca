// The deadline checklist against the local backend: the record's deadlines saved once, one at a
// time, stopping at the first failure without a reload; ticks that fail fall back to the stored
// state; a duplicate add sends nothing; only the session's owner may tick.
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/insights/DeadlinesChecklistModel.h"
#include "backend/sessions/SessionsClient.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Sent
{
    QString id;
    QString title;
    QString source;
    QString status;
    bool statusChange = false;
};

const QStringList deadlineTexts{QStringLiteral("Send the revised slides by Friday 5pm"),
                                QStringLiteral("Book the venue next week"),
                                QStringLiteral("Finish the budget draft")};

} // namespace

class TestDeadlineSyncE2E : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend;
    QString ownerToken, ownerId, friendToken, friendId;

    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<Defaults> defaults;
    FakeAccount owner;
    std::unique_ptr<ProjectCloudStore> store;
    QList<Sent> sent;
    // Save number n (from 1) fails when set.
    int failAt = 0;
    std::shared_ptr<ReplyGate> gate;

    std::pair<QString, QString> signUp(const QString &email)
    {
        const auto reply = backend.request("POST", "/auth/v1/signup",
                                           QJsonDocument(QJsonObject{{"email", email}, {"password", "pass-word-1"}})
                                               .toJson(QJsonDocument::Compact),
                                           {{"apikey", backend.anonKey.toUtf8()}});
        return {reply.json().value("access_token").toString(),
                reply.json().value("user").toObject().value("id").toString()};
    }
    int post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend
            .request("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                     {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}})
            .status;
    }

    // The backend's own save, recorded, failing where the test says, held while the gate is shut.
    DeadlinesChecklistModel::Save recordingSave()
    {
        return [this](ProjectCloudTask task, QString sessionId, QString status, bool statusChange) -> QCoro::Task<> {
            sent.append({task.id, task.title, task.source, status, statusChange});
            if (gate && !gate->isOpen())
                co_await qCoro(gate.get(), &ReplyGate::opened);
            if (failAt == sent.size())
                throw NativeCaptureError::server(QStringLiteral("Deadline could not be saved."));
            const SessionsClient client(&owner);
            co_await client.saveDeadlineTask(NativeTaskFields::of(task), sessionId, status, statusChange);
        };
    }

    std::unique_ptr<DeadlinesChecklistModel> card(const QString &sessionId, QStringList rows = deadlineTexts)
    {
        auto model = std::make_unique<DeadlinesChecklistModel>(store.get(), &owner, &clock, recordingSave());
        model->setTimeZone(QTimeZone::utc());
        model->setSessionId(sessionId);
        model->setSessionTitle(QStringLiteral("Launch sync"));
        model->setSessionDate(QStringLiteral("2025-03-03T09:00:00Z"));
        model->setRows(rows);
        model->setCanComplete(true);
        return model;
    }
    void show(DeadlinesChecklistModel &model)
    {
        waitTask(model.refreshDeadlineTasks(false));
        waitTask(model.saveProvidedDeadlinesIfNeeded());
    }
    QStringList ids(const QList<ProjectCloudTask> &tasks)
    {
        QStringList out;
        for (const ProjectCloudTask &task : tasks)
            out.append(task.id);
        return out;
    }
    void newSession(const QString &id)
    {
        QCOMPARE(post("/rest/v1/tovrin_sessions", {{"id", id}, {"title", "Launch sync"}}, ownerToken), 201);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        std::tie(ownerToken, ownerId) = signUp("owner@example.com");
        std::tie(friendToken, friendId) = signUp("friend@example.com");
        QVERIFY(!ownerToken.isEmpty() && !friendToken.isEmpty());
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.ini"));
        owner.signIn(ownerId, ownerToken, QStringLiteral("owner@example.com"));
        store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir.filePath("ListCache"));
        store->setAccount(&owner);
    }

    void init()
    {
        sent.clear();
        failAt = 0;
        gate.reset();
        clock.advance(60'000); // past the store's quiet time, so an unforced refresh reads
    }

    void autoSaveOnceInRowOrder()
    {
        newSession("s-auto");
        auto model = card("s-auto");
        const QStringList fallbackIds = ids(model->resolvedTasks());
        QCOMPARE(fallbackIds.size(), 3);
        const int bootstraps = owner.bootstrapCalls;
        show(*model);
        QCOMPARE(sent.size(), 3);
        // The refresh and the save each took the token after the account's start-up step.
        QCOMPARE(owner.bootstrapCalls - bootstraps, 2);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sent[i].id, fallbackIds[i]);
            QCOMPARE(sent[i].status, "open");
            QCOMPARE(sent[i].source, "insight");
            QVERIFY(!sent[i].statusChange);
        }
        // The forced reload brought the stored tasks: same ids, the card lists them now.
        QCOMPARE(store->deadlineTasks("s-auto").size(), 3);
        QStringList listed = ids(model->resolvedTasks());
        QStringList expected = fallbackIds;
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(model->message(), "");

        // Shown again: something is stored, so nothing more is sent.
        auto again = card("s-auto");
        clock.advance(60'000);
        show(*again);
        QCOMPARE(sent.size(), 3);
    }

    void autoSaveStopsAtTheFirstFailure()
    {
        newSession("s-fail");
        auto model = card("s-fail");
        failAt = 2;
        show(*model);
        QCOMPARE(sent.size(), 2); // the third is never sent
        QCOMPARE(model->message(), "Deadline could not be saved.");
        // No reload: the store does not know of the one saved yet, the card still lists the rows.
        QVERIFY(store->deadlineTasks("s-fail").isEmpty());
        QCOMPARE(model->resolvedTasks().size(), 3);

        // Next time the card shows, the saved task is stored: it alone is listed, nothing is sent.
        failAt = 0;
        auto next = card("s-fail");
        show(*next);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(ids(next->resolvedTasks()), QStringList{sent[0].id});
    }

    void tickShowsAtOnceAndFallsBackOnFailure()
    {
        newSession("s-tick");
        auto model = card("s-tick");
        show(*model);
        const ProjectCloudTask task = model->resolvedTasks().first();
        QVERIFY(!task.isDone());
        sent.clear();

        gate = std::make_shared<ReplyGate>();
        failAt = 1;
        QCoro::Task<> running = model->toggle(task);
        // Held in the save: done is shown, the row is busy, a second tick of it sends nothing.
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(model->items().first().toMap().value("completed").toBool(), true);
        QVERIFY(model->togglingIds().contains(task.id));
        waitTask(model->toggle(task));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].status, "done");
        QVERIFY(sent[0].statusChange);
        gate->open();
        waitTask(std::move(running));
        QCOMPARE(model->message(), "Deadline could not be saved.");
        QCOMPARE(model->items().first().toMap().value("completed").toBool(), false);
        QVERIFY(model->togglingIds().isEmpty());

        // A tick that goes through is stored, and the reload shows it.
        failAt = 0;
        gate.reset();
        waitTask(model->toggle(task));
        QCOMPARE(model->message(), "");
        QVERIFY(store->deadlineTasks("s-tick").last().isDone());
    }

    void addAndDuplicateAdd()
    {
        newSession("s-add");
        auto model = card("s-add", {});
        model->beginAdd();
        QVERIFY(model->showingAddDeadline());
        model->setDraftDeadline(QStringLiteral("   \n"));
        waitTask(model->addDeadline());
        QVERIFY(sent.isEmpty()); // blank: nothing

        model->setDraftDeadline(QStringLiteral("Call the printer"));
        waitTask(model->addDeadline());
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].id.startsWith("manual-task-"));
        QCOMPARE(sent[0].source, "manual");
        QCOMPARE(model->message(), "Deadline saved.");
        QVERIFY(!model->showingAddDeadline());
        QCOMPARE(model->items().size(), 1);

        // The same title (other case and spacing) on the same day: the sheet closes, nothing is sent.
        model->beginAdd();
        model->setDraftDeadline(QStringLiteral("call   the PRINTER"));
        waitTask(model->addDeadline());
        QCOMPARE(sent.size(), 1);
        QVERIFY(!model->showingAddDeadline());
        QCOMPARE(model->message(), "Deadline saved.");
    }

    // With no record the card has no session id: an add is refused before any request.
    void noRecordSavesNothing()
    {
        auto model = card(QString(), {});
        model->beginAdd();
        model->setDraftDeadline(QStringLiteral("Call the printer"));
        waitTask(model->addDeadline());
        QCOMPARE(model->message(), "Session id is missing.");
        QVERIFY(model->showingAddDeadline());
    }

    // The server's side: the owner ticks; someone the session is shared with may save their own
    // copy but not tick; no token is refused.
    void onlyTheOwnerTicks()
    {
        newSession("s-shared");
        QCOMPARE(post("/rest/v1/tovrin_session_shares",
                      {{"session_id", "s-shared"}, {"invited_email", "friend@example.com"}}, ownerToken), 201);
        NativeTaskFields task;
        task.id = QStringLiteral("deadline-s-shared-abc");
        task.title = QStringLiteral("Send the deck");
        task.source = QStringLiteral("insight");
        waitTask(TovrinNativeCaptureAPI::saveSessionDeadlineTask(task, "s-shared", "open", false, ownerToken));

        QVERIFY(waitTask(TovrinNativeCaptureAPI::saveSessionDeadlineTask(task, "s-shared", "open", false, friendToken)));
        try {
            waitTask(TovrinNativeCaptureAPI::saveSessionDeadlineTask(task, "s-shared", "done", true, friendToken));
            QFAIL("a tick by someone else went through");
        } catch (const NativeCaptureError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Only the owner can tick this session's deadlines.");
        }
        QVERIFY_THROWS_EXCEPTION(NativeCaptureError,
                                 waitTask(TovrinNativeCaptureAPI::saveSessionDeadlineTask(task, "s-shared", "done", true, {})));
        const auto stranger = signUp("stranger@example.com");
        QVERIFY_THROWS_EXCEPTION(NativeCaptureError, waitTask(TovrinNativeCaptureAPI::saveSessionDeadlineTask(
                                                         task, "s-shared", "open", false, stranger.first)));

        // The owner's task kept its state; the owner's tick is stored.
        waitTask(TovrinNativeCaptureAPI::saveSessionDeadlineTask(task, "s-shared", "done", true, ownerToken));
        clock.advance(60'000);
        waitTask(store->reload(ownerToken, "owner@example.com", true));
        const QList<ProjectCloudTask> stored = store->deadlineTasks("s-shared");
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().isDone());
    }
};

QTEST_GUILESS_MAIN(TestDeadlineSyncE2E)
#include "tst_deadlinesync_e2e.moc"
