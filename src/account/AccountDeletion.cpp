#include "account/AccountDeletion.h"

#include "account/AccountGates.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/DeviceListCache.h"
#include "platform/Defaults.h"

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

QCoro::Task<> AccountDeletion::deleteAccount()
{
    if (!m_store.isSignedIn()) {
        m_store.setMessage(L("Sign in before deleting an account."));
        co_return;
    }
    m_store.m_isDeletingAccount = true;
    emit m_store.stateChanged();
    m_store.setMessage(L("Deleting account..."));
    const QString userId = m_store.m_profile.id;
    try {
        co_await m_store.refreshStoredSessionIfNeeded(false);
    } catch (...) {
    }
    const QString token = m_store.storedAccessToken();
    try {
        co_await m_store.requestJSON(L("/api/account"), L("DELETE"), std::nullopt, token);
    } catch (const std::exception &error) {
        m_store.setMessage(TovrinNativeCaptureAPI::friendly(error));
        m_store.m_isDeletingAccount = false;
        emit m_store.stateChanged();
        co_return;
    }
    m_store.signOut(true);
    removeLocalData(userId);
    m_store.setMessage(L("Account deleted."));
    m_store.m_isDeletingAccount = false;
    emit m_store.stateChanged();
}

void AccountDeletion::removeLocalData(const QString &userId)
{
    if (m_store.m_hooks.removeInboxRecordings && !userId.isEmpty())
        m_store.m_hooks.removeInboxRecordings(userId);
    if (m_store.m_hooks.removeLibraryRecordings)
        m_store.m_hooks.removeLibraryRecordings(userId);

    Defaults &defaults = m_store.defaults();
    static const char *const prefixes[] = {"vantoq.native.sessions.", "vantoq.native.projects.",
                                           "tovrin.sharedSessionChat.", "tovrin.native.recent."};
    for (const QString &key : defaults.keys()) {
        bool remove = false;
        for (const char *prefix : prefixes)
            remove = remove || key.startsWith(QLatin1String(prefix));
        if (!userId.isEmpty() && key.contains(userId))
            remove = true;
        if (remove)
            defaults.remove(key);
    }
    DeviceListCache::shared().removeAll();
    m_store.m_gates->forgetConsent(userId);
    NativeResponseCache::removeAll();
}
