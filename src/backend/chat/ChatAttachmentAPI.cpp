/*
 * Sends chat and project images and documents to the backend under an account's token, and reads
 * back storage paths, image bytes or document text. The calls share the same steps: take the
 * token, form the address, and leave without sending when either is missing. Most sends go through
 * Tasks::attempt, so a failed send becomes an empty answer; uploadProjectImage awaits its send
 * directly. No state is shared between calls.
 */
#include "backend/chat/ChatAttachmentAPI.h"

#include "backend/api/RawUploadHeaders.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "platform/Tasks.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace ChatAttachmentAPI {

namespace {

using TovrinNativeCaptureAPI::URLRequest;

QByteArray encodedValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// The backend's address for an endpoint with query values; empty when none can be formed.
QUrl endpoint(const QString &path, const QList<QPair<QString, QString>> &query)
{
    QUrl url = TovrinNativeCaptureAPI::endpointURL(path);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    QByteArray text;
    for (const auto &[key, value] : query) {
        if (!text.isEmpty())
            text.append('&');
        // Key and value are encoded separately, so a scopeId of "a&b" becomes "a%26b" and cannot
        // start a second query value. The result is plain ASCII, which is why fromLatin1 and
        // StrictMode fit below.
        text.append(encodedValue(key) + '=' + encodedValue(value));
    }
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

QString tokenOf(const AccountGrant &grant)
{
    // After trimming, a token made only of spaces is empty, so the callers' isEmpty checks treat
    // it as no token.
    return AccountCalls::tokenOf(grant).trimmed();
}

void authorize(URLRequest &request, const QString &token)
{
    request.setHeader("Authorization", QByteArray("Bearer ") + token.toUtf8());
}

URLRequest imageUpload(const QUrl &url, const QString &token, const QString &name, const QByteArray &bytes,
                       double timeoutSeconds)
{
    URLRequest request(url, "POST");
    request.setTimeout(timeoutSeconds);
    authorize(request, token);
    request.setHeader("Content-Type", "image/jpeg");
    RawUploadHeaders::setFileName(request, name);
    request.body = bytes;
    // Qt tells a null byte array from an empty one. Replacing null here means the request's body
    // is never null, even for an image without bytes.
    if (request.body.isNull())
        request.body = QByteArray("");
    return request;
}

} // namespace

// The parameters are taken by value because the coroutine outlives the call expression: references
// to a caller's temporaries could dangle after the first co_await. Missing token, failed send,
// refused status and a reply without a usable path all end as nullopt, so the caller cannot tell
// them apart.
QCoro::Task<std::optional<QString>> uploadChatImage(AccountGrant grant, QString scope, QString scopeId, QString name,
                                                    QByteArray jpeg)
{
    const QString token = tokenOf(grant);
    if (token.isEmpty())
        co_return std::nullopt;
    const QUrl url = endpoint(QStringLiteral("api/chat-attachments"),
                              {{QStringLiteral("scope"), scope}, {QStringLiteral("scopeId"), scopeId}});
    if (url.isEmpty())
        co_return std::nullopt;
    const auto sent = co_await Tasks::attempt(TovrinNativeCaptureAPI::send(imageUpload(url, token, name, jpeg, 60)));
    if (!sent || !sent.value->isSuccess())
        co_return std::nullopt;
    const QJsonValue path = QJsonDocument::fromJson(sent.value->body).object().value(QStringLiteral("storagePath"));
    if (!path.isString() || path.toString().isEmpty())
        co_return std::nullopt;
    co_return path.toString();
}

// Unlike uploadChatImage, this keeps the reply's object even when the server refused, so the
// caller can read the reason. `sent` is set once a reply has arrived; without a token or address
// the default reply comes back. An exception from the send passes on to the caller.
QCoro::Task<ProjectImageReply> uploadProjectImage(AccountGrant grant, QString projectId, QString ownerUserId,
                                                  QString name, QByteArray jpeg)
{
    const QString token = tokenOf(grant);
    const QUrl url = endpoint(QStringLiteral("api/project-file-image"),
                              {{QStringLiteral("projectId"), projectId}, {QStringLiteral("ownerUserId"), ownerUserId}});
    if (token.isEmpty() || url.isEmpty())
        co_return ProjectImageReply{};
    const TovrinNativeCaptureAPI::URLResponse reply =
        co_await TovrinNativeCaptureAPI::send(imageUpload(url, token, name, jpeg, 150));
    ProjectImageReply out;
    out.sent = true;
    out.object = QJsonDocument::fromJson(reply.body).object();
    const QJsonValue path = out.object.value(QStringLiteral("storagePath"));
    // A success status is not enough: without a non-empty path the image could not be fetched
    // later, so it does not count as stored.
    out.stored = reply.isSuccess() && path.isString() && !path.toString().isEmpty();
    if (out.stored)
        out.storagePath = path.toString();
    co_return out;
}

QCoro::Task<> clearChatImages(AccountGrant grant, QString scope, QString scopeId)
{
    const QString token = tokenOf(grant);
    // Without a scopeId no DELETE goes out, so one that names no particular chat is not sent.
    if (scopeId.isEmpty() || token.isEmpty())
        co_return;
    const QUrl url = endpoint(QStringLiteral("api/chat-attachments"),
                              {{QStringLiteral("scope"), scope}, {QStringLiteral("scopeId"), scopeId}});
    if (url.isEmpty())
        co_return;
    URLRequest request(url, "DELETE");
    request.setTimeout(60);
    authorize(request, token);
    // Best effort: the outcome is dropped, and the caller learns nothing of a failed or refused
    // deletion.
    co_await Tasks::attempt(TovrinNativeCaptureAPI::send(std::move(request)));
}

// Chooses the endpoint from the path's shape alone: 36 characters of 0-9, a-f or dash, then
// "/project-files/". A path with capital letters in that first part, or with another folder after
// it, goes to the chat address.
QString fetchPath(const QString &storagePath)
{
    static const QRegularExpression projectFile(QStringLiteral("^[0-9a-f-]{36}/project-files/"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    return projectFile.match(storagePath).hasMatch() ? QStringLiteral("api/project-file-image")
                                                     : QStringLiteral("api/chat-attachments");
}

QCoro::Task<std::optional<QByteArray>> fetchImage(AccountGrant grant, QString storagePath)
{
    const QString token = tokenOf(grant);
    if (token.isEmpty())
        co_return std::nullopt;
    const QUrl url = endpoint(fetchPath(storagePath), {{QStringLiteral("path"), storagePath}});
    if (url.isEmpty())
        co_return std::nullopt;
    URLRequest request(url, "GET");
    request.setTimeout(60);
    authorize(request, token);
    const auto sent = co_await Tasks::attempt(TovrinNativeCaptureAPI::send(std::move(request)));
    if (!sent || !sent.value->isSuccess())
        co_return std::nullopt;
    co_return sent.value->body;
}

// Yields refused with the server's words, text with the document's content, or the default reading
// for everything else, from a missing token to a reply without text.
QCoro::Task<DocumentReading> readDocument(AccountGrant grant, QByteArray data, QString name, QByteArray contentType)
{
    const QString token = tokenOf(grant);
    if (token.isEmpty())
        co_return DocumentReading{};
    const QUrl url = TovrinNativeCaptureAPI::endpointURL(QStringLiteral("api/extract-context-file"));
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        co_return DocumentReading{};
    URLRequest request(url, "POST");
    request.setTimeout(90);
    request.setHeader("Content-Type", contentType);
    authorize(request, token);
    RawUploadHeaders::setFileName(request, name);
    request.body = data.isNull() ? QByteArray("") : data;
    const auto sent = co_await Tasks::attempt(TovrinNativeCaptureAPI::send(std::move(request)));
    if (!sent)
        co_return DocumentReading{};
    const TovrinNativeCaptureAPI::URLResponse &reply = *sent.value;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    const QJsonObject object = document.object();
    // A refusal counts whatever the status.
    if (document.isObject() && !object.isEmpty() && object.value(QStringLiteral("uploadRefused")).toBool(false)) {
        // The error may be plain text or an object with a "message"; any other shape gives a
        // refusal with empty words.
        QJsonValue error = object.value(QStringLiteral("error"));
        if (error.isObject())
            error = error.toObject().value(QStringLiteral("message"));
        co_return DocumentReading{DocumentReading::Outcome::refused, error.isString() ? error.toString().trimmed()
                                                                                      : QString()};
    }
    if (!reply.isSuccess() || !document.isObject())
        co_return DocumentReading{};
    const QJsonValue text = object.value(QStringLiteral("text"));
    // Empty text still counts as a reading, so a document without words differs from a failed one.
    if (text.isString())
        co_return DocumentReading{DocumentReading::Outcome::text, text.toString()};
    co_return DocumentReading{};
}

} // namespace ChatAttachmentAPI
