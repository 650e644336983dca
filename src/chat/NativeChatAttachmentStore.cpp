/*
 * Moves chat and project images between data URLs, the backend and one cache of decoded pictures.
 * An attachment enters through add(), which sends images through save() and appends the result to
 * the holder; display goes through image(), which tries the cheapest source first. Uploads and
 * downloads put their decoded picture into the cache under its storage path, so a later display
 * needs no request while the entry lasts. The cache's mutex guards that shared state, while the
 * holder's counters rely on the main thread.
 */
#include "chat/NativeChatAttachmentStore.h"

#include "backend/NativeCaptureError.h"
#include "backend/chat/ChatAttachmentAPI.h"
#include "backend/projects/ProjectRecords.h"
#include "backend/projects/ProjectRowValues.h"

#include "chat/ChatOffThread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>

// The default cap of 96 MiB becomes 98304 units; the floor of 1 keeps a tiny cap from turning into
// 0.
ChatImageCache::ChatImageCache(qint64 maxBytes)
{
    // QCache counts in ints: kibibytes keep the cap well inside that range.
    m_images.setMaxCost(int(std::max<qint64>(1, maxBytes / 1024)));
}

std::optional<QImage> ChatImageCache::image(const QString &storagePath) const
{
    // Even a lookup needs the lock: QCache marks the found entry as recently used, and an insert
    // on another thread could delete the image before it is copied out.
    QMutexLocker lock(&m_mutex);
    if (const QImage *found = m_images.object(storagePath))
        return *found;
    return std::nullopt;
}

void ChatImageCache::insert(const QString &storagePath, const QImage &image)
{
    if (storagePath.isEmpty() || image.isNull())
        return;
    // A 2048 by 1536 picture at 4 bytes a pixel costs 12288 units, so eight fill the default cap.
    // Pictures under 1 KiB count as 1, since a cost of 0 would never push anything out.
    const int cost = int(std::max<qint64>(1, image.sizeInBytes() / 1024));
    QMutexLocker lock(&m_mutex);
    // The cache owns the new image and deletes it at once if its cost alone exceeds the cap, so an
    // insert does not guarantee a later hit.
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

// The bytes after the first comma of a data URL, when they are valid Base64.
std::optional<QByteArray> dataURLBytes(const std::optional<QString> &dataURL)
{
    if (!dataURL)
        return std::nullopt;
    const qsizetype comma = dataURL->indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // "data:image/png;base64,QUJD" gives the bytes "ABC". The part before the comma is not
    // checked, and nothing after the comma gives an empty array rather than no value.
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

// "error" as the reply gives it: an object's "message", else the lenient text.
QString errorText(const QJsonObject &reply)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isObject())
        return projectString(error.toObject().value(QStringLiteral("message")));
    return projectString(error);
}

QCoro::Task<std::optional<QImage>> fetch(QString storagePath, AccountGrant grant)
{
    const std::optional<QByteArray> bytes = co_await ChatAttachmentAPI::fetchImage(std::move(grant), storagePath);
    if (!bytes)
        co_return std::nullopt;
    // Bytes that do not decode are not cached, so the next request for this path downloads them
    // again.
    const QImage image = co_await decoded(*bytes);
    if (image.isNull())
        co_return std::nullopt;
    imageCache().insert(storagePath, image);
    co_return image;
}

int imageCount(const QList<ChatAttachment> &attachments)
{
    return int(std::count_if(attachments.begin(), attachments.end(),
                             [](const ChatAttachment &a) { return a.isImage(); }));
}

} // namespace

ChatImageCache &imageCache()
{
    static ChatImageCache cache;
    return cache;
}

QString fetchPath(const QString &storagePath)
{
    return ChatAttachmentAPI::fetchPath(storagePath);
}

QCoro::Task<> add(QList<ChatAttachment> attachments, ChatAttachmentHolder *holder, QString scope,
                  QString scopeId, AccountGrant grant)
{
    if (!holder)
        co_return;
    // The holder can be destroyed during an upload, so this guarded pointer is tested before the
    // raw one is used again after a wait.
    const QPointer<QObject> alive = holder->holderObject();
    // An index loop and named, moved arguments: GCC 12 mishandles copies made inside a co_await
    // of a range-for body.
    for (qsizetype index = 0; index < attachments.size(); ++index) {
        if (!alive)
            co_return;
        ChatAttachment attachment = attachments.at(index);
        // Read afresh on each pass, because the list may have changed while the previous image was
        // uploading.
        const QList<ChatAttachment> held = holder->attachments();
        // With 4 held and 2 uploading the sum is 6, and the attachment is skipped.
        if (held.size() + holder->uploadingAttachments() >= maxAttachments)
            continue;
        if (!attachment.isImage()) {
            holder->appendAttachment(attachment);
            continue;
        }
        // Uploads in progress are all images, so they count here too: 3 held images and 1
        // uploading refuse another image, yet a text file later in the list can still fit. That is
        // why the loop continues instead of ending.
        if (imageCount(held) + holder->uploadingAttachments() >= maxImages)
            continue;
        // Raised before the wait, so that an overlapping add() sees the slot as taken.
        holder->setUploadingAttachments(holder->uploadingAttachments() + 1);
        QString uploadScope = scope;
        QString uploadScopeId = scopeId;
        AccountGrant uploadGrant = grant;
        QCoro::Task<ChatAttachment> upload =
            save(std::move(attachment), std::move(uploadScope), std::move(uploadScopeId), std::move(uploadGrant));
        const ChatAttachment saved = co_await std::move(upload);
        if (!alive)
            co_return;
        // Lowered from the current value, not reset to an earlier one, since another add() may
        // have changed the count meanwhile.
        holder->setUploadingAttachments(holder->uploadingAttachments() - 1);
        if (!holder->containsAttachment(saved.id))
            holder->appendAttachment(saved);
    }
}

QCoro::Task<ChatAttachment> save(ChatAttachment attachment, QString scope, QString scopeId,
                                        AccountGrant grant)
{
    // Answered through a local copy: GCC 12 mishandles a coroutine parameter given to co_return.
    ChatAttachment result = attachment;
    // Without a scope id nothing is uploaded; the attachment keeps its inline data and add() still
    // appends it.
    if (scopeId.isEmpty())
        co_return result;
    const std::optional<QByteArray> bytes = dataURLBytes(attachment.imageDataURL);
    if (!bytes)
        co_return result;
    const std::optional<QString> path =
        co_await ChatAttachmentAPI::uploadChatImage(std::move(grant), scope, scopeId, attachment.name, *bytes);
    if (!path)
        co_return result;
    const QImage image = co_await decoded(*bytes);
    // The upload has succeeded by now, so the path is set even when the picture does not decode;
    // insert() ignores a null image.
    imageCache().insert(*path, image);
    result.storagePath = *path;
    co_return result;
}

QCoro::Task<ChatAttachment> saveProjectImage(ChatAttachment attachment, ProjectRowData project,
                                                    AccountGrant grant)
{
    const std::optional<QByteArray> bytes = dataURLBytes(attachment.imageDataURL);
    const QString owner = project.cloud ? project.cloud->ownerUserId : QString();
    // Unlike save(), a failure here throws, so the caller never receives an attachment without a
    // storage path.
    if (!bytes || grant.isBlank())
        throw NativeAccountError::server(QStringLiteral("The image could not be saved."));
    const ChatAttachmentAPI::ProjectImageReply reply =
        co_await ChatAttachmentAPI::uploadProjectImage(std::move(grant), project.id, owner, attachment.name, *bytes);
    if (!reply.sent)
        throw NativeAccountError::server(QStringLiteral("The image could not be saved."));
    // The backend's own error text wins; without one, an attachment named "plan.png" gives
    // "plan.png could not be saved."
    if (!reply.stored) {
        const QString error = errorText(reply.object);
        throw NativeAccountError::server(error.isEmpty() ? attachment.name + QStringLiteral(" could not be saved.")
                                                         : error);
    }
    imageCache().insert(reply.storagePath, co_await decoded(*bytes));
    // The stored attachment gets a new id and no inline data, so image() shows it from the cache
    // or by a download.
    ChatAttachment stored;
    stored.id = QUuid::createUuid();
    stored.name = attachment.name;
    stored.kind = QStringLiteral("image/jpeg");
    stored.textExcerpt = projectString(reply.object.value(QStringLiteral("text")));
    stored.byteCount = bytes->size();
    stored.storagePath = reply.storagePath;
    stored.summary = projectString(reply.object.value(QStringLiteral("summary")));
    co_return stored;
}

QCoro::Task<> clear(QString scope, QString scopeId, AccountGrant grant)
{
    co_await ChatAttachmentAPI::clearChatImages(std::move(grant), std::move(scope), std::move(scopeId));
}

QCoro::Task<std::optional<QImage>> image(ChatAttachment attachment, AccountGrant grant)
{
    if (attachment.storagePath) {
        if (auto cached = imageCache().image(*attachment.storagePath))
            co_return cached;
    }
    // Inline data that fails to decode ends in no picture when there is no storage path, and in a
    // download when there is one.
    if (const std::optional<QByteArray> bytes = dataURLBytes(attachment.imageDataURL)) {
        const QImage inline_ = co_await decoded(*bytes);
        if (!attachment.storagePath)
            co_return inline_.isNull() ? std::nullopt : std::optional<QImage>(inline_);
        if (!inline_.isNull())
            co_return inline_;
        co_return co_await fetch(*attachment.storagePath, std::move(grant));
    }
    if (!attachment.storagePath)
        co_return std::nullopt;
    co_return co_await fetch(*attachment.storagePath, std::move(grant));
}

} // namespace NativeChatAttachmentStore
