#include "platform/Launch.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>
#include <malloc.h>

namespace Launch {

namespace {

bool launched = false;
QString launcherPath;

// glibc's own top pad (M_TOP_PAD's default).
constexpr int defaultTopPad = 128 * 1024;

} // namespace

void takeOver()
{
    const char *caller = std::getenv("TOVRIN_CALLER_TUNABLES");
    if (!caller)
        return;
    launched = true;
    // Empty: the caller had none. An empty GLIBC_TUNABLES means none too, but is not left behind.
    if (*caller)
        setenv("GLIBC_TUNABLES", caller, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv("TOVRIN_CALLER_TUNABLES");
    if (const char *path = std::getenv("TOVRIN_LAUNCHER_PATH")) {
        launcherPath = QString::fromLocal8Bit(path);
        unsetenv("TOVRIN_LAUNCHER_PATH");
    }
}

void startupDone()
{
    if (launched)
        mallopt(M_TOP_PAD, defaultTopPad);
}

void returnFreedMemory()
{
    malloc_trim(0);
}

QString programPath()
{
    if (!launcherPath.isEmpty() && QFileInfo(launcherPath).isExecutable())
        return launcherPath;
    return QCoreApplication::applicationFilePath();
}

} // namespace Launch
