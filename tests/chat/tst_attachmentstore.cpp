/*
 * Follows attachments on their way into a chat: files are imported, handed to the store, counted
 * against the holder's limits, uploaded if they are images, and written back to the holder.
 * FakeHolder plays the chat model and logs the upload counter, while a fake server records
 * requests and hands out storage paths. Later tests fetch stored images again, save one to a
 * project and clear a scope. The image cache is shared by the whole process, so init() must empty
 * it before each test along with the path counter.
 */
#include "chat/ChatAttachmentImport.h"
#include "chat/NativeChatAttachmentStore.h"
#include "chat/ProjectAttachmentReader.h"
#include "backend/projects/ProjectRecords.h"

#include "../backend/ApiTestHelpers.h"
#include "ChatTestFixtures.h"
#include "HeicFixture.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A chat model as the store sees it.
class FakeHolder : public QObject, public ChatAttachmentHolder
{
public:
    QList<ProjectChatAttachment> held;
    // A test may set this directly to imitate uploads already under way; such a value does not
    // enter the log below.
    int uploading = 0;
    QList<int> uploadingSeen; // every value written, in order

    QList<ProjectChatAttachment> attachments() const override { return held; }
    void setAttachments(const QList<ProjectChatAttachment> &list) override { held = list; }
    int uploadingAttachments() const override { return uploading; }
    // Logs each write, so a test can see the counter rise and fall and not just its final value.
    void setUploadingAttachments(int count) override
    {
        uploading = count;
        uploadingSeen.append(count);
    }
    // The holder interface is not a QObject itself, so this gives the store access to the QObject
    // side of the same instance.
    QObject *holderObject() override { return this; }
};

// Has text but no image data, so it counts as a document and is never uploaded. Each call makes a
// new id, which keeps two documents of the same name distinct.
ProjectChatAttachment document(const QString &name)
{
    ProjectChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.kind = QStringLiteral("pdf");
    a.textExcerpt = QStringLiteral("text");
    a.byteCount = 4;
    return a;
}

// Made by the real image step, so it holds a valid JPEG data URL. 64 x 48 is below the 2048 limit
// and keeps its size. The result is dereferenced unchecked, which relies on imageBytes giving a
// readable picture.
ProjectChatAttachment picture(const QString &name = QStringLiteral("Photo 1.jpg"))
{
    auto image = ProjectAttachmentReader::imageAttachment(imageBytes(64, 48), name, 2048);
    return *image;
}

// Documents come first, then images, named d0.pdf, d1.pdf and i0.jpg, i1.jpg, each counted from 0.
QList<ProjectChatAttachment> mix(int documents, int images)
{
    QList<ProjectChatAttachment> list;
    for (int i = 0; i < documents; ++i)
        list.append(document(QStringLiteral("d%1.pdf").arg(i)));
    for (int i = 0; i < images; ++i)
        list.append(picture(QStringLiteral("i%1.jpg").arg(i)));
    return list;
}

} // namespace

class TestAttachmentStore : public QObject
{
    Q_OBJECT

private:
    FakeServer *m_server = nullptr;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    int m_uploads = 0;

private slots:
    void init()
    {
        // The paths start again at u1/chat/1.jpg in every test, so a picture left by an earlier
        // one would be found under the same key.
        NativeChatAttachmentStore::imageCache().clear();
        m_server = new FakeServer(this);
        m_uploads = 0;
        // The counter rises before it is used, so the first upload of a test gets number 1.
        m_server->on("POST", QStringLiteral("/api/chat-attachments")).handle([this](const RecordedRequest &) {
            return FakeReply::json(QJsonObject{{"storagePath", QStringLiteral("u1/chat/%1.jpg").arg(++m_uploads)}});
        });
        bundleKeys.emplace(configureServices(m_server->baseUrl()));
    }
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
    }

    void recordForms()
    {
        ProjectChatAttachment a = document(QStringLiteral("a.pdf"));
        a.byteCount = 0;
        QJsonObject history = a.historyPayload();
        // The text goes out under two keys, and a size of 0 is written rather than left out. No
        // storage path has been set yet, so its key is absent.
        QCOMPARE(history, (QJsonObject{{"name", "a.pdf"}, {"kind", "pdf"}, {"text", "text"}, {"textExcerpt", "text"}, {"size", 0}}));
        // A null QString still fills the optional. A path that is present but empty must stay
        // distinct from no path, as the next two checks show.
        a.storagePath = QString();
        QVERIFY(a.historyPayload().contains(QLatin1String("storagePath")));
        QCOMPARE(a.historyPayload().value(QLatin1String("storagePath")).toString(), QString());

        ProjectChatAttachment image = picture();
        image.storagePath = QStringLiteral("u1/x.jpg");
        image.summary = QStringLiteral("A board");
        const NativeChatAttachmentRecord stored = image.record();
        QCOMPARE(stored.id, image.id.toString(QUuid::WithoutBraces).toUpper());
        const ProjectChatAttachment loaded = ProjectChatAttachment::fromRecord(stored);
        // A record keeps neither the inline image nor the summary, and loading gives a new id. The
        // history payloads still match, because they contain none of these three.
        QVERIFY(loaded != image);
        QVERIFY(loaded.id != image.id);
        QVERIFY(!loaded.imageDataURL && !loaded.summary);
        QCOMPARE(loaded.historyPayload(), image.historyPayload());
        QVERIFY(!image.historyPayload().contains(QLatin1String("summary")));
        // A failed upload loaded again still counts as an image by its kind.
        ProjectChatAttachment failed = picture();
        failed = ProjectChatAttachment::fromRecord(failed.record());
        QVERIFY(failed.isImage());
        // Unlike the record, the variant map brings back an equal attachment, with the inline
        // image and the summary.
        QCOMPARE(ProjectChatAttachment::fromVariantMap(image.toVariantMap()), image);
    }

    // The rows pin down two limits that work together: six attachments in all and, among them,
    // four images. Uploads in flight take up places in both.
    void limits_data()
    {
        QTest::addColumn<int>("heldDocuments");
        QTest::addColumn<int>("heldImages");
        QTest::addColumn<int>("uploading");
        QTest::addColumn<int>("newDocuments");
        QTest::addColumn<int>("newImages");
        QTest::addColumn<int>("expectedHeld");
        QTest::addColumn<int>("expectedUploads");
        // 5 held + 1 uploading = 6, so there is no place left.
        QTest::newRow("5 held and 1 uploading skip a document") << 5 << 0 << 1 << 1 << 0 << 5 << 0;
        // 4 + 1 leaves one place, which the document takes. Five are held at the end, as the
        // pretended upload never arrives.
        QTest::newRow("4 held and 1 uploading take a document") << 4 << 0 << 1 << 1 << 0 << 5 << 0;
        QTest::newRow("3 images take one of two") << 0 << 3 << 0 << 0 << 2 << 4 << 1;
        // Four images would be allowed, but the total of six leaves places for two.
        QTest::newRow("4 documents take two images of three") << 4 << 0 << 0 << 0 << 3 << 6 << 2;
        // 2 held + 2 uploading = 4 images, so a third picture is skipped although the total is
        // below six.
        QTest::newRow("uploads in flight count as images") << 0 << 2 << 2 << 0 << 1 << 2 << 0;
        QTest::newRow("documents after the sixth are skipped") << 0 << 0 << 0 << 8 << 0 << 6 << 0;
    }
    void limits()
    {
        QFETCH(int, heldDocuments);
        QFETCH(int, heldImages);
        QFETCH(int, uploading);
        QFETCH(int, newDocuments);
        QFETCH(int, newImages);
        QFETCH(int, expectedHeld);
        QFETCH(int, expectedUploads);
        FakeHolder holder;
        holder.held = mix(heldDocuments, heldImages);
        // Stands for uploads started by some other call.
        holder.uploading = uploading;
        runVoid(NativeChatAttachmentStore::add(mix(newDocuments, newImages), &holder, QStringLiteral("session"),
                                               QStringLiteral("s1"), QStringLiteral("tok")));
        QCOMPARE(holder.held.size(), expectedHeld);
        QCOMPARE(m_server->requestsTo("POST", QStringLiteral("/api/chat-attachments")).size(), expectedUploads);
        // The store must take back only what it added itself. Resetting the counter to zero would
        // lose the uploads of others.
        QCOMPARE(holder.uploading, uploading);
    }

    void uploadedImageGetsItsPathAndIsCached()
    {
        FakeHolder holder;
        const ProjectChatAttachment image = picture(QStringLiteral("Whiteboard é.jpg"));
        // The scope id holds a blank and an ampersand, which would break the query if left
        // unescaped, and the token has whitespace around it that must not reach the header.
        runVoid(NativeChatAttachmentStore::add({image}, &holder, QStringLiteral("project"), QStringLiteral("p 1&2"),
                                               QStringLiteral(" tok\n")));
        // The counter goes up for the upload and down once it has ended; a chat left at 1 would
        // keep a place blocked.
        QCOMPARE(holder.uploadingSeen, (QList<int>{1, 0}));
        QCOMPARE(holder.held.size(), 1);
        QCOMPARE(holder.held.first().storagePath, std::optional<QString>(QStringLiteral("u1/chat/1.jpg")));
        // The inline image stays beside the new path, so the picture remains at hand without a
        // download.
        QCOMPARE(holder.held.first().imageDataURL, image.imageDataURL);
        const RecordedRequest upload = m_server->lastRequest();
        QCOMPARE(upload.target, QStringLiteral("/api/chat-attachments?scope=project&scopeId=p%201%262"));
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(upload.header("Content-Type"), QByteArray("image/jpeg"));
        QCOMPARE(upload.header("X-Header-Encoding"), QByteArray("percent"));
        QCOMPARE(upload.header("X-File-Name"), QByteArray("Whiteboard%20%C3%A9%2Ejpg"));
        QVERIFY(!upload.hasHeader("Accept"));
        const QString url = *image.imageDataURL;
        // The decoded JPEG is sent, not the data URL or its base64.
        QCOMPARE(upload.body, QByteArray::fromBase64(url.mid(url.indexOf(QLatin1Char(',')) + 1).toLatin1()));
        // Cached under the path the server gave, which is the key used when the picture is asked
        // for later.
        QVERIFY(NativeChatAttachmentStore::imageCache().image(QStringLiteral("u1/chat/1.jpg")));
    }

    // A phone's photo is HEIC, stored sideways with a turn to apply: it is read with the turn,
    // attached as a JPEG and sent to the attachment store like any picture.
    void heicPhotoIsAttachedAndSent()
    {
        // The stored picture lies on its side: left half red, right half blue. The turn is given
        // separately, so a reader that ignores it would deliver 64 x 32.
        QImage stored(64, 32, QImage::Format_RGB32);
        stored.fill(QColor(0, 0, 255));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                stored.setPixelColor(x, y, QColor(255, 0, 0));
        const QByteArray heic = heicBytes(stored, heif_orientation_rotate_90_cw);
        // The fixture returns nothing where the encoder is missing; stopping here names the cause
        // instead of failing later in the import.
        QVERIFY2(!heic.isEmpty(), "libheif has no HEVC encoder here");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("IMG_0042.HEIC"));
        QVERIFY(writeBytes(path, heic));

        FakeHolder holder;
        const auto errors = runTask(ChatAttachmentImport::attachFiles({QUrl::fromLocalFile(path)}, &holder,
                                                                      QStringLiteral("session"), QStringLiteral("s1"),
                                                                      QStringLiteral("tok"), 2048));
        // Two things at once: the optional is filled, so the task did not fail, and its string is
        // empty, so no file was reported.
        QCOMPARE(errors.value, std::optional<QString>(QString()));
        QCOMPARE(holder.held.size(), 1);
        const ProjectChatAttachment sent = holder.held.first();
        QCOMPARE(sent.name, QStringLiteral("IMG_0042.jpg"));
        QCOMPARE(sent.kind, QStringLiteral("image/jpeg"));
        QCOMPARE(sent.storagePath, std::optional<QString>(QStringLiteral("u1/chat/1.jpg")));

        const RecordedRequest upload = m_server->lastRequest();
        QCOMPARE(upload.header("Content-Type"), QByteArray("image/jpeg"));
        QCOMPARE(upload.header("X-File-Name"), QByteArray("IMG%5F0042%2Ejpg"));
        const QImage received = QImage::fromData(upload.body, "JPEG");
        // Turned a quarter clockwise: upright, with the stored left half on top.
        QCOMPARE(received.size(), QSize(32, 64));
        // Both points lie far from the colour border at y = 32. JPEG blurs edges and shifts
        // colours a little, hence the limits of 200 and 60 instead of exact values.
        const QColor top = received.pixelColor(16, 8), bottom = received.pixelColor(16, 56);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }

    // The last column separates two kinds of failure: a blank token or an empty scope id stops the
    // upload before any request, while the other rows send one and get an answer that cannot be
    // used.
    void imagesStayInlineWhenUploadFails_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("scopeId");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::newRow("empty token") << "  " << "s1" << QByteArray() << 200 << 0;
        QTest::newRow("empty scope id") << "tok" << "" << QByteArray() << 200 << 0;
        QTest::newRow("empty storage path") << "tok" << "s1" << QByteArray(R"({"storagePath":""})") << 200 << 1;
        QTest::newRow("path not text") << "tok" << "s1" << QByteArray(R"({"storagePath":12})") << 200 << 1;
        // The body holds a usable path, but the status decides first.
        QTest::newRow("server error") << "tok" << "s1" << QByteArray(R"({"storagePath":"x"})") << 500 << 1;
    }
    void imagesStayInlineWhenUploadFails()
    {
        QFETCH(QString, token);
        QFETCH(QString, scopeId);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, requests);
        // Replaces the reply set in init(), which would have accepted the upload.
        m_server->on("POST", QStringLiteral("/api/chat-attachments"), FakeReply::rawJson(reply, status));
        FakeHolder holder;
        const ProjectChatAttachment image = picture();
        runVoid(NativeChatAttachmentStore::add({image}, &holder, QStringLiteral("session"), scopeId, token));
        // The attachment is kept exactly as it was, id and inline image included, so a failed
        // upload costs the user nothing in the open chat.
        QCOMPARE(holder.held, QList<ProjectChatAttachment>{image});
        // The counter is moved even when no request is made, and it returns to 0 on every failure.
        QCOMPARE(holder.uploadingSeen, (QList<int>{1, 0}));
        QCOMPARE(m_server->requests().size(), requests);
    }

    void fetchPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("endpoint");
        // A full lower-case UUID followed by /project-files/ selects the project route. The next
        // rows break this form one way at a time and fall back to the chat route.
        QTest::newRow("project file") << "0d6f2a1e-5b7c-4c9a-8e3f-1a2b3c4d5e6f/project-files/a.jpg" << "/api/project-file-image";
        QTest::newRow("upper-case id") << "0D6F2A1E-5B7C-4C9A-8E3F-1A2B3C4D5E6F/project-files/a.jpg" << "/api/chat-attachments";
        QTest::newRow("short id") << "0d6f2a1e/project-files/a.jpg" << "/api/chat-attachments";
        QTest::newRow("chat image") << "u1/chat-attachments/session-s1/a.jpg" << "/api/chat-attachments";
    }
    void fetchPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, endpoint);
        m_server->on("GET", endpoint, FakeReply::withStatus(200, imageBytes(12, 8, "JPEG"), "image/jpeg"));
        // Going through the record drops the inline image, so that the store has to fetch.
        ProjectChatAttachment stored = ProjectChatAttachment::fromRecord(picture().record());
        stored.storagePath = path;
        const auto first = runTask(NativeChatAttachmentStore::image(stored, QStringLiteral("tok")));
        // Two levels: the outer value says that the task did not fail, the inner one that a
        // picture was found.
        QVERIFY(first.value && first.value->has_value());
        QCOMPARE((*first.value)->size(), QSize(12, 8));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->lastRequest().path(), endpoint);
        QCOMPARE(m_server->lastRequest().queryItem(QStringLiteral("path")), path);
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer tok"));
        // The second look is answered from the cache.
        const auto second = runTask(NativeChatAttachmentStore::image(stored, QStringLiteral("tok")));
        QVERIFY(second.value && second.value->has_value());
        QCOMPARE(m_server->requests().size(), 1);
    }

    void imageSources()
    {
        m_server->on("GET", QStringLiteral("/api/chat-attachments"), FakeReply::withStatus(404));
        const ProjectChatAttachment inlineOnly = picture();
        // The inline picture is enough by itself, without a token or a path.
        auto got = runTask(NativeChatAttachmentStore::image(inlineOnly, QString()));
        QVERIFY(got.value && got.value->has_value());
        QCOMPARE((*got.value)->size(), QSize(64, 48));

        // Neither inline data nor a path is left. The store returns no picture and no error.
        ProjectChatAttachment failed = ProjectChatAttachment::fromRecord(inlineOnly.record());
        got = runTask(NativeChatAttachmentStore::image(failed, QStringLiteral("tok")));
        QVERIFY(got.value && !got.value->has_value());

        failed.storagePath = QStringLiteral("u1/missing.jpg");
        got = runTask(NativeChatAttachmentStore::image(failed, QStringLiteral("tok")));
        QVERIFY(got.value && !got.value->has_value());
        got = runTask(NativeChatAttachmentStore::image(failed, QStringLiteral("tok")));
        // Counts the whole test so far, so it also proves that the first two lookups sent nothing.
        QCOMPARE(m_server->requests().size(), 2); // a failure is not remembered
        got = runTask(NativeChatAttachmentStore::image(failed, QString()));
        QCOMPARE(m_server->requests().size(), 2); // no token, no request

        ProjectChatAttachment broken = picture();
        // These characters are not base64, so no image comes out of them. There is no path to fall
        // back on either, and the token makes no difference.
        broken.imageDataURL = QStringLiteral("data:image/jpeg;base64,@@@");
        got = runTask(NativeChatAttachmentStore::image(broken, QStringLiteral("tok")));
        QVERIFY(got.value && !got.value->has_value());
    }

    void cacheKeepsWithinItsCap()
    {
        // One picture takes 600 * 600 * 4 = 1,440,000 bytes and the cap is 2,097,152. The second
        // would bring the sum to 2,880,000, so the older one has to go.
        ChatImageCache cache(2 * 1024 * 1024);
        const QImage big(600, 600, QImage::Format_ARGB32); // about 1.4 MB each
        cache.insert(QStringLiteral("a"), big);
        cache.insert(QStringLiteral("b"), big);
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.image(QStringLiteral("b")));
        QVERIFY(!cache.image(QStringLiteral("a")));
    }

    void projectImage()
    {
        ProjectRowData project;
        project.id = QStringLiteral("p1");
        ProjectCloudSnapshot snapshot;
        snapshot.ownerUserId = QStringLiteral("owner 1");
        project.cloud = snapshot;
        // The text has blanks to trim, and the summary is a number on purpose: it must arrive as
        // the string "3" instead of being dropped.
        m_server->on("POST", QStringLiteral("/api/project-file-image"),
                     FakeReply::json(QJsonObject{{"storagePath", "p1/project-files/x.jpg"}, {"text", " Seen \n"}, {"summary", 3}}));
        const ProjectChatAttachment image = picture(QStringLiteral("Board.jpg"));
        const auto saved = runTask(NativeChatAttachmentStore::saveProjectImage(image, project, QStringLiteral("tok")));
        QVERIFY2(saved.value, qPrintable(describe(saved.error)));
        QCOMPARE(saved.value->name, QStringLiteral("Board.jpg"));
        QCOMPARE(saved.value->kind, QStringLiteral("image/jpeg"));
        QCOMPARE(saved.value->textExcerpt, QStringLiteral("Seen"));
        QCOMPARE(saved.value->summary, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(saved.value->storagePath, std::optional<QString>(QStringLiteral("p1/project-files/x.jpg")));
        // Once saved, the picture lives under its storage path. The result is a new attachment
        // with its own id and without the inline copy, but with the original byte count.
        QVERIFY(!saved.value->imageDataURL);
        QVERIFY(saved.value->id != image.id);
        QCOMPARE(saved.value->byteCount, image.byteCount);
        // The owner comes from the project's cloud snapshot and is escaped like any query value.
        QCOMPARE(m_server->lastRequest().target, QStringLiteral("/api/project-file-image?projectId=p1&ownerUserId=owner%201"));

        // Sets the route's reply anew for each call and returns the message meant for the user.
        // Another kind of error is described instead, so the comparison shows it.
        const auto failure = [&](const FakeReply &reply, const QString &token) {
            m_server->on("POST", QStringLiteral("/api/project-file-image"), reply);
            const auto outcome = runTask(NativeChatAttachmentStore::saveProjectImage(image, project, token));
            const auto error = errorAs<NativeAccountError>(outcome.error);
            return error ? error->userMessage() : describe(outcome.error);
        };
        // No usable body, so the sentence is built from the file name.
        QCOMPARE(failure(FakeReply::withStatus(500), QStringLiteral("tok")), QStringLiteral("Board.jpg could not be saved."));
        QCOMPARE(failure(FakeReply::json(QJsonObject{{"error", "No room."}}, 413), QStringLiteral("tok")),
                 QStringLiteral("No room."));
        // The error may be a plain string, as above, or an object with a message inside; both
        // forms reach the user.
        QCOMPARE(failure(FakeReply::json(QJsonObject{{"error", QJsonObject{{"message", "Nested."}}}}, 400), QStringLiteral("tok")),
                 QStringLiteral("Nested."));
        // Without a token the result is an error too, but with a general sentence that does not
        // name the file.
        QCOMPARE(failure(FakeReply::withStatus(200), QString()), QStringLiteral("The image could not be saved."));
    }

    void clearing()
    {
        m_server->on("DELETE", QStringLiteral("/api/chat-attachments"), FakeReply::withStatus(500));
        // Neither an empty scope id nor a blank token may lead to a request; the check after both
        // calls covers the two together.
        runVoid(NativeChatAttachmentStore::clear(QStringLiteral("session"), QString(), QStringLiteral("tok")));
        runVoid(NativeChatAttachmentStore::clear(QStringLiteral("session"), QStringLiteral("s1"), QStringLiteral(" ")));
        QVERIFY(m_server->requests().isEmpty());
        const auto outcome = runVoid(NativeChatAttachmentStore::clear(QStringLiteral("session"), QStringLiteral("s1"), QStringLiteral("tok")));
        // The server answers 500, yet the caller sees no error: clearing is tried once and a
        // failure stays silent.
        QVERIFY(!outcome.error);
        QCOMPARE(m_server->lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(m_server->lastRequest().target, QStringLiteral("/api/chat-attachments?scope=session&scopeId=s1"));
        QVERIFY(m_server->lastRequest().body.isEmpty());
    }

    void importFlows()
    {
        QTemporaryDir dir;
        QList<QUrl> files;
        // The order matters. The first six hold both failing files, two pictures and two
        // documents, while f.docx and g.docx lie beyond the limit of files read.
        const QStringList names{"a.txt", "b.png", "c.docx", "gone.pdf", "d.png", "e.docx", "f.docx", "g.docx"};
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            if (name != QLatin1String("gone.pdf"))
                writeBytes(path, name.endsWith(QLatin1String(".png")) ? imageBytes(20, 10) : QByteArray("PK"));
            // The URL is listed even for the file that was not written, as the import must meet it
            // and report it.
            files.append(QUrl::fromLocalFile(path));
        }
        FakeHolder holder;
        // With no token the pictures stay inline and the documents are attached without server
        // text, so none of them counts as a failure. Error sentences are joined by a blank in file
        // order.
        const auto errors = runTask(ChatAttachmentImport::attachFiles(files, &holder, QStringLiteral("session"),
                                                                      QStringLiteral("s1"), QString(), 2048));
        QVERIFY(errors.value);
        // Only the first six are read: two fail, four are attached.
        QCOMPARE(*errors.value, QStringLiteral("a.txt: Only PDF, Word (.docx), PowerPoint (.pptx) and images (PNG, JPG, "
                                               "WebP) can be added. gone.pdf could not be opened."));
        QStringList held;
        for (const auto &a : holder.held)
            held << a.name;
        QCOMPARE(held, (QStringList{"b.jpg", "c.docx", "d.jpg", "e.docx"}));

        FakeHolder photos;
        // One document is already held, which shifts the numbering of the photos that follow.
        photos.held = mix(1, 0);
        // Skipping a.txt makes the first four b.png, c.docx, gone.pdf and d.png. The photo number
        // follows what is held, not the place in the list: one held gives "Photo 2", then d.png
        // becomes "Photo 3" although it is the fourth file.
        runVoid(ChatAttachmentImport::attachPhotos(files.mid(1), &photos, QStringLiteral("session"),
                                                   QStringLiteral("s1"), QString(), 1600));
        QStringList photoNames;
        for (const auto &a : photos.held)
            photoNames << a.name;
        // Of the first four, the two pictures; the documents are no pictures.
        QCOMPARE(photoNames, (QStringList{"d0.pdf", "Photo 2.jpg", "Photo 3.jpg"}));
    }
};

// FakeHolder has no Q_OBJECT and needs no moc output; the test class does, and gets it from the
// include below.
QTEST_MAIN(TestAttachmentStore)
#include "tst_attachmentstore.moc"
