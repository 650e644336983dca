// The attachment views as a user sees them: the strip of pending files above the composer
// (images with thumbnails, documents by name, a long name cut) and the files under a sent
// question. Each state goes to <build>/screenshots/chat-<state>.png.

#include "ChatTestFixtures.h"
#include "ScreenHarness.h"
#include "chat/NativeChatAttachmentStore.h"
#include "chat/ChatAttachmentReader.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// The picture is a solid colour encoded as PNG and passed through the real reader, so the map has
// the same shape as a picked image. The file name is only a label here: callers give .jpg names to
// PNG bytes.
QVariantMap image(const QString &name, QColor color, QSize size = {640, 480})
{
    return ChatAttachmentReader::imageAttachment(imageBytes(size.width(), size.height(), "PNG", color), name, 2048)
        ->toVariantMap();
}

// Built by hand instead of through the reader, with an excerpt and no picture. Each call makes a
// new id, which lets pendingStrip() tell which chip was clicked.
QVariantMap document(const QString &name, const QString &kind)
{
    ChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.kind = kind;
    a.textExcerpt = QStringLiteral("text");
    return a.toVariantMap();
}

// An image whose upload failed, loaded again: counted as an image, with no picture to show.
QVariantMap lostImage(const QString &name)
{
    ChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    // The image kind puts this among the pictures, while the absence of picture data makes its
    // thumbnail end as failed. Both halves are needed: filesOnlyAndImagesOnly() checks that the
    // image area is shown and that the thumbnail reports failed.
    a.kind = QStringLiteral("image/jpeg");
    return a.toVariantMap();
}

// Returns false when the time limit passes first, so callers wrap it in QVERIFY. A scene without
// thumbnails counts as settled at once.
bool waitUntilSettled(ScreenHarness &screens)
{
    // Every thumbnail has its picture or has failed.
    return QTest::qWaitFor([&screens]() {
        // The items are looked up again on each poll, so thumbnails created after the first poll
        // are waited for too.
        for (QQuickItem *item : screens.findAll(QStringLiteral("chatAttachmentImage")))
            if (!item->property("hasImage").toBool() && !item->property("failed").toBool())
                return false;
        return true;
    }, hangGuardMs);
}

} // namespace

// All tests share one harness, and each loads its own scene into it. Pictures arrive
// asynchronously, so a test that looks at thumbnails calls waitUntilSettled() before it checks
// them or takes a screenshot.
class TestChatAttachmentScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("chat")};

private slots:
    // Qt Test calls this after each test function, also after one that failed, so a QML warning
    // fails the test that caused it.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)"); }

    void pendingStrip()
    {
        // The order matters below: index 1 is the long document name that gets clicked and
        // measured.
        const QVariantList attachments{
            image(QStringLiteral("Photo 1.jpg"), QColor(220, 120, 60)),
            document(QStringLiteral("Quarterly planning notes for the whole design team.pdf"), QStringLiteral("pdf")),
            document(QStringLiteral("Deck.pptx"), QStringLiteral("pptx")),
            lostImage(QStringLiteral("Photo 2.jpg")),
        };
        // The root's alias passes the attachments given to loadQml() on to the strip, and the
        // object name is how the C++ side finds the strip itself.
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
import Tovrin.Chat
Rectangle {
    property alias attachments: strip.attachments
    property alias strip: strip
    width: 720; height: 64
    color: TovrinColor.background
    ChatPendingAttachments { id: strip; objectName: "strip"; anchors.fill: parent; anchors.topMargin: 14 }
}
)", {{"attachments", attachments}}, {720, 64}));
        QVERIFY(waitUntilSettled(screens));
        const QList<QQuickItem *> chips = screens.findAll(QStringLiteral("pendingAttachment"));
        QCOMPARE(chips.size(), 4);
        QVERIFY(screens.screenshot(QStringLiteral("pending-attachments")));

        // A long name is cut to 160 pixels; clicking a face hands its attachment back.
        QObject *strip = screens.find(QStringLiteral("strip"));
        // The strip is known here only as a QObject, so the spy needs the string form of the
        // signal. Its signature must match exactly, or nothing is recorded.
        QSignalSpy removed(strip, SIGNAL(remove(QVariant)));
        QVERIFY(screens.click(chips.at(1)));
        QCOMPARE(removed.size(), 1);
        // Ids are compared because they are unique per attachment, which proves that the clicked
        // chip reported its own entry and not a neighbour's.
        QCOMPARE(removed.first().first().toMap().value("id"), attachments.at(1).toMap().value("id"));
        // The sum is 203 pixels: 160 for the cut name, 42 for the rest of the chip, and 1 because
        // the comparison is strict.
        QVERIFY(chips.at(1)->width() < 160 + 10 + 8 + 6 + 12 + 6 + 1);

        const auto thumbs = screens.findAll(QStringLiteral("chatAttachmentImage"));
        QCOMPARE(thumbs.size(), 4); // the document chips keep a hidden one
        int pictures = 0, failed = 0;
        for (QQuickItem *t : thumbs) {
            if (!t->isVisible() && !t->parentItem()->isVisible())
                continue;
            // Each flag adds 0 or 1, so these become counts of loaded and failed thumbnails.
            pictures += t->property("hasImage").toBool();
            failed += t->property("failed").toBool();
        }
        QVERIFY(pictures >= 1);
        QVERIFY(failed >= 1);
    }

    void messageAttachments()
    {
        // Images and documents alternate on purpose: the view must separate them and still keep
        // the order within each group, which gives "a.pdf, b.docx" below. The images are wide
        // (1600x900) and tall (600x900), yet both must end up 120 wide.
        const QVariantList attachments{
            image(QStringLiteral("Whiteboard.jpg"), QColor(60, 140, 90), {1600, 900}),
            document(QStringLiteral("a.pdf"), QStringLiteral("pdf")),
            image(QStringLiteral("Sketch.jpg"), QColor(90, 90, 200), {600, 900}),
            document(QStringLiteral("b.docx"), QStringLiteral("docx")),
        };
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
import Tovrin.Chat
Rectangle {
    property alias attachments: files.attachments
    width: 420; height: 180
    color: TovrinColor.background
    ChatMessageAttachments { id: files; objectName: "files"; x: 16; y: 16; width: 388 }
}
)", {{"attachments", attachments}}, {420, 180}));
        QVERIFY(waitUntilSettled(screens));
        QVERIFY(screens.isShown(QStringLiteral("messageAttachmentImages")));
        QCOMPARE(screens.find(QStringLiteral("messageAttachmentNames"))->property("text").toString(),
                 QStringLiteral("a.pdf, b.docx"));
        for (QQuickItem *t : screens.findAll(QStringLiteral("chatAttachmentImage"))) {
            QVERIFY(t->property("hasImage").toBool());
            QCOMPARE(t->width(), 120.0);
            // A side of 120 is above the limit of 60 that cornerRadius() tests, hence the larger
            // radius of 12.
            QCOMPARE(t->property("radius").toReal(), 12.0);
        }
        QVERIFY(screens.screenshot(QStringLiteral("message-attachments")));
    }

    void filesOnlyAndImagesOnly()
    {
        // The component is the root object here, so the attachments are set on it directly and no
        // alias is needed.
        const QByteArray scene = R"(
import QtQuick
import Tovrin.Chat
ChatMessageAttachments { width: 300 }
)";
        QVERIFY(screens.loadQml(scene, {{"attachments", QVariantList{document("a.pdf", "pdf")}}}, {300, 60}));
        QVERIFY(!screens.isShown(QStringLiteral("messageAttachmentImages")));
        QVERIFY(screens.isShown(QStringLiteral("messageAttachmentNames")));
        // cleanup() runs only once the whole function is over, so the first scene has to be
        // cleared here before the second is loaded. Its warnings are checked at the same time.
        QVERIFY(screens.reset());
        QVERIFY(screens.loadQml(scene, {{"attachments", QVariantList{lostImage("Photo 1.jpg")}}}, {300, 140}));
        QVERIFY(waitUntilSettled(screens));
        QVERIFY(screens.isShown(QStringLiteral("messageAttachmentImages")));
        QVERIFY(!screens.isShown(QStringLiteral("messageAttachmentNames")));
        QVERIFY(screens.find(QStringLiteral("chatAttachmentImage"))->property("failed").toBool());
    }

    void cornerRadius()
    {
        const QByteArray scene = "import QtQuick\nimport Tovrin.Chat\nChatAttachmentPhoto {}\n";
        // The limit is inclusive: a side of 60 still gets radius 8, and 61 is the first whole size
        // to get 12.
        for (const auto &[side, radius] : {std::pair{60.0, 8.0}, std::pair{61.0, 12.0}, std::pair{30.0, 8.0}}) {
            QVERIFY(screens.loadQml(scene, {{"attachment", lostImage("x.jpg")}, {"side", side}}));
            QCOMPARE(screens.rootObject()->property("cornerRadius").toReal(), radius);
            QVERIFY(screens.reset());
        }
    }
};

// Showing QML needs a GUI application object, which this macro creates. The moc include has to
// follow because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestChatAttachmentScreens)
#include "tst_chatattachmentscreens.moc"
