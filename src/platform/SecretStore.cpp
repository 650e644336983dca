/*
 * Provides the process-wide keychain store and the in-memory store. The latter keeps data and
 * labels in two hashes under the same service and account pair. Each of its calls holds the mutex
 * throughout, so other threads never see the two out of step.
 */
#include "SecretStore.h"

#include <QMutexLocker>

SecretStore &SecretStore::shared()
{
    static KeychainSecretStore keychain;
    return keychain;
}

SecretLookup MemorySecretStore::read(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing)
        return SecretLookup::failed();
    const auto it = m_items.constFind({service, account});
    if (it == m_items.cend())
        return SecretLookup::notFound();
    return SecretLookup::found(*it);
}

bool MemorySecretStore::write(const QString &service, const QString &account, const QByteArray &data,
                              const QString &label)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing)
        return false;
    m_items.insert({service, account}, data);
    // An empty label falls back to the service: service "mail" with no label is labelled "mail".
    m_labels.insert({service, account}, label.isEmpty() ? service : label);
    return true;
}

QString MemorySecretStore::label(const QString &service, const QString &account) const
{
    QMutexLocker lock(&m_mutex);
    return m_labels.value({service, account});
}

bool MemorySecretStore::remove(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (m_failing)
        return false;
    // Removing an absent key does nothing, so the call still returns true.
    m_items.remove({service, account});
    m_labels.remove({service, account});
    return true;
}

void MemorySecretStore::setFailing(bool failing)
{
    QMutexLocker lock(&m_mutex);
    m_failing = failing;
}

int MemorySecretStore::itemCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}
