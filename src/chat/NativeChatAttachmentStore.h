#pragma once

#include "backend/api/AccountCalls.h"
#include "chat/ChatAttachmentHolder.h"
#include "chat/ChatAttachment.h"

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

struct ProjectRowData;

// Decoded images by storage path, shared by every thread; the oldest go first once the bytes of
// the decoded pictures reach the cap.
class ChatImageCache
{
public:
    explicit ChatImageCache(qint64 maxBytes = 96ll * 1024 * 1024);

    std::optional<QImage> image(const QString &storagePath) const;
    void insert(const QString &storagePath, const QImage &image);
    void clear();
    int count() const;

private:
    mutable QMutex m_mutex;
    mutable QCache<QString, QImage> m_images;
};

// Puts read attachments into a chat model within its limits, stores chat and project images on
// the backend, removes a chat's stored images and fetches stored images for display through one
// process-wide cache. Requests go to the product backend's base URL with the grant given; an
// empty grant sends nothing.
namespace NativeChatAttachmentStore {

inline constexpr int maxAttachments = 6; // held and uploading together
inline constexpr int maxImages = 4;

// Appends to the holder's attachments, uploading images first (one at a time); attachments over
// the limits are skipped. Main thread; never fails. Stops when the holder goes away.
QCoro::Task<> add(QList<ChatAttachment> attachments, ChatAttachmentHolder *holder, QString scope,
                  QString scopeId, AccountGrant grant);
// Uploads a chat image; the attachment with its storage path, or unchanged when that failed.
QCoro::Task<ChatAttachment> save(ChatAttachment attachment, QString scope, QString scopeId,
                                        AccountGrant grant);
// Stores a project image; throws NativeAccountError::server with the sentence for the user.
QCoro::Task<ChatAttachment> saveProjectImage(ChatAttachment attachment, ProjectRowData project,
                                                    AccountGrant grant);
// Removes a chat's stored images; reports nothing.
QCoro::Task<> clear(QString scope, QString scopeId, AccountGrant grant);
// The picture of an attachment: the cache, the inline data, else a download; none when none.
QCoro::Task<std::optional<QImage>> image(ChatAttachment attachment, AccountGrant grant);

// The process-wide cache (tests empty it between cases).
ChatImageCache &imageCache();
// The endpoint an image with this storage path is fetched from.
QString fetchPath(const QString &storagePath);

} // namespace NativeChatAttachmentStore
