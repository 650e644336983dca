#include "platform/LibraryPreload.h"

#include <dlfcn.h>

LibraryPreload::LibraryPreload(QStringList paths)
{
    m_thread = std::thread([this, paths = std::move(paths)] {
        int loaded = 0;
        for (const QString &path : paths) {
            // The flags Qt's plugin loader opens with, so its own open finds this copy as it is.
            if (dlopen(path.toLocal8Bit().constData(), RTLD_LAZY | RTLD_LOCAL))
                ++loaded;
        }
        m_loaded = loaded;
    });
}

void LibraryPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

LibraryPreload::~LibraryPreload()
{
    wait();
}
