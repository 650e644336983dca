#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ProjectsViewModel;

// Builds the projects page's view model from the running application's services, for the
// window's navigation stack.
class ProjectScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("projects/ProjectsViewModel.h")

public:
    using QObject::QObject;

    // The projects page: the home screen's tab (`isRootTab`) or pushed from the sessions page.
    // `owner` (the page that shows it) owns the result.
    Q_INVOKABLE ProjectsViewModel *projectsPage(bool isRootTab, QObject *owner) const;
};
