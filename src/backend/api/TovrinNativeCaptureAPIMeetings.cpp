/*
 * Turns meeting rows from two sources into one upcoming list. The backend's reply and the database
 * table are both put in the shape of an object keyed by "tovrin_meetings", so loadMeetings and the
 * calendar sync share meetingRecords for filtering, merging and sorting. That function hands each
 * row, with its nested "data" object, to meetingRecord, which gives nothing for a row without a
 * start. loadMeetings throws when both sources fail, while the sync swallows errors and leaves its
 * list absent.
 */
#include "backend/api/TovrinNativeCaptureAPIMeetings.h"

#include "backend/api/TovrinNativeCaptureAPISupabase.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QUuid>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

// The list order is the priority: the first non-empty text wins, and the flag picks the row's
// column (true) or the nested object (false). With {true, "starts_at"}, {false, "startsAt"}, an
// empty column lets the nested value through.
QString firstText(const QJsonObject &row, const QJsonObject &data, std::initializer_list<std::pair<bool, const char *>> keys)
{
    for (const auto &[fromRow, key] : keys) {
        const QString text = string((fromRow ? row : data).value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QCoro::Task<QJsonObject> loadSupabaseMeetingRows(QString accessToken)
{
    // supabaseRows tests the address itself but not the key, so a missing key is caught here
    // before any request.
    if (!supabaseBaseURL() || supabaseAnonKey().isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    const QJsonArray rows = co_await supabaseRows(u"/rest/v1/tovrin_meetings?select=*&order=starts_at.asc"_s, accessToken);
    QJsonObject result;
    result.insert(u"tovrin_meetings"_s, rows);
    co_return result;
}

QJsonObject meetingsTable(const QJsonValue &meetings)
{
    QJsonObject table;
    table.insert(u"tovrin_meetings"_s, meetings.isArray() ? meetings.toArray() : QJsonArray());
    return table;
}

} // namespace

std::optional<NativeMeetingRecord> meetingRecord(const QJsonObject &row, const QJsonObject &data)
{
    NativeMeetingRecord meeting;
    meeting.startsAt = firstText(row, data, {{true, "starts_at"}, {false, "startsAt"}, {false, "starts_at"}});
    if (meeting.startsAt.isEmpty())
        return std::nullopt;
    meeting.title = firstText(row, data, {{true, "title"}, {false, "title"}});
    if (meeting.title.isEmpty())
        meeting.title = u"Meeting"_s;
    meeting.id = firstText(row, data, {{true, "id"}, {false, "id"}});
    // A made-up id differs on each call, so rows without one never merge as duplicates and get a
    // new id at the next load.
    if (meeting.id.isEmpty())
        meeting.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    meeting.endsAt = firstText(row, data, {{true, "ends_at"}, {false, "endsAt"}, {false, "ends_at"}});
    meeting.location = firstText(row, data, {{true, "location"}, {false, "location"}});
    meeting.projectId = firstText(row, data, {{true, "project_id"}, {false, "projectId"}});
    meeting.projectName = firstText(row, data, {{true, "project_name"}, {false, "projectName"}});
    meeting.source = firstText(row, data, {{true, "source"}, {false, "source"}});
    meeting.sourceEmail = firstText(row, data, {{true, "source_email"}, {false, "sourceEmail"}});
    meeting.notes = firstText(row, data, {{true, "notes"}, {false, "notes"}, {false, "description"}});
    return meeting;
}

QList<NativeMeetingRecord> meetingRecords(const QJsonObject &rowsByTable)
{
    const QJsonValue rows = rowsByTable.value(QLatin1String("tovrin_meetings"));
    QList<NativeMeetingRecord> kept;
    QHash<QString, qsizetype> indexById;
    for (const QJsonValue &value : rows.isArray() ? rows.toArray() : QJsonArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        const QJsonValue data = row.value(QLatin1String("data"));
        const auto meeting = meetingRecord(row, data.isObject() ? data.toObject() : QJsonObject());
        if (!meeting)
            continue;
        // A meeting that started more than 30 minutes ago is over for this list.
        if (meeting->sortDate() < Clock::shared().now().addSecs(-1800))
            continue;
        // A repeated id keeps the position of its first kept row but takes the later row's
        // content. Outdated rows were skipped above, so they cannot replace a kept one.
        const auto found = indexById.constFind(meeting->id);
        if (found == indexById.constEnd()) {
            indexById.insert(meeting->id, kept.size());
            kept.append(*meeting);
        } else {
            kept[*found] = *meeting;
        }
    }
    // indexById holds positions that sorting invalidates, so the sort must come after the loop.
    // Being stable, it leaves meetings with equal starts in the order they were first kept.
    std::stable_sort(kept.begin(), kept.end(), [](const NativeMeetingRecord &a, const NativeMeetingRecord &b) {
        return a.sortDate() < b.sortDate();
    });
    return kept;
}

// Each distinct text appears once: errors "A", "B", "A" give "A B".
QString calendarProblems(const QJsonObject &reply)
{
    const QJsonValue providers = reply.value(QLatin1String("providers"));
    QStringList problems;
    for (const QJsonValue &provider : providers.isArray() ? providers.toArray() : QJsonArray()) {
        if (!provider.isObject())
            continue;
        const QString text = string(provider.toObject().value(QLatin1String("error")));
        if (!text.isEmpty() && !problems.contains(text))
            problems.append(text);
    }
    return problems.join(QLatin1Char(' '));
}

QCoro::Task<QList<NativeMeetingRecord>> loadMeetings(QString accessToken)
{
    if (accessToken.trimmed().isEmpty())
        co_return QList<NativeMeetingRecord>();
    // The failure is stored because co_await is not allowed inside a catch block; the table is
    // read after that block has ended. A successful reply without a "meetings" array counts as an
    // empty list and does not lead to the table.
    std::exception_ptr first;
    try {
        const QJsonObject reply = co_await requestJSON(u"/api/meetings"_s, u"GET"_s, QJsonObject(), accessToken, 20,
                                                       u"Meetings could not load."_s);
        co_return meetingRecords(meetingsTable(reply.value(QLatin1String("meetings"))));
    } catch (...) {
        first = std::current_exception();
    }
    try {
        const QJsonObject rows = co_await loadSupabaseMeetingRows(accessToken);
        co_return meetingRecords(rows);
    } catch (...) {
        // The table was the second road: the backend's failure is the one to report.
    }
    std::rethrow_exception(first);
}

QCoro::Task<ConnectedCalendarsSync> syncConnectedCalendarsWithMeetings(QString accessToken, bool force)
{
    ConnectedCalendarsSync result;
    if (accessToken.trimmed().isEmpty())
        co_return result;
    QJsonObject body;
    body.insert(u"force"_s, force);
    body.insert(u"includeMeetings"_s, true);
    try {
        const QJsonObject reply =
            co_await requestJSON(u"/api/calendar/sync"_s, u"POST"_s, body, accessToken, 40, u"Calendars could not sync."_s);
        // Problems are stored before the meetings are read, so they stay in the result when the
        // reply carries no array.
        result.problems = calendarProblems(reply);
        const QJsonValue meetings = reply.value(QLatin1String("meetings"));
        if (meetings.isArray())
            result.meetings = meetingRecords(meetingsTable(meetings));
    } catch (...) {
        // A failed sync says nothing: the caller keeps or reloads its list by other means.
    }
    co_return result;
}

} // namespace TovrinNativeCaptureAPI
