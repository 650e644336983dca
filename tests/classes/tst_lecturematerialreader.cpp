// The material reader's rules without a window: loading, error and shown; the page counter;
// zoom within its range; the turn to a requested page while the document view comes up;
// "Download" with its single fetch of the original, a cancelled or failed save, and a failure
// shown while the document stays on screen. The documents are PDFs written here with QPdfWriter.
#include "backend/NativeCaptureError.h"
#include "classes/MacMaterialReaderModel.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include "platform/PdfDocument.h"
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray makePdf(int pages, const QString &label = u"Slide"_s)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            writer.newPage();
        painter.drawText(QPointF(40, 60), label + u" "_s + QString::number(i));
    }
    painter.end();
    return bytes;
}

// The lecture's files as the backend would hand them, with a gate that holds a fetch open.
class FakeFiles : public QObject
{
    Q_OBJECT
public:
    QHash<QString, QByteArray> files;    // uploaded files by document id
    QHash<QString, QByteArray> previews; // PDF previews of slide decks
    QString failure;                     // when set, every fetch fails with it
    bool hold = false;
    QList<QPair<QString, bool>> calls;

    QCoro::Task<QByteArray> fetch(QString documentId, bool preview)
    {
        calls.append({documentId, preview});
        if (hold)
            co_await qCoro(this, &FakeFiles::released);
        if (!failure.isEmpty())
            throw NativeCaptureError::server(failure);
        co_return QByteArray((preview ? previews : files).value(documentId));
    }
    void release() { emit released(); }

signals:
    void released();
};

} // namespace

class TestLectureMaterialReader : public QObject
{
    Q_OBJECT

    FakeFiles files;
    QString destination;     // what the save dialog answers; empty: cancelled
    QStringList offeredNames; // what the save dialog was given
    int waits = 0;
    QList<qint64> waitedMs;
    int attachAfterWaits = -1; // the document view comes up after this many waits; -1: never
    MacMaterialReaderModel *reader = nullptr;

    std::unique_ptr<MacMaterialReaderModel> makeReader()
    {
        MacMaterialReaderModel::Deps deps;
        deps.fetch = [this](QString id, bool preview) { return files.fetch(id, preview); };
        deps.chooseDestination = [this](QString baseName, QString) -> QCoro::Task<QString> {
            offeredNames << baseName;
            co_return QString(destination); // a copy: returning a member would move it out
        };
        deps.wait = [this](qint64 ms) -> QCoro::Task<> {
            waitedMs << ms;
            ++waits;
            if (waits == attachAfterWaits && reader)
                reader->controller()->setViewAttached(true);
            co_return;
        };
        auto made = std::make_unique<MacMaterialReaderModel>(deps);
        reader = made.get();
        return made;
    }

private slots:
    void init()
    {
        files.files.clear();
        files.previews.clear();
        files.failure.clear();
        files.hold = false;
        files.calls.clear();
        destination.clear();
        offeredNames.clear();
        waits = 0;
        waitedMs.clear();
        attachAfterWaits = -1;
        reader = nullptr;
    }

    void loadingThenShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("previous");
        QTest::newRow("pdf") << u"pdf"_s << false << u"Opening your material…"_s << u"Page 1 of 12"_s
                             << u"Previous page"_s;
        QTest::newRow("pptx") << u"pptx"_s << true
                              << u"Preparing the slide preview… This can take a moment the first time."_s
                              << u"Slide 1 of 12"_s << u"Previous slide"_s;
    }

    void loadingThenShown()
    {
        QFETCH(QString, format);
        QFETCH(bool, preview);
        QFETCH(QString, progress);
        QFETCH(QString, counter);
        QFETCH(QString, previous);
        (preview ? files.previews : files.files)[u"d1"_s] = makePdf(3);
        files.hold = true;
        auto model = makeReader();
        model->open(u"d1"_s, u"Week 3."_s + format, format, 12);

        // Before the document shows: the stored count, no paging, no zoom.
        QCOMPARE(model->state(), MacMaterialReaderModel::Loading);
        QCOMPARE(model->progressText(), progress);
        QCOMPARE(model->counterText(), counter);
        QCOMPARE(model->previousLabel(), previous);
        QVERIFY(!model->controller()->canGoPrevious());
        QVERIFY(!model->controller()->canGoNext());
        model->controller()->zoomIn();
        QVERIFY(model->controller()->autoScales());
        QCOMPARE(files.calls, (QList<QPair<QString, bool>>{{u"d1"_s, preview}}));

        files.release();
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        QCOMPARE(model->pdfPageCount(), 3);
        // The preview has fewer pages than the stored count: the counter keeps the larger, next
        // stops at the preview's last page.
        model->controller()->setViewAttached(true);
        model->controller()->syncView(2);
        QCOMPARE(model->controller()->page(), 3);
        QCOMPARE(model->counterText(), counter.replace(u" 1 "_s, u" 3 "_s));
        QVERIFY(!model->controller()->canGoNext());
        QVERIFY(model->controller()->canGoPrevious());
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << QByteArray() << u"The slide preview is not available."_s
                                 << u"The slide preview is not available."_s;
        QTest::newRow("not a pdf") << QByteArray("PK\x03\x04 not a pdf") << QString()
                                   << u"This material could not be displayed. Download it to open it in another app."_s;
    }

    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        files.files[u"d1"_s] = bytes;
        files.failure = failure;
        auto model = makeReader();
        model->open(u"d1"_s, u"Notes.pdf"_s, u"pdf"_s, 2);
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Failed);
        QCOMPARE(model->error(), shown);
        QCOMPARE(model->barError(), QString()); // the content area carries it

        // "Retry preview" goes back to loading, then shows the document.
        files.failure.clear();
        files.files[u"d1"_s] = makePdf(2);
        files.hold = true;
        model->retry();
        QCOMPARE(model->state(), MacMaterialReaderModel::Loading);
        files.release();
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        QCOMPARE(model->error(), QString());
    }

    void zoomStaysInRange()
    {
        files.files[u"d1"_s] = makePdf(1);
        auto model = makeReader();
        model->open(u"d1"_s, u"Notes.pdf"_s, u"pdf"_s, 1);
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        model->controller()->setViewAttached(true);
        model->controller()->setFitScale(0.8);
        QCOMPARE(model->controller()->scaleFactor(), 0.8);

        model->controller()->zoomIn();
        QVERIFY(!model->controller()->autoScales());
        QCOMPARE(model->controller()->scaleFactor(), 0.8 * 1.2);
        model->controller()->zoomOut();
        QCOMPARE(model->controller()->scaleFactor(), 0.8);
        for (int i = 0; i < 40; ++i)
            model->controller()->zoomIn();
        QCOMPARE(model->controller()->scaleFactor(), MacPDFController::maximumScale);
        for (int i = 0; i < 60; ++i)
            model->controller()->zoomOut();
        QCOMPARE(model->controller()->scaleFactor(), MacPDFController::minimumScale);

        // "Fit width" hands the scale back to the view's width.
        model->controller()->fitWidth();
        QVERIFY(model->controller()->autoScales());
        QCOMPARE(model->controller()->scaleFactor(), 0.8);
        model->controller()->setFitScale(1.1);
        QCOMPARE(model->controller()->scaleFactor(), 1.1);
    }

    void requestedPage_data()
    {
        QTest::addColumn<QString>("documentId");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("attachAfter");
        QTest::addColumn<int>("turnedTo"); // 0-based; -1: no turn
        QTest::addColumn<int>("waited");
        QTest::newRow("view already up") << u"d1"_s << 5 << 0 << 4 << 0;
        QTest::newRow("view after 7 checks") << u"d1"_s << 5 << 7 << 4 << 7;
        QTest::newRow("view on the 20th check") << u"d1"_s << 2 << 19 << 1 << 19;
        QTest::newRow("no view within 20 checks") << u"d1"_s << 2 << -1 << -1 << 19;
        QTest::newRow("page 0") << u"d1"_s << 0 << 0 << -1 << 0;
        QTest::newRow("past the end") << u"d1"_s << 7 << 0 << -1 << 0;
        QTest::newRow("another material") << u"d2"_s << 2 << -1 << -1 << 0;
    }

    void requestedPage()
    {
        QFETCH(QString, documentId);
        QFETCH(int, page);
        QFETCH(int, attachAfter);
        QFETCH(int, turnedTo);
        QFETCH(int, waited);
        files.files[u"d1"_s] = makePdf(6);
        auto model = makeReader();
        model->open(u"d1"_s, u"Deck.pdf"_s, u"pdf"_s, 6);
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        if (attachAfter == 0)
            model->controller()->setViewAttached(true);
        attachAfterWaits = attachAfter;
        QSignalSpy turns(model->controller(), &MacPDFController::goRequested);

        model->request(u"r1"_s, documentId, page);
        QTRY_COMPARE(waits, waited);
        QCOMPARE(waitedMs, QList<qint64>(waited, 100));
        QCOMPARE(turns.size(), turnedTo < 0 ? 0 : 1);
        if (turnedTo >= 0)
            QCOMPARE(turns.first().first().toInt(), turnedTo);
    }

    void requestsWhileLoadingAndRepeated()
    {
        files.files[u"d1"_s] = makePdf(6);
        files.hold = true;
        auto model = makeReader();
        QSignalSpy turns(model->controller(), &MacPDFController::goRequested);
        // Of two requests that arrive while the material loads, the last one wins.
        model->request(u"r1"_s, u"d1"_s, 2);
        model->open(u"d1"_s, u"Deck.pdf"_s, u"pdf"_s, 6);
        model->request(u"r2"_s, u"d1"_s, 4);
        QVERIFY(turns.isEmpty());
        attachAfterWaits = 1;
        files.release();
        QTRY_COMPARE(turns.size(), 1);
        QCOMPARE(turns.first().first().toInt(), 3);

        // The same request again is the same request; a new one for that page turns again.
        model->controller()->syncView(0);
        model->request(u"r2"_s, u"d1"_s, 4);
        QCOMPARE(turns.size(), 1);
        model->request(u"r3"_s, u"d1"_s, 4);
        QCOMPARE(turns.size(), 2);
    }

    void downloadSavesTheOriginal_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("fetches"); // after two downloads
        QTest::newRow("pdf: the shown bytes") << u"pdf"_s << 1;
        QTest::newRow("pptx: the file, fetched once") << u"pptx"_s << 2;
    }

    void downloadSavesTheOriginal()
    {
        QFETCH(QString, format);
        QFETCH(int, fetches);
        const QByteArray uploaded = format == u"pdf"_s ? makePdf(2) : QByteArray("PK\x03\x04 the deck");
        files.files[u"d1"_s] = uploaded;
        files.previews[u"d1"_s] = makePdf(2, u"Preview"_s);
        auto model = makeReader();
        model->open(u"d1"_s, u"../../Week 3."_s + format, format, 2);
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);

        QTemporaryDir dir;
        destination = dir.filePath(u"saved"_s);
        model->download();
        QTRY_VERIFY(!model->saving());
        model->download();
        QTRY_VERIFY(!model->saving());
        QCOMPARE(files.calls.size(), fetches);
        if (format == u"pptx"_s)
            QCOMPARE(files.calls.last(), (QPair<QString, bool>{u"d1"_s, false}));
        // The dialog is given only a base name.
        QCOMPARE(offeredNames, QStringList(2, u"Week 3."_s + format));
        QFile saved(destination);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), uploaded);
        QCOMPARE(model->error(), QString());
    }

    void downloadCancelledOrFailed()
    {
        files.files[u"d1"_s] = QByteArray("PK\x03\x04 the deck");
        files.previews[u"d1"_s] = makePdf(2);
        auto model = makeReader();
        model->open(u"d1"_s, u"Deck.pptx"_s, u"pptx"_s, 2);
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        QSignalSpy saving(model.get(), &MacMaterialReaderModel::savingChanged);

        // Cancelled: no file, no error, "Download" back.
        model->download();
        QTRY_VERIFY(!model->saving());
        QCOMPARE(saving.size(), 2);
        QCOMPARE(model->downloadTitle(), u"Download"_s);
        QCOMPARE(model->error(), QString());

        // A write that fails shows in the top bar while the document stays on screen.
        QTemporaryDir dir;
        destination = dir.filePath(u"missing/folder/Deck.pptx"_s);
        model->download();
        QTRY_VERIFY(!model->saving());
        QCOMPARE(model->state(), MacMaterialReaderModel::Shown);
        QVERIFY(!model->barError().isEmpty());
        QVERIFY(!QFile::exists(destination));

        // So does a fetch of the file that fails; trying again clears the sentence first.
        auto fresh = makeReader();
        fresh->open(u"d1"_s, u"Deck.pptx"_s, u"pptx"_s, 2);
        QTRY_COMPARE(fresh->state(), MacMaterialReaderModel::Shown);
        files.failure = u"The file could not be opened."_s;
        fresh->download();
        QTRY_VERIFY(!fresh->saving());
        QCOMPARE(fresh->barError(), u"The file could not be opened."_s);
        files.failure.clear();
        files.hold = true;
        fresh->download();
        QCOMPARE(fresh->barError(), QString());
        QCOMPARE(fresh->downloadTitle(), u"Saving…"_s);
        files.release();
        QTRY_VERIFY(!fresh->saving());
    }

    void anotherMaterialStartsOver()
    {
        files.files[u"d1"_s] = makePdf(2, u"First"_s);
        files.files[u"d2"_s] = makePdf(4, u"Second"_s);
        auto model = makeReader();
        model->open(u"d1"_s, u"First.pdf"_s, u"pdf"_s, 2);
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        model->controller()->setViewAttached(true);
        model->controller()->syncView(1);
        model->controller()->zoomIn();

        files.hold = true;
        model->open(u"d2"_s, u"Second.pdf"_s, u"pdf"_s, 4);
        // Never the first material's pages under the second one's name.
        QCOMPARE(model->state(), MacMaterialReaderModel::Loading);
        QCOMPARE(model->pdf(), nullptr);
        QCOMPARE(model->counterText(), u"Page 1 of 4"_s);
        QVERIFY(model->controller()->autoScales());
        QVERIFY(!model->controller()->viewAttached());
        // A download now saves the second material's file.
        QTemporaryDir dir;
        destination = dir.filePath(u"saved.pdf"_s);
        files.hold = false;
        model->download();
        QTRY_VERIFY(!model->saving());
        QFile saved(destination);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), files.files[u"d2"_s]);
        files.release();
        QTRY_COMPARE(model->state(), MacMaterialReaderModel::Shown);
        QCOMPARE(model->pdfPageCount(), 4);

        // The same material again only takes its current name.
        const int fetched = files.calls.size();
        model->open(u"d2"_s, u"Second (renamed).pdf"_s, u"pdf"_s, 4);
        QCOMPARE(files.calls.size(), fetched);
        QCOMPARE(model->name(), u"Second (renamed).pdf"_s);
        QCOMPARE(model->state(), MacMaterialReaderModel::Shown);
    }
};

QTEST_MAIN(TestLectureMaterialReader)
#include "tst_lecturematerialreader.moc"
