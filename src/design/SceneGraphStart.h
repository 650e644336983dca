#pragma once

#include "platform/SceneGraph.h"

// Before the application object exists: sets Qt Quick up for the renderer SceneGraph::choose
// picks for this system, and returns it. OpenGL: the web views' contexts shared with the
// window's (Qt::AA_ShareOpenGLContexts), and a small texture atlas. Software: Qt Quick's
// software renderer, with no OpenGL context until the web view module makes the one the web
// engine reads.
SceneGraph::Renderer startSceneGraph();
