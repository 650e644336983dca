#pragma once

#include "backend/models/NativeLectureNotesJob.h"
#include "backend/models/NativeSessionRecord.h"
#include "classes/NativeLectureMaterial.h"
#include "platform/KeyedListModel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class NotificationCenter;

// The rules of one lecture's study page: which generation card shows, its texts, the sections
// and tasks of the material. The host sets the inputs and answers the request signals; the page
// never talks to the backend.
class LectureStudyViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The host of a lecture page makes its model.")

    // Inputs the host sets.
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY changed)
    Q_PROPERTY(QString savingActionID READ savingActionID NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString readOnlyMessage READ readOnlyMessage NOTIFY changed)
    Q_PROPERTY(QString progress READ progress NOTIFY changed)

    // What the page shows.
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
    Q_PROPERTY(bool hasSavedMaterial READ hasSavedMaterial NOTIFY changed)
    Q_PROPERTY(bool showsGenerationCard READ showsGenerationCard NOTIFY changed)
    Q_PROPERTY(bool showsNotesProgress READ showsNotesProgress NOTIFY changed)
    // "progress", "noNotes" or "prepare"
    Q_PROPERTY(QString cardKind READ cardKind NOTIFY changed)
    Q_PROPERTY(QString noNotesText READ noNotesText NOTIFY changed)
    Q_PROPERTY(QString prepareTitle READ prepareTitle NOTIFY changed)
    Q_PROPERTY(QString prepareText READ prepareText NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    // "needsTranscript", "generate" or "readOnly"
    Q_PROPERTY(QString actionLine READ actionLine NOTIFY changed)
    Q_PROPERTY(QString generateTitle READ generateTitle NOTIFY changed)
    Q_PROPERTY(bool generateEnabled READ generateEnabled NOTIFY changed)
    Q_PROPERTY(QString transcriptFacts READ transcriptFacts NOTIFY changed)
    // "notes", "partialNotes", "actions" or "" (nothing below the card)
    Q_PROPERTY(QString contentKind READ contentKind NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *sections READ sectionsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *actions READ actionsModel CONSTANT)

    // The lecture materials bar of the notes tab. Until the lecture's materials are read here
    // the file count is 0.
    Q_PROPERTY(bool showsMaterialsBar READ showsMaterialsBar NOTIFY changed)
    Q_PROPERTY(bool canManageMaterials READ canManageMaterials NOTIFY changed)
    Q_PROPERTY(int materialsFileCount READ materialsFileCount NOTIFY changed)
    Q_PROPERTY(QString materialsSubtitle READ materialsSubtitle NOTIFY changed)
    Q_PROPERTY(QString materialsButtonTitle READ materialsButtonTitle NOTIFY changed)

    // The running job's progress, for the progress card.
    Q_PROPERTY(int notesCompleted READ notesCompleted NOTIFY changed)
    Q_PROPERTY(int notesTotal READ notesTotal NOTIFY changed)
    Q_PROPERTY(QDateTime notesHeartbeatAt READ notesHeartbeatAt NOTIFY changed)
    Q_PROPERTY(QDateTime notesResumeAt READ notesResumeAt NOTIFY changed)

public:
    explicit LectureStudyViewModel(QObject *parent = nullptr);

    struct Inputs
    {
        std::optional<NativeSessionRecord> record;
        bool canEdit = false;
        bool isGenerating = false;
        QString savingActionID; // empty: none
        QString message;
        QString readOnlyMessage;
        bool materialIsStale = false;
        std::optional<QJsonObject> notesSoFar;
        QString progress;
        NativeLectureNotesProgress notesState;
        QString profileId; // the signed-in user's id; empty when signed out

        bool operator==(const Inputs &) const = default;
    };
    void setInputs(const Inputs &inputs);
    // Where the materials bar posts its request; none: the request goes nowhere.
    void setNotices(NotificationCenter *notices) { m_notices = notices; }
    const Inputs &inputs() const { return m_in; }

    QString tab() const { return m_tab; }
    void setTab(const QString &tab);

    bool canEdit() const { return m_in.canEdit; }
    bool isGenerating() const { return m_in.isGenerating; }
    QString savingActionID() const { return m_in.savingActionID; }
    QString message() const { return m_in.message; }
    QString readOnlyMessage() const { return m_in.readOnlyMessage; }
    QString progress() const { return m_in.progress; }

    bool hasRecord() const { return m_in.record.has_value(); }
    bool hasSavedMaterial() const;
    bool showsGenerationCard() const;
    bool showsNotesProgress() const;
    QString cardKind() const;
    QString noNotesText() const;
    QString prepareTitle() const;
    QString prepareText() const;
    QString lastError() const;
    QString actionLine() const;
    QString generateTitle() const;
    bool generateEnabled() const;
    QString transcriptFacts() const;
    QString contentKind() const;
    // The material shown: the saved one, else the notes written so far.
    NativeLectureMaterial material() const;

    int notesCompleted() const { return int(m_in.notesState.completed); }
    int notesTotal() const { return int(m_in.notesState.total); }
    QDateTime notesHeartbeatAt() const { return m_in.notesState.heartbeatAt.value_or(QDateTime()); }
    QDateTime notesResumeAt() const { return m_in.notesState.resumeAt.value_or(QDateTime()); }

    bool showsMaterialsBar() const { return contentKind() == QLatin1String("notes"); }
    // The user may add and remove this lecture's materials: the edit right and the materials'
    // own manager rule.
    bool canManageMaterials() const;
    int materialsFileCount() const { return 0; }
    QString materialsSubtitle() const { return materialsSubtitle(materialsFileCount()); }
    QString materialsButtonTitle() const { return materialsButtonTitle(materialsFileCount(), canManageMaterials()); }

    // "Slides and class notes" without files, else "1 file", "3 files".
    static QString materialsSubtitle(int fileCount);
    // "Add slides / PDF" for a manager without files, else "View materials".
    static QString materialsButtonTitle(int fileCount, bool canManage);
    // The materials' manager rule: the owner id, when there is one, is the user's; a record
    // without an owner is the user's own unless it is shared or carries a share status.
    static bool managesMaterials(const NativeSessionRecord &record, const QString &profileId);

    QAbstractItemModel *sectionsModel() { return &m_sections; }
    QAbstractItemModel *actionsModel() { return &m_actions; }

    // "12,345 words", or with two or more speakers "12,345 words · 3 speakers"; "" without words.
    static QString transcriptFacts(const NativeSessionRecord &record, const QLocale &locale);

    // The page's buttons.
    Q_INVOKABLE void generate();
    Q_INVOKABLE void toggle(const QString &actionId);
    Q_INVOKABLE void source(const QString &text);
    Q_INVOKABLE void ask(const QString &text);
    // The materials bar's open button: asks the session screen to show the lecture's materials.
    Q_INVOKABLE void showMaterials();

signals:
    void changed();
    void generateRequested();
    void toggleRequested(const NativeLectureMaterial::Action &action);
    void sourceRequested(const QString &text);
    void askRequested(const QString &text);

private:
    struct ActionRow
    {
        NativeLectureMaterial::Action action;
        bool saving = false;
        bool enabled = false;
        bool operator==(const ActionRow &) const = default;
    };
    void refreshLists();

    Inputs m_in;
    QString m_tab;
    NotificationCenter *m_notices = nullptr;
    KeyedListModel<NativeLectureMaterial::Section> m_sections;
    KeyedListModel<ActionRow> m_actions;
};
