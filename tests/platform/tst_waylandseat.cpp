// On a Wayland compositor with no seat (a private headless weston), the input method is chosen
// so that text, fields, tooltips and menus work: a field takes focus and typed keys, an empty
// text aligns by the input direction, a tooltip and a menu open, and a menu item answers the
// keyboard. With the compositor's text input in Qt 6.4 each of these ended the process.
#include "platform/WaylandSeat.h"
#include "support/HeadlessWeston.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {
HeadlessWeston weston;
bool composeChosen = false;
} // namespace

class TestWaylandSeat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

    // A compositor without a seat is told apart, and the choice leaves no trace in the
    // environment that programs started later would inherit.
    void noSeatMeansTheToolkitsInputMethod()
    {
        QCOMPARE(WaylandSeat::compositorHasSeat(), std::optional<bool>(false));
        QVERIFY(composeChosen);
        QVERIFY(!qEnvironmentVariableIsSet("QT_IM_MODULE"));
    }

    void fieldsToolTipsAndMenusWork()
    {
        QQmlApplicationEngine engine;
        engine.loadData(R"(
import QtQuick
import QtQuick.Controls.Basic
ApplicationWindow {
    width: 320
    height: 240
    visible: true
    property alias field: field
    property alias tip: tip
    property alias menu: menu
    property string chosen: ""
    Text { objectName: "empty"; width: 100; text: "" }
    TextField { id: field; y: 40; width: 200; placeholderText: "Name" }
    ToolTip { id: tip; text: "Search sessions" }
    Menu {
        id: menu
        MenuItem { text: "Rename"; onTriggered: chosen = text }
        MenuItem { text: "Delete"; onTriggered: chosen = text }
    }
}
)");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, hangGuardMs));
        QCOMPARE(QGuiApplication::inputMethod()->inputDirection(), Qt::LeftToRight);

        // No seat, no keyboard focus from the compositor: the keys go to the window itself.
        auto *field = window->property("field").value<QQuickItem *>();
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        for (const char key : {'a', 'd', 'a'})
            QTest::keyClick(window, key);
        QCOMPARE(field->property("text").toString(), QStringLiteral("ada"));

        QObject *tip = window->property("tip").value<QObject *>();
        QMetaObject::invokeMethod(tip, "open");
        QTRY_VERIFY(tip->property("opened").toBool());

        QObject *menu = window->property("menu").value<QObject *>();
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(window->property("chosen").toString(), QStringLiteral("Delete"));
        QTRY_VERIFY(!menu->property("opened").toBool());
    }
};

int main(int argc, char **argv)
{
    if (!weston.start()) {
        std::puts("SKIP: weston is not installed (scripts/install-deps installs it)");
        return 0;
    }
    setenv("WAYLAND_DISPLAY", weston.socket().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    unsetenv("QT_IM_MODULE");
    int status = 0;
    {
        // As the program's own start does it.
        WaylandSeat::InputMethodChoice inputMethod(argc, argv);
        composeChosen = inputMethod.composeChosen();
        QGuiApplication app(argc, argv);
        inputMethod.restore();
        TestWaylandSeat test;
        status = QTest::qExec(&test, argc, argv);
    }
    // The compositor outlives the application's connection to it.
    weston.stop();
    return status;
}

#include "tst_waylandseat.moc"
