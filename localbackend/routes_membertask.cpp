// Writing one member task of a project ("api/project-member-task"). Only the project's editors
// write (not viewers, guests or read-only members); a write names the version it was made on
// ("expectedUpdatedAt") and is refused with 409 when the task changed since. The sent task is
// merged into the stored one, never replaces it. Marking done or open again is the assignee's;
// changing anything else is for an admin or the task's creator; any editor adds a new task.
// A new task is a tovrin_tasks row of the project's owner (so it travels with the project's
// rows), the task object under "data"; a member's own task filed under the project stays theirs.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>

// routes_projects.cpp
bool isProjectAdmin(LocalBackend &b, const QJsonObject &project, const QString &userId, const QString &userEmail);

namespace {

QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().trimmed();
}

// The caller's member row of the project, when one names them and is not removed.
std::optional<QJsonObject> memberRowOf(LocalBackend &b, const QString &projectId, const QString &userId,
                                       const QString &userEmail)
{
    const QString email = userEmail.trimmed().toLower();
    for (const QJsonObject &member : b.state().table(QStringLiteral("tovrin_project_members"))
                                         .select({{Condition::eq(QStringLiteral("project_id"), projectId)}})) {
        const QString status = text(member, "status").toLower();
        if (status == QLatin1String("removed") || status == QLatin1String("revoked"))
            continue;
        if (text(member, "member_user_id") == userId || (!email.isEmpty() && text(member, "email").toLower() == email))
            return member;
    }
    return std::nullopt;
}

bool isEditor(LocalBackend &b, const QJsonObject &project, const QString &userId, const QString &userEmail)
{
    if (text(project, "user_id") == userId)
        return true;
    const auto member = memberRowOf(b, text(project, "id"), userId, userEmail);
    if (!member)
        return false;
    const QString role = text(*member, "role").toLower();
    return role != QLatin1String("viewer") && role != QLatin1String("guest") && role != QLatin1String("read_only");
}

bool isAssignee(const QJsonObject &data, const QString &userId, const QString &userEmail)
{
    if (!text(data, "assignedUserId").isEmpty() && text(data, "assignedUserId") == userId)
        return true;
    const QString email = text(data, "assignedEmail").toLower();
    return !email.isEmpty() && email == userEmail.trimmed().toLower();
}

bool isCreator(const QJsonObject &data, const QString &userId, const QString &userEmail)
{
    if (!text(data, "createdByUserId").isEmpty() && text(data, "createdByUserId") == userId)
        return true;
    const QString email = text(data, "createdByEmail").toLower();
    return !email.isEmpty() && email == userEmail.trimmed().toLower();
}

bool isDone(const QString &status)
{
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("done") || s == QLatin1String("completed") || s == QLatin1String("closed");
}

// The display name of the person an e-mail names in the project: their member row, else their
// account, else the address.
QString nameFor(LocalBackend &b, const QString &projectId, const QString &email)
{
    if (const auto member = memberRowOf(b, projectId, QString(), email); member && !text(*member, "name").isEmpty())
        return text(*member, "name");
    if (const auto account = b.accounts().byEmail(email); account && !text(*account, "name").isEmpty())
        return text(*account, "name");
    return email;
}

} // namespace

namespace {

// A stored row as the app's task object: its data, with the row's own columns where the data
// lacks them. The version stays the data's own "updatedAt".
QJsonObject taskObject(const QJsonObject &row)
{
    QJsonObject data = row.value(QStringLiteral("data")).toObject();
    for (const char *key : {"id", "title", "status", "source"}) {
        if (!data.contains(QLatin1String(key)))
            data.insert(QLatin1String(key), row.value(QLatin1String(key)));
    }
    return data;
}

} // namespace

// The project's member tasks as the app's task objects (for the workspace read).
QJsonArray projectMemberTasks(LocalBackend &b, const QString &projectId)
{
    QJsonArray out;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_tasks"))
                                      .select({{Condition::eq(QStringLiteral("project_id"), projectId)}}))
        out.append(taskObject(row));
    return out;
}

static RouteRegistration reg("project-member-task", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/api/project-member-task"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString projectId = text(body, "projectId");
        const QJsonObject sent = body.value(QStringLiteral("task")).toObject();
        const QString taskId = text(sent, "id");
        if (taskId.isEmpty())
            return Reply::error(400, QStringLiteral("A task needs an id."));
        const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
        if (projectId.isEmpty() || !project)
            return Reply::error(404, QStringLiteral("Project not found."));
        if (!isEditor(b, *project, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only editors of this project can change its work."));

        // Task rows are named by id and owner, and other accounts' rows under the same id (their
        // own tasks elsewhere) are never read or written here: the project's row of that id is its
        // owner's, or a member's task filed under the project.
        Table &tasks = b.state().table(QStringLiteral("tovrin_tasks"));
        const QString projectOwner = text(*project, "user_id");
        const Condition named = Condition::eq(QStringLiteral("id"), taskId);
        const Condition inProject = Condition::eq(QStringLiteral("project_id"), projectId);
        auto existing = tasks.findOne({named, inProject, Condition::eq(QStringLiteral("user_id"), projectOwner)});
        if (!existing)
            existing = tasks.findOne({named, inProject});
        if (!existing && tasks.findOne({named, Condition::eq(QStringLiteral("user_id"), projectOwner)}))
            return Reply::error(404, QStringLiteral("Task not found."));
        const QString rowOwner = existing ? text(*existing, "user_id") : projectOwner;
        QJsonObject stored = existing ? taskObject(*existing) : QJsonObject();
        const QString version = existing ? text(stored, "updatedAt") : QString();
        if (body.value(QStringLiteral("expectedUpdatedAt")).toString() != version)
            return Reply::error(409, QStringLiteral("Someone changed this work meanwhile. Refresh and try again."));

        const bool statusChanges = existing && sent.contains(QLatin1String("status"))
            && isDone(text(sent, "status")) != isDone(text(stored, "status"));
        bool otherChanges = false;
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            // A status that stays on the same side of done is an edit like any other.
            const bool flip = it.key() == QLatin1String("status") && statusChanges;
            if (!flip && it.key() != QLatin1String("id") && stored.value(it.key()) != it.value())
                otherChanges = true;
        }
        if (existing && statusChanges && !isAssignee(stored, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only the person this work is assigned to can complete it."));
        if (existing && otherChanges && !isProjectAdmin(b, *project, req.userId, req.userEmail)
            && !isCreator(stored, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only an admin or the person who assigned this work can change it."));

        const QString now = b.now().toUTC().toString(Qt::ISODateWithMs);
        if (!existing) {
            stored.insert(QStringLiteral("createdByUserId"), req.userId);
            stored.insert(QStringLiteral("createdByEmail"), req.userEmail.toLower());
            stored.insert(QStringLiteral("createdAt"), now);
        }
        for (auto it = sent.begin(); it != sent.end(); ++it)
            stored.insert(it.key(), it.value());
        const QString assignedEmail = text(stored, "assignedEmail").toLower();
        if (!assignedEmail.isEmpty() && (sent.contains(QLatin1String("assignedEmail")) || !existing)) {
            const auto assignee = b.accounts().byEmail(assignedEmail);
            stored.insert(QStringLiteral("assignedEmail"), assignedEmail);
            stored.insert(QStringLiteral("assignedUserId"), assignee ? text(*assignee, "id") : QString());
            stored.insert(QStringLiteral("assignedMember"), nameFor(b, projectId, assignedEmail));
        }
        if (statusChanges || (!existing && isDone(text(stored, "status"))))
            stored.insert(QStringLiteral("completedAt"), isDone(text(stored, "status")) ? now : QString());
        stored.insert(QStringLiteral("projectId"), projectId);
        stored.insert(QStringLiteral("updatedAt"), now);

        const QString dueAt = text(stored, "dueAt");
        tasks.upsert(QJsonObject{
            {QStringLiteral("id"), taskId},
            {QStringLiteral("user_id"), rowOwner},
            {QStringLiteral("project_id"), projectId},
            {QStringLiteral("title"), text(stored, "title")},
            {QStringLiteral("status"), text(stored, "status").isEmpty() ? QStringLiteral("open") : text(stored, "status")},
            {QStringLiteral("source"), text(stored, "source")},
            {QStringLiteral("due_at"), dueAt.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(dueAt)},
            {QStringLiteral("created_at"), existing ? existing->value(QStringLiteral("created_at")) : QJsonValue(now)},
            {QStringLiteral("updated_at"), now},
            {QStringLiteral("data"), stored},
        }, {QStringLiteral("id"), QStringLiteral("user_id")});
        return Reply::json(QJsonObject{{QStringLiteral("task"), stored}});
    }));
});
