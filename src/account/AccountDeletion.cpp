/*
 * Deletes the account on the backend first and clears this computer only once that request has
 * succeeded. When it fails, the error becomes the message and neither sign-out nor cleanup runs.
 * On success the order is sign-out, cleanup for the id read at the start, then the closing
 * message; isDeletingAccount stays set throughout.
 */
#include "account/AccountDeletion.h"
#include "account/AccountStorePrivate.h"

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
        m_d.setMessage(L("Sign in before deleting an account."));
        co_return;
    }
    m_d.isDeletingAccount = true;
    emit m_store.stateChanged();
    m_d.setMessage(L("Deleting account..."));
    // Copied before the first suspension, so the cleanup after sign-out does not depend on what
    // the profile holds by then.
    const QString userId = m_d.profile.id;
    try {
        co_await m_d.tokens->renewIfNeeded(false);
    } catch (...) {
    }
    // Read after the renewal attempt to pick up a renewed token; if renewal failed, the delete
    // request itself decides.
    const QString token = m_store.storedAccessToken();
    try {
        co_await m_d.requests.requestJSON(L("/api/account"), L("DELETE"), std::nullopt, token);
    } catch (const std::exception &error) {
        m_d.setMessage(TovrinNativeCaptureAPI::sentenceFor(error));
        m_d.isDeletingAccount = false;
        emit m_store.stateChanged();
        co_return;
    }
    m_store.signOut(true);
    removeLocalData(userId);
    m_d.setMessage(L("Account deleted."));
    m_d.isDeletingAccount = false;
    emit m_store.stateChanged();
}

void AccountDeletion::removeLocalData(const QString &userId)
{
    if (m_d.hooks.removeInboxRecordings && !userId.isEmpty())
        m_d.hooks.removeInboxRecordings(userId);
    if (m_d.hooks.removeLibraryRecordings)
        m_d.hooks.removeLibraryRecordings(userId);

    Defaults &defaults = m_d.defaults();
    static const char *const prefixes[] = {"vantoq.native.sessions.", "vantoq.native.projects.",
                                           "tovrin.sharedSessionChat.", "tovrin.native.recent."};
    for (const QString &key : defaults.keys()) {
        bool remove = false;
        for (const char *prefix : prefixes)
            remove = remove || key.startsWith(QLatin1String(prefix));
        // The empty check is essential: contains() with an empty text is true for every key, so
        // all settings would be removed.
        if (!userId.isEmpty() && key.contains(userId))
            remove = true;
        if (remove)
            defaults.remove(key);
    }
    DeviceListCache::shared().removeAll();
    m_d.gates->forgetConsent(userId);
    NativeResponseCache::removeAll();
}
