#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class AccountStore;
class RecorderController;
class TovrinLinkInbox;

// The application's answers to the outside world: URLs handed over by the desktop (the sign-in
// callback and shared links) and the quit road that keeps a running recording safe.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        RecorderController *recorder = nullptr;
        // The sign-in callback; a callback is ignored when empty.
        std::function<void(const QUrl &)> finishOAuthCallback;
        TovrinLinkInbox *links = nullptr;          // TovrinLinkInbox::shared() when null
        std::function<void()> showMainWindow;      // MainWindow::show() when empty
        std::function<void()> terminate;           // QCoreApplication::quit() when empty
        int pollMs = 100;
    };

    explicit AppDelegate(Dependencies dependencies, QObject *parent = nullptr);

    static bool isOAuthCallback(const QUrl &url);

    // The desktop handed us URLs: first the sign-in callbacks, then the deep links.
    void openURLs(const QList<QUrl> &urls);

    // Quits now when the recorder is idle; otherwise stops the recording, waits until the
    // recorder is idle again, and then quits. Answers whether it quit at once.
    bool requestQuit();
    bool isQuitting() const { return m_quitting; }
    // Whether the quit road reached its end. A quit that ends inside a nested event loop before
    // the application's own loop runs (a keychain read during start-up, say) does not stop that
    // later loop: the caller checks this before entering it.
    bool hasTerminated() const { return m_terminated; }

    // SIGTERM, SIGINT and SIGHUP take the quit road instead of ending the process at once.
    void installSignalHandlers();

private:
    QCoro::Task<> quitWhenIdle();
    void terminateNow();

    Dependencies m_deps;
    bool m_quitting = false;
    bool m_terminated = false;
};
