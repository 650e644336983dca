/*
 * Sends class and lecture requests to the backend with the account's token. A typical call takes
 * accountCalls(), awaits a token from it, then hands that token and its own arguments to
 * NativeClassSeriesAPI or TovrinNativeCaptureAPI and returns what comes back. Errors of those
 * backend calls are not caught here, so they reach whoever awaits the task. Ordinary requests ask
 * for the Stored token; the Current one is asked for where a renewal may come first. The client
 * keeps no results between calls, so they need no set order among themselves.
 */
#include "backend/classes/ClassesClient.h"

#include "backend/api/TovrinNativeCaptureAPILectureResources.h"
#include "platform/Tasks.h"

using Token = AccountCalls::Token;

// Each call copies the account's calls into its own frame before it first waits: a task may
// outlive the client that started it.

ClassesClient::ClassesClient(AccountSession *account, QObject *parent) : QObject(parent), AccountBoundClient(account) {}

// The account pointer is tested first because the session can be absent; that reads the same as
// holding no token.
bool ClassesClient::holdsToken() const
{
    AccountSession *session = account();
    return session && !session->storedAccessToken().isEmpty();
}

// Asks for the Current token and drops the text: the renewal on the way is the whole purpose.
// There is no try here, so a failed renewal ends the task with its exception.
QCoro::Task<> ClassesClient::renewIfDue() const
{
    const AccountCalls calls = accountCalls();
    co_await calls.token(Token::Current);
}

QCoro::Task<NativeClassSeriesResponse> ClassesClient::loadClass(QString projectId, QString ownerUserId,
                                                               qint64 revision,
                                                               std::optional<QJsonObject> action) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    // Passed along so that load can check, once the reply is in, that the same user is still
    // signed in before it writes the cached copy.
    const QPointer<AccountSession> asking = calls.account();
    co_return co_await NativeClassSeriesAPI::load(std::move(projectId), std::move(ownerUserId), token, revision,
                                                  std::move(action), asking);
}

// The ids go on as given: an empty list is refused inside attach, which throws before it sends
// anything.
QCoro::Task<> ClassesClient::attachLectures(QStringList sessionIds, QString projectId, QString ownerUserId) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_await NativeClassSeriesAPI::attach(std::move(sessionIds), std::move(projectId), std::move(ownerUserId), token);
}

// Goes through the generic class request instead of a function of its own, so a refusal carries
// the server's "error" text or the fixed class sentence. The reply object is returned unread: a
// caller must look at "removed" itself, as a reply without it does not throw here.
QCoro::Task<QJsonObject> ClassesClient::removeLecture(QString projectId, QString ownerUserId,
                                                      QString sessionId) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    const QJsonObject body{{QStringLiteral("projectId"), projectId},
                           {QStringLiteral("ownerUserId"), ownerUserId},
                           {QStringLiteral("sessionId"), sessionId}};
    co_return co_await NativeClassSeriesAPI::request(QStringLiteral("api/project-session-remove"),
                                                     QByteArrayLiteral("POST"), body, token, 45);
}

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new StudyCall
// without a path.
QString studyPath(ClassesClient::StudyCall call)
{
    switch (call) {
    case ClassesClient::StudyCall::Flashcards: return QStringLiteral("/api/lecture-flashcards");
    case ClassesClient::StudyCall::FlashcardReview: return QStringLiteral("/api/lecture-flashcard-review");
    case ClassesClient::StudyCall::Practice: return QStringLiteral("/api/lecture-practice");
    case ClassesClient::StudyCall::PracticeGrade: return QStringLiteral("/api/lecture-practice-grade");
    }
    // Reaching this is undefined behaviour, not an error that can be caught, so a StudyCall must
    // never be cast from an unchecked number.
    Q_UNREACHABLE();
}

} // namespace

// The body is sent as the caller built it; no ids are added here. Timeout and fallback sentence
// belong to the caller as well, since the four study calls share this one route.
QCoro::Task<QJsonObject> ClassesClient::study(StudyCall call, QJsonObject body, double timeoutSeconds,
                                              QString fallback) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::requestJSON(studyPath(call), QStringLiteral("POST"), body, token,
                                                           timeoutSeconds, fallback);
}

QCoro::Task<NativeLectureResources> ClassesClient::lectureResources(QString sessionId, QString ownerUserId) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::lectureResources(std::move(sessionId), std::move(ownerUserId), token);
}

// File name, bytes and type are taken by value: they live in the coroutine's frame while the token
// is awaited, so the caller's own buffers may go away meanwhile.
QCoro::Task<QPair<NativeLectureResources, QString>>
ClassesClient::uploadLectureResource(QString sessionId, QString ownerUserId, QString fileName, QByteArray data,
                                     QString contentType) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::uploadLectureResource(std::move(sessionId), std::move(ownerUserId),
                                                                     std::move(fileName), std::move(data),
                                                                     std::move(contentType), token);
}

// The document id stays optional all the way down, so "no document named" remains distinct from an
// empty id.
QCoro::Task<NativeLectureResources> ClassesClient::prepareLectureResource(QString step, QString sessionId,
                                                                          QString ownerUserId,
                                                                          std::optional<QString> documentId,
                                                                          bool force) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::prepareLectureResource(std::move(step), std::move(sessionId),
                                                                      std::move(ownerUserId), std::move(documentId),
                                                                      force, token);
}

QCoro::Task<NativeLectureResources> ClassesClient::removeLectureResource(QString sessionId, QString ownerUserId,
                                                                         QString documentId) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::removeLectureResource(std::move(sessionId), std::move(ownerUserId),
                                                                     std::move(documentId), token);
}

QCoro::Task<NativeLectureResourceUpdate> ClassesClient::lectureResourceProgress(QString sessionId,
                                                                                QString ownerUserId,
                                                                                qint64 revision) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::lectureResourceProgress(std::move(sessionId), std::move(ownerUserId),
                                                                       revision, token);
}

QCoro::Task<QImage> ClassesClient::lecturePageImage(QString sessionId, QString ownerUserId, QString documentId,
                                                    qint64 page, std::optional<QString> box) const
{
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::lecturePageImage(std::move(sessionId), std::move(ownerUserId),
                                                                std::move(documentId), page, std::move(box), token);
}

// Picks its token in two steps. Signed in with a working renewal, the Current token is used;
// signed in with a failing one, or signed out, the text stays empty and the Stored token is
// fetched instead.
QCoro::Task<QByteArray> ClassesClient::lectureResourceFile(bool preview, QString sessionId, QString ownerUserId,
                                                           QString documentId) const
{
    const AccountCalls calls = accountCalls();
    QString token;
    if (calls.isSignedIn()) {
        // The attempt turns a thrown renewal error into a result that tests false, so the download
        // still goes on with the token already held.
        auto renewed = co_await Tasks::attempt(calls.token(Token::Current));
        token = renewed ? *renewed.value : QString();
    }
    if (token.isEmpty())
        token = co_await calls.token(Token::Stored);
    co_return co_await TovrinNativeCaptureAPI::lectureResourceFile(preview, std::move(sessionId),
                                                                   std::move(ownerUserId), std::move(documentId),
                                                                   token);
}

// Static, and given a guarded pointer, so it needs no living client. A null account yields an
// empty token at once, before any account call is made.
QCoro::Task<QString> ClassesClient::tutorPageToken(QPointer<AccountSession> account, bool renew)
{
    if (!account)
        co_return QString();
    const AccountCalls calls(account);
    // The handler is left empty on purpose: C++ forbids co_await inside a catch block, so the
    // fallback has to wait until after it.
    try {
        QString token;
        if (renew)
            token = co_await calls.renewedToken();
        else
            token = co_await calls.token(Token::Current);
        co_return token;
    } catch (...) {
    }
    // Renewal failed: the token as held, not renewed.
    co_return co_await calls.token(Token::Stored);
}
