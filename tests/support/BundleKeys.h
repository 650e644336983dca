#pragma once

// The bundle keys a test points at its servers, for as long as it lives. Made, it replaces the
// process's keys with its own, read as from a bundle file that is not there (nothing of the
// machine's own configuration comes in). Of several alive at once the one made last is in
// effect, in whatever order they go; when the last goes, the keys from before the first are
// back.
//
//   const BundleKeys keys(server.baseUrl());                  // TovrinBackendURL alone
//   BundleKeys keys(server.baseUrl());
//   keys.set("TovrinSupportEmail", "help@example.com");       // one more, read at once
//   keys.database(server.url("/db"), "anon-key");             // the database service
//   std::optional<BundleKeys> keys; ... keys.emplace(url);    // a fixture's member, per test

#include "platform/BundleInfo.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <initializer_list>
#include <utility>

class [[nodiscard]] BundleKeys
{
public:
    // No key at all.
    BundleKeys();
    // The backend's address as TovrinBackendURL, then the further keys.
    explicit BundleKeys(const QUrl &backend, std::initializer_list<std::pair<QString, QString>> keys = {});
    BundleKeys(std::initializer_list<std::pair<QString, QString>> keys);
    // The keys as the application reads them: that bundle file, then that environment.
    BundleKeys(const QString &bundleFile, const QProcessEnvironment &environment);
    BundleKeys(BundleKeys &&other) noexcept;
    BundleKeys(const BundleKeys &) = delete;
    BundleKeys &operator=(const BundleKeys &) = delete;
    BundleKeys &operator=(BundleKeys &&) = delete;
    ~BundleKeys();

    // Sets (or replaces) one key; the process reads it at once while these keys are in effect.
    BundleKeys &set(const QString &key, const QString &value);
    BundleKeys &set(const QString &key, const QUrl &value) { return set(key, value.toString()); }
    BundleKeys &remove(const QString &key);
    // The database service at that address, with its anon key.
    BundleKeys &database(const QUrl &url, const QString &anonKey);

private:
    void apply() const;
    void applyIfInEffect() const;

    QString m_file;
    QProcessEnvironment m_keys;
};
