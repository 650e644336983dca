// A project's weekly workspace ("api/project-workspace"): GET reads it, POST sends an action
// ("progress-retry" reads the failed meetings again). The weeks come from the project's
// meetings (sessions with its project id, and meetings its stored timeline names), newest week
// first, each with points, changes and next actions quoting the meetings' transcripts. A meeting
// may carry "weeklyProgress" in its data with hand-written points; otherwise they are made from
// its insights. The current week reads as `updating` for a few reads after the meetings change;
// meetings listed as failed stay out of their week until a retry. Every field keeps its JSON
// type (absent rather than null), since more than one screen reads this reply.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

// The project's member tasks as the app's task objects (routes_membertask.cpp).
QJsonArray projectMemberTasks(LocalBackend &b, const QString &projectId);

namespace {

// Turns a project's session rows into weeks on each request; the weeks themselves are not stored.
// The state kept between requests is one row per project in this table: the revision, the ids of
// the meetings last seen, the updating countdown and the failed ids. Both routes go through
// refused() for lookup and access, then reply() compares the meetings with that row, writes back
// what changed and groups the meetings by Monday, with addMeeting() filling each week. POST
// changes the row before it calls reply(), so its answer already shows the new state.
const QString workspaces = QStringLiteral("tovrin_project_workspaces");
// Counts GET replies, including the one that notices the change: that read stores 2, the next two
// store 1 and 0, and all three say updating. The fourth does not.
constexpr int updatingReads = 3;

// The owner, or a member row naming the user (by id or e-mail) that is not removed.
bool canSee(LocalBackend &b, const QJsonObject &project, const QString &userId, const QString &userEmail)
{
    return RowRules::projectRole(b, project, {userId, userEmail}) != RowRules::ProjectRole::None;
}

// A session row cut down to what a week needs. meetingsOf() lets in only rows with a valid time,
// so later code uses `at` without checking it.
struct Meeting
{
    QString id;
    QString title;
    QDateTime at;
    QJsonObject data;
};

// The first time that parses wins: occurredAt, then createdAt in the data, then the row's own
// created_at. An empty or malformed text gives an invalid time and falls through to the next one.
// The result can still be invalid, which the caller has to check.
QDateTime meetingTime(const QJsonObject &row)
{
    const QJsonObject data = row.value(QStringLiteral("data")).toObject();
    for (const QString &key : {QStringLiteral("occurredAt"), QStringLiteral("createdAt")}) {
        const QDateTime at = QDateTime::fromString(data.value(key).toString(), Qt::ISODateWithMs);
        if (at.isValid())
            return at;
    }
    return QDateTime::fromString(row.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
}

// The project's meetings: its sessions and the sessions its stored timeline names.
QList<Meeting> meetingsOf(LocalBackend &b, const QJsonObject &project)
{
    const QString projectId = project.value(QStringLiteral("id")).toString();
    // Ids from both timelines go into one set, so a session named twice, or named and also linked
    // by project_id, still gives one meeting: the loop below walks the rows, not the ids.
    QSet<QString> ids;
    const QJsonObject data = project.value(QStringLiteral("data")).toObject();
    for (const QString &key : {QStringLiteral("timeline"), QStringLiteral("fileTimeline")})
        for (const QJsonValue &item : data.value(key).toArray()) {
            const QString id = item.toObject().value(QStringLiteral("sessionId")).toString().trimmed();
            if (!id.isEmpty())
                ids.insert(id);
        }
    QList<Meeting> meetings;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions")).rows()) {
        const QString id = row.value(QStringLiteral("id")).toString();
        if (row.value(QStringLiteral("project_id")).toString() != projectId && !ids.contains(id))
            continue;
        // Lectures stay out even when a timeline names them.
        if (row.value(QStringLiteral("session_type")).toString() == QLatin1String("lecture"))
            continue;
        const QDateTime at = meetingTime(row);
        // A meeting without a time belongs to no week, so it is left out altogether and does not
        // count for hasMeetings either.
        if (!at.isValid())
            continue;
        const QJsonObject sessionData = row.value(QStringLiteral("data")).toObject();
        QString title = row.value(QStringLiteral("title")).toString();
        if (title.isEmpty())
            title = sessionData.value(QStringLiteral("title")).toString();
        meetings.append({id, title, at, sessionData});
    }
    // Oldest first. reply() relies on this order: the last meeting it reads in a week sets
    // updatedAt, and the joined ids it compares with the stored row follow it.
    std::sort(meetings.begin(), meetings.end(), [](const Meeting &a, const Meeting &b) { return a.at < b.at; });
    return meetings;
}

// Transcript lines "Speaker 1: words" as quotes, one every 42 seconds of the recording.
QJsonArray quotesOf(const Meeting &m)
{
    QJsonArray quotes;
    const QStringList lines = m.data.value(QStringLiteral("transcript")).toString().split(QLatin1Char('\n'));
    // Counts only the lines that become quotes, so blank lines leave no gap: the starts run 0, 42,
    // 84.
    int n = 0;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // A speaker is 1 to 29 characters before the first ": ". In "Speaker 1: words" the colon
        // is at 9, so the speaker is "Speaker 1" and the quote starts at 11. A later colon is
        // taken as part of the sentence, and the whole line becomes the quote without a speaker
        // field.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        const bool hasSpeaker = colon > 0 && colon < 30;
        QJsonObject ref{{QStringLiteral("meetingId"), m.id},
                        {QStringLiteral("meetingTitle"), m.title},
                        {QStringLiteral("occurredAt"), m.at.toUTC().toString(Qt::ISODate)},
                        {QStringLiteral("quote"), hasSpeaker ? line.mid(colon + 2) : line},
                        {QStringLiteral("start"), 42 * n++}};
        if (hasSpeaker)
            ref.insert(QStringLiteral("speaker"), line.left(colon));
        quotes.append(ref);
    }
    return quotes;
}

// Picks the quote a hand-written point names by its position among the non-blank transcript lines,
// as an array of one. A missing or non-numeric index means the first quote.
QJsonArray refsAt(const QJsonArray &quotes, const QJsonValue &index)
{
    // Has to come before the clamp, whose upper bound would be -1 here, below its lower bound.
    if (quotes.isEmpty())
        return {};
    // With three quotes, index 7 gives the last one (2) and -1 gives the first (0), so a wrong
    // index still yields a quote.
    const int i = std::clamp(index.toInt(0), 0, int(quotes.size()) - 1);
    return QJsonArray{quotes.at(i)};
}

// Collects the points of one week; addMeeting() appends to it once for each meeting read, so the
// points follow the meetings' time order.
struct WeekParts
{
    QJsonArray progress;
    QJsonArray changes;
    QJsonArray next;
};

// A meeting's hand-written "weeklyProgress", else points made from its insights.
void addMeeting(WeekParts &parts, const Meeting &m)
{
    const QJsonArray quotes = quotesOf(m);
    const QJsonObject written = m.data.value(QStringLiteral("weeklyProgress")).toObject();
    // Any non-empty object counts as hand-written, even if its lists are empty, and then the
    // insights are not used at all.
    if (!written.isEmpty()) {
        // Progress points are rebuilt from three named fields, so other fields are dropped and a
        // missing kind or text becomes an empty string rather than null.
        for (const QJsonValue &v : written.value(QStringLiteral("progress")).toArray()) {
            const QJsonObject p = v.toObject();
            parts.progress.append(QJsonObject{{QStringLiteral("kind"), p.value(QStringLiteral("kind")).toString()},
                                              {QStringLiteral("text"), p.value(QStringLiteral("text")).toString()},
                                              {QStringLiteral("refs"), refsAt(quotes, p.value(QStringLiteral("quote")))}});
        }
        for (const QJsonValue &v : written.value(QStringLiteral("changes")).toArray()) {
            // Changes keep all their own fields. Only the quote index is taken out, and the quote
            // itself goes in as a single `ref`, not as a list. Without a transcript the field is
            // absent.
            QJsonObject c = v.toObject();
            const QJsonArray refs = refsAt(quotes, c.take(QStringLiteral("quote")));
            if (!refs.isEmpty())
                c.insert(QStringLiteral("ref"), refs.first());
            parts.changes.append(c);
        }
        for (const QJsonValue &v : written.value(QStringLiteral("next")).toArray()) {
            // Next actions also keep their fields, but `refs` is a list that is present even when
            // empty.
            QJsonObject a = v.toObject();
            a.insert(QStringLiteral("refs"), refsAt(quotes, a.take(QStringLiteral("quote"))));
            parts.next.append(a);
        }
        return;
    }
    const QJsonObject insights = m.data.value(QStringLiteral("insights")).toObject();
    // The insights path makes progress and next actions only; changes come from hand-written data
    // alone.
    QString recap = insights.value(QStringLiteral("recap")).toString();
    if (recap.isEmpty())
        recap = m.title + QStringLiteral(" was held.");
    // The recap cites up to two opening quotes, since insights carry no index into the transcript
    // here. Decisions and deadlines below cite the first quote for the same reason.
    QJsonArray firstQuotes;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, quotes.size()); ++i)
        firstQuotes.append(quotes.at(i));
    parts.progress.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("finding")},
                                      {QStringLiteral("text"), recap},
                                      {QStringLiteral("refs"), firstQuotes}});
    // Entries that are not strings are skipped, because toString() would turn them into points
    // with empty text.
    for (const QJsonValue &d : insights.value(QStringLiteral("decisions")).toArray())
        if (d.isString())
            parts.progress.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("established")},
                                              {QStringLiteral("text"), d.toString()},
                                              {QStringLiteral("refs"), refsAt(quotes, 0)}});
    for (const QJsonValue &d : insights.value(QStringLiteral("deadlines")).toArray())
        if (d.isString())
            parts.next.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("task")},
                                          {QStringLiteral("text"), d.toString()},
                                          {QStringLiteral("refs"), refsAt(quotes, 0)}});
}

// Finds the project's row or creates it, so callers can update it by id afterwards. The object
// returned is a copy: a later table update does not show in it.
QJsonObject workspaceRow(LocalBackend &b, const QString &projectId)
{
    Table &table = b.state().table(workspaces);
    if (const auto row = table.find(projectId))
        return *row;
    // A workspace seen for the first time has its meetings read already.
    const QJsonObject row{{QStringLiteral("id"), projectId},
                          {QStringLiteral("revision"), 1},
                          {QStringLiteral("updatingReads"), 0},
                          {QStringLiteral("failed"), QJsonArray{}},
                          {QStringLiteral("meetings"), QString()}};
    table.insert(row);
    return row;
}

// Builds the whole answer and also moves the stored state on. isRead is true for GET, which uses
// up one updating read; a POST reply shows the countdown without shortening it.
QJsonObject reply(LocalBackend &b, const QJsonObject &project, const QString &tz, bool isRead)
{
    const QString projectId = project.value(QStringLiteral("id")).toString();
    Table &table = b.state().table(workspaces);
    QJsonObject state = workspaceRow(b, projectId);
    const QList<Meeting> meetings = meetingsOf(b, project);

    // New or removed meetings: the server reads the current week again for a few reads.
    QStringList signature;
    for (const Meeting &m : meetings)
        signature.append(m.id);
    QJsonObject patch;
    // The stored text is the ids in time order, joined by commas, so adding or removing a meeting,
    // or moving one past another in time, counts as a change.
    if (state.value(QStringLiteral("meetings")).toString() != signature.join(QLatin1Char(','))) {
        // An empty stored text means a new row or a project that had no meetings so far. The ids
        // are then just recorded, without an updating phase or a new revision.
        if (!state.value(QStringLiteral("meetings")).toString().isEmpty()) {
            patch.insert(QStringLiteral("updatingReads"), updatingReads);
            patch.insert(QStringLiteral("revision"), state.value(QStringLiteral("revision")).toInteger() + 1);
        }
        patch.insert(QStringLiteral("meetings"), signature.join(QLatin1Char(',')));
    }
    // A countdown started just now is only in the patch, so it takes precedence over the older
    // value in the row.
    int reads = patch.contains(QStringLiteral("updatingReads")) ? updatingReads
                                                                : state.value(QStringLiteral("updatingReads")).toInt();
    // Taken before the countdown is lowered, so the read that brings it from 1 to 0 still says
    // updating.
    const bool currentUpdating = reads > 0;
    // Replaces the 3 put into the patch above when the change was found by this same read.
    if (isRead && reads > 0)
        patch.insert(QStringLiteral("updatingReads"), reads - 1);
    if (!patch.isEmpty()) {
        table.update({Condition::eq(QStringLiteral("id"), projectId)}, patch);
        // `state` was copied before the update, so the patch is applied to it too; otherwise the
        // reply would carry the old revision.
        for (auto it = patch.begin(); it != patch.end(); ++it)
            state.insert(it.key(), it.value());
    }
    QSet<QString> failed;
    for (const QJsonValue &id : state.value(QStringLiteral("failed")).toArray())
        failed.insert(id.toString());

    // An empty or unknown zone name gives an invalid zone, and UTC is used instead. The reply
    // names the zone really used.
    QTimeZone zone(tz.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone::utc();
    const QDate today = b.now().toTimeZone(zone).date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days, a Sunday 6
    // and a Monday none.
    const QDate thisMonday = today.addDays(1 - today.dayOfWeek());

    // Weeks by their Monday, newest first.
    QMap<QDate, QList<Meeting>> byWeek;
    for (const Meeting &m : meetings) {
        // The day is taken in the caller's zone, so a meeting can change weeks with it: Sunday
        // 23:30 UTC is already Monday, and the next week, at two hours ahead.
        const QDate day = m.at.toTimeZone(zone).date();
        byWeek[day.addDays(1 - day.dayOfWeek())].append(m);
    }
    // firstKey() needs a non-empty map, hence the fallback. This Monday is the base for the week
    // numbers below.
    const QDate firstMonday = byWeek.isEmpty() ? thisMonday : byWeek.firstKey();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QJsonArray weeks;
    bool anyUpdating = false;
    // The map is ordered by Monday, so walking back from end() gives the newest week first. Weeks
    // without meetings have no entry, the current one included. Within a week the meetings stay
    // oldest first.
    for (auto it = byWeek.end(); it != byWeek.begin();) {
        --it;
        const QDate monday = it.key();
        const QDate sunday = monday.addDays(6);
        int isoYear = 0;
        // The ISO year can differ from the Monday's calendar year: Monday 30 December 2024 is in
        // week 1 of 2025, and its key is "2025-W01".
        const int isoWeek = monday.weekNumber(&isoYear);
        WeekParts parts;
        QJsonArray listed;
        QJsonArray weekFailed;
        QString updatedAt;
        for (const Meeting &m : it.value()) {
            const bool didFail = failed.contains(m.id);
            listed.append(QJsonObject{{QStringLiteral("id"), m.id},
                                      {QStringLiteral("title"), m.title},
                                      {QStringLiteral("occurredAt"), m.at.toUTC().toString(Qt::ISODate)},
                                      {QStringLiteral("status"), didFail ? QStringLiteral("failed") : QStringLiteral("read")}});
            // A failed meeting is still listed and counted in its week, but it adds no points and
            // does not move updatedAt.
            if (didFail) {
                weekFailed.append(m.id);
                continue;
            }
            addMeeting(parts, m);
            // Each meeting read overwrites this, so it ends as the latest one's time plus 15
            // minutes: 10:00 gives 10:15.
            updatedAt = m.at.toUTC().addSecs(15 * 60).toString(Qt::ISODate);
        }
        const bool isCurrent = monday == thisMonday;
        // Older weeks do not show as updating, even when the change was in one of them.
        const bool updating = isCurrent && currentUpdating;
        anyUpdating = anyUpdating || updating;
        // The label repeats the month only when the week crosses into another: "Mar 3 – 9", but
        // "Dec 30 – Jan 5". The number counts calendar weeks from the first meeting's week, gaps
        // included: a Monday 21 days after the first is week 4, even if the weeks between had no
        // meetings.
        QJsonObject week{
            {QStringLiteral("key"), QStringLiteral("%1-W%2").arg(isoYear).arg(isoWeek, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("label"), english.toString(monday, QStringLiteral("MMM d")) + QStringLiteral(" \u2013 ")
                 + english.toString(sunday, sunday.month() == monday.month() ? QStringLiteral("d") : QStringLiteral("MMM d"))},
            {QStringLiteral("isCurrent"), isCurrent},
            {QStringLiteral("number"), int(firstMonday.daysTo(monday) / 7) + 1},
            {QStringLiteral("meetingCount"), int(it.value().size())},
            {QStringLiteral("meetings"), listed},
            {QStringLiteral("progress"), parts.progress},
            {QStringLiteral("changes"), parts.changes},
            {QStringLiteral("next"), parts.next},
            {QStringLiteral("updating"), updating},
            {QStringLiteral("failed"), weekFailed},
        };
        // Stays empty when every meeting of the week failed; the field is then left out.
        if (!updatedAt.isEmpty())
            week.insert(QStringLiteral("updatedAt"), updatedAt);
        weeks.append(week);
    }

    // The project's tasks as the app's task objects (the contributions tab reads them whole);
    // a task without a title is left out, since a reply with one would not read at all.
    QJsonArray tasks;
    for (const QJsonValue &task : projectMemberTasks(b, projectId)) {
        if (!task.toObject().value(QStringLiteral("title")).toString().isEmpty())
            tasks.append(task);
    }

    const QJsonObject data = project.value(QStringLiteral("data")).toObject();
    // A project without a goal gets an empty summary, which keeps the field a string.
    QJsonObject status{{QStringLiteral("summary"), data.value(QStringLiteral("currentGoal")).toString()}};
    return QJsonObject{
        {QStringLiteral("workspace"), QJsonObject{{QStringLiteral("revision"), state.value(QStringLiteral("revision")).toInteger()},
                                                  {QStringLiteral("status"), status},
                                                  {QStringLiteral("comments"), QJsonArray{}}}},
        {QStringLiteral("tasks"), tasks},
        {QStringLiteral("progress"), QJsonObject{{QStringLiteral("weeks"), weeks},
                                                 {QStringLiteral("timeZone"), QString::fromUtf8(zone.id())},
                                                 {QStringLiteral("hasMeetings"), !meetings.isEmpty()},
                                                 {QStringLiteral("updating"), anyUpdating}}},
    };
}

// Returns the error to send, or nothing when the request may go on. `project` is filled only in
// that second case, so callers must return the error before using it.
std::optional<Reply> refused(LocalBackend &b, const Request &req, const QString &projectId, QJsonObject *project)
{
    const auto row = b.state().table(QStringLiteral("tovrin_projects")).find(projectId.trimmed());
    // The row is tested here before canSee() below dereferences it. An unknown project answers
    // 404, one the user has no role in 403.
    if (projectId.trimmed().isEmpty() || !row)
        return Reply::error(404, QStringLiteral("Project not found."));
    if (!canSee(b, *row, req.userId, req.userEmail))
        return Reply::error(403, QStringLiteral("You are not a member of this project."));
    *project = *row;
    return std::nullopt;
}

} // namespace

static RouteRegistration reg("projectworkspace", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/api/project-workspace"), b.signedIn([&b](Request &req) {
        QJsonObject project;
        if (auto no = refused(b, req, req.queryValue(QStringLiteral("projectId")), &project))
            return *no;
        return Reply::json(reply(b, project, req.queryValue(QStringLiteral("tz")), true));
    }));

    b.route("POST", QStringLiteral("/api/project-workspace"), b.signedIn([&b](Request &req) {
        bool ok = false;
        const QJsonValue body = req.jsonValue(&ok);
        if (!ok || !body.isObject())
            return Reply::error(400, QStringLiteral("Send a JSON object."));
        const QJsonObject object = body.toObject();
        // The query's project id wins; the body's is read only when the query has none.
        QString projectId = req.queryValue(QStringLiteral("projectId"));
        if (projectId.isEmpty())
            projectId = object.value(QStringLiteral("projectId")).toString();
        QJsonObject project;
        if (auto no = refused(b, req, projectId, &project))
            return *no;
        // A missing or misshapen action ends as an empty kind and is refused as unknown.
        const QString kind = object.value(QStringLiteral("action")).toObject().value(QStringLiteral("kind")).toString();
        if (kind != QLatin1String("progress-retry"))
            return Reply::error(400, QStringLiteral("Unknown action."));
        const QString id = project.value(QStringLiteral("id")).toString();
        // Makes sure the row exists, since the update below only changes rows that match, and
        // supplies the revision to count up from.
        const QJsonObject state = workspaceRow(b, id);
        // Must come before reply(), which reads the row again: with the failed list empty, the
        // meetings come back as read and their points return to their weeks.
        b.state().table(workspaces).update({Condition::eq(QStringLiteral("id"), id)},
                                           QJsonObject{{QStringLiteral("failed"), QJsonArray{}},
                                                       {QStringLiteral("revision"), state.value(QStringLiteral("revision")).toInteger() + 1}});
        return Reply::json(reply(b, project, req.queryValue(QStringLiteral("tz")), false));
    }));
});
