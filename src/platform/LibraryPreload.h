#pragma once

#include <QStringList>

#include <thread>

// Loads shared libraries (the loader maps them, relocates them and runs their initialisers) on a
// thread of its own, so the thread that needs them later finds them already loaded: a later
// dlopen of the same file takes the loaded copy. A file that is missing or does not load is
// passed over; nothing is ever unloaded. The destructor waits for the thread.
class LibraryPreload
{
public:
    explicit LibraryPreload(QStringList paths);
    ~LibraryPreload();
    LibraryPreload(const LibraryPreload &) = delete;
    LibraryPreload &operator=(const LibraryPreload &) = delete;

    // The files that were loaded, once the thread has finished (the destructor's wait).
    int loadedCount() const { return m_loaded; }
    void wait();

private:
    std::thread m_thread;
    int m_loaded = 0;
};
