#pragma once

#include "account/AccountStore.h"

struct AccountStorePrivate;

#include <QCoroTask>
#include <QMap>
#include <QString>

// The account's calendar connections: a provider connected through its browser sign-in, the
// provider's tokens handed to the backend (and deleted there on disconnect), the sync that
// follows, and each connection kept in the account's preferences. Works on its store's state;
// main thread only.
class AccountCalendarConnections
{
public:
    using NativeCalendarSyncResult = AccountStore::NativeCalendarSyncResult;

    explicit AccountCalendarConnections(AccountStore &store, AccountStorePrivate &state) : m_store(store), m_d(state) {}

    // The provider being connected or disconnected; empty when none.
    QString busyProvider() const { return m_busyProvider; }
    NativeCalendarConnection calendarConnection(NativeCalendarProvider provider) const;
    QCoro::Task<> connectCalendar(NativeCalendarProvider provider);
    QCoro::Task<> disconnectCalendar(NativeCalendarProvider provider);
    // Hands the browser sign-in's provider tokens to the backend, syncs, and keeps the connection.
    QCoro::Task<NativeCalendarSyncResult> syncCalendarAfterOAuth(NativeCalendarProvider provider,
                                                                 QMap<QString, QString> values);
    static QString calendarSuccessMessage(const NativeCalendarSyncResult &result);

private:
    QCoro::Task<QString> saveCalendarProviderToken(NativeCalendarProvider provider, QMap<QString, QString> values);
    QCoro::Task<> deleteCalendarProviderToken(NativeCalendarProvider provider);
    QCoro::Task<NativeCalendarSyncResult> syncCalendar(NativeCalendarProvider provider);
    void markCalendarConnected(NativeCalendarProvider provider, const NativeCalendarSyncResult &result);
    void markCalendarDisconnected(NativeCalendarProvider provider, bool clearAccount);
    static QString calendarProviderToken(const QMap<QString, QString> &values);
    static QString calendarProviderRefreshToken(const QMap<QString, QString> &values);
    static QString missingCalendarProviderTokenMessage(NativeCalendarProvider provider,
                                                       const QMap<QString, QString> &values);

    AccountStore &m_store;
    AccountStorePrivate &m_d;
    QString m_busyProvider;
};
