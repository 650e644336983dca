#include "BundleInfo.h"

#include "platform/AppId.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <optional>

namespace {
QMutex mutex;
std::optional<BundleInfo> installed;
} // namespace

BundleInfo::BundleInfo(const QString &iniPath, const QProcessEnvironment &environment)
    : BundleInfo(QStringList{iniPath}, environment)
{
}

BundleInfo::BundleInfo(const QStringList &iniPaths, const QProcessEnvironment &environment)
    : m_environment(environment)
{
    for (const QString &path : iniPaths) {
        if (!QFileInfo(path).isFile())
            continue;
        QSettings ini(path, QSettings::IniFormat);
        for (const QString &key : ini.allKeys()) {
            // Keys live in the general section; anything else is not ours.
            if (key.contains(QLatin1Char('/')))
                continue;
            m_file.insert(key, ini.value(key).toString());
        }
    }
}

QStringList BundleInfo::standardFiles(const QString &programDir, const QProcessEnvironment &environment)
{
    const QString tail = QStringLiteral("/" TOVRIN_APP_ID "/bundle.ini");
    QStringList files;
    if (!programDir.isEmpty())
        files.append(QDir::cleanPath(programDir + QStringLiteral("/../share") + tail));
    // Relative entries are to be ignored, as the base directory specification says.
    QStringList systemDirs;
    for (const QString &dir : environment.value(QStringLiteral("XDG_CONFIG_DIRS")).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            systemDirs.append(dir);
    if (systemDirs.isEmpty())
        systemDirs.append(QStringLiteral("/etc/xdg"));
    for (auto it = systemDirs.crbegin(); it != systemDirs.crend(); ++it)
        files.append(QDir::cleanPath(*it + tail));
    QString userDir = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (!QDir::isAbsolutePath(userDir)) {
        const QString home = environment.value(QStringLiteral("HOME"), QDir::homePath());
        userDir = home + QStringLiteral("/.config");
    }
    files.append(QDir::cleanPath(userDir + tail));
    return files;
}

QString BundleInfo::value(const QString &key) const
{
    if (m_environment.contains(key))
        return m_environment.value(key);
    return m_file.value(key);
}

QString BundleInfo::value(const QString &key, const QString &fallbackKey) const
{
    if (contains(key))
        return value(key);
    return value(fallbackKey);
}

bool BundleInfo::contains(const QString &key) const
{
    return m_environment.contains(key) || m_file.contains(key);
}

QString BundleInfo::appVersion() const
{
    const QString shortVersion = contains(QStringLiteral("CFBundleShortVersionString"))
        ? value(QStringLiteral("CFBundleShortVersionString"))
        : QStringLiteral("1.0");
    const QString build = value(QStringLiteral("CFBundleVersion"));
    return build.isEmpty() ? shortVersion : shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

const BundleInfo &BundleInfo::shared()
{
    QMutexLocker lock(&mutex);
    if (!installed) {
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        installed = BundleInfo(standardFiles(dir, environment), environment);
    }
    return *installed;
}

void BundleInfo::setShared(const BundleInfo &info)
{
    QMutexLocker lock(&mutex);
    installed = info;
}
