#include "app/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QMutex>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ctime>
#include <unistd.h>

namespace {

struct Pending
{
    QPointer<QObject> context;
    std::function<void()> work;
};

bool firstFrameShown = false;
bool contentFrameShown = false;
bool deferredRan = false;
bool watching = false;
QList<Pending> pending;
QList<std::function<void(const QString &)>> atContentWork;
QString contentScreen;

// With TOVRIN_COUNT_FIRST_FRAME set: the QML files the engine loaded before the content frame.
// It only looks: every address goes on as it came. Asked from the engine's loader thread too.
class LoadedFiles : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile) {
            const QMutexLocker lock(&mutex);
            if (!done)
                files.insert(url.toString());
        }
        return url;
    }
    QStringList take()
    {
        const QMutexLocker lock(&mutex);
        done = true;
        QStringList names(files.cbegin(), files.cend());
        names.sort();
        return names;
    }

private:
    QMutex mutex;
    bool done = false;
    QSet<QString> files;
};
LoadedFiles *loadedFiles = nullptr;

// "content made <our files> <Qt's files> <objects> <items> <texts>": what the content frame took
// to make, the objects those alive in the window then; the files one a line on standard error.
void printMade(const QQuickWindow *window)
{
    if (!loadedFiles || !window)
        return;
    int ours = 0;
    const QStringList names = loadedFiles->take();
    for (const QString &name : std::as_const(names)) {
        const bool own = name.startsWith(QLatin1String("qrc:/Tovrin/"));
        ours += own ? 1 : 0;
        std::fprintf(stderr, "loaded %s %s\n", own ? "own" : "qt", qPrintable(name));
    }
    // By both trees: a view's delegates have a parent item but no parent object.
    QSet<const QObject *> objects;
    int items = 0;
    int texts = 0;
    const std::function<void(const QObject *)> visit = [&](const QObject *object) {
        if (!object || objects.contains(object))
            return;
        objects.insert(object);
        texts += object->inherits("QQuickText") ? 1 : 0;
        for (const QObject *child : object->children())
            visit(child);
        if (const auto *item = qobject_cast<const QQuickItem *>(object)) {
            ++items;
            for (const QQuickItem *child : item->childItems())
                visit(child);
        }
    };
    visit(window);
    std::printf("content made %d %d %lld %d %d\n", ours, int(names.size()) - ours,
                static_cast<long long>(objects.size()), items, texts);
}

void runAtContent()
{
    const auto work = std::exchange(atContentWork, {});
    for (const auto &w : work)
        w(contentScreen);
}

// Longest wait for the window's content before deferred work runs anyway (a window kept hidden).
constexpr int graceMs = 10000;

// Whether the frames are printed (TOVRIN_REPORT_START prints them and keeps running).
bool reportsFrames()
{
    static const bool reports = qEnvironmentVariableIsSet("TOVRIN_EXIT_AFTER_FIRST_FRAME")
        || qEnvironmentVariableIsSet("TOVRIN_REPORT_START");
    return reports;
}

void runPending()
{
    if (deferredRan)
        return;
    deferredRan = true;
    runAtContent();
    const QList<Pending> work = std::exchange(pending, {});
    for (const Pending &p : work) {
        if (p.context)
            p.work();
    }
    if (reportsFrames()) {
        std::printf("deferred work done\n");
        std::fflush(stdout);
    }
}

// The window's screen, named for the benchmark, when it has a root view.
QByteArray screenName(const QQuickWindow *window)
{
    const QObject *content = window ? window->findChild<QObject *>(QStringLiteral("rootContent")) : nullptr;
    return content ? content->property("screenName").toString().toUtf8() : QByteArray();
}

void firstFrame(qint64 atMs)
{
    if (firstFrameShown)
        return;
    firstFrameShown = true;
    if (reportsFrames()) {
        std::printf("first frame %lld\n", static_cast<long long>(atMs));
        std::fflush(stdout);
    }
}

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// `processCpuMs`: the processor time of all the process's threads when the frame was swapped.
void contentFrame(QQuickWindow *window, qint64 atMs, double processCpuMs)
{
    if (contentFrameShown)
        return;
    contentFrameShown = true;
    contentScreen = QString::fromUtf8(screenName(window));
    if (reportsFrames()) {
        // Processor time tells apart what this process did from what a loaded machine made it wait.
        std::printf("content cpu %.1f %.1f\n", processCpuMs, cpuMs(CLOCK_THREAD_CPUTIME_ID));
        std::printf("content frame %lld %s\n", static_cast<long long>(atMs), screenName(window).constData());
        printMade(window);
        std::fflush(stdout);
    }
    if (qEnvironmentVariableIsSet("TOVRIN_EXIT_AFTER_FIRST_FRAME")) {
        // What a start keeps for the next one is kept, after the frame was counted.
        runAtContent();
        // Ends at once: an orderly quit would stop the nested loops of secret-store calls still
        // under way, which is not what is measured here.
        std::_Exit(0);
    }
    // Deferred work starts on the next turn of the loop, after this frame's swap returns.
    QTimer::singleShot(0, qApp, runPending);
}

// What the watch knows of the window's frames. Synchronising and swapping happen on the render
// thread with the threaded loop; the main thread is blocked while a frame synchronises.
struct Frames
{
    QPointer<QObject> rootContent;
    bool lookedUp = false;
    bool contentSynchronised = false;
    bool firstSwapped = false;
    QMetaObject::Connection synchronising;
    QMetaObject::Connection swapped;
};

// Whether the frame being synchronised holds the window's content: the item of its root view's
// loader ("rootContent"), which may still be compiling when the window first draws, complete
// (its "screenComplete", where it has one). A window without the loader has its content from
// the start.
bool holdsContent(QQuickWindow *window, Frames &frames)
{
    if (!frames.lookedUp) {
        frames.lookedUp = true;
        frames.rootContent = window->findChild<QObject *>(QStringLiteral("rootContent"));
        if (!frames.rootContent)
            return true;
    }
    const QObject *screen = frames.rootContent ? frames.rootContent->property("item").value<QObject *>() : nullptr;
    if (!screen)
        return false;
    // A screen that fills in after it is made (the home screen's saved sessions) says when.
    const QVariant complete = screen->property("screenComplete");
    return !complete.isValid() || complete.toBool();
}

// A window can draw its first frame while the engine is still creating it (an expose that
// arrives at once): the watch starts when the window is shown, not when the engine is done.
class ShowWatch : public QObject
{
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !firstFrameShown) {
            if (auto *window = qobject_cast<QQuickWindow *>(object)) {
                qApp->removeEventFilter(this);
                auto frames = std::make_shared<Frames>();
                frames->synchronising = QObject::connect(
                    window, &QQuickWindow::beforeSynchronizing, window,
                    [window, frames] {
                        if (!frames->contentSynchronised)
                            frames->contentSynchronised = holdsContent(window, *frames);
                    },
                    Qt::DirectConnection);
                // Counted where it happens (the render thread, with the threaded loop).
                frames->swapped = QObject::connect(
                    window, &QQuickWindow::frameSwapped, window,
                    [guarded = QPointer<QQuickWindow>(window), frames] {
                        const qint64 at = FirstFrame::msSinceProcessStart();
                        if (!frames->firstSwapped) {
                            frames->firstSwapped = true;
                            QMetaObject::invokeMethod(qApp, [at] { firstFrame(at); }, Qt::QueuedConnection);
                        }
                        if (frames->contentSynchronised) {
                            QObject::disconnect(frames->synchronising);
                            QObject::disconnect(frames->swapped);
                            const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
                            QMetaObject::invokeMethod(qApp, [guarded, at, cpu] { contentFrame(guarded, at, cpu); },
                                                      Qt::QueuedConnection);
                        }
                    },
                    Qt::DirectConnection);
            }
        }
        return false;
    }
};

} // namespace

namespace FirstFrame {

void countLoads(QQmlEngine &engine)
{
    // Only when asked: the engine then hands it every address it resolves.
    if (loadedFiles || !qEnvironmentVariableIsSet("TOVRIN_COUNT_FIRST_FRAME"))
        return;
    loadedFiles = new LoadedFiles;
    engine.addUrlInterceptor(loadedFiles);
}

void watch(QQmlApplicationEngine &engine)
{
    if (watching)
        return;
    watching = true;
    countLoads(engine);
    qApp->installEventFilter(new ShowWatch);
    QTimer::singleShot(graceMs, qApp, runPending);
}

void after(QObject *context, std::function<void()> work)
{
    if (deferredRan) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    pending.append({context, std::move(work)});
}

void atContent(std::function<void(const QString &screen)> work)
{
    if (deferredRan) {
        QTimer::singleShot(0, qApp, [work = std::move(work)] { work(contentScreen); });
        return;
    }
    atContentWork.append(std::move(work));
}

bool shown()
{
    return firstFrameShown;
}

bool contentPending()
{
    return watching && !deferredRan;
}

qint64 msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces, start behind its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the whole line, the start time in clock ticks since boot.
    if (fields.size() < 20)
        return -1;
    const qint64 startTicks = fields[19].toLongLong();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - startTicks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace FirstFrame
