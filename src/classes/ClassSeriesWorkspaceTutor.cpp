#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/ClassWorkspacePage.h"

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


// The class tutor beside the page: its target lecture, its materials and the moments it opens.

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

// ---- Tutor ----------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::handTutorUp(bool opens)
{
    const NativeClassLecture *l = lecture();
    if (!l) {
        m_tutorTarget.reset();
    } else {
        ClassTutorTarget t;
        t.lectureId = l->record.id;
        t.session = l->record.rowData();
        t.draft = opens ? m_tutorDraft : QString();
        t.opens = opens;
        m_tutorTarget = t;
    }
    // A question handed to the tutor is shown in its chat.
    if (opens && m_tutorTarget)
        setClassPanelTab(int(MacLecturePanelTab::Tutor));
    emit tutorTargetChanged();
}

void ClassSeriesWorkspaceModel::setTutorTarget(std::optional<ClassTutorTarget> target)
{
    m_tutorTarget = std::move(target);
    if (m_tutorTarget && m_tutorTarget->opens)
        setClassPanelTab(int(MacLecturePanelTab::Tutor));
    emit tutorTargetChanged();
}

void ClassSeriesWorkspaceModel::setClassPanelTab(int tab)
{
    if (tab == m_classPanelTab)
        return;
    m_classPanelTab = tab;
    emit classPanelTabChanged();
}

void ClassSeriesWorkspaceModel::updateTutorMaterials()
{
    if (!m_tutorMaterials || !m_deps.lectureResources)
        return;
    const NativeClassSeriesResponse *c = shown();
    const QString id = tutorLectureId();
    if (!c || id.isEmpty())
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != id)
            continue;
        m_tutorMaterials->setResources(m_deps.lectureResources->model(l.record.id, l.record.ownerUserId));
        if (!(m_tutorMaterials->record() == l.record))
            m_tutorMaterials->setRecord(l.record);
        return;
    }
}

void ClassSeriesWorkspaceModel::retitleTutor()
{
    const NativeClassLecture *l = lecture();
    if (!l || !m_tutorTarget || m_tutorTarget->lectureId != l->record.id)
        return;
    ClassTutorTarget t;
    t.lectureId = l->record.id;
    t.session = l->record.rowData();
    t.draft = m_tutorTarget->draft;
    t.opens = false;
    m_tutorTarget = t;
    emit tutorTargetChanged();
}

void ClassSeriesWorkspaceModel::askTutor()
{
    if (!lecture()) {
        setMessage(u"Add a lecture to ask the class tutor."_s);
        return;
    }
    m_tutorDraft.clear();
    handTutorUp(true);
}

void ClassSeriesWorkspaceModel::learn(const QString &start)
{
    TutorStudyRouter &router = m_deps.tutor ? *m_deps.tutor : TutorStudyRouter::shared();
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::classSeries;
    request.targetID = m_project.id;
    request.ownerID = ownerUserId();
    request.title = m_project.title;
    request.mode = TutorStudyRequest::Mode::cram;
    request.start = start;
    router.setRequest(request);
}

void ClassSeriesWorkspaceModel::openMoment(const QString &lectureId, const QString &text)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != lectureId)
            continue;
        setShowingExams(false);
        setSelected(lectureId);
        m_sourceQuery = lectureSourceQuery(l.record, text);
        m_tab = transcriptTab;
        emit changed();
        return;
    }
}

void ClassSeriesWorkspaceModel::transcriptJumpRequested(const TranscriptJump &jump)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c || !hasLectureWithId(*c, jump.sessionId))
        return;
    setShowingExams(false);
    setSelected(jump.sessionId);
    m_sourceQuery.reset();
    m_transcriptJump = jump;
    m_tab = transcriptTab;
    emit changed();
}

void ClassSeriesWorkspaceModel::openLecture(const QString &sessionId)
{
    m_hostLecture = sessionId;
    const NativeClassSeriesResponse *c = shown();
    if (sessionId.isEmpty() || sessionId == m_selected || !c || !hasLectureWithId(*c, sessionId)) {
        // Before the class is shown the request is kept as the selection to open with.
        if (!c && !sessionId.isEmpty())
            m_selected = sessionId;
        return;
    }
    m_sourceQuery.reset();
    setSelected(sessionId);
    m_tab = studyNotes;
    emit changed();
}

void ClassSeriesWorkspaceModel::openOriginalSession()
{
    if (const NativeClassLecture *l = lecture())
        emit openSessionRequested(l->record.rowData());
}

QString ClassSeriesWorkspaceModel::lectureOwner(const QString &sessionId) const
{
    if (const NativeClassSeriesResponse *c = shown())
        for (const NativeClassLecture &l : c->lectures)
            if (l.record.id == sessionId)
                return l.record.ownerUserId;
    return {};
}

ProjectMembersViewModel *ClassSeriesWorkspaceModel::membersModel(QObject *owner)
{
    return m_deps.services.members ? m_deps.services.members(m_project, owner) : nullptr;
}
