#pragma once

#include "backend/projects/ProjectsClient.h"

#include "design/TranscriptTime.h"
#include "projects/ProjectDetailTab.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimeZone>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class ProjectAsksStore;
class ProjectScreenContext;
class AccountSession;
class Navigator;
class NativeSessionStore;
class NotificationCenter;
class ProjectCloudStore;
class ProjectMembership;
class ProjectMembersViewModel;
class ProjectDiscussionViewModel;
class ProjectWeeklyWorkspaceViewModel;
class ProjectFilesContentModel;
class ProjectAskViewModel;
class SessionAskViewModel;
class NativeProjectContributionViewModel;
class ProjectInfoSheetModel;

// The screen of one project or class: the live row, the mode, the admin rule, the header's
// menus, the tab, the sheets' flags and the status alert; opening a project's sessions on top,
// refreshing the project, saving its content language and deleting it. Main thread only.
class ProjectDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for its page by the window that shows it.")
    Q_PROPERTY(QString projectId READ projectId CONSTANT)
    Q_PROPERTY(ProjectRowData project READ currentProject NOTIFY projectChanged)
    Q_PROPERTY(bool isClass READ isClass NOTIFY projectChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY projectChanged)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY projectChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY projectChanged)
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY projectChanged)
    Q_PROPERTY(QString shownIcon READ shownIcon NOTIFY projectChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY projectChanged)
    Q_PROPERTY(QString firstMemberInitials READ firstMemberInitials NOTIFY projectChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(bool onExamHints READ onExamHints NOTIFY classPageChanged)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY classPageChanged)
    Q_PROPERTY(bool showProjectInfo READ showProjectInfo WRITE setShowProjectInfo NOTIFY sheetsChanged)
    Q_PROPERTY(bool showProjectMembers READ showProjectMembers WRITE setShowProjectMembers NOTIFY sheetsChanged)
    Q_PROPERTY(bool showDeleteProjectConfirm READ showDeleteProjectConfirm WRITE setShowDeleteProjectConfirm
                   NOTIFY sheetsChanged)
    Q_PROPERTY(QString projectActionMessage READ projectActionMessage NOTIFY projectActionMessageChanged)
    Q_PROPERTY(QString classMenuAction READ classMenuAction WRITE setClassMenuAction NOTIFY classMenuActionChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY projectChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY projectChanged)
    Q_PROPERTY(QString deleteButton READ deleteButton NOTIFY projectChanged)
    Q_PROPERTY(QString optionsLabel READ optionsLabel NOTIFY projectChanged)
    Q_PROPERTY(ProjectInfoSheetModel *info READ info CONSTANT)
    Q_PROPERTY(QString ownerUserId READ ownerUserId NOTIFY projectChanged)
    // What the screen's tabs and sheets take: the account and the stores, in one.
    Q_PROPERTY(ProjectScreenContext *context READ context CONSTANT)
    Q_MOC_INCLUDE("projects/ProjectScreenContext.h")
    Q_MOC_INCLUDE("projects/ProjectInfoSheetModel.h")
    Q_MOC_INCLUDE("projects/ProjectMembersViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectDiscussionViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectWeeklyWorkspaceViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectFilesContentModel.h")
    Q_MOC_INCLUDE("projects/ProjectAskViewModel.h")
    Q_MOC_INCLUDE("chat/SessionAskViewModel.h")
    Q_MOC_INCLUDE("projects/NativeProjectContributionViewModel.h")

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        // The project endpoints; none: a client over `account`.
        ProjectsClient *client = nullptr;
        ProjectCloudStore *projects = nullptr;
        NativeSessionStore *sessions = nullptr;
        Navigator *navigator = nullptr;
        NotificationCenter *notices = nullptr;
        // The asks between teammates, for the tabs and sheets.
        ProjectAsksStore *asks = nullptr;
        // Leaving the project there closes the screen, whether or not the members sheet is open.
        ProjectMembership *membership = nullptr;
        // The account's start-up, once per account session.
        std::function<QCoro::Task<>()> bootstrap;
        // Records that the project was shown now.
        std::function<void(const QString &projectId)> markVisited;
        // Whether the class can take lectures now (loaded, with the right to edit).
        std::function<bool(const QString &projectId)> canAddLectures;
        // Reads the project's stored update date for the information sheet.
        std::function<std::optional<QDateTime>(const QString &text, const QTimeZone &zone)> readDate;
        // Waits the given milliseconds; a timer when empty.
        std::function<QCoro::Task<>(int ms)> pause;
    };

    // `tab` is a destination's tab ("discussion" opens the discussion, "exams" a class's exam hints).
    ProjectDetailViewModel(Dependencies deps, ProjectRowData project, const QString &tab, QObject *parent = nullptr);

    // The store's row with this id, else the row the screen was opened with.
    static ProjectRowData liveRow(const QList<ProjectRowData> &rows, const ProjectRowData &opened);
    // "ECG" for exactly "Q2 Launch"; "paperplane" for exactly "rocket".
    static QString shownTitle(const QString &title);
    static QString shownIcon(const QString &icon);
    static bool isAdmin(const ProjectRowData &row) { return row.cloud && row.cloud->viewerIsAdmin; }

    QString projectId() const { return m_opened.id; }
    ProjectRowData currentProject() const;
    bool isClass() const { return currentProject().isClass(); }
    bool isAdmin() const { return isAdmin(currentProject()); }
    bool signedIn() const;
    bool canInvite() const { return signedIn() && isAdmin(); }
    bool hasSnapshot() const { return currentProject().cloud.has_value(); }
    QString shownTitle() const { return shownTitle(currentProject().title); }
    QString shownIcon() const { return shownIcon(currentProject().icon); }
    int memberCount() const;
    QString firstMemberInitials() const;
    int selectedTab() const { return m_tab; }
    void setSelectedTab(int tab);
    QStringList tabTitles() const;
    bool onExamHints() const { return isClass() && m_examHints; }
    // The class page's choice between its lectures and the exam sheet.
    void setOnExamHints(bool examHints);
    QString backLabel() const { return onExamHints() ? QStringLiteral("Back to lectures") : QStringLiteral("Back to projects"); }
    bool showProjectInfo() const { return m_showInfo; }
    void setShowProjectInfo(bool show);
    bool showProjectMembers() const { return m_showMembers; }
    void setShowProjectMembers(bool show);
    bool showDeleteProjectConfirm() const { return m_showDelete; }
    void setShowDeleteProjectConfirm(bool show);
    QString projectActionMessage() const { return m_message; }
    QString classMenuAction() const { return m_classMenuAction; }
    void setClassMenuAction(const QString &action);
    QString deleteTitle() const;
    QString deleteMessage() const;
    QString deleteButton() const { return deleteButtonFor(isClass()); }
    static QString deleteButtonFor(bool isClass);
    ProjectInfoSheetModel *info() const { return m_info; }
    QString ownerUserId() const
    {
        const ProjectRowData row = currentProject();
        return row.cloud ? row.cloud->ownerUserId : QString();
    }
    ProjectScreenContext *context() const { return m_context; }
    QString optionsLabel() const { return isClass() ? QStringLiteral("Class options") : QStringLiteral("Project options"); }

    // The options menu as it is at this moment: {title, systemImage, action} entries, null for
    // a separator, {title, systemImage, children} for the submenu. `action` names what
    // runOption() does.
    Q_INVOKABLE QVariantList optionsItems() const;
    Q_INVOKABLE void runOption(const QString &action);

    // Every showing: the visit mark, then a forced refresh that belongs to that showing.
    Q_INVOKABLE void appeared();
    // Covered or gone: the showing's refresh takes no further step.
    Q_INVOKABLE void disappeared();
    // The header's back button: the lectures page from the exam hints, else leaves the screen.
    Q_INVOKABLE void back();
    // A child view's session row: pushed on top of the screen.
    Q_INVOKABLE void openSession(const QString &sessionId, const QString &title = {});
    // The weekly overview's meeting: found (reloading the list once when missing), then pushed;
    // at that time of its transcript when seconds is not negative.
    Q_INVOKABLE void openMeetingById(const QString &sessionId, double seconds = -1);
    // The delete confirmation's destructive button.
    Q_INVOKABLE void confirmDelete();
    // The information sheet's language choice.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    // The information sheet's delete entry: the sheet closes, the confirmation opens.
    Q_INVOKABLE void deleteFromInfo();
    // The alert was closed.
    Q_INVOKABLE void dismissAlert();
    // The members sheet's leave: the sheet closes and the screen goes.
    Q_INVOKABLE void leftProject();
    // The members sheet of this screen's project; its writes run on the screen's membership
    // owner, and leaving closes the screen. `owner` owns the result.
    Q_INVOKABLE ProjectMembersViewModel *members(QObject *owner) const;
    // The tabs' and the panel's view models, made from the screen's context; each follows the
    // screen's live project row, and a session it opens is pushed over the screen. `owner`
    // (the view that shows it) owns the result.
    Q_INVOKABLE ProjectDiscussionViewModel *discussion(QObject *owner);
    Q_INVOKABLE ProjectWeeklyWorkspaceViewModel *weeklyWorkspace(QObject *owner);
    // `filter` is a ProjectFilesContentModel::ProjectLibraryFilter.
    Q_INVOKABLE ProjectFilesContentModel *files(int filter, QObject *owner);
    Q_INVOKABLE ProjectAskViewModel *ask(QObject *owner);
    // The class tutor's chat about one lecture of the class `classProjectId` (a plain chat about
    // the lecture without a class id), starting with `draft`; made from the screen's account and
    // stores. An owner has one: asking again returns the chat it holds (a new lecture gets a new
    // panel, and with it a new chat).
    Q_INVOKABLE SessionAskViewModel *tutorChat(QObject *owner, const QString &classProjectId,
                                               const QString &lectureId, const QString &lectureTitle,
                                               const QString &draft);
    Q_INVOKABLE NativeProjectContributionViewModel *contributions(QObject *owner);

    QCoro::Task<> openMeeting(QString sessionId, std::optional<TranscriptJump> jump);
    QCoro::Task<> deleteProject();
    QCoro::Task<> refreshProjectFromCloud();
    QCoro::Task<> setProjectLanguage(QString code);
    // The jump the next pushed session uses when it is that session's.
    std::optional<TranscriptJump> selectedSessionJump() const { return m_jump; }

signals:
    void projectChanged();
    void selectedTabChanged();
    void classPageChanged();
    void sheetsChanged();
    void projectActionMessageChanged();
    void classMenuActionChanged();
    // The screen leaves the navigation stack (only its own page).
    void dismissRequested();

private:
    // The refresh; with a showing, it stops before its next step once that showing has ended.
    QCoro::Task<> refresh(QPointer<QObject> showing, bool bound);
    ProjectsClient client() const;
    void setMessage(const QString &message);
    void pushSession(const QString &sessionId, const QString &title);
    QCoro::Task<> pause(int ms);

    Dependencies m_deps;
    // Lives from a showing to its end; a refresh started by it checks it between its steps.
    QPointer<QObject> m_showing;
    QPointer<AccountSession> m_account;
    QPointer<ProjectCloudStore> m_projects;
    QPointer<NativeSessionStore> m_sessions;
    QPointer<Navigator> m_navigator;
    ProjectRowData m_opened;
    int m_tab = ProjectDetailTab::Brain;
    bool m_examHints = false;
    bool m_showInfo = false;
    bool m_showMembers = false;
    bool m_showDelete = false;
    QString m_message;
    QString m_classMenuAction;
    std::optional<TranscriptJump> m_jump;
    ProjectInfoSheetModel *m_info = nullptr;
    ProjectScreenContext *m_context = nullptr;
};
