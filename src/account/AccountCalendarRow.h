#pragma once

#include "account/AccountRecords.h"

#include <QString>

#include <optional>

// What one calendar provider's row on the account page shows, from the provider's connection
// record, the signed-in e-mail and the store's busy marker. The row holds no state; its main
// action is decided afresh when pressed (AccountPageViewModel::calendarAction).
struct AccountCalendarRow
{
    enum class State { notConnected, needsReconnect, connected };

    NativeCalendarProvider provider = NativeCalendarProvider::google;
    NativeCalendarConnection connection;
    QString signInEmail;
    bool isBusy = false;     // this provider's connect or disconnect runs
    bool isDisabled = false; // another provider's runs

    // The host's wiring: busy is this provider's id, disabled is another's.
    static AccountCalendarRow make(NativeCalendarProvider provider, const NativeCalendarConnection &connection,
                                   const QString &signInEmail, const QString &busyProvider);

    State state() const;
    QString title() const;
    QString statusText() const { return connection.statusText(); }
    // "Signed in as <signInEmail>" when a synced connection belongs to another address.
    std::optional<QString> otherAccountText() const;
    // "Working" while busy, else "Connect", "Reconnect" or "Disconnect".
    QString buttonTitle() const;
    // A filled primary capsule except in the connected state.
    bool buttonIsPrimary() const { return state() != State::connected; }
    bool buttonEnabled() const { return !isBusy && !isDisabled; }
    // The needs-reconnect state's "Disconnect" link, hidden while busy.
    bool showsDisconnectLink() const { return state() == State::needsReconnect && !isBusy; }
    bool statusIsGreen() const { return state() == State::connected; }

    QString id() const { return NativeCalendarProviders::rawValue(provider); }

    bool operator==(const AccountCalendarRow &) const = default;
};
