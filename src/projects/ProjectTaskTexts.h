#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The task rules the member-task views read from QML: done or not, and the status as shown.
class ProjectTaskTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Trimmed and lower-cased: "done", "completed" or "closed".
    Q_INVOKABLE static bool isDone(const QString &status);
    // Every word's first letter upper-cased, the rest lower-cased ("in progress" → "In Progress").
    Q_INVOKABLE static QString statusText(const QString &status);
    // The owner and the due label, each left out when empty, joined by "  •  ".
    Q_INVOKABLE static QString ownerLine(const QString &owner, const QString &dueLabel);
    // The first character of the e-mail (else the name), trimmed and upper-cased; "M" for nothing.
    Q_INVOKABLE static QString memberInitial(const QString &email, const QString &name);
};
