#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the web engine reads as it starts, made before a screen loads the web view module: the
// OpenGL context Qt Quick shares with it. With Qt Quick on OpenGL the application object made
// it (Qt::AA_ShareOpenGLContexts); with Qt Quick's software renderer nothing did, so that the
// OpenGL driver loads with the first web view instead of at every start. The web engine reads
// it even when it composites in software (without one the process crashes as the first web view starts), and warns as its
// library loads when there is none.
class WebEngineStart : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WebEngineStart *create(QQmlEngine *, QJSEngine *);

    // Main thread. Does nothing once the context exists.
    Q_INVOKABLE static void prepare();

private:
    using QObject::QObject;
};
