/*
 * Passes picked files one at a time through the reader and hands the results to the attachment
 * store, which adds them to the holder. Each wait may outlast the holder, so both loops watch its
 * object and test it before touching the holder again. Files report refusals as text, while photos
 * that cannot be read are skipped.
 */
#include "chat/ChatAttachmentImport.h"

#include "chat/NativeChatAttachmentStore.h"
#include "chat/ChatAttachmentReader.h"

#include "chat/ChatOffThread.h"

#include <QFile>
#include <QPointer>

namespace ChatAttachmentImport {

namespace {

std::optional<ChatAttachment> readPhoto(const QString &path, const QString &name, double maxSide)
{
    // A photo over the chat's file limit is skipped like an unreadable one, unread.
    const ChatAttachmentReader::FileRead read = ChatAttachmentReader::readLimited(path);
    // A file of zero bytes is read successfully, so emptiness needs its own test.
    if (read.outcome != ChatAttachmentReader::FileRead::Outcome::read || read.bytes.isEmpty())
        return std::nullopt;
    return ChatAttachmentReader::imageAttachment(read.bytes, name, maxSide);
}

QString photoName(qsizetype number)
{
    return QStringLiteral("Photo ") + QString::number(number) + QStringLiteral(".jpg");
}

} // namespace

QCoro::Task<QString> attachFiles(QList<QUrl> files, ChatAttachmentHolder *holder, QString scope, QString scopeId,
                                 AccountGrant grant, double imageMaxSide)
{
    if (!holder)
        co_return QString();
    // The plain holder pointer cannot tell that its target is gone; this one turns null when the
    // object is destroyed.
    const QPointer<QObject> alive = holder->holderObject();
    QStringList failures;
    // mid() accepts shorter lists, and files past the limit are dropped without a message.
    for (const QUrl &file : files.mid(0, maxPickedFiles)) {
        if (!alive)
            break;
        try {
            const QList<ChatAttachment> read =
                co_await ChatAttachmentReader::attachments(file, grant, imageMaxSide);
            if (!alive)
                break;
            co_await NativeChatAttachmentStore::add(read, holder, scope, scopeId, grant);
        } catch (const ChatAttachmentReader::Refused &refused) {
            failures.append(refused.message());
        }
    }
    co_return failures.join(QLatin1Char(' '));
}

QCoro::Task<> attachPhotos(QList<QUrl> photos, ChatAttachmentHolder *holder, QString scope, QString scopeId,
                           AccountGrant grant, double imageMaxSide)
{
    if (!holder)
        co_return;
    const QPointer<QObject> alive = holder->holderObject();
    for (const QUrl &photo : photos.mid(0, maxPickedPhotos)) {
        if (!alive)
            co_return;
        // Counted afresh each round: with two attachments held the next is "Photo 3.jpg", and a
        // skipped photo uses up no number.
        const QString name = photoName(holder->attachments().size() + 1);
        // A URL that is not local gives an empty path, which readLimited() reports as unreadable.
        const QString path = photo.isLocalFile() ? photo.toLocalFile() : QString();
        auto read = [path, name, imageMaxSide]() { return readPhoto(path, name, imageMaxSide); };
        const std::optional<ChatAttachment> image = co_await chatOffThread(std::move(read));
        // When the holder is gone, the check at the top of the next round ends the work.
        if (!image || !alive)
            continue;
        QList<ChatAttachment> one;
        one.append(*image);
        co_await NativeChatAttachmentStore::add(one, holder, scope, scopeId, grant);
    }
}

} // namespace ChatAttachmentImport
