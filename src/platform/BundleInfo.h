#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>

// The application's information keys (TovrinBackendURL, SUPABASE_URL, ...): read from
// "bundle.ini" beside the executable; an environment variable of the same name overrides a key.
// Nothing is built in: a key that is set nowhere reads as empty.
class BundleInfo
{
public:
    BundleInfo() = default;
    BundleInfo(const QString &iniPath, const QProcessEnvironment &environment);

    // The value of key, or an empty string when it is set nowhere.
    QString value(const QString &key) const;
    // The first key that is set, in order (a key and its fallback).
    QString value(const QString &key, const QString &fallbackKey) const;
    bool contains(const QString &key) const;

    // The version as shown to people: CFBundleShortVersionString (else "1.0"), then the build
    // from CFBundleVersion in parentheses when there is one: "2.4 (318)".
    QString appVersion() const;

    // The process-wide reader: bundle.ini beside the executable and the process environment.
    static const BundleInfo &shared();
    static void setShared(const BundleInfo &info);

private:
    QHash<QString, QString> m_file;
    QProcessEnvironment m_environment;
};
