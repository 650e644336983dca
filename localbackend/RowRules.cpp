/*
 * Answers whether a caller may see or store a row, working from the rows that State holds at that
 * moment. Reads get a Condition from readableRows() to add to their query. Writes go through
 * mayStore(), which settles the ownership and the id and then hands over to mayLink() for the
 * session or project the row names. Both take the stored row being replaced, so that an update can
 * be judged by what it changes. They only return a Verdict: storing the row is left to the caller,
 * who has to ask first.
 */
#include "RowRules.h"

#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QSet>

// The id and owner of each row of a project table that the rows read shows the user; none for
// other tables (routes_projects.cpp).
std::optional<QJsonArray> projectTableRowKeys(LocalBackend &b, const QString &table, const QString &userId,
                                              const QString &userEmail);

namespace RowRules {

namespace {

const QString sessionsTable = QStringLiteral("tovrin_sessions");
const QString sharesTable = QStringLiteral("tovrin_session_shares");
const QString insightsTable = QStringLiteral("tovrin_insights");
const QString projectsTable = QStringLiteral("tovrin_projects");
const QString membersTable = QStringLiteral("tovrin_project_members");
const QString invitesTable = QStringLiteral("tovrin_project_invites");

// A missing column, a null and a blank string all come out empty, so the rules need just
// isEmpty(). Other types go through jsonText(): the number 7 gives "7" and equals the text "7".
QString text(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString().trimmed() : (value.isUndefined() || value.isNull() ? QString() : jsonText(value));
}

Verdict refused(const QString &message = QStringLiteral("Row-level security refused the row."))
{
    return {403, message, QStringLiteral("42501")};
}

Verdict taken()
{
    return {409, QStringLiteral("Duplicate key: this id is taken."), QStringLiteral("23505")};
}

// The project a row is filed under: its "project_id", or for a session its data's "projectId".
QString projectOf(const QString &table, const QJsonObject &row)
{
    // The column wins over the nested value: {"project_id": "", "data": {"projectId": "p1"}} is
    // filed under p1, but with "project_id": "p2" it is filed under p2. Data that is no object
    // reads as empty and names no project.
    QString project = text(row, QStringLiteral("project_id"));
    if (project.isEmpty() && table == sessionsTable) {
        const QJsonObject data = row.value(QStringLiteral("data")).toObject();
        project = text(data, QStringLiteral("projectId"));
        if (project.isEmpty())
            project = text(data, QStringLiteral("project_id"));
    }
    return project;
}

// Tables only the product routes write (jobs, uploads, threads, asks, study material,
// notifications): a hosted database gives signed-in users no write policy on them.
bool routesOnly(const QString &table)
{
    // A table that is not listed counts as writable through REST, so a new table meant for the
    // product routes alone has to be added here.
    static const QSet<QString> tables = {
        QStringLiteral("capture_jobs"),
        QStringLiteral("capture_job_failures"),
        QStringLiteral("capture_uploads"),
        QStringLiteral("recording_streams"),
        QStringLiteral("app_versions"),
        QStringLiteral("tovrin_demo_notes"),
        QStringLiteral("tovrin_discussion_messages"),
        QStringLiteral("tovrin_discussion_reports"),
        QStringLiteral("tovrin_discussion_blocks"),
        QStringLiteral("tovrin_project_handoffs"),
        QStringLiteral("tovrin_project_handoff_files"),
        QStringLiteral("tovrin_project_workspaces"),
        QStringLiteral("tovrin_notifications"),
        QStringLiteral("tovrin_push_devices"),
        QStringLiteral("tovrin_calendar_connections"),
        QStringLiteral("tovrin_tutor_profiles"),
        QStringLiteral("tovrin_lecture_jobs"),
        QStringLiteral("tovrin_lecture_resources"),
        QStringLiteral("tovrin_lecture_flashcards"),
        QStringLiteral("tovrin_lecture_flashcard_progress"),
        QStringLiteral("tovrin_lecture_practice"),
        QStringLiteral("tovrin_lecture_practice_attempts"),
    };
    return tables.contains(table);
}

// With no replaced row every column counts as changed, so a new row has all its links checked.
// Values are compared as text(), so going from null to "" or from 5 to "5" is no change.
bool changed(const QString &column, const QJsonObject &row, const std::optional<QJsonObject> &replaced)
{
    return !replaced || text(row, column) != text(*replaced, column);
}

} // namespace

ProjectRole projectRole(LocalBackend &b, const QJsonObject &project, const Caller &caller)
{
    // An empty user id must stop here: text() gives "" for a missing column, so it would equal the
    // owner of a project without one and match member rows that hold no account id.
    if (caller.userId.isEmpty())
        return ProjectRole::None;
    // The owner is read from the project row itself, so ownership needs no member row and no
    // member row can lower it.
    if (text(project, QStringLiteral("user_id")) == caller.userId)
        return ProjectRole::Owner;
    const QString email = caller.email.trimmed().toLower();
    ProjectRole best = ProjectRole::None;
    for (const QJsonObject &member : b.state().table(membersTable)
                                         .select({{Condition::eq(QStringLiteral("project_id"), text(project, QStringLiteral("id")))}})) {
        // Any other status counts as active, a missing one included.
        const QString status = text(member, QStringLiteral("status")).toLower();
        if (status == QLatin1String("removed") || status == QLatin1String("revoked") || status == QLatin1String("left"))
            continue;
        // The e-mail is compared only when the caller has one; otherwise a member row without an
        // address would match as "" == "".
        const bool namesCaller = text(member, QStringLiteral("member_user_id")) == caller.userId
            || (!email.isEmpty() && text(member, QStringLiteral("email")).toLower() == email);
        if (!namesCaller)
            continue;
        // A role that is neither admin nor one of the three read-only names, a missing one
        // included, counts as Editor.
        const QString role = text(member, QStringLiteral("role")).toLower();
        const ProjectRole of = role == QLatin1String("admin") ? ProjectRole::Admin
            : (role == QLatin1String("viewer") || role == QLatin1String("guest") || role == QLatin1String("read_only"))
            ? ProjectRole::Viewer
            : ProjectRole::Editor;
        // Several rows can name one caller, say one by account id as viewer and one by e-mail as
        // admin; the result is then Admin. This relies on ProjectRole being declared from weakest
        // to strongest, as does the comparison with Admin in mayLink().
        best = std::max(best, of);
    }
    return best;
}

ProjectRole projectRole(LocalBackend &b, const QString &projectId, const Caller &caller)
{
    const auto project = projectId.isEmpty() ? std::nullopt : b.state().table(projectsTable).find(projectId);
    return project ? projectRole(b, *project, caller) : ProjectRole::None;
}

bool ownsSession(LocalBackend &b, const QString &sessionId, const Caller &caller)
{
    return !sessionId.isEmpty()
        && b.state().table(sessionsTable)
               .findOne({Condition::eq(QStringLiteral("id"), sessionId), Condition::eq(QStringLiteral("user_id"), caller.userId)})
               .has_value();
}

bool maySeeSession(LocalBackend &b, const QString &sessionId, const Caller &caller)
{
    if (ownsSession(b, sessionId, caller))
        return true;
    // invited_email is matched exactly as stored, so a share is found only if its address was
    // stored trimmed and in lower case.
    const QString email = caller.email.trimmed().toLower();
    const auto session = sessionId.isEmpty() ? std::nullopt : b.state().table(sessionsTable).find(sessionId);
    if (email.isEmpty() || !session)
        return false;
    // A share counts only when the session's owner wrote it.
    const auto share = b.state().table(sharesTable)
                           .findOne({Condition::eq(QStringLiteral("session_id"), sessionId),
                                     Condition::eq(QStringLiteral("owner_user_id"), session->value(QStringLiteral("user_id"))),
                                     Condition::eq(QStringLiteral("invited_email"), email)});
    return share && !share->value(QStringLiteral("removed_by_recipient")).toBool();
}

bool writableThroughRest(const QString &table)
{
    return !routesOnly(table);
}

// readableRows() and mayStore() both take the column from here, which keeps reads and writes
// agreed on who owns a row.
QString ownerColumn(const QString &table)
{
    return table == sharesTable ? QStringLiteral("owner_user_id") : QStringLiteral("user_id");
}

Condition readableRows(LocalBackend &b, const QString &table, const Caller &caller)
{
    // An empty key list still gives a OneOf condition, which matches no row, so a caller without
    // projects sees nothing rather than everything. The column stays empty because each key object
    // names its own columns.
    if (const auto keys = projectTableRowKeys(b, table, caller.userId, caller.email))
        return Condition{QString(), Condition::OneOf, *keys};
    return Condition::eq(ownerColumn(table), caller.userId);
}

Verdict mayStore(LocalBackend &b, const QString &table, const QJsonObject &row,
                 const std::optional<QJsonObject> &replaced, const Caller &caller)
{
    const QString owner = ownerColumn(table);
    // A row without its owner column reads as "" and is refused for a signed-in caller, so the
    // column has to be filled in before asking.
    if (text(row, owner) != caller.userId)
        return refused();
    // An upsert or update never takes over another account's row.
    if (replaced && text(*replaced, owner) != caller.userId)
        return refused();
    // Ids are unique in every table.
    const QString id = text(row, QStringLiteral("id"));
    // An update that keeps its id must skip the lookup, which would find the row itself and
    // refuse. Changing id "a" to "b" is looked up, and gives 409 if "b" exists. A blank id on a
    // new row passes, since Table::insert() creates one.
    if (!id.isEmpty() && changed(QStringLiteral("id"), row, replaced)) {
        if (b.state().table(table).find(id))
            return taken();
    }
    return mayLink(b, table, row, replaced, caller);
}

// Does not look at the row's owner or id, so a caller that needs those checked has to use
// mayStore(). An empty Verdict has status 0 and means allowed.
Verdict mayLink(LocalBackend &b, const QString &table, const QJsonObject &row,
                const std::optional<QJsonObject> &replaced, const Caller &caller)
{
    if (table == sharesTable) {
        if (changed(QStringLiteral("session_id"), row, replaced)
            && !ownsSession(b, text(row, QStringLiteral("session_id")), caller))
            return refused(QStringLiteral("Only the owner can share this session."));
        return {};
    }
    if (table == insightsTable) {
        // Unlike a share, an insight may name no session or one that is not stored; it is refused
        // only for an existing session of someone else.
        const QString session = text(row, QStringLiteral("session_id"));
        if (!session.isEmpty() && changed(QStringLiteral("session_id"), row, replaced)
            && b.state().table(sessionsTable).find(session) && !ownsSession(b, session, caller))
            return refused();
        return {};
    }
    if (table == projectsTable)
        return {};

    const QString project = projectOf(table, row);
    // Compares the resolved projects, so moving the same id from a session's data to its
    // "project_id" column is no change.
    const bool projectChanged = !replaced || project != projectOf(table, *replaced);
    // projectChanged has to stay first: it is true whenever there is no replaced row, and the ||
    // then stops before *replaced is read from an empty optional.
    if (table == membersTable) {
        // Memberships are the project owner's rows; nobody grants themselves one.
        if (projectChanged || text(row, QStringLiteral("member_user_id")) != text(*replaced, QStringLiteral("member_user_id"))
            || text(row, QStringLiteral("email")) != text(*replaced, QStringLiteral("email"))
            || text(row, QStringLiteral("role")) != text(*replaced, QStringLiteral("role"))
            || text(row, QStringLiteral("status")) != text(*replaced, QStringLiteral("status"))) {
            // A blank or unknown project gives the role None, so a member row can only be added to
            // a stored project.
            if (projectRole(b, project, caller) != ProjectRole::Owner)
                return refused(QStringLiteral("Only the project's admins can change its members."));
        }
        return {};
    }
    if (project.isEmpty() || !projectChanged || !b.state().table(projectsTable).find(project))
        return {};
    const ProjectRole role = projectRole(b, project, caller);
    // An invite needs Admin or Owner; for the other tables that get this far, any role will do, so
    // a Viewer may file a session under the project but not invite.
    if (table == invitesTable ? role < ProjectRole::Admin : role == ProjectRole::None)
        return refused(QStringLiteral("Only the project's members can add to it."));
    return {};
}

} // namespace RowRules
