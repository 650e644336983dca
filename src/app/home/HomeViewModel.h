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
class HomeCapture;
class HomeNeedsAttention;
class MacClassLectures;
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

// The signed-in window's home screen: what it shows, read from the navigator's stack (the root
// page, the calendar, the tutor, the session or project pushed), and the home screen's requests
// that change it, each made through the navigator. It keeps no copy of where the user is; only
// the tutor's study, which the page the router's request opened reads while it stays.
class HomeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppTab::Value selectedTab READ selectedTab NOTIFY navigationChanged)
    Q_PROPERTY(QString linkedTab READ linkedTab NOTIFY navigationChanged)
    Q_PROPERTY(bool showMeetings READ showMeetings NOTIFY navigationChanged)
    Q_PROPERTY(bool showTutor READ showTutor NOTIFY navigationChanged)
    Q_PROPERTY(QVariant tutorStudy READ tutorStudyVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant selectedSession READ selectedSessionVariant NOTIFY navigationChanged)
    Q_PROPERTY(QVariant selectedProject READ selectedProjectVariant NOTIFY navigationChanged)
    Q_PROPERTY(ClassWorkspacePage::Value classPage READ classPage NOTIFY navigationChanged)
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
        TutorStudyRouter *tutorRouter = nullptr; // none: no tutor requests
        MacClassLectures *classes = nullptr;     // none: no class add requests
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

    AppTab::Value selectedTab() const;
    // "discussion" while a link to a discussion opened the page over the root (see
    // Navigator::opensOnDiscussion), else empty.
    QString linkedTab() const;
    bool showMeetings() const;
    bool showTutor() const;
    // The router's study, while the tutor page its request opened is on the stack.
    std::optional<TutorStudyRequest> tutorStudy() const;
    std::optional<SessionRowData> selectedSession() const;
    std::optional<ProjectRowData> selectedProject() const;
    // The class whose exam sheet is shown, and the lecture open in the class page (empty: none).
    std::optional<QString> examsProjectID() const;
    QString classLectureID() const;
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
    Navigator *navigator() const { return m_deps.navigator; }

    // ---- Opening (each through the navigator): the sidebar's, a link's and the tutor router's
    // road makes the destination the only page over the root page
    Q_INVOKABLE void select(AppTab::Value tab);
    Q_INVOKABLE void openCalendar();
    void openFromSidebar(const std::optional<SessionRowData> &session, const std::optional<ProjectRowData> &project);
    void openClassExams(const ProjectRowData &project);
    void openClassLecture(const ProjectRowData &project, const QString &lectureID);
    // Also posted to the sidebar's class store, where the class page takes it.
    void openClassAdd(const ProjectRowData &project, ClassMenuAction action);
    Q_INVOKABLE void closeDeleted(const QString &id);
    Q_INVOKABLE void openTutor();
    // A deep link's item and the tab it names.
    void openLinked(const std::optional<SessionRowData> &session, const std::optional<ProjectRowData> &project,
                    const QString &tab);

    // ---- The dashboard's, the capture's and the needs-attention list's road: pushed over the
    // current stack; false takes the page off
    void setShowMeetings(bool show);
    void setShowTutor(bool show);
    void setSelectedSession(const std::optional<SessionRowData> &row);
    void setSelectedProject(const std::optional<ProjectRowData> &row);
    // The class page shown moves to its exam sheet or back to its lectures, or to a lecture.
    void setClassPage(ClassWorkspacePage::Value page);
    void setClassLectureID(const QString &id);
    // For QML: by id, the row looked up in the stores (else a row of that id and title).
    Q_INVOKABLE void showSession(const QString &id, const QString &title = {});
    Q_INVOKABLE void showProject(const QString &id, const QString &title = {});
    Q_INVOKABLE void clearSelectedSession() { setSelectedSession(std::nullopt); }
    Q_INVOKABLE void clearSelectedProject() { setSelectedProject(std::nullopt); }
    // The tutor page's end action: the tutor page leaves; a tutor session ("tutor-" id) shown in
    // place of the session screen leaves with its page.
    Q_INVOKABLE void endTutor() { setShowTutor(false); }
    Q_INVOKABLE void endTutorSession() { setSelectedSession(std::nullopt); }

    // ---- Sign-in-required alert
    // Shows the alert; an empty message keeps the one shown last.
    Q_INVOKABLE void requireSignIn(const QString &message = {});
    // "Sign in": the settings panel's account page, presented by the navigator.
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

    QVariant tutorStudyVariant() const;
    QVariant selectedSessionVariant() const;
    QVariant selectedProjectVariant() const;
    QVariant openedSessionIDVariant() const;
    QVariant openedProjectIDVariant() const;
    QVariant openedClassExamsIDVariant() const;
    QVariant openedClassLectureIDVariant() const;

signals:
    void navigationChanged();
    void languageButtonChanged();
    void signInRequiredChanged();
    void isSyncingChanged();

private:
    void stackChanged();
    void takeTutorRequest();
    void sessionsChanged();
    void openAccount();
    // The page of the navigator's stack at index, or none for -1.
    std::optional<Destination> pageAt(qsizetype index) const;
    SessionRowData sessionRow(const QString &id, const QString &title) const;
    ProjectRowData projectRow(const QString &id, const QString &title, bool isClass) const;
    // The destination of a project row: a class's kind for a class.
    static Destination projectDestination(const ProjectRowData &row, const QString &tab = {});
    AccountGrant storedGrant() const;
    void launchSync();
    void connectPieces();

    Dependencies m_deps;
    // The router's study and the key of the tutor page its request opened (-1 while opening).
    std::optional<TutorStudyRequest> m_tutorStudy;
    int m_tutorStudyKey = -1;
    AppTab::Value m_shownTab = AppTab::Home;
    bool m_showSignInRequired = false;
    QString m_signInRequiredMessage = defaultSignInMessage;
    int m_syncs = 0;
};
