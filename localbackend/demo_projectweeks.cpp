// Demo data of a project's Overview: three weeks of meetings in "Product launch" with written
// weekly progress (every kind of point, a change of direction, next actions with owners, due
// dates and a carried one); one meeting of the oldest week could not be read until a retry.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace {

QJsonObject point(const char *kind, const QString &text, int quote)
{
    return {{QStringLiteral("kind"), QLatin1String(kind)}, {QStringLiteral("text"), text}, {QStringLiteral("quote"), quote}};
}

// Owner, due date and due text are three strings in a row, so swapped arguments still compile.
// Each is stored only when not empty, so a reader must expect the key to be absent; "carried" and
// "quote" are stored in every action.
QJsonObject action(const char *kind, const QString &text, const QString &owner, const QString &dueDate,
                   const QString &dueText, bool carried, int quote)
{
    QJsonObject a{{QStringLiteral("kind"), QLatin1String(kind)},
                  {QStringLiteral("text"), text},
                  {QStringLiteral("carried"), carried},
                  {QStringLiteral("quote"), quote}};
    if (!owner.isEmpty())
        a.insert(QStringLiteral("owner"), owner);
    if (!dueDate.isEmpty())
        a.insert(QStringLiteral("dueDate"), dueDate);
    if (!dueText.isEmpty())
        a.insert(QStringLiteral("dueText"), dueText);
    return a;
}

// Returns the new id because seed() needs it for the meeting that goes on the failed list. The id,
// title and times are stored both as columns and inside "data", from the same variables, so the
// two copies agree.
QString addMeeting(LocalBackend &b, const QString &owner, const QString &projectId, const QString &title,
                   qint64 minutesAgo, const QString &transcript, const QJsonObject &weekly)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString at = b.now().addSecs(-60 * minutesAgo).toUTC().toString(Qt::ISODate);
    QJsonObject data{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("type"), QStringLiteral("meeting")},
                     {QStringLiteral("capturePurpose"), QStringLiteral("meeting")},
                     {QStringLiteral("projectId"), projectId},
                     {QStringLiteral("createdAt"), at},
                     {QStringLiteral("occurredAt"), at},
                     {QStringLiteral("updatedAt"), at},
                     {QStringLiteral("ownerUserId"), owner},
                     {QStringLiteral("source"), QStringLiteral("demo")},
                     {QStringLiteral("audioStored"), false},
                     {QStringLiteral("durationMs"), 30 * 60 * 1000},
                     {QStringLiteral("transcript"), transcript}};
    // An empty object means the meeting has no written progress, and then the key is missing
    // rather than empty. "Vendor call" is seeded this way.
    if (!weekly.isEmpty())
        data.insert(QStringLiteral("weeklyProgress"), weekly);
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("session_type"), QStringLiteral("meeting")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), at},
        {QStringLiteral("updated_at"), at},
        {QStringLiteral("data"), data},
    });
    return id;
}

// Everything here hangs on the demo account's own "Product launch" project, which must already be
// in the state. Without it no meeting and no workspace row is written.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const auto project = b.state().table(QStringLiteral("tovrin_projects"))
                             .findOne({Condition::eq(QStringLiteral("user_id"), me),
                                       Condition::eq(QStringLiteral("name"), QStringLiteral("Product launch"))});
    if (!project)
        return;
    const QString launch = project->value(QStringLiteral("id")).toString();
    // A date without a time, four days ahead in UTC, so the podcast task is still to come when the
    // demo is seeded.
    const QString due = b.now().addDays(4).toUTC().date().toString(Qt::ISODate);

    // This week: the press plan and a pricing check, 90 and 40 minutes ago, or in the same order
    // since this week began if it began less than that ago (on this machine's clock and zone,
    // which are the app's beside it), so the week is never empty just after its Monday midnight.
    const QDateTime local = b.now().toLocalTime();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the offset is 0 to -6 days: on a
    // Wednesday 1 - 3 = -2 leads back to Monday. Passing the local zone makes this local midnight.
    const QDateTime weekBegan(local.date().addDays(1 - local.date().dayOfWeek()), QTime(0, 0), local.timeZone());
    // Whole minutes since that midnight; the division drops a started minute.
    const qint64 sinceWeekBegan = weekBegan.secsTo(local) / 60;
    // Up to 91 minutes into the week, the ages are scaled down to fit. At 46 minutes, 90 becomes
    // 90 * 45 / 91 = 44 and 40 becomes 19: both inside the week, the review still the older. In
    // the first two minutes both become 0, meaning now. The multiplication must come first, since
    // 45 / 91 alone is 0 in integers. std::max names its type because its two arguments differ in
    // type.
    const auto thisWeek = [sinceWeekBegan](qint64 minutesAgo) {
        return sinceWeekBegan > 91 ? minutesAgo : minutesAgo * std::max<qint64>(sinceWeekBegan - 1, 0) / 91;
    };
    // The richest sample: four points, a change and two actions. The points are not in transcript
    // order, so the quotes matter: they are 1, 0, 2 and 3. The first action has an owner and an
    // exact date, the second has neither and carries only the due text "next sprint", which
    // exercises the optional keys of action(). The change and both actions rest on the last
    // transcript line.
    addMeeting(b, me, launch, QStringLiteral("Press plan review"), thisWeek(90),
               QStringLiteral("Speaker 1: The embargo lifts on Tuesday at nine.\n"
                              "Speaker 2: I sent the kit to the four outlets we picked.\n"
                              "Speaker 1: We still don't know if the video is ready in time.\n"
                              "Speaker 2: Let's look at a podcast instead of the second interview."),
               QJsonObject{
                   {QStringLiteral("progress"),
                    QJsonArray{point("completed", QStringLiteral("Completed: Press kit sent to four outlets"), 1),
                               point("established", QStringLiteral("Set the embargo for Tuesday at nine"), 0),
                               point("unresolved", QStringLiteral("Unresolved: Is the launch video ready in time?"), 2),
                               point("none", QStringLiteral("Small talk about the office move"), 3)}},
                   {QStringLiteral("changes"),
                    QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("scope")},
                                           {QStringLiteral("before"), QStringLiteral("Two press interviews")},
                                           {QStringLiteral("after"), QStringLiteral("One interview and a podcast")},
                                           {QStringLiteral("why"), QStringLiteral("The second outlet asked for audio.")},
                                           {QStringLiteral("quote"), 3}}}},
                   {QStringLiteral("next"),
                    QJsonArray{action("task", QStringLiteral("Confirm the podcast slot"), QStringLiteral("Priya"), due, {}, false, 3),
                               action("explore", QStringLiteral("a short teaser for social"), {}, {}, QStringLiteral("next sprint"), false, 3)}}});
    // Later than the press plan, with points only: "changes" and "next" are absent here, not empty
    // arrays, so a reader must cope with both keys missing.
    addMeeting(b, me, launch, QStringLiteral("Pricing check-in"), thisWeek(40),
               QStringLiteral("Speaker 1: The annual plan keeps its discount.\n"
                              "Speaker 2: Support found that teams ask about moving data first."),
               QJsonObject{{QStringLiteral("progress"),
                            QJsonArray{point("resolved", QStringLiteral("Annual discount stays at 20 percent"), 0),
                                       point("finding", QStringLiteral("Teams ask about moving their data first"), 1)}}});

    // Last week: the beta wrap-up.
    addMeeting(b, me, launch, QStringLiteral("Beta wrap-up"), 60 * 24 * 7,
               QStringLiteral("Speaker 1: Forty teams finished the beta.\n"
                              "Speaker 2: Single sign-on blocks two of the larger teams.\n"
                              "Speaker 1: The FAQ goes out before the launch."),
               QJsonObject{{QStringLiteral("progress"),
                            QJsonArray{point("completed", QStringLiteral("Completed: Beta closed with forty teams"), 0),
                                       point("blocker", QStringLiteral("Single sign-on blocks two large teams"), 1)}},
                           {QStringLiteral("next"),
                            QJsonArray{action("task", QStringLiteral("Write the launch FAQ"), QStringLiteral("Priya"), {},
                                              QStringLiteral("before launch"), true, 2)}}});

    // Two weeks ago: planning, and a meeting that could not be read.
    addMeeting(b, me, launch, QStringLiteral("Launch planning"), 60 * 24 * 14,
               QStringLiteral("Speaker 1: We launch in the first week of June.\n"
                              "Speaker 2: Marketing owns the announcement."),
               QJsonObject{{QStringLiteral("progress"),
                            QJsonArray{point("established", QStringLiteral("launch week is the first week of June"), 0),
                                       point("finding", QStringLiteral("Marketing owns the announcement"), 1)}}});
    // The only meeting whose id is kept, as the workspace row below refers to it. It is set 120
    // minutes before "Launch planning", and the empty last argument leaves it without weekly
    // progress.
    const QString unread = addMeeting(b, me, launch, QStringLiteral("Vendor call"), 60 * 24 * 14 + 120,
                                      QStringLiteral("Speaker 1: The print order needs two weeks."), {});

    // The row uses the project's own id, which ties the workspace to its project. It comes after
    // the meetings because "failed" holds the id that "Vendor call" received on insertion; a title
    // or a fresh id there would match no session.
    b.state().table(QStringLiteral("tovrin_project_workspaces")).insert(QJsonObject{
        {QStringLiteral("id"), launch},
        {QStringLiteral("revision"), 3},
        {QStringLiteral("updatingReads"), 0},
        {QStringLiteral("failed"), QJsonArray{unread}},
        {QStringLiteral("meetings"), QString()},
    });
}

} // namespace

// Constructed at program start; the lambda puts seed() on the backend's list of seeders without
// running it. The seeder name differs from those of the other demo sources, while the variable
// name can repeat because it is static.
static RouteRegistration reg("demo-projectweeks", [](LocalBackend &b) { b.addSeeder(QStringLiteral("projectweeks"), seed); });
