/*
 * Runs the attachment reader on files made on the spot and checks what comes back: a list of
 * attachments, or a refusal whose message is compared word for word. The tests write a file into a
 * shared temporary directory, pass its URL to the reader and let runTask drive the coroutine to
 * its end, after which value and error can be read. The image step is also called directly with
 * raw bytes. A fake server answers for text extraction, and its recorded requests show whether a
 * file was sent at all. It is new for every test function and data row, so no row sees another's
 * requests.
 */
#include "chat/ProjectAttachmentReader.h"

#include "../backend/ApiTestHelpers.h"
#include "ChatTestFixtures.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace ProjectAttachmentReader;

namespace {

// Compared in full after the file name and a colon, so a change of wording in the reader has to be
// repeated here.
const QString accepted =
    QStringLiteral("Only PDF, Word (.docx), PowerPoint (.pptx) and images (PNG, JPG, WebP) can be added.");
const QString unreadable = QStringLiteral(
    "Attached document. Its text could not be read right now; use the filename and project context.");

// Measures the pixels that would really be sent: cuts the data URL after its first comma, decodes
// the base64 and then the JPEG. A missing URL leads to a null image, whose size matches no
// expected row.
QSize decodedSize(const ProjectChatAttachment &a)
{
    const QString url = a.imageDataURL.value_or(QString());
    const QByteArray bytes = QByteArray::fromBase64(url.mid(url.indexOf(QLatin1Char(',')) + 1).toLatin1());
    return QImage::fromData(bytes, "JPEG").size();
}

} // namespace

class TestAttachmentReader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files of earlier rows are still there. The missing-file
    // row depends on no test ever writing gone.pdf.
    QTemporaryDir m_dir;
    FakeServer *m_server = nullptr;
    // Optional because it can be filled only once the server exists and its address is known.
    std::optional<BundleKeys> bundleKeys; // pointed at the server

    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        writeBytes(path, bytes);
        return QUrl::fromLocalFile(path);
    }
    // Without text the pages carry no words, which is how the tests imitate a scanned document.
    QUrl pdf(const QString &name, int pages, const QString &text = {})
    {
        const QString path = m_dir.filePath(name);
        writePdf(path, pages, text);
        return QUrl::fromLocalFile(path);
    }
    // The task is taken by value and moved on into runTask. Anything but a Refused error, success
    // included, comes back as a text beginning "(no refusal:", so the caller's comparison fails
    // and prints what happened instead.
    QString refusal(QCoro::Task<QList<ProjectChatAttachment>> task)
    {
        const auto outcome = runTask(std::move(task));
        const auto refused = errorAs<Refused>(outcome.error);
        return refused ? refused->message() : QStringLiteral("(no refusal: %1)").arg(describe(outcome.error));
    }

private slots:
    void init()
    {
        // Created before the keys, which need its base URL.
        m_server = new FakeServer(this);
        bundleKeys.emplace(configureServices(m_server->baseUrl()));
    }
    void cleanup()
    {
        // Deleted now although the test object is its parent; otherwise a server per row would
        // stay alive until the whole run ends.
        delete m_server;
        m_server = nullptr;
    }

    void imageStepScalesAndNames_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<double>("maxSide");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QString>("expectedName");
        // The longer side sets the factor: 2048 / 4000 = 0.512, and 3000 * 0.512 = 1536.
        QTest::newRow("landscape scaled") << QSize(4000, 3000) << 2048.0 << "IMG_1.png" << QSize(2048, 1536) << "IMG_1.jpg";
        // An image within the limit is not enlarged, and only the last extension is replaced, so
        // "a.b" survives.
        QTest::newRow("small kept") << QSize(100, 50) << 2048.0 << "a.b.png" << QSize(100, 50) << "a.b.jpg";
        // The factor 2048 / 5000 would make the width 0.41, which rounds to 0; a side is held at 1
        // so that the image stays valid.
        QTest::newRow("never narrower than 1") << QSize(1, 5000) << 2048.0 << "tall" << QSize(1, 2048) << "tall.jpg";
        QTest::newRow("half rounds away from zero") << QSize(3, 2) << 2.0 << "x.PNG" << QSize(2, 1) << "x.jpg";
        // The bytes come from the same helper as in the other rows, so the .HEIC ending matters
        // only for the new name. The factor is 1600 / 3200 = 0.5.
        QTest::newRow("lecture side") << QSize(3200, 1000) << 1600.0 << "Board.HEIC" << QSize(1600, 500) << "Board.jpg";
        QTest::newRow("empty name") << QSize(10, 10) << 2048.0 << "" << QSize(10, 10) << "Photo.jpg";
        // Nothing is left in front of the extension, so the same fallback applies as for an empty
        // name.
        QTest::newRow("only an extension") << QSize(10, 10) << 2048.0 << ".png" << QSize(10, 10) << "Photo.jpg";
    }
    void imageStepScalesAndNames()
    {
        QFETCH(QSize, source);
        QFETCH(double, maxSide);
        QFETCH(QString, name);
        QFETCH(QSize, expected);
        QFETCH(QString, expectedName);
        const auto image = imageAttachment(imageBytes(source.width(), source.height()), name, maxSide);
        QVERIFY(image);
        QCOMPARE(image->name, expectedName);
        QCOMPARE(image->kind, QStringLiteral("image/jpeg"));
        QVERIFY(image->textExcerpt.isEmpty());
        QVERIFY(image->imageDataURL->startsWith(QLatin1String("data:image/jpeg;base64,")));
        // The base64 has to be one unbroken line to be usable in a data URL.
        QVERIFY(!image->imageDataURL->contains(QLatin1Char('\n')));
        // Both stay unset here: this step only converts, and nothing has been uploaded or
        // summarised yet.
        QVERIFY(!image->storagePath && !image->summary);
        QCOMPARE(decodedSize(*image), expected);
        const QString url = *image->imageDataURL;
        // The byte count is that of the new JPEG, neither the source's size nor the longer base64
        // text.
        QCOMPARE(image->byteCount, QByteArray::fromBase64(url.mid(url.indexOf(QLatin1Char(',')) + 1).toLatin1()).size());
    }

    void imageStepRefusesWhatIsNoImage()
    {
        // The image step answers bad or empty bytes with an empty optional; the sentence with the
        // file name comes from attachments(), as the refusal rows show.
        QVERIFY(!imageAttachment(QByteArray("not a picture"), QStringLiteral("a.png"), 2048));
        QVERIFY(!imageAttachment(QByteArray(), QStringLiteral("a.png"), 2048));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << "notes.txt" << QByteArray("hello") << true << "notes.txt: " + accepted;
        QTest::newRow("no extension") << "README" << QByteArray("hello") << true << "README: " + accepted;
        // With create false the path is only named and never written, so opening it has to fail.
        QTest::newRow("missing file") << "gone.pdf" << QByteArray() << false << "gone.pdf could not be opened.";
        // The length is given because the data starts with zero bytes, where a plain C string
        // would end: 4 + 8 = 12. The literal is split since "f" is a hex digit and would otherwise
        // be read as part of the \x18 escape.
        QTest::newRow("broken HEIC") << "IMG_2.heic" << QByteArray("\0\0\0\x18" "ftypheic", 12) << true
                                     << "IMG_2.heic could not be read as an image.";
        QTest::newRow("broken PNG") << "shot.png" << QByteArray("PNG?") << true << "shot.png could not be read as an image.";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        QFETCH(QString, expected);
        const QUrl url = create ? file(name, bytes) : QUrl::fromLocalFile(m_dir.filePath(name));
        QCOMPARE(refusal(attachments(url, QStringLiteral("token"), 2048)), expected);
        // A token was passed, so it is the refusal itself, not a missing sign-in, that keeps the
        // server unasked.
        QVERIFY(m_server->requests().isEmpty());
    }

    // A file over the chat's limit is refused from its size: nothing is read, nothing is sent.
    // The files are sparse, so the test itself takes no room.
    void oversizedFilesAreRefusedUnread_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        // Widened before the shift, as 2 << 30 does not fit a 32-bit int.
        QTest::newRow("2 GiB document") << "big.pdf" << (qint64(2) << 30);
        // The smallest size above the limit, so a comparison that is off by one shows up here.
        QTest::newRow("one byte over") << "deck.pptx" << maxFileBytes + 1;
        QTest::newRow("2 GiB image") << "huge.png" << (qint64(2) << 30);
    }
    void oversizedFilesAreRefusedUnread()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFile sparse(m_dir.filePath(name));
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(size));
        sparse.close();
        QCOMPARE(refusal(attachments(QUrl::fromLocalFile(sparse.fileName()), QStringLiteral("token"), 2048)),
                 name + QStringLiteral(": choose a file smaller than 20 MB."));
        QVERIFY(m_server->requests().isEmpty());
        // The limit sits in the reading function as well, which reports it as an outcome of its
        // own, distinct from a file that cannot be opened.
        QCOMPARE(readLimited(sparse.fileName()).outcome, FileRead::Outcome::tooLarge);
    }

    // The extension is matched without regard to case. The empty token does not matter, since a
    // picture is converted locally.
    void capitalExtensionIsAccepted()
    {
        const auto outcome = runTask(attachments(file(QStringLiteral("Photo.PNG"), imageBytes(30, 20)), QString(), 2048));
        QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(outcome.value->first().name, QStringLiteral("Photo.jpg"));
    }

    void signedOutDocuments()
    {
        // Word and PowerPoint without a token: the fixed sentence, no request.
        for (const QString &name : {QStringLiteral("plan.docx"), QStringLiteral("deck.pptx")}) {
            const QByteArray bytes("PK\x03\x04 office");
            // The token is blank rather than empty, so this also proves that it is trimmed before
            // the reader decides whether somebody is signed in.
            const auto outcome = runTask(attachments(file(name, bytes), QStringLiteral("  \n"), 2048));
            QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
            const ProjectChatAttachment a = outcome.value->first();
            QCOMPARE(a.textExcerpt, unreadable);
            // Documents carry their bare suffix as kind, such as "docx", while images carry a MIME
            // type.
            QCOMPARE(a.kind, QFileInfo(name).suffix());
            QCOMPARE(a.byteCount, bytes.size());
            QVERIFY(!a.isImage());
        }
        QVERIFY(m_server->requests().isEmpty());
    }

    // The sentence is exactly twenty characters long (6 + 1 + 10 + 1 + 2), the shortest text this
    // test vouches for. With no token it can only come from the local PDF reading.
    void localPdfTextStaysText()
    {
        // Twenty characters of text are enough to keep the document as text.
        const auto outcome = runTask(attachments(pdf(QStringLiteral("brief.pdf"), 1, QStringLiteral("Twenty characters ok")), QString(), 2048));
        QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(outcome.value->first().kind, QStringLiteral("pdf"));
        QVERIFY2(outcome.value->first().textExcerpt.contains(QLatin1String("Twenty characters ok")),
                 qPrintable(outcome.value->first().textExcerpt));
    }

    // Seven pages give four images, so the later pages are dropped without an error. The names
    // lose ".pdf" and count pages from 1.
    void scannedPdfBecomesFourPageImages()
    {
        const auto outcome = runTask(attachments(pdf(QStringLiteral("Scan 7.pdf"), 7), QString(), 1600));
        QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->size(), 4);
        for (int i = 0; i < 4; ++i) {
            const ProjectChatAttachment &page = outcome.value->at(i);
            QCOMPARE(page.name, QStringLiteral("Scan 7 (page %1).jpg").arg(i + 1));
            QVERIFY(page.isImage());
            // A4 portrait: the longer side at exactly the image side.
            const QSize size = decodedSize(page);
            QCOMPARE(size.height(), 1600);
            // 595.0 * 1600 / 842 is 1130.64, rounded to 1131. The decimal point matters:
            // whole-number division would cut it to 1130.
            QCOMPARE(size.width(), qRound(595.0 * 1600 / 842));
        }
        // The single-file read keeps a text-less PDF as one document.
        const auto single = runTask(attachment(pdf(QStringLiteral("Scan 2.pdf"), 2), QString(), 1600));
        QVERIFY(single.value);
        QCOMPARE(single.value->kind, QStringLiteral("pdf"));
    }

    void pageMarkers()
    {
        // Spacing inside the markers may vary. Once all three are gone only whitespace remains,
        // and that is trimmed to nothing.
        QCOMPARE(withoutPageMarkers(QStringLiteral("\n-- 1 of 3 --\n\n--2 of 3--\n-- 3  of  3 --  ")), QString());
        // Only the marker itself is taken out, so the blanks on both sides of it stay and meet as
        // two.
        QCOMPARE(withoutPageMarkers(QStringLiteral(" Intro -- 1 of 2 -- end ")), QStringLiteral("Intro  end"));
        // Words in place of the digits are ordinary text and must survive.
        QCOMPARE(withoutPageMarkers(QStringLiteral("-- one of two --")), QStringLiteral("-- one of two --"));
    }

    // LOCAL in the text column is a mark for the test, not a literal result: the reader is then
    // expected to fall back to the text it finds in the PDF itself.
    void serverReading_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedText");   // empty: expect a refusal
        QTest::addColumn<QString>("expectedRefusal");
        // Usable text is passed on as it came; the outer blanks are kept even though a blank check
        // is made on it.
        QTest::newRow("text") << 200 << QByteArray(R"({"text":"  Quarterly plan\nwith numbers "})")
                              << "  Quarterly plan\nwith numbers " << "";
        // The refusal flag is looked at before the status, so a 500 still shows the server's own
        // reason, trimmed and led by the file name.
        QTest::newRow("refusal before status") << 500 << QByteArray(R"({"uploadRefused":true,"error":"  Too big.\n"})")
                                               << "" << "report.pdf: Too big.";
        QTest::newRow("refusal without error") << 200 << QByteArray(R"({"uploadRefused":true})") << ""
                                               << "report.pdf: " + accepted;
        QTest::newRow("refusal with blank error") << 413 << QByteArray(R"({"uploadRefused":true,"error":" "})") << ""
                                                  << "report.pdf: " + accepted;
        // Text made of whitespace alone counts as no text, although the reply was a success.
        QTest::newRow("blank text reads locally") << 200 << QByteArray(R"({"text":"   \n"})") << "LOCAL" << "";
        QTest::newRow("error status reads locally") << 502 << QByteArray(R"({"text":"ignored"})") << "LOCAL" << "";
        QTest::newRow("not JSON reads locally") << 200 << QByteArray("<html>") << "LOCAL" << "";
        QTest::newRow("refused false") << 200 << QByteArray(R"({"uploadRefused":false,"text":"Fine text here, long enough."})")
                                       << "Fine text here, long enough." << "";
    }
    void serverReading()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedText);
        QFETCH(QString, expectedRefusal);
        m_server->on("POST", QStringLiteral("/api/extract-context-file"), FakeReply::rawJson(body, status));
        // These 24 characters exceed the twenty needed to stay text; a shorter sentence would turn
        // the LOCAL rows into page images.
        const QUrl url = pdf(QStringLiteral("report.pdf"), 1, QStringLiteral("Local text of the report"));
        if (!expectedRefusal.isEmpty()) {
            QCOMPARE(refusal(attachments(url, QStringLiteral(" tok "), 2048)), expectedRefusal);
        } else {
            const auto outcome = runTask(attachments(url, QStringLiteral(" tok "), 2048));
            QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
            const QString text = outcome.value->first().textExcerpt;
            if (expectedText == QLatin1String("LOCAL"))
                QVERIFY2(text.contains(QLatin1String("Local text of the report")), qPrintable(text));
            else
                QCOMPARE(text, expectedText);
        }
        // Holds for every row: refused or read locally in the end, the file was first offered to
        // the server, with the blanks around the token removed.
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/pdf"));
    }

    void serverRequestHeaders()
    {
        m_server->on("POST", QStringLiteral("/api/extract-context-file"), FakeReply::json(QJsonObject{{"text", "Slides"}}));
        const QByteArray bytes("PK\x03\x04 slides");
        const auto outcome = runTask(attachments(file(QStringLiteral("Résumé v2_日本.pptx"), bytes), QStringLiteral("tok"), 2048));
        QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->first().textExcerpt, QStringLiteral("Slides"));
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"),
                 QByteArray("application/vnd.openxmlformats-officedocument.presentationml.presentation"));
        // Tells the receiver that the file name header is percent-encoded, as raw non-ASCII text
        // is not dependable in an HTTP header.
        QCOMPARE(request.header("X-Header-Encoding"), QByteArray("percent"));
        // Only ASCII letters and digits stay; every other UTF-8 byte is escaped.
        QCOMPARE(request.header("X-File-Name"),
                 QByteArray("R%C3%A9sum%C3%A9%20v2%5F%E6%97%A5%E6%9C%AC%2Epptx"));
        // The file travels as the plain request body, without a form wrapper around it.
        QCOMPARE(request.body, bytes);
    }

    // A reply holding nothing but page markers is treated as empty. The PDF has no text of its own
    // either, so both pages become images, fewer than the limit of four.
    void serverPageMarkersOnlyGivePageImages()
    {
        m_server->on("POST", QStringLiteral("/api/extract-context-file"),
                     FakeReply::json(QJsonObject{{"text", "\n\n-- 1 of 2 --\n\n-- 2 of 2 --\n"}}));
        const auto outcome = runTask(attachments(pdf(QStringLiteral("whiteboard.pdf"), 2), QStringLiteral("tok"), 2048));
        QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
        QCOMPARE(outcome.value->size(), 2);
        QCOMPARE(outcome.value->at(1).name, QStringLiteral("whiteboard (page 2).jpg"));
    }

    // The excerpt is cut to its limit rather than refused: of 70,000 characters 60,000 stay.
    void longTextIsCut()
    {
        QString text(70'000, QLatin1Char('a'));
        m_server->on("POST", QStringLiteral("/api/extract-context-file"), FakeReply::json(QJsonObject{{"text", text}}));
        const auto outcome = runTask(attachments(file(QStringLiteral("long.docx"), QByteArray("PK")), QStringLiteral("tok"), 2048));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->first().textExcerpt.size(), 60'000);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it for
// the program to link.
QTEST_MAIN(TestAttachmentReader)
#include "tst_attachmentreader.moc"
