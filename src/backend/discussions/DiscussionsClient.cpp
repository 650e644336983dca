/*
 * Fetches, posts to, deletes from and listens to discussion threads, and sends reports and blocks,
 * over the account's stored token. Apart from renewIfDue(), each method waits for that token and
 * then awaits one API call with it. Three of them build a request for requestJSON() here, while
 * the others hand their arguments to a typed API function. No method here changes the client, and
 * an error from the token or the API call reaches whoever awaits the task. Since these requests do
 * not renew the session, a due renewal has to be awaited before them.
 */
#include "backend/discussions/DiscussionsClient.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "platform/Tasks.h"

namespace API = TovrinNativeCaptureAPI;

// With no account, or one that is not signed in, this completes without waiting or failing.
QCoro::Task<> DiscussionsClient::renewIfDue() const
{
    // The weak pointer reads as null once the session is destroyed. No wait lies between this
    // check and the call to requireSession(), so the session cannot go away in between on its own
    // thread.
    const QPointer<AccountSession> session = account();
    if (session && session->isSignedIn())
        co_await Tasks::attempt(session->requireSession());
}

// The arguments are taken by value so that they live in the coroutine's frame across the wait for
// the token. References could dangle by then. They are moved out only in the last call.
QCoro::Task<API::ProjectDiscussion> DiscussionsClient::projectThread(QString projectId, QString ownerUserId,
                                                                     QString after) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await API::projectDiscussion(std::move(projectId), std::move(ownerUserId), std::move(after), token);
}

QCoro::Task<NativeDiscussionMessage> DiscussionsClient::postToProject(QString projectId, QString ownerUserId,
                                                                      QString body) const
{
    const QJsonObject payload{{QStringLiteral("projectId"), projectId},
                              {QStringLiteral("ownerUserId"), ownerUserId},
                              {QStringLiteral("body"), body}};
    const QString path = QStringLiteral("/api/project-discussion");
    const QString fallback = QStringLiteral("Your message was not sent.");
    const QString token = co_await accountCalls().token(Token::Stored);
    const QJsonObject reply = co_await API::requestJSON(path, QStringLiteral("POST"), payload, token, 20, fallback);
    // A missing key gives an undefined value, so the one isObject() test covers an absent, null or
    // wrongly typed message.
    const QJsonValue message = reply.value(QLatin1String("message"));
    if (message.isObject()) {
        if (auto stored = NativeDiscussionMessage::fromPayload(message.toObject()))
            co_return *stored;
    }
    // Reached only after the request itself has completed, so this error does not prove that the
    // message was not stored.
    throw NativeCaptureError::invalidResponse();
}

QCoro::Task<> DiscussionsClient::deleteFromProject(QString projectId, QString ownerUserId, QString messageId) const
{
    const QJsonObject payload{{QStringLiteral("projectId"), projectId},
                              {QStringLiteral("ownerUserId"), ownerUserId},
                              {QStringLiteral("messageId"), messageId}};
    // Same path as postToProject(); the HTTP method alone tells the server which of the two is
    // meant.
    const QString path = QStringLiteral("/api/project-discussion");
    const QString fallback = QStringLiteral("The message was not deleted.");
    const QString token = co_await accountCalls().token(Token::Stored);
    // The reply is dropped: completing without an exception is the only sign of success.
    co_await API::requestJSON(path, QStringLiteral("DELETE"), payload, token, 20, fallback);
}

QCoro::Task<bool> DiscussionsClient::listenToProject(QString projectId, QString ownerUserId,
                                                     API::LiveEventHandler onEvent,
                                                     QPointer<NativeCancellation> cancellation) const
{
    // Read once, before the stream opens; this method does not replace it while listening. The
    // cancellation is held weakly, so the caller has to keep it alive for as long as it may want
    // to cancel.
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await API::listenToProjectDiscussion(std::move(projectId), std::move(ownerUserId), token,
                                                      std::move(onEvent), cancellation);
}

QCoro::Task<API::SessionDiscussion> DiscussionsClient::sessionThread(NativeSessionRecord record, QString after) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await API::sessionDiscussion(std::move(record), std::move(after), token);
}

QCoro::Task<NativeDiscussionMessage> DiscussionsClient::postToSession(NativeSessionRecord record, QString body) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await API::postDiscussionMessage(std::move(record), std::move(body), token);
}

QCoro::Task<> DiscussionsClient::deleteFromSession(NativeSessionRecord record, QString messageId) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await API::deleteDiscussionMessage(std::move(record), std::move(messageId), token);
}

QCoro::Task<bool> DiscussionsClient::listenToSession(NativeSessionRecord record, API::LiveEventHandler onEvent,
                                                     QPointer<NativeCancellation> cancellation) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_return co_await API::listenToSessionDiscussion(std::move(record), token, std::move(onEvent), cancellation);
}

// The body goes out as the caller built it; no field is checked or added here.
QCoro::Task<> DiscussionsClient::report(QJsonObject body) const
{
    const QString path = QStringLiteral("/api/discussion-report");
    const QString fallback = QStringLiteral("The report was not sent.");
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await API::requestJSON(path, QStringLiteral("POST"), body, token, 20, fallback);
}

QCoro::Task<> DiscussionsClient::block(QString userId, QString name) const
{
    const QString token = co_await accountCalls().token(Token::Stored);
    co_await API::blockDiscussionAuthor(std::move(userId), std::move(name), token);
}
