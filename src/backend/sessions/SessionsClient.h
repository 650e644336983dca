#pragma once

#include "backend/api/AccountBoundClient.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeLectureNotesJob.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class AccountSession;

// The sessions' door to the server for the signed-in account: the session list, one session,
// rename, speaker names, deletion and removal, sharing, and the seen sessions. It is the one
// place these endpoints are called with a token; screens and view models call it and never see
// one. Made once by the composition root; tests make their own over a FakeAccount.
//
// Every call takes the token the account holds now (AccountCalls::Token::Stored), except where
// said; none renews and retries after a refusal, so an answer of 401 surfaces as the endpoint's
// typed error.
class SessionsClient : public AccountBoundClient
{
public:
    explicit SessionsClient(AccountSession *account = nullptr) : AccountBoundClient(account) {}


    // Renews the account's token when it is due (signed in only); throws what the renewal throws.
    QCoro::Task<> renewIfDue() const;

    // ---- The list and one session ----------------------------------------------------------
    QCoro::Task<QList<NativeSessionRecord>> loadSessions() const;
    QCoro::Task<std::optional<NativeSessionRecord>> loadSession(QString id) const;

    // ---- Changes ---------------------------------------------------------------------------
    QCoro::Task<NativeSessionRecord> renameSession(QString id, QString title) const;
    // The token renewed first when due (a failed renewal leaves the stored one).
    QCoro::Task<QMap<QString, QString>> saveSpeakerNames(NativeSessionRecord record,
                                                         QMap<QString, QString> names) const;
    // With the token renewed first when due, as deleteAndRemoveSession does before it starts.
    QCoro::Task<> deleteSession(QString id) const;
    QCoro::Task<> removeSharedSession(NativeSessionRecord record) const;
    // The same with a grant taken before (grantAfterDueRenewal) for a removal that does other
    // work between taking its token and asking the server.
    QCoro::Task<> deleteSession(QString id, AccountGrant grant) const;
    QCoro::Task<> removeSharedSession(NativeSessionRecord record, AccountGrant grant) const;

    // ---- Sharing ---------------------------------------------------------------------------
    // The sentence to show.
    QCoro::Task<QString> shareSession(NativeSessionRecord record, QString email) const;
    QCoro::Task<QStringList> shareRecipients(NativeSessionRecord record) const;
    QCoro::Task<> stopSharing(NativeSessionRecord record, QString email) const;
    // Whom an invitation link (a session's or a project's) was sent to; empty when unknown.
    // Never fails.
    QCoro::Task<QString> invitedEmail(TovrinNativeCaptureAPI::InviteLink link) const;

    // ---- A lecture's study notes --------------------------------------------------------------
    // The seconds a lecture action's check-off may take.
    static constexpr double lectureActionTimeoutSeconds = 45;
    QCoro::Task<NativeLectureNotesJob> startLectureNotes(NativeSessionRecord record) const;
    QCoro::Task<NativeLectureNotesJob> lectureNotesStatus(QString sessionId, NativeLectureNotesJob job) const;
    // Marks one action of the lecture's notes done or not done; the server's new study material.
    QCoro::Task<QJsonObject> checkOffLectureAction(QString sessionId, QString actionId, bool done) const;

    // ---- A session's deadlines -------------------------------------------------------------
    // Saves one task of a session: its status word, and whether the save is a tick.
    QCoro::Task<> saveDeadlineTask(NativeTaskFields task, QString sessionId, QString status, bool statusChange) const;

    // ---- A session's processing job ---------------------------------------------------------
    // Whether the account has a token to call with (the current one, renewed when due); throws
    // what the renewal throws.
    QCoro::Task<bool> hasCurrentToken() const;
    // GET "/api/jobs/<id>" with the current token: the job's state, a refusal too.
    QCoro::Task<TovrinNativeCaptureAPI::StatusPayload> captureJob(QString jobId) const;
    // Asks the server to run the session's failed notes job again; its answer, a refusal too.
    QCoro::Task<TovrinNativeCaptureAPI::StatusPayload> retryJob(QString jobId) const;

    // ---- Seen sessions (the current token, renewed when due) --------------------------------
    // The ids the server holds as seen after adding `ids` (none: only reads them).
    QCoro::Task<QStringList> seenSessions(std::optional<QStringList> ids = std::nullopt) const;
    // The sidebar's pins as the server holds them (item id -> when pinned), after pinning or
    // unpinning `id` when one is given (none: only reads them).
    QCoro::Task<QMap<QString, QString>> sidebarPins(std::optional<QString> id = std::nullopt, bool pinned = false) const;

    // The stored token after a renewal when due; a failed renewal leaves the stored one.
    QCoro::Task<QString> storedAfterDueRenewal() const;
    // The same token, sealed.
    QCoro::Task<AccountGrant> grantAfterDueRenewal() const;

private:
};
