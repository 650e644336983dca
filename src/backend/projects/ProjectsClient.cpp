/*
 * Forwards calls from the project screens to the project stores and endpoint functions, adding the
 * account's token on the way. Most methods are coroutines with one shape: read the account or
 * build the request body, await the stored token, then hand both to a store or an API namespace.
 * Arguments come by value because they must live in the coroutine's frame across that wait, and
 * are moved out only after it. Stores come by reference, so the methods that wait before using one
 * watch it through a QPointer. The last method differs: it builds its own HTTP request and leaves
 * the token to the account's sender.
 */
#include "backend/projects/ProjectsClient.h"

#include "backend/NativeCaptureError.h"
#include "backend/chat/NativeChatPersistenceAPI.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/projects/NativeContributionAPI.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

// Percent-encodes one query value, so that a '&', '=' or '+' inside it can't be read as query
// syntax: "Etc/GMT+5" becomes "Etc%2FGMT%2B5". The result is pure ASCII, which makes the Latin-1
// conversion lossless whatever script the value was in.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Gives a null string when the client has no account, so callers can pass the result on without
// checking for one.
QString ProjectsClient::userEmail() const
{
    const AccountSession *session = account();
    return session ? session->userEmail() : QString();
}

// Runs without a wait: the token is read straight from the session. With no account the store
// still gets the call, with an empty token and address.
void ProjectsClient::restoreCached(ProjectCloudStore &store) const
{
    AccountSession *session = account();
    store.restoreCached(session ? session->storedAccessToken() : QString(), userEmail());
}

QCoro::Task<> ProjectsClient::reload(ProjectCloudStore &store, bool force) const
{
    // Everything is read from this client before the first wait: it may be a copy that goes.
    const QPointer<ProjectCloudStore> held = &store;
    const QString email = userEmail();
    const QString token = co_await accountCalls().token(Token::Stored);
    // The store can be destroyed while the token is awaited. The reload is then dropped quietly,
    // and the caller sees a normal finish.
    if (held)
        co_await held->reload(token, email, force);
}

void ProjectsClient::restoreCachedSessions(NativeSessionStore &sessions) const
{
    AccountSession *session = account();
    sessions.restoreCached(session ? session->storedAccessToken() : QString());
}

// Not a coroutine itself: the token is read during the call and the store's own task is handed
// back. Nothing here touches the client after the return.
QCoro::Task<bool> ProjectsClient::restoreCachedSessionsInBackground(NativeSessionStore &sessions) const
{
    AccountSession *session = account();
    const QString token = session ? session->storedAccessToken() : QString();
    return sessions.restoreCachedInBackground(token);
}

QCoro::Task<> ProjectsClient::reloadSessions(NativeSessionStore &sessions, bool force) const
{
    const QPointer<NativeSessionStore> held = &sessions;
    const QString token = co_await accountCalls().token(Token::Stored);
    if (held)
        co_await held->reload(token, force);
}

// The answer comes from the token held after the attempt, not from whether the renewal worked: a
// failed renewal with an old token still in place gives true.
QCoro::Task<bool> ProjectsClient::renewIfDue() const
{
    const QPointer<AccountSession> session = account();
    if (session && session->isSignedIn())
        co_await Tasks::attempt(AccountSession::currentTokenOf(session));
    // The session is tested again because it may have gone during the renewal. A token of nothing
    // but spaces counts as none.
    co_return session && !session->storedAccessToken().trimmed().isEmpty();
}

// When the store goes during the wait, the caller gets a default-built row and no exception, so a
// normal return alone doesn't prove that a project was created.
QCoro::Task<ProjectRowData> ProjectsClient::createProject(ProjectCloudStore &store, QString name, QString currentGoal,
                                                          QString projectType) const
{
    const QPointer<ProjectCloudStore> held = &store;
    const QString owner = userId();
    const QString email = userEmail();
    const QString token = co_await accountCalls().token(Token::Stored);
    if (!held)
        co_return ProjectRowData();
    co_return co_await held->createProject(std::move(name), std::move(currentGoal), std::move(projectType), token,
                                           owner, email);
}

// Two addresses travel here: `email` is the person invited, `ownEmail` the signed-in user's. Both
// are plain strings, as are the name and the token between them, so a swapped argument would still
// compile.
QCoro::Task<ProjectInviteResult> ProjectsClient::inviteMember(ProjectCloudStore &store, ProjectRowData project,
                                                              QString email, QString name) const
{
    const QPointer<ProjectCloudStore> held = &store;
    const QString ownEmail = userEmail();
    const QString token = co_await accountCalls().token(Token::Stored);
    if (!held)
        co_return ProjectInviteResult();
    co_return co_await held->inviteMember(std::move(project), std::move(email), std::move(name), token, ownEmail);
}

QCoro::Task<> ProjectsClient::deleteProject(ProjectRowData project) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::deleteProject(std::move(project), token);
}

QCoro::Task<std::optional<QJsonObject>> ProjectsClient::saveAttentionTask(NativeTaskFields task, QString status) const
{
    const QString stored = co_await accountCalls().token(Token::Stored);
    // Trimmed here, unlike the timeline and member writes, which pass the token on as it was held.
    const QString token = stored.trimmed();
    co_return co_await TovrinNativeCaptureAPI::saveAttentionTask(std::move(task), std::move(status), token);
}

QCoro::Task<> ProjectsClient::deleteAttentionTask(QString taskId) const
{
    const QString stored = co_await accountCalls().token(Token::Stored);
    const QString token = stored.trimmed();
    co_await TovrinNativeCaptureAPI::deleteAttentionTask(std::move(taskId), token);
}

QCoro::Task<> ProjectsClient::insertMeetings(ProjectRowData project, QList<NativeSessionRecord> sessions,
                                             int insertIndex) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::insertMeetings(std::move(project), std::move(sessions), insertIndex, token);
}

QCoro::Task<> ProjectsClient::insertFilePayloads(ProjectRowData project, QJsonArray files, int insertIndex) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::insertFilePayloads(std::move(project), std::move(files), insertIndex, token);
}

// `kind` goes out unchanged as the item type, so it must already be the raw text, in the right
// case. The index isn't checked against the timeline's length here.
QCoro::Task<> ProjectsClient::insertText(ProjectRowData project, QString kind, int insertIndex, QString text) const
{
    QJsonObject body = ProjectTimelineMutationAPI::projectKeys(project);
    body.insert(QStringLiteral("itemType"), kind);
    body.insert(QStringLiteral("insertIndex"), insertIndex);
    body.insert(QStringLiteral("text"), text);
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::postInsert(std::move(body), token);
}

QCoro::Task<> ProjectsClient::removeFile(ProjectRowData project, QString fileId, QString fileName) const
{
    QJsonObject body = ProjectTimelineMutationAPI::projectKeys(project);
    body.insert(QStringLiteral("fileId"), fileId);
    body.insert(QStringLiteral("fileName"), fileName);
    const QString token = co_await accountCalls().token(Token::Stored);
    const QString path = QStringLiteral("api/project-file-remove");
    co_await ProjectTimelineMutationAPI::postProject(path, std::move(body), token);
}

// A removal is sent as an update whose action is "remove"; the item is named by its id alone,
// while a file's removal also sends the file's name.
QCoro::Task<> ProjectsClient::removeTextItem(ProjectRowData project, QString itemId) const
{
    QJsonObject body = ProjectTimelineMutationAPI::projectKeys(project);
    body.insert(QStringLiteral("itemId"), itemId);
    body.insert(QStringLiteral("action"), QStringLiteral("remove"));
    body.insert(QStringLiteral("text"), QString());
    const QString token = co_await accountCalls().token(Token::Stored);
    const QString path = QStringLiteral("api/project-timeline-update");
    co_await ProjectTimelineMutationAPI::postProject(path, std::move(body), token);
}

QCoro::Task<> ProjectsClient::removeMeeting(ProjectRowData project, QString sessionId) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::removeMeeting(std::move(project), std::move(sessionId), token);
}

QCoro::Task<> ProjectsClient::removeMember(ProjectRowData project, ProjectCloudMember member) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::removeMember(std::move(project), std::move(member), token);
}

QCoro::Task<> ProjectsClient::leaveProject(ProjectRowData project) const
{
    const QPointer<AccountSession> session = account();
    const QString token = co_await accountCalls().token(Token::Stored);
    // The account must outlive the wait, since the id and address of the member who leaves are
    // read from it next. If it has gone, nothing is posted and the call ends without an error.
    if (!session)
        co_return;
    co_await ProjectTimelineMutationAPI::leaveProject(std::move(project), *session, token);
}

QCoro::Task<> ProjectsClient::changeMemberRole(ProjectRowData project, ProjectCloudMember member, QString role) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await ProjectTimelineMutationAPI::changeMemberRole(std::move(project), std::move(member), std::move(role), token);
}

QCoro::Task<> ProjectsClient::setContentLanguage(ProjectRowData project, QString code) const
{
    QJsonObject body = ProjectTimelineMutationAPI::projectKeys(project);
    body.insert(QStringLiteral("language"), code);
    const QString token = co_await accountCalls().token(Token::Stored);
    const QString path = QStringLiteral("/api/project-content-language");
    const QString fallback = QStringLiteral("The project's language could not be saved.");
    // Goes through the general JSON request instead of the timeline writer, so it brings its own
    // method, time limit and error sentence. The reply's content is dropped.
    co_await TovrinNativeCaptureAPI::requestJSON(path, QStringLiteral("POST"), body, token, 20, fallback);
}

// Hands back the reply's bytes unparsed; reading them is left to the caller.
QCoro::Task<QByteArray> ProjectsClient::loadContributions(ProjectRowData project) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await NativeContributionAPI::load(std::move(project), token);
}

QCoro::Task<ProjectCloudTask> ProjectsClient::saveContribution(ProjectRowData project, QJsonObject task,
                                                               QString version) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await NativeContributionAPI::save(std::move(project), std::move(task), std::move(version), token);
}

// The `userId` parameter hides the client's own userId(), so the messages are asked for under the
// id the caller gives. The other chat methods work the same way.
QCoro::Task<QList<NativeChatMessageRecord>> ProjectsClient::loadChat(QString projectId, QString userId) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await NativeChatPersistenceAPI::loadProjectMessages(std::move(projectId), token, std::move(userId));
}

QCoro::Task<> ProjectsClient::saveChat(QList<NativeChatMessageRecord> messages, ProjectRowData project,
                                       QString userId) const
{
    NativeChatProject target;
    target.id = project.id;
    // Only a project with a cloud snapshot can name its workspace; without one the target keeps
    // its default workspace id.
    if (project.cloud)
        target.workspaceId = project.cloud->workspaceId;
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await NativeChatPersistenceAPI::saveProjectMessages(std::move(messages), target, token, std::move(userId));
}

QCoro::Task<> ProjectsClient::clearChat(QString projectId, QString userId) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await NativeChatPersistenceAPI::clearProjectMessages(std::move(projectId), token, std::move(userId));
}

QCoro::Task<> ProjectsClient::deleteChatMessages(QStringList ids, QString projectId, QString userId) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await NativeChatPersistenceAPI::deleteProjectMessages(std::move(ids), std::move(projectId), token,
                                                             std::move(userId));
}

// The presence of `action` decides between read and write, not its content: an empty object still
// makes a POST. `revision` is used only for a write.
QCoro::Task<HTTPReply> ProjectsClient::weeklyWorkspace(QString projectId, QString ownerUserId, QString timeZone,
                                                       std::optional<QJsonObject> action, qint64 revision,
                                                       int timeoutSeconds) const
{
    QUrl url = TovrinNativeCaptureAPI::endpointURL(QStringLiteral("api/project-workspace"));
    // Checked before the request is built or sent. As this is a coroutine, the error reaches the
    // caller when the task is awaited.
    if (url.isEmpty())
        throw NativeAccountError::invalidBackendURL();
    // Strict mode takes the query as already encoded and repairs nothing, so each value must pass
    // through encoded() first.
    url.setQuery(QStringLiteral("projectId=") + encoded(projectId) + QStringLiteral("&ownerUserId=") + encoded(ownerUserId)
                     + QStringLiteral("&tz=") + encoded(timeZone),
                 QUrl::StrictMode);
    HTTPRequest request(url, action ? "POST" : "GET");
    request.setTimeout(timeoutSeconds);
    if (action) {
        request.setHeader("Content-Type", "application/json");
        // The ids are repeated in the body although the query carries them too. Keys come out
        // sorted: with revision 7 the text ends in "revision":7, after "action", "ownerUserId" and
        // "projectId".
        request.body = QJsonDocument(QJsonObject{{QStringLiteral("projectId"), projectId},
                                                 {QStringLiteral("ownerUserId"), ownerUserId},
                                                 {QStringLiteral("revision"), revision},
                                                 {QStringLiteral("action"), *action}})
                           .toJson(QJsonDocument::Compact);
    }
    // With renewal switched off, a refusal comes back as the reply, so the caller must look at its
    // status.
    co_return co_await accountCalls().send(std::move(request), AccountCalls::Renewal::None, Token::Stored);
}
