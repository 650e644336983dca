#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Small rules of the shared controls, kept out of QML so they can be tested.
class DesignRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DesignRules *create(QQmlEngine *, QJSEngine *);

    // The avatar letter: the first user-perceived character of the trimmed name, upper-cased;
    // "?" for an empty or blank name.
    Q_INVOKABLE static QString initialLetter(const QString &name);
    // Cards never round more than 20.
    Q_INVOKABLE static qreal cardRadius(qreal cornerRadius) { return qMin<qreal>(cornerRadius, 20); }
    // The address of one of our icons, or an empty URL when there is none of that name.
    Q_INVOKABLE static QUrl iconUrl(const QString &name);
    // Extra space between the lines of a plain text edit (a TextEdit's textDocument); the
    // text keeps its plain format.
    Q_INVOKABLE static void applyLineSpacing(QObject *quickTextDocument, qreal spacing);

private:
    using QObject::QObject;
};
