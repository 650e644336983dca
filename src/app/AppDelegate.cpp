/*
 * Routes URLs from the desktop to the sign-in callback or the link inbox, and turns quit requests
 * into an orderly exit. A signal only writes a byte to a socket pair; a notifier on the event loop
 * reads it and calls requestQuit(). That either terminates at once or starts a coroutine that
 * waits for the recorder to become idle, and both ways end in terminateNow().
 */
#include "app/AppDelegate.h"

#include "account/AccountStore.h"
#include "app/MainWindow.h"
#include "app/TovrinLink.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

// Only async-signal-safe calls are allowed here, so the handler does a single write().
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

AppDelegate::AppDelegate(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    if (!m_deps.links)
        m_deps.links = &TovrinLinkInbox::shared();
    if (!m_deps.showMainWindow)
        m_deps.showMainWindow = [] { MainWindow::show(); };
    if (!m_deps.terminate)
        m_deps.terminate = [] { QCoreApplication::quit(); };
}

bool AppDelegate::isOAuthCallback(const QUrl &url)
{
    // Exactly: no case folding, no trailing slash.
    return url.scheme() == QLatin1String("vantoq.native") && url.host() == QLatin1String("auth")
        && url.path() == QLatin1String("/callback");
}

void AppDelegate::openURLs(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (url.scheme() != QLatin1String("vantoq.native"))
            continue;
        if (isOAuthCallback(url))
            m_deps.finishOAuthCallback(url);
        m_deps.showMainWindow();
    }
    for (const QUrl &url : urls) {
        if (!TovrinLinkTarget::fromURL(url))
            continue;
        m_deps.links->open(url, QString());
        m_deps.showMainWindow();
    }
}

bool AppDelegate::requestQuit()
{
    if (!m_deps.recorder || m_deps.recorder->phase() == RecorderController::Phase::Idle) {
        terminateNow();
        return true;
    }
    // The idle test comes first, so a repeated request still quits at once if the recorder has
    // become idle meanwhile; otherwise no second coroutine is started.
    if (m_quitting)
        return false;
    m_quitting = true;
    Tasks::launch(quitWhenIdle(), this);
    return false;
}

QCoro::Task<> AppDelegate::quitWhenIdle()
{
    // Turns null if the recorder is destroyed during a co_await, which ends the loop and still
    // quits.
    QPointer<RecorderController> recorder = m_deps.recorder;
    while (recorder) {
        const auto phase = recorder->phase();
        if (phase == RecorderController::Phase::Idle)
            break;
        if (phase == RecorderController::Phase::Recording) {
            co_await recorder->stop();
            continue;
        }
        // In any other phase, wait pollMs without blocking the event loop, then look again.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(m_deps.pollMs);
        co_await timer;
    }
    terminateNow();
}

void AppDelegate::terminateNow()
{
    m_terminated = true;
    m_deps.terminate();
}

void AppDelegate::installSignalHandlers()
{
    // The pair is process-wide, so a second call, even on another delegate, installs nothing.
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        // The byte must be consumed, or the notifier would keep firing.
        [[maybe_unused]] const auto got = ::read(signalPipe[1], &byte, 1);
        requestQuit();
    });
    // Handlers go in last, once the descriptors they write to exist.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
