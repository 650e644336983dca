// Demo data for the discussion threads: a two-day conversation with a mention on the meeting the
// demo account shares with the teammate, and the thread of the demo account's project with the
// teammate in it, which mentions that meeting (made one of the project's meetings here).
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonObject>
#include <QUuid>

namespace {

// Appends one message to the thread named by the key `thread`. The time is converted to UTC and
// written with milliseconds, so the timestamps share one format and their text order is also their
// time order. `name` is stored with the message, not looked up from the author's id.
void addMessage(LocalBackend &b, const QString &thread, const QJsonObject &author, const QString &name, qint64 minutesAgo,
                const QString &body)
{
    b.state().table(QStringLiteral("tovrin_discussion_messages")).insert(QJsonObject{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("thread"), thread},
        {QStringLiteral("authorUserId"), author.value(QStringLiteral("id"))},
        {QStringLiteral("authorName"), name},
        {QStringLiteral("body"), body},
        {QStringLiteral("createdAt"), b.now().toUTC().addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs)},
    });
}

// Builds on data that is already there: the teammate's account, the "Weekly product sync" session
// and the "Website relaunch" project. It creates none of them and returns at the first one
// missing. The session's messages are written before the project is looked up, so they remain if
// only the project is absent.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const auto teammate = b.accounts().byEmail(QStringLiteral("sam@example.com"));
    if (!teammate)
        return;
    const QJsonObject sam = Accounts::publicUser(*teammate);
    const QString samId = sam.value(QStringLiteral("id")).toString();
    const QString myName = QStringLiteral("Demo User");
    const QString samName = QStringLiteral("Sam Rivera");

    Table &sessions = b.state().table(QStringLiteral("tovrin_sessions"));
    std::optional<QJsonObject> sync;
    // There is no break, so if several sessions have this title the last one selected is used. The
    // title comes from `data`; the project loop below reads the `name` column instead.
    for (const QJsonObject &row : sessions.select({{Condition::eq(QStringLiteral("user_id"), me)}, {}})) {
        if (row.value(QStringLiteral("data")).toObject().value(QStringLiteral("title")).toString()
            == QLatin1String("Weekly product sync"))
            sync = row;
    }
    if (!sync)
        return;
    const QString syncId = sync->value(QStringLiteral("id")).toString();

    // The key is the kind, the owner's id and the session's id, joined by colons. The owner is
    // part of it, so messages by both authors must use the demo account's id here.
    const QString session = QStringLiteral("session:") + me + QLatin1Char(':') + syncId;
    const qint64 day = 24 * 60;
    // `day` is 1440 minutes, so this message is 1625 minutes old, or 27 hours and 5 minutes. The
    // first three fall a day before the last two, which are 50 and 12 minutes old.
    addMessage(b, session, sam, samName, day + 185, QStringLiteral("Do we still ship the pricing page this sprint?"));
    // A mention is written into the body as "@[label](kind:id)". It must hold the real id, which
    // is why the text is put together at run time; the kinds used here are `user` and `meeting`.
    addMessage(b, session, account, myName, day + 183,
               QStringLiteral("@[Sam Rivera](user:") + samId + QStringLiteral(") yes, if legal signs off by Thursday."));
    addMessage(b, session, sam, samName, day + 182, QStringLiteral("Great, I'll ask them today."));
    addMessage(b, session, sam, samName, 50, QStringLiteral("Legal signed off. The launch note is in the project thread."));
    addMessage(b, session, account, myName, 12, QStringLiteral("Thanks! I'll share the recap after the sync."));

    std::optional<QJsonObject> project;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_projects"))
                                      .select({{Condition::eq(QStringLiteral("user_id"), me)}, {}})) {
        if (row.value(QStringLiteral("name")).toString() == QLatin1String("Website relaunch"))
            project = row;
    }
    if (!project)
        return;
    const QString projectId = project->value(QStringLiteral("id")).toString();
    // Starts from the session's existing `data` and adds one key. The update passes the whole
    // object as the new value of that column, so leaving out the old content would drop the title
    // and transcript.
    QJsonObject data = sync->value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("projectId"), projectId);
    sessions.update({Condition::eq(QStringLiteral("id"), syncId)}, QJsonObject{{QStringLiteral("data"), data}});

    // Same pattern as the session's key, with the project's owner and id. The link between meeting
    // and project is stored first, so the meeting mentioned below already belongs to the project.
    const QString thread = QStringLiteral("project:") + me + QLatin1Char(':') + projectId;
    addMessage(b, thread, sam, samName, 180, QStringLiteral("The draft launch plan is in the project files."));
    addMessage(b, thread, account, myName, 178,
               QStringLiteral("@[Weekly product sync](meeting:") + syncId
                   + QStringLiteral(") settled the pricing page; the decisions are there."));
    addMessage(b, thread, sam, samName, 30,
               QStringLiteral("@[Demo User](user:") + me + QStringLiteral(") can you confirm the May date?"));
}

} // namespace

// Makes `seed` available under the name "threads"; it finds its project only if the sidebar
// seeder's data is in place by the time it runs.
static RouteRegistration reg("demo-threads", [](LocalBackend &b) { b.addSeeder(QStringLiteral("threads"), seed); });
