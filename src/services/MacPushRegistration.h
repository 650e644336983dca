#pragma once

#include "backend/AccountSession.h"
#include "backend/api/AccountCalls.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class Defaults;
class MacNotifications;

// This computer's push registration with the backend. The desktop has no remote push service,
// so the system never hands over a token and nothing is normally stored: the calls below then
// do nothing. Holds no state beyond the key; make one when needed.
class MacPushRegistration
{
public:
    // What the registration reaches of the account and of the system. Left empty: the user
    // defaults are the shared ones, there is no account (nothing is sent), notices are not
    // permitted and the system is never asked for a token.
    struct Environment
    {
        Defaults *defaults = nullptr;
        QPointer<AccountSession> account;
        // Whether notices may be shown: refreshes the status first, asking once when it was
        // never determined.
        std::function<QCoro::Task<bool>()> ensureNotificationPermission;
        // Asks the system for a push token (answered through didRegister()).
        std::function<void()> registerForRemoteNotifications;
    };

    explicit MacPushRegistration(Environment environment);

    // Whether these notices may be shown, as ensureNotificationPermission asks it.
    static std::function<QCoro::Task<bool>()> permissionOf(QPointer<MacNotifications> notices);

    const QString tokenKey = QStringLiteral("tovrin.push.deviceToken");

    // Stores the token the system issued as lowercase hexadecimal text and sends it to the
    // backend. The returned task is the upload; callers may drop it.
    QCoro::Task<> didRegister(QByteArray deviceToken);
    QCoro::Task<> prepareForAccount();
    // Removes the stored token's registration for the signed-in account (with the token it holds
    // now); failures ignored.
    QCoro::Task<> forgetDevice();
    // The same for the account of a grant: what signing out hands over once the account has
    // forgotten its tokens.
    QCoro::Task<> forgetDevice(AccountGrant grant);

    static QString hexText(const QByteArray &deviceToken);

private:
    QCoro::Task<> upload();
    QString storedToken() const;

    Environment m_env;
};
