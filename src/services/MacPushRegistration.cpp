/*
 * Keeps a device token as text in the defaults and mirrors it to the backend for an account. A
 * token comes in through didRegister(), is stored and then uploaded; the forget calls read the
 * same stored text to name the device to remove. With no stored token, uploading and forgetting
 * end before any request, and errors thrown by the backend calls are swallowed.
 */
#include "services/MacPushRegistration.h"

#include "services/MacNotifications.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/notifications/NotificationsClient.h"
#include "platform/Defaults.h"

MacPushRegistration::MacPushRegistration(Environment environment) : m_env(std::move(environment))
{
    if (!m_env.defaults)
        m_env.defaults = &Defaults::shared();
    if (!m_env.ensureNotificationPermission)
        m_env.ensureNotificationPermission = []() -> QCoro::Task<bool> { co_return false; };
    // No remote push service on this desktop: nothing to ask for.
    if (!m_env.registerForRemoteNotifications)
        m_env.registerForRemoteNotifications = [] {};
}

std::function<QCoro::Task<bool>()> MacPushRegistration::permissionOf(QPointer<MacNotifications> notices)
{
    // The captured pointer lives in the closure, not in the coroutine's frame, so the function
    // object must outlive the task it returns. The notices object may go away during each wait,
    // hence the check after every co_await.
    return [notices]() -> QCoro::Task<bool> {
        if (!notices)
            co_return false;
        co_await notices->refresh();
        if (notices && notices->authorization() == MacNotifications::Authorization::NotDetermined)
            co_await notices->requestPermission();
        if (!notices)
            co_return false;
        co_await notices->refresh();
        co_return notices && notices->permitted();
    };
}

// Two digits per byte: the bytes 0x0A 0xFF become "0aff".
QString MacPushRegistration::hexText(const QByteArray &deviceToken)
{
    return QString::fromLatin1(deviceToken.toHex());
}

QString MacPushRegistration::storedToken() const
{
    // A missing value or one of another type reads as empty, which callers take as no token.
    const QVariant value = m_env.defaults->value(tokenKey);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QCoro::Task<> MacPushRegistration::didRegister(QByteArray deviceToken)
{
    // Stored before the upload, so the token remains when nobody is signed in or the request
    // fails.
    m_env.defaults->setValue(tokenKey, hexText(deviceToken));
    co_await upload();
}

QCoro::Task<> MacPushRegistration::upload()
{
    const QString token = storedToken();
    if (token.isEmpty() || !m_env.account || !m_env.account->isSignedIn())
        co_return;
    const NotificationsClient client(m_env.account);
    try {
        co_await client.registerPushDevice(token, QStringLiteral("production"));
    } catch (...) {
    }
}

QCoro::Task<> MacPushRegistration::prepareForAccount()
{
    // Copies: a caller may drop this object while the task waits.
    const auto ensurePermission = m_env.ensureNotificationPermission;
    const auto registerForRemote = m_env.registerForRemoteNotifications;
    bool permitted = false;
    try {
        permitted = co_await ensurePermission();
    } catch (...) {
    }
    // A permission check that throws leaves permitted false, so no token is asked for.
    if (permitted)
        registerForRemote();
}

QCoro::Task<> MacPushRegistration::forgetDevice()
{
    const QString token = storedToken();
    if (token.isEmpty())
        co_return;
    const NotificationsClient client(m_env.account);
    try {
        co_await client.removePushDevice(token);
    } catch (...) {
    }
}

QCoro::Task<> MacPushRegistration::forgetDevice(AccountGrant grant)
{
    const QString token = storedToken();
    if (token.isEmpty() || grant.isEmpty())
        co_return;
    try {
        co_await NotificationsClient::removePushDevice(token, grant);
    } catch (...) {
    }
}
