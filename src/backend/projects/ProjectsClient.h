#pragma once

#include "backend/api/AccountBoundClient.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/models/NativeChatMessageRecord.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectRecords.h"
#include "backend/projects/ProjectTimelineMutationAPI.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class NativeSessionStore;
class ProjectCloudStore;

// The signed-in account's door to the project endpoints: rows, creating and inviting, the
// timeline and member writes, the contributions tab and the weekly workspace. Every call takes
// the token held now, and nothing it sends is retried after a refusal: a 401 surfaces as the
// endpoint's error. Cheap to copy (it holds the account weakly); each call reads what it needs
// from the client before its first wait, so a copy may go while the call runs. The
// composition root makes the application's one; a screen made without one (a test) speaks for
// the account it was given.
class ProjectsClient : public AccountBoundClient
{
public:
    using Token = AccountCalls::Token;

    explicit ProjectsClient(AccountSession *account = nullptr) : AccountBoundClient(account) {}

    QString userEmail() const;

    // ---- The project store: it keys its saved rows by the account the token names.
    // Shows the account's saved rows, then (reload) reads them again.
    void restoreCached(ProjectCloudStore &store) const;
    QCoro::Task<> reload(ProjectCloudStore &store, bool force) const;
    QCoro::Task<ProjectRowData> createProject(ProjectCloudStore &store, QString name, QString currentGoal,
                                              QString projectType) const;
    QCoro::Task<ProjectInviteResult> inviteMember(ProjectCloudStore &store, ProjectRowData project, QString email,
                                                  QString name) const;
    // The session list the project screens offer: its saved copy, and a read (forced by default).
    void restoreCachedSessions(NativeSessionStore &sessions) const;
    // The saved copy read off the main thread; false when the account changed meanwhile.
    QCoro::Task<bool> restoreCachedSessionsInBackground(NativeSessionStore &sessions) const;
    QCoro::Task<> reloadSessions(NativeSessionStore &sessions, bool force = true) const;

    // A renewal when one is due (its failure passed over, the call that follows shows it);
    // whether a token is held then.
    QCoro::Task<bool> renewIfDue() const;
    // For the calls written above this area (the chat area's attachment reader and store):
    // runs `call(token)` with the token held now.
    template <typename Call>
    auto withStoredToken(Call call) const -> decltype(call(QString()))
    {
        return accountCalls().withToken(std::move(call), Token::Stored);
    }

    // ---- Timeline, membership and settings writes.
    QCoro::Task<> deleteProject(ProjectRowData project) const;
    QCoro::Task<> insertMeetings(ProjectRowData project, QList<NativeSessionRecord> sessions, int insertIndex) const;
    QCoro::Task<> insertFilePayloads(ProjectRowData project, QJsonArray files, int insertIndex) const;
    // A note or decision ("note" / "decision") at a position.
    QCoro::Task<> insertText(ProjectRowData project, QString kind, int insertIndex, QString text) const;
    QCoro::Task<> removeFile(ProjectRowData project, QString fileId, QString fileName) const;
    QCoro::Task<> removeTextItem(ProjectRowData project, QString itemId) const;
    QCoro::Task<> removeMeeting(ProjectRowData project, QString sessionId) const;
    QCoro::Task<> removeMember(ProjectRowData project, ProjectCloudMember member) const;
    QCoro::Task<> leaveProject(ProjectRowData project) const;
    QCoro::Task<> changeMemberRole(ProjectRowData project, ProjectCloudMember member, QString role) const;
    // "api/project-content-language": the project's notes language ("" the recording's own).
    QCoro::Task<> setContentLanguage(ProjectRowData project, QString code) const;

    // ---- The account's own needs-attention tasks ("api/attention-task"), with the token held
    // now as its trimmed text. The saved task as the server keeps it, when it answers with one.
    QCoro::Task<std::optional<QJsonObject>> saveAttentionTask(NativeTaskFields task, QString status) const;
    QCoro::Task<> deleteAttentionTask(QString taskId) const;

    // ---- The contributions tab.
    QCoro::Task<QByteArray> loadContributions(ProjectRowData project) const;
    QCoro::Task<ProjectCloudTask> saveContribution(ProjectRowData project, QJsonObject task, QString version) const;

    // ---- The project's Ask chat as saved for the user.
    QCoro::Task<QList<NativeChatMessageRecord>> loadChat(QString projectId, QString userId) const;
    QCoro::Task<> saveChat(QList<NativeChatMessageRecord> messages, ProjectRowData project, QString userId) const;
    QCoro::Task<> clearChat(QString projectId, QString userId) const;
    QCoro::Task<> deleteChatMessages(QStringList ids, QString projectId, QString userId) const;

    // ---- The weekly workspace ("api/project-workspace"): a read, or with `action` a write over
    // `revision`. The reply as it came; a missing backend address throws.
    QCoro::Task<HTTPReply> weeklyWorkspace(QString projectId, QString ownerUserId, QString timeZone,
                                           std::optional<QJsonObject> action, qint64 revision, int timeoutSeconds) const;

private:
};
