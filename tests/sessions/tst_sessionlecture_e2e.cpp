/*
 * Runs the generation of a lecture's material and the ticking of a task against a locally started
 * backend, through a session store and a lecture controller. The setup step starts the backend,
 * signs the account in and loads the store. Each test then looks a session up by title, builds a
 * controller around that copy and reads the result back from the store, before and after a fresh
 * reload. Store, account, clock and backend are shared, and nothing resets them between tests. The
 * controller's waits return at once and push both clocks forward instead.
 */
#include "FakeAccount.h"
#include "WaitTask.h"
#include "backend/stores/NativeSessionStore.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/SessionLectureController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A lecture's study material written by the local backend's notes job, and a task ticked, as
// the session screen does them; the backend's clock moves with every wait of the run.
class TestSessionLectureEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database()};
    // Members are destroyed in reverse order, so the store goes first and the account, defaults,
    // clock and folder handed to it outlive it.
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<Defaults> defaults;
    FakeAccount account;
    std::unique_ptr<NativeSessionStore> store;

    // Hands back a copy of the first match, which does not change when the store does. Call it
    // again after a run or a reload to see new values.
    std::optional<NativeSessionRecord> byTitle(const QString &title) const
    {
        for (const NativeSessionRecord &r : store->sessions()) {
            if (r.title == title)
                return r;
        }
        return std::nullopt;
    }

    // The sleep function keeps the raw `sleeps` pointer and `this`, so the list must outlive the
    // controller. The tests declare the list before the screen for that reason.
    std::unique_ptr<SessionLectureController> screenFor(const NativeSessionRecord &row, QList<qint64> *sleeps)
    {
        SessionLectureController::Dependencies deps;
        deps.store = store.get();
        deps.account = &account;
        deps.clock = &clock;
        deps.rowRecord = row;
        deps.canManage = [this](const NativeSessionRecord &r) { return r.ownerUserId == account.userId(); };
        deps.sleep = [this, sleeps](qint64 ms, std::shared_ptr<LectureRunCancel>) -> QCoro::Task<> {
            sleeps->append(ms);
            clock.advance(ms);
            // The cast keeps fractions of a second: 1500 ms is sent as 1.5, where integer division
            // would send 1 and let the two clocks drift apart.
            backend.control(u"clock"_s, QJsonObject{{u"advanceSeconds"_s, double(ms) / 1000}});
            co_return;
        };
        return std::make_unique<SessionLectureController>(deps);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        defaults = std::make_unique<Defaults>(dir.filePath(u"defaults.ini"_s));
        store.reset(NativeSessionStore::forApplication(clock, *defaults, dir.filePath(u"cache"_s)));
        store->setAccount(&account);
        waitTask(store->reload(account.accessToken, true));
        // The first test dereferences this lookup without a check, so a missing row has to stop
        // the run here.
        QVERIFY(byTitle(u"Cell biology: membranes"_s));
    }

    void generatesALecturesMaterial()
    {
        const NativeSessionRecord lecture = *byTitle(u"Cell biology: membranes"_s);
        // Generation is asked for only if missing, so the lecture must start without material for
        // the run to do anything.
        QVERIFY(!lecture.studyMaterialData);
        QList<qint64> sleeps;
        auto screen = screenFor(lecture, &sleeps);
        waitTask(screen->generateLectureIfMissing());

        QCOMPARE(screen->lectureGenerationMessage(), QString());
        QVERIFY2(sleeps.size() >= 3, "the job reports progress before it finishes");
        QVERIFY(!sleeps.contains(10000)); // no interruption
        const NativeSessionRecord stored = *byTitle(u"Cell biology: membranes"_s);
        QVERIFY(stored.lectureMaterialIsCurrent());
        QCOMPARE(NativeLectureMaterial::fromData(stored.studyMaterialData).sections().size(), 3);

        // The backend kept it: a fresh load shows the same material.
        waitTask(store->reload(account.accessToken, true));
        QVERIFY(byTitle(u"Cell biology: membranes"_s)->lectureMaterialIsCurrent());
    }

    void ticksATask()
    {
        const NativeSessionRecord lecture = *byTitle(u"Introduction to statistics"_s);
        QVERIFY(lecture.lectureMaterialIsCurrent());
        QList<qint64> sleeps;
        auto screen = screenFor(lecture, &sleeps);
        // On an empty list `value(0)` gives a default-constructed task instead of failing, and the
        // id comparison below catches that.
        const auto task = NativeLectureMaterial::fromData(lecture.studyMaterialData).actions().value(0);
        QCOMPARE(task.id, u"problem-set-2"_s);
        QVERIFY(!task.done);
        waitTask(screen->toggleLectureAction(task, lecture));
        QCOMPARE(screen->lectureGenerationMessage(), QString());
        // Read before the reload, this shows that the store's own copy was updated; the same check
        // after the reload shows that the backend has it too.
        QVERIFY(NativeLectureMaterial::fromData(byTitle(u"Introduction to statistics"_s)->studyMaterialData).actions().value(0).done);

        waitTask(store->reload(account.accessToken, true));
        QVERIFY(NativeLectureMaterial::fromData(byTitle(u"Introduction to statistics"_s)->studyMaterialData).actions().value(0).done);

        // Someone else may not tick it.
        const auto signedUp = backend.request("POST", u"/api/auth/signup"_s,
                                              QJsonDocument(QJsonObject{{"email", "stranger-lecture@example.com"},
                                                                        {"password", "a long password"},
                                                                        {"birthDate", "1990-01-01"}})
                                                  .toJson());
        QCOMPARE(signedUp.status, 200);
        const QString token = backend.signInDirectly(u"stranger-lecture@example.com"_s).value("access_token").toString();
        // The request goes straight to the backend, past the controller and its `canManage` hook,
        // so the 403 is the backend's own answer to another user's token.
        const auto answer = backend.request("POST", u"/api/lecture-action"_s,
                                            QJsonDocument(QJsonObject{{"sessionId", lecture.id},
                                                                      {"actionId", "problem-set-2"},
                                                                      {"done", false}})
                                                .toJson(),
                                            {{"Authorization", "Bearer " + token.toUtf8()}});
        QCOMPARE(answer.status, 403);
    }
};

// Nothing is drawn here, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestSessionLectureEndToEnd)
#include "tst_sessionlecture_e2e.moc"
