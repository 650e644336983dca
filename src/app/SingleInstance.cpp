#include "app/SingleInstance.h"

#include "platform/Folders.h"
#include "platform/ProcessLock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {
// A forwarding message is small; anything larger is not one of ours.
constexpr qint64 maximumMessage = 1 << 20;
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        // No runtime folder: a private folder of our own under the cache folder.
        runtime = Folders::current().caches;
        Folders::makePrivateDir(runtime);
    }
    return QDir(runtime).filePath(QStringLiteral("tovrin.instance"));
}

bool SingleInstance::forwardToRunning(const QList<QUrl> &urls, int timeoutMs, const QString &activationToken)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonArray list;
    for (const QUrl &url : urls)
        list.append(url.toString(QUrl::FullyEncoded));
    QJsonObject message{{QStringLiteral("urls"), list}};
    if (!activationToken.isEmpty())
        message.insert(QStringLiteral("activationToken"), activationToken);
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact));
    socket.write("\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait for the running instance to confirm, so that the URLs are not lost when we exit.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

bool SingleInstance::acquire()
{
    if (m_lock)
        return true;
    // The system frees the lock when its process ends, however it ends: no stale locks.
    auto lock = std::make_unique<ProcessLock>(m_path + QStringLiteral(".lock"));
    if (!lock->tryLock())
        return false;
    m_lock = std::move(lock);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket found here was left by a process that has ended.
    if (m_lock)
        QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path)) {
        // A socket left by a process that ended without closing it: nobody answers there.
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    return true;
}

void SingleInstance::readConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maximumMessage) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            // An object with the URLs and the activation token; earlier versions sent the list alone.
            const QJsonDocument message = QJsonDocument::fromJson(socket->readLine());
            const QJsonArray list = message.isArray() ? message.array() : message[QStringLiteral("urls")].toArray();
            const QString token = message[QStringLiteral("activationToken")].toString();
            QList<QUrl> urls;
            for (const auto &value : list) {
                const QUrl url(value.toString(), QUrl::StrictMode);
                if (url.isValid() && !url.scheme().isEmpty())
                    urls.append(url);
            }
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            socket->write("ok\n");
            socket->flush();
            // Whoever answers may run a nested event loop (a keychain read, loading the window),
            // where this socket can end and be deleted: answer after its handler has returned.
            QMetaObject::invokeMethod(this, [this, urls, token] { emit activated(urls, token); }, Qt::QueuedConnection);
        });
    }
}
