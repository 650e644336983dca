#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The spoken label of an icon-only button, from its symbol name: a fixed table first, then
// the first meaningful word of the name ("trash.fill" is "Trash").
QString tovrinIconLabel(const QString &systemName);

class TovrinIconLabels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString label(const QString &systemName) { return tovrinIconLabel(systemName); }
};

// The three tabs of the bottom bar; also the home screen's selected tab.
namespace AppTab {
Q_NAMESPACE
QML_ELEMENT
enum Value { Home, Sessions, Projects };
Q_ENUM_NS(Value)
} // namespace AppTab
