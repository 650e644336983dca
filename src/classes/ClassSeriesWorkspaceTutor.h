#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "backend/stores/SessionRowData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

class AccountSession;
class LectureResourcesRegistry;
class MacLectureMaterials;
class MacLectureMaterialsPanelModel;
class NotificationCenter;

// The lecture the class tutor chat works on, with the question to put into its composer.
struct ClassTutorTarget
{
    QString lectureId;
    SessionRowData session;
    QString draft;
    bool opens = false;
    QUuid id = QUuid::createUuid();

    bool operator==(const ClassTutorTarget &) const = default;
    // The prefill request: only for a hand-over that opens the chat with a draft.
    std::optional<std::pair<QString, QUuid>> draftRequest() const
    {
        if (!opens || draft.isEmpty())
            return std::nullopt;
        return std::pair{draft, id};
    }
};

// The class tutor chat beside the class page: the lecture it works on, the question waiting for
// its composer, and the side panel around it (its face, and the materials of that lecture).
class ClassSeriesWorkspaceTutor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its tutor.")

    // The lecture the chat works on ("" for none).
    Q_PROPERTY(QString lectureId READ lectureId NOTIFY targetChanged)
    // The face of the lecture side panel around the chat (MacLecturePanel::Tab), and the
    // materials of the target's lecture on its other face (null without a materials registry).
    Q_PROPERTY(int panelTab READ panelTab WRITE setPanelTab NOTIFY panelTabChanged)
    Q_PROPERTY(MacLectureMaterialsPanelModel *materials READ materials CONSTANT)
    Q_MOC_INCLUDE("classes/MacLectureMaterialsPanelModel.h")

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        NotificationCenter *notices = nullptr;
        // Each lecture's materials model; without it the panel has no materials face.
        LectureResourcesRegistry *lectureResources = nullptr;
        MacLectureMaterials *lectureMaterials = nullptr;
    };

    explicit ClassSeriesWorkspaceTutor(const Dependencies &deps, QObject *parent = nullptr);

    const std::optional<ClassTutorTarget> &target() const { return m_target; }
    QString lectureId() const { return m_target ? m_target->lectureId : QString(); }
    // Puts a target in place as given.
    void setTarget(std::optional<ClassTutorTarget> target);
    // Points the chat at this lecture (none: no target). One that opens it carries the waiting
    // question and turns the panel to the chat.
    void handUp(const NativeClassLecture *lecture, bool opens);
    // The same lecture under its new title, without opening the chat.
    void retitle(const NativeClassLecture &lecture);
    void setDraft(const QString &draft) { m_draft = draft; }
    // No target, no question, the panel on the chat: a new class starts here.
    void reset();

    int panelTab() const { return m_panelTab; }
    void setPanelTab(int tab);
    MacLectureMaterialsPanelModel *materials() const { return m_materials; }
    // The materials face follows the target's lecture as the class shows it.
    void updateMaterials(const NativeClassSeriesResponse *shown);

signals:
    void targetChanged();
    void panelTabChanged();

private:
    QPointer<LectureResourcesRegistry> m_resources;
    std::optional<ClassTutorTarget> m_target;
    QString m_draft;
    int m_panelTab;
    MacLectureMaterialsPanelModel *m_materials = nullptr;
};
