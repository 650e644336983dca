/*
 * Reads a user's meetings, either through the backend with a page's grant or straight from the
 * meetings table with the account's current token. For the table, calendarMeetings() gets its
 * address from requestURL(), sends the request and passes each row to meeting(), which reads its
 * times through date(). Rows without a readable start are skipped, while a reply of the wrong
 * shape fails the whole read. The transport is held by reference and must outlive the client.
 */
#include "backend/meetings/MeetingsClient.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/HTTPTransport.h"
#include "backend/models/NativeLenientReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The 'Z' in the format is literal text, so the time has to be converted to UTC first; otherwise a
// local time would be labelled as UTC. Fractions of a second are cut: 10:00:00.900 becomes
// 10:00:00Z.
QString internetTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// An empty string still counts as a value, so a value_or() fallback applies only when the key is
// missing or holds something other than a string.
std::optional<QString> stringValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

QCoro::Task<QList<NativeMeetingRecord>> MeetingsClient::loadMeetings(AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::loadMeetings(token);
}

QCoro::Task<MeetingsClient::CalendarsSync> MeetingsClient::syncConnectedCalendars(AccountGrant grant, bool force)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::syncConnectedCalendarsWithMeetings(token, force);
}

std::optional<QUrl> MeetingsClient::requestURL(const QString &userId, const QDateTime &around) const
{
    if (!m_supabaseURL.isValid() || m_supabaseURL.isRelative())
        return std::nullopt;
    QUrl url = m_supabaseURL;
    QString path = url.path();
    // Trailing slashes are removed so that a base ending in "/" does not give "//rest" in the
    // path.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QLatin1String("/rest/v1/tovrin_meetings"));
    // Values are percent-encoded by hand: QUrlQuery would leave "+" (as in a time zone) alone.
    const auto item = [](const char *name, const QString &value) {
        return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    // "starts_at" appears twice on purpose, as the lower and the upper bound. With `around` at
    // 12:00 UTC on the 10th, they run from 00:00 on the 10th to 12:00 on the 11th.
    const QList<QByteArray> items = {
        item("select", QStringLiteral("id,title,starts_at,data")),
        item("user_id", QLatin1String("eq.") + userId),
        item("starts_at", QLatin1String("gte.") + internetTime(around.addSecs(-43200))),
        item("starts_at", QLatin1String("lte.") + internetTime(around.addSecs(86400))),
        item("order", QStringLiteral("starts_at.asc")),
        item("limit", QStringLiteral("100")),
    };
    QByteArray query;
    for (const QByteArray &part : items) {
        if (!query.isEmpty())
            query += '&';
        query += part;
    }
    // Strict mode takes the query as already encoded, without repairing it. A malformed one makes
    // the URL invalid, which the next check turns into no URL.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<QList<CalendarMeeting>> MeetingsClient::calendarMeetings(QString userId, QDateTime around) const
{
    const std::optional<QUrl> url = requestURL(userId, around);
    // Without a URL the result is an empty list rather than an error, so the caller cannot tell it
    // from a calendar with no meetings.
    if (!url)
        co_return {};
    const AccountCalls calls = m_calls;
    // The key and the transport are read through `this` after this wait, so the client must stay
    // alive until the task ends.
    const QString accessToken = co_await calls.token(AccountCalls::Token::Current);
    if (accessToken.isEmpty())
        throw TovrinError(QStringLiteral("Sign in to read your calendar."));
    HTTPRequest request(*url, "GET");
    request.timeoutMs = 20'000;
    request.setHeader("apikey", m_anonKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("Accept", "application/json");
    const HTTPReply reply = co_await m_transport.send(request);
    if (!reply.isSuccess())
        throw NativeURLError(NativeURLError::badServerResponse);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw NativeJSONError(parseError.errorString());
    if (!document.isArray())
        throw NativeURLError(NativeURLError::badServerResponse);
    QList<CalendarMeeting> meetings;
    for (const QJsonValue &value : document.array()) {
        // One element that is not an object rejects the whole reply; an object whose start cannot
        // be read only drops its own row.
        if (!value.isObject())
            throw NativeURLError(NativeURLError::badServerResponse);
        if (auto meeting = MeetingsClient::meeting(value.toObject()))
            meetings.append(*meeting);
    }
    co_return meetings;
}

std::optional<CalendarMeeting> MeetingsClient::meeting(const QJsonObject &row)
{
    const QJsonValue dataValue = row.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
    // The row's own column wins over the copy inside "data". The choice is made before parsing, so
    // "data" is used only when the column holds no string.
    const std::optional<QDateTime> start =
        date(stringValue(row, "starts_at").value_or(stringValue(data, "startsAt").value_or(QString())));
    if (!start)
        return std::nullopt;
    const std::optional<QDateTime> end =
        date(stringValue(data, "endsAt").value_or(stringValue(data, "ends_at").value_or(QString())));
    const QString title = stringValue(row, "title").value_or(stringValue(data, "title").value_or(QString()));
    CalendarMeeting meeting;
    meeting.id = stringValue(row, "id").value_or(QString());
    meeting.title = title.trimmed();
    meeting.startsAt = *start;
    // The end is never before the start. A 10:00 start with a 9:00 end ends at 10:00, and with no
    // readable end it gets one hour, until 11:00.
    meeting.endsAt = end ? std::max(*start, *end) : start->addSecs(3600);
    return meeting;
}

// Results are in UTC whatever offset the text carried.
std::optional<QDateTime> MeetingsClient::date(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime parsed = nativeParseInternetDate(text);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}
