#pragma once

#include "platform/SecretStore.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

// Reads Secret Service items ahead of their first synchronous read, so the session set-up with
// the Secret Service (a key exchange and several D-Bus round trips) overlaps the rest of the
// start instead of blocking the main thread. The reads are done by a helper program,
// tovrin-secrets beside this executable, started from a worker thread: libsecret, GIO and
// libgcrypt load in its process, which exits when it has answered, and never in this one. It
// looks up the same items in the same encoding the store's QtKeychain jobs write.
//
// KeychainSecretStore takes a prefetched answer once (waiting for it when it has not landed);
// writing or removing the item drops it. Anything the prefetch cannot answer with certainty
// (a helper that is missing, crashes, hangs or answers out of form, a desktop whose keychain is
// KWallet, an error, no such item) gives no answer, and the store then reads as it always does.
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

// Waits until the read ahead has ended (its helper has exited), so the store's own jobs never
// run beside it.
void settle();

// One read the way the prefetch does it, waited for: Found, NotFound or Failed (Failed too when
// the helper gives no answer).
SecretLookup readDirect(const QString &service, const QString &account);

// Adds or replaces the item the way the keychain library stores binary data (same schema and
// attributes, so the library and readDirect() find it), with a label of its own, through the
// helper. nullopt when the helper gives no answer; else whether the Secret Service took it.
std::optional<bool> writeDirect(const QString &service, const QString &account, const QByteArray &data,
                                const QString &label);

// Whether the store's keychain library picks the Secret Service on this desktop (not KWallet).
bool secretServiceIsTheBackend();

// The helper of a program in `folder` (ending in '/'): libexec/tovrin-secrets beside the folder
// when it is there (installed, the program in bin/), else tovrin-secrets in the folder (the
// build folder).
std::string helperIn(const std::string &folder);

// The helper to start instead of the one helperIn() finds for this executable, and how long to wait for its
// answers (0: the default of 30 s). For tests, which run from their own folders.
void setHelper(const QString &program, int boundMs = 0);

} // namespace SecretPrefetch
