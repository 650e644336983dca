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
#include <memory>

#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

// QCoro::waitFor never returns when the awaited task throws (its helper coroutine swallows the
// exception and never quits the loop), so the tests wait through this one, which rethrows.
template<typename T>
T waitTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                T value = co_await task;
                result.emplace(std::move(value));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// A store over private defaults, an in-memory secret store, a manual or system clock and the
// given service addresses.
struct AccountFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    MemorySecretStore secrets;
    ManualClock manualClock;
    BundleInfo bundle;
    std::unique_ptr<AccountStore> store;

    AccountFixture(const QUrl &backend, const QUrl &supabase = {}, const QString &anonKey = {}, bool manualTime = true)
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.ini")));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TovrinBackendURL"), backend.toString());
        if (!supabase.isEmpty()) {
            env.insert(QStringLiteral("TovrinSupabaseURL"), supabase.toString());
            env.insert(QStringLiteral("TovrinSupabaseAnonKey"), anonKey);
        }
        bundle = BundleInfo(dir.filePath(QStringLiteral("none.ini")), env);
        AccountStoreDependencies deps;
        deps.bundle = &bundle;
        deps.secrets = &secrets;
        deps.clock = manualTime ? static_cast<Clock *>(&manualClock) : nullptr;
        deps.defaults = defaults.get();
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
};

// An unsigned token whose payload carries "exp".
inline QString jwtExpiringAt(const QJsonValue &exp)
{
    const QByteArray header = QByteArrayLiteral("{\"alg\":\"none\"}").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("exp"), exp}, {QStringLiteral("sub"), QStringLiteral("user-1")}})
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(header + '.' + payload + ".sig");
}
