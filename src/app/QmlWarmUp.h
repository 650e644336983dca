#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <thread>
#include <vector>

class LibraryPreload;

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

// Compiles these files, and every type and module they use, on the engine's loader thread and
// keeps them for the engine's life: a later load of one of them is only its making.
void compileAhead(QQmlEngine &engine, const QList<QUrl> &addresses);

// The plugin files of these modules under a QML import folder, as each module's qmldir names
// them ("plugin name" or "optional plugin name": lib<name>.so beside the qmldir), where they
// exist.
QStringList pluginFiles(const QString &importFolder, const QStringList &modules);

// Qt's own modules that the window and its first screen import, by name: signed out the window
// and the sign-in page use Qt Quick's own items and Layouts; the home screen also Qt Quick
// Controls and Shapes.
QStringList firstScreenModules(bool signedIn);

// Loads the plugins of firstScreenModules(signedIn) from Qt's QML folder on a thread of its own, beside
// the application object's start: the engine's loader thread, which would load them one by
// one as it meets their imports, finds them loaded. Call before the application object and
// after the start's own environment writes; the result waits for the thread when it goes.
std::unique_ptr<LibraryPreload> preloadFirstScreenModules(bool signedIn);

// Runs the type registrations of QML modules without a plugin (the program's own: the module's
// generated qml_register_types_ function) on a thread of its own from the start of main, so the
// engine's loader thread, which would run each one as it first meets the module's import, finds
// them done: the engine registers a module without a plugin only when none of its types are
// registered yet. Not for a module with a plugin (Qt's own), whose import registers its types
// again. The destructor waits for the thread.
class TypesAhead
{
public:
    explicit TypesAhead(std::vector<void (*)()> registrations);
    ~TypesAhead();
    TypesAhead(const TypesAhead &) = delete;
    TypesAhead &operator=(const TypesAhead &) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace QmlWarmUp
