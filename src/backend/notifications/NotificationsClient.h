#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"

#include <QStringList>
#include <optional>

// The notification inbox and the push device of the signed-in account. Every call takes the
// current token (renewed first when it is due) and none renews after a refusal: an answer of
// 401 comes back as the call's error.
class NotificationsClient
{
public:
    using Inbox = TovrinNativeCaptureAPI::NotificationInbox;
    using Prefs = TovrinNativeCaptureAPI::NotificationPrefs;

    explicit NotificationsClient(AccountSession *account = nullptr) : m_calls(account) {}

    QCoro::Task<Inbox> inbox() const;
    // The server's unread count after the change.
    QCoro::Task<qint64> markRead(QStringList ids, bool all) const;
    QCoro::Task<qint64> remove(QStringList ids) const;
    // Reads the settings (no change) or changes them; the server's settings. Nothing when no
    // token can be had: the call is then not made.
    QCoro::Task<std::optional<Prefs>> prefs(std::optional<Prefs> change) const;
    // Registers this computer's push token for the account.
    QCoro::Task<> registerPushDevice(QString deviceToken, QString environment) const;
    // Removes this computer's push token with the token held now (no renewal: the account may
    // be on its way out); nothing is sent without one.
    QCoro::Task<> removePushDevice(QString deviceToken) const;
    // The same for the account whose grant signing out hands over after the account has
    // forgotten its tokens; nothing is sent with an empty grant.
    static QCoro::Task<> removePushDevice(QString deviceToken, AccountGrant grant);

private:
    AccountCalls m_calls;
};
