#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <functional>

// Lets the user pick files to attach.
class MacOpenPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // nameFilters: e.g. "Documents (*.pdf *.txt)". chosen runs only when at least one file was picked.
    // directory: where the panel opens (the toolkit's choice when empty).
    static void chooseFiles(const QStringList &nameFilters, const QString &prompt,
                            std::function<void(QList<QUrl>)> chosen, const QString &directory = QString());
    Q_INVOKABLE void choose(const QStringList &nameFilters, const QString &prompt, const QJSValue &chosen);
};
