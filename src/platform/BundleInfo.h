#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The application's information keys (TovrinBackendURL, SUPABASE_URL, ...), read from
// "bundle.ini" files, each overriding the ones before it (standardFiles()), and then from the
// environment: a variable of the same name overrides a key. Nothing is built in: a key that is
// set nowhere reads as empty.
class BundleInfo
{
public:
    BundleInfo() = default;
    BundleInfo(const QString &iniPath, const QProcessEnvironment &environment);
    // The files in order, a later one overriding an earlier one; missing files are skipped.
    BundleInfo(const QStringList &iniPaths, const QProcessEnvironment &environment);

    // Where the files are, lowest first: the build's own <programDir>/../share/<id>/bundle.ini
    // (the version keys; the same place in the build folder and installed), then
    // $XDG_CONFIG_DIRS/<id>/bundle.ini (the last folder listed first: the first one wins), then
    // the user's $XDG_CONFIG_HOME/<id>/bundle.ini.
    static QStringList standardFiles(const QString &programDir, const QProcessEnvironment &environment);

    // The value of key, or an empty string when it is set nowhere.
    QString value(const QString &key) const;
    // The first key that is set, in order (a key and its fallback).
    QString value(const QString &key, const QString &fallbackKey) const;
    bool contains(const QString &key) const;

    // The version as shown to people: CFBundleShortVersionString (else "1.0"), then the build
    // from CFBundleVersion in parentheses when there is one: "2.4 (318)".
    QString appVersion() const;

    // The process-wide reader: standardFiles() for this executable and the process environment.
    static const BundleInfo &shared();
    static void setShared(const BundleInfo &info);

private:
    QHash<QString, QString> m_file;
    QProcessEnvironment m_environment;
};
