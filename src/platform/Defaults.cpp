#include "Defaults.h"

#include "Folders.h"

#include <QDir>

Defaults::Defaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void Defaults::remove(const QString &key)
{
    m_settings->remove(key);
}

bool Defaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QStringList Defaults::keys() const
{
    return m_settings->allKeys();
}

void Defaults::sync()
{
    m_settings->sync();
}

namespace {
std::unique_ptr<Defaults> &sharedSlot()
{
    static std::unique_ptr<Defaults> slot;
    return slot;
}
} // namespace

Defaults &Defaults::shared()
{
    auto &slot = sharedSlot();
    if (!slot) {
        const QString dir = Folders::current().config;
        Folders::makePrivateDir(dir);
        slot = std::make_unique<Defaults>(dir + QStringLiteral("/defaults.ini"));
    }
    return *slot;
}

void Defaults::resetShared()
{
    sharedSlot().reset();
}
