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
class NativeProjectContributionViewModel;
class ProjectInfoSheetModel;

// The screen of one project: the live row, the admin rule, the header's menu, the tab, the
// sheets' flags and the status alert; opening a project's sessions on top, refreshing the
// project, saving its content language and deleting it. A screen that shows a project row its
// own way (a class) builds on one for the row, the sheets and the refresh. Main thread only.
class ProjectDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for its page by the window that shows it.")
    Q_PROPERTY(QString projectId READ projectId CONSTANT)
    Q_PROPERTY(ProjectRowData project READ currentProject NOTIFY projectChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY projectChanged)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY projectChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY projectChanged)
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY projectChanged)
    Q_PROPERTY(QString shownIcon READ shownIcon NOTIFY projectChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY projectChanged)
    Q_PROPERTY(QString firstMemberInitials READ firstMemberInitials NOTIFY projectChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(bool showProjectInfo READ showProjectInfo WRITE setShowProjectInfo NOTIFY sheetsChanged)
    Q_PROPERTY(bool showProjectMembers READ showProjectMembers WRITE setShowProjectMembers NOTIFY sheetsChanged)
    Q_PROPERTY(bool showDeleteProjectConfirm READ showDeleteProjectConfirm WRITE setShowDeleteProjectConfirm
                   NOTIFY sheetsChanged)
    Q_PROPERTY(QString projectActionMessage READ projectActionMessage NOTIFY projectActionMessageChanged)
    // The delete confirmation's texts.
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    Q_PROPERTY(QString deleteButton READ deleteButton CONSTANT)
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
        // Reads the project's stored update date for the information sheet.
        std::function<std::optional<QDateTime>(const QString &text, const QTimeZone &zone)> readDate;
        // Waits the given milliseconds; a timer when empty.
        std::function<QCoro::Task<>(int ms)> pause;
    };

    // `tab` is a destination's tab ("discussion" opens the discussion).
    ProjectDetailViewModel(Dependencies deps, ProjectRowData project, const QString &tab, QObject *parent = nullptr);

    // The store's row with this id, else the row the screen was opened with.
    static ProjectRowData liveRow(const QList<ProjectRowData> &rows, const ProjectRowData &opened);
    // "ECG" for exactly "Q2 Launch"; "paperplane" for exactly "rocket".
    static QString shownTitle(const QString &title);
    static QString shownIcon(const QString &icon);
    static bool isAdmin(const ProjectRowData &row) { return row.cloud && row.cloud->viewerIsAdmin; }

    QString projectId() const { return m_opened.id; }
    ProjectRowData currentProject() const;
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
    bool showProjectInfo() const { return m_showInfo; }
    void setShowProjectInfo(bool show);
    bool showProjectMembers() const { return m_showMembers; }
    void setShowProjectMembers(bool show);
    bool showDeleteProjectConfirm() const { return m_showDelete; }
    void setShowDeleteProjectConfirm(bool show);
    QString projectActionMessage() const { return m_message; }
    static QString deleteTitle() { return QStringLiteral("Delete this project?"); }
    static QString deleteMessage();
    static QString deleteButton() { return QStringLiteral("Delete project"); }
    ProjectInfoSheetModel *info() const { return m_info; }
    QString ownerUserId() const
    {
        const ProjectRowData row = currentProject();
        return row.cloud ? row.cloud->ownerUserId : QString();
    }
    ProjectScreenContext *context() const { return m_context; }

    // The options menu as it is at this moment: {title, systemImage, action} entries, null for
    // a separator, {title, systemImage, children} for the submenu. `action` names what
    // runOption() does.
    Q_INVOKABLE QVariantList optionsItems() const;
    Q_INVOKABLE void runOption(const QString &action);

    // Every showing: the visit mark, then a forced refresh that belongs to that showing.
    Q_INVOKABLE void appeared();
    // Covered or gone: the showing's refresh takes no further step.
    Q_INVOKABLE void disappeared();
    // The header's back button: leaves the screen.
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
    void sheetsChanged();
    void projectActionMessageChanged();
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
    bool m_showInfo = false;
    bool m_showMembers = false;
    bool m_showDelete = false;
    QString m_message;
    std::optional<TranscriptJump> m_jump;
    ProjectInfoSheetModel *m_info = nullptr;
    ProjectScreenContext *m_context = nullptr;
};
