// The icons' masks baked at build time against the SVGs they come from: every icon, every baked
// side, the same pixels as drawing the SVG and tinting it; other sizes still drawn from the SVG.
#include "design/TovrinIcon.h"
#include "design/TovrinIconMasks.h"

#include <QDir>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QtTest>

namespace {

// What an icon looks like drawn from its SVG: antialiased, proportions kept, centred, then
// coloured source-in. Written out here so the program's own code is not its own reference.
QImage fromSvg(const QString &name, const QSize &size, const QColor &color)
{
    QSvgRenderer svg(QStringLiteral(":/Tovrin/Design/icons/%1.svg").arg(name));
    if (!svg.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF fitted = QSizeF(svg.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    svg.render(&p, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

QStringList iconNames()
{
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/Tovrin/Design/icons")).entryList({QStringLiteral("*.svg")}))
        names << file.chopped(4);
    return names;
}

int covered(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

class TestIconMasks : public QObject
{
    Q_OBJECT

private slots:
    // Every icon has its masks at every baked side, and drawn from them it is byte for byte the
    // SVG's drawing, in an opaque, a translucent and a dark colour.
    void bakedEqualsSvg()
    {
        const QStringList names = iconNames();
        QVERIFY(names.size() > 50);
        const QList<QColor> colors{QColor(Qt::red), QColor(20, 90, 200, 128), QColor(0x1c, 0x1c, 0x1e)};
        QStringList differ;
        int baked = 0;
        for (const QString &name : names) {
            for (int scale : TovrinIconMasks::kScales) {
                for (const QSize &size : TovrinIconMasks::sizesOf(name, scale)) {
                    const QString what = QStringLiteral("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height());
                    QList<QSize> held;
                    const QResource masks(TovrinIconMasks::resourceFor(name, size, &held));
                    QVERIFY2(masks.isValid(), qPrintable(what + QStringLiteral(": no baked masks")));
                    QVERIFY2(!TovrinIconMasks::unpack(masks.uncompressedData(), held, size).isNull(), qPrintable(what + QStringLiteral(": not in its masks")));
                    const QColor color = colors.at(baked++ % colors.size());
                    if (TovrinIcon::render(name, size, color) != fromSvg(name, size, color))
                        differ << what;
                }
            }
        }
        // The brand mark's own sizes, beside the squares.
        QVERIFY(TovrinIconMasks::sizesOf(QStringLiteral("TovrinMark"), 1).contains(QSize(59, 66)));
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u", ")));
    }

    // Sizes not baked (between the baked ones, above them, not square) come from the SVG.
    void otherSizesFromSvg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("between") << QStringLiteral("xmark") << QSize(23, 23);
        QTest::newRow("1.5x") << QStringLiteral("magnifyingglass") << QSize(27, 27);
        QTest::newRow("large") << QStringLiteral("brain") << QSize(96, 96);
        QTest::newRow("not square") << QStringLiteral("xmark") << QSize(16, 12);
    }
    void otherSizesFromSvg()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QList<QSize> held;
        QVERIFY(TovrinIconMasks::resourceFor(name, size, &held).isEmpty());
        const QImage drawn = TovrinIcon::render(name, size, Qt::blue);
        QCOMPARE(drawn.size(), size);
        QVERIFY(covered(drawn) > 6);
        QVERIFY(drawn == fromSvg(name, size, Qt::blue));
    }

    // A name we have no icon for draws nothing, baked side or not; a masks file cut short or a
    // side it does not hold gives no mask (the icon is then drawn from its SVG).
    void nothingWithoutAnIcon()
    {
        for (const QString &name : {QStringLiteral("no.such.symbol"), QStringLiteral("../xmark"), QString()}) {
            QVERIFY(TovrinIcon::render(name, QSize(16, 16), Qt::red).isNull());
            QVERIFY(TovrinIcon::render(name, QSize(23, 23), Qt::red).isNull());
        }
        QVERIFY(TovrinIcon::render(QStringLiteral("xmark"), QSize(0, 0), Qt::red).isNull());

        // 28 is the last of the scale of 1's squares.
        QList<QSize> held;
        const QResource masks(TovrinIconMasks::resourceFor(QStringLiteral("xmark"), QSize(28, 28), &held));
        const QByteArray file = masks.uncompressedData();
        QCOMPARE(held.last(), QSize(28, 28));
        QVERIFY(!TovrinIconMasks::unpack(file, held, QSize(28, 28)).isNull());
        QVERIFY(TovrinIconMasks::unpack(file.chopped(1), held, QSize(28, 28)).isNull());
        QVERIFY(TovrinIconMasks::unpack(file, held, QSize(27, 27)).isNull());
        QVERIFY(TovrinIconMasks::unpack(QByteArray(), held, held.first()).isNull());
    }
};

QTEST_MAIN(TestIconMasks)
#include "tst_iconmasks.moc"
