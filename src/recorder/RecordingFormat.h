#pragma once

#include <QObject>
#include <QQmlEngine>

// The recorder's texts for the screens.
class RecordingFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The recorder's clock text of a number of seconds.
    Q_INVOKABLE static QString formattedTime(double seconds);
};
