/*
 * Hands Qt the application's names, leaving the organisation empty; all the setters are static, so
 * no application object is needed.
 */
#include "platform/AppIdentity.h"

#include "platform/AppId.h"

#include <QGuiApplication>

void AppIdentity::apply()
{
    QGuiApplication::setApplicationName(QString::fromLatin1(name));
    QGuiApplication::setOrganizationName(QString());
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(name));
    QGuiApplication::setDesktopFileName(QStringLiteral(TOVRIN_APP_ID));
}
