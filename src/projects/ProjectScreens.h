#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "projects/ProjectDetailViewModel.h"

class AccountSession;
class Navigator;
class NativeSessionStore;
class NotificationCenter;
class ProjectAsksStore;
class ProjectCloudStore;
class ProjectMembersViewModel;
class ProjectMembership;
class ProjectsClient;
class ProjectsViewModel;
class ScreenContext;

// Builds the project screens' view models (the projects page, the screen of one project, the
// members sheet) from the screen context, read afresh at each call. The application makes one
// over its context and gives it to the pages that show these screens.
class ProjectScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")
    Q_MOC_INCLUDE("projects/ProjectsViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectMembersViewModel.h")

public:
    // What a screen is made from, as read from the context. Any may be missing: the screens then
    // do without.
    struct Parts
    {
        AccountSession *account = nullptr;
        ProjectsClient *client = nullptr;
        ProjectCloudStore *projects = nullptr;
        NativeSessionStore *sessions = nullptr;
        ProjectAsksStore *asks = nullptr;
        Navigator *navigator = nullptr;
        NotificationCenter *notices = nullptr;
        // The owner of membership writes; none: these screens make one of their own.
        ProjectMembership *membership = nullptr;
        // Records that a project was shown now.
        std::function<void(const QString &projectId)> markVisited;
    };
    explicit ProjectScreens(ScreenContext *context, QObject *parent = nullptr);

    // The projects page: the home screen's tab (`isRootTab`) or pushed from the sessions page.
    // `owner` (the page that shows it) owns the result.
    Q_INVOKABLE ProjectsViewModel *projectsPage(bool isRootTab, QObject *owner) const;
    // The screen of one project, from the store's row when it has one. `tab` is the
    // destination's ("discussion", ...). `owner` owns the result.
    Q_INVOKABLE ProjectDetailViewModel *open(const QString &projectId, const QString &tab, const QString &title,
                                             QObject *owner) const;
    // What a project screen is built from now, for a screen that builds on one.
    ProjectDetailViewModel::Dependencies screenDependencies() const;
    // The members sheet of that screen's project (see ProjectDetailViewModel::members()).
    Q_INVOKABLE ProjectMembersViewModel *members(ProjectDetailViewModel *screen, QObject *owner) const;

    // The owner of membership writes over these parts' account, client and project store.
    static ProjectMembership *membershipFor(const Parts &parts, QObject *parent);

private:
    Parts parts() const;

    QPointer<ScreenContext> m_context;
    // Made for parts that come without one, on the first screen that needs it.
    mutable QPointer<ProjectMembership> m_ownMembership;
};
