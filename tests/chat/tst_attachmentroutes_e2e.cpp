// The attachment routes of tovrin-localbackend as the attachment store and reader call them:
// chat images stored per scope and readable by their uploader only, cleared by scope, and the
// document text extraction with its refusal.
#include "LocalBackendFixture.h"
#include "ChatTestFixtures.h"
#include "backend/api/RawUploadHeaders.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

// One backend serves all the slots, and what a slot stores stays there for the next. If
// initTestCase fails, Qt Test runs none of the others.
class TestAttachmentRoutes : public QObject
{
    Q_OBJECT

    LocalBackendFixture lb;
    QByteArray demoToken;
    QByteArray samToken;

    // Builds the headers of a raw upload. The name goes through the same encoder as the
    // application's code, so the route is tested with what it really receives.
    QList<QPair<QByteArray, QByteArray>> upload(const QByteArray &token, const QByteArray &type, const QString &name)
    {
        return {{"Authorization", "Bearer " + token}, {"Content-Type", type}, {"X-Header-Encoding", "percent"},
                {"X-File-Name", RawUploadHeaders::encodedFileName(name)}};
    }
    // Returns the first session visible to the demo user; the loop leaves on its first pass. No
    // rows or unreadable JSON give an empty string, which the caller checks.
    QString sessionId()
    {
        const auto rows = lb.request("GET", QStringLiteral("/rest/v1/tovrin_sessions?select=id,user_id"), {},
                                     {{"apikey", lb.anonKey.toUtf8()}, {"Authorization", "Bearer " + demoToken}});
        for (const QJsonValue &row : QJsonDocument::fromJson(rows.body).array())
            return row.toObject().value("id").toString();
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(lb.start());
        demoToken = lb.user().accessToken.toUtf8();
        samToken = lb.user(QStringLiteral("sam@example.com")).accessToken.toUtf8();
        QVERIFY(!demoToken.isEmpty() && !samToken.isEmpty());
    }

    void chatImagesBelongToTheirUploader()
    {
        const QString session = sessionId();
        QVERIFY(!session.isEmpty());
        const QByteArray jpeg = imageBytes(40, 30, "JPEG");
        const QString target = "/api/chat-attachments?scope=session&scopeId=" + session;
        // No sign-in gives 401, while a valid token with an unknown session gives 403 just below.
        QCOMPARE(lb.request("POST", target, jpeg).status, 401);
        QCOMPARE(lb.request("POST", "/api/chat-attachments?scope=session&scopeId=nope", jpeg,
                            upload(demoToken, "image/jpeg", "a.jpg")).status, 403);

        const auto stored = lb.request("POST", target, jpeg, upload(demoToken, "image/jpeg", "Tafel é.jpg"));
        QCOMPARE(stored.status, 200);
        const QString path = stored.json().value("storagePath").toString();
        QVERIFY(!path.isEmpty());
        // The path contains slashes, which must be escaped to travel as one query value.
        const QString fetch = "/api/chat-attachments?path=" + QString::fromLatin1(QUrl::toPercentEncoding(path));
        const auto own = lb.request("GET", fetch, {}, {{"Authorization", "Bearer " + demoToken}});
        QCOMPARE(own.status, 200);
        QCOMPARE(own.body, jpeg);
        // Another signed-in user gets the same 404 as for an image that does not exist.
        QCOMPARE(lb.request("GET", fetch, {}, {{"Authorization", "Bearer " + samToken}}).status, 404);

        QCOMPARE(lb.request("DELETE", target, {}, {{"Authorization", "Bearer " + demoToken}}).status, 200);
        // The same request returned 200 above, so the 404 can only come from clearing the scope.
        QCOMPARE(lb.request("GET", fetch, {}, {{"Authorization", "Bearer " + demoToken}}).status, 404);
    }

    void documentText()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("notes.pdf");
        // Two pages, so that a marker for the second one can be looked for in the reply.
        QVERIFY(writePdf(pdf, 2, QStringLiteral("Budget review for March")));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto text = lb.request("POST", "/api/extract-context-file", file.readAll(),
                                     upload(demoToken, "application/pdf", "notes.pdf"));
        QCOMPARE(text.status, 200);
        const QString body = text.json().value("text").toString();
        // These page markers are what the reader's withoutPageMarkers() strips before it decides
        // whether a PDF has text.
        QVERIFY2(body.contains("Budget review for March") && body.contains("-- 2 of 2 --"), qPrintable(body));

        // Two bytes are no Word file, yet the reply still carries text, and that text names the
        // file.
        const auto word = lb.request("POST", "/api/extract-context-file", QByteArray("PK"),
                                     upload(demoToken, "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Plan.docx"));
        QVERIFY(word.json().value("text").toString().contains("Plan.docx"));

        // 21 MiB is just over the 20 MB that the reader names in its own message. The
        // uploadRefused flag is what makes the reader show a refusal instead of reading locally.
        const auto tooBig = lb.request("POST", "/api/extract-context-file", QByteArray(21 * 1024 * 1024, 'x'),
                                       upload(demoToken, "application/pdf", "huge.pdf"));
        QCOMPARE(tooBig.status, 413);
        QVERIFY(tooBig.json().value("uploadRefused").toBool());
        QCOMPARE(lb.request("POST", "/api/extract-context-file", QByteArray("x"), {{"Content-Type", "application/pdf"}}).status, 401);
    }
};

QTEST_MAIN(TestAttachmentRoutes)
#include "tst_attachmentroutes_e2e.moc"
