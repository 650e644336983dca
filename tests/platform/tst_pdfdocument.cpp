// PDF documents through the module loaded on first use: pages, sizes, drawing and text of a
// document written here, from a file and from memory; what is not a readable PDF opens as
// nothing; the module (and Qt PDF with it) loads with the first document, and the application
// does not load Qt PDF at start.
#include "platform/PdfDocument.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

// Pages of US Letter, each with one line "Page <n>" in black.
QByteArray writePdf(int pages)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(40);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(60, 120), QStringLiteral("Page %1").arg(page + 1));
    }
    painter.end();
    return out.data();
}

bool qtPdfLoaded()
{
    return dlopen("libQt6Pdf.so.6", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
}

} // namespace

class TestPdfDocument : public QObject
{
    Q_OBJECT

private slots:
    // First, while nothing in this process has opened a document.
    void qtPdfLoadsWithTheFirstDocument()
    {
        QVERIFY(!qtPdfLoaded());
        QVERIFY(PdfDocument::fromBytes(writePdf(1)));
        QVERIFY(qtPdfLoaded());
    }

    void readsPagesSizesDrawingAndText_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("from memory") << false;
        QTest::newRow("from a file") << true;
    }
    void readsPagesSizesDrawingAndText()
    {
        QFETCH(bool, fromFile);
        const QByteArray bytes = writePdf(3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Notes.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        const std::unique_ptr<PdfDocument> document = fromFile ? PdfDocument::fromFile(path) : PdfDocument::fromBytes(bytes);
        QVERIFY(document);
        QCOMPARE(document->pageCount(), 3);
        QCOMPARE(document->pagePointSize(2).toSize(), QSize(612, 792));
        QVERIFY(document->pageText(1).contains(QStringLiteral("Page 2")));

        const QImage page = document->render(0, QSize(306, 396));
        QCOMPARE(page.size(), QSize(306, 396));
        // The line's ink is there, the rest of the page is not (left clear).
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y);
                dark += qAlpha(pixel) > 128 && qGray(pixel) < 128;
            }
        QVERIFY2(dark > 20 && dark < page.width() * page.height() / 20, qPrintable(QString::number(dark)));

        // A page it does not have.
        QVERIFY(document->pagePointSize(3).isEmpty());
        QVERIFY(document->render(-1, QSize(10, 10)).isNull());
        QVERIFY(document->pageText(3).isEmpty());
    }

    void opensNothingOfWhatIsNotAReadablePdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a zip file") << QByteArray("PK\x03\x04 not a pdf");
        QTest::newRow("cut short") << writePdf(2).left(40);
    }
    void opensNothingOfWhatIsNotAReadablePdf()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PdfDocument::fromBytes(bytes));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("file.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(!PdfDocument::fromFile(file.fileName()));
        QVERIFY(!PdfDocument::fromFile(dir.filePath(QStringLiteral("missing.pdf"))));
    }

    void theApplicationDoesNotLoadQtPdfAtStart()
    {
        QProcess loader;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The dynamic loader lists what it would load and ends before the program runs.
        env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
        loader.setProcessEnvironment(env);
        loader.start(QStringLiteral(TOVRIN_APP_MAIN), {});
        QVERIFY(loader.waitForFinished(30000));
        const QByteArray loaded = loader.readAllStandardOutput();
        QVERIFY2(loaded.contains("libQt6Core.so"), loaded.constData());
        QVERIFY2(!loaded.contains("libQt6Pdf.so") && !loaded.contains("libopenjp2"), loaded.constData());
    }
};

QTEST_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"
