// The wrapping row layout: what it measures and where it places its children, and the same
// rule applied to real items in a scene.
#include "ScreenHarness.h"
#include "design/FlowLayout.h"

#include <QQuickItem>
#include <QtTest>

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;
Q_DECLARE_METATYPE(std::optional<qreal>)

class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void measureAndPlace_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<std::optional<qreal>>("width");
        QTest::addColumn<QSizeF>("needed");
        QTest::addColumn<Points>("positions");

        // 50 + 6 + 40 = 96 fits in 100; the third child wraps (row spacing 4).
        QTest::newRow("two share a row") << Sizes{{50, 20}, {40, 26}, {30, 20}} << std::optional<qreal>(100)
                                         << QSizeF(100, 26 + 4 + 20)
                                         << Points{{0, 0}, {56, 0}, {0, 30}};
        // Exactly reaching the edge stays on the row: 50 + 6 + 44 = 100.
        QTest::newRow("to the edge") << Sizes{{50, 10}, {44, 10}} << std::optional<qreal>(100) << QSizeF(100, 10)
                                     << Points{{0, 0}, {56, 0}};
        QTest::newRow("one past the edge") << Sizes{{50, 10}, {45, 10}} << std::optional<qreal>(100)
                                           << QSizeF(100, 24) << Points{{0, 0}, {0, 14}};
        // A child wider than the width sits alone at the left edge; the next starts a new row.
        QTest::newRow("too wide") << Sizes{{20, 10}, {150, 12}, {20, 10}} << std::optional<qreal>(100)
                                  << QSizeF(100, 10 + 4 + 12 + 4 + 10)
                                  << Points{{0, 0}, {0, 14}, {0, 30}};
        QTest::newRow("no width") << Sizes{{20, 10}, {30, 10}} << std::optional<qreal>() << QSizeF(0, 24)
                                  << Points{{0, 0}, {0, 14}};
        QTest::newRow("no children") << Sizes{} << std::optional<qreal>(100) << QSizeF(100, 0) << Points{};
    }
    void measureAndPlace()
    {
        QFETCH(Sizes, sizes);
        QFETCH(std::optional<qreal>, width);
        QFETCH(QSizeF, needed);
        QFETCH(Points, positions);
        QCOMPARE(FlowLayout::measure(sizes, width, 6, 4), needed);
        // Placing inside bounds as wide as the proposal agrees with the measure.
        QCOMPARE(FlowLayout::place(sizes, QRectF(0, 0, width.value_or(0), needed.height()), 6, 4), positions);
        // Bounds that do not start at the origin move every child with them.
        Points shifted;
        for (const QPointF &p : positions)
            shifted.append(p + QPointF(10, 5));
        QCOMPARE(FlowLayout::place(sizes, QRectF(10, 5, width.value_or(0), needed.height()), 6, 4), shifted);
    }

    void inScene()
    {
        ScreenHarness screens(QStringLiteral("design"));
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
Item {
    width: 100; height: 80
    FlowLayout {
        objectName: "flow"
        width: 100
        spacing: 6
        rowSpacing: 4
        Rectangle { objectName: "a"; implicitWidth: 50; implicitHeight: 20 }
        Rectangle { objectName: "b"; implicitWidth: 40; implicitHeight: 26 }
        Rectangle { objectName: "c"; implicitWidth: 30; implicitHeight: 20 }
        Rectangle { objectName: "hidden"; visible: false; implicitWidth: 30; implicitHeight: 20 }
    }
}
)", {}, {100, 80}));
        QQuickItem *flow = screens.find(QStringLiteral("flow"));
        QQuickItem *b = screens.find(QStringLiteral("b"));
        QQuickItem *c = screens.find(QStringLiteral("c"));
        QVERIFY(flow && b && c);
        QTRY_COMPARE(flow->implicitHeight(), 50.0);
        QCOMPARE(b->position(), QPointF(56, 0));
        QCOMPARE(c->position(), QPointF(0, 30));
        // A child that grows moves the ones after it.
        b->setImplicitWidth(45);
        QTRY_COMPARE(b->position(), QPointF(0, 24));
        QCOMPARE(c->position(), QPointF(51, 24));
        QCOMPARE(flow->implicitHeight(), 50.0);
        QVERIFY2(screens.reset(), "warnings while showing the scene");
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
