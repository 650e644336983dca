// The software renderer's soft shadow: the shape's colour under it, nothing far from it, the
// blur falling off outwards and lying lower than the shape, as a canvas draws a shadow.
#include "design/TovrinSoftShadow.h"

#include <QTest>

class SoftShadowTest : public QObject
{
    Q_OBJECT

private:
    static int alphaAt(const QImage &image, qreal x, qreal y, int step = 4)
    {
        return qAlpha(image.pixel(int(x / step), int(y / step)));
    }

private slots:
    void shapeBlurredOutwardsAndBelow()
    {
        TovrinSoftShadow::Shape shape;
        shape.size = QSizeF(1060, 840); // a settings panel of 980 by 760 with its reach of 40
        shape.reach = 40;
        shape.radius = 14;
        shape.blur = 28;
        shape.offsetY = 12;
        shape.color = QColor(0, 0, 0, 41);
        const QImage image = TovrinSoftShadow::render(shape);
        QCOMPARE(image.size(), QSize(266, 211));

        // Under the middle of the shape: its own colour.
        QCOMPARE(alphaAt(image, 530, 420), 41);
        QCOMPARE(qRed(image.pixel(132, 105)), 0);
        // The item's far corner: nothing.
        QCOMPARE(alphaAt(image, 0, 0), 0);
        // The blur fades out from the shape's edge, step by step.
        int before = 256;
        for (qreal x = 44; x >= 4; x -= 8) {
            const int alpha = alphaAt(image, x, 420);
            QVERIFY2(alpha < before, qPrintable(QStringLiteral("at %1: %2 after %3").arg(x).arg(alpha).arg(before)));
            before = alpha;
        }
        QVERIFY(alphaAt(image, 44, 420) > 0);
        // Moved down: more shadow below the shape than above it.
        QVERIFY(alphaAt(image, 530, 812) > alphaAt(image, 530, 28) + 5);
    }

    void emptyWithoutASize()
    {
        QVERIFY(TovrinSoftShadow::render({}).isNull());
    }
};

QTEST_GUILESS_MAIN(SoftShadowTest)
#include "tst_softshadow.moc"
