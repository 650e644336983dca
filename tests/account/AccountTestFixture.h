/*
 * Gives account tests a ready AccountStore whose settings, secrets and service addresses are kept
 * apart from the user's own. The constructor passes the addresses to the bundle through a made-up
 * process environment and hands the store pointers to the fixture's members; signIn() then puts a
 * session straight into the store. jwtExpiringAt() makes tokens for tests that depend on an expiry
 * time.
 */
#pragma once

#include "account/AccountStore.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretStore.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "LocalBackendFixture.h"
#include "WaitTask.h"

// A store over private defaults, an in-memory secret store, a manual or system clock and the
// given service addresses.
struct AccountFixture
{
    // Members are destroyed in reverse order: the store goes before the bundle, clock, secrets and
    // defaults it holds pointers to, and the folder goes last. Keep store at the end.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    MemorySecretStore secrets;
    ManualClock manualClock;
    BundleInfo bundle;
    std::unique_ptr<AccountStore> store;

    AccountFixture(const QUrl &backend, const QUrl &supabase = {}, const QString &anonKey = {}, bool manualTime = true,
                   std::function<bool(const QUrl &)> openURL = {}, NativeSupabasePagination::FetchPage fetch = {})
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.ini")));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TovrinBackendURL"), backend.toString());
        // Without a Supabase address the anon key is left out too, even if one was passed.
        if (!supabase.isEmpty()) {
            env.insert(QStringLiteral("TovrinSupabaseURL"), supabase.toString());
            env.insert(QStringLiteral("TovrinSupabaseAnonKey"), anonKey);
        }
        bundle = BundleInfo(dir.filePath(QStringLiteral("none.ini")), env);
        AccountStoreDependencies deps;
        deps.bundle = &bundle;
        deps.secrets = &secrets;
        // With manualTime false the store gets no clock from here, and moving manualClock has no
        // effect on it.
        deps.clock = manualTime ? static_cast<Clock *>(&manualClock) : nullptr;
        deps.defaults = defaults.get();
        deps.openURL = std::move(openURL);
        deps.fetch = std::move(fetch);
        store = std::make_unique<AccountStore>(deps);
    }

    // Tokens and a profile as a sign-in would leave them.
    void signIn(const QString &access, const QString &refresh, const QString &email = QStringLiteral("ann@example.com"),
                const QString &id = QStringLiteral("user-1"))
    {
        NativeAccountProfile profile;
        profile.id = id;
        profile.email = email;
        store->adoptSession(access, refresh, profile);
    }
    // The tokens and profile of a user the local backend signed in.
    void signIn(const LocalBackendUser &user) { signIn(user.accessToken, user.refreshToken, user.email, user.id); }
};

// An unsigned token whose payload carries "exp".
inline QString jwtExpiringAt(const QJsonValue &exp)
{
    // The parts follow the JWT layout of header, payload and signature, in base64url without
    // padding; the signature is just the text "sig". exp takes any JSON value, so a test can also
    // pass a string, a fraction or null.
    const QByteArray header = QByteArrayLiteral("{\"alg\":\"none\"}").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("exp"), exp}, {QStringLiteral("sub"), QStringLiteral("user-1")}})
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(header + '.' + payload + ".sig");
}
