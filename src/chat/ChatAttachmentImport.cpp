#include "chat/ChatAttachmentImport.h"

#include "chat/NativeChatAttachmentStore.h"
#include "chat/ProjectAttachmentReader.h"

#include "chat/ChatOffThread.h"

#include <QFile>
#include <QPointer>

namespace ChatAttachmentImport {

namespace {

std::optional<ProjectChatAttachment> readPhoto(const QString &path, const QString &name, double maxSide)
{
    // A photo over the chat's file limit is skipped like an unreadable one, unread.
    const ProjectAttachmentReader::FileRead read = ProjectAttachmentReader::readLimited(path);
    if (read.outcome != ProjectAttachmentReader::FileRead::Outcome::read || read.bytes.isEmpty())
        return std::nullopt;
    return ProjectAttachmentReader::imageAttachment(read.bytes, name, maxSide);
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
    const QPointer<QObject> alive = holder->holderObject();
    QStringList failures;
    for (const QUrl &file : files.mid(0, maxPickedFiles)) {
        if (!alive)
            break;
        try {
            const QList<ProjectChatAttachment> read =
                co_await ProjectAttachmentReader::attachments(file, grant, imageMaxSide);
            if (!alive)
                break;
            co_await NativeChatAttachmentStore::add(read, holder, scope, scopeId, grant);
        } catch (const ProjectAttachmentReader::Refused &refused) {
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
        const QString name = photoName(holder->attachments().size() + 1);
        const QString path = photo.isLocalFile() ? photo.toLocalFile() : QString();
        auto read = [path, name, imageMaxSide]() { return readPhoto(path, name, imageMaxSide); };
        const std::optional<ProjectChatAttachment> image = co_await chatOffThread(std::move(read));
        if (!image || !alive)
            continue;
        QList<ProjectChatAttachment> one;
        one.append(*image);
        co_await NativeChatAttachmentStore::add(one, holder, scope, scopeId, grant);
    }
}

} // namespace ChatAttachmentImport
