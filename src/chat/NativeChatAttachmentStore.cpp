#include "chat/NativeChatAttachmentStore.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/RawUploadHeaders.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectRecords.h"
#include "backend/projects/ProjectRowValues.h"

#include "chat/ChatOffThread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>

ChatImageCache::ChatImageCache(qint64 maxBytes)
{
    // QCache counts in ints: kibibytes keep the cap well inside that range.
    m_images.setMaxCost(int(std::max<qint64>(1, maxBytes / 1024)));
}

std::optional<QImage> ChatImageCache::image(const QString &storagePath) const
{
    QMutexLocker lock(&m_mutex);
    if (const QImage *found = m_images.object(storagePath))
        return *found;
    return std::nullopt;
}

void ChatImageCache::insert(const QString &storagePath, const QImage &image)
{
    if (storagePath.isEmpty() || image.isNull())
        return;
    const int cost = int(std::max<qint64>(1, image.sizeInBytes() / 1024));
    QMutexLocker lock(&m_mutex);
    m_images.insert(storagePath, new QImage(image), cost);
}

void ChatImageCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_images.clear();
}

int ChatImageCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_images.count());
}

namespace NativeChatAttachmentStore {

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
        text.append(encodedValue(key) + '=' + encodedValue(value));
    }
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

// The bytes after the first comma of a data URL, when they are valid Base64.
std::optional<QByteArray> dataURLBytes(const std::optional<QString> &dataURL)
{
    if (!dataURL)
        return std::nullopt;
    const qsizetype comma = dataURL->indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(dataURL->mid(comma + 1).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || dataURL->mid(comma + 1).contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9+/=]"))))
        return std::nullopt;
    return std::move(*decoded);
}

// Decoding runs off the main thread: a 2048-pixel JPEG takes tens of milliseconds.
QCoro::Task<QImage> decoded(QByteArray bytes)
{
    if (bytes.isEmpty())
        co_return QImage();
    auto decode = [bytes]() {
        QImage image;
        image.loadFromData(bytes);
        return image;
    };
    QImage image = co_await chatOffThread(std::move(decode));
    co_return image;
}

QString bearer(const QString &token)
{
    return QStringLiteral("Bearer ") + token;
}

URLRequest imageUpload(const QUrl &url, const QString &token, const QString &name, const QByteArray &bytes,
                       double timeoutSeconds)
{
    URLRequest request(url, "POST");
    request.setTimeout(timeoutSeconds);
    request.setHeader("Authorization", bearer(token).toUtf8());
    request.setHeader("Content-Type", "image/jpeg");
    RawUploadHeaders::setFileName(request, name);
    request.body = bytes;
    if (request.body.isNull())
        request.body = QByteArray("");
    return request;
}

QJsonObject replyObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// "error" as the reply gives it: an object's "message", else the lenient text.
QString errorText(const QJsonObject &reply)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isObject())
        return projectString(error.toObject().value(QStringLiteral("message")));
    return projectString(error);
}

QCoro::Task<std::optional<QImage>> fetch(QString storagePath, QString token)
{
    if (token.isEmpty())
        co_return std::nullopt;
    const QUrl url = endpoint(fetchPath(storagePath), {{QStringLiteral("path"), storagePath}});
    if (url.isEmpty())
        co_return std::nullopt;
    URLRequest request(url, "GET");
    request.setTimeout(60);
    request.setHeader("Authorization", bearer(token).toUtf8());
    const auto sent = co_await Tasks::attempt(TovrinNativeCaptureAPI::send(std::move(request)));
    if (!sent || !sent.value->isSuccess())
        co_return std::nullopt;
    const QImage image = co_await decoded(sent.value->body);
    if (image.isNull())
        co_return std::nullopt;
    imageCache().insert(storagePath, image);
    co_return image;
}

int imageCount(const QList<ProjectChatAttachment> &attachments)
{
    return int(std::count_if(attachments.begin(), attachments.end(),
                             [](const ProjectChatAttachment &a) { return a.isImage(); }));
}

} // namespace

ChatImageCache &imageCache()
{
    static ChatImageCache cache;
    return cache;
}

QString fetchPath(const QString &storagePath)
{
    static const QRegularExpression projectFile(QStringLiteral("^[0-9a-f-]{36}/project-files/"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    return projectFile.match(storagePath).hasMatch() ? QStringLiteral("api/project-file-image")
                                                     : QStringLiteral("api/chat-attachments");
}

QCoro::Task<> add(QList<ProjectChatAttachment> attachments, ChatAttachmentHolder *holder, QString scope,
                  QString scopeId, QString accessToken)
{
    if (!holder)
        co_return;
    const QPointer<QObject> alive = holder->holderObject();
    // An index loop and named, moved arguments: GCC 12 mishandles copies made inside a co_await
    // of a range-for body.
    for (qsizetype index = 0; index < attachments.size(); ++index) {
        if (!alive)
            co_return;
        ProjectChatAttachment attachment = attachments.at(index);
        const QList<ProjectChatAttachment> held = holder->attachments();
        if (held.size() + holder->uploadingAttachments() >= maxAttachments)
            continue;
        if (!attachment.isImage()) {
            holder->appendAttachment(attachment);
            continue;
        }
        if (imageCount(held) + holder->uploadingAttachments() >= maxImages)
            continue;
        holder->setUploadingAttachments(holder->uploadingAttachments() + 1);
        QString uploadScope = scope;
        QString uploadScopeId = scopeId;
        QString token = accessToken;
        QCoro::Task<ProjectChatAttachment> upload =
            save(std::move(attachment), std::move(uploadScope), std::move(uploadScopeId), std::move(token));
        const ProjectChatAttachment saved = co_await std::move(upload);
        if (!alive)
            co_return;
        holder->setUploadingAttachments(holder->uploadingAttachments() - 1);
        if (!holder->containsAttachment(saved.id))
            holder->appendAttachment(saved);
    }
}

QCoro::Task<ProjectChatAttachment> save(ProjectChatAttachment attachment, QString scope, QString scopeId,
                                        QString accessToken)
{
    // Answered through a local copy: GCC 12 mishandles a coroutine parameter given to co_return.
    ProjectChatAttachment result = attachment;
    if (scopeId.isEmpty())
        co_return result;
    const std::optional<QByteArray> bytes = dataURLBytes(attachment.imageDataURL);
    if (!bytes)
        co_return result;
    const QString token = accessToken.trimmed();
    if (token.isEmpty())
        co_return result;
    const QUrl url = endpoint(QStringLiteral("api/chat-attachments"),
                              {{QStringLiteral("scope"), scope}, {QStringLiteral("scopeId"), scopeId}});
    if (url.isEmpty())
        co_return result;
    const auto sent = co_await Tasks::attempt(
        TovrinNativeCaptureAPI::send(imageUpload(url, token, attachment.name, *bytes, 60)));
    if (!sent || !sent.value->isSuccess())
        co_return result;
    const QJsonValue path = replyObject(sent.value->body).value(QStringLiteral("storagePath"));
    if (!path.isString() || path.toString().isEmpty())
        co_return result;
    const QImage image = co_await decoded(*bytes);
    imageCache().insert(path.toString(), image);
    result.storagePath = path.toString();
    co_return result;
}

QCoro::Task<ProjectChatAttachment> saveProjectImage(ProjectChatAttachment attachment, ProjectRowData project,
                                                    QString accessToken)
{
    const std::optional<QByteArray> bytes = dataURLBytes(attachment.imageDataURL);
    const QString token = accessToken.trimmed();
    const QString owner = project.cloud ? project.cloud->ownerUserId : QString();
    const QUrl url = endpoint(QStringLiteral("api/project-file-image"),
                              {{QStringLiteral("projectId"), project.id}, {QStringLiteral("ownerUserId"), owner}});
    if (!bytes || token.isEmpty() || url.isEmpty())
        throw NativeAccountError::server(QStringLiteral("The image could not be saved."));
    const TovrinNativeCaptureAPI::URLResponse reply =
        co_await TovrinNativeCaptureAPI::send(imageUpload(url, token, attachment.name, *bytes, 150));
    const QJsonObject object = replyObject(reply.body);
    const QJsonValue path = object.value(QStringLiteral("storagePath"));
    if (!reply.isSuccess() || !path.isString() || path.toString().isEmpty()) {
        const QString error = errorText(object);
        throw NativeAccountError::server(error.isEmpty() ? attachment.name + QStringLiteral(" could not be saved.")
                                                         : error);
    }
    imageCache().insert(path.toString(), co_await decoded(*bytes));
    ProjectChatAttachment stored;
    stored.id = QUuid::createUuid();
    stored.name = attachment.name;
    stored.kind = QStringLiteral("image/jpeg");
    stored.textExcerpt = projectString(object.value(QStringLiteral("text")));
    stored.byteCount = bytes->size();
    stored.storagePath = path.toString();
    stored.summary = projectString(object.value(QStringLiteral("summary")));
    co_return stored;
}

QCoro::Task<> clear(QString scope, QString scopeId, QString accessToken)
{
    const QString token = accessToken.trimmed();
    if (scopeId.isEmpty() || token.isEmpty())
        co_return;
    const QUrl url = endpoint(QStringLiteral("api/chat-attachments"),
                              {{QStringLiteral("scope"), scope}, {QStringLiteral("scopeId"), scopeId}});
    if (url.isEmpty())
        co_return;
    URLRequest request(url, "DELETE");
    request.setTimeout(60);
    request.setHeader("Authorization", bearer(token).toUtf8());
    co_await Tasks::attempt(TovrinNativeCaptureAPI::send(std::move(request)));
}

QCoro::Task<std::optional<QImage>> image(ProjectChatAttachment attachment, QString accessToken)
{
    const QString token = accessToken.trimmed();
    if (attachment.storagePath) {
        if (auto cached = imageCache().image(*attachment.storagePath))
            co_return cached;
    }
    if (const std::optional<QByteArray> bytes = dataURLBytes(attachment.imageDataURL)) {
        const QImage inline_ = co_await decoded(*bytes);
        if (!attachment.storagePath)
            co_return inline_.isNull() ? std::nullopt : std::optional<QImage>(inline_);
        if (!inline_.isNull())
            co_return inline_;
        co_return co_await fetch(*attachment.storagePath, token);
    }
    if (!attachment.storagePath)
        co_return std::nullopt;
    co_return co_await fetch(*attachment.storagePath, token);
}

} // namespace NativeChatAttachmentStore
