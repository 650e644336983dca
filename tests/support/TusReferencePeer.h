#pragma once

// The reference tus server (@tus/server with its file store, tests/support/tus-peer) in a node
// process on 127.0.0.1, its uploads in a folder that outlives a restart.

#include "TestWaits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class TusReferencePeer
{
public:
    struct Settings
    {
        qint64 expiryMs = 0;
        qint64 maxSize = 0;
        qint64 holdPatchMs = 0; // pieces past an upload's first byte wait this long
    };

    ~TusReferencePeer() { stop(); }

    static QString modules()
    {
        return qEnvironmentVariable("TOVRIN_TUS_PEER_DIR", QStringLiteral("/opt/tovrin-tus-peer"))
               + QStringLiteral("/node_modules");
    }
    static bool installed() { return QFile::exists(modules() + QStringLiteral("/@tus/server")); }

    bool start(Settings settings)
    {
        m_settings = settings;
        return launch();
    }
    bool restart()
    {
        stop();
        return launch();
    }
    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(hangGuardMs))
            m_process->kill();
        m_process->waitForFinished(hangGuardMs);
        m_process.reset();
    }
    // From now on the server refuses the methods named with 403 before it reads a piece (HEAD
    // and PATCH when none is named).
    void refuse(const QByteArray &methods = {})
    {
        QFile file(m_control.filePath(QStringLiteral("refuse")));
        if (file.open(QIODevice::WriteOnly))
            file.write(methods);
    }
    // The next `times` requests of the method are answered 401, a signature the storage refuses.
    void refuseSignature(const QByteArray &method, int times)
    {
        QFile file(m_control.filePath(QStringLiteral("unsigned")));
        if (file.open(QIODevice::Append))
            file.write(method + ' ' + QByteArray::number(times) + '\n');
    }
    // From the first PATCH that carries this signature on, every request with it is answered 401:
    // a ticket the storage stops accepting. The refused PATCH loses its answer with the
    // connection (the server answers before it reads the piece); the HEAD after it hears it.
    void refuseSignatureFromPiece(const QByteArray &signature)
    {
        QFile file(m_control.filePath(QStringLiteral("unsigned")));
        if (file.open(QIODevice::Append))
            file.write("signature " + signature + '\n');
    }
    quint16 port() const { return m_port; }
    QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/files").arg(m_port)); }
    QString files() const { return m_files.path(); }
    // The requests that reached the server, "<method> <path> <Upload-Offset>" each.
    QStringList log() const
    {
        QFile file(m_control.filePath(QStringLiteral("log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int count(const QString &method) const
    {
        int n = 0;
        for (const QString &line : log())
            n += line.startsWith(method + QLatin1Char(' ')) ? 1 : 0;
        return n;
    }

    // From now on, counts the requests to this server that the network manager makes, one per
    // reply: a request Qt's network layer sends again on its own (the server closed on it before
    // its answer came back) is still one, while the same piece sent twice by its caller is two.
    void countRequestsOf(QNetworkAccessManager *session)
    {
        m_counting = std::make_unique<QObject>();
        QObject::connect(session, &QNetworkAccessManager::finished, m_counting.get(), [this](QNetworkReply *reply) {
            if (reply->url().host() == QLatin1String("127.0.0.1") && reply->url().port() == m_port)
                ++m_sent[verbOf(reply)];
        });
    }
    int sent(const QString &method) const { return m_sent.value(method.toLatin1()); }

private:
    static QByteArray verbOf(const QNetworkReply *reply)
    {
        switch (reply->operation()) {
        case QNetworkAccessManager::HeadOperation:
            return "HEAD";
        case QNetworkAccessManager::GetOperation:
            return "GET";
        case QNetworkAccessManager::PutOperation:
            return "PUT";
        case QNetworkAccessManager::PostOperation:
            return "POST";
        case QNetworkAccessManager::DeleteOperation:
            return "DELETE";
        default:
            return reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        }
    }

    bool launch()
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVRIN_TUS_PEER_MODULES"), modules());
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(TOVRIN_SOURCE_DIR "/tests/support/tus-peer/tus-peer.mjs"),
                         QStringLiteral("--dir"), m_files.path(), QStringLiteral("--port"), QString::number(m_port),
                         QStringLiteral("--expiry-ms"), QString::number(m_settings.expiryMs),
                         QStringLiteral("--refuse-file"), m_control.filePath(QStringLiteral("refuse")),
                         QStringLiteral("--log"), m_control.filePath(QStringLiteral("log")),
                         QStringLiteral("--unsigned-file"), m_control.filePath(QStringLiteral("unsigned"))};
        if (m_settings.maxSize > 0)
            args << QStringLiteral("--max-size") << QString::number(m_settings.maxSize);
        if (m_settings.holdPatchMs > 0)
            args << QStringLiteral("--hold-patch-ms") << QString::number(m_settings.holdPatchMs);
        m_process->start(QStringLiteral("node"), args);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < hangGuardMs && m_process->state() != QProcess::NotRunning) {
            while (m_process->canReadLine()) {
                const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
                if (line.startsWith(QLatin1String("listening "))) {
                    m_port = quint16(line.mid(10).toUInt());
                    return m_port > 0;
                }
            }
            m_process->waitForReadyRead(100);
        }
        return false;
    }

    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_files;
    QTemporaryDir m_control;
    quint16 m_port = 0;
    Settings m_settings;
    QHash<QByteArray, int> m_sent;
    std::unique_ptr<QObject> m_counting;
};
