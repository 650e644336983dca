#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class QLocalServer;
class ProcessLock;

// Keeps the application to one running process per user. The first process listens on a
// socket in the user's private runtime folder; a later one hands its URLs to it, with the
// launch's XDG_ACTIVATION_TOKEN (a Wayland compositor raises a window only with it), and exits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // socketPath: empty for the user's runtime folder.
    explicit SingleInstance(QString socketPath = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    // Hands the URLs and this launch's activation token (taken from the environment before the
    // window system could use it) to a running instance. True when one took them: this process
    // should exit.
    bool forwardToRunning(const QList<QUrl> &urls, int timeoutMs = 3000, const QString &activationToken = QString());
    // Claims the instance for this process (a lock beside the socket, freed by the system when
    // the process ends). False while another process holds it: that one is the running instance.
    bool acquire();
    // Starts listening for later launches; call after acquire(). False when the socket cannot be
    // made.
    bool listen();

    QString socketPath() const { return m_path; }

signals:
    // A later launch asked to be shown, with the URLs it was given (possibly none) and its
    // activation token (empty when it had none).
    void activated(const QList<QUrl> &urls, const QString &activationToken);

private:
    void readConnection();

    QString m_path;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<ProcessLock> m_lock;
};
