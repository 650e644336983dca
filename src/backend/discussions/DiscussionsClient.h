#pragma once

#include "backend/api/AccountBoundClient.h"
#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"
#include "backend/models/NativeDiscussionMessage.h"
#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

class NativeCancellation;

// The signed-in account's door to the discussion threads of projects and sessions: reading,
// posting, deleting, the live stream, and the report and block of the safety menu. A thread
// renews the account's session when it is due before each step (renewIfDue); every call then
// takes the token held now and nothing is retried after a refusal. Cheap to copy (the account
// is held weakly); each call reads what it needs before its first wait.
class DiscussionsClient : public AccountBoundClient
{
public:
    using Token = AccountCalls::Token;

    explicit DiscussionsClient(AccountSession *account = nullptr) : AccountBoundClient(account) {}


    // The account's renewal when it is due; a failed one is passed over (the stored token stays).
    QCoro::Task<> renewIfDue() const;

    // ---- Project threads ("api/project-discussion").
    QCoro::Task<TovrinNativeCaptureAPI::ProjectDiscussion> projectThread(QString projectId, QString ownerUserId,
                                                                        QString after) const;
    QCoro::Task<NativeDiscussionMessage> postToProject(QString projectId, QString ownerUserId, QString body) const;
    QCoro::Task<> deleteFromProject(QString projectId, QString ownerUserId, QString messageId) const;
    QCoro::Task<bool> listenToProject(QString projectId, QString ownerUserId,
                                      TovrinNativeCaptureAPI::LiveEventHandler onEvent,
                                      QPointer<NativeCancellation> cancellation) const;

    // ---- Session threads.
    QCoro::Task<TovrinNativeCaptureAPI::SessionDiscussion> sessionThread(NativeSessionRecord record, QString after) const;
    QCoro::Task<NativeDiscussionMessage> postToSession(NativeSessionRecord record, QString body) const;
    QCoro::Task<> deleteFromSession(NativeSessionRecord record, QString messageId) const;
    QCoro::Task<bool> listenToSession(NativeSessionRecord record, TovrinNativeCaptureAPI::LiveEventHandler onEvent,
                                      QPointer<NativeCancellation> cancellation) const;

    // ---- Safety.
    QCoro::Task<> report(QJsonObject body) const;
    QCoro::Task<> block(QString userId, QString name) const;

    // For the calls written above this area: runs `call(token)` with the token held now.
    template <typename Call>
    auto withStoredToken(Call call) const -> decltype(call(QString()))
    {
        return accountCalls().withToken(std::move(call), Token::Stored);
    }

private:
};
