// The Overview tab's loader against tovrin-localbackend's demo project: the weeks load read,
// with quotes and typed fields; a meeting added to the project has the current week read again
// while the loader polls; the unread meeting comes back after a retry; and with the backend
// gone the saved copy shows.
#include "LocalBackendFixture.h"
#include "projects/ProjectWeeklyWorkspaceViewModel.h"
#include "support/FakeAccount.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestProjectWeeklyE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    TempFolders folders;
    FakeAccount account;
    ProjectRowData launch;
    QString demoToken;
    int sleeps = 0;

    std::unique_ptr<ProjectWeeklyWorkspaceViewModel> make()
    {
        ProjectWeeklyWorkspaceViewModel::Dependencies deps;
        deps.account = &account;
        deps.sleep = [this](qint64, std::shared_ptr<NativeCancellation>) -> QCoro::Task<> {
            ++sleeps;
            co_return;
        };
        // The demo's current week holds meetings from 40 and 90 minutes ago, which in the first
        // hours of a Monday fall in the week before: the weeks are then read three hours east.
        deps.timeZoneId = [] {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const bool weekJustBegan = now.date().dayOfWeek() == Qt::Monday && now.time().hour() < 3;
            return weekJustBegan ? QStringLiteral("UTC+03:00") : QStringLiteral("UTC");
        };
        auto vm = std::make_unique<ProjectWeeklyWorkspaceViewModel>(std::move(deps));
        vm->setProject(launch);
        return vm;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        const QString token = backend.signIn(account).accessToken;
        QVERIFY(!token.isEmpty());

        const auto rows = backend.request("GET", "/api/cloud-rows", {}, {{"Authorization", "Bearer " + token.toUtf8()}});
        for (const QJsonValue &p : rows.json().value("rowsByTable").toObject().value("tovrin_projects").toArray()) {
            if (p.toObject().value("name").toString() == QLatin1String("Product launch")) {
                launch.id = p.toObject().value("id").toString();
                ProjectCloudSnapshot snapshot;
                snapshot.ownerUserId = p.toObject().value("user_id").toString();
                launch.cloud = snapshot;
            }
        }
        QVERIFY(!launch.id.isEmpty());
        demoToken = token;
    }

    void loadsPollsRetriesAndShowsTheSavedCopy()
    {
        auto vm = make();
        waitTask(vm->reloadWhileUpdating(std::make_shared<NativeCancellation>()));
        QCOMPARE(vm->message(), QString());
        QCOMPARE(vm->content(), QStringLiteral("weeks"));
        // The demo's weeks are read: nothing to poll for.
        QCOMPARE(sleeps, 0);
        QVERIFY(!vm->response()->progress->weeks->at(0).updating.value_or(false));

        // A meeting joins the project: the server reads the current week for a few reads, and
        // the loop waits until it is done.
        const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        const QJsonObject meeting{{"id", "weekly-e2e-standup"}, {"title", "Stand-up"}, {"project_id", launch.id},
                                  {"session_type", "meeting"}, {"created_at", at},
                                  {"data", QJsonObject{{"title", "Stand-up"}, {"occurredAt", at}, {"createdAt", at}}}};
        QCOMPARE(backend.request("POST", "/rest/v1/tovrin_sessions", QJsonDocument(meeting).toJson(QJsonDocument::Compact),
                                 {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + demoToken.toUtf8()}})
                     .status,
                 201);
        waitTask(vm->reloadWhileUpdating(std::make_shared<NativeCancellation>()));
        QCOMPARE(vm->message(), QString());
        QVERIFY(sleeps >= 1 && sleeps < ProjectWeeklyWorkspaceViewModel::maxPolls);
        const auto &weeks = *vm->response()->progress->weeks;
        QVERIFY(weeks.size() >= 3);
        QCOMPARE(weeks.at(0).title(), QStringLiteral("This week"));
        QVERIFY(!weeks.at(0).updating.value_or(false));
        const auto &points = *weeks.at(0).progress;
        QVERIFY(!points.isEmpty());
        QVERIFY(points.at(0).refs && !points.at(0).refs->isEmpty() && points.at(0).refs->at(0).quote);
        QVERIFY(points.at(0).refs->at(0).start.has_value());

        // One older week lists an unread meeting; a retry brings it in and raises the revision.
        qsizetype failedWeek = -1;
        for (qsizetype i = 0; i < weeks.size(); ++i)
            if (weeks.at(i).failed && !weeks.at(i).failed->isEmpty())
                failedWeek = i;
        QVERIFY(failedWeek > 0);
        const QString failedKey = weeks.at(failedWeek).key;
        const qint64 revision = vm->response()->workspace.revision.value_or(0);
        waitTask(vm->retry());
        QCOMPARE(vm->message(), QString());
        for (const auto &week : *vm->response()->progress->weeks)
            if (week.key == failedKey)
                QVERIFY(!week.failed || week.failed->isEmpty());
        waitTask(vm->reload());
        QVERIFY(vm->response()->workspace.revision.value_or(0) > revision);

        // Another member's tab with the backend gone: the last plain read shows from its copy.
        backend.stop();
        auto offline = make();
        waitTask(offline->reload());
        QCOMPARE(offline->content(), QStringLiteral("weeks"));
        QVERIFY2(offline->message().startsWith(ProjectWeeklyWorkspaceViewModel::savedCopyPrefix), qPrintable(offline->message()));
        QCOMPARE(offline->response()->progress->weeks->size(), vm->response()->progress->weeks->size());
    }
};

QTEST_GUILESS_MAIN(TestProjectWeeklyE2E)
#include "tst_projectweekly_e2e.moc"
