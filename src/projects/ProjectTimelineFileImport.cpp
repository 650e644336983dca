/*
 * Reads picked files or photos into attachments and inserts them into the project's timeline
 * through m_model. Both import handlers end in insertReadFiles(), which queues the batch while a
 * save is running and otherwise passes it to insertTimelineFiles(). There the images are stored
 * and the files inserted as one operation of saveTimelineChange(). sendNextWaitingFiles() later
 * releases the queue, one batch per call. Every raise of the model's reading count needs its
 * matching decrease, and the model is tested through a QPointer after waits because it may be
 * gone.
 */
#include "projects/ProjectTimelineFileImport.h"

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/NativeCaptureError.h"
#include "platform/LocalizedDateFormat.h"
#include "platform/Tasks.h"

#include <memory>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

bool ProjectTimelineFileImport::hasWaitingFiles() const
{
    return !m_waitingFiles.isEmpty();
}

void ProjectTimelineFileImport::sendNextWaitingFiles()
{
    if (m_waitingFiles.isEmpty())
        return;
    ReadFiles next = m_waitingFiles.takeFirst();
    // Takes back the increase made when this batch was queued.
    m_model.setReadingFiles(-1);
    Tasks::launch(insertReadFiles(std::move(next.files), std::move(next.failures)), &m_model);
}

QCoro::Task<> ProjectTimelineFileImport::handleTimelineFileImport(std::optional<QList<QUrl>> result)
{
    // No list at all means the picker was cancelled. An empty list goes on and ends with the
    // message that no readable file was selected.
    if (!result) {
        m_model.setMessage(u"File import cancelled."_s);
        co_return;
    }
    // The stored token only: reading starts at once.
    const ProjectsClient client = m_model.client();
    const QList<QUrl> files = result->mid(0, ProjectFilesContentModel::maxPickedFiles);
    QPointer<ProjectFilesContentModel> self(&m_model);
    // The copy lives in the coroutine's frame, so the callable stays alive during a wait even when
    // the model goes.
    auto readFile = m_model.m_deps.services.readFile;
    QList<ChatAttachment> read;
    QStringList failures;
    m_model.setReadingFiles(+1);
    for (const QUrl &file : files) {
        const auto attachment = co_await Tasks::attempt(readFile(client, file, ProjectFilesContentModel::imageMaxSide));
        if (!self)
            co_return;
        if (attachment)
            read.append(*attachment.value);
        else
            failures.append(TovrinNativeCaptureAPI::sentenceFor(attachment.error));
    }
    m_model.setReadingFiles(-1);
    // When every file failed, the reasons are the whole message. With at least one file read, the
    // import goes on and insertReadFiles() adds the reasons afterwards.
    if (read.isEmpty() && !failures.isEmpty()) {
        m_model.setMessage(failures.join(u' '));
        co_return;
    }
    co_await insertReadFiles(std::move(read), std::move(failures));
}

QCoro::Task<> ProjectTimelineFileImport::handleTimelinePhotoImport(QList<QUrl> photos)
{
    const QString stamp = photoStamp();
    // Counted before the cut to the allowed number, since photoName() decides by the number
    // picked.
    const int handedOver = int(photos.size());
    const QList<QUrl> kept = photos.mid(0, ProjectFilesContentModel::maxPickedFiles);
    QPointer<ProjectFilesContentModel> self(&m_model);
    auto photoData = m_model.m_deps.services.photoData;
    auto imageAttachment = m_model.m_deps.services.imageAttachment;
    QList<ChatAttachment> images;
    m_model.setReadingFiles(+1);
    for (int i = 0; i < kept.size(); ++i) {
        const auto data = co_await Tasks::attempt(photoData(kept.at(i)));
        if (!self)
            co_return;
        // A photo that fails or has no data is skipped without a message. Numbers follow the
        // picked position: if the second of three is unreadable, the names end in (1) and (3).
        if (!data || !data.value->has_value())
            continue;
        const auto image = co_await Tasks::attempt(imageAttachment(**data.value, photoName(stamp, i, handedOver),
                                                                   ProjectFilesContentModel::imageMaxSide));
        if (!self)
            co_return;
        if (image && image.value->has_value())
            images.append(**image.value);
    }
    m_model.setReadingFiles(-1);
    co_await insertReadFiles(std::move(images), {});
}

QCoro::Task<> ProjectTimelineFileImport::insertReadFiles(QList<ChatAttachment> files, QStringList failures)
{
    // Files read while another change saves wait for it instead of being dropped. Nothing read
    // has nothing to wait for: it says so at once (a queued empty batch would start no save, and
    // the batches behind it would never go).
    if (m_model.m_isSavingTimeline && !files.isEmpty()) {
        m_waitingFiles.append({std::move(files), std::move(failures)});
        // Keeps the batch counted as being read while it waits; sendNextWaitingFiles() lowers the
        // count again.
        m_model.setReadingFiles(+1);
        co_return;
    }
    QPointer<ProjectFilesContentModel> self(&m_model);
    co_await insertTimelineFiles(std::move(files));
    if (!self || failures.isEmpty())
        co_return;
    // The failures follow the message the save has just left. Empty parts are removed so that the
    // joined text has no stray space.
    QStringList parts{m_model.m_timelineMessage};
    parts.append(failures);
    parts.removeAll(QString());
    m_model.setMessage(parts.join(u' '));
}

QCoro::Task<> ProjectTimelineFileImport::insertTimelineFiles(QList<ChatAttachment> files)
{
    if (files.isEmpty()) {
        m_model.setMessage(u"No readable project file was selected."_s);
        co_return;
    }
    // Project and position are fixed here and copied into the operation, so a selection changed
    // during the save does not move the insertion.
    const ProjectRowData project = m_model.currentProject();
    const int index = m_model.m_selectedInsertIndex;
    bool anyImage = false;
    for (const ChatAttachment &file : files)
        anyImage = anyImage || file.imageDataURL.has_value();
    // Shared because the operation is moved into saveTimelineChange(), while the names it collects
    // are read here afterwards.
    auto unsaved = std::make_shared<QStringList>();
    auto saveImage = m_model.m_deps.services.saveProjectImage;
    auto insertFiles = m_model.m_deps.services.insertFiles;
    QPointer<ProjectFilesContentModel> self(&m_model);
    ProjectFilesContentModel::Operation operation = [files, project, index, unsaved, saveImage,
                           insertFiles](const ProjectsClient &client) -> QCoro::Task<> {
        QList<ChatAttachment> kept;
        std::exception_ptr lastError;
        for (const ChatAttachment &file : files) {
            if (!file.imageDataURL) {
                kept.append(file);
                continue;
            }
            const auto stored = co_await Tasks::attempt(saveImage(client, file, project));
            if (stored) {
                kept.append(*stored.value);
            } else {
                // One failed image does not stop the others: of three images with one failure, two
                // are inserted and one is named at the end.
                unsaved->append(file.name);
                lastError = stored.error;
            }
        }
        // With nothing left to insert the operation has to throw, or it would count as a success.
        // The last failure is the one passed on.
        if (kept.isEmpty()) {
            if (lastError)
                std::rethrow_exception(lastError);
            throw NativeAccountError::server(u"The image could not be saved."_s);
        }
        co_await insertFiles(client, project, kept, index);
    };
    co_await m_model.saveTimelineChange(anyImage ? u"Saving and reading images..."_s : u"Updating project timeline..."_s,
                                u"Project timeline updated."_s, std::move(operation));
    if (!self)
        co_return;
    // The message is replaced only if it is still the success text, so an error stays visible. The
    // literal must match the one given to saveTimelineChange().
    if (!unsaved->isEmpty() && m_model.m_timelineMessage == u"Project timeline updated."_s)
        m_model.setMessage(u"Added, except %1, which could not be saved."_s.arg(unsaved->join(u", "_s)));
}

QString ProjectTimelineFileImport::photoName(const QString &stamp, int position, int handedOver)
{
    // A single photo needs no number; otherwise the position, which starts at 0, is shown from 1.
    if (handedOver == 1)
        return u"Photo %1.jpg"_s.arg(stamp);
    return u"Photo %1 (%2).jpg"_s.arg(stamp).arg(position + 1);
}

// Taken once per import, so all photos of a batch share it; its form follows the system's locale.
QString ProjectTimelineFileImport::photoStamp() const
{
    return LocalizedDateFormat::format(m_model.now(), u"yMMMdjmm"_s, QLocale::system());
}
