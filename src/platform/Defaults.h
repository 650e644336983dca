#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// The user-defaults store: an INI file in the config folder. Main thread only.
class Defaults
{
public:
    explicit Defaults(const QString &filePath);

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList keys() const;
    void sync();

    // The store in Folders::current().config; recreated when a test installs other folders.
    static Defaults &shared();
    static void resetShared();

private:
    std::unique_ptr<QSettings> m_settings;
};
