#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>

// The system's secret store (the Secret Service on Linux), keyed by service and account.
// Calls are synchronous. A read tells "no such item" apart from "the store failed", so a
// caller can retry after a failure instead of taking it for a signed-out state. There is no
// plain-file fallback: when the store is unavailable, reads fail and writes return false.
struct SecretLookup
{
    enum class Status { Found, NotFound, Failed };
    Status status = Status::NotFound;
    QByteArray data; // only for Found

    static SecretLookup found(QByteArray data) { return {Status::Found, std::move(data)}; }
    static SecretLookup notFound() { return {Status::NotFound, {}}; }
    static SecretLookup failed() { return {Status::Failed, {}}; }
    bool isFound() const { return status == Status::Found; }
};

class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual SecretLookup read(const QString &service, const QString &account) = 0;
    // Adds or replaces the item. label is what a keyring manager shows for it (empty: the
    // service); it is not part of the item's lookup. False when the store failed.
    virtual bool write(const QString &service, const QString &account, const QByteArray &data,
                       const QString &label = QString()) = 0;
    // Deletes the item; an absent item counts as removed. False when the store failed.
    virtual bool remove(const QString &service, const QString &account) = 0;
    // False only when a look that opens no session with the store finds no such item: read()
    // would then answer NotFound. True when the item may be there, or the look cannot tell.
    virtual bool mayHold(const QString &service, const QString &account)
    {
        Q_UNUSED(service);
        Q_UNUSED(account);
        return true;
    }
    // Whether read() would now wait for a read of the item that is already under way (the one
    // read ahead at start-up).
    virtual bool readWaits(const QString &service, const QString &account)
    {
        Q_UNUSED(service);
        Q_UNUSED(account);
        return false;
    }

    // The machine's store: the Secret Service. A test hands its own store to what it builds.
    static SecretStore &shared();
};

// The Secret Service through QtKeychain (libsecret / D-Bus). Each call waits for its job in
// a local event loop on the calling thread.
class KeychainSecretStore : public SecretStore
{
public:
    SecretLookup read(const QString &service, const QString &account) override;
    bool write(const QString &service, const QString &account, const QByteArray &data,
               const QString &label = QString()) override;
    bool remove(const QString &service, const QString &account) override;
    // Asks the Secret Service for the item's path only: no session, key exchange or library.
    bool mayHold(const QString &service, const QString &account) override;
    bool readWaits(const QString &service, const QString &account) override;
};

// An in-memory store for tests; setFailing(true) makes every call fail like a store that is
// not running.
class MemorySecretStore : public SecretStore
{
public:
    SecretLookup read(const QString &service, const QString &account) override;
    bool write(const QString &service, const QString &account, const QByteArray &data,
               const QString &label = QString()) override;
    bool remove(const QString &service, const QString &account) override;

    void setFailing(bool failing);
    int itemCount() const;
    // The label the item was last written with.
    QString label(const QString &service, const QString &account) const;

private:
    mutable QMutex m_mutex;
    QHash<QPair<QString, QString>, QByteArray> m_items;
    QHash<QPair<QString, QString>, QString> m_labels;
    bool m_failing = false;
};
