// Demo data of the home screen's needs-attention list: personal tasks due later today with a
// time, in a few days and without a date, a deadline from a session and one from a project, all
// as tovrin_tasks rows of the demo account.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QUuid>

QJsonObject taskRow(LocalBackend &b, const QString &userId, QJsonObject task, const std::optional<QJsonObject> &existing);

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The newest row of `table` that the account owns, if any.
std::optional<QJsonObject> newestOwned(LocalBackend &b, const QString &table, const QString &owner)
{
    const QList<QJsonObject> rows = b.state().table(table).select(
        {{Condition::eq(QStringLiteral("user_id"), owner)}, {Order{QStringLiteral("created_at"), true, std::nullopt}}, 1});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString email = account.value(QStringLiteral("email")).toString().toLower();
    const QDateTime now = b.now().toLocalTime();
    const auto dayKey = [](const QDateTime &at) { return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")); };
    const auto instant = [](const QDateTime &at) { return at.toUTC().toString(Qt::ISODate); };

    const auto add = [&](const QString &title, const QJsonObject &fields) {
        QJsonObject task{{QStringLiteral("id"), QStringLiteral("attention-task-") + newId()},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("status"), QStringLiteral("open")},
                         {QStringLiteral("assignedMember"), QStringLiteral("You")},
                         {QStringLiteral("ownerUserId"), me},
                         {QStringLiteral("assignedUserId"), me},
                         {QStringLiteral("assignedEmail"), email},
                         {QStringLiteral("createdByUserId"), me},
                         {QStringLiteral("createdByEmail"), email},
                         {QStringLiteral("source"), QStringLiteral("attention-manual")},
                         {QStringLiteral("createdAt"), b.nowText()}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            task.insert(it.key(), it.value());
        b.state().table(QStringLiteral("tovrin_tasks")).insert(taskRow(b, me, task, std::nullopt));
    };

    // Later today, at a whole quarter hour (and never at 17:00, which reads as a made-up time).
    QDateTime later = now.addSecs(90 * 60);
    later.setTime(QTime(later.time().hour(), later.time().minute() / 15 * 15));
    if (later.time().hour() == 17 && later.time().minute() == 0)
        later = later.addSecs(15 * 60);
    if (later.date() != now.date())
        later = now.addSecs(5 * 60);
    add(QStringLiteral("Call the bank about the card"),
        {{QStringLiteral("dueAt"), instant(later)}, {QStringLiteral("dueDate"), dayKey(later)},
         {QStringLiteral("duePrecision"), QStringLiteral("datetime")}});
    add(QStringLiteral("Renew the parking permit"),
        {{QStringLiteral("dueDate"), dayKey(now.addDays(3))}, {QStringLiteral("duePrecision"), QStringLiteral("date")}});
    add(QStringLiteral("Book a dentist appointment"), {});

    if (const auto session = newestOwned(b, QStringLiteral("tovrin_sessions"), me)) {
        const QString sessionId = session->value(QStringLiteral("id")).toString();
        add(QStringLiteral("Send the follow-up notes"),
            {{QStringLiteral("source"), QStringLiteral("manual")},
             {QStringLiteral("sourceSessionId"), sessionId},
             {QStringLiteral("sourceSessionTitle"), session->value(QStringLiteral("title"))},
             {QStringLiteral("dueDate"), dayKey(now.addDays(1))},
             {QStringLiteral("duePrecision"), QStringLiteral("date")}});
    }
    if (const auto project = newestOwned(b, QStringLiteral("tovrin_projects"), me)) {
        QDateTime due = now.addDays(5);
        due.setTime(QTime(10, 30));
        add(QStringLiteral("Review the launch checklist"),
            {{QStringLiteral("source"), QStringLiteral("member-manual")},
             {QStringLiteral("projectId"), project->value(QStringLiteral("id"))},
             {QStringLiteral("dueAt"), instant(due)},
             {QStringLiteral("dueDate"), dayKey(due)},
             {QStringLiteral("duePrecision"), QStringLiteral("datetime")}});
    }
}

} // namespace

// Named after the sessions and sidebar seeds so that it runs after them and finds their rows.
static RouteRegistration reg("demo-tasks", [](LocalBackend &b) { b.addSeeder(QStringLiteral("attention"), seed); });
