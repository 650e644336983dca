/*
 * Moves work of the first window load to other threads or removes it: QML files are compiled
 * asynchronously, Qt's plugin libraries are preloaded, and type registrations run on their own
 * thread. start() and compileAhead() differ only in how long the components live, the first
 * dropping them after the first frame and the second keeping them with the engine.
 * preloadFirstScreenModules() chains the module list, the qmldir lookup and the library loader.
 */
#include "app/QmlWarmUp.h"

#include "app/FirstFrame.h"
#include "platform/LibraryPreload.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlFileSelector>

namespace QmlWarmUp {

void dropFileSelector(QQmlApplicationEngine &engine)
{
    // The engine installs its selector on first use; asking for it is that first use.
    const QList<QQmlAbstractUrlInterceptor *> before = engine.urlInterceptors();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QQmlFileSelector *selector = QQmlFileSelector::get(&engine);
    QT_WARNING_POP
    if (!selector)
        return;
    // Only interceptors that appeared during the call above are removed, so those installed
    // earlier stay. A selector already present before this function ran would be in the first list
    // too and would survive, hence the need to call it early.
    const QList<QQmlAbstractUrlInterceptor *> interceptors = engine.urlInterceptors();
    for (QQmlAbstractUrlInterceptor *interceptor : interceptors) {
        if (!before.contains(interceptor))
            engine.removeUrlInterceptor(interceptor);
    }
}

void start(QQmlEngine &engine, const QList<QUrl> &addresses)
{
    // Parent of all the components, so one deleteLater() frees them together. Being a child of the
    // engine, it is also freed if the first frame never comes.
    auto *holder = new QObject(&engine);
    for (const QUrl &address : addresses)
        new QQmlComponent(&engine, address, QQmlComponent::Asynchronous, holder);
    FirstFrame::after(holder, [holder] { holder->deleteLater(); });
}

void compileAhead(QQmlEngine &engine, const QList<QUrl> &addresses)
{
    for (const QUrl &address : addresses)
        new QQmlComponent(&engine, address, QQmlComponent::Asynchronous, &engine);
}

QStringList pluginFiles(const QString &importFolder, const QStringList &modules)
{
    QStringList files;
    for (const QString &module : modules) {
        // "QtQuick.Controls.impl" becomes <importFolder>/QtQuick/Controls/impl.
        const QString folder = importFolder + QLatin1Char('/') + QString(module).replace(QLatin1Char('.'), QLatin1Char('/'));
        QFile qmldir(folder + QStringLiteral("/qmldir"));
        if (!qmldir.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = qmldir.readAll().split('\n');
        for (const QByteArray &line : lines) {
            // "optional plugin foo" loses its first word and leads to libfoo.so, just as "plugin
            // foo" does. A blank line gives a single empty word and is skipped by the size check.
            QList<QByteArray> words = line.simplified().split(' ');
            if (words.value(0) == "optional")
                words.removeFirst();
            if (words.size() < 2 || words[0] != "plugin")
                continue;
            const QString file = folder + QStringLiteral("/lib") + QString::fromUtf8(words[1]) + QStringLiteral(".so");
            if (QFileInfo::exists(file))
                files.append(file);
        }
    }
    return files;
}

QStringList firstScreenModules(bool signedIn)
{
    if (!signedIn)
        return {QStringLiteral("QtQml.WorkerScript"), QStringLiteral("QtQuick.Layouts")};
    return {QStringLiteral("QtQml.WorkerScript"),        QStringLiteral("QtQuick.Templates"),
            QStringLiteral("QtQuick.Controls.impl"),     QStringLiteral("QtQuick.Controls.Basic"),
            QStringLiteral("QtQuick.Controls.Basic.impl"), QStringLiteral("QtQuick.Controls"),
            QStringLiteral("QtQuick.Layouts"),           QStringLiteral("QtQuick.Shapes")};
}

std::unique_ptr<LibraryPreload> preloadFirstScreenModules(bool signedIn)
{
    // The qmldir files are read here on the calling thread, before the preload object is
    // constructed.
    return std::make_unique<LibraryPreload>(
        pluginFiles(QLibraryInfo::path(QLibraryInfo::QmlImportsPath), firstScreenModules(signedIn)));
}

// The list is moved into the thread's own closure, so the caller's vector need not outlive the
// constructor. The functions run one after another in list order.
TypesAhead::TypesAhead(std::vector<void (*)()> registrations)
    : m_thread([registrations = std::move(registrations)] {
          for (void (*registration)() : registrations)
              registration();
      })
{
}

void TypesAhead::wait()
{
    // False once joined, which lets the destructor follow an explicit wait(); joining a second
    // time would throw.
    if (m_thread.joinable())
        m_thread.join();
}

TypesAhead::~TypesAhead()
{
    // Destroying a std::thread that is still joinable terminates the program.
    wait();
}

} // namespace QmlWarmUp
