/*
 * Forwards the class page's requests to a set of replaceable service functions and gives a missing
 * service a defined outcome. The constructor fills the three class calls from the client where
 * none were supplied. Reads, joins, removals and uploads throw when their service is absent, while
 * the softer calls return zero, false, null or nothing, or simply finish. Session reloads take
 * another path, through a projects client into the session store. Apart from the services and two
 * guarded pointers, no state is held.
 */
#include "classes/ClassSeriesWorkspaceCommands.h"
#include "classes/ClassWorkspacePage.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "backend/projects/ProjectsClient.h"
#include "backend/stores/NativeSessionStore.h"

#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

// The match is exact and case-sensitive, so "refresh" gives an action while "Refresh" gives none.
std::optional<ClassSeriesWorkspaceCommands::MenuAction> ClassSeriesWorkspaceCommands::menuAction(const QString &name)
{
    if (name == "members"_L1)
        return MenuAction::members;
    if (name == "refresh"_L1)
        return MenuAction::refresh;
    if (name == "addLecture"_L1)
        return MenuAction::addLecture;
    if (name == "recordLecture"_L1)
        return MenuAction::recordLecture;
    if (name == "uploadAudio"_L1)
        return MenuAction::uploadAudio;
    return std::nullopt;
}

QJsonObject ClassSeriesWorkspaceCommands::generateAction(const QString &sessionId)
{
    return QJsonObject{{u"action"_s, u"generate"_s}, {u"sessionId"_s, sessionId}};
}

QJsonObject ClassSeriesWorkspaceCommands::completeAction(const QString &sessionId, const QString &actionId, bool done)
{
    return QJsonObject{
        {u"action"_s, u"complete"_s}, {u"sessionId"_s, sessionId}, {u"actionId"_s, actionId}, {u"done"_s, done}};
}

ClassSeriesWorkspaceCommands::ClassSeriesWorkspaceCommands(Services services, ClassesClient *classesClient,
                                                           AccountSession *account, NativeSessionStore *sessions)
    : m_services(std::move(services))
    , m_account(account)
    , m_sessions(sessions)
{
    // The lambdas share this guarded pointer rather than a raw one, because the client can be
    // destroyed while the services live on. Without a client at construction the empty calls stay
    // empty, and read, attach and remove then throw for them.
    const QPointer<ClassesClient> client = classesClient;
    if (!client)
        return;
    Services &road = m_services;
    // A supplied service wins; the client only fills gaps. The same holds for the two calls below.
    if (!road.load)
        road.load = [client](QString projectId, QString ownerUserId, qint64 revision,
                             std::optional<QJsonObject> action) -> QCoro::Task<NativeClassSeriesResponse> {
            // Tested at call time, since the client may have gone after construction. The caller
            // sees the same error as for a missing service.
            if (!client)
                throw NativeCaptureError::invalidBackendURL();
            co_return co_await client->loadClass(std::move(projectId), std::move(ownerUserId), revision,
                                                 std::move(action));
        };
    if (!road.attach)
        road.attach = [client](QStringList sessionIds, QString projectId, QString ownerUserId) -> QCoro::Task<> {
            if (!client)
                throw NativeCaptureError::invalidBackendURL();
            co_await client->attachLectures(std::move(sessionIds), std::move(projectId), std::move(ownerUserId));
        };
    if (!road.removeLecture)
        road.removeLecture = [client](QString projectId, QString ownerUserId,
                                      QString sessionId) -> QCoro::Task<QJsonObject> {
            if (!client)
                throw NativeCaptureError::invalidBackendURL();
            co_return co_await client->removeLecture(std::move(projectId), std::move(ownerUserId),
                                                     std::move(sessionId));
        };
}

std::optional<NativeClassSeriesResponse> ClassSeriesWorkspaceCommands::cached(const QString &projectId,
                                                                              const QString &ownerUserId) const
{
    // A missing service and a class without a saved copy look the same to the caller: no value.
    return m_services.cached ? m_services.cached(projectId, ownerUserId) : std::nullopt;
}

// Each call below copies its service first: the frame then needs nothing of this object once
// it waits.
QCoro::Task<NativeClassSeriesResponse> ClassSeriesWorkspaceCommands::read(QString projectId, QString ownerUserId,
                                                                          qint64 revision,
                                                                          std::optional<QJsonObject> action) const
{
    // The local copy also keeps the lambda's captures alive: a coroutine lambda finds them in its
    // closure, not in its own frame, so the closure must outlast the wait.
    const auto load = m_services.load;
    if (!load)
        throw NativeCaptureError::invalidBackendURL();
    co_return co_await load(std::move(projectId), std::move(ownerUserId), revision, std::move(action));
}

QCoro::Task<> ClassSeriesWorkspaceCommands::attach(QStringList sessionIds, QString projectId,
                                                   QString ownerUserId) const
{
    const auto attach = m_services.attach;
    if (!attach)
        throw NativeCaptureError::invalidBackendURL();
    co_await attach(std::move(sessionIds), std::move(projectId), std::move(ownerUserId));
}

QCoro::Task<> ClassSeriesWorkspaceCommands::remove(QString projectId, QString ownerUserId, QString sessionId) const
{
    const auto removeLecture = m_services.removeLecture;
    if (!removeLecture)
        throw NativeCaptureError::invalidBackendURL();
    // A reply that arrives without an exception is not yet success. Only the JSON boolean true
    // passes: a missing key, the number 1 or the string "true" all compare unequal and throw.
    const QJsonObject reply = co_await removeLecture(std::move(projectId), std::move(ownerUserId), std::move(sessionId));
    if (reply.value(u"removed"_s) != QJsonValue(true))
        throw NativeCaptureError::server(removalUnconfirmed);
}

QCoro::Task<double> ClassSeriesWorkspaceCommands::durationMs(QString path) const
{
    // Without a service the length counts as unknown and the upload can still go ahead, so this
    // returns zero instead of throwing.
    const auto duration = m_services.mediaDurationMs;
    if (!duration)
        co_return 0.0;
    co_return co_await duration(std::move(path));
}

QCoro::Task<NativeCaptureResult> ClassSeriesWorkspaceCommands::upload(QString path, double durationMs) const
{
    const auto completeUpload = m_services.completeUpload;
    if (!completeUpload)
        throw NativeCaptureError::invalidBackendURL();
    // The type and the file name are worked out before the call because the path is moved into it,
    // and the order in which arguments are evaluated is not fixed. A path ending in
    // "talks/week1.mp3" gives the name "week1.mp3"; a length of 1234.5 ms is sent as 1235.
    const QString mime = m_services.mimeType ? m_services.mimeType(path) : u"application/octet-stream"_s;
    const QString fileName = QFileInfo(path).fileName();
    // Halves round away from zero.
    co_return co_await completeUpload(std::move(path), fileName, mime, std::llround(durationMs));
}

QCoro::Task<> ClassSeriesWorkspaceCommands::reloadSessions() const
{
    // The store is copied to the frame and checked first; without one there is nothing to reload
    // into. The client is a local of this coroutine, so it lives until the awaited reload ends.
    const QPointer<NativeSessionStore> sessions = m_sessions;
    if (!sessions)
        co_return;
    const ProjectsClient client(m_account.data());
    co_await client.reloadSessions(*sessions, true);
}

QCoro::Task<> ClassSeriesWorkspaceCommands::reloadProjects() const
{
    // The project list reload is optional: with no service this finishes at once and reports no
    // error.
    const auto reload = m_services.reloadProjects;
    if (reload)
        co_await reload();
}

bool ClassSeriesWorkspaceCommands::startRecording(const QString &projectId, const QString &ownerUserId,
                                                  std::function<void(QString)> onSaved,
                                                  std::function<void(bool, bool)> onStarted) const
{
    // On false neither callback will ever run, so a caller waiting for one must look at the return
    // value. On true the outcome arrives through `onStarted` and `onSaved`.
    if (!m_services.startRecording)
        return false;
    m_services.startRecording(projectId, ownerUserId, std::move(onSaved), std::move(onStarted));
    return true;
}

bool ClassSeriesWorkspaceCommands::chooseFile(std::function<void(QString)> chosen) const
{
    // As with recording, false means `chosen` is dropped without being called.
    if (!m_services.chooseFile)
        return false;
    m_services.chooseFile(std::move(chosen));
    return true;
}

ProjectMembersViewModel *ClassSeriesWorkspaceCommands::members(const ProjectRowData &project, QObject *owner) const
{
    // Null when there is no members service, so callers must check before use.
    return m_services.members ? m_services.members(project, owner) : nullptr;
}
