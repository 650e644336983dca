// What the account channel hears besides the routes' own notices: a line readers skip on every
// open stream, well inside the client's 75-second inactivity time-out; "changed" to everyone a
// project concerns when a project or its members are written; "notifications" when an inbox
// item arrives; "handoffs" when asks between teammates change. Also the project writes of the
// create flow ("/api/project-sync-rows").
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QTimer>
#include <memory>

namespace {

QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// Announcements gathered during one request go out once each, after it.
struct Announcer
{
    LocalBackend *backend = nullptr;
    QSet<QPair<QString, QString>> pending;

    void add(const QString &userId, const QString &type)
    {
        if (userId.isEmpty())
            return;
        if (pending.isEmpty())
            QTimer::singleShot(0, backend, [this] { flush(); });
        pending.insert({userId, type});
    }
    void flush()
    {
        const auto sending = std::exchange(pending, {});
        for (const auto &[userId, type] : sending)
            backend->publish(QStringLiteral("account:") + userId,
                             QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("at"), backend->now().toMSecsSinceEpoch()}});
    }
};

// The account ids a project concerns: its owner and every member that names an account.
QSet<QString> peopleOfProject(LocalBackend &b, const QString &projectId, const QString &owner)
{
    QSet<QString> people{owner};
    for (const QJsonObject &member : b.state().table(QStringLiteral("tovrin_project_members")).rows()) {
        if (text(member, "project_id") != projectId)
            continue;
        QString id = text(member, "member_user_id");
        if (id.isEmpty() && !text(member, "email").isEmpty()) {
            if (const auto account = b.accounts().byEmail(text(member, "email").trimmed().toLower()))
                id = account->value(QStringLiteral("id")).toString();
        }
        people.insert(id);
    }
    people.remove(QString());
    return people;
}

QString ownerOf(LocalBackend &b, const QString &projectId)
{
    const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
    return project ? text(*project, "user_id") : QString();
}

// The rows of a table by id as last seen, to tell what a write changed.
using Snapshot = QHash<QString, QJsonObject>;

Snapshot snapshotOf(const QList<QJsonObject> &rows)
{
    Snapshot out;
    for (const QJsonObject &row : rows)
        out.insert(text(row, "id"), row);
    return out;
}

// The rows that were added, removed or changed between two snapshots (the newer copy when both exist).
QList<QJsonObject> differences(const Snapshot &before, const Snapshot &after)
{
    QList<QJsonObject> out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value())
            out.append(it.value());
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            out.append(it.value());
    }
    return out;
}

} // namespace

static RouteRegistration reg("live", [](LocalBackend &b) {
    bool ok = false;
    const int keepAliveMs = qEnvironmentVariableIntValue("TOVRIN_LOCALBACKEND_KEEPALIVE_MS", &ok);
    auto *keepAlive = new QTimer(&b);
    keepAlive->setInterval(ok && keepAliveMs > 0 ? keepAliveMs : 20'000);
    QObject::connect(keepAlive, &QTimer::timeout, &b, [&b] { b.keepStreamsAlive(); });
    keepAlive->start();

    auto announcer = std::make_shared<Announcer>();
    announcer->backend = &b;
    auto seen = std::make_shared<QHash<QString, Snapshot>>();
    const QStringList watched{QStringLiteral("tovrin_projects"), QStringLiteral("tovrin_project_members"),
                              QStringLiteral("tovrin_notifications"), QStringLiteral("tovrin_project_handoffs")};
    for (const QString &name : watched)
        seen->insert(name, snapshotOf(b.state().table(name).rows()));

    b.state().watchTables([&b, announcer, seen](const Table &table) {
        const QString name = table.name();
        if (!seen->contains(name))
            return;
        Snapshot now = snapshotOf(table.rows());
        const QList<QJsonObject> changed = differences(seen->value(name), now);
        const Snapshot before = seen->value(name);
        seen->insert(name, std::move(now));
        for (const QJsonObject &row : changed) {
            if (name == QLatin1String("tovrin_projects")) {
                // Members of a deleted project are read before their rows go, or by their own write.
                for (const QString &person : peopleOfProject(b, text(row, "id"), text(row, "user_id")))
                    announcer->add(person, QStringLiteral("changed"));
            } else if (name == QLatin1String("tovrin_project_members")) {
                const QString project = text(row, "project_id");
                for (const QString &person : peopleOfProject(b, project, ownerOf(b, project)))
                    announcer->add(person, QStringLiteral("changed"));
                QString member = text(row, "member_user_id");
                if (member.isEmpty() && !text(row, "email").isEmpty()) {
                    if (const auto account = b.accounts().byEmail(text(row, "email").trimmed().toLower()))
                        member = account->value(QStringLiteral("id")).toString();
                }
                announcer->add(member, QStringLiteral("changed"));
            } else if (name == QLatin1String("tovrin_notifications")) {
                if (!before.contains(text(row, "id")))
                    announcer->add(text(row, "user_id"), QStringLiteral("notifications"));
            } else {
                const QString project = text(row, "project_id");
                for (const QString &person : peopleOfProject(b, project, ownerOf(b, project)))
                    announcer->add(person, QStringLiteral("handoffs"));
            }
        }
    });

    // Creating (or rewriting) projects the caller owns: {"rows": [project rows]}.
    b.route("POST", QStringLiteral("/api/project-sync-rows"), b.signedIn([&b](Request &req) {
        const QJsonArray rows = req.json().value(QStringLiteral("rows")).toArray();
        Table &projects = b.state().table(QStringLiteral("tovrin_projects"));
        QList<QJsonObject> accepted;
        for (const QJsonValue &value : rows) {
            QJsonObject row = value.toObject();
            const QString id = text(row, "id").trimmed();
            if (id.isEmpty() || text(row, "name").trimmed().isEmpty())
                return Reply::error(400, QStringLiteral("Each project needs an id and a name."));
            if (const auto existing = projects.find(id); existing && text(*existing, "user_id") != req.userId)
                return Reply::error(403, QStringLiteral("Only the project owner can change this project."));
            // A row is always the caller's own: one written for another account is refused.
            if (!text(row, "user_id").trimmed().isEmpty() && text(row, "user_id").trimmed() != req.userId)
                return Reply::error(403, QStringLiteral("Project rows can only be written for your own account."));
            row.insert(QStringLiteral("user_id"), req.userId);
            accepted.append(row);
        }
        if (accepted.isEmpty())
            return Reply::error(400, QStringLiteral("No project rows were sent."));
        QJsonArray stored;
        for (const QJsonObject &row : std::as_const(accepted))
            stored.append(projects.upsert(row));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("rows"), stored}});
    }));
});
