#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Small rules of the home screen's views, kept out of QML so they can be tested.
class HomeRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The tutor button keeps still when its animation would be wasted or unwelcome.
    Q_INVOKABLE static bool tutorIsStill(bool isCovered, bool reduceMotion, bool isOnScreen, bool windowActive)
    {
        return isCovered || reduceMotion || !isOnScreen || !windowActive;
    }
    // The breathing of its symbol: 0 to 1 and back over 3.2 s.
    Q_INVOKABLE static double tutorPulse(double seconds);
};
