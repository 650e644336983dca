// The step clock that long-running indicators share, and the spinner that turns on it: every
// running clock steps on the same tick, a stopped one holds still and costs nothing, and the
// spinner turns only while it is running, visible, shown, in a shown window and without reduced
// motion; its dots show on the light and the dark page.

#include "ScreenHarness.h"
#include "design/TovrinColor.h"
#include "design/TovrinStepClock.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

class TestStepClock : public QObject
{
    Q_OBJECT
    ScreenHarness screens{QStringLiteral("design")};

private slots:
    void initTestCase() { settleSceneGraphBackend(); }
    void cleanup() { QVERIFY(screens.reset()); }

    // Two clocks started apart step together; once both stop the shared timer stops too.
    void clocksShareOneTick()
    {
        TovrinStepClock first, second;
        QCOMPARE(TovrinStepClock::runningCount(), 0);
        first.setRunning(true);
        QSignalSpy firstSteps(&first, &TovrinStepClock::stepped);
        QVERIFY(firstSteps.wait());
        second.setRunning(true);
        QCOMPARE(TovrinStepClock::runningCount(), 2);
        QTRY_VERIFY(second.step() > 0);
        QCOMPARE(second.now(), first.now());
        QVERIFY(first.step() > second.step());
        QVERIFY(second.startedAt() <= second.now());

        // A stopped clock holds its step while the other goes on.
        second.setRunning(false);
        const int held = second.step();
        const int from = first.step();
        QTRY_VERIFY(first.step() > from + 1);
        QCOMPARE(second.step(), held);
        first.setRunning(false);
        QCOMPARE(TovrinStepClock::runningCount(), 0);
    }

    // Each thing that stops the spinner, set on a running, visible one in a shown window.
    void spinnerTurnsOnlyOnShow_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("not running") << "running" << QVariant(false);
        QTest::newRow("hidden") << "visible" << QVariant(false);
        QTest::newRow("page not shown") << "shown" << QVariant(false);
        QTest::newRow("reduced motion") << "reduceMotion" << QVariant(true);
        QTest::newRow("parent hidden") << "parentVisible" << QVariant(false);
    }
    void spinnerTurnsOnlyOnShow()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\n"
                                "Item { width: 100; height: 100\n"
                                "  property alias parentVisible: box.visible\n"
                                "  Item { id: box; anchors.fill: parent\n"
                                "    TovrinSpinner { objectName: \"spinner\"; running: true } } }"));
        QQuickItem *spinner = screens.find(QStringLiteral("spinner"));
        QVERIFY(spinner);
        QVERIFY(spinner->property("turning").toBool());
        QQuickItem *ring = spinner->property("contentItem").value<QQuickItem *>();
        QVERIFY(ring);
        QTRY_VERIFY(ring->rotation() != 0);

        QObject *target = property == QLatin1String("parentVisible") ? static_cast<QObject *>(screens.rootObject()) : spinner;
        QVERIFY(target->setProperty(property.toLatin1(), value));
        QVERIFY(!spinner->property("turning").toBool());
        QCOMPARE(TovrinStepClock::runningCount(), 0);
    }

    // The dots are placed for the spinner's size: one made at a size and one made at another
    // size and then resized draw the same pixels, at the sizes the screens use.
    void spinnerDotsFollowItsSize_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("sidebar row") << 14;
        QTest::newRow("button") << 20;
        QTest::newRow("page") << 48;
    }
    void spinnerDotsFollowItsSize()
    {
        QFETCH(int, side);
        const QByteArray qml = "import QtQuick\nimport Tovrin.Design\n"
                               "Rectangle { width: 60; height: 60; color: \"white\"\n"
                               "  property alias side: made.width\n"
                               "  TovrinSpinner { id: made; objectName: \"spinner\"; running: true; reduceMotion: true\n"
                               "    padding: 0; height: width; color: \"black\" } }";
        QVERIFY(screens.loadQml(qml, {{QStringLiteral("side"), side}}));
        const QImage atSize = screens.grab();
        QVERIFY(!atSize.isNull());
        QVERIFY(screens.reset());
        QVERIFY(screens.loadQml(qml, {{QStringLiteral("side"), side == 48 ? 14 : 48}}));
        const QImage before = screens.grab();
        screens.rootObject()->setProperty("side", side);
        const QImage resized = screens.grab();
        QVERIFY(resized != before);
        QCOMPARE(resized, atSize);
        if (qEnvironmentVariableIsSet("SPINNER_DUMP"))
            atSize.save(qEnvironmentVariable("SPINNER_DUMP") + QString::number(side) + QStringLiteral(".png"));
    }

    // A hidden or minimised window stops it; shown again, it turns again.
    void spinnerStopsWithItsWindow()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\n"
                                "TovrinSpinner { objectName: \"spinner\"; running: true }"));
        QQuickItem *spinner = screens.find(QStringLiteral("spinner"));
        QVERIFY(spinner->property("turning").toBool());
        screens.window()->showMinimized();
        QTRY_VERIFY(!spinner->property("turning").toBool());
        screens.window()->hide();
        QTRY_VERIFY(!spinner->property("turning").toBool());
        QCOMPARE(TovrinStepClock::runningCount(), 0);
        screens.window()->show();
        QTRY_VERIFY(spinner->property("turning").toBool());
    }

    // Its dots keep to the appearance: the brightest reads at the guidelines' 3:1 for graphics on
    // the page, light or dark (on the dark page the style's own dark ink all but vanished).
    void spinnerShowsOnEitherPage()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\n"
                                "TovrinSpinner { objectName: \"spinner\"; running: true }"));
        QQuickItem *spinner = screens.find(QStringLiteral("spinner"));
        QVERIFY(spinner);
        const auto restore = qScopeGuard([] { TovrinColor::shared().setDark(false); });
        for (const bool dark : {false, true}) {
            TovrinColor::shared().setDark(dark);
            const QColor dots = spinner->property("color").value<QColor>();
            const double ratio = ScreenHarness::contrastOver(dots, TovrinColor::resolve(TovrinColor::Background, dark));
            QVERIFY2(ratio >= 3, qPrintable(QStringLiteral("%1: %2:1").arg(dark ? "dark" : "light").arg(ratio)));
        }
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Basic");
    TestStepClock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stepclock.moc"
