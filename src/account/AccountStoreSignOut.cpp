// Ending an account here: sign-out, deletion with every local trace, tutor memory and the
// account summary.
#include "AccountStore.h"

#include "backend/stores/DeviceListCache.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

using namespace AccountJSON;

// Ends an account on this device and reads or clears what the services hold for it. signOut copies
// the access token, gives it to a background coroutine for the server calls, then clears the
// store's own state without waiting for them. deleteAccount works the other way round: the server
// must confirm first, and then it runs signOut followed by removeLocalData. The tutor calls share
// one request path that renews the session before reading the token.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
Defaults &defaultsFrom(Defaults *defaults)
{
    return defaults ? *defaults : Defaults::shared();
}

// Without a push service on this platform the stored device token is normally absent; when one
// is stored, the backend is asked to forget it for the account.
QCoro::Task<> forgetStoredPushDevice(Defaults *defaults, QString accessToken)
{
    const QString device = defaultsFrom(defaults).value(QString::fromUtf8("tovrin.push.deviceToken")).toString();
    if (device.isEmpty() || accessToken.isEmpty())
        co_return;
    try {
        co_await TovrinNativeCaptureAPI::removePushDevice(device, accessToken);
    } catch (...) {
    }
}
} // namespace

void AccountStore::signOut(bool endOnServer)
{
    m_termsUpdate.reset();
    m_termsUpdateHiddenVersion.clear();
    // Read before endCurrentSession so the background calls still carry the token of the account
    // being left.
    const QString token = storedAccessToken();
    // While audio is being sent the server session is left open, even with endOnServer true. An
    // unset hook counts as not sending.
    const bool endRemote = endOnServer && !(m_hooks.isSendingAudio && m_hooks.isSendingAudio());

    // Everything is passed as a parameter because a coroutine keeps its parameters in its frame,
    // while lambda captures would be gone once signOut returns.
    auto serverSide = [](QPointer<AccountStore> self, std::function<QCoro::Task<>(AccountGrant)> forget,
                         Defaults *defaults, QString token, bool endRemote) -> QCoro::Task<> {
        // The device is forgotten before the logout, while the token's session still stands. A
        // failure here doesn't stop the logout.
        if (!token.isEmpty()) {
            try {
                if (forget) {
                    const AccountGrant grant = AccountCalls::grantOf(token);
                    co_await forget(grant);
                } else {
                    co_await forgetStoredPushDevice(defaults, token);
                }
            } catch (...) {
            }
        }
        // The store may have been destroyed during the await, hence the QPointer check.
        if (endRemote && self)
            co_await self->endSessionOnServer(token);
    };
    Tasks::launch(serverSide(this, m_hooks.forgetPushDevice, m_deps.defaults, token, endRemote));

    m_pendingProviderCalendar.reset();
    endCurrentSession();
    if (m_hooks.endAccount)
        m_hooks.endAccount();

    m_needsAgeConfirmation = false;
    m_seenTips.reset();
    m_profile = NativeAccountProfile();
    m_preferences = NativeAccountPreferences();
    m_cloudOverview = NativeCloudOverview();
    m_email.clear();
    m_password.clear();
    m_isLoading = false;
    raiseAuthStateVersion();

    persistProfile();
    persistPreferences();
    // Without this marker editSettingsData no longer counts the local preferences as the next
    // account's own, so a non-empty server copy wins.
    defaultsFrom(m_deps.defaults).remove(L("vantoq.native.account.preferencesOwner"));
    if (m_hooks.refreshRecordingInbox)
        m_hooks.refreshRecordingInbox();
    setMessage(L("Signed out on this device."));
    emit stateChanged();
}

QCoro::Task<> AccountStore::endSessionOnServer(QString accessToken)
{
    if (accessToken.isEmpty() || !hasSupabaseConfig())
        co_return;
    try {
        co_await requestSupabaseValue(L("/auth/v1/logout?scope=local"), L("POST"), std::nullopt, accessToken);
    } catch (...) {
    }
}

QCoro::Task<> AccountStore::deleteAccount()
{
    if (!isSignedIn()) {
        setMessage(L("Sign in before deleting an account."));
        co_return;
    }
    m_isDeletingAccount = true;
    emit stateChanged();
    setMessage(L("Deleting account..."));
    // signOut blanks m_profile, and removeLocalData needs the id after that.
    const QString userId = m_profile.id;
    // A failed renewal isn't final: the stored token is tried anyway and the DELETE decides.
    try {
        co_await refreshStoredSessionIfNeeded(false);
    } catch (...) {
    }
    const QString token = storedAccessToken();
    try {
        // On failure nothing local is removed and the user stays signed in, so the deletion can be
        // tried again.
        co_await requestJSON(L("/api/account"), L("DELETE"), std::nullopt, token);
    } catch (const std::exception &error) {
        setMessage(TovrinNativeCaptureAPI::friendly(error));
        m_isDeletingAccount = false;
        emit stateChanged();
        co_return;
    }
    signOut(true);
    removeLocalData(userId);
    setMessage(L("Account deleted."));
    m_isDeletingAccount = false;
    emit stateChanged();
}

void AccountStore::removeLocalData(const QString &userId)
{
    if (m_hooks.removeInboxRecordings && !userId.isEmpty())
        m_hooks.removeInboxRecordings(userId);
    if (m_hooks.removeLibraryRecordings)
        m_hooks.removeLibraryRecordings(userId);

    Defaults &defaults = defaultsFrom(m_deps.defaults);
    static const char *const prefixes[] = {"vantoq.native.sessions.", "vantoq.native.projects.",
                                           "tovrin.sharedSessionChat.", "tovrin.native.recent."};
    for (const QString &key : defaults.keys()) {
        bool remove = false;
        // Keys with these prefixes go whichever account they belong to; other keys go only if they
        // contain the id, such as "tovrin.tipHidden.intro.u1" for "u1".
        for (const char *prefix : prefixes)
            remove = remove || key.startsWith(QLatin1String(prefix));
        // Every string contains the empty string, so without the isEmpty test a missing id would
        // wipe all the defaults.
        if (!userId.isEmpty() && key.contains(userId))
            remove = true;
        if (remove)
            defaults.remove(key);
    }
    DeviceListCache::shared().removeAll();
    m_aiConsentAccounts.remove(userId);
    writeConsentAccounts();
    NativeResponseCache::removeAll();
}

QCoro::Task<NativeTutorMemory> AccountStore::tutorMemory()
{
    co_return co_await tutorMemoryRequest(L("GET"), L("Sign in to see what the tutor remembers."));
}

QCoro::Task<NativeTutorMemory> AccountStore::clearTutorMemory()
{
    co_return co_await tutorMemoryRequest(L("DELETE"), L("Sign in to clear what the tutor remembers."));
}

// Throws when signed out, and lets renewal and request errors through, so callers have to handle
// them; no message is set here.
QCoro::Task<NativeTutorMemory> AccountStore::tutorMemoryRequest(QString method, QString signedOutText)
{
    if (!isSignedIn())
        throw NativeAccountError::server(signedOutText);
    co_await refreshStoredSessionIfNeeded(false);
    const QJsonObject reply = co_await requestJSON(L("/api/tutor/profile"), method, std::nullopt, storedAccessToken());
    co_return NativeTutorMemory(object(reply.value(L("profile"))));
}

// Makes no request: the counts are those of the last cloud payload applied.
QString AccountStore::accountExportSummary() const
{
    return QStringList{L("Name: ") + m_profile.resolvedName(),
                       L("Email: ") + m_profile.email,
                       L("Sessions: ") + QString::number(m_cloudOverview.sessions),
                       L("Projects: ") + QString::number(m_cloudOverview.projects),
                       L("Tasks: ") + QString::number(m_cloudOverview.tasks),
                       L("Meetings: ") + QString::number(m_cloudOverview.meetings)}
        .join(QLatin1Char('\n'));
}
