/*
 * Keeps the last reply for each key as an owner-only file under one root folder, with the user
 * defaults as the older home of the same data. A read tries the file first and then the old
 * defaults entry. A write drops that entry only after the file is in place, so a failed write
 * leaves the old copy readable, and moving old entries goes through the same write. The defaults
 * pointer may be null, which switches the fallback and the move off.
 */
#include "backend/stores/DeviceListCache.h"

#include "platform/Defaults.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Decides by Unicode category, so letters and digits of any script survive, while a slash, colon
// or space is refused and cannot split the path.
bool keptScalar(char32_t scalar)
{
    if (scalar == U'.' || scalar == U'-' || scalar == U'_')
        return true;
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Creates every missing folder of the path with 0700; existing folders are left alone.
bool makeFolders(const QString &path)
{
    // Made absolute and cleaned first, so each recursion cuts off one part until the root, which
    // is its own parent and ends the walk.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QFileInfo info(clean);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makeFolders(parent))
        return false;
    // A failed mkdir still counts when the folder exists by now, for instance because another
    // process made it.
    return QDir().mkdir(clean, privateFolder) || QFileInfo(clean).isDir();
}

// Linux has no per-file backup flag; backup tools honour a cache directory tag instead
// (borg, restic --exclude-caches, tar --exclude-caches). Failures are ignored.
void markExcludedFromBackups(const QString &folder)
{
    const QString tag = folder + QStringLiteral("/CACHEDIR.TAG");
    if (QFileInfo::exists(tag))
        return;
    QSaveFile file(tag);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(privateFile);
    file.write("Signature: 8a477f597d28d172789f06886806bc55\n"
               "# This folder holds Tovrin's cached list replies; they are fetched again when missing.\n");
    file.commit();
}

} // namespace

DeviceListCache::DeviceListCache(QString root, Defaults *defaults)
    : m_root(std::move(root))
    , m_defaults(defaults)
{
}

DeviceListCache DeviceListCache::shared()
{
    return DeviceListCache(defaultRoot(), &Defaults::shared());
}

QString DeviceListCache::defaultRoot()
{
    // Cached replies are fetched again when missing: they belong with the caches.
    return Folders::current().caches + QStringLiteral("/ListCache");
}

const QStringList &DeviceListCache::oldKeyPrefixes()
{
    static const QStringList prefixes{QStringLiteral("vantoq.native.sessions.cache."),
                                      QStringLiteral("vantoq.native.projects.cache.v2.")};
    return prefixes;
}

QString DeviceListCache::fileName(const QString &key)
{
    QString name;
    // Walks whole code points, not UTF-16 units, so a refused character outside the basic plane
    // becomes one underscore instead of two.
    for (const char32_t scalar : key.toUcs4()) {
        if (keptScalar(scalar))
            name += QString::fromUcs4(&scalar, 1);
        else
            name += QLatin1Char('_');
    }
    return name + QStringLiteral(".json");
}

QString DeviceListCache::filePath(const QString &key) const
{
    return m_root + QLatin1Char('/') + fileName(key);
}

std::optional<QByteArray> DeviceListCache::read(const QString &key) const
{
    QFile file(filePath(key));
    if (QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly)) {
        QByteArray data = file.readAll();
        // An empty file is a hit, returned as an empty but non-null array; a read error falls
        // through to the defaults.
        if (file.error() == QFileDevice::NoError)
            return data.isNull() ? QByteArray("") : data;
    }
    if (m_defaults) {
        const QVariant old = m_defaults->value(key);
        if (old.typeId() == QMetaType::QByteArray)
            return old.toByteArray();
    }
    return std::nullopt;
}

bool DeviceListCache::write(const QByteArray &data, const QString &key) const
{
    if (m_root.isEmpty() || !makeFolders(m_root))
        return false;
    const QString path = filePath(key);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Private before it is put in place, so the contents are never readable by others.
    file.setPermissions(privateFile);
    // A short write returns before the commit, and QSaveFile then discards its temporary file, so
    // the previous reply stays as it was.
    if (file.write(data) != data.size() || !file.commit())
        return false;
    if (!QFile::setPermissions(path, privateFile))
        return false;
    markExcludedFromBackups(m_root);
    if (m_defaults && m_defaults->contains(key))
        m_defaults->remove(key);
    return true;
}

void DeviceListCache::moveOldEntries() const
{
    if (!m_defaults)
        return;
    const QStringList keys = m_defaults->keys();
    for (const QString &key : keys) {
        bool old = false;
        for (const QString &prefix : oldKeyPrefixes()) {
            if (key.startsWith(prefix)) {
                old = true;
                break;
            }
        }
        if (!old)
            continue;
        // A file already in place wins and the old entry is dropped unread, so repeating the move
        // cannot put an older reply over it.
        if (QFileInfo::exists(filePath(key))) {
            m_defaults->remove(key);
            continue;
        }
        const QVariant value = m_defaults->value(key);
        // write() removes the old entry when it succeeds; after a failure the entry stays for the
        // next run.
        if (value.typeId() == QMetaType::QByteArray)
            write(value.toByteArray(), key);
    }
}

void DeviceListCache::removeAll() const
{
    // An empty root would make QDir mean the working directory, and this would delete that
    // instead.
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}
