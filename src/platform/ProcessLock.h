#pragma once

#include <QString>

// An exclusive claim on a file, held by this process until it is released or the process ends
// (the kernel drops it then, so a crashed holder never leaves a stale claim). Nothing is written
// or synced to disk: claiming costs one open and one flock.
class ProcessLock
{
public:
    explicit ProcessLock(QString path);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    // False while another holder (another process, or another ProcessLock here) has it.
    bool tryLock();
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};
