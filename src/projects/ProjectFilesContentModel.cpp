/*
 * Holds the state and the actions of a project's files tab: timeline rows, meeting picker, sheets,
 * message line and the writes to the timeline. Rows and picker are derived from the stores and
 * rebuilt when a store, the project or the filter changes. Controls check the busy flags and
 * launch a coroutine; the timeline writes shown here end in saveTimelineChange, which lets one run
 * at a time, reloads the stores and sets the message. Picked files and photos go through m_import,
 * whose waiting batches are released when a save ends. Coroutines that outlive a wait check a
 * guarded pointer before touching the model.
 */
#include "projects/ProjectFilesContentModel.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/NativeCaptureError.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/ChatAttachmentReader.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "projects/ProjectScreenContext.h"
#include "projects/ProjectTimelineFileImport.h"
#include "projects/ProjectTimelineRows.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// Starts without account or stores and on the meetings filter. They are supplied later by
// setContext or the single setters, and until then the reads fall back to empty results.
ProjectFilesContentModel::ProjectFilesContentModel(QObject *parent)
    : ProjectFilesContentModel(Dependencies{}, ProjectRowData{}, ProjectLibraryFilter::Meetings, parent)
{
}

// Rows are keyed by their offset, which openEntry and askRemove also use as the index into the
// records. A key therefore names a position, not an item: the same item can have another key after
// a rebuild.
ProjectFilesContentModel::ProjectFilesContentModel(Dependencies deps, ProjectRowData project, ProjectLibraryFilter filter,
                                                   QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_project(std::move(project))
    , m_filter(filter)
    , m_rows([](const ProjectTimelineEntry &e) { return QString::number(e.offset); },
             {
                 {"offset", [](const ProjectTimelineEntry &e) { return QVariant(e.offset); }},
                 {"badge", [](const ProjectTimelineEntry &e) { return QVariant(e.item.badge); }},
                 {"title", [](const ProjectTimelineEntry &e) { return QVariant(e.item.title); }},
                 {"subtitle", [](const ProjectTimelineEntry &e) { return QVariant(e.item.subtitle); }},
                 {"detail", [](const ProjectTimelineEntry &e) { return QVariant(e.item.detail); }},
                 {"displayDetail", [](const ProjectTimelineEntry &e) { return QVariant(e.displayDetail); }},
                 {"isMeeting", [](const ProjectTimelineEntry &e) { return QVariant(e.isMeeting); }},
                 {"canRemove", [](const ProjectTimelineEntry &e) { return QVariant(e.canRemove); }},
                 {"imagePath", [](const ProjectTimelineEntry &e) { return QVariant(e.imagePath); }},
             })
{
    // The start folder for the photo chooser. The home folder stands in when the system names no
    // pictures folder or names one that does not exist.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QDir(pictures).exists())
        pictures = QDir::homePath();
    m_picturesFolder = pictures;
    // Must exist before any save can end, because setSaving uses m_import without a null test.
    m_import = std::make_unique<ProjectTimelineFileImport>(*this);
    // Comes before the first refreshPicker, which passes services.shortDate on to the picker.
    m_deps.services.fillDefaults(this);
    // A new search lists its meetings at once.
    connect(&m_picker, &ProjectMeetingPicker::queryChanged, this, &ProjectFilesContentModel::refreshPicker);
    connectStores();
    // The connections report later changes only, so what the stores already hold is read once
    // here.
    refreshRows();
    refreshPicker();
}

// Defined here because the owning pointer m_import needs the complete ProjectTimelineFileImport
// type to delete it, and this file includes its header.
ProjectFilesContentModel::~ProjectFilesContentModel() = default;

// ---- Dependencies ---------------------------------------------------------------------------------

void ProjectFilesContentModel::connectStores()
{
    // All old connections go before new ones are made. Otherwise a replaced store would still
    // refresh this model, and a change of one dependency would connect the unchanged ones a second
    // time.
    for (const QMetaObject::Connection &c : std::as_const(m_storeConnections))
        disconnect(c);
    m_storeConnections.clear();
    // A project change touches both lists: the rows come from the project, and the meetings on
    // offer are worked out against it.
    if (m_deps.projects) {
        m_storeConnections << connect(m_deps.projects, &ProjectCloudStore::projectsChanged, this, [this] {
            refreshRows();
            refreshPicker();
        });
    }
    if (m_deps.sessions)
        m_storeConnections << connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this,
                                      &ProjectFilesContentModel::refreshPicker);
    if (m_deps.account)
        m_storeConnections << connect(m_deps.account, &AccountSession::changed, this,
                                      &ProjectFilesContentModel::refreshRows);
}

// The rows are built with the user id, so another account can change them. The new pointer is
// stored first because connectStores and refreshRows read it from m_deps.
void ProjectFilesContentModel::setAccount(AccountSession *account)
{
    if (m_deps.account == account)
        return;
    m_deps.account = account;
    connectStores();
    refreshRows();
    emit dependenciesChanged();
}

// The store's row for this project takes the place of the given one in currentProject(), so rows
// and picker are both rebuilt before listeners are told.
void ProjectFilesContentModel::setProjectStore(ProjectCloudStore *store)
{
    if (m_deps.projects == store)
        return;
    m_deps.projects = store;
    connectStores();
    refreshRows();
    refreshPicker();
    emit dependenciesChanged();
}

// Sessions feed only the list of meetings on offer, so the timeline rows are left alone.
void ProjectFilesContentModel::setSessionStore(NativeSessionStore *store)
{
    if (m_deps.sessions == store)
        return;
    m_deps.sessions = store;
    connectStores();
    refreshPicker();
    emit dependenciesChanged();
}

// The given row supplies the id to look up and stands in while the store has no row with that id.
void ProjectFilesContentModel::setProject(const ProjectRowData &project)
{
    if (m_project == project)
        return;
    m_project = project;
    refreshRows();
    refreshPicker();
    emit projectChanged();
}

// The filter chooses among timeline rows only; the picker does not depend on it.
void ProjectFilesContentModel::setFilter(ProjectLibraryFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    refreshRows();
    emit filterChanged();
}

// Empty without an account, so callers need no null test.
QString ProjectFilesContentModel::userId() const
{
    return m_deps.account ? m_deps.account->userId() : QString();
}

QString ProjectFilesContentModel::userEmail() const
{
    return m_deps.account ? m_deps.account->userEmail() : QString();
}

// A clock given in the dependencies wins over the shared one, so the dates made in this model can
// be fixed from outside.
QDateTime ProjectFilesContentModel::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

// The context's client comes first; without a context one is built from the account. Flows take
// their copy before the first wait, so they can go on without the model.
ProjectsClient ProjectFilesContentModel::client() const
{
    return m_context ? m_context->client() : ProjectsClient(m_deps.account);
}

// Runs the optional bootstrap, then renews the sign-in if due; callers read the result as being
// signed in. A failed bootstrap is swallowed by attempt() and the renewal still decides. Members
// are read only before the first wait, so this coroutine can finish after the model has gone, and
// callers must check for that themselves.
QCoro::Task<bool> ProjectFilesContentModel::prepareFlow()
{
    const ProjectsClient projects = client();
    if (m_deps.bootstrap) {
        auto bootstrap = m_deps.bootstrap;
        co_await Tasks::attempt(bootstrap());
    }
    co_return co_await projects.renewIfDue();
}

// ---- Reads ----------------------------------------------------------------------------------------

bool ProjectFilesContentModel::isFileKind(const QString &sourceType)
{
    return ProjectTimelineRows::isFileKind(sourceType);
}

bool ProjectFilesContentModel::isMeetingRow(const ProjectCloudTimelineItem &item)
{
    return ProjectTimelineRows::isMeetingRow(item);
}

// Prefers the store's row with the same id, which reloads keep current, over the copy this model
// was given. Writes and rows both start from here, so they agree on the project.
ProjectRowData ProjectFilesContentModel::currentProject() const
{
    if (m_deps.projects) {
        for (const ProjectRowData &row : m_deps.projects->projects()) {
            if (row.id == m_project.id)
                return row;
        }
    }
    return m_project;
}

// Built anew for each call from the current project and user, so there is no cached state to
// invalidate.
ProjectTimelineRows ProjectFilesContentModel::timeline() const
{
    return ProjectTimelineRows(currentProject(), userId());
}

QList<ProjectCloudTimelineItem> ProjectFilesContentModel::timelineRows() const
{
    return timeline().items(m_filter);
}

bool ProjectFilesContentModel::canRemove(const ProjectCloudTimelineItem &item) const
{
    return timeline().canRemove(item);
}

QString ProjectFilesContentModel::imagePath(const ProjectCloudTimelineItem &item) const
{
    return timeline().imagePath(item);
}

QList<NativeSessionRecord> ProjectFilesContentModel::meetingsToAdd() const
{
    if (!m_deps.sessions)
        return {};
    return timeline().meetingsToAdd(m_deps.sessions->sessions());
}

// The cases cover the filter values without a default, so a compiler can warn when a value is
// added. The return after the switch serves a value outside the enum.
QString ProjectFilesContentModel::addButtonTitle() const
{
    switch (m_filter) {
    case ProjectLibraryFilter::All: return u"Add to project"_s;
    case ProjectLibraryFilter::Meetings: return u"Add meeting"_s;
    case ProjectLibraryFilter::Files: return u"Upload file"_s;
    }
    return {};
}

QString ProjectFilesContentModel::emptyText() const
{
    switch (m_filter) {
    case ProjectLibraryFilter::All: return u"Nothing here yet"_s;
    case ProjectLibraryFilter::Meetings: return u"No meetings yet"_s;
    case ProjectLibraryFilter::Files: return u"No files yet"_s;
    }
    return {};
}

// Must be called after every change to the project, user or filter, since the rows are a snapshot
// and not computed on reading.
void ProjectFilesContentModel::refreshRows()
{
    m_rows.setRecords(timeline().entries(m_filter));
}

// Tells listeners even if the list came out the same, because ticks and the empty text are read
// through the same signal.
void ProjectFilesContentModel::refreshPicker()
{
    m_picker.rebuild(meetingsToAdd(), now(), m_deps.services.shortDate);
    emit pickerChanged();
}

// ---- View state -----------------------------------------------------------------------------------

void ProjectFilesContentModel::setSheet(bool &shown, bool show)
{
    // Takes the flag itself by reference, so the four sheets share one test and one signal.
    // Listeners are not told which sheet changed.
    if (shown == show)
        return;
    shown = show;
    emit sheetsChanged();
}

void ProjectFilesContentModel::setShowInsertOptions(bool show)
{
    setSheet(m_showInsertOptions, show);
}

void ProjectFilesContentModel::setShowFileChoice(bool show)
{
    setSheet(m_showFileChoice, show);
}

void ProjectFilesContentModel::setShowTextEditor(bool show)
{
    setSheet(m_showTextEditor, show);
}

void ProjectFilesContentModel::setShowMeetingPicker(bool show)
{
    setSheet(m_showMeetingPicker, show);
}

void ProjectFilesContentModel::setTextDraft(const QString &draft)
{
    if (m_textDraft == draft)
        return;
    m_textDraft = draft;
    emit textDraftChanged();
}

// The text depends on whether a load is running, which is why setLoadingMeetings also emits
// pickerChanged.
QString ProjectFilesContentModel::pickerEmptyText() const
{
    return m_picker.emptyText(m_isLoadingMeetings);
}

// The question shown before a removal; empty when none is pending. A file titled Plan gives:
// "Plan" is removed from this project for everyone. A meeting gets the other wording, which says
// that it stays in Sessions.
QString ProjectFilesContentModel::pendingRemoveMessage() const
{
    if (!m_pendingRemove)
        return {};
    const QString quoted = u"\""_s + m_pendingRemove->title + u"\""_s;
    return isMeetingRow(*m_pendingRemove) ? quoted + u" leaves this project. The meeting itself stays in Sessions."_s
                                          : quoted + u" is removed from this project for everyone."_s;
}

void ProjectFilesContentModel::setSaving(bool saving)
{
    if (m_isSavingTimeline == saving)
        return;
    // Busy is compared before and after because saving is not its only cause. If a save ends while
    // files are still being read, the tab stays busy and isBusyChanged is not sent.
    const bool wasBusy = isBusy();
    m_isSavingTimeline = saving;
    emit isSavingTimelineChanged();
    if (wasBusy != isBusy())
        emit isBusyChanged();
    if (!saving && m_import->hasWaitingFiles()) {
        // The next read batch goes once this change has fully ended; the tab stays busy.
        QTimer::singleShot(0, this, [this] { m_import->sendNextWaitingFiles(); });
    }
}

// A counter and not a flag, because batches can overlap: two of them take it through 1, 2, 1, 0.
// With no save running, only the first and the last step send isBusyChanged. It cannot fall below
// zero.
void ProjectFilesContentModel::setReadingFiles(int delta)
{
    const bool wasBusy = isBusy();
    m_readingFiles = std::max(0, m_readingFiles + delta);
    if (wasBusy != isBusy())
        emit isBusyChanged();
}

void ProjectFilesContentModel::setLoadingMeetings(bool loading)
{
    if (m_isLoadingMeetings == loading)
        return;
    m_isLoadingMeetings = loading;
    emit isLoadingMeetingsChanged();
    emit pickerChanged();
}

void ProjectFilesContentModel::setMessage(const QString &message)
{
    if (m_timelineMessage == message)
        return;
    m_timelineMessage = message;
    emit timelineMessageChanged();
}

void ProjectFilesContentModel::setSelectedInsertIndex(int index)
{
    if (m_selectedInsertIndex == index)
        return;
    m_selectedInsertIndex = index;
    emit selectedInsertIndexChanged();
}

// ---- Controls -------------------------------------------------------------------------------------

void ProjectFilesContentModel::start()
{
    Tasks::launch(startAsync(), this);
}

// Shows cached projects and sessions before the unforced load asks for newer ones. The bootstrap
// runs first here and again in prepareFlow, so it has to stand being called twice.
QCoro::Task<> ProjectFilesContentModel::startAsync()
{
    QPointer<ProjectFilesContentModel> self(this);
    if (m_deps.bootstrap) {
        auto bootstrap = m_deps.bootstrap;
        co_await Tasks::attempt(bootstrap());
        if (!self)
            co_return;
    }
    const ProjectsClient projects = client();
    if (m_deps.projects)
        projects.restoreCached(*m_deps.projects);
    if (m_deps.sessions)
        projects.restoreCachedSessions(*m_deps.sessions);
    co_await loadMeetings(false);
}

void ProjectFilesContentModel::pressAddButton()
{
    if (isBusy())
        return;
    // The button always adds at position 0; openInsertOptions can be called with another position.
    setSelectedInsertIndex(0);
    switch (m_filter) {
    case ProjectLibraryFilter::All:
        openInsertOptions(0);
        break;
    case ProjectLibraryFilter::Meetings:
        openMeetingPicker();
        break;
    case ProjectLibraryFilter::Files:
        setShowFileChoice(true);
        break;
    }
}

void ProjectFilesContentModel::openInsertOptions(int index)
{
    if (isBusy())
        return;
    setSelectedInsertIndex(index);
    setMessage(QString());
    setShowInsertOptions(true);
}

// The menu's flag falls at once and the action follows after menuHandOverMs, so the next sheet
// does not open in the same step in which the menu closes.
void ProjectFilesContentModel::presentAfterInsertMenuDismiss(std::function<void()> action)
{
    setShowInsertOptions(false);
    m_deps.services.later(menuHandOverMs, std::move(action));
}

// The kind is set before the editor shows, and the draft is emptied here and not after a save. A
// draft whose save failed is therefore still there until the next insert begins.
void ProjectFilesContentModel::beginTextInsert(TextInsertKind kind)
{
    if (m_textInsertKind != kind) {
        m_textInsertKind = kind;
        emit textInsertKindChanged();
    }
    setTextDraft(QString());
    setShowTextEditor(true);
}

void ProjectFilesContentModel::openMeetingPicker()
{
    // A fresh picker: nothing chosen, no search, no old message.
    m_picker.clearSelection();
    setMessage(QString());
    m_picker.setQuery(QString());
    // Rebuilt explicitly because clearing the selection must show even when the search was already
    // empty and no query change is reported.
    refreshPicker();
    setShowMeetingPicker(true);
}

void ProjectFilesContentModel::chooseAddMeeting()
{
    presentAfterInsertMenuDismiss([this] { openMeetingPicker(); });
}

void ProjectFilesContentModel::chooseUploadFile()
{
    presentAfterInsertMenuDismiss([this] { setShowFileChoice(true); });
}

void ProjectFilesContentModel::chooseAddNote()
{
    presentAfterInsertMenuDismiss([this] { beginTextInsert(TextInsertKind::Note); });
}

void ProjectFilesContentModel::chooseAddDecision()
{
    presentAfterInsertMenuDismiss([this] { beginTextInsert(TextInsertKind::Decision); });
}

// The chooser answers later, perhaps after the model has gone, hence the guarded pointer. An empty
// list starts nothing, so no message appears.
void ProjectFilesContentModel::choosePhotoLibrary()
{
    setShowFileChoice(false);
    QPointer<ProjectFilesContentModel> self(this);
    m_deps.services.chooseFiles(ChatAttachmentReader::imageNameFilters(), u"Add"_s, m_picturesFolder,
                                [self](QList<QUrl> photos) {
                                    if (self && !photos.isEmpty())
                                        Tasks::launch(self->m_import->handleTimelinePhotoImport(photos), self);
                                });
}

// Same hand-over as for photos, but with the wider name filters and the file import, which reports
// errors per file.
void ProjectFilesContentModel::chooseFilesPanel()
{
    setShowFileChoice(false);
    QPointer<ProjectFilesContentModel> self(this);
    m_deps.services.chooseFiles(ChatAttachmentReader::nameFilters(), u"Add"_s, QString(), [self](QList<QUrl> files) {
        if (self && !files.isEmpty())
            Tasks::launch(self->m_import->handleTimelineFileImport(files), self);
    });
}

// Ticks are frozen during a save, because a successful one clears the selection and would take a
// new tick with it.
void ProjectFilesContentModel::toggleMeeting(const QString &sessionId)
{
    if (m_isSavingTimeline)
        return;
    m_picker.toggle(sessionId);
    refreshPicker();
}

// Forces the reload. Reading files does not block it, unlike addMeetings, which asks isBusy().
void ProjectFilesContentModel::refreshMeetings()
{
    if (m_isSavingTimeline || m_isLoadingMeetings)
        return;
    Tasks::launch(loadMeetings(true), this);
}

void ProjectFilesContentModel::addMeetings()
{
    if (isBusy() || m_picker.selection().isEmpty())
        return;
    Tasks::launch(addSelectedMeetings(), this);
}

// An offset from the view can be out of date, so it is checked against the current records. Rows
// that are not meetings do nothing.
void ProjectFilesContentModel::openEntry(int offset)
{
    const QList<ProjectTimelineEntry> &all = m_rows.records();
    if (offset < 0 || offset >= all.size())
        return;
    if (all.at(offset).isMeeting)
        openTimelineSession(all.at(offset).item);
}

void ProjectFilesContentModel::askRemove(int offset)
{
    const QList<ProjectTimelineEntry> &all = m_rows.records();
    if (isBusy() || offset < 0 || offset >= all.size() || !all.at(offset).canRemove)
        return;
    // Keeps a copy of the item and not its offset. If a reload moves the rows while the question
    // is open, the removal still goes to the item that was asked about.
    m_pendingRemove = all.at(offset).item;
    emit pendingRemoveChanged();
}

void ProjectFilesContentModel::confirmRemove()
{
    if (!m_pendingRemove)
        return;
    // Copied out before reset() destroys it. Since the pending item is cleared before the launch,
    // a second confirm finds nothing and returns.
    const ProjectCloudTimelineItem item = *m_pendingRemove;
    m_pendingRemove.reset();
    emit pendingRemoveChanged();
    Tasks::launch(removeTimelineItem(item), this);
}

// The same signal as for asking and confirming, so the question follows one property.
void ProjectFilesContentModel::cancelRemove()
{
    if (!m_pendingRemove)
        return;
    m_pendingRemove.reset();
    emit pendingRemoveChanged();
}

void ProjectFilesContentModel::saveText()
{
    if (isBusy())
        return;
    Tasks::launch(saveTextInsert(), this);
}

// The context is stored before the stores are set, so client() already uses it. A null context
// clears only the pointer: account and stores stay, and client() goes by the account again.
void ProjectFilesContentModel::setContext(ProjectScreenContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    if (!context)
        return;
    setAccount(context->account());
    setProjectStore(context->projects());
    setSessionStore(context->sessions());
}

// The files tab's flows: loading and picking meetings, the timeline writes and their reloads,
// files and photos read for the timeline, notes and decisions, opening a timeline meeting.
// ---- Flows ----------------------------------------------------------------------------------------

QCoro::Task<> ProjectFilesContentModel::loadMeetings(bool force)
{
    QString signIn = u"Sign in before adding meetings."_s;
    co_await reloadSessions(force, std::move(signIn));
}

// Shared by the picker and by opening a meeting, which differ in the sign-in text. The caller's
// text is used only when the sign-in step says no; a load already running returns false without
// touching the message.
QCoro::Task<bool> ProjectFilesContentModel::reloadSessions(bool force, QString signInMessage)
{
    if (m_isLoadingMeetings)
        co_return false;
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
    if (m_isLoadingMeetings)
        co_return false;
    // Raised only around the reload itself, so the picker does not show a load while the sign-in
    // is being renewed.
    setLoadingMeetings(true);
    if (sessions)
        co_await projects.reloadSessions(*sessions, force);
    if (!self)
        co_return false;
    setLoadingMeetings(false);
    co_return true;
}

// Only meetings that are both ticked and still on offer are sent, so one that joined the project
// in the meantime is not added again. If none is left, nothing is sent and no message is set.
QCoro::Task<> ProjectFilesContentModel::addSelectedMeetings()
{
    if (m_isSavingTimeline)
        co_return;
    QList<NativeSessionRecord> chosen;
    for (const NativeSessionRecord &session : meetingsToAdd()) {
        if (m_picker.selection().contains(session.id))
            chosen.append(session);
    }
    if (chosen.isEmpty())
        co_return;
    auto insertMeetings = m_deps.services.insertMeetings;
    QPointer<ProjectFilesContentModel> self(this);
    const ProjectRowData fallbackProject = currentProject();
    const int fallbackIndex = m_selectedInsertIndex;
    // Chosen meetings are copied and fixed, while project and position are read late. If the
    // project store reloads during the sign-in step, the request is built on its new row.
    Operation operation = [insertMeetings, chosen, self, fallbackProject, fallbackIndex](const ProjectsClient &client) {
        // The project and the position as they are when the request goes.
        const ProjectRowData project = self ? self->currentProject() : fallbackProject;
        const int index = self ? self->selectedInsertIndex() : fallbackIndex;
        return insertMeetings(client, project, chosen, index);
    };
    // Closes the picker and empties the selection, but only after success; after an error the
    // ticks remain.
    AfterSave after{true, [this] {
                         setShowMeetingPicker(false);
                         m_picker.clearSelection();
                         refreshPicker();
                     }};
    // One meeting gets its own sentence; three give "3 meetings added to project."
    QString success = chosen.size() == 1 ? u"Meeting added to project."_s
                                         : u"%1 meetings added to project."_s.arg(chosen.size());
    co_await saveTimelineChange(u"Adding meetings to project..."_s, std::move(success), std::move(operation),
                                std::move(after));
}

// The item comes by value because the coroutine goes on after waits, when the caller's copy may be
// gone. Each branch only builds its request; waiting, errors and reloads are left to
// saveTimelineChange.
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
    // The itemId is what the request names, so a text row without one falls through to the message
    // at the end.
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
    if (m_isSavingTimeline)
        co_return;
    // The id is trimmed before the test, so one made of spaces counts as missing and no request is
    // sent.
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
    // Removing a meeting has the sessions reloaded as well as the project. The callback does
    // nothing, but its presence keeps the text editor from being closed.
    AfterSave after{true, [] {}};
    co_await saveTimelineChange(u"Removing meeting from project..."_s, u"Meeting removed from project."_s,
                                std::move(operation), std::move(after));
}

// The one way to write to the timeline from this file. A call made while another change is saving
// returns without a message, so flows that must not lose work have to test the flag first.
QCoro::Task<> ProjectFilesContentModel::saveTimelineChange(QString progressMessage, QString successMessage,
                                                           Operation operation, AfterSave after)
{
    if (m_isSavingTimeline)
        co_return;
    setSaving(true);
    setMessage(progressMessage);
    QPointer<ProjectFilesContentModel> self(this);
    QPointer<ProjectCloudStore> projects = m_deps.projects;
    QPointer<NativeSessionStore> sessions = after.reloadSessions ? m_deps.sessions : nullptr;
    const ProjectsClient client = this->client();
    // The answer is not used: without a sign-in the request is still tried, and an error it gives
    // becomes the message.
    co_await prepareFlow();
    const auto done = co_await Tasks::attempt(operation(client));
    // The stores and open sheets stay as they were, so the user can try again. The flag must fall
    // on this path too, or later changes would be refused.
    if (!done) {
        if (self) {
            setMessage(TovrinNativeCaptureAPI::sentenceFor(done.error));
            setSaving(false);
        }
        co_return;
    }
    // The stores are brought up to date before the callback runs, so the picker rebuilt there
    // already works from the saved project.
    if (projects)
        co_await client.reload(*projects, true);
    if (sessions)
        co_await client.reloadSessions(*sessions, true);
    if (!self)
        co_return;
    // Changes without a callback close the text editor, which is how a saved note or decision
    // ends.
    if (after.saved)
        after.saved();
    else
        setShowTextEditor(false);
    setMessage(successMessage);
    // Last on purpose: this can queue the next waiting file batch, which must find the present
    // change complete.
    setSaving(false);
}

// ---- Files and photos -----------------------------------------------------------------------------

QCoro::Task<> ProjectFilesContentModel::saveTextInsert()
{
    // Leading and trailing blanks are not sent. The draft itself is left unchanged, so the editor
    // still shows it if the save fails.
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
    // The wanted position is read again after the sign-in step; text and kind are copies from the
    // moment of saving.
    Operation operation = [insertText, project, kind, text, self, fallbackIndex](const ProjectsClient &client) {
        // The position as it is when the request is built.
        const int index = self ? self->selectedInsertIndex() : fallbackIndex;
        return insertText(client, project, kind, index, text);
    };
    co_await saveTimelineChange(u"Updating project timeline..."_s, u"Project timeline updated."_s, std::move(operation));
}

// Clears the message, such as "Opening meeting...", then sends two signals for one opening: the
// row data first, then id and title.
void ProjectFilesContentModel::openRecord(const NativeSessionRecord &record)
{
    setMessage(QString());
    emit openSession(record.rowData(now()));
    emit openMeeting(record.id, record.title);
}

// A meeting already in the store opens within this call, without network or sign-in. Otherwise a
// flow is launched that loads it first; a row without a session id does nothing.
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

QCoro::Task<> ProjectFilesContentModel::loadAndOpenTimelineSession(QString sessionId)
{
    if (m_isLoadingMeetings)
        co_return;
    setMessage(u"Opening meeting..."_s);
    QPointer<NativeSessionStore> sessions = m_deps.sessions;
    QString signIn = u"Sign in to open this meeting."_s;
    const bool loaded = co_await reloadSessions(true, std::move(signIn));
    // True comes only after reloadSessions has found the model alive, so members may be used
    // below. When nobody is signed in, the sign-in text has already replaced the opening message.
    if (!loaded)
        co_return;
    if (const NativeSessionRecord *record = sessions ? sessions->session(sessionId) : nullptr) {
        openRecord(*record);
        co_return;
    }
    // Reached when the reload ran but the store still has no such session, or the store itself has
    // gone.
    setMessage(u"This meeting is not available in your saved sessions."_s);
}
