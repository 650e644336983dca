#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPIMeetings.h"
#include "backend/meetings/CalendarMeeting.h"
#include "backend/models/NativeMeetingRecord.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QUrl>

class HTTPTransport;

// The meetings as the account reaches them: the upcoming list and the calendar sync for the
// meetings store (with the grant a page was opened for, never renewed), and the calendar read
// of the meeting monitor, straight from the database service's "tovrin_meetings" table with the
// account's current token (no renewal after a refusal).
class MeetingsClient
{
public:
    using CalendarsSync = TovrinNativeCaptureAPI::ConnectedCalendarsSync;

    MeetingsClient(QUrl supabaseURL, QString anonKey, HTTPTransport &transport, AccountSession *account)
        : m_supabaseURL(std::move(supabaseURL)), m_anonKey(std::move(anonKey)), m_transport(transport),
          m_calls(account)
    {
    }

    // -- The meetings store's calls, with its grant.
    // The meetings the backend holds; the meetings table when the backend call fails.
    static QCoro::Task<QList<NativeMeetingRecord>> loadMeetings(AccountGrant grant);
    // Pulls fresh events from every connected calendar. Never fails.
    static QCoro::Task<CalendarsSync> syncConnectedCalendars(AccountGrant grant, bool force);

    // -- The monitor's calendar read.
    // Meetings starting from 12 hours before to 24 hours after `around`, by start, at most 100.
    // Throws when signed out (nothing is asked), NativeURLError (transport failure, or
    // badServerResponse for a refused or malformed reply) and NativeJSONError (a body that is not
    // JSON).
    QCoro::Task<QList<CalendarMeeting>> calendarMeetings(QString userId, QDateTime around) const;

    // The request of calendarMeetings(); none when no URL can be built.
    std::optional<QUrl> requestURL(const QString &userId, const QDateTime &around) const;
    static std::optional<CalendarMeeting> meeting(const QJsonObject &row);
    // An RFC 3339 date-time with or without a fraction of a second.
    static std::optional<QDateTime> date(const QString &text);

private:
    QUrl m_supabaseURL;
    QString m_anonKey;
    HTTPTransport &m_transport;
    AccountCalls m_calls;
};
