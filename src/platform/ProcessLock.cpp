#include "platform/ProcessLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ProcessLock::ProcessLock(QString path)
    : m_path(std::move(path))
{
}

ProcessLock::~ProcessLock()
{
    unlock();
}

bool ProcessLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    int fd;
    do {
        fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // A flock belongs to this open file description: a second one fails, also in this process.
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void ProcessLock::unlock()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it would let a newcomer lock a fresh file beside a holder of the
    // old one.
    ::close(m_fd);
    m_fd = -1;
}
