// The spinner drawn by the software renderer at the scale factor this process runs at, at the
// sizes the screens use and at each of its eight steps: its dots show, and the renderer reads
// only the pictures it made. CTest runs this under valgrind at fractional factors (see
// extra.cmake): there the rounded dots of three pixels were drawn from corner pictures a pixel
// short of what the renderer read, and the application ended on its first signed-in frame.

#include "ScreenHarness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

class TestSpinnerScales : public QObject
{
    Q_OBJECT
    ScreenHarness screens{QStringLiteral("design")};

private slots:
    void initTestCase() { settleSceneGraphBackend(); }

    void dotsDrawAtEveryStep_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("sidebar row") << 14;
        QTest::newRow("button") << 20;
        QTest::newRow("page") << 48;
    }

    void dotsDrawAtEveryStep()
    {
        QFETCH(int, side);
        // A row of spinners at different fractions of a pixel, as rows of a list place them.
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\n"
                                "Rectangle { width: 400; height: 240; color: \"white\"\n"
                                "  property int side: 14\n"
                                "  Repeater { model: 12\n"
                                "    TovrinSpinner { objectName: \"spinner\" + index\n"
                                "      x: 8 + (index % 4) * 97.37; y: 8 + Math.floor(index / 4) * 70.21 + index * 0.13\n"
                                "      width: side; height: side; running: true; reduceMotion: true; padding: 0\n"
                                "      color: \"black\" } } }",
                                {{QStringLiteral("side"), side}}));
        QList<QQuickItem *> rings;
        for (int i = 0; i < 12; ++i) {
            QQuickItem *spinner = screens.find(QStringLiteral("spinner%1").arg(i));
            QVERIFY(spinner);
            rings.append(spinner->property("contentItem").value<QQuickItem *>());
            QVERIFY(rings.last());
        }
        for (int step = 0; step < 8; ++step) {
            for (QQuickItem *ring : rings)
                ring->setRotation(45 * step);
            const QImage shot = screens.grab();
            QVERIFY(!shot.isNull());
            int dark = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 200;
            QVERIFY2(dark > 0, qPrintable(QStringLiteral("no dot drawn at step %1").arg(step)));
        }
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Basic");
    TestSpinnerScales test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spinnerscales.moc"
