/*
 * Turns a provider's connection record, the signed-in address and the busy marker into the texts
 * and flags of one row. make only copies and compares; state() works out the condition afresh from
 * the connection on each call, and the other texts follow from it, so no stored state can go
 * stale.
 */
#include "account/AccountCalendarRow.h"

AccountCalendarRow AccountCalendarRow::make(NativeCalendarProvider provider, const NativeCalendarConnection &connection,
                                            const QString &signInEmail, const QString &busyProvider)
{
    const QString id = NativeCalendarProviders::rawValue(provider);
    AccountCalendarRow row;
    row.provider = provider;
    row.connection = connection;
    row.signInEmail = signInEmail;
    row.isBusy = busyProvider == id;
    // An empty marker disables no row, and a row is never both busy and disabled.
    row.isDisabled = !busyProvider.isEmpty() && busyProvider != id;
    return row;
}

AccountCalendarRow::State AccountCalendarRow::state() const
{
    if (!connection.connected)
        return State::notConnected;
    // A connection that has never recorded a sync time asks for a reconnect.
    return connection.lastSyncedAt.isEmpty() ? State::needsReconnect : State::connected;
}

QString AccountCalendarRow::title() const
{
    return NativeCalendarProviders::calendarName(provider);
}

std::optional<QString> AccountCalendarRow::otherAccountText() const
{
    if (state() != State::connected || connection.accountEmail.isEmpty() || signInEmail.isEmpty())
        return std::nullopt;
    // Addresses that differ only in letter case count as the same account.
    if (connection.accountEmail.toLower() == signInEmail.toLower())
        return std::nullopt;
    return QStringLiteral("Signed in as ") + signInEmail;
}

QString AccountCalendarRow::buttonTitle() const
{
    if (isBusy)
        return QStringLiteral("Working");
    switch (state()) {
    case State::notConnected: return QStringLiteral("Connect");
    case State::needsReconnect: return QStringLiteral("Reconnect");
    case State::connected: return QStringLiteral("Disconnect");
    }
    return {};
}
