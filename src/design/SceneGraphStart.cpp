#include "design/SceneGraphStart.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

SceneGraph::Renderer startSceneGraph()
{
    const SceneGraph::Renderer renderer = SceneGraph::choose(SceneGraph::systemProbe());
    if (renderer == SceneGraph::Renderer::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return renderer;
    }
    // Web views load later, with their module; the web engine then needs OpenGL contexts shared
    // with the window's, which is settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Qt Quick's texture atlas for small pictures is as large as the window rounded up to powers
    // of two (2048 by 1024 for ours), resident whole once one picture is in it: 8 MiB for the few
    // pictures a screen shows. 512 by 512 holds every one under 256 pixels a side; a larger one
    // gets a texture of its own, as one over the atlas's limit always does. The caller's own
    // sizes win.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    return renderer;
}
