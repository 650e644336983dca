/*
 * Sends the session requests of the signed-in account by pairing one token with one call into
 * TovrinNativeCaptureAPI. A typical method builds an AccountCalls, awaits a token from it and
 * passes that token with its own arguments to the API function, whose result or exception goes
 * straight on to the caller. The main difference between methods is the token they await: the
 * stored one as it is, the current one, or the stored one after an attempted renewal. Two
 * overloads ask the account for nothing and open a grant that was sealed earlier.
 */
#include "backend/sessions/SessionsClient.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;
namespace API = TovrinNativeCaptureAPI;
using Token = AccountCalls::Token;

// Each call copies what it needs into its own frame first: the client may go while it runs.

QCoro::Task<> SessionsClient::renewIfDue() const
{
    const AccountCalls calls = accountCalls();
    // Signed out, this finishes without doing anything and without an error.
    if (calls.isSignedIn())
        co_await calls.token(Token::Current);
}

QCoro::Task<QString> SessionsClient::storedAfterDueRenewal() const
{
    const AccountCalls calls = accountCalls();
    if (calls.isSignedIn()) {
        // The renewed token itself is dropped here; the await matters for its effect on the
        // account, and the stored token is read afterwards whether the renewal worked or threw.
        try {
            co_await calls.token(Token::Current);
        } catch (...) {
            // The request goes out with whatever token is stored and reports its own failure.
        }
    }
    // This read stands outside the try, so a failure to get the stored token does reach the
    // caller. It also runs when signed out.
    co_return co_await calls.token(Token::Stored);
}

QCoro::Task<AccountGrant> SessionsClient::grantAfterDueRenewal() const
{
    // The nested call is a member coroutine, so it needs a client that outlives the await; the
    // copy in this frame provides one even if the original is destroyed meanwhile.
    const SessionsClient self = *this;
    co_return AccountCalls::grantOf(co_await self.storedAfterDueRenewal());
}

QCoro::Task<QList<NativeSessionRecord>> SessionsClient::loadSessions() const
{
    const AccountCalls calls = accountCalls();
    // A blank token is not an error on this path: API::loadSessions answers it with an empty list
    // and sends no request.
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::loadSessions(token);
}

QCoro::Task<std::optional<NativeSessionRecord>> SessionsClient::loadSession(QString id) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::loadSession(id, token);
}

QCoro::Task<NativeSessionRecord> SessionsClient::renameSession(QString id, QString title) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::renameSession(id, title, token);
}

QCoro::Task<QMap<QString, QString>> SessionsClient::saveSpeakerNames(NativeSessionRecord record,
                                                                     QMap<QString, QString> names) const
{
    const SessionsClient self = *this;
    const QString token = co_await self.storedAfterDueRenewal();
    // The result is the set of names the server says it kept, which may differ from the names
    // passed in.
    co_return co_await API::saveSpeakerNames(record, names, token);
}

QCoro::Task<> SessionsClient::deleteSession(QString id) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_await API::deleteSession(id, token);
}

QCoro::Task<> SessionsClient::removeSharedSession(NativeSessionRecord record) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_await API::removeSharedSession(record, token);
}

QCoro::Task<> SessionsClient::deleteSession(QString id, AccountGrant grant) const
{
    // The token comes out of the grant alone, so a change of the account's token after the grant
    // was taken does not affect this request.
    co_await API::deleteSession(id, AccountCalls::tokenOf(grant));
}

QCoro::Task<> SessionsClient::removeSharedSession(NativeSessionRecord record, AccountGrant grant) const
{
    co_await API::removeSharedSession(record, AccountCalls::tokenOf(grant));
}

QCoro::Task<QString> SessionsClient::shareSession(NativeSessionRecord record, QString email) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::shareSession(record, email, token);
}

QCoro::Task<QString> SessionsClient::invitedEmail(API::InviteLink link) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    // The link is this coroutine's own copy and is not used again, so it can be moved into the
    // call.
    co_return co_await API::invitedEmail(std::move(link), token);
}

QCoro::Task<QStringList> SessionsClient::shareRecipients(NativeSessionRecord record) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::sessionShareRecipients(record, token);
}

QCoro::Task<> SessionsClient::stopSharing(NativeSessionRecord record, QString email) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_await API::stopSharingSession(record, email, token);
}

QCoro::Task<NativeLectureNotesJob> SessionsClient::startLectureNotes(NativeSessionRecord record) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::startLectureNotes(record, token);
}

QCoro::Task<NativeLectureNotesJob> SessionsClient::lectureNotesStatus(QString sessionId, NativeLectureNotesJob job) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::lectureNotesStatus(sessionId, job, token);
}

QCoro::Task<QJsonObject> SessionsClient::checkOffLectureAction(QString sessionId, QString actionId, bool done) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    // Body, path, method and sentence are named locals, so they live in the coroutine frame until
    // the reply has arrived.
    const QJsonObject body{{u"sessionId"_s, sessionId}, {u"actionId"_s, actionId}, {u"done"_s, done}};
    const QString path = u"/api/lecture-action"_s, method = u"POST"_s;
    const QString failure = u"The action could not be saved. Try again."_s;
    co_return co_await API::requestJSON(path, method, body, token, lectureActionTimeoutSeconds, failure);
}

QCoro::Task<> SessionsClient::saveDeadlineTask(NativeTaskFields task, QString sessionId, QString status,
                                               bool statusChange) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_await API::saveSessionDeadlineTask(std::move(task), std::move(sessionId), std::move(status), statusChange,
                                          token);
}

QCoro::Task<bool> SessionsClient::hasCurrentToken() const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Current);
    // An empty token means false; a failed renewal leaves through the exception instead, so
    // callers have to handle both outcomes.
    co_return !token.isEmpty();
}

QCoro::Task<API::StatusPayload> SessionsClient::captureJob(QString jobId) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Current);
    co_return co_await API::captureJob(jobId, token);
}

QCoro::Task<API::StatusPayload> SessionsClient::retryJob(QString jobId) const
{
    const AccountCalls calls = accountCalls();
    // Takes the stored token where captureJob asks for the current one, so a retry does not
    // trigger a renewal that has fallen due.
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await API::retryCaptureJob(jobId, token);
}

QCoro::Task<QStringList> SessionsClient::seenSessions(std::optional<QStringList> ids) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Current);
    // An empty optional is passed on as it is, which differs from an empty list: the first only
    // reads the seen ids.
    co_return co_await API::seenSessions(token, ids);
}

QCoro::Task<QMap<QString, QString>> SessionsClient::sidebarPins(std::optional<QString> id, bool pinned) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Current);
    co_return co_await API::sidebarPins(token, id, pinned);
}
