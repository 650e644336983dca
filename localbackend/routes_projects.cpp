// The project tables in the rows read ("/api/cloud-rows"): the projects a user owns and those
// whose member rows name the user (by account id or e-mail) and are not removed, with the
// rows of the other project tables that belong to them. Sessions stay as the session routes
// serve them.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QJsonArray>
#include <QSet>

namespace {

bool memberIsRemoved(const QJsonObject &member)
{
    const QString status = member.value(QStringLiteral("status")).toString().trimmed().toLower();
    return status == QLatin1String("removed") || status == QLatin1String("revoked");
}

} // namespace

// The project's owner, or a member row naming the user with the admin role.
bool isProjectAdmin(LocalBackend &b, const QJsonObject &project, const QString &userId, const QString &userEmail)
{
    return RowRules::projectRole(b, project, RowRules::Caller{userId, userEmail}) >= RowRules::ProjectRole::Admin;
}

static RouteRegistration reg("projects", [](LocalBackend &b) {
    // Deletes a project or class with its members, files, chat and memory; its sessions stay.
    b.route("POST", QStringLiteral("/api/project-delete"), b.signedIn([&b](Request &req) {
        const QString id = req.json().value(QStringLiteral("projectId")).toString().trimmed();
        Table &projects = b.state().table(QStringLiteral("tovrin_projects"));
        const auto project = projects.find(id);
        if (id.isEmpty() || !project)
            return Reply::error(404, QStringLiteral("Project not found."));
        if (!isProjectAdmin(b, *project, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only the project's admins can delete it."));
        QSet<QString> told{project->value(QStringLiteral("user_id")).toString()};
        for (const QJsonObject &member : b.state().table(QStringLiteral("tovrin_project_members"))
                                             .select({{Condition::eq(QStringLiteral("project_id"), id)}}))
            told.insert(member.value(QStringLiteral("member_user_id")).toString());
        projects.remove({Condition::eq(QStringLiteral("id"), id)});
        for (const char *table : {"tovrin_project_members", "tovrin_project_files", "tovrin_project_chat_messages",
                                  "tovrin_project_memory_items"})
            b.state().table(QLatin1String(table)).remove({Condition::eq(QStringLiteral("project_id"), id)});
        for (const QString &user : std::as_const(told))
            if (!user.isEmpty())
                b.publish(QStringLiteral("account:") + user,
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("changed")},
                                      {QStringLiteral("at"), b.now().toMSecsSinceEpoch()}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));
});

QJsonObject projectCloudRows(LocalBackend &b, const QString &userId, const QString &userEmail)
{
    const QString email = userEmail.trimmed().toLower();
    QList<QJsonObject> projects;
    QSet<QString> visible;
    Table &projectTable = b.state().table(QStringLiteral("tovrin_projects"));
    for (const QJsonObject &project : projectTable.select({{Condition::eq(QStringLiteral("user_id"), userId)}})) {
        projects.append(project);
        visible.insert(project.value(QStringLiteral("id")).toString());
    }
    for (const QJsonObject &member : b.state().table(QStringLiteral("tovrin_project_members")).rows()) {
        const bool namesUser = member.value(QStringLiteral("member_user_id")).toString() == userId
            || (!email.isEmpty() && member.value(QStringLiteral("email")).toString().trimmed().toLower() == email);
        const QString projectId = member.value(QStringLiteral("project_id")).toString();
        if (!namesUser || memberIsRemoved(member) || visible.contains(projectId))
            continue;
        if (const auto project = projectTable.find(projectId)) {
            projects.append(*project);
            visible.insert(projectId);
        }
    }

    auto ofVisible = [&b, &visible](const char *table, bool ownRowsToo, const QString &userId) {
        QList<QJsonObject> rows;
        for (const QJsonObject &row : b.state().table(QLatin1String(table)).rows()) {
            if (visible.contains(row.value(QStringLiteral("project_id")).toString())
                || (ownRowsToo && row.value(QStringLiteral("user_id")).toString() == userId))
                rows.append(row);
        }
        return arrayOf(rows);
    };
    return QJsonObject{
        {QStringLiteral("tovrin_projects"), arrayOf(projects)},
        {QStringLiteral("tovrin_project_members"), ofVisible("tovrin_project_members", false, userId)},
        {QStringLiteral("tovrin_project_files"), ofVisible("tovrin_project_files", false, userId)},
        {QStringLiteral("tovrin_project_chat_messages"), ofVisible("tovrin_project_chat_messages", false, userId)},
        {QStringLiteral("tovrin_project_memory_items"), ofVisible("tovrin_project_memory_items", false, userId)},
        {QStringLiteral("tovrin_meetings"), ofVisible("tovrin_meetings", true, userId)},
        {QStringLiteral("tovrin_tasks"), ofVisible("tovrin_tasks", true, userId)},
    };
}

// Each row is named by its id and its owner: rows of two accounts may share an id (a deadline of
// a shared session saved by both), and each sees only its own.
std::optional<QJsonArray> projectTableRowKeys(LocalBackend &b, const QString &table, const QString &userId,
                                              const QString &userEmail)
{
    const QJsonValue rows = projectCloudRows(b, userId, userEmail).value(table);
    if (!rows.isArray())
        return std::nullopt;
    QJsonArray keys;
    for (const QJsonValue &value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonValue owner = row.value(QStringLiteral("user_id"));
        keys.append(QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                {QStringLiteral("user_id"), owner.isUndefined() ? QJsonValue(QJsonValue::Null) : owner}});
    }
    return keys;
}
