// The tus step end to end, against two servers: the local backend's storage and the reference
// tus server (@tus/server with its file store, started by tests/support/tus-peer). Each case
// runs on both: a whole upload, a piece cut at its middle and resumed, the server restarted, an
// expiry shorter than the upload, a refusal the server sends before it reads a piece, and a
// creation over the server's maximum size.
#include "uploads/TovrinResumableUpload.h"

#include "backend/api/HTTPSend.h"
#include "LocalBackendFixture.h"
#include "platform/Tasks.h"
#include "support/WaitTask.h"
#include "TusReferencePeer.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TovrinResumableUpload;

namespace {

QCoro::Task<> noWait(int) { co_return; }

// One of the two servers, as the cases drive it.
struct Peer
{
    bool reference = false;
    TusReferencePeer node;
    LocalBackendFixture backend;
    Ticket ticket;

    bool start(qint64 fileSize, qint64 expiryMs, qint64 maxSize)
    {
        if (reference) {
            if (!TusReferencePeer::installed()) {
                qWarning("The reference tus server is not installed: run scripts/install-deps.");
                return false;
            }
            if (!node.start({expiryMs, maxSize, 0}))
                return false;
            ticket = Ticket{QUrl(QStringLiteral("http://127.0.0.1:%1/files").arg(node.port())), QStringLiteral("sig"),
                            QStringLiteral("bucket"), QStringLiteral("me/capture.m4a"), QStringLiteral("audio/mp4")};
            return true;
        }
        if (!backend.start())
            return false;
        if (backend.control(QStringLiteral("tus"), QJsonObject{{"expirySeconds", double(expiryMs / 1000)},
                                                                {"maxSize", double(maxSize)}})
                .status
            != 204)
            return false;
        const QString token = backend.user().accessToken;
        const auto begun = backend.request(
            "POST", "/api/uploads/begin",
            QJsonDocument(QJsonObject{{"captureId", "cap-tus-1"}, {"size", double(fileSize)}}).toJson(),
            {{"Authorization", "Bearer " + token.toUtf8()}});
        const QJsonObject t = begun.json();
        ticket = Ticket{QUrl(t.value("resumableUrl").toString()), t.value("uploadToken").toString(),
                        t.value("bucket").toString(), t.value("path").toString(), QStringLiteral("audio/mp4")};
        return begun.status == 200;
    }

    void refuse()
    {
        if (reference)
            node.refuse();
        else
            backend.control(QStringLiteral("tus"), QJsonObject{{"refuse", true}});
    }

    // The server's offset for the upload, or -status when it has none.
    qint64 offsetOf(const QUrl &upload)
    {
        QNetworkAccessManager nam;
        HTTPRequest head(upload, "HEAD");
        head.setHeader("Tus-Resumable", "1.0.0");
        head.setHeader("x-signature", ticket.signature.toUtf8());
        const HTTPReply reply = waitTask(HTTPSend::send(&nam, head));
        if (!reply.isSuccess())
            return -reply.status;
        return reply.header("Upload-Offset").toLongLong();
    }

    // The bytes a finished upload left on the server.
    QByteArray stored(const QUrl &upload) const
    {
        QString path;
        if (reference)
            path = node.files() + QLatin1Char('/') + upload.path().section(QLatin1Char('/'), -1);
        else
            path = backend.stateFolder() + QStringLiteral("/files/storage/") + ticket.bucket + QLatin1Char('/') + ticket.path;
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing: ") + path.toUtf8() + '>';
    }
};

QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + 5) & 0xFF);
    return bytes;
}

struct SentPiece
{
    QUrl upload;
    qint64 offset = 0;
    qint64 length = 0;
};

enum class Case { Whole, CutAndResumed, Restarted, ShortExpiry, RefusedPiece, OverMaximum };

} // namespace

Q_DECLARE_METATYPE(Case)

class TestResumableLocal : public QObject
{
    Q_OBJECT
private slots:
    void peers_data();
    void peers();
    void uploadWithDropAndRefusals();
};

void TestResumableLocal::peers_data()
{
    QTest::addColumn<bool>("reference");
    QTest::addColumn<Case>("what");
    const QList<std::pair<const char *, Case>> cases{
        {"whole upload", Case::Whole},
        {"cut at a piece's middle, resumed", Case::CutAndResumed},
        {"server restarted mid-upload", Case::Restarted},
        {"expiry shorter than the upload", Case::ShortExpiry},
        {"piece refused before it is read", Case::RefusedPiece},
        {"creation over the maximum size", Case::OverMaximum},
    };
    for (const bool reference : {false, true}) {
        for (const auto &[name, what] : cases)
            QTest::addRow("%s: %s", reference ? "reference" : "stand-in", name) << reference << what;
    }
}

void TestResumableLocal::peers()
{
    QFETCH(bool, reference);
    QFETCH(Case, what);

    const qint64 size = 2 * maximumChunkBytes + 1000;
    const QByteArray content = pattern(size);
    Peer peer;
    peer.reference = reference;
    const qint64 expiryMs = what == Case::ShortExpiry ? 5000 : 0;
    const qint64 maxSize = what == Case::OverMaximum ? size - 1 : 0;
    QVERIFY(peer.start(size, expiryMs, maxSize));
    if (what == Case::Restarted && !reference) {
        // The stand-in takes a new port when it starts again, and a saved upload lies on its old
        // origin; its restart is the backend's own test.
        QSKIP("the stand-in keeps no port across a restart");
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("audio.m4a"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QNetworkAccessManager nam;
    QList<SentPiece> sent;
    int posts = 0;
    bool cut = false;
    SendOptions options;
    options.wait = noWait;
    options.attemptsPerChunk = 3;
    options.sendPiece = [&](Chunk chunk) -> QCoro::Task<HTTPReply> {
        sent.append({chunk.uploadURL, chunk.offset, chunk.length});
        if (chunk.created)
            ++posts;
        HTTPSend::Options body;
        body.bodyFile = chunk.file;
        const bool cutThis = (what == Case::CutAndResumed || what == Case::Restarted) && !cut && chunk.offset > 0;
        std::function<void()> abort;
        if (cutThis) {
            cut = true;
            body.started = [&abort](std::function<void()> a) { abort = std::move(a); };
            // As early as the piece is under way; on loopback the server may still get all of it.
            body.uploadProgress = [&abort](qint64 bytes, qint64) {
                if (abort && bytes > 0)
                    std::exchange(abort, nullptr)();
            };
        }
        if (what == Case::RefusedPiece && chunk.offset > 0)
            peer.refuse();
        const HTTPReply reply = co_await HTTPSend::send(&nam, chunk.request, body);
        // The first upload expires before its second piece.
        if (what == Case::ShortExpiry && sent.size() == 1) {
            // The stand-in's clock moves on request; the reference server's is the real one.
            if (!reference)
                peer.backend.control(QStringLiteral("clock"), QJsonObject{{"advanceSeconds", 60}});
            QElapsedTimer guard;
            guard.start();
            while (peer.offsetOf(chunk.uploadURL) != -410 && guard.elapsed() < hangGuardMs)
                QTest::qWait(50);
        }
        co_return reply;
    };

    auto run = [&]() -> std::exception_ptr {
        try {
            waitTask(sendFile(file, peer.ticket, &nam, options));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    std::exception_ptr failure = run();
    const auto savedUpload = [&file] {
        QFile saved(savedURLFile(file));
        return saved.open(QIODevice::ReadOnly) ? QUrl(QString::fromUtf8(saved.readAll())) : QUrl();
    };
    const QUrl upload = savedUpload();

    switch (what) {
    case Case::Whole:
        QVERIFY(!failure);
        QCOMPARE(sent.size(), 3);
        break;
    case Case::CutAndResumed:
    case Case::Restarted: {
        // The cut ends this send; the next resumes from what the server holds.
        QVERIFY(failure);
        QVERIFY(Tasks::errorAs<NativeURLError>(failure));
        if (what == Case::Restarted)
            QVERIFY(peer.node.restart());
        const qint64 held = peer.offsetOf(upload);
        QVERIFY2(held >= maximumChunkBytes && held <= 2 * maximumChunkBytes, QByteArray::number(held).constData());
        const int before = int(sent.size());
        QVERIFY(!run());
        QCOMPARE(sent.at(before).upload, upload);
        QCOMPARE(sent.at(before).offset, held); // nothing below the server's offset again
        break;
    }
    case Case::ShortExpiry: {
        // A second upload replaces the expired one and takes the whole file.
        QVERIFY(!failure);
        QCOMPARE(posts, 2);
        QCOMPARE(sent.last().offset + sent.last().length, size);
        qint64 bytes = 0;
        for (const SentPiece &p : sent)
            bytes += p.length;
        QCOMPARE(bytes, size + maximumChunkBytes);
        break;
    }
    case Case::RefusedPiece: {
        QVERIFY(failure);
        const auto refused = Tasks::errorAs<Failure>(failure);
        QVERIFY(refused);
        QCOMPARE(refused->kind(), Failure::Kind::Storage);
        QCOMPARE(refused->status(), 403);
        QCOMPARE(sent.size(), 2); // the refused piece is not sent again
        return;
    }
    case Case::OverMaximum: {
        QVERIFY(failure);
        const auto refused = Tasks::errorAs<Failure>(failure);
        QVERIFY(refused);
        QCOMPARE(refused->status(), 413);
        QVERIFY(sent.isEmpty());
        return;
    }
    }
    QCOMPARE(peer.stored(savedUpload()), content);
}

// The stand-in: a connection dropped on the way, then its refusals (offset mismatch, unknown
// upload, forged signature).
void TestResumableLocal::uploadWithDropAndRefusals()
{
    LocalBackendFixture backend;
    QVERIFY(backend.start());
    const QString token = backend.user().accessToken;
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
    // The dropped piece is followed by a HEAD that finds the upload still there, then resumed.
    QCOMPARE(sequence, (QStringList{"POST", "PATCH", "HEAD", "HEAD", "PATCH", "HEAD", "PATCH"}));

    QFile saved(savedURLFile(file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QUrl uploadURL(QString::fromUtf8(saved.readAll()));
    const QByteArray signature = ticket.signature.toUtf8();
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
