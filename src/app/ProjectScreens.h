#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppServices;
class ProjectDetailViewModel;
class ProjectMembersViewModel;
class ProjectMembership;
class ProjectsViewModel;

// Builds the projects page's view model from the running application's services, for the
// window's navigation stack.
class ProjectScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("projects/ProjectsViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectDetailViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectMembersViewModel.h")

public:
    using QObject::QObject;

    // The projects page: the home screen's tab (`isRootTab`) or pushed from the sessions page.
    // `owner` (the page that shows it) owns the result.
    Q_INVOKABLE ProjectsViewModel *projectsPage(bool isRootTab, QObject *owner) const;
    // The screen of one project or class, from the store's row when it has one. `tab` is the
    // destination's ("discussion", "exams", ...). `owner` owns the result.
    Q_INVOKABLE ProjectDetailViewModel *open(const QString &projectId, const QString &tab, const QString &title,
                                             bool isClass, QObject *owner) const;
    // The members sheet of that screen's project; its writes run on the services' membership
    // owner, and leaving closes the screen (see open()).
    Q_INVOKABLE ProjectMembersViewModel *members(ProjectDetailViewModel *screen, QObject *owner) const;

    // The owner of membership writes over these services' account and project store.
    static ProjectMembership *membershipFor(AppServices &services, QObject *parent);
};
