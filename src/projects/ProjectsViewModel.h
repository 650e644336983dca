#pragma once

#include "backend/projects/ProjectsClient.h"

#include "projects/ProjectCreateFlow.h"
#include "backend/projects/ProjectRecords.h"
#include "projects/ProjectsBrowserModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class Navigator;
class ProjectCloudStore;

// The projects page, as the home screen's Projects tab or pushed from the sessions page: the
// busy flag and status text over the store's list, keeping the list current (the cached rows
// first, then a read once the account is settled), opening a project and creating one.
// Main thread only.
class ProjectsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for its page by the window that shows it.")
    Q_PROPERTY(bool isRootTab READ isRootTab CONSTANT)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(ProjectsBrowserModel *browser READ browser CONSTANT)
    Q_PROPERTY(ProjectCreateFlow *creator READ creator CONSTANT)

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        // The project endpoints; none: a client over `account`.
        ProjectsClient *client = nullptr;
        ProjectCloudStore *projects = nullptr;
        Navigator *navigator = nullptr;
        // The account's start-up (renewal when due, then the profile), once per account session.
        std::function<QCoro::Task<>()> bootstrap;
        // Brings the profile in when its id is still empty.
        std::function<QCoro::Task<>()> refreshAccount;
        // Records that a project was opened now.
        std::function<void(const QString &projectId)> markVisited;
    };

    static inline const QString loadingText = QStringLiteral("Loading your projects\u2026");
    static inline const QString signedOutText = QStringLiteral("Sign in to see your projects.");

    ProjectsViewModel(Dependencies deps, bool isRootTab, QObject *parent = nullptr);

    bool isRootTab() const { return m_isRootTab; }
    bool isBusy() const;
    bool hasStatus() const { return status().has_value(); }
    QString statusText() const { return status().value_or(QString()); }
    std::optional<QString> status() const;
    ProjectsBrowserModel *browser() { return &m_browser; }
    ProjectCreateFlow *creator() { return m_creator; }
    bool didRequestInitialSync() const { return m_didRequestInitialSync; }

    // A first load of an empty list is still expected.
    static bool busy(bool signedIn, bool projectsEmpty, bool didRequestInitialSync, bool isLoading, bool hasLoaded,
                     const QString &message);
    // The text shown in place of the list, or none when the list (or its own empty state) shows.
    static std::optional<QString> status(bool busy, bool signedIn, bool projectsEmpty, const QString &message);
    // The page's side padding: 25 scaled with the width between 0.88 (300 and narrower) and 1 (430).
    Q_INVOKABLE static double horizontalPadding(double pageWidth);

    // The page came on screen: the saved rows at once, then a sync while the page lives.
    Q_INVOKABLE void appear();
    // Saved rows, the account's start-up, renewal when due, saved rows again, then a read.
    QCoro::Task<> sync();
    // The browser's create action: a fresh draft of a project, sheet open.
    Q_INVOKABLE void beginCreateProject();
    // A row of the browser: recorded as visited and opened.
    Q_INVOKABLE void openProject(const QString &projectId);
    void open(const ProjectRowData &row);
    // The pushed page's bottom bar: the sessions page.
    Q_INVOKABLE void showSessions();

signals:
    void stateChanged();

private:
    ProjectsClient client() const;

    Dependencies m_deps;
    QPointer<AccountSession> m_account;
    QPointer<ProjectCloudStore> m_projects;
    QPointer<Navigator> m_navigator;
    bool m_isRootTab = false;
    bool m_didRequestInitialSync = false;
    ProjectsBrowserModel m_browser;
    ProjectCreateFlow *m_creator = nullptr;
};
