#pragma once

#include "backend/meetings/MeetingsClient.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AccountSession;
class Clock;
class Defaults;
class NotificationCenter;

// The signed-in account's upcoming calendar meetings for the home card and the calendar page:
// read from the backend, refreshed by a calendar sync, kept per account in the user defaults
// so the list shows at once on the next start. Every reply that arrives after the account
// ended is dropped. Main thread only; no timer of its own.
class UpcomingMeetingsStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the composition root")
    Q_PROPERTY(QVariantList meetings READ meetingsVariant NOTIFY meetingsChanged)
    Q_PROPERTY(int count READ count NOTIFY meetingsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString calendarNotice READ calendarNotice NOTIFY calendarNoticeChanged)

public:
    static inline const QString cachePrefix = QStringLiteral("vantoq.native.meetings.cache");

    // The two backend calls; the real ones unless a test hands in others.
    struct Services
    {
        std::function<QCoro::Task<QList<NativeMeetingRecord>>(AccountGrant grant)> loadMeetings =
            MeetingsClient::loadMeetings;
        std::function<QCoro::Task<MeetingsClient::CalendarsSync>(AccountGrant grant, bool force)> sync =
            MeetingsClient::syncConnectedCalendars;
    };

    // account: whose stored token guards every load. notices: "meetings changed" reloads.
    UpcomingMeetingsStore(AccountSession *account, Defaults &defaults, Clock &clock,
                          NotificationCenter *notices = nullptr, QObject *parent = nullptr);

    // The registered store; for src/app and QML constructors only.

    Services &services() { return m_services; }

    const QList<NativeMeetingRecord> &meetings() const { return m_meetings; }
    QVariantList meetingsVariant() const;
    int count() const { return int(m_meetings.size()); }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    QString message() const { return m_message; }
    QString calendarNotice() const { return m_calendarNotice; }
    QString activeCacheKey() const { return m_activeCacheKey; }

    // Shows the account's saved meetings, without the network.
    void restoreCached(const AccountGrant &grant);
    // The full load: saved list, backend list, calendar sync. One at a time.
    QCoro::Task<> load(AccountGrant grant, bool force);
    // The list again with the last accepted grant, without the calendar sync.
    QCoro::Task<> reloadSaved();
    // The saved list at once, then a load, with the signed-in account's stored token (the home
    // screen's sync and the calendar page).
    Q_INVOKABLE void refresh(bool force = false);
    // Drops everything of the current account; replies still on their way change nothing.
    void forgetAccount();

    // "vantoq.native.meetings.cache.<subject>"; none for a token that names no user.
    static std::optional<QString> cacheKey(const AccountGrant &grant);

signals:
    void meetingsChanged();
    void isLoadingChanged();
    void isRefreshingChanged();
    void messageChanged();
    void calendarNoticeChanged();

private:
    QCoro::Task<> loadSavedAndSync(AccountGrant grant, bool force, int epoch);
    void apply(const QList<NativeMeetingRecord> &meetings);
    void setMeetings(const QList<NativeMeetingRecord> &meetings);
    void setLoading(bool value);
    void setRefreshing(bool value);
    void setMessage(const QString &value);
    void setCalendarNotice(const QString &value);

    QPointer<AccountSession> m_account;
    Defaults &m_defaults;
    Clock &m_clock;
    Services m_services;
    QList<NativeMeetingRecord> m_meetings;
    bool m_isLoading = false;
    bool m_isRefreshing = false;
    QString m_message;
    QString m_calendarNotice;
    AccountGrant m_lastGrant;
    QString m_activeCacheKey;
    int m_accountEpoch = 0;
};
