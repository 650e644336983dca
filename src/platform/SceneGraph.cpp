#include "platform/SceneGraph.h"

#include <QFile>
#include <QDir>

#include <unistd.h>

namespace SceneGraph {

namespace {

// Mesa reads its boolean variables this way: 1, true, y and yes, in any case.
bool mesaTrue(const QByteArray &value)
{
    const QByteArray v = value.trimmed().toLower();
    return v == "1" || v == "true" || v == "y" || v == "yes";
}

bool openable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

bool gpuOpenable(const QString &devices)
{
    const QDir dri(devices + QStringLiteral("/dri"));
    for (const QString &node : dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (openable(dri.filePath(node)))
            return true;
    }
    // The NVIDIA driver draws without a DRM render node when its kernel mode setting is off.
    return openable(devices + QStringLiteral("/nvidia0"));
}

} // namespace

Probe systemProbe()
{
    return {[](const char *name) { return qgetenv(name); }, QStringLiteral("/dev")};
}

Renderer choose(const Probe &probe)
{
    QByteArray quickBackend = probe.environment("QT_QUICK_BACKEND");
    if (quickBackend.isEmpty())
        quickBackend = probe.environment("QMLSCENE_DEVICE");
    if (!quickBackend.isEmpty())
        return quickBackend.trimmed() == "software" ? Renderer::Software : Renderer::OpenGL;
    if (!probe.environment("QSG_RHI_BACKEND").isEmpty())
        return Renderer::OpenGL;
    if (mesaTrue(probe.environment("LIBGL_ALWAYS_SOFTWARE")))
        return Renderer::Software;
    const QByteArray gallium = probe.environment("GALLIUM_DRIVER").trimmed().toLower();
    if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swr")
        return Renderer::Software;
    return gpuOpenable(probe.devices) ? Renderer::OpenGL : Renderer::Software;
}

} // namespace SceneGraph
