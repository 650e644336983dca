#pragma once

#include "classes/ClassMenuAction.h"
#include "backend/api/AccountCalls.h"

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "design/TovrinIconLabel.h"
#include "navigation/Navigator.h"
#include "backend/projects/ProjectRecords.h"
#include "services/TutorStudyRequest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <optional>

class AccountSession;
class AppModel;
class HomeCapture;
class HomeNeedsAttention;
class MacClassLectures;
class Clock;
class NativeSessionStore;
class ProjectCloudStore;
class TutorStudyRouter;

// The page a class shows in the project screen.
namespace ClassWorkspacePage {
Q_NAMESPACE
QML_ELEMENT
enum Value { lectures, examHints };
Q_ENUM_NS(Value)
} // namespace ClassWorkspacePage

// What the signed-in window shows and every request that changes it. The detail side shows a
// root page (the tab) with at most one page of each of four kinds over it (calendar, tutor, one
// session, one project); the operations that open something from the sidebar, a link, the
// tutor router or a finished recording raise navigationEpoch, which rebuilds the stack with
// only the new destination; setting a selection directly pushes its page onto the current
// stack. The stack itself (its order and its pages' keys) is the navigator's alone: the model
// keeps the selection each page shows (the session's row, the class page's lecture, ...),
// answers the navigator's requests (it is the navigator's host while it lives) and writes each
// operation's stack back into it, so every screen keeps opening others through the navigator
// and the sidebar keeps reading what is shown from it. Without the window's navigator it makes
// one of its own.
class HomeViewModel : public QObject, public NavigationHost
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppTab::Value selectedTab READ selectedTab WRITE select NOTIFY navigationChanged)
    Q_PROPERTY(QString linkedTab READ linkedTab NOTIFY navigationChanged)
    Q_PROPERTY(bool showAccount READ showAccount WRITE setShowAccount NOTIFY showAccountChanged)
    Q_PROPERTY(bool showMeetings READ showMeetings WRITE setShowMeetings NOTIFY navigationChanged)
    Q_PROPERTY(bool showTutor READ showTutor WRITE setShowTutor NOTIFY navigationChanged)
    Q_PROPERTY(QVariant tutorStudy READ tutorStudyVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant selectedSession READ selectedSessionVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant selectedProject READ selectedProjectVariant NOTIFY navigationChanged)
    Q_PROPERTY(int navigationEpoch READ navigationEpoch NOTIFY navigationChanged)
    Q_PROPERTY(QVariant examsProjectID READ examsProjectIDVariant NOTIFY navigationChanged)
    Q_PROPERTY(QString classLectureID READ classLectureID WRITE setClassLectureID NOTIFY navigationChanged)
    Q_PROPERTY(ClassWorkspacePage::Value classPage READ classPage WRITE setClassPage NOTIFY navigationChanged)
    Q_PROPERTY(QVariant openedSessionID READ openedSessionIDVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant openedProjectID READ openedProjectIDVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant openedClassExamsID READ openedClassExamsIDVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant openedClassLectureID READ openedClassLectureIDVariant NOTIFY navigationChanged)
    Q_PROPERTY(bool showsLanguageButton READ showsLanguageButton NOTIFY languageButtonChanged)
    Q_PROPERTY(bool showSignInRequired READ showSignInRequired NOTIFY signInRequiredChanged)
    Q_PROPERTY(QString signInRequiredMessage READ signInRequiredMessage NOTIFY signInRequiredChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(HomeCapture *capture READ capture CONSTANT)
    Q_PROPERTY(HomeNeedsAttention *needsAttention READ needsAttention CONSTANT)

public:
    static inline const QString defaultSignInMessage = QStringLiteral("Sign in before recording or uploading audio.");

    struct Dependencies
    {
        Navigator *navigator = nullptr; // none: one of its own
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        ProjectCloudStore *projects = nullptr;
        AppModel *model = nullptr;             // none: no recordings to open
        TutorStudyRouter *tutorRouter = nullptr; // none: no tutor requests
        MacClassLectures *classes = nullptr;     // none: no class add requests
        const Clock *clock = nullptr;          // Clock::shared() when null
        // The account store's one-time start-up and its account refresh; nothing when empty.
        std::function<QCoro::Task<>()> bootstrapAccount;
        std::function<QCoro::Task<>()> refreshAccount;
        // The upcoming meetings: the device's copy for the account's grant, and a load; nothing
        // when empty.
        std::function<void(const AccountGrant &grant)> restoreMeetings;
        std::function<QCoro::Task<>(AccountGrant grant, bool force)> loadMeetings;
        // Records a visit to a session (the recent items); nothing when empty.
        std::function<void(const SessionRowData &row, const QDateTime &at)> markSessionVisit;
        // The capture status line lets go of a session that has finished; nothing when empty.
        std::function<void(const QList<NativeSessionRecord> &sessions)> clearFinishedCaptureStatus;
        // The capture entry and the needs-attention list; their requests to open a session or
        // project, the account or the sign-in alert come here. None: nothing of theirs.
        HomeCapture *capture = nullptr;
        HomeNeedsAttention *needsAttention = nullptr;
    };

    // For QML: the application's objects from AppServices.
    explicit HomeViewModel(QObject *parent = nullptr);
    HomeViewModel(Dependencies dependencies, AppTab::Value initialTab = AppTab::Home, QObject *parent = nullptr);
    ~HomeViewModel() override;

    AppTab::Value selectedTab() const { return m_selectedTab; }
    QString linkedTab() const { return m_linkedTab; }
    bool showAccount() const { return m_showAccount; }
    bool showMeetings() const { return m_showMeetings; }
    bool showTutor() const { return m_showTutor; }
    const std::optional<TutorStudyRequest> &tutorStudy() const { return m_tutorStudy; }
    const std::optional<SessionRowData> &selectedSession() const { return m_selectedSession; }
    const std::optional<ProjectRowData> &selectedProject() const { return m_selectedProject; }
    int navigationEpoch() const { return m_navigationEpoch; }
    const std::optional<QString> &examsProjectID() const { return m_examsProjectID; }
    QString classLectureID() const { return m_classLectureID; }
    ClassWorkspacePage::Value classPage() const;
    std::optional<QString> openedSessionID() const;
    std::optional<QString> openedProjectID() const;
    std::optional<QString> openedClassExamsID() const;
    std::optional<QString> openedClassLectureID() const;
    bool showsLanguageButton() const;
    bool showSignInRequired() const { return m_showSignInRequired; }
    QString signInRequiredMessage() const { return m_signInRequiredMessage; }
    bool isSyncing() const { return m_syncs > 0; }
    HomeCapture *capture() const { return m_deps.capture; }
    HomeNeedsAttention *needsAttention() const { return m_deps.needsAttention; }

    // ---- Navigation operations
    Q_INVOKABLE void select(AppTab::Value tab);
    Q_INVOKABLE void openCalendar();
    void openFromSidebar(const std::optional<SessionRowData> &session, const std::optional<ProjectRowData> &project);
    void openClassExams(const ProjectRowData &project);
    void openClassLecture(const ProjectRowData &project, const QString &lectureID);
    // Posted to the sidebar's class store, where the class page takes it.
    void openClassAdd(const ProjectRowData &project, ClassMenuAction action);
    Q_INVOKABLE void closeDeleted(const QString &id);
    Q_INVOKABLE void openTutor();
    void openStoppedRecording(const SessionRowData &row);
    // A deep link's item and the tab it names.
    void openLinked(const std::optional<SessionRowData> &session, const std::optional<ProjectRowData> &project,
                    const QString &tab);

    // ---- Direct assignments (pushed onto the current stack, the epoch stays)
    void setShowAccount(bool show);
    void setShowMeetings(bool show);
    void setShowTutor(bool show);
    void setSelectedSession(const std::optional<SessionRowData> &row);
    void setSelectedProject(const std::optional<ProjectRowData> &row);
    void setClassPage(ClassWorkspacePage::Value page);
    void setClassLectureID(const QString &id);
    // For QML: by id, the row looked up in the stores (else a row of that id and title).
    Q_INVOKABLE void showSession(const QString &id, const QString &title = {});
    Q_INVOKABLE void showProject(const QString &id, const QString &title = {});
    Q_INVOKABLE void clearSelectedSession() { setSelectedSession(std::nullopt); }
    Q_INVOKABLE void clearSelectedProject() { setSelectedProject(std::nullopt); }
    // The class page took the add request.
    // The tutor page's end action: the tutor destination leaves; a tutor session ("tutor-" id)
    // shown in place of the session screen leaves by clearing the selected session.
    Q_INVOKABLE void endTutor() { setShowTutor(false); }
    Q_INVOKABLE void endTutorSession() { setSelectedSession(std::nullopt); }

    // ---- Sign-in-required alert
    // Shows the alert; an empty message keeps the one shown last.
    Q_INVOKABLE void requireSignIn(const QString &message = {});
    // "Sign in": the settings panel's account page.
    Q_INVOKABLE void signInFromAlert();
    Q_INVOKABLE void dismissSignInRequired();

    // ---- Reactions
    // The view is shown: the cached lists, pending requests, then the sync.
    Q_INVOKABLE void appear();
    // The account store's sign-in state version changed.
    Q_INVOKABLE void accountStateChanged();
    // The user pulled to refresh, or a recording was saved.
    Q_INVOKABLE void refresh();
    // Brings the sessions, projects and meetings up to date for the account signed in now.
    QCoro::Task<> syncSessionsFromAccount();

    // ---- The navigator's requests
    bool hostOpen(const Destination &destination) override;
    bool hostOpenAtRoot(const Destination &destination) override;
    bool hostDismiss(int key) override;
    void hostReset() override;
    void hostRetarget(int key, const Destination &destination) override;

    QVariant tutorStudyVariant() const;
    QVariant selectedSessionVariant() const;
    QVariant selectedProjectVariant() const;
    QVariant examsProjectIDVariant() const;
    QVariant openedSessionIDVariant() const;
    QVariant openedProjectIDVariant() const;
    QVariant openedClassExamsIDVariant() const;
    QVariant openedClassLectureIDVariant() const;

signals:
    void navigationChanged();
    void showAccountChanged();
    void languageButtonChanged();
    void signInRequiredChanged();
    void isSyncingChanged();

private:
    // The kinds of page pushed over the root page, in the order an opening operation stacks them.
    enum class Field { meetings, tutor, session, project };

    // Runs an operation and writes the stack to the navigator: an operation that raised the
    // epoch rebuilds every page; otherwise each page keeps its key unless it was pushed anew.
    void apply(const std::function<void()> &change);
    void raiseEpoch() { ++m_navigationEpoch; }
    bool isSet(Field field) const;
    void clearField(Field field);
    // A field set directly: pushed on top (again, when it was already on the stack).
    void pushed(Field field);
    // A field cleared directly: its page goes, the others stay.
    void popped(Field field);
    bool classAlreadyShown(const ProjectRowData &project) const;
    void setLinkedTab(const QString &tab) { m_linkedTab = tab; }
    void takeTutorRequest();
    void takeRecordingToOpen();
    void sessionsChanged();
    // The tab's page at the bottom of the stack.
    Destination rootDestination() const;
    // The field a page of the stack shows (none for the root page's kinds), and the place of
    // that field's page in a stack.
    static std::optional<Field> fieldOf(const Destination &destination);
    static qsizetype indexOf(const QList<Navigator::Entry> &stack, Field field);
    int newKey();
    Destination destinationOf(Field field) const;
    SessionRowData sessionRow(const QString &id, const QString &title) const;
    ProjectRowData projectRow(const QString &id, const QString &title, bool isClass) const;
    AccountGrant storedGrant() const;
    void launchSync();
    void connectPieces();

    Dependencies m_deps;
    AppTab::Value m_selectedTab = AppTab::Home;
    QString m_linkedTab;
    bool m_showAccount = false;
    bool m_showMeetings = false;
    bool m_showTutor = false;
    std::optional<TutorStudyRequest> m_tutorStudy;
    int m_navigationEpoch = 0;
    std::optional<SessionRowData> m_selectedSession;
    // Where a session pushed by a link inside the app opens (its tab and time).
    std::optional<Destination> m_sessionJump;
    std::optional<ProjectRowData> m_selectedProject;
    std::optional<QString> m_examsProjectID;
    QString m_classLectureID;
    QString m_classLectureTitle;
    bool m_showSignInRequired = false;
    QString m_signInRequiredMessage = defaultSignInMessage;
    // While an operation runs: the navigator's stack as it will be written when it ends.
    QList<Navigator::Entry> m_writing;
    int m_syncs = 0;
    bool m_inApply = false;
};
