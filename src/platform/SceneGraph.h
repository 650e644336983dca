#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Which Qt Quick renderer draws the windows. OpenGL where a graphics device renders it. Where
// OpenGL would itself be drawn by the processor (no GPU render node: a virtual machine, a remote
// or headless display, Mesa told to render in software), Qt Quick's own software renderer: it
// repaints only what changed and loads no OpenGL driver, where Mesa's software OpenGL brings its
// LLVM code generator (some 65 MiB resident), compiles a shader for each kind of item drawn and
// draws the whole window for every frame.
namespace SceneGraph {

enum class Renderer { OpenGL, Software };

// What the choice reads: the process's environment and the device folder.
struct Probe {
    std::function<QByteArray(const char *name)> environment;
    QString devices;
};

// The running system's: qgetenv and /dev.
Probe systemProbe();

// The caller's own choice wins (QT_QUICK_BACKEND, QMLSCENE_DEVICE, QSG_RHI_BACKEND); then Mesa
// told to render in software (LIBGL_ALWAYS_SOFTWARE, a software GALLIUM_DRIVER) means the
// software renderer; then a GPU this user may open (a DRM render node, or the NVIDIA driver's
// device) means OpenGL, and none means the software renderer.
Renderer choose(const Probe &probe);

} // namespace SceneGraph
