// Per-account endpoints: seen sessions, sidebar pins, needs-attention and deadline tasks, the
// notification inbox with its settings and push devices, calendar meetings and their sync, and
// lecture notes jobs. Changes are announced on the account's live stream.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QJsonArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

namespace {

// The event holds only a type and a time, so a listener has to fetch the changed data itself.
// Handlers that change data therefore call this after storing the change: sent earlier, the
// listener could read the old state.
void announce(LocalBackend &b, const QString &userId, const QString &type)
{
    b.publish(QStringLiteral("account:") + userId,
              QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("at"), b.now().toMSecsSinceEpoch()}});
}

// Each account has one document per name, under a key joined with a dash: name "seen" and user
// "u1" give "seen-u1". Reading and writing must build the key the same way, so both go through
// this pair of helpers.
QJsonObject accountDocument(LocalBackend &b, const QString &name, const QString &userId)
{
    return b.state().document(name + QLatin1Char('-') + userId);
}

void setAccountDocument(LocalBackend &b, const QString &name, const QString &userId, const QJsonObject &doc)
{
    b.state().setDocument(name + QLatin1Char('-') + userId, doc);
}

int unreadCount(LocalBackend &b, const QString &userId)
{
    return b.state().table(QStringLiteral("tovrin_notifications"))
        .count({Condition::eq(QStringLiteral("user_id"), userId), Condition{QStringLiteral("readAt"), Condition::Is, QJsonValue(QJsonValue::Null)}});
}

// The row is taken by value, so dropping the owner column alters only the reply and leaves the
// caller's row as it was.
QJsonObject publicRow(QJsonObject row)
{
    row.remove(QStringLiteral("user_id"));
    return row;
}

// Id and owner are matched in one lookup, so an unknown session and a session of another account
// give the same false. A caller that must let recipients in asks mayReadSharedSession next.
bool ownsSession(LocalBackend &b, const QString &userId, const QString &sessionId)
{
    return b.state().table(QStringLiteral("tovrin_sessions"))
        .findOne({Condition::eq(QStringLiteral("id"), sessionId), Condition::eq(QStringLiteral("user_id"), userId)})
        .has_value();
}

// The session is shared with this address and the recipient has not removed it.
bool mayReadSharedSession(LocalBackend &b, const QString &email, const QString &sessionId)
{
    // An account without an address must stop here, or it would match a share whose invited_email
    // is empty.
    if (email.isEmpty())
        return false;
    const auto share = b.state().table(QStringLiteral("tovrin_session_shares"))
                           .findOne({Condition::eq(QStringLiteral("session_id"), sessionId),
                                     Condition::eq(QStringLiteral("invited_email"), email.toLower())});
    // A recipient's removal is a flag on the share row and not a deletion, so finding the row is
    // not enough. A row without the flag reads as false and still grants access.
    return share && !share->value(QStringLiteral("removed_by_recipient")).toBool();
}

// A tovrin_tasks row is named by its id and its owner.
const QStringList taskKey{QStringLiteral("id"), QStringLiteral("user_id")};

// Tells the caller's row from a row of the same id held by someone else, while tasks.find(id)
// looks at the id alone. The attention-task handlers compare the two results to choose between
// creating, changing and refusing.
std::optional<QJsonObject> ownTask(const Table &tasks, const QString &id, const QString &userId)
{
    return tasks.findOne({Condition::eq(QStringLiteral("id"), id), Condition::eq(QStringLiteral("user_id"), userId)});
}

} // namespace

// The tovrin_tasks row of a task object sent by the app: the columns the readers use, the object
// itself under "data". A row saved again keeps its creation time.
QJsonObject taskRow(LocalBackend &b, const QString &userId, QJsonObject task, const std::optional<QJsonObject> &existing)
{
    // One timestamp serves both updatedAt inside the object and the updated_at column, so the two
    // cannot differ within a save. The object is a by-value copy, and the caller's task keeps its
    // old updatedAt.
    const QString now = b.nowText();
    task.insert(QStringLiteral("updatedAt"), now);
    const QString projectId = task.value(QStringLiteral("projectId")).toString();
    // The creation time comes from the first source that has one: the stored row, then the
    // createdAt sent with the task, then now. A stored "2025-01-05" thus wins over a sent
    // "2025-02-01", so a client cannot shift it on a later save.
    QString created = existing ? existing->value(QStringLiteral("created_at")).toString() : QString();
    if (created.isEmpty())
        created = task.value(QStringLiteral("createdAt")).toString();
    if (created.isEmpty())
        created = now;
    // Only the columns are normalised: a title of " Essay " becomes "Essay" in the title column
    // while data keeps the spaces, and an empty projectId or dueAt becomes null so that a missing
    // value has one form. A dueAt that is not a string also reads as empty here and gives null.
    return QJsonObject{
        {QStringLiteral("id"), task.value(QStringLiteral("id"))},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("project_id"), projectId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(projectId)},
        {QStringLiteral("title"), task.value(QStringLiteral("title")).toString().trimmed()},
        {QStringLiteral("status"), task.value(QStringLiteral("status")).toString()},
        {QStringLiteral("due_at"), task.value(QStringLiteral("dueAt")).toString().isEmpty()
                                       ? QJsonValue(QJsonValue::Null) : task.value(QStringLiteral("dueAt"))},
        {QStringLiteral("source"), task.value(QStringLiteral("source")).toString()},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), now},
        {QStringLiteral("data"), task},
    };
}

// The handlers outlive this function, and [&b] still holds then because b is itself a reference to
// the backend, which must live as long as its routes. Handlers wrapped in signedIn rely on
// req.userId and req.userEmail for the caller's identity and do not take an owner from the body.
static RouteRegistration reg("account", [](LocalBackend &b) {
    // A few inbox items for the demo account: two unread, one read.
    b.addSeeder(QStringLiteral("notifications"), [](LocalBackend &b, const QJsonObject &account) {
        // Times are counted back from the backend's clock, so the items keep their relative age
        // whenever the seed runs: at(60 * 24 * 3) is 4320 minutes, three days ago, and the readAt
        // of that item lies one day later.
        const auto at = [&b](int minutesAgo) {
            return b.now().addSecs(-60 * minutesAgo).toUTC().toString(Qt::ISODate);
        };
        const QString owner = account.value(QStringLiteral("id")).toString();
        Table &notes = b.state().table(QStringLiteral("tovrin_notifications"));
        notes.insertMany({
            QJsonObject{{QStringLiteral("id"), QStringLiteral("demo-note-soon")}, {QStringLiteral("user_id"), owner},
                        {QStringLiteral("kind"), QStringLiteral("calendar")},
                        {QStringLiteral("title"), QStringLiteral("Weekly sync starts in 5 minutes")},
                        {QStringLiteral("body"), QStringLiteral("Weekly sync")},
                        {QStringLiteral("link"), QStringLiteral("tovrin://open?page=record")},
                        {QStringLiteral("createdAt"), at(2)}, {QStringLiteral("readAt"), QJsonValue::Null}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("demo-note-notes")}, {QStringLiteral("user_id"), owner},
                        {QStringLiteral("kind"), QStringLiteral("recordings")},
                        {QStringLiteral("title"), QStringLiteral("Notes are ready")},
                        {QStringLiteral("body"), QStringLiteral("Your recording has notes and decisions.")},
                        {QStringLiteral("link"), QStringLiteral("tovrin://open")},
                        {QStringLiteral("createdAt"), at(40)}, {QStringLiteral("readAt"), QJsonValue::Null}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("demo-note-welcome")}, {QStringLiteral("user_id"), owner},
                        {QStringLiteral("kind"), QStringLiteral("collaboration")},
                        {QStringLiteral("title"), QStringLiteral("Welcome to Tovrin")},
                        {QStringLiteral("body"), QString()}, {QStringLiteral("link"), QString()},
                        {QStringLiteral("createdAt"), at(60 * 24 * 3)}, {QStringLiteral("readAt"), at(60 * 24 * 2)}},
        });
    });

    // ---- Seen sessions and pins ----
    b.route("*", QStringLiteral("/api/account/session-seen"), b.signedIn([&b](Request &req) {
        QJsonObject doc = accountDocument(b, QStringLiteral("seen"), req.userId);
        QJsonArray ids = doc.value(QStringLiteral("ids")).toArray();
        // A POST merges and never removes: stored ["a"] with sent ["a", "b", "", 7] becomes ["a",
        // "b"], since repeats, empty strings and values that are not strings are passed over. Both
        // methods answer with the whole list, so the client also sees ids stored by earlier
        // requests.
        if (req.method == "POST") {
            for (const QJsonValue &id : req.json().value(QStringLiteral("ids")).toArray()) {
                if (id.isString() && !id.toString().isEmpty() && !ids.contains(id))
                    ids.append(id);
            }
            doc.insert(QStringLiteral("ids"), ids);
            setAccountDocument(b, QStringLiteral("seen"), req.userId, doc);
            announce(b, req.userId, QStringLiteral("session-seen"));
        } else if (req.method != "GET") {
            return Reply::error(405, QStringLiteral("Method not allowed."));
        }
        return Reply::json(QJsonObject{{QStringLiteral("ids"), ids}});
    }));

    b.route("*", QStringLiteral("/api/account/pins"), b.signedIn([&b](Request &req) {
        // The document maps a pin id to the time it was pinned. Pinning again renews that time,
        // removing an id that is not there changes nothing, and a body without "pinned" reads as
        // false and unpins.
        QJsonObject doc = accountDocument(b, QStringLiteral("pins"), req.userId);
        if (req.method == "POST") {
            const QJsonObject body = req.json();
            const QString id = body.value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                return Reply::error(400, QStringLiteral("Pin id is missing."));
            if (body.value(QStringLiteral("pinned")).toBool())
                doc.insert(id, b.nowText());
            else
                doc.remove(id);
            setAccountDocument(b, QStringLiteral("pins"), req.userId, doc);
            announce(b, req.userId, QStringLiteral("pins"));
        } else if (req.method != "GET") {
            return Reply::error(405, QStringLiteral("Method not allowed."));
        }
        return Reply::json(QJsonObject{{QStringLiteral("pins"), doc}});
    }));

    // ---- Tasks ----
    // Attention tasks are rows of tovrin_tasks (the task object under "data"), so the cloud rows
    // read returns them. A task row is named by its id and its owner: two accounts may hold rows
    // under one id (a deadline of a shared session saved by both), and each changes or deletes
    // only its own. A new task under an id only someone else holds is refused.
    b.route("POST", QStringLiteral("/api/attention-task"), b.signedIn([&b](Request &req) {
        QJsonObject task = req.json().value(QStringLiteral("task")).toObject();
        if (task.value(QStringLiteral("title")).toString().trimmed().isEmpty())
            return Reply::error(400, QStringLiteral("Task title is required."));
        // The id must be settled before the owner lookup and the row are made, as both use it. A
        // task sent without one gets a random id and so becomes a new task.
        if (task.value(QStringLiteral("id")).toString().isEmpty())
            task.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        Table &tasks = b.state().table(QStringLiteral("tovrin_tasks"));
        const QString id = task.value(QStringLiteral("id")).toString();
        const auto existing = ownTask(tasks, id, req.userId);
        // existing covers the caller's row only, find(id) a row of any owner. With "t1" held by
        // user A alone, B's save stops here; if B already holds a "t1" too, existing is set and
        // the save goes on to B's own row.
        if (!existing && tasks.find(id))
            return Reply::error(403, QStringLiteral("Only the owner can change this task."));
        const QJsonObject row = taskRow(b, req.userId, task, existing);
        if (const auto verdict = RowRules::mayLink(b, tasks.name(), row, existing, {req.userId, req.userEmail});
            !verdict.allowed())
            return Reply::error(verdict.status, verdict.message);
        return Reply::json(QJsonObject{{QStringLiteral("task"), tasks.upsert(row, taskKey)}});
    }));

    b.route("DELETE", QStringLiteral("/api/attention-task"), b.signedIn([&b](Request &req) {
        const QString id = req.json().value(QStringLiteral("taskId")).toString().trimmed();
        Table &tasks = b.state().table(QStringLiteral("tovrin_tasks"));
        // The order of the checks picks the answer: 404 when nobody holds the id, 403 when only
        // other accounts do. The removal then repeats the owner condition, because the id alone
        // would also take rows of others under that id.
        if (id.isEmpty() || !tasks.find(id))
            return Reply::error(404, QStringLiteral("Task not found."));
        if (!ownTask(tasks, id, req.userId))
            return Reply::error(403, QStringLiteral("Only the owner can delete this task."));
        tasks.remove({Condition::eq(QStringLiteral("id"), id), Condition::eq(QStringLiteral("user_id"), req.userId)});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    // Deadline tasks of a session are tovrin_tasks rows of the user who saved them: a task saved
    // from the same deadline text by someone the session is shared with is that person's own row
    // and never touches the owner's. Anyone who can see the session saves; only its owner ticks.
    b.route("POST", QStringLiteral("/api/session-deadline-task"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString sessionId = body.value(QStringLiteral("sessionId")).toString().trimmed();
        if (sessionId.isEmpty())
            return Reply::error(400, QStringLiteral("Session id is missing."));
        const bool owner = ownsSession(b, req.userId, sessionId);
        if (!owner && !mayReadSharedSession(b, req.userEmail, sessionId))
            return Reply::error(404, QStringLiteral("Session not found."));
        const bool statusChange = body.value(QStringLiteral("statusChange")).toBool();
        if (statusChange && !owner)
            return Reply::error(403, QStringLiteral("Only the owner can tick this session's deadlines."));
        QJsonObject task = body.value(QStringLiteral("task")).toObject();
        if (task.value(QStringLiteral("title")).toString().trimmed().isEmpty())
            return Reply::error(400, QStringLiteral("Deadline title is required."));
        if (task.value(QStringLiteral("id")).toString().isEmpty())
            task.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Taken from the checked sessionId and written over whatever the task object carries, so a
        // task cannot be filed under a session whose access was not tested above.
        task.insert(QStringLiteral("sourceSessionId"), sessionId);
        const bool done = task.value(QStringLiteral("status")).toString() == QLatin1String("done");
        // Only a tick or untick touches completedAt: "done" sets it to now, any other status
        // clears it to an empty string. A plain save keeps the value the client sent.
        if (statusChange)
            task.insert(QStringLiteral("completedAt"), done ? b.nowText() : QString());
        Table &tasks = b.state().table(QStringLiteral("tovrin_tasks"));
        const QString id = task.value(QStringLiteral("id")).toString();
        // An id held by another account is no reason to refuse here, unlike in attention-task:
        // existing stays empty and the upsert, keyed on id and owner, adds a separate row for this
        // user.
        const auto existing = ownTask(tasks, id, req.userId);
        const QJsonObject row = taskRow(b, req.userId, task, existing);
        if (const auto verdict = RowRules::mayLink(b, tasks.name(), row, existing, {req.userId, req.userEmail});
            !verdict.allowed())
            return Reply::error(verdict.status, verdict.message);
        tasks.upsert(row, taskKey);
        return Reply::json(QJsonObject{{QStringLiteral("task"), publicRow(row)}});
    }));

    // ---- Notifications ----
    b.route("GET", QStringLiteral("/api/notifications"), b.signedIn([&b](Request &req) {
        // Text that is not a number reads as 0 and is raised to 1, so limit=abc returns at most
        // one item, limit=500 at most 200, and no limit means 50. The unread figure below covers
        // the whole inbox, not just the items returned.
        int limit = req.hasQueryValue(QStringLiteral("limit")) ? req.queryValue(QStringLiteral("limit")).toInt() : 50;
        limit = qBound(1, limit, 200);
        QJsonArray items;
        for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_notifications"))
                                          .select({{Condition::eq(QStringLiteral("user_id"), req.userId)},
                                                   {Order{QStringLiteral("createdAt"), true}}, limit}))
            items.append(publicRow(row));
        return Reply::json(QJsonObject{{QStringLiteral("notifications"), items}, {QStringLiteral("unread"), unreadCount(b, req.userId)}});
    }));

    b.route("POST", QStringLiteral("/api/notifications/read"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        // The readAt condition limits the update to unread rows, so marking an item twice keeps
        // the time it was first read. With "all" no id condition is added and "ids" is ignored.
        QList<Condition> where = {Condition::eq(QStringLiteral("user_id"), req.userId),
                                  Condition{QStringLiteral("readAt"), Condition::Is, QJsonValue(QJsonValue::Null)}};
        if (!body.value(QStringLiteral("all")).toBool())
            where.append(Condition{QStringLiteral("id"), Condition::In, body.value(QStringLiteral("ids")).toArray()});
        b.state().table(QStringLiteral("tovrin_notifications")).update(where, QJsonObject{{QStringLiteral("readAt"), b.nowText()}});
        announce(b, req.userId, QStringLiteral("notifications"));
        return Reply::json(QJsonObject{{QStringLiteral("unread"), unreadCount(b, req.userId)}});
    }));

    b.route("POST", QStringLiteral("/api/notifications/remove"), b.signedIn([&b](Request &req) {
        b.state().table(QStringLiteral("tovrin_notifications"))
            .remove({Condition::eq(QStringLiteral("user_id"), req.userId),
                     Condition{QStringLiteral("id"), Condition::In, req.json().value(QStringLiteral("ids")).toArray()}});
        announce(b, req.userId, QStringLiteral("notifications"));
        return Reply::json(QJsonObject{{QStringLiteral("unread"), unreadCount(b, req.userId)}});
    }));

    b.route("*", QStringLiteral("/api/notifications/settings"), b.signedIn([&b](Request &req) {
        QJsonObject prefs = accountDocument(b, QStringLiteral("notification-prefs"), req.userId);
        if (req.method == "POST") {
            // Merges one channel at a time, so a client can send just the switch that changed.
            // Stored {"calendar": {"push": true}} with sent {"calendar": {"email": false, "push":
            // "x"}} gives push true and email false: a value that is not a boolean is passed over,
            // and kinds not sent keep their channels.
            const QJsonObject change = req.json().value(QStringLiteral("prefs")).toObject();
            for (auto kind = change.begin(); kind != change.end(); ++kind) {
                QJsonObject channels = prefs.value(kind.key()).toObject();
                const QJsonObject given = kind.value().toObject();
                for (auto channel = given.begin(); channel != given.end(); ++channel) {
                    if (channel.value().isBool())
                        channels.insert(channel.key(), channel.value());
                }
                prefs.insert(kind.key(), channels);
            }
            setAccountDocument(b, QStringLiteral("notification-prefs"), req.userId, prefs);
        }
        return Reply::json(QJsonObject{{QStringLiteral("prefs"), prefs}});
    }));

    b.route("*", QStringLiteral("/api/notifications/devices"), b.signedIn([&b](Request &req) {
        const QString token = req.json().value(QStringLiteral("token")).toString();
        if (token.isEmpty())
            return Reply::error(400, QStringLiteral("Device token is missing."));
        Table &devices = b.state().table(QStringLiteral("tovrin_push_devices"));
        if (req.method == "DELETE") {
            devices.remove({Condition::eq(QStringLiteral("token"), token), Condition::eq(QStringLiteral("user_id"), req.userId)});
        } else if (req.method == "POST") {
            QJsonObject row = req.json();
            // Set after the body is copied, so a user_id sent by the client is overwritten. The
            // upsert matches on the token alone, so a device that registers under a second account
            // keeps one row, now with that account as owner.
            row.insert(QStringLiteral("user_id"), req.userId);
            devices.upsert(row, {QStringLiteral("token")});
        } else {
            return Reply::error(405, QStringLiteral("Method not allowed."));
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    // ---- Meetings ----
    b.route("GET", QStringLiteral("/api/meetings"), b.signedIn([&b](Request &req) {
        QJsonArray meetings;
        for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_meetings"))
                                          .select({{Condition::eq(QStringLiteral("user_id"), req.userId)},
                                                   {Order{QStringLiteral("starts_at")}}}))
            meetings.append(row);
        return Reply::json(QJsonObject{{QStringLiteral("meetings"), meetings}});
    }));

    // No provider is contacted here: the reply lists the stored connections and, on request, the
    // stored meetings. A connection without an error value gives an entry with just the provider,
    // as QJsonObject drops a key whose value is undefined.
    b.route("POST", QStringLiteral("/api/calendar/sync"), b.signedIn([&b](Request &req) {
        QJsonArray providers;
        for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_calendar_connections"))
                                          .select({{Condition::eq(QStringLiteral("user_id"), req.userId)}}))
            providers.append(QJsonObject{{QStringLiteral("provider"), row.value(QStringLiteral("provider"))},
                                         {QStringLiteral("error"), row.value(QStringLiteral("error"))}});
        QJsonObject reply{{QStringLiteral("providers"), providers}};
        if (req.json().value(QStringLiteral("includeMeetings")).toBool()) {
            QJsonArray meetings;
            for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_meetings"))
                                              .select({{Condition::eq(QStringLiteral("user_id"), req.userId)},
                                                       {Order{QStringLiteral("starts_at")}}}))
                meetings.append(row);
            reply.insert(QStringLiteral("meetings"), meetings);
        }
        announce(b, req.userId, QStringLiteral("meetings"));
        return Reply::json(reply);
    }));

});
