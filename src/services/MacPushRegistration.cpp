#include "services/MacPushRegistration.h"

#include "services/MacNotifications.h"
#include "account/AccountStore.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "platform/Defaults.h"

namespace {
MacPushRegistration::Environment processEnvironment()
{
    MacPushRegistration::Environment env;
    env.defaults = &Defaults::shared();
    env.account = &AccountStore::shared();
    env.ensureNotificationPermission = []() -> QCoro::Task<bool> {
        MacNotifications &notifications = MacNotifications::shared();
        co_await notifications.refresh();
        if (notifications.authorization() == MacNotifications::Authorization::NotDetermined)
            co_await notifications.requestPermission();
        co_await notifications.refresh();
        co_return notifications.permitted();
    };
    // No remote push service on this desktop: nothing to ask for.
    env.registerForRemoteNotifications = [] {};
    return env;
}
} // namespace

MacPushRegistration::MacPushRegistration() : m_env(processEnvironment()) {}

MacPushRegistration::MacPushRegistration(Environment environment) : m_env(std::move(environment))
{
    const Environment fallback = processEnvironment();
    if (!m_env.defaults)
        m_env.defaults = fallback.defaults;
    if (!m_env.account)
        m_env.account = fallback.account;
    if (!m_env.ensureNotificationPermission)
        m_env.ensureNotificationPermission = fallback.ensureNotificationPermission;
    if (!m_env.registerForRemoteNotifications)
        m_env.registerForRemoteNotifications = fallback.registerForRemoteNotifications;
}

QString MacPushRegistration::hexText(const QByteArray &deviceToken)
{
    return QString::fromLatin1(deviceToken.toHex());
}

QString MacPushRegistration::storedToken() const
{
    const QVariant value = m_env.defaults->value(tokenKey);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QCoro::Task<> MacPushRegistration::didRegister(QByteArray deviceToken)
{
    m_env.defaults->setValue(tokenKey, hexText(deviceToken));
    co_await upload();
}

QCoro::Task<> MacPushRegistration::upload()
{
    const QString token = storedToken();
    if (token.isEmpty() || !m_env.account || !m_env.account->isSignedIn())
        co_return;
    const QPointer<AccountSession> account = m_env.account;
    try {
        const QString accessToken = co_await AccountSession::currentTokenOf(account);
        co_await TovrinNativeCaptureAPI::registerPushDevice(token, QStringLiteral("production"), accessToken);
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
    if (permitted)
        registerForRemote();
}

QCoro::Task<> MacPushRegistration::forgetDevice(QString accessToken)
{
    const QString token = storedToken();
    if (token.isEmpty() || accessToken.isEmpty())
        co_return;
    try {
        co_await TovrinNativeCaptureAPI::removePushDevice(token, accessToken);
    } catch (...) {
    }
}
