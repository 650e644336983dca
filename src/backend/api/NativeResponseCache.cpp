/*
 * Keeps each reply in one file whose path is derived from its key alone, so write, read and remove
 * meet at the same place. A write that fails is dropped, and a file that cannot be opened reads as
 * nothing.
 */
#include "backend/api/NativeResponseCache.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace NativeResponseCache {

QString directory()
{
    QString caches = Folders::current().caches;
    if (caches.isEmpty())
        caches = Folders::current().ensureTemporary();
    return caches + QStringLiteral("/TovrinResponses");
}

QString fileURL(const QString &key)
{
    QString name;
    // Goes by code point, so a letter outside the 16-bit range stays whole: "rows.u-1" gives
    // "rows_u_1.json".
    for (const char32_t c : key.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            name += QString::fromUcs4(&c, 1);
        else
            name += QLatin1Char('_');
    }
    return directory() + QLatin1Char('/') + name + QStringLiteral(".json");
}

void write(const QByteArray &bytes, const QString &key)
{
    if (!Folders::makePrivateDir(directory()))
        return;
    const QString path = fileURL(key);
    // Replaces the old file only on commit, so a failed write leaves the earlier reply readable.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

std::optional<QByteArray> read(const QString &key)
{
    QFile file(fileURL(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void remove(const QString &key)
{
    QFile::remove(fileURL(key));
}

void removeAll()
{
    QDir(directory()).removeRecursively();
}

} // namespace NativeResponseCache
