#pragma once

#include "platform/SecretStore.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads Secret Service items on a worker thread ahead of their first synchronous read, so the
// session set-up with the Secret Service (a key exchange and several D-Bus round trips) overlaps
// the rest of the start instead of blocking the main thread. The read goes through libsecret's
// own thread-safe synchronous lookup, for the same items and in the same encoding the store's
// QtKeychain jobs write.
//
// KeychainSecretStore takes a prefetched answer once (waiting for it when it has not landed);
// writing or removing the item drops it. Anything the prefetch cannot answer with certainty
// (libsecret missing, a desktop whose keychain is KWallet, an error, no such item) gives no
// answer, and the store then reads as it always does.
namespace SecretPrefetch {

// Starts the reads when the secret store would use the Secret Service; once per process.
void start(const QString &service, const QStringList &accounts);

// The prefetched answer for the item, once: Found, or nothing. Waits for the reads when they
// are still running. Without a prefetch for the item, returns at once.
std::optional<SecretLookup> take(const QString &service, const QString &account);

// Whether the read ahead of the item is still under way: a take() now would wait for it.
bool isReading(const QString &service, const QString &account);

// Drops a prefetched answer (the item is being written or removed).
void forget(const QString &service, const QString &account);

// Waits until the worker no longer uses libsecret, so the store's own jobs never run beside it.
void settle();

// One read the way the prefetch does it, on the calling thread: Found, NotFound or Failed
// (Failed too when libsecret cannot be loaded).
SecretLookup readDirect(const QString &service, const QString &account);

// Adds or replaces the item the way the keychain library stores binary data (same schema and
// attributes, so the library and readDirect() find it), with a label of its own. nullopt when
// libsecret cannot be loaded; else whether the Secret Service took it.
std::optional<bool> writeDirect(const QString &service, const QString &account, const QByteArray &data,
                                const QString &label);

// Whether the store's keychain library picks the Secret Service on this desktop (not KWallet).
bool secretServiceIsTheBackend();

} // namespace SecretPrefetch
