#pragma once

#include <QList>
#include <QUrl>

class QQmlApplicationEngine;
class QQmlEngine;

// The main window's QML, made ready while the rest of the start runs.
namespace QmlWarmUp {

// Tovrin's QML has no selector folders ("+name/"): the file selector QQmlApplicationEngine
// installs would still look for them beside every file it loads, several lookups through every
// compiled-in resource tree per file. Call before anything is loaded.
void dropFileSelector(QQmlApplicationEngine &engine);

// Starts loading these files, and every type and module they use, on the engine's loader
// thread. A later load of the same address takes the finished types or waits for the rest
// instead of starting over. What was loaded is held until the window shows its content.
void start(QQmlEngine &engine, const QList<QUrl> &addresses);

} // namespace QmlWarmUp
