// The lecture materials views shown offscreen through the screen harness: the material reader
// (loading, error, shown with a real PDF, turned to a requested page, a failed save in its top
// bar). Each state goes to <build>/screenshots/classes-<state>.png.
#include "TovrinQmlPlugins.h"

#include "ScreenHarness.h"
#include "backend/NativeCaptureError.h"
#include "classes/MacMaterialReaderModel.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray makeDeck(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, 595, 40), QColor(0xd9, 0xf0, 0x8c));
        painter.drawText(QPointF(40, 110), u"Sampling, slide "_s + QString::number(i));
        painter.drawText(QPointF(40, 160), u"The mean and the median"_s);
    }
    painter.end();
    return bytes;
}

class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

} // namespace

class TestLectureMaterialsScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"classes"_s};
    Gate gate;
    bool hold = false;
    QString failure;
    QString destination;

    // Lives until the screen showing it has closed.
    std::unique_ptr<MacMaterialReaderModel> shownReader;

    MacMaterialReaderModel *reader()
    {
        MacMaterialReaderModel::Deps deps;
        deps.fetch = [this](QString, bool) -> QCoro::Task<QByteArray> {
            if (hold)
                co_await qCoro(&gate, &Gate::opened);
            if (!failure.isEmpty())
                throw NativeCaptureError::server(failure);
            co_return makeDeck(4);
        };
        // A copy: returning the member itself would move it out.
        deps.chooseDestination = [this](QString, QString) -> QCoro::Task<QString> { co_return QString(destination); };
        shownReader = std::make_unique<MacMaterialReaderModel>(deps);
        return shownReader.get();
    }

    QString counter() const
    {
        return screens.find(u"lecture-reader-counter"_s)->property("text").toString();
    }

private slots:
    void init()
    {
        hold = false;
        failure.clear();
        destination.clear();
    }
    void cleanup()
    {
        const bool quiet = screens.reset();
        shownReader.reset();
        QVERIFY2(quiet, "warnings while showing the screen (listed above)");
    }

    void readerLoadingAndError_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loading pptx") << u"pptx"_s << false << u"lecture-reader-loading"_s;
        QTest::newRow("error") << u"pdf"_s << true << u"lecture-reader-failed"_s;
    }

    void readerLoadingAndError()
    {
        QFETCH(QString, format);
        QFETCH(bool, fails);
        QFETCH(QString, shown);
        hold = !fails;
        failure = fails ? u"The file could not be opened."_s : QString();
        MacMaterialReaderModel *model = reader();
        model->open(u"d1"_s, u"Week 3 – Sampling and the central limit theorem."_s + format, format, 24);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacMaterialReader"_s,
                             {{u"reader"_s, QVariant::fromValue(model)}}, {420, 560}));
        QTRY_VERIFY(screens.isShown(shown));
        QVERIFY(!screens.isShown(u"lecture-reader-document"_s));
        QCOMPARE(counter(), format == u"pptx"_s ? u"Slide 1 of 24"_s : u"Page 1 of 24"_s);
        QVERIFY(!screens.find(u"lecture-reader-next"_s)->isEnabled());
        QVERIFY(screens.screenshot(u"reader-"_s + (fails ? u"error"_s : u"loading"_s)));
        if (!fails) {
            emit gate.opened();
            QTRY_VERIFY(screens.isShown(u"lecture-reader-document"_s));
        }
    }

    void readerShownTurnsAndZooms()
    {
        MacMaterialReaderModel *model = reader();
        model->open(u"d1"_s, u"Sampling.pdf"_s, u"pdf"_s, 4);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacMaterialReader"_s,
                             {{u"reader"_s, QVariant::fromValue(model)}}, {420, 560}));
        QTRY_VERIFY(model->viewAttached());
        QTRY_VERIFY(screens.find(u"pdfPage"_s));
        QCOMPARE(counter(), u"Page 1 of 4"_s);
        // The page fills the view's width.
        QQuickItem *page = screens.find(u"pdfPage"_s);
        QTRY_VERIFY(page->width() > 360 && page->width() <= 420);
        QVERIFY(screens.screenshot(u"reader-shown"_s));

        // A slide request turns the document view to its page.
        model->request(u"r1"_s, u"d1"_s, 3);
        QTRY_COMPARE(counter(), u"Page 3 of 4"_s);
        QVERIFY(screens.find(u"lecture-reader-previous"_s)->isEnabled());
        QVERIFY(screens.click(screens.find(u"lecture-reader-next"_s)));
        QTRY_COMPARE(counter(), u"Page 4 of 4"_s);
        QVERIFY(!screens.find(u"lecture-reader-next"_s)->isEnabled());

        const qreal fitted = page->width();
        QVERIFY(screens.click(screens.find(u"lecture-reader-zoom-in"_s)));
        QTRY_VERIFY(screens.find(u"pdfPage"_s)->width() > fitted * 1.1);
        QVERIFY(screens.click(screens.find(u"lecture-reader-fit"_s)));
        QTRY_COMPARE(screens.find(u"pdfPage"_s)->width(), fitted);
    }

    void readerSaveFailureInTopBar()
    {
        MacMaterialReaderModel *model = reader();
        model->open(u"d1"_s, u"Sampling.pdf"_s, u"pdf"_s, 4);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacMaterialReader"_s,
                             {{u"reader"_s, QVariant::fromValue(model)}}, {420, 560}));
        QTRY_VERIFY(model->viewAttached());
        QTemporaryDir dir;
        destination = dir.filePath(u"no/such/folder/Sampling.pdf"_s);
        QVERIFY(screens.click(screens.find(u"lecture-reader-download"_s)));
        QTRY_VERIFY(screens.isShown(u"lecture-reader-bar-error"_s));
        QVERIFY(screens.isShown(u"lecture-reader-document"_s));
        QVERIFY(screens.screenshot(u"reader-save-failed"_s));
    }
};

QTEST_MAIN(TestLectureMaterialsScreens)
#include "tst_lecturematerialsscreens.moc"
