// The files tab's flows: loading and picking meetings, the timeline writes and their reloads,
// files and photos read for the timeline, notes and decisions, opening a timeline meeting.
#include "projects/ProjectFilesContentModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/LocalizedDateFormat.h"
#include "platform/Tasks.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

// ---- Flows ----------------------------------------------------------------------------------------

QCoro::Task<> ProjectFilesContentModel::loadMeetings(bool force)
{
    // This text is shown only when the sign-in step fails. Whether the load ran is not needed
    // here, so the result of reloadSessions is dropped.
    QString signIn = u"Sign in before adding meetings."_s;
    co_await reloadSessions(force, std::move(signIn));
}

// Reloads the session store and tells whether the flow ran to its end. True does not mean that a
// wanted session was found: with no store the reload is skipped and the answer is still true.
// False means that another load was running, that nobody is signed in, or that the model went away
// during a wait.
QCoro::Task<bool> ProjectFilesContentModel::reloadSessions(bool force, QString signInMessage)
{
    if (m_isLoadingMeetings)
        co_return false;
    // The model can be destroyed while a co_await is suspended, so members are touched after a
    // wait only once self has been checked. The store pointer and the client are copied to locals
    // for the same reason.
    QPointer<ProjectFilesContentModel> self(this);
    QPointer<NativeSessionStore> sessions = m_deps.sessions;
    const ProjectsClient projects = client();
    const bool signedIn = co_await prepareFlow();
    if (!self)
        co_return false;
    if (!signedIn) {
        setMessage(signInMessage);
        co_return false;
    }
    // Asked a second time because the flag is set only after the sign-in step: two calls can both
    // pass the first test and wait there, and the later one must stop here.
    if (m_isLoadingMeetings)
        co_return false;
    setLoadingMeetings(true);
    if (sessions)
        co_await projects.reloadSessions(*sessions, force);
    if (!self)
        co_return false;
    setLoadingMeetings(false);
    co_return true;
}

// Adds the ticked meetings as one change. The list is a filter over meetingsToAdd(), so it keeps
// that order and not the order of ticking, and a ticked id that is no longer offered drops out.
QCoro::Task<> ProjectFilesContentModel::addSelectedMeetings()
{
    if (m_isSavingTimeline)
        co_return;
    QList<NativeSessionRecord> chosen;
    for (const NativeSessionRecord &session : meetingsToAdd()) {
        if (m_meetingSelection.contains(session.id))
            chosen.append(session);
    }
    if (chosen.isEmpty())
        co_return;
    auto insertMeetings = m_deps.services.insertMeetings;
    QPointer<ProjectFilesContentModel> self(this);
    const ProjectRowData fallbackProject = currentProject();
    const int fallbackIndex = m_selectedInsertIndex;
    // saveTimelineChange calls this after its sign-in step, which can be well after the button
    // press. The fallbacks serve when the model has gone by then.
    Operation operation = [insertMeetings, chosen, self, fallbackProject, fallbackIndex](const ProjectsClient &client) {
        // The project and the position as they are when the request goes.
        const ProjectRowData project = self ? self->currentProject() : fallbackProject;
        const int index = self ? self->selectedInsertIndex() : fallbackIndex;
        return insertMeetings(client, project, chosen, index);
    };
    // The callback uses this without a guard of its own, because saveTimelineChange runs it only
    // after checking that the model is alive.
    AfterSave after{true, [this] {
                         setShowMeetingPicker(false);
                         m_meetingSelection.clear();
                         refreshPicker();
                     }};
    QString success = chosen.size() == 1 ? u"Meeting added to project."_s
                                         : u"%1 meetings added to project."_s.arg(chosen.size());
    co_await saveTimelineChange(u"Adding meetings to project..."_s, std::move(success), std::move(operation),
                                std::move(after));
}

// Picks the removal by the kind of row: meeting first, then file, then note or decision. A note or
// decision without an itemId has nothing to name in the request, so it ends at the closing message
// like the remaining kinds.
QCoro::Task<> ProjectFilesContentModel::removeTimelineItem(ProjectCloudTimelineItem item)
{
    if (isMeetingRow(item)) {
        co_await removeTimelineMeeting(std::move(item));
        co_return;
    }
    const ProjectRowData project = currentProject();
    if (isFileKind(item.sourceType)) {
        auto removeFile = m_deps.services.removeFile;
        // Named, not a temporary inside co_await (GCC 12 destroys those twice).
        Operation operation = [removeFile, project, item](const ProjectsClient &client) {
            return removeFile(client, project, item.fileId, item.title);
        };
        co_await saveTimelineChange(u"Updating project timeline..."_s, u"File removed from project."_s,
                                    std::move(operation));
        co_return;
    }
    if ((item.sourceType == u"note"_s || item.sourceType == u"decision"_s) && !item.itemId.isEmpty()) {
        auto removeText = m_deps.services.removeTextItem;
        Operation operation = [removeText, project, item](const ProjectsClient &client) {
            return removeText(client, project, item.itemId);
        };
        co_await saveTimelineChange(u"Updating project timeline..."_s, u"Removed from the timeline."_s,
                                    std::move(operation));
        co_return;
    }
    setMessage(u"This item cannot be removed from here."_s);
}

QCoro::Task<> ProjectFilesContentModel::removeTimelineMeeting(ProjectCloudTimelineItem item)
{
    // Tested here as well as in saveTimelineChange, so that the message about a missing id cannot
    // replace the progress text of a running change.
    if (m_isSavingTimeline)
        co_return;
    const QString sessionId = item.sessionId.trimmed();
    if (sessionId.isEmpty()) {
        setMessage(u"Meeting id is missing."_s);
        co_return;
    }
    auto removeMeeting = m_deps.services.removeMeeting;
    const ProjectRowData project = currentProject();
    Operation operation = [removeMeeting, project, sessionId](const ProjectsClient &client) {
        return removeMeeting(client, project, sessionId);
    };
    // An empty callback, not a missing one: with none, saveTimelineChange would close the text
    // editor. The true asks for the sessions to be reloaded too.
    AfterSave after{true, [] {}};
    co_await saveTimelineChange(u"Removing meeting from project..."_s, u"Meeting removed from project."_s,
                                std::move(operation), std::move(after));
}

// Runs one timeline write at a time: progress text, sign-in step, request, reloads, closing steps.
// A QCoro task runs as soon as it is called, so nothing can come between the flag test and
// setSaving(true).
QCoro::Task<> ProjectFilesContentModel::saveTimelineChange(QString progressMessage, QString successMessage,
                                                           Operation operation, AfterSave after)
{
    if (m_isSavingTimeline)
        co_return;
    setSaving(true);
    setMessage(progressMessage);
    QPointer<ProjectFilesContentModel> self(this);
    QPointer<ProjectCloudStore> projects = m_deps.projects;
    // Null unless the change asked for it, which is what skips the session reload further down.
    QPointer<NativeSessionStore> sessions = after.reloadSessions ? m_deps.sessions : nullptr;
    const ProjectsClient client = this->client();
    co_await prepareFlow();
    // An exception comes back as done.error. The operation is a parameter of this coroutine, so
    // its captures live until the request has ended. insertTimelineFiles needs that, since its
    // operation is itself a coroutine that reads its captures after waits.
    const auto done = co_await Tasks::attempt(operation(client));
    // After a failure nothing is reloaded and the callback is not run, so an open editor or picker
    // keeps its content for another try.
    if (!done) {
        if (self) {
            setMessage(TovrinNativeCaptureAPI::friendly(done.error));
            setSaving(false);
        }
        co_return;
    }
    // The reloads use guarded store pointers and the local client, not the model, so they still
    // run when the model went away during the request.
    if (projects)
        co_await client.reload(*projects, true);
    if (sessions)
        co_await client.reloadSessions(*sessions, true);
    if (!self)
        co_return;
    if (after.saved)
        after.saved();
    else
        setShowTextEditor(false);
    // The text is set before the flag falls, so whoever reacts to the end of saving already finds
    // the final message.
    setMessage(successMessage);
    setSaving(false);
}

// Reads the picked files one after another and hands them on as one batch; no value means a
// cancelled pick. A bad file does not stop the rest: of three files with the second unreadable,
// read gets two entries and failures one. The errors stand alone as the message only if nothing
// could be read.
QCoro::Task<> ProjectFilesContentModel::handleTimelineFileImport(std::optional<QList<QUrl>> result)
{
    if (!result) {
        setMessage(u"File import cancelled."_s);
        co_return;
    }
    // The stored token only: reading starts at once.
    const ProjectsClient client = this->client();
    const QList<QUrl> files = result->mid(0, maxPickedFiles);
    QPointer<ProjectFilesContentModel> self(this);
    auto readFile = m_deps.services.readFile;
    QList<ChatAttachment> read;
    QStringList failures;
    // Raised once for the whole batch and lowered once after the loop. The early return inside the
    // loop needs no lowering, since the counter went with the model.
    setReadingFiles(+1);
    for (const QUrl &file : files) {
        const auto attachment = co_await Tasks::attempt(readFile(client, file, imageMaxSide));
        if (!self)
            co_return;
        if (attachment)
            read.append(*attachment.value);
        else
            failures.append(TovrinNativeCaptureAPI::friendly(attachment.error));
    }
    setReadingFiles(-1);
    if (read.isEmpty() && !failures.isEmpty()) {
        setMessage(failures.join(u' '));
        co_return;
    }
    co_await insertReadFiles(std::move(read), std::move(failures));
}

// Photos that yield no data or no image are skipped without an error text. If none is left, the
// empty list still goes on, and insertTimelineFiles reports it.
QCoro::Task<> ProjectFilesContentModel::handleTimelinePhotoImport(QList<QUrl> photos)
{
    // Taken once before the first wait, so photos of one batch share the stamp however long
    // reading takes.
    const QString stamp = photoStamp();
    const int handedOver = int(photos.size());
    const QList<QUrl> kept = photos.mid(0, maxPickedFiles);
    QPointer<ProjectFilesContentModel> self(this);
    auto photoData = m_deps.services.photoData;
    auto imageAttachment = m_deps.services.imageAttachment;
    QList<ChatAttachment> images;
    setReadingFiles(+1);
    for (int i = 0; i < kept.size(); ++i) {
        const auto data = co_await Tasks::attempt(photoData(kept.at(i)));
        if (!self)
            co_return;
        // Two things can be absent: the attempt may have failed, or it may have succeeded with an
        // empty optional. That is why the data is unwrapped twice below.
        if (!data || !data.value->has_value())
            continue;
        const auto image = co_await Tasks::attempt(imageAttachment(**data.value, photoName(stamp, i, handedOver),
                                                                   imageMaxSide));
        if (!self)
            co_return;
        if (image && image.value->has_value())
            images.append(**image.value);
    }
    setReadingFiles(-1);
    co_await insertReadFiles(std::move(images), {});
}

QCoro::Task<> ProjectFilesContentModel::insertReadFiles(QList<ChatAttachment> files, QStringList failures)
{
    // Files read while another change saves wait for it instead of being dropped. Nothing read
    // has nothing to wait for: it says so at once (a queued empty batch would start no save, and
    // the batches behind it would never go).
    if (m_isSavingTimeline && !files.isEmpty()) {
        m_waitingFiles.append({std::move(files), std::move(failures)});
        // The reading flow has already lowered its own count, so the waiting batch is counted
        // again to keep the tab busy.
        setReadingFiles(+1);
        co_return;
    }
    QPointer<ProjectFilesContentModel> self(this);
    co_await insertTimelineFiles(std::move(files));
    if (!self || failures.isEmpty())
        co_return;
    // The save has left its result in m_timelineMessage, and the read errors go behind it, as in
    // "Project timeline updated." followed by the sentence for the unreadable file. Empty parts
    // are taken out so that no stray space is joined in.
    QStringList parts{m_timelineMessage};
    parts.append(failures);
    parts.removeAll(QString());
    setMessage(parts.join(u' '));
}

// Stores the images first, then inserts everything in one request; files without image data are
// kept as they are. With notes.txt, b.jpg and c.jpg, where c.jpg cannot be stored, two attachments
// are inserted and the message names c.jpg.
QCoro::Task<> ProjectFilesContentModel::insertTimelineFiles(QList<ChatAttachment> files)
{
    if (files.isEmpty()) {
        setMessage(u"No readable project file was selected."_s);
        co_return;
    }
    const ProjectRowData project = currentProject();
    const int index = m_selectedInsertIndex;
    bool anyImage = false;
    for (const ChatAttachment &file : files)
        anyImage = anyImage || file.imageDataURL.has_value();
    // Shared, because the operation is moved away and fills the list during the save, while this
    // method reads it afterwards.
    auto unsaved = std::make_shared<QStringList>();
    auto saveImage = m_deps.services.saveProjectImage;
    auto insertFiles = m_deps.services.insertFiles;
    QPointer<ProjectFilesContentModel> self(this);
    Operation operation = [files, project, index, unsaved, saveImage,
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
                unsaved->append(file.name);
                lastError = stored.error;
            }
        }
        // Having nothing left to insert counts as a failed change. Throwing leads
        // saveTimelineChange into its error branch, with the last storing error as the message,
        // instead of sending an empty insert.
        if (kept.isEmpty()) {
            if (lastError)
                std::rethrow_exception(lastError);
            throw NativeAccountError::server(u"The image could not be saved."_s);
        }
        co_await insertFiles(client, project, kept, index);
    };
    co_await saveTimelineChange(anyImage ? u"Saving and reading images..."_s : u"Updating project timeline..."_s,
                                u"Project timeline updated."_s, std::move(operation));
    if (!self)
        co_return;
    // The literal must stay equal to the success text passed above. If the insert itself failed,
    // the message holds that error and is left alone.
    if (!unsaved->isEmpty() && m_timelineMessage == u"Project timeline updated."_s)
        setMessage(u"Added, except %1, which could not be saved."_s.arg(unsaved->join(u", "_s)));
}

// Text, kind and project are fixed when saving starts, so typing during the save does not alter
// the request. Blank text, spaces included, sends nothing and leaves the editor open.
QCoro::Task<> ProjectFilesContentModel::saveTextInsert()
{
    const QString text = m_textDraft.trimmed();
    if (text.isEmpty()) {
        setMessage(m_textInsertKind == TextInsertKind::Decision ? u"Decision text is required."_s
                                                                : u"Note text is required."_s);
        co_return;
    }
    // The body's "itemType".
    const QString kind = projectTimelineInsertKindRaw(m_textInsertKind == TextInsertKind::Decision
                                                          ? ProjectTimelineInsertKind::Decision
                                                          : ProjectTimelineInsertKind::Note);
    const ProjectRowData project = currentProject();
    auto insertText = m_deps.services.insertText;
    QPointer<ProjectFilesContentModel> self(this);
    const int fallbackIndex = m_selectedInsertIndex;
    Operation operation = [insertText, project, kind, text, self, fallbackIndex](const ProjectsClient &client) {
        // The position as it is when the request is built.
        const int index = self ? self->selectedInsertIndex() : fallbackIndex;
        return insertText(client, project, kind, index, text);
    };
    co_await saveTimelineChange(u"Updating project timeline..."_s, u"Project timeline updated."_s, std::move(operation));
}

void ProjectFilesContentModel::openRecord(const NativeSessionRecord &record)
{
    setMessage(QString());
    emit openSession(record.rowData(now()));
    emit openMeeting(record.id, record.title);
}

void ProjectFilesContentModel::openTimelineSession(const ProjectCloudTimelineItem &item)
{
    const QString sessionId = item.sessionId.trimmed();
    if (sessionId.isEmpty())
        return;
    if (const NativeSessionRecord *record = m_deps.sessions ? m_deps.sessions->session(sessionId) : nullptr) {
        openRecord(*record);
        return;
    }
    Tasks::launch(loadAndOpenTimelineSession(sessionId), this);
}

// Fallback for a meeting the store does not hold: a forced reload, then a second lookup under the
// same id.
QCoro::Task<> ProjectFilesContentModel::loadAndOpenTimelineSession(QString sessionId)
{
    if (m_isLoadingMeetings)
        co_return;
    setMessage(u"Opening meeting..."_s);
    QPointer<NativeSessionStore> sessions = m_deps.sessions;
    QString signIn = u"Sign in to open this meeting."_s;
    const bool loaded = co_await reloadSessions(true, std::move(signIn));
    if (!loaded)
        co_return;
    if (const NativeSessionRecord *record = sessions ? sessions->session(sessionId) : nullptr) {
        openRecord(*record);
        co_return;
    }
    setMessage(u"This meeting is not available in your saved sessions."_s);
}

// ---- Photo names ----------------------------------------------------------------------------------

QString ProjectFilesContentModel::photoName(const QString &stamp, int position, int handedOver)
{
    // The count is the one before the cut to maxPickedFiles, and position starts at 0. One photo
    // gets no number; three get (1), (2) and (3). If the second of them is unreadable, (1) and (3)
    // remain.
    if (handedOver == 1)
        return u"Photo %1.jpg"_s.arg(stamp);
    return u"Photo %1 (%2).jpg"_s.arg(stamp).arg(position + 1);
}

QString ProjectFilesContentModel::photoStamp() const
{
    return LocalizedDateFormat::format(now(), u"yMMMdjmm"_s, QLocale::system());
}
