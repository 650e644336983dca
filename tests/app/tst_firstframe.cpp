// The window's first frame and its first frame with content: the root view's loader
// ("rootContent") can make the screen frames after the window first drew, a screen can fill in
// after it is made (its "screenComplete"), and the work deferred past the start waits for the
// complete screen, not for the first frame.
#include "app/FirstFrame.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestFirstFrame : public QObject
{
    Q_OBJECT

private slots:
    void deferredWorkWaitsForTheContentFrame()
    {
        QQmlApplicationEngine engine;
        QElapsedTimer sinceWatch;
        sinceWatch.start();
        // Nothing waits for a content frame while no window is watched (the screens' tests).
        QVERIFY(!FirstFrame::contentPending());
        FirstFrame::watch(engine);
        QVERIFY(FirstFrame::contentPending());
        bool ran = false;
        QObject context;
        FirstFrame::after(&context, [&ran] { ran = true; });
        // Work kept for the next start hears which screen the content frame held, before the
        // deferred work runs.
        QStringList heard;
        FirstFrame::atContent([&heard, &ran](const QString &screen) { heard.append(ran ? QStringLiteral("late") : screen); });
        engine.loadData(R"(
import QtQuick
Window {
    id: window
    property bool made: false
    property bool complete: false
    width: 240
    height: 160
    visible: true
    color: "white"
    Component {
        id: screen
        Rectangle {
            readonly property bool screenComplete: window.complete
            color: window.complete ? "steelblue" : "khaki"
        }
    }
    Loader {
        objectName: "rootContent"
        readonly property string screenName: "home"
        anchors.fill: parent
        sourceComponent: window.made ? screen : null
    }
}
)");
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(FirstFrame::shown(), 20000);

        // Frames without the content: the work still waits.
        for (int frame = 0; frame < 3; ++frame) {
            QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
            window->update();
            QTRY_VERIFY_WITH_TIMEOUT(swapped.count() > 0, 20000);
        }
        QCoreApplication::processEvents();
        QVERIFY(!ran);

        // The screen made but not complete yet: its frames do not count.
        window->setProperty("made", true);
        for (int frame = 0; frame < 3; ++frame) {
            QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
            window->update();
            QTRY_VERIFY_WITH_TIMEOUT(swapped.count() > 0, 20000);
        }
        QCoreApplication::processEvents();
        QVERIFY(!ran);
        QVERIFY(heard.isEmpty());
        QVERIFY(FirstFrame::contentPending());

        // The screen complete: the next frame holds it, and the work runs after it.
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->setProperty("complete", true);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 20000);
        QVERIFY(swapped.count() > 0);
        QCOMPARE(heard, QStringList{QStringLiteral("home")});
        QVERIFY(!FirstFrame::contentPending());
        // Not the ten seconds' grace a window that never draws its content gets.
        QVERIFY2(sinceWatch.elapsed() < 10000, "the work ran after the grace period, not after the content frame");
        QCOMPARE(window->grabWindow().pixelColor(120, 80), QColor("steelblue"));

        // Work deferred later runs at once.
        bool later = false;
        FirstFrame::after(&context, [&later] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 20000);
        FirstFrame::atContent([&heard](const QString &screen) { heard.append(screen); });
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 20000);
        QCOMPARE(heard.last(), QStringLiteral("home"));
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_firstframe.moc"
