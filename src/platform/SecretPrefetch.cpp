// glib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "SecretPrefetch.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// libsecret is loaded when first needed (as the keychain library does), not linked: a signed-out
// start never loads it.
struct LibSecret
{
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&secret_error_get_quark) errorQuark = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&secret_service_disconnect) disconnect = nullptr;
    decltype(&secret_password_store_sync) store = nullptr;

    bool loaded() const { return lookup && freePassword && errorQuark && freeError && disconnect && store; }

    static const LibSecret &get()
    {
        static const LibSecret library = [] {
            LibSecret l;
            void *handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return l;
            l.lookup = reinterpret_cast<decltype(l.lookup)>(dlsym(handle, "secret_password_lookup_sync"));
            l.freePassword = reinterpret_cast<decltype(l.freePassword)>(dlsym(handle, "secret_password_free"));
            l.errorQuark = reinterpret_cast<decltype(l.errorQuark)>(dlsym(handle, "secret_error_get_quark"));
            l.freeError = reinterpret_cast<decltype(l.freeError)>(dlsym(handle, "g_error_free"));
            l.disconnect = reinterpret_cast<decltype(l.disconnect)>(dlsym(handle, "secret_service_disconnect"));
            l.store = reinterpret_cast<decltype(l.store)>(dlsym(handle, "secret_password_store_sync"));
            return l;
        }();
        return library;
    }
};

// The keychain library's schema: items keyed by "user" (the account) and "server" (the service),
// with "type" telling plain text from base64.
const SecretSchema *keychainSchema()
{
    static const SecretSchema schema = {"org.qt.keychain",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"type", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// One lookup of the item stored with the given type.
SecretLookup lookupTyped(const LibSecret &lib, const std::string &service, const std::string &account, const char *type)
{
    GError *error = nullptr;
    gchar *password = lib.lookup(keychainSchema(), nullptr, &error, "user", account.c_str(), "server",
                                 service.c_str(), "type", type, nullptr);
    if (error) {
        const bool absent = error->domain == lib.errorQuark() && error->code == SECRET_ERROR_NO_SUCH_OBJECT;
        lib.freeError(error);
        if (password)
            lib.freePassword(password);
        return absent ? SecretLookup::notFound() : SecretLookup::failed();
    }
    if (!password)
        return SecretLookup::notFound();
    QByteArray data(password);
    lib.freePassword(password);
    return SecretLookup::found(std::move(data));
}

// The keychain library writes binary data as base64 and reads plain text first, then base64.
SecretLookup lookupItem(const std::string &service, const std::string &account)
{
    const LibSecret &lib = LibSecret::get();
    if (!lib.loaded())
        return SecretLookup::failed();
    SecretLookup plain = lookupTyped(lib, service, account, "plaintext");
    if (plain.status != SecretLookup::Status::NotFound)
        return plain;
    SecretLookup encoded = lookupTyped(lib, service, account, "base64");
    if (encoded.isFound())
        encoded.data = QByteArray::fromBase64(encoded.data);
    return encoded;
}

struct State
{
    std::mutex mutex;
    std::condition_variable landed;
    bool started = false;
    bool running = false;
    QHash<QPair<QString, QString>, std::optional<SecretLookup>> answers; // nullopt until landed
};

State &state()
{
    static State *s = new State; // outlives static destruction: the worker may still run at exit
    return *s;
}

void wipe(SecretLookup &lookup)
{
    lookup.data.fill('\0');
    lookup.data.clear();
}

} // namespace

namespace SecretPrefetch {

bool secretServiceIsTheBackend()
{
    // The keychain library's own desktop test: KDE sessions keep their secrets in KWallet.
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
    if (current == "GNOME" || current == "Unity" || current == "XFCE")
        return true;
    if (current == "KDE")
        return false;
    const QByteArray session = qgetenv("DESKTOP_SESSION");
    if (session == "kde" || session == "kde4")
        return false;
    if (session == "gnome" || session.contains("xfce") || session == "xubuntu")
        return true;
    if (!qEnvironmentVariableIsEmpty("GNOME_DESKTOP_SESSION_ID"))
        return true;
    return qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}

void start(const QString &service, const QStringList &accounts)
{
    if (accounts.isEmpty() || !secretServiceIsTheBackend())
        return;
    State &s = state();
    std::vector<std::pair<std::string, std::string>> items;
    {
        std::lock_guard lock(s.mutex);
        if (s.started)
            return;
        s.started = true;
        s.running = true;
        for (const QString &account : accounts) {
            s.answers.insert({service, account}, std::nullopt);
            items.emplace_back(account.toStdString(), service.toStdString());
        }
    }
    std::thread([items = std::move(items)] {
        State &s = state();
        for (const auto &[account, service] : items) {
            SecretLookup answer = lookupItem(service, account);
            std::lock_guard lock(s.mutex);
            const auto key = qMakePair(QString::fromStdString(service), QString::fromStdString(account));
            if (auto it = s.answers.find(key); it != s.answers.end())
                *it = std::move(answer);
            else
                wipe(answer); // forgotten meanwhile
        }
        // The shared Secret Service proxy was made in this thread's private loop: let the main
        // thread's jobs make their own.
        if (const LibSecret &lib = LibSecret::get(); lib.loaded())
            lib.disconnect();
        std::lock_guard lock(s.mutex);
        s.running = false;
        s.landed.notify_all();
    }).detach();
}

std::optional<SecretLookup> take(const QString &service, const QString &account)
{
    State &s = state();
    std::unique_lock lock(s.mutex);
    const auto key = qMakePair(service, account);
    if (!s.answers.contains(key))
        return std::nullopt;
    s.landed.wait(lock, [&] { return !s.running || s.answers.value(key).has_value(); });
    std::optional<SecretLookup> answer = s.answers.take(key);
    // Only a found item is certain: any other answer leaves the decision to the store's own read.
    if (!answer || !answer->isFound())
        return std::nullopt;
    return answer;
}

bool isReading(const QString &service, const QString &account)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    const auto it = s.answers.constFind(qMakePair(service, account));
    return s.running && it != s.answers.cend() && !it->has_value();
}

void forget(const QString &service, const QString &account)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (auto it = s.answers.find(qMakePair(service, account)); it != s.answers.end()) {
        if (*it)
            wipe(**it);
        s.answers.erase(it);
    }
}

void settle()
{
    State &s = state();
    std::unique_lock lock(s.mutex);
    s.landed.wait(lock, [&] { return !s.running; });
}

SecretLookup readDirect(const QString &service, const QString &account)
{
    return lookupItem(service.toStdString(), account.toStdString());
}

std::optional<bool> writeDirect(const QString &service, const QString &account, const QByteArray &data,
                                const QString &label)
{
    const LibSecret &lib = LibSecret::get();
    if (!lib.loaded())
        return std::nullopt;
    QByteArray encoded = data.toBase64();
    GError *error = nullptr;
    const gboolean stored = lib.store(keychainSchema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                      encoded.constData(), nullptr, &error, "user", account.toUtf8().constData(),
                                      "server", service.toUtf8().constData(), "type", "base64", nullptr);
    encoded.fill('\0');
    if (error)
        lib.freeError(error);
    // The shared Secret Service proxy was made in this call's private loop: the keychain
    // library's jobs make their own.
    lib.disconnect();
    return stored && !error;
}

} // namespace SecretPrefetch
