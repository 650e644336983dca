/*
 * Builds session screens whose backend is a set of scripted lambdas, so a test decides the answers
 * and can read back what was asked. setUp must run first: it makes the account, the stores and the
 * gates that the other methods use. put and putProjects change what the scripted server holds and
 * reload the stores from it; open then wires a view model to those stores. The view model's share,
 * stop, load and retry calls land in one shared list, while the stores' own list loads are not
 * noted there.
 */
#pragma once

// What the session screen's tests share: a screen view model over a session store and a project
// store fed by scripted backends, a manual clock and a signed-in fake account, its server calls
// recorded in order.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/models/NativeMeetingRecord.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "classes/MacLecturePanelTab.h"
#include "classes/MacLectureMaterials.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"
#include "sessions/SessionLectureController.h"
#include "services/RecentActivityStore.h"
#include "services/TutorStudyRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

Q_DECLARE_METATYPE(std::optional<NativeSessionRecord>)
Q_DECLARE_METATYPE(std::optional<bool>)

using Tab = SessionDetailTab;
using VM = SessionDetailViewModel;

namespace SessionDetailTesting {

// The default owner equals the account id that setUp assigns, so a record is the user's own unless
// a test names another owner.
inline NativeSessionRecord rec(const QString &id, const QString &owner = "me")
{
    NativeSessionRecord r;
    r.id = id;
    r.title = "Title " + id;
    r.ownerUserId = owner;
    r.createdAt = "2026-03-01T10:00:00Z";
    return r;
}

inline NativeSessionRecord lecture(NativeSessionRecord r)
{
    r.capturePurpose = NativeCapturePurpose::Lecture;
    return r;
}

// With a record, its id wins and the id argument is ignored; without one, the row stands for a
// session known only by that argument.
inline SessionRowData rowOf(const std::optional<NativeSessionRecord> &record, const QString &id = "s1")
{
    SessionRowData row;
    row.id = record ? record->id : id;
    row.title = "Row title";
    row.nativeSession = record;
    return row;
}

} // namespace SessionDetailTesting

using namespace SessionDetailTesting;

struct SessionDetailFixture
{
    // Members are destroyed from last to first, so both stores go before the account, clock,
    // defaults and folders they were built on. The pointers are null until setUp has run.
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    std::unique_ptr<ProjectCloudStore> projects;
    QList<NativeSessionRecord> server;
    QJsonArray serverProjects;
    // When not empty, a load of the session store throws this text as a server error instead of
    // answering with the records.
    QString storeFailure;

    // What the backend was asked, in order.
    QStringList calls;
    QStringList recipients;
    // When set, this and loadReply replace the default answers, so a test can delay or fail a
    // reply. The call is noted before the reply runs.
    std::function<QCoro::Task<QStringList>()> recipientsReply;
    std::function<QCoro::Task<std::optional<NativeSessionRecord>>(QString)> loadReply;
    QList<qint64> loadTimes;

    void put(const QList<NativeSessionRecord> &records)
    {
        // The list is set first because the reload reads it. Waiting for the reload means the
        // store has taken the records in when put returns.
        server = records;
        waitTask(store->reload(account->accessToken, true));
    }
    void putProjects(const QJsonArray &rows)
    {
        serverProjects = rows;
        waitTask(projects->reload(account->accessToken, account->email, true));
    }
    static QJsonObject project(const QString &id, const QStringList &memberEmails)
    {
        QJsonArray members;
        for (const QString &e : memberEmails)
            members.append(QJsonObject{{"email", e}});
        return QJsonObject{{"id", id}, {"name", id}, {"user_id", "me"},
                           {"data", QJsonObject{{"projectType", "research"}, {"members", members}}}};
    }

    // The hooks capture the fixture and the view model works on the fixture's stores, so the
    // returned screen must be destroyed before the fixture.
    std::unique_ptr<VM> open(const SessionRowData &row, std::optional<Tab> tab = std::nullopt)
    {
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.projects = projects.get();
        parts.clock = &clock;
        const ScreenContext context(parts);
        VM::Hooks deps;
        deps.applicationActive = [] { return false; };
        deps.services.shareRecipients = [this](NativeSessionRecord r) -> QCoro::Task<QStringList> {
            calls << "recipients:" + r.id;
            if (recipientsReply)
                co_return co_await recipientsReply();
            QStringList answer = recipients; // a copy: co_return moves what it names
            co_return answer;
        };
        deps.services.shareSession = [this](NativeSessionRecord r, QString email) -> QCoro::Task<QString> {
            calls << "share:" + r.id + ":" + email;
            // The address joins the list at once, so a later recipients call includes it. Stopping
            // a share does not take it out again.
            recipients << email;
            co_return "Shared with " + email + ".";
        };
        deps.services.stopSharing = [this](NativeSessionRecord r, QString email) -> QCoro::Task<> {
            // Noted before the gate, so a test can see a stop that has begun but not finished.
            calls << "stop:" + r.id + ":" + email;
            co_await stopGate->wait();
        };
        deps.services.loadSession = [this](QString id) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            calls << "load:" + id;
            // Times come from the manual clock, which the wait hook moves: two loads with a 5000
            // ms wait between them are noted 5000 apart, with no real time spent.
            loadTimes << clock.monotonicMs();
            if (loadReply)
                co_return co_await loadReply(id);
            co_return std::nullopt;
        };
        deps.services.retryJob = [this](QString jobId) -> QCoro::Task<> {
            calls << "retry:" + jobId;
            co_await retryGate->wait();
        };
        deps.services.wait = [this](qint64 ms) -> QCoro::Task<> {
            clock.advance(ms);
            co_return;
        };
        return std::make_unique<VM>(row, tab, std::nullopt, &context, deps);
    }
    std::unique_ptr<TestGate> stopGate, retryGate;


    void setUp()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = "me";
        account->email = "me@example.com";
        // The token is made for the same user id as the account, so the two agree on who is signed
        // in.
        account->accessToken = unsignedToken("me");
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        store->setAccount(account.get());
        store->services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            if (!storeFailure.isEmpty())
                throw NativeCaptureError::server(storeFailure);
            QList<NativeSessionRecord> answer = server;
            co_return answer;
        };
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), folders->path("ListCache"));
        projects->setAccount(account.get());
        projects->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            co_return ProjectCloudAPI::readRows(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", serverProjects}}}});
        };
        server.clear();
        serverProjects = {};
        storeFailure.clear();
        calls.clear();
        recipients.clear();
        recipientsReply = {};
        loadReply = {};
        loadTimes.clear();
        // Both gates are opened here, so stop and retry calls run through unless a test puts in a
        // gate that it has not opened.
        stopGate = std::make_unique<TestGate>();
        stopGate->open();
        retryGate = std::make_unique<TestGate>();
        retryGate->open();
    }
};
