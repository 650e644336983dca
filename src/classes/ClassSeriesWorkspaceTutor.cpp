/*
 * Keeps the lecture the tutor is on, the draft for it and the panel's tab, and feeds that
 * lecture's record to the materials panel. Target changes end in targetChanged, emitted after the
 * tab is set so that its slots see both in their new state.
 */
#include "classes/ClassSeriesWorkspaceTutor.h"

#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"

ClassSeriesWorkspaceTutor::ClassSeriesWorkspaceTutor(const Dependencies &deps, QObject *parent)
    : QObject(parent)
    , m_resources(deps.lectureResources)
    , m_panelTab(int(MacLecturePanelTab::Tutor))
{
    // Without lecture resources no materials panel is made, and updateMaterials() then returns at
    // once.
    if (deps.lectureResources) {
        MacLectureMaterialsPanelModel::Deps materials;
        materials.account = deps.account;
        materials.slides = deps.lectureMaterials;
        materials.notices = deps.notices;
        m_materials = new MacLectureMaterialsPanelModel(materials, NativeSessionRecord{}, this);
    }
    // A request to show the tutor's lecture's materials turns the panel to them.
    if (deps.notices)
        connect(deps.notices, &NotificationCenter::showLectureMaterials, this, [this](const QString &sessionId) {
            if (!sessionId.isEmpty() && sessionId == lectureId())
                setPanelTab(int(MacLecturePanelTab::Materials));
        });
}

void ClassSeriesWorkspaceTutor::setTarget(std::optional<ClassTutorTarget> target)
{
    m_target = std::move(target);
    if (m_target && m_target->opens)
        setPanelTab(int(MacLecturePanelTab::Tutor));
    emit targetChanged();
}

void ClassSeriesWorkspaceTutor::handUp(const NativeClassLecture *lecture, bool opens)
{
    if (!lecture) {
        m_target.reset();
    } else {
        ClassTutorTarget t;
        t.lectureId = lecture->record.id;
        t.session = lecture->record.rowData();
        // The draft travels only with a handover that opens the tutor; otherwise the target
        // carries an empty one.
        t.draft = opens ? m_draft : QString();
        t.opens = opens;
        m_target = t;
    }
    // A question handed to the tutor is shown in its chat.
    if (opens && m_target)
        setPanelTab(int(MacLecturePanelTab::Tutor));
    emit targetChanged();
}

// Refreshes the target's row data when its lecture changed; any other lecture is ignored. The
// draft is kept, and `opens` is false so that a refresh does not pass for a new request to open
// the tutor.
void ClassSeriesWorkspaceTutor::retitle(const NativeClassLecture &lecture)
{
    if (!m_target || m_target->lectureId != lecture.record.id)
        return;
    ClassTutorTarget t;
    t.lectureId = lecture.record.id;
    t.session = lecture.record.rowData();
    t.draft = m_target->draft;
    t.opens = false;
    m_target = t;
    emit targetChanged();
}

void ClassSeriesWorkspaceTutor::reset()
{
    m_draft.clear();
    m_target.reset();
    setPanelTab(int(MacLecturePanelTab::Tutor));
    emit targetChanged();
}

void ClassSeriesWorkspaceTutor::setPanelTab(int tab)
{
    if (tab == m_panelTab)
        return;
    m_panelTab = tab;
    emit panelTabChanged();
}

void ClassSeriesWorkspaceTutor::updateMaterials(const NativeClassSeriesResponse *shown)
{
    // The target must be set before this call, as it picks the lecture.
    if (!m_materials || !m_resources || !shown || !m_target || m_target->lectureId.isEmpty())
        return;
    for (const NativeClassLecture &l : shown->lectures) {
        if (l.record.id != m_target->lectureId)
            continue;
        m_materials->setResources(m_resources->model(l.record.id, l.record.ownerUserId));
        // An equal record is not set again, so repeated updates leave the panel's record alone.
        if (!(m_materials->record() == l.record))
            m_materials->setRecord(l.record);
        // The first lecture with the id is used. When none matches, the panel keeps what it had.
        return;
    }
}
