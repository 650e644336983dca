#include "BundleInfo.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>
#include <optional>

namespace {
QMutex mutex;
std::optional<BundleInfo> installed;
} // namespace

BundleInfo::BundleInfo(const QString &iniPath, const QProcessEnvironment &environment)
    : m_environment(environment)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    for (const QString &key : ini.allKeys()) {
        // Keys live in the general section; anything else is not ours.
        if (key.contains(QLatin1Char('/')))
            continue;
        m_file.insert(key, ini.value(key).toString());
    }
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
        installed = BundleInfo(dir + QStringLiteral("/bundle.ini"), QProcessEnvironment::systemEnvironment());
    }
    return *installed;
}

void BundleInfo::setShared(const BundleInfo &info)
{
    QMutexLocker lock(&mutex);
    installed = info;
}
