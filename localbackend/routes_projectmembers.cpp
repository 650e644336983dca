// A project's settings and membership: the content language ("/api/project-content-language")
// and a member's role ("/api/project-member-role"), both for the project's admins, with the
// owner keeping its role; removing a member ("/api/project-member-remove") by "memberId" for
// admins, or leaving, where the member is the token's user whatever the body names.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

// routes_projects.cpp
bool isProjectAdmin(LocalBackend &b, const QJsonObject &project, const QString &userId, const QString &userEmail);

namespace {

// A missing key, a null and a non-string value all come back as an empty string, so callers test
// only isEmpty(). Trimming makes " admin " and "admin" compare equal.
QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().trimmed();
}

// Both "removed" and "revoked" count, whatever their case; a row with no status at all is an
// active member.
bool isRemoved(const QJsonObject &member)
{
    const QString status = text(member, "status").toLower();
    return status == QLatin1String("removed") || status == QLatin1String("revoked");
}

// The member rows of a project that are not removed.
QList<QJsonObject> membersOf(LocalBackend &b, const QString &projectId)
{
    QList<QJsonObject> rows;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_project_members"))
                                      .select({{Condition::eq(QStringLiteral("project_id"), projectId)}}))
        if (!isRemoved(row))
            rows.append(row);
    return rows;
}

// A row stands for the owner by account id or, failing that, by e-mail, since a member row may
// name a person by e-mail alone. The e-mails are compared in lower case.
bool namesOwner(LocalBackend &b, const QJsonObject &project, const QJsonObject &member)
{
    const QString ownerId = text(project, "user_id");
    if (!ownerId.isEmpty() && text(member, "member_user_id") == ownerId)
        return true;
    const auto owner = b.accounts().byId(ownerId);
    return owner && text(*owner, "email").toLower() == text(member, "email").toLower();
}

// Call this after the table write, because it reads the member rows as they are now. Someone whose
// row was just deleted is no longer found there and has to be passed in "also".
void tellMembers(LocalBackend &b, const QJsonObject &project, const QStringList &also = {})
{
    // The owner is listed from the project row, as the owner need not have a member row.
    QStringList users{text(project, "user_id")};
    for (const QJsonObject &member : membersOf(b, text(project, "id")))
        users.append(text(member, "member_user_id"));
    users.append(also);
    // The owner may also have a member row; without this step that account would get the same
    // event twice. Rows known only by e-mail give an empty id, which the loop skips.
    users.removeDuplicates();
    for (const QString &user : std::as_const(users))
        if (!user.isEmpty())
            b.publish(QStringLiteral("account:") + user, QJsonObject{{QStringLiteral("type"), QStringLiteral("changed")},
                                                                     {QStringLiteral("at"), b.now().toMSecsSinceEpoch()}});
}

} // namespace

// The handlers keep a reference to the backend, so it must outlive its routes. They take the
// caller from req.userId and req.userEmail, not from the body.
static RouteRegistration reg("project-members", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/api/project-content-language"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = text(body, "projectId");
        Table &projects = b.state().table(QStringLiteral("tovrin_projects"));
        auto project = projects.find(id);
        if (id.isEmpty() || !project)
            return Reply::error(404, QStringLiteral("Project not found."));
        if (!isProjectAdmin(b, *project, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only the project's admins can change its language."));
        // Only the type is checked: a missing, null or numeric language is refused, while an empty
        // string passes and is stored as empty.
        if (!body.value(QStringLiteral("language")).isString())
            return Reply::error(400, QStringLiteral("Choose a language."));
        // Nested JSON objects are copied out, so the changed "data" has to be put back into the
        // row. Starting from the stored object keeps its other keys, the timeline among them.
        QJsonObject data = project->value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("contentLanguage"), text(body, "language"));
        project->insert(QStringLiteral("data"), data);
        project->insert(QStringLiteral("updated_at"), b.nowText());
        // The row found above is a copy; nothing is saved until this call.
        projects.upsert(*project);
        tellMembers(b, *project);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("POST", QStringLiteral("/api/project-member-role"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = text(body, "projectId");
        const QString role = text(body, "role").toLower();
        const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(id);
        if (id.isEmpty() || !project)
            return Reply::error(404, QStringLiteral("Project not found."));
        if (!isProjectAdmin(b, *project, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only the project's admins can change roles."));
        // "owner" is not accepted, so this route cannot make a second owner. The role was lowered
        // first, so "Admin" passes and is stored as "admin".
        if (role != QLatin1String("admin") && role != QLatin1String("member"))
            return Reply::error(400, QStringLiteral("Choose admin or member."));
        Table &members = b.state().table(QStringLiteral("tovrin_project_members"));
        auto member = members.find(text(body, "memberId"));
        // The admin check covered only the project in the body. Comparing project_id stops an
        // admin of one project from changing a member row of another.
        if (!member || text(*member, "project_id") != id || isRemoved(*member))
            return Reply::error(404, QStringLiteral("Member not found."));
        if (namesOwner(b, *project, *member) || text(*member, "role").toLower() == QLatin1String("owner"))
            return Reply::error(403, QStringLiteral("The project's owner keeps its role."));
        member->insert(QStringLiteral("role"), role);
        member->insert(QStringLiteral("updated_at"), b.nowText());
        members.upsert(*member);
        tellMembers(b, *project);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("POST", QStringLiteral("/api/project-member-remove"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = text(body, "projectId");
        const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(id);
        if (id.isEmpty() || !project)
            return Reply::error(404, QStringLiteral("Project not found."));
        Table &members = b.state().table(QStringLiteral("tovrin_project_members"));
        // Both branches below fill this in, and an empty value after them means there is nobody to
        // remove.
        std::optional<QJsonObject> member;
        const QString memberId = text(body, "memberId");
        if (!memberId.isEmpty()) {
            // An admin takes someone out.
            if (!isProjectAdmin(b, *project, req.userId, req.userEmail))
                return Reply::error(403, QStringLiteral("Only the project's admins can remove members."));
            member = members.find(memberId);
            // A row of another project, or one already marked removed, is treated as not found.
            if (member && (text(*member, "project_id") != id || isRemoved(*member)))
                member.reset();
        } else {
            // Leaving: the token says who leaves.
            const QString email = req.userEmail.trimmed().toLower();
            // The e-mail is compared only when the caller has one; otherwise an empty address
            // would match each row that lacks an e-mail.
            for (const QJsonObject &row : membersOf(b, id))
                if (text(row, "member_user_id") == req.userId || (!email.isEmpty() && text(row, "email").toLower() == email))
                    member = row;
        }
        if (!member)
            return Reply::error(404, QStringLiteral("Member not found."));
        // This guards both paths: an admin cannot take the owner out, and the owner cannot leave.
        if (namesOwner(b, *project, *member) || text(*member, "role").toLower() == QLatin1String("owner"))
            return Reply::error(403, QStringLiteral("The project's owner cannot leave it."));
        // The row is deleted, not marked "removed".
        members.remove({Condition::eq(QStringLiteral("id"), text(*member, "id"))});
        // The deleted row no longer shows up in membersOf, so its user is named here and still
        // hears of the change.
        tellMembers(b, *project, {text(*member, "member_user_id")});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));
});
