// A hover tooltip goes away when its item is pressed (the click still reaches the item) and
// stays away until the pointer leaves and comes back.

#include "ScreenHarness.h"

#include <QQuickItem>
#include <QtTest>

class TestHoverTip : public QObject
{
    Q_OBJECT

private slots:
    void pressPutsTheTipAway()
    {
        ScreenHarness screens(QStringLiteral("design"));
        QVERIFY(screens.loadQml(R"(
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
Item {
    property int clicks: 0
    Button {
        id: button
        objectName: "button"
        x: 20; y: 20; width: 120; height: 40
        text: "Open"
        hoverEnabled: true
        onClicked: parent.clicks++
        MacHoverTip { objectName: "hover"; anchors.fill: parent; shown: button.hovered; delay: 0; text: "Opens the page" }
    }
}
)", {}, {400, 200}));
        QQuickItem *hover = screens.find(QStringLiteral("hover"));
        QVERIFY(hover);
        const auto tip = [hover] { return hover->property("tip").value<QObject *>(); };
        QTest::mouseMove(screens.window(), QPoint(80, 40));
        QTRY_VERIFY(tip());
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, QPoint(80, 40));
        QCOMPARE(screens.root()->property("clicks").toInt(), 1);
        QTRY_VERIFY(!tip());
        // Still over the item: no tip; out and back in: the tip again.
        QTest::mouseMove(screens.window(), QPoint(82, 42));
        QVERIFY(!tip());
        QTest::mouseMove(screens.window(), QPoint(300, 150));
        QTest::mouseMove(screens.window(), QPoint(80, 40));
        QTRY_VERIFY(tip());
        QVERIFY2(screens.reset(), "warnings while showing the scene");
    }
};

QTEST_MAIN(TestHoverTip)
#include "tst_hovertip.moc"
