// The design system's sideways row: a mouse's vertical wheel scrolls it across, and at its end
// the wheel goes on to the page around it.

#include "ScreenHarness.h"

#include <QQuickItem>
#include <QWheelEvent>
#include <QtTest>

class TestSidewaysRow : public QObject
{
    Q_OBJECT

    // One notch of a mouse wheel (down is negative) over a point of the window.
    static bool wheel(QQuickWindow *window, QPointF at, int notches)
    {
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &event);
        return event.isAccepted();
    }

private slots:
    void verticalWheelScrollsAcross()
    {
        ScreenHarness screens(QStringLiteral("design"));
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
Flickable {
    objectName: "page"
    width: 300; height: 200
    contentHeight: 600
    SidewaysRow {
        objectName: "row"
        width: 300; height: 40
        contentWidth: chips.width
        Row {
            id: chips
            Repeater { model: 6; Rectangle { width: 100; height: 40; color: TovrinColor.softChip } }
        }
    }
}
)", {}, {300, 200}));
        QQuickItem *row = screens.find(QStringLiteral("row"));
        QQuickItem *page = screens.find(QStringLiteral("page"));
        QVERIFY(row && page);
        const QPointF over(150, 20);
        // Down scrolls the row on towards its last items; the page stays.
        QVERIFY(wheel(screens.window(), over, -1));
        QTRY_VERIFY(row->property("contentX").toReal() > 0);
        QCOMPARE(page->property("contentY").toReal(), 0.0);
        // Up goes back.
        QVERIFY(wheel(screens.window(), over, 1));
        QTRY_COMPARE(row->property("contentX").toReal(), 0.0);
        // At its end the row passes the wheel on: the page scrolls.
        for (int i = 0; i < 20 && row->property("contentX").toReal() < 300; ++i)
            wheel(screens.window(), over, -1);
        QCOMPARE(row->property("contentX").toReal(), 300.0);
        wheel(screens.window(), over, -1);
        QTRY_VERIFY(page->property("contentY").toReal() > 0);
        QCOMPARE(row->property("contentX").toReal(), 300.0);
        QVERIFY2(screens.reset(), "warnings while showing the scene");
    }
};

QTEST_MAIN(TestSidewaysRow)
#include "tst_sidewaysrow.moc"
