// Inviting a person to a project by e-mail ("/api/project-invite"): only the project's admins
// may, and a class holds at most four members besides its owner. The member row is the
// owner's (so it travels with the project's rows) and names the invitee's account when one
// uses the address.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

// routes_projects.cpp
bool isProjectAdmin(LocalBackend &b, const QJsonObject &project, const QString &userId, const QString &userEmail);

namespace {

// Applies only where the project's data has projectType "class_series"; other projects have no cap
// here. The refusal text below spells the number out itself, so the two must change together.
constexpr int classMemberLimit = 4;

// A missing or non-string field comes back as an empty string, so callers test isEmpty() rather
// than whether the key exists.
QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().trimmed();
}

// Case does not matter, and a row without a status counts as a current member.
bool isRemoved(const QJsonObject &member)
{
    const QString status = text(member, "status").toLower();
    return status == QLatin1String("removed") || status == QLatin1String("revoked");
}

} // namespace

static RouteRegistration reg("project-invite", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/api/project-invite"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString projectId = text(body, "projectId");
        const QString email = text(body, "email").toLower();
        static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
        if (!address.match(email).hasMatch())
            return Reply::error(400, QStringLiteral("Use a valid member email address."));
        const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
        if (projectId.isEmpty() || !project)
            return Reply::error(404, QStringLiteral("Project not found."));
        // Must come after the check above, since it dereferences the project.
        if (!isProjectAdmin(b, *project, req.userId, req.userEmail))
            return Reply::error(403, QStringLiteral("Only the project's admins can invite members."));

        const QString ownerId = text(*project, "user_id");
        const auto owner = b.accounts().byId(ownerId);
        // Stays empty when the owner's account is not found; the invited address is never empty by
        // now, so the next test then cannot match.
        const QString ownerEmail = owner ? owner->value(QStringLiteral("email")).toString().trimmed().toLower() : QString();
        if (email == ownerEmail)
            return Reply::error(400, QStringLiteral("The owner is already part of this project."));

        Table &members = b.state().table(QStringLiteral("tovrin_project_members"));
        // Removed members' rows are included on purpose: a returning person is found by address
        // and gets their old row back.
        const QList<QJsonObject> rows = members.select({{Condition::eq(QStringLiteral("project_id"), projectId)}});
        std::optional<QJsonObject> existing;
        int active = 0;
        for (const QJsonObject &row : rows) {
            const QString rowEmail = text(row, "email").toLower();
            if (rowEmail == email)
                existing = row;
            // Removed rows take no place, and neither does a row for the owner, recognised by
            // address or by account id.
            if (!isRemoved(row) && rowEmail != ownerEmail && text(row, "member_user_id") != ownerId)
                ++active;
        }
        // True for a new address or a removed member, the two cases that take up a place. With
        // four active members a fifth address is refused (4 >= 4), while inviting one of those
        // four again passes and just rewrites their row.
        const bool joinsAnew = !existing || isRemoved(*existing);
        const QJsonObject data = project->value(QStringLiteral("data")).toObject();
        if (data.value(QStringLiteral("projectType")).toString() == QLatin1String("class_series") && joinsAnew
            && active >= classMemberLimit)
            return Reply::error(409, QStringLiteral("A class can have at most 4 members besides its owner."));

        const auto invitee = b.accounts().byEmail(email);
        QString name = body.value(QStringLiteral("name")).toString().simplified();
        if (name.isEmpty())
            name = email.section(QLatin1Char('@'), 0, 0);
        // Reusing the id keeps a repeat invitation on the person's existing row instead of adding
        // a second one for the same address.
        const QString memberId = existing ? text(*existing, "id") : QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString status = joinsAnew ? QStringLiteral("invited") : text(*existing, "status");
        // A current member keeps their role and status. Someone removed starts over as an invited
        // "member", so an earlier higher role does not come back with the invitation.
        const QString role = existing && !joinsAnew ? text(*existing, "role") : QStringLiteral("member");
        // Here user_id is the project owner and member_user_id the invitee, left empty while no
        // account uses the address. The inviter, who may be another admin, is recorded only in
        // data.
        const QJsonObject row{
            {QStringLiteral("id"), memberId},
            {QStringLiteral("project_id"), projectId},
            {QStringLiteral("user_id"), ownerId},
            {QStringLiteral("workspace_id"), project->value(QStringLiteral("workspace_id"))},
            {QStringLiteral("member_user_id"), invitee ? invitee->value(QStringLiteral("id")) : QJsonValue(QString())},
            {QStringLiteral("email"), email},
            {QStringLiteral("name"), name},
            {QStringLiteral("role"), role},
            {QStringLiteral("status"), status},
            {QStringLiteral("created_at"), existing ? existing->value(QStringLiteral("created_at")) : QJsonValue(b.nowText())},
            {QStringLiteral("updated_at"), b.nowText()},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), memberId},
                                                 {QStringLiteral("projectId"), projectId},
                                                 {QStringLiteral("invitedByUserId"), req.userId}}},
        };
        // This table is watched by the live routes, which announce "changed" to the owner and the
        // members with accounts.
        members.upsert(row);
        return Reply::json(QJsonObject{
            {QStringLiteral("member"), QJsonObject{{QStringLiteral("id"), memberId},
                                                   {QStringLiteral("email"), email},
                                                   {QStringLiteral("name"), name},
                                                   {QStringLiteral("role"), role},
                                                   {QStringLiteral("status"), status}}},
            {QStringLiteral("inviteWarning"),
             invitee ? QString() : QStringLiteral("No account uses this address yet; they join once they sign up.")},
            {QStringLiteral("notice"), QStringLiteral("Invitation sent to ") + email + QLatin1Char('.')},
        });
    }));
});
