#include "app/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

struct Pending
{
    QPointer<QObject> context;
    std::function<void()> work;
};

bool firstFrameShown = false;
bool deferredRan = false;
bool watching = false;
QList<Pending> pending;

// Longest wait for a first frame before deferred work runs anyway (a window kept hidden).
constexpr int graceMs = 10000;

void runPending()
{
    if (deferredRan)
        return;
    deferredRan = true;
    const QList<Pending> work = std::exchange(pending, {});
    for (const Pending &p : work) {
        if (p.context)
            p.work();
    }
}

void reached(QQuickWindow *window, qint64 atMs)
{
    if (firstFrameShown)
        return;
    firstFrameShown = true;
    if (qEnvironmentVariableIsSet("TOVRIN_EXIT_AFTER_FIRST_FRAME")) {
        // Also which screen the root view shows, so the benchmark knows what it timed.
        const QObject *content = window ? window->findChild<QObject *>(QStringLiteral("rootContent")) : nullptr;
        const QByteArray screen = content ? content->property("screenName").toString().toUtf8() : QByteArray();
        std::printf("first frame %lld %s\n", static_cast<long long>(atMs), screen.constData());
        std::fflush(stdout);
        // Ends at once: an orderly quit would stop the nested loops of secret-store calls still
        // under way, which is not what is measured here.
        std::_Exit(0);
    }
    // Deferred work starts on the next turn of the loop, after this frame's swap returns.
    QTimer::singleShot(0, qApp, runPending);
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
                // Counted where it happens (the render thread, with the threaded loop).
                QObject::connect(
                    window, &QQuickWindow::frameSwapped, window,
                    [window = QPointer<QQuickWindow>(window)] {
                        const qint64 at = FirstFrame::msSinceProcessStart();
                        QMetaObject::invokeMethod(qApp, [window, at] { reached(window, at); }, Qt::QueuedConnection);
                    },
                    static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
            }
        }
        return false;
    }
};

} // namespace

namespace FirstFrame {

void watch(QQmlApplicationEngine &)
{
    if (watching)
        return;
    watching = true;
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

bool shown()
{
    return firstFrameShown;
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
