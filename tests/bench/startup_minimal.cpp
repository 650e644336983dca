// The yardstick for the application's start-up: a one-Text Qt Quick window, built and started
// the same way as tovrin (QGuiApplication, QQmlApplicationEngine, the Basic style, the same
// window size) and timed by the same first-frame watch.
#include "app/FirstFrame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    FirstFrame::watch(engine);
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls.Basic
ApplicationWindow {
    width: 1320
    height: 880
    visible: true
    Text { text: "Tovrin" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
