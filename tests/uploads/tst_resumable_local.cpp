// The tus step against the local backend's storage: a file in two pieces with a connection
// dropped on the way, then the server's refusals (offset mismatch, unknown upload).
#include "uploads/TovrinResumableUpload.h"

#include "localbackend/LocalBackendProcess.h"
#include "support/WaitTask.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

using namespace TovrinResumableUpload;

namespace {

QCoro::Task<> noWait(int) { co_return; }

} // namespace

class TestResumableLocal : public QObject
{
    Q_OBJECT
private slots:
    void uploadWithDropAndRefusals();
};

void TestResumableLocal::uploadWithDropAndRefusals()
{
    LocalBackendProcess backend;
    QVERIFY(backend.start());
    const QString token = backend.signInDirectly().value("access_token").toString();
    const QList<QPair<QByteArray, QByteArray>> auth{{"Authorization", "Bearer " + token.toUtf8()}};
    const auto begun = backend.request("POST", "/api/uploads/begin",
                                       QJsonDocument(QJsonObject{{"captureId", "cap-tus-1"}, {"size", 7'000'000}}).toJson(), auth);
    QCOMPARE(begun.status, 200);
    const QJsonObject t = begun.json();
    const Ticket ticket{QUrl(t.value("resumableUrl").toString()), t.value("uploadToken").toString(),
                        t.value("bucket").toString(), t.value("path").toString(), QStringLiteral("audio/mp4")};

    QTemporaryDir dir;
    const QString file = dir.filePath("audio.m4a");
    QByteArray content(7'000'000, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char((i * 13) & 0xFF);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();

    QVERIFY(backend.fail(QJsonObject{{"method", "PATCH"}, {"path", "/storage/v1/upload/resumable/*"},
                                     {"status", 204}, {"body", "xxxxxxxx"}, {"dropConnection", true}}));
    QNetworkAccessManager nam;
    SendOptions options;
    options.wait = noWait;
    waitTask(sendFile(file, ticket, &nam, options));

    QStringList sequence;
    const QJsonArray log = backend.request("GET", "/__control/requests").json().value("requests").toArray();
    for (const QJsonValue &entry : log) {
        const QString path = entry.toObject().value("path").toString();
        if (path.startsWith(QLatin1String("/storage/v1/upload/resumable")))
            sequence << entry.toObject().value("method").toString();
    }
    QCOMPARE(sequence, (QStringList{"POST", "PATCH", "HEAD", "PATCH", "HEAD", "PATCH"}));

    QFile saved(savedURLFile(file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QUrl uploadURL(QString::fromUtf8(saved.readAll()));
    const QByteArray signature = ticket.token.toUtf8();
    const auto head = backend.request("HEAD", uploadURL.path(), {}, {{"Tus-Resumable", "1.0.0"}, {"x-signature", signature}});
    QCOMPARE(head.status, 200);

    // The server refuses a piece at the wrong offset and knows nothing of other uploads.
    const auto conflict = backend.request("PATCH", uploadURL.path(), "abc",
                                          {{"Tus-Resumable", "1.0.0"}, {"x-signature", signature},
                                           {"Content-Type", "application/offset+octet-stream"}, {"Upload-Offset", "5"}});
    QCOMPARE(conflict.status, 409);
    const auto unknown = backend.request("HEAD", "/storage/v1/upload/resumable/no-such-upload", {},
                                         {{"Tus-Resumable", "1.0.0"}, {"x-signature", signature}});
    QCOMPARE(unknown.status, 404);
    const auto forged = backend.request("HEAD", uploadURL.path(), {}, {{"Tus-Resumable", "1.0.0"}, {"x-signature", "forged"}});
    QCOMPARE(forged.status, 403);
}

QTEST_GUILESS_MAIN(TestResumableLocal)
#include "tst_resumable_local.moc"
