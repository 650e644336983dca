/*
 * Collects the answer to one ask and sends it, or passes the ask on. open() copies the ask and the
 * possible next recipients; refresh() calls it once the ask id can be looked up. Picked files run
 * through chooseFiles(), add() and addFiles(), which upload them in turn, so send() hands over
 * files that are already uploaded. Sending and passing share m_busy: begin() sets it, and the
 * callbacks from finished() and failed() release it.
 */
#include "projects/ProjectAskReplySheetModel.h"

#include "backend/AccountSession.h"
#include "platform/FileChooser.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"

#include <QFileInfo>

ProjectAskReplySheetModel::ProjectAskReplySheetModel(QObject *parent)
    : TeammateAskViewBase(parent),
      m_files([](const ProjectAskFileRow &r) { return r.path; },
              {{"path", [](const ProjectAskFileRow &r) { return QVariant(r.path); }},
               {"name", [](const ProjectAskFileRow &r) { return QVariant(r.name); }},
               {"sizeLabel", [](const ProjectAskFileRow &r) { return QVariant(r.sizeLabel); }}})
{
}

void ProjectAskReplySheetModel::setAskId(const QString &id)
{
    if (m_askId == id)
        return;
    m_askId = id;
    // With the old copy left in place, refresh() would return early and keep showing the previous
    // ask under the new id.
    m_ask.reset();
    notifyView();
}

void ProjectAskReplySheetModel::open(const ProjectAsk &ask, const QList<ProjectAskMember> &members)
{
    m_askId = ask.id;
    m_ask = ask;
    QList<ProjectAskMember> others;
    for (const ProjectAskMember &m : members) {
        // Leaves out the viewer and the requester, so pass() cannot pick them. The requester is
        // matched by email in any letter case, or by exact name.
        if (m.isYou || m.email.toLower() == ask.from.email.toLower() || m.name == ask.from.name)
            continue;
        others.append(m);
    }
    m_others.setRecords(others);
    // m_ask is set by now, so a refresh() during this notification returns at once instead of
    // calling open() again.
    notifyView();
}

void ProjectAskReplySheetModel::refresh()
{
    // An opened ask stays as it was when the store changes. Until then each refresh tries again,
    // which covers an id set before the store has the ask.
    if (m_ask || m_askId.isEmpty())
        return;
    if (const auto ask = lookUp(m_askId))
        open(*ask, askableMembers());
}

QString ProjectAskReplySheetModel::requesterLine() const
{
    return m_ask ? m_ask->from.name + QStringLiteral(" asked \u00b7 ") + m_ask->title : QString();
}

QString ProjectAskReplySheetModel::request() const
{
    return m_ask ? m_ask->request : QString();
}

QString ProjectAskReplySheetModel::deliverable() const
{
    return m_ask ? m_ask->deliverable : QString();
}

QString ProjectAskReplySheetModel::sourcesLine() const
{
    return m_ask ? m_ask->sourcesLine() : QString();
}

void ProjectAskReplySheetModel::setNotes(const QString &text)
{
    if (m_notes == text)
        return;
    m_notes = text;
    emit fieldsChanged();
}

void ProjectAskReplySheetModel::setLinks(const QString &text)
{
    if (m_links == text)
        return;
    m_links = text;
    emit fieldsChanged();
}

bool ProjectAskReplySheetModel::canSend() const
{
    // Blank text does not count: notes of two spaces alone cannot be sent, but with one file they
    // can. A running upload blocks sending because its file is not in m_fileList yet.
    return m_ask && m_busy == Action::None && m_uploading.isEmpty()
        && (!m_notes.trimmed().isEmpty() || !m_links.trimmed().isEmpty() || !m_fileList.isEmpty());
}

bool ProjectAskReplySheetModel::canAdd() const
{
    return m_fileList.size() < fileLimit && m_uploading.isEmpty();
}

QString ProjectAskReplySheetModel::addTitle() const
{
    if (!m_uploading.isEmpty())
        return QStringLiteral("Adding ") + m_uploading + QStringLiteral("\u2026");
    return QStringLiteral("Add file");
}

QString ProjectAskReplySheetModel::hint() const
{
    return QStringLiteral("PDF, Word, PowerPoint or image, up to 5 MB, ") + QString::number(fileLimit)
         + QStringLiteral(" files");
}

QStringList ProjectAskReplySheetModel::nameFilters() const
{
    return ProjectAskAPI::fileNameFilters();
}

void ProjectAskReplySheetModel::setFiles(QList<ProjectAskFile> files)
{
    // m_fileList is written only here, together with its rows, so the files shown are the ones
    // send() hands over.
    m_fileList = std::move(files);
    QList<ProjectAskFileRow> rows;
    for (const ProjectAskFile &f : m_fileList)
        rows.append({f.path, f.name, f.sizeLabel()});
    m_files.setRecords(rows);
    emit fieldsChanged();
}

void ProjectAskReplySheetModel::chooseFiles()
{
    if (!canAdd())
        return;
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::OpenFiles;
    request.title = QStringLiteral("Add file");
    request.nameFilters = nameFilters();
    // The dialog may outlast the sheet; the guarded pointer turns a late choice into nothing.
    QPointer<ProjectAskReplySheetModel> self = this;
    FileChooser::choose(request, [self](QList<QUrl> urls) {
        if (self && !urls.isEmpty())
            self->add(urls);
    });
}

void ProjectAskReplySheetModel::add(const QList<QUrl> &urls)
{
    if (!m_uploading.isEmpty())
        return;
    Tasks::launch(addFiles(urls), this);
}

// Static and with arguments by value, so a running upload does not reach into the model. A missing
// store becomes an error that addFiles() shows.
QCoro::Task<ProjectAskFile> ProjectAskReplySheetModel::upload(QPointer<ProjectAsksStore> asks, ProjectRowData project,
                                                              QString askId, QString path)
{
    if (!asks)
        throw TovrinError(QStringLiteral("The ask could not be sent. Please try again."));
    co_return co_await asks->upload(std::move(project), std::move(askId), std::move(path));
}

QCoro::Task<> ProjectAskReplySheetModel::addFiles(QList<QUrl> urls)
{
    if (!m_ask)
        co_return;
    Tasks::Guard guard(this);
    // Read once, so the whole batch uploads under the ask that was open when it began.
    const QString askId = m_ask->id;
    m_error.clear();
    emit fieldsChanged();
    for (const QUrl &url : urls) {
        // Tested per file because the list grows in the loop. With two files present and three
        // picked, the first is uploaded, the second sets the error, and the third is not tried.
        if (m_fileList.size() > fileLimit - 1) {
            m_error = QStringLiteral("Up to ") + QString::number(fileLimit) + QStringLiteral(" files per reply.");
            break;
        }
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        m_uploading = QFileInfo(path).fileName();
        emit fieldsChanged();
        const auto uploaded = co_await guard(Tasks::attempt(upload(m_asks, project(), askId, path)));
        if (uploaded) {
            QList<ProjectAskFile> files = m_fileList;
            files.append(*uploaded.value);
            setFiles(files);
        } else {
            // A failed file takes up no place and does not end the batch; a later failure replaces
            // this message.
            m_error = Tasks::messageFor(uploaded.error);
            emit fieldsChanged();
        }
    }
    m_uploading.clear();
    emit fieldsChanged();
}

void ProjectAskReplySheetModel::removeFile(const QString &path)
{
    QList<ProjectAskFile> files = m_fileList;
    files.removeIf([&path](const ProjectAskFile &f) { return f.path == path; });
    setFiles(files);
}

void ProjectAskReplySheetModel::send()
{
    if (!canSend() || !m_asks)
        return;
    const QString notice = QStringLiteral("Reply sent to ") + m_ask->from.name + QLatin1Char('.');
    // The files went up as they were picked: the store's reply sends them with the texts.
    const ProjectAsksStore::ReplyDraft draft{m_ask->id, m_notes, m_links, {}, m_fileList};
    // Must come before the store call: a second send() then finds m_busy set, and a callback that
    // runs at once is not overwritten.
    begin(Action::Reply);
    m_asks->reply(project(), draft, this, finished(notice), failed());
}

void ProjectAskReplySheetModel::pass(const QString &memberId)
{
    if (!m_ask)
        return;
    for (const ProjectAskMember &m : m_others.records()) {
        if (m.id() != memberId)
            continue;
        run(Action::Pass, ProjectAskAPI::passBody(m_ask->id, m),
            QStringLiteral("Passed on to ") + m.name + QLatin1Char('.'));
        return;
    }
}

void ProjectAskReplySheetModel::run(Action action, const QJsonObject &body, const QString &notice)
{
    // pass() does not look at m_busy itself; a pass during a reply or another pass stops here.
    if (m_busy != Action::None || !m_ask || !m_asks)
        return;
    begin(action);
    m_asks->perform(project(), {body}, this, finished(notice), failed());
}

void ProjectAskReplySheetModel::begin(Action action)
{
    m_busy = action;
    m_error.clear();
    emit fieldsChanged();
}

std::function<void(const ProjectAsk &)> ProjectAskReplySheetModel::finished(const QString &notice)
{
    QPointer<ProjectAskReplySheetModel> self(this);
    return [self, notice](const ProjectAsk &) {
        emit self->dismiss();
        if (self)
            emit self->done(notice);
        // Released last, so canSend() stays false while the handlers of dismiss() and done() run.
        if (self) {
            self->m_busy = Action::None;
            emit self->fieldsChanged();
        }
    };
}

// Leaves notes, links and uploaded files in place, so the user can send again without entering
// them anew.
std::function<void(const QString &)> ProjectAskReplySheetModel::failed()
{
    QPointer<ProjectAskReplySheetModel> self(this);
    return [self](const QString &message) {
        self->m_error = message;
        self->m_busy = Action::None;
        emit self->fieldsChanged();
    };
}
