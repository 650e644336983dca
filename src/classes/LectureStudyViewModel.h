#pragma once

#include "backend/models/NativeLectureNotesJob.h"
#include "backend/models/NativeSessionRecord.h"
#include "classes/LectureNotesModel.h"
#include "classes/LectureResourcesModel.h"
#include "backend/classes/NativeLectureMaterial.h"
#include "platform/KeyedListModel.h"
#include "services/TutorStudyRouter.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Clock;
class LectureResourcesRegistry;
class LectureStudyRegistry;
class LectureFlashcardsModel;
class LecturePracticeModel;
class NotificationCenter;

// The rules of one lecture's study page: which generation card shows, its texts, the notes tab's
// model, the tasks, exam hints and stressed topics of the material, and the page's view state
// (open sources, corrected marks, and the notes tab's open topics and search). The view state
// belongs to one identity, the lecture and the tab: another lecture or tab starts it afresh. The host sets the
// inputs and answers the request signals; the page never talks to the backend.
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
    Q_PROPERTY(CardKind cardKind READ cardKind NOTIFY changed)
    Q_PROPERTY(QString noNotesText READ noNotesText NOTIFY changed)
    Q_PROPERTY(QString prepareTitle READ prepareTitle NOTIFY changed)
    Q_PROPERTY(QString prepareText READ prepareText NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(ActionLine actionLine READ actionLine NOTIFY changed)
    Q_PROPERTY(QString generateTitle READ generateTitle NOTIFY changed)
    Q_PROPERTY(bool generateEnabled READ generateEnabled NOTIFY changed)
    Q_PROPERTY(QString transcriptFacts READ transcriptFacts NOTIFY changed)
    Q_PROPERTY(ContentKind contentKind READ contentKind NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *sections READ sectionsModel CONSTANT)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
    // Who the page's view state belongs to: the lecture's id, "-" and the tab.
    Q_PROPERTY(QString identity READ identity NOTIFY changed)
    // The shown material's "sourceFingerprint" text followed by its "generatedAt" text.
    Q_PROPERTY(QString freshnessKey READ freshnessKey NOTIFY changed)
    // The same key of the saved material only: the version practice and flashcards follow.
    Q_PROPERTY(QString notesVersion READ notesVersion NOTIFY changed)

    // The notes tab: its topics, search and slides, with its own view state. Each identity gets
    // a fresh one.
    Q_PROPERTY(LectureNotesModel *notes READ notes NOTIFY notesChanged)
    Q_MOC_INCLUDE("classes/LectureNotesModel.h")
    // The page's own view state: the open source blocks of the tasks and exam hints tabs, and
    // the topics marked as corrected by the server's check.
    Q_PROPERTY(QStringList openSources READ openSources NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList correctedTopics READ correctedTopics NOTIFY viewStateChanged)

    // The tasks tab. Rows: actionId, title, instructions, kind (capitalised), dueLine,
    // conflictLine, evidence, done, saving, toggleEnabled, accessibleName.
    Q_PROPERTY(QAbstractItemModel *actions READ actionsModel CONSTANT)
    // "2 open · 1 completed"; empty without tasks.
    Q_PROPERTY(QString actionsCountLine READ actionsCountLine NOTIFY changed)

    // The exam hints tab. Hint rows: hintId, title, body, question, preparation, quote,
    // evidence, section, showsSource. Review rows: hintId, quote, section. Topic rows: topicId,
    // title, point, quote (in curly quotes), section.
    Q_PROPERTY(QAbstractItemModel *examHints READ examHintsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *reviewHints READ reviewHintsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *stressedTopics READ stressedTopicsModel CONSTANT)
    Q_PROPERTY(QString hintsCountLine READ hintsCountLine NOTIFY changed)
    Q_PROPERTY(bool hasStressedTopics READ hasStressedTopics NOTIFY changed)
    Q_PROPERTY(bool showsHintsEmpty READ showsHintsEmpty NOTIFY changed)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY changed)
    Q_PROPERTY(QString reviewText READ reviewText NOTIFY changed)

    // The lecture materials bar of the notes tab, over the lecture's one materials model.
    Q_PROPERTY(bool showsMaterialsBar READ showsMaterialsBar NOTIFY changed)
    Q_PROPERTY(bool canManageMaterials READ canManageMaterials NOTIFY changed)
    Q_PROPERTY(LectureResourcesModel *resources READ resources NOTIFY changed)
    Q_MOC_INCLUDE("classes/LectureResourcesModel.h")
    Q_PROPERTY(QString materialsLoadKey READ materialsLoadKey NOTIFY changed)

    // The practice and flashcards tabs' models of the lecture; none on other tabs.
    Q_PROPERTY(LecturePracticeModel *practice READ practice NOTIFY changed)
    Q_MOC_INCLUDE("classes/LecturePracticeModel.h")
    Q_PROPERTY(LectureFlashcardsModel *flashcards READ flashcards NOTIFY changed)
    Q_MOC_INCLUDE("classes/LectureFlashcardsModel.h")

    // The running job's progress, for the progress card.
    Q_PROPERTY(int notesCompleted READ notesCompleted NOTIFY changed)
    Q_PROPERTY(int notesTotal READ notesTotal NOTIFY changed)
    Q_PROPERTY(QDateTime notesHeartbeatAt READ notesHeartbeatAt NOTIFY changed)
    Q_PROPERTY(QDateTime notesResumeAt READ notesResumeAt NOTIFY changed)

public:
    // Which generation card shows.
    enum class CardKind { Progress, NoNotes, Prepare };
    Q_ENUM(CardKind)
    // The line under the card: no transcript yet, the generate button, or the read-only line.
    enum class ActionLine { NeedsTranscript, Generate, ReadOnly };
    Q_ENUM(ActionLine)
    // What shows below the card (NoContent: nothing).
    enum class ContentKind { NoContent, Notes, PartialNotes, Actions, ExamHints, Practice, Flashcards };
    Q_ENUM(ContentKind)

    // How long a topic that changed while it was checked stays marked.
    static constexpr qint64 correctedMarkMs = 6'000;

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
    // Where the lecture's materials model comes from; none: the page has no materials.
    void setResourcesRegistry(LectureResourcesRegistry *registry);
    // Where the practice and flashcards models come from; none: those tabs stay empty.
    void setStudyRegistry(LectureStudyRegistry *registry);
    // Where the tutor buttons send their requests; none: the process-wide router.
    void setTutorRouter(TutorStudyRouter *router) { m_router = router; }
    // The current year of task dates; none: the shared clock.
    void setClock(Clock *clock) { m_clock = clock; }
    // Runs the function after the milliseconds on the main thread; a single-shot timer when unset.
    using Scheduler = std::function<void(qint64 ms, std::function<void()> run)>;
    void setScheduler(Scheduler schedule) { m_schedule = std::move(schedule); }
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
    CardKind cardKind() const;
    QString noNotesText() const;
    QString prepareTitle() const;
    QString prepareText() const;
    QString lastError() const;
    ActionLine actionLine() const;
    QString generateTitle() const;
    bool generateEnabled() const;
    QString transcriptFacts() const;
    ContentKind contentKind() const;
    // The material shown: the saved one, else the notes written so far.
    NativeLectureMaterial material() const;

    int notesCompleted() const { return int(m_in.notesState.completed); }
    int notesTotal() const { return int(m_in.notesState.total); }
    QDateTime notesHeartbeatAt() const { return m_in.notesState.heartbeatAt.value_or(QDateTime()); }
    QDateTime notesResumeAt() const { return m_in.notesState.resumeAt.value_or(QDateTime()); }

    bool showsMaterialsBar() const { return contentKind() == ContentKind::Notes; }
    // The user may add and remove this lecture's materials: the edit right and the materials'
    // own manager rule.
    bool canManageMaterials() const;
    LectureResourcesModel *resources() const { return m_resources; }
    LecturePracticeModel *practice() const;
    LectureFlashcardsModel *flashcards() const;
    QString materialsLoadKey() const;
    // The materials' manager rule: the owner id, when there is one, is the user's; a record
    // without an owner is the user's own unless it is shared or carries a share status.
    static bool managesMaterials(const NativeSessionRecord &record, const QString &profileId);

    QAbstractItemModel *sectionsModel() { return &m_sections; }
    QAbstractItemModel *actionsModel() { return &m_actions; }
    QAbstractItemModel *examHintsModel() { return &m_examHints; }
    QAbstractItemModel *reviewHintsModel() { return &m_reviewHints; }
    QAbstractItemModel *stressedTopicsModel() { return &m_stressed; }

    QString sessionId() const { return m_in.record ? m_in.record->id : QString(); }
    QString identity() const;
    QString freshnessKey() const;
    QString notesVersion() const;
    // The sections' keys: id, checking, title length and explanation length.
    QStringList topicKeys() const;

    LectureNotesModel *notes() const { return m_notes; }
    QStringList openSources() const { return sorted(m_openSources); }
    QStringList correctedTopics() const { return sorted(m_correctedTopics); }
    // Topic id to the text kept while the server was checking it.
    const QHash<QString, QString> &draftTopics() const { return m_draftTopics; }

    QString actionsCountLine() const;
    // The task's kind as the chip shows it: every word's first letter capitalised.
    static QString capitalizedKind(const QString &kind);

    // Explicit exam hints (not needing review) and the hints that need review.
    QList<NativeLectureMaterial::ExamHint> explicitHints() const;
    QList<NativeLectureMaterial::ExamHint> hintsNeedingReview() const;
    QString hintsCountLine() const;
    bool showsHintsEmpty() const;
    bool hasStressedTopics() const { return !material().stressedTopics().isEmpty(); }
    QString reviewTitle() const;
    QString reviewText() const;

    // Open or close one source block.
    Q_INVOKABLE void toggleSource(const QString &id);
    // The tutor buttons of the exam hints tab.
    Q_INVOKABLE void practiceHint(const QString &hintId);
    Q_INVOKABLE void learnStressedTopic(const QString &topicId);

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
    void viewStateChanged();
    void notesChanged();
    void generateRequested();
    void toggleRequested(const NativeLectureMaterial::Action &action);
    void sourceRequested(const QString &text);
    void askRequested(const QString &text);

private:
    struct ActionRow
    {
        NativeLectureMaterial::Action action;
        QString dueLine;
        QString conflictLine;
        bool saving = false;
        bool enabled = false;
        bool operator==(const ActionRow &) const = default;
    };
    // What the page's watchers compare against.
    struct Watched
    {
        QString freshness;
        QStringList topicKeys;
    };
    static QStringList sorted(const QSet<QString> &set);
    Watched watched() const;
    void resetViewState();
    void feedNotes();
    void noteCheckedTopics();
    void refreshLists();
    void refreshResources();
    bool togglesEnabled() const;
    void askTutor(const QString &start);

    Inputs m_in;
    QString m_tab;
    NotificationCenter *m_notices = nullptr;
    QPointer<LectureResourcesRegistry> m_registry;
    QPointer<LectureResourcesModel> m_resources;
    QPointer<LectureStudyRegistry> m_studyRegistry;
    QPointer<TutorStudyRouter> m_router;
    Clock *m_clock = nullptr;
    Scheduler m_schedule;

    // View state of the current identity.
    QString m_identity;
    quint64 m_viewGeneration = 0;
    Watched m_watched;
    QPointer<LectureNotesModel> m_notes;
    QSet<QString> m_openSources;
    QHash<QString, QString> m_draftTopics;
    QSet<QString> m_correctedTopics;

    KeyedListModel<NativeLectureMaterial::Section> m_sections;
    KeyedListModel<ActionRow> m_actions;
    KeyedListModel<NativeLectureMaterial::ExamHint> m_examHints;
    KeyedListModel<NativeLectureMaterial::ExamHint> m_reviewHints;
    // Topic ids may repeat: rows are keyed by their place.
    struct StressedRow
    {
        qsizetype index = 0;
        NativeLectureMaterial::StressedTopic topic;
        bool operator==(const StressedRow &) const = default;
    };
    KeyedListModel<StressedRow> m_stressed;
};
