#pragma once

// Starts the real tovrin-localbackend (TOVRIN_LOCALBACKEND) on a free port with a temporary
// state folder, and talks to its control endpoint. The local backend's own tests use it as it
// is; the application's end-to-end tests go through LocalBackendFixture, which adds the bundle
// keys and signed-in accounts.

#include "TestWaits.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

class LocalBackendProcess
{
public:
    // With an empty folder a temporary one is made (removed with this object).
    explicit LocalBackendProcess(const QString &stateFolder = {}, bool seedDemo = true)
        : m_seedDemo(seedDemo)
    {
        if (stateFolder.isEmpty()) {
            m_temp = std::make_unique<QTemporaryDir>();
            m_folder = m_temp->path() + QStringLiteral("/state");
        } else {
            m_folder = stateFolder;
        }
    }
    ~LocalBackendProcess() { stop(); }

    // Starts the process and waits for its "listening on" line. False on failure.
    bool start(int timeoutMs = hangGuardMs)
    {
        stop();
        m_output.clear();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        if (!m_environment.isEmpty())
            m_process->setProcessEnvironment(m_environment);
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"), m_folder};
        if (m_seedDemo)
            args.append(QStringLiteral("--seed-demo"));
        m_process->start(QStringLiteral(TOVRIN_LOCALBACKEND), args);
        if (!m_process->waitForStarted(timeoutMs))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (m_process->canReadLine()) {
                const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
                m_output.append(line);
                if (line.startsWith(QLatin1String("demo e-mail: ")))
                    demoEmail = line.mid(13);
                else if (line.startsWith(QLatin1String("demo password: ")))
                    demoPassword = line.mid(15);
                else if (line.startsWith(QLatin1String("anon key: ")))
                    anonKey = line.mid(10);
                else if (line.startsWith(QLatin1String("listening on "))) {
                    baseUrl = QUrl(line.mid(13));
                    return baseUrl.port() > 0;
                }
            }
            if (m_process->state() == QProcess::NotRunning)
                return false;
            m_process->waitForReadyRead(100);
        }
        return false;
    }

    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(hangGuardMs)) {
                m_process->kill();
                m_process->waitForFinished(hangGuardMs);
            }
        }
        m_process.reset();
    }

    // The process's environment from the next start on (this process's own when unset).
    void setProcessEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }

    QString stateFolder() const { return m_folder; }
    QStringList output() const { return m_output; }
    QUrl url(const QString &pathAndQuery) const { return baseUrl.resolved(QUrl(pathAndQuery)); }

    struct Answer
    {
        int status = 0;          // 0 when no HTTP status arrived
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    // A blocking request (tests only). headers: name -> value.
    Answer request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                   const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeoutMs = hangGuardMs)
    {
        QNetworkRequest req(url(pathAndQuery));
        if (!body.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto &h : headers)
            req.setRawHeader(h.first, h.second);
        QNetworkReply *reply = m_network.sendCustomRequest(req, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        if (reply->isFinished())
            a.body = reply->readAll();
        else
            reply->abort();
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.error = reply->error();
        reply->deleteLater();
        return a;
    }

    Answer control(const QString &what, const QJsonObject &body = {})
    {
        return request("POST", QStringLiteral("/__control/") + what, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // The next `count` calls of path answer status/body (see localbackend/README.md).
    bool fail(const QJsonObject &rule) { return control(QStringLiteral("fail"), rule).status == 200; }
    bool reset(bool data = false)
    {
        return control(QStringLiteral("reset"), QJsonObject{{QStringLiteral("data"), data}}).status == 200;
    }
    // {"access_token", "refresh_token", "user"} for the demo account (or another e-mail).
    QJsonObject signInDirectly(const QString &email = {})
    {
        return control(QStringLiteral("token"),
                       QJsonObject{{QStringLiteral("email"), email.isEmpty() ? demoEmail : email}}).json();
    }

    QUrl baseUrl;
    QString anonKey;
    QString demoEmail;
    QString demoPassword;

private:
    bool m_seedDemo;
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_folder;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_process;
    QStringList m_output;
    QNetworkAccessManager m_network;
};
