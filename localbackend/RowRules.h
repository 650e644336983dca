#pragma once

// The row rules of the tables served to clients, the way a hosted database's row policies say
// them: which rows a caller sees, and which rows it may create, change or delete. The REST
// interface asks here for every read and write; product routes that write a row under an id a
// client chose, or that look up someone's standing in a project, ask here too.
//
// - Tables only the product routes write (jobs, uploads, threads, asks, study material,
//   notifications) take no write through the REST interface (403).
// - Every table's "id" is unique: a new row under a taken id is refused (409).
// - A row is written only by its owner ("user_id"; "owner_user_id" for shares), and an upsert
//   never takes over another account's row (403).
// - A share names a session of the caller; an insight a session of the caller.
// - A project's member rows are written by its owner here and otherwise only through the invite,
//   role and removal routes (admins); a member can never write its own membership.
// - Any other row that names a project ("project_id") needs the caller to be the project's owner
//   or an active member of it.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class LocalBackend;
struct Condition;

namespace RowRules {

struct Caller
{
    QString userId;
    QString email;
};

// The caller's standing in a project. Members are rows of tovrin_project_members naming the
// caller by account id or e-mail whose status is not "removed", "revoked" or "left".
enum class ProjectRole { None, Viewer, Editor, Admin, Owner };
ProjectRole projectRole(LocalBackend &b, const QString &projectId, const Caller &caller);
ProjectRole projectRole(LocalBackend &b, const QJsonObject &project, const Caller &caller);

// The session is the caller's own, or shared with the caller's address and not taken off
// their list.
bool ownsSession(LocalBackend &b, const QString &sessionId, const Caller &caller);
bool maySeeSession(LocalBackend &b, const QString &sessionId, const Caller &caller);

// False for the tables only the product routes write.
bool writableThroughRest(const QString &table);

// The column naming a row's owner.
QString ownerColumn(const QString &table);

// The condition that keeps a REST read to the rows the caller may see: their own rows, and for
// the project tables the rows of the projects they own or are an active member of.
Condition readableRows(LocalBackend &b, const QString &table, const Caller &caller);

struct Verdict
{
    int status = 0; // 0: allowed; else 403 or 409
    QString message;
    QString code; // the database's error code ("42501" refused by a row rule, "23505" taken key)
    bool allowed() const { return status == 0; }
};

// May the caller store `row` in `table`? `replaced` is the stored row it changes (an update, or
// the row an upsert's key matched); none for a new row.
Verdict mayStore(LocalBackend &b, const QString &table, const QJsonObject &row,
                 const std::optional<QJsonObject> &replaced, const Caller &caller);

// The part of mayStore about what the row names: the session of a share or an insight, the
// project of a member row or of any row filed under a project.
Verdict mayLink(LocalBackend &b, const QString &table, const QJsonObject &row,
                const std::optional<QJsonObject> &replaced, const Caller &caller);

} // namespace RowRules
