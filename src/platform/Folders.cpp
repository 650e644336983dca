#include "Folders.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <optional>

namespace {
QMutex mutex;
std::optional<Folders> installed;
} // namespace

Folders Folders::standard()
{
    Folders f;
    f.applicationSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    f.caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    f.temporary = f.caches + QStringLiteral("/tmp");
    f.config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return f;
}

Folders Folders::under(const QString &root)
{
    Folders f;
    f.applicationSupport = root + QStringLiteral("/support");
    f.caches = root + QStringLiteral("/caches");
    f.temporary = root + QStringLiteral("/caches/tmp");
    f.config = root + QStringLiteral("/config");
    return f;
}

const Folders &Folders::current()
{
    QMutexLocker lock(&mutex);
    if (!installed)
        installed = standard();
    return *installed;
}

void Folders::setCurrent(const Folders &folders)
{
    QMutexLocker lock(&mutex);
    installed = folders;
}

bool Folders::makePrivateDir(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Folders::ensureTemporary() const
{
    makePrivateDir(temporary);
    return temporary;
}
