#pragma once

#include "backend/api/AccountCalls.h"
#include "meetings/detection/MeetingDetection.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QUrl>

class HTTPTransport;

// Reads the signed-in user's calendar meetings around a moment straight from the database
// service's "tovrin_meetings" table, for the meeting monitor, with the account's current token
// (no renewal after a refusal).
class CalendarClient
{
public:
    CalendarClient(QUrl supabaseURL, QString anonKey, HTTPTransport &transport, AccountSession *account)
        : m_supabaseURL(std::move(supabaseURL)), m_anonKey(std::move(anonKey)), m_transport(transport),
          m_calls(account)
    {
    }

    // Meetings starting from 12 hours before to 24 hours after `around`, by start, at most 100.
    // Throws when signed out (nothing is asked), NativeURLError (transport failure, or
    // badServerResponse for a refused or malformed reply) and NativeJSONError (a body that is not
    // JSON).
    QCoro::Task<QList<CalendarMeeting>> meetings(QString userId, QDateTime around) const;

    // The request of meetings(); none when no URL can be built.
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
