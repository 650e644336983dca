/*
 * Creates one instance on first use, never deleted; C++ ownership stops a QML engine from
 * destroying it.
 */
#include "NotificationCenter.h"

#include <QQmlEngine>

NotificationCenter &NotificationCenter::shared()
{
    static NotificationCenter *instance = new NotificationCenter;
    return *instance;
}

NotificationCenter *NotificationCenter::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}
