#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/ClassWorkspacePage.h"

#include "backend/projects/ProjectsClient.h"
#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacClassLectures.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "design/TranscriptTime.h"
#include "platform/Tasks.h"
#include "projects/ProjectMembersViewModel.h"
#include "services/TutorStudyRouter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>


// The page's commands and the class road behind them: reads, actions, adding, removing and
// uploading lectures.

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

// ---- Commands -------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::toggleAction(const QString &lectureId, const QString &actionId)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != lectureId)
            continue;
        for (const NativeLectureMaterial::Action &a : actionsOf(l.record))
            if (a.id == actionId)
                launch(load(QJsonObject{{u"action"_s, u"complete"_s},
                                        {u"sessionId"_s, lectureId},
                                        {u"actionId"_s, actionId},
                                        {u"done"_s, !a.done}}));
        return;
    }
}

void ClassSeriesWorkspaceModel::perform(const QString &action)
{
    if (const auto a = menuAction(action))
        perform(*a, true);
}

void ClassSeriesWorkspaceModel::perform(MenuAction action, bool fromMenu)
{
    switch (action) {
    case MenuAction::members:
        if (fromMenu)
            setShowMembers(true);
        return;
    case MenuAction::refresh:
        if (fromMenu)
            launch(load());
        return;
    case MenuAction::addLecture:
        if (canEdit())
            setShowLibrary(true);
        return;
    case MenuAction::recordLecture:
        if (canEdit())
            startLectureRecording();
        return;
    case MenuAction::uploadAudio:
        if (canEdit())
            chooseUpload();
        return;
    }
}

void ClassSeriesWorkspaceModel::appeared()
{
    launch(open());
}

void ClassSeriesWorkspaceModel::disappeared()
{
    emit playbackStopRequested();
    forgetShownClass();
}

void ClassSeriesWorkspaceModel::forgetShownClass()
{
    // Only this page's own class: another page may have appeared meanwhile.
    if (m_classes && !m_preview && m_classes->workspaceClassID() == m_project.id)
        m_classes->setWorkspaceClassID(std::nullopt);
}

void ClassSeriesWorkspaceModel::refresh()
{
    launch(load());
}

void ClassSeriesWorkspaceModel::retryPending()
{
    if (m_pendingCapture)
        launch(attach({m_pendingCapture->id}));
}

void ClassSeriesWorkspaceModel::addFromLibrary(const QString &sessionId)
{
    launch(attach({sessionId}));
}

void ClassSeriesWorkspaceModel::retryLibrary()
{
    launch(loadLibrary());
}

void ClassSeriesWorkspaceModel::askRemoveSelected()
{
    const NativeClassLecture *l = lecture();
    if (!l || !canRemove(*l) || m_busy)
        return;
    m_removeID = l->record.id;
    setShowRemove(true);
}

void ClassSeriesWorkspaceModel::confirmRemove()
{
    setShowRemove(false);
    if (m_removeID)
        launch(remove(*m_removeID));
}

void ClassSeriesWorkspaceModel::startLectureRecording()
{
    setMessage(QString());
    if (!m_deps.services.startRecording)
        return;
    const quint64 gen = m_generation;
    QPointer<ClassSeriesWorkspaceModel> self(this);
    m_deps.services.startRecording(
        m_project.id, ownerUserId(),
        [self, gen](const QString &sessionId) {
            if (self && self->current(gen))
                self->launch(self->recordedLectureJoined(sessionId));
        },
        [self, gen](bool started, bool startProblem) {
            if (!self || !self->current(gen))
                return;
            if (started)
                self->setMessage(recordingStarted);
            else if (startProblem)
                self->setMessage(recordingFailed);
        });
}

void ClassSeriesWorkspaceModel::chooseUpload()
{
    if (!m_deps.services.chooseFile)
        return;
    const quint64 gen = m_generation;
    QPointer<ClassSeriesWorkspaceModel> self(this);
    m_deps.services.chooseFile([self, gen](const QString &path) {
        if (self && self->current(gen) && !path.isEmpty())
            self->launch(self->upload(path));
    });
}

// ---- Operations -----------------------------------------------------------------------------

QCoro::Task<> ClassSeriesWorkspaceModel::open()
{
    if (!m_preview && m_classes)
        m_classes->setWorkspaceClassID(m_project.id);
    if (m_preview) {
        setResponse(*m_preview);
        setSelected(firstLectureId(*m_preview));
        emit changed();
        co_return;
    }
    if (m_pendingCapture) {
        QStringList ids;
        ids << m_pendingCapture->id;
        co_await attach(ids);
        co_return;
    }
    if (!m_response && m_deps.services.cached) {
        if (auto copy = m_deps.services.cached(m_project.id, ownerUserId())) {
            setResponse(std::move(copy));
            keepSelectionValid();
            emit changed();
        }
    }
    co_await load();
}

QCoro::Task<> ClassSeriesWorkspaceModel::load(std::optional<QJsonObject> action)
{
    if (m_busy || m_preview)
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    m_generating = action && action->value(u"action"_s) == QJsonValue(u"generate"_s);
    m_savingActionID.reset();
    if (action && action->value(u"actionId"_s).isString())
        m_savingActionID = action->value(u"actionId"_s).toString();
    setBusy(true);
    emit changed();

    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        const qint64 revision = shown() ? shown()->revision : 0;
        if (!m_deps.services.load)
            throw NativeCaptureError::invalidBackendURL();
        NativeClassSeriesResponse reply =
            co_await guard(m_deps.services.load(m_project.id, ownerUserId(), revision, action));
        if (!current(gen))
            co_return;
        setResponse(std::move(reply));
        keepSelectionValid();
        m_message.clear();
        emit changed();
        if (action) {
            co_await guard(refreshStores());
            if (!current(gen))
                co_return;
        }
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure)
        m_message = TovrinNativeCaptureAPI::friendly(failure);
    m_generating = false;
    m_savingActionID.reset();
    setBusy(false);
    emit changed();
}

QSet<QString> ClassSeriesWorkspaceModel::showAdding(const QStringList &sessionIds)
{
    QSet<QString> added;
    if (!m_response || !m_sessions)
        return added;
    QSet<QString> existing;
    for (const NativeClassLecture &l : m_response->lectures)
        existing.insert(l.record.id);
    const QString owner = ownerUserId();
    const QString me = profileId();
    const QString contributor = (!owner.isEmpty() && owner != me) ? me : QString();
    QList<NativeClassLecture> lectures = m_response->lectures;
    for (const QString &id : sessionIds) {
        if (existing.contains(id) || added.contains(id))
            continue;
        for (const NativeSessionRecord &r : m_sessions->sessions()) {
            if (r.id != id)
                continue;
            lectures.append({r, false, contributor});
            added.insert(id);
            break;
        }
    }
    if (!added.isEmpty()) {
        NativeClassSeriesResponse next = *m_response;
        next.lectures = lectures;
        setResponse(next);
        emit changed();
    }
    return added;
}

QCoro::Task<> ClassSeriesWorkspaceModel::attach(QStringList sessionIds)
{
    if (m_busy || !canEdit() || m_preview)
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setBusy(true);
    const QString first = sessionIds.value(0);
    const QSet<QString> added = showAdding(sessionIds);
    if (!added.isEmpty()) {
        m_showLibrary = false;
        setSelected(first);
        m_tab = studyNotes;
        m_message.clear();
        emit changed();
    }
    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        if (!m_deps.services.attach)
            throw NativeCaptureError::invalidBackendURL();
        co_await guard(m_deps.services.attach(sessionIds, m_project.id, ownerUserId()));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure) {
        // The class goes back to what it was before the attempt.
        if (!added.isEmpty() && m_response) {
            NativeClassSeriesResponse back = *m_response;
            back.lectures.removeIf([&](const NativeClassLecture &l) { return added.contains(l.record.id); });
            setResponse(back);
            if (added.contains(m_selected))
                setSelected(firstLectureId(back));
        }
        m_message = TovrinNativeCaptureAPI::friendly(failure);
        m_libraryError = m_message;
        setBusy(false);
        emit changed();
        co_return;
    }
    m_pendingCapture.reset();
    m_showLibrary = false;
    setSelected(first);
    m_tab = studyNotes;
    m_message.clear();
    emit changed();
    if (m_classes)
        m_classes->moved(QSet<QString>(sessionIds.cbegin(), sessionIds.cend()), m_project.id);
    // A failed read keeps the rows put in early until the next read.
    co_await guard(Tasks::attempt(readClass()));
    if (!current(gen))
        co_return;
    co_await guard(refreshStores());
    if (!current(gen))
        co_return;
    setBusy(false);
}

QCoro::Task<> ClassSeriesWorkspaceModel::remove(QString sessionId)
{
    if (m_busy || m_preview)
        co_return;
    const NativeClassSeriesResponse *c = shown();
    const NativeClassLecture *found = nullptr;
    if (c)
        for (const NativeClassLecture &l : c->lectures)
            if (l.record.id == sessionId)
                found = &l;
    if (found ? !canRemove(*found) : !canManage())
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        if (!m_deps.services.removeLecture)
            throw NativeCaptureError::invalidBackendURL();
        const QJsonObject reply =
            co_await guard(m_deps.services.removeLecture(m_project.id, ownerUserId(), sessionId));
        if (reply.value(u"removed"_s) != QJsonValue(true))
            throw NativeCaptureError::server(removalUnconfirmed);
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure) {
        m_message = TovrinNativeCaptureAPI::friendly(failure);
        setBusy(false);
        emit changed();
        co_return;
    }
    emit playbackStopRequested();
    setMessage(removedText);
    const auto read = co_await guard(Tasks::attempt(readClass()));
    if (!current(gen))
        co_return;
    if (!read) {
        m_message = TovrinNativeCaptureAPI::friendly(read.error);
        setBusy(false);
        emit changed();
        co_return;
    }
    co_await guard(refreshStores());
    if (!current(gen))
        co_return;
    setBusy(false);
}

QCoro::Task<> ClassSeriesWorkspaceModel::upload(QString path)
{
    if (m_busy || !canEdit() || m_preview)
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setBusy(true);
    std::optional<NativeCaptureResult> result;
    std::exception_ptr failure;
    try {
        const double duration =
            m_deps.services.mediaDurationMs ? co_await guard(m_deps.services.mediaDurationMs(path)) : 0.0;
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        if (!m_deps.services.completeUpload)
            throw NativeCaptureError::invalidBackendURL();
        const QString mime = m_deps.services.mimeType ? m_deps.services.mimeType(path)
                                                      : u"application/octet-stream"_s;
        // Halves round away from zero.
        const qint64 durationMs = std::llround(duration);
        result = co_await guard(
            m_deps.services.completeUpload(path, QFileInfo(path).fileName(), mime, durationMs));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure) {
        const auto captureError = Tasks::errorAs<NativeCaptureError>(failure);
        m_message = captureError && captureError->kind() == NativeCaptureError::Kind::queuedForUpload
            ? keptOnComputer
            : TovrinNativeCaptureAPI::friendly(failure);
        setBusy(false);
        emit changed();
        co_return;
    }
    if (m_sessions)
        m_sessions->upsertCapture(result->session, result->statusText());
    m_pendingCapture = result;
    setBusy(false);
    emit changed();
    QStringList ids;
    ids << result->id;
    co_await guard(attach(ids));
}

QCoro::Task<> ClassSeriesWorkspaceModel::recordedLectureJoined(QString sessionId)
{
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setMessage(QString());
    co_await guard(Tasks::attempt(readClass()));
    if (!current(gen))
        co_return;
    if (m_response && hasLectureWithId(*m_response, sessionId)) {
        setSelected(sessionId);
        m_tab = studyNotes;
        emit changed();
    }
    co_await guard(refreshStores());
}

QCoro::Task<> ClassSeriesWorkspaceModel::readClass()
{
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    if (!m_deps.services.load)
        throw NativeCaptureError::invalidBackendURL();
    NativeClassSeriesResponse reply =
        co_await guard(m_deps.services.load(m_project.id, ownerUserId(), 0, std::nullopt));
    if (!current(gen))
        co_return;
    setResponse(std::move(reply));
    keepSelectionValid();
    emit changed();
}

QCoro::Task<> ClassSeriesWorkspaceModel::refreshStores()
{
    Tasks::Guard guard(this);
    if (m_sessions) {
        const ProjectsClient client(m_account.data());
        co_await guard(client.reloadSessions(*m_sessions, true));
    }
    if (m_deps.services.reloadProjects)
        co_await guard(m_deps.services.reloadProjects());
}

QCoro::Task<> ClassSeriesWorkspaceModel::loadLibrary()
{
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    const auto session = co_await guard(Tasks::attempt(requireSession()));
    if (!current(gen))
        co_return;
    if (!session) {
        m_libraryError = TovrinNativeCaptureAPI::friendly(session.error);
        emit changed();
        co_return;
    }
    if (m_sessions) {
        const ProjectsClient client(m_account.data());
        co_await guard(client.reloadSessions(*m_sessions, true));
    }
    if (!current(gen))
        co_return;
    m_libraryError = m_sessions ? m_sessions->lastLoadError() : QString();
    emit changed();
}
