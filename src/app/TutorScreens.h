#pragma once

#include "tutor/MacTutorPageModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class HomeViewModel;

// Builds the tutor page's model from the running application's account, microphone and
// browser: on the study the home screen took from the router, or on one stored tutor session.
class TutorScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("app/home/HomeViewModel.h")

public:
    using QObject::QObject;

    // The tutor destination, with the home screen's tutor study when it has one. `owner` owns
    // the result.
    Q_INVOKABLE MacTutorPageModel *studyPage(HomeViewModel *home, QObject *owner) const;
    // A stored tutor session, by its id as the session list has it.
    Q_INVOKABLE MacTutorPageModel *sessionPage(const QString &sessionID, QObject *owner) const;

    // Tests put other dependencies in place; an empty function restores the application's.
    using DependencyMaker = std::function<MacTutorPageModel::Dependencies(AccountSession *account)>;
    static void setDependencies(DependencyMaker maker);
};
