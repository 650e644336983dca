// A project's ordered timeline of meetings, files, notes and decisions, kept as the project
// row's "display" "timeline" list (the form the apps read): inserts at a position, removal of a
// note or decision, of a file and of a meeting. Every write needs the project's owner or an
// active member; inserts need an editor (not a viewer) and only sessions the caller may open
// (own or shared with them); removals need an admin or the entry's contributor.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <algorithm>


namespace {

// A random UUID of 36 characters, dashes kept and braces dropped, used for timeline entries and
// for new file rows.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A missing key or a non-string value gives an empty string, which the callers use to pick a
// fallback. The text is not trimmed here, so routes trim their input themselves where it matters.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// What the caller may do with one project, worked out once at the start of a request. The flags
// start as false, so a project that is not found grants nothing.
struct Access
{
    // Empty when the id was empty or no such project exists; test it before reading through it.
    std::optional<QJsonObject> project;
    // True for any role other than None, so it does not by itself allow inserting.
    bool isMember = false;
    bool canEdit = false;
    bool isAdmin = false;
};

// Looks up the project, then turns the caller's single role into the three flags. The routes test
// these flags and never the role itself.
Access accessOf(LocalBackend &b, const Request &req, const QString &projectId)
{
    Access access;
    access.project = projectId.isEmpty() ? std::nullopt : b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
    // The role lookup reads through the project, so a missing one has to return first.
    if (!access.project)
        return access;
    const RowRules::ProjectRole role = RowRules::projectRole(b, *access.project, {req.userId, req.userEmail});
    access.isMember = role != RowRules::ProjectRole::None;
    // These comparisons depend on the order of the ProjectRole values: reordering that enum would
    // change who may edit or administer.
    access.canEdit = role >= RowRules::ProjectRole::Editor;
    access.isAdmin = role >= RowRules::ProjectRole::Admin;
    return access;
}

// Returns a copy, or an empty object when the row has no "data". Changes to it reach the row only
// when it is written back.
QJsonObject dataOf(const QJsonObject &row)
{
    return row.value(QStringLiteral("data")).toObject();
}

// The date is taken in UTC and in the C locale, so the text does not depend on the server's
// language. For example "2024-03-05T23:30:00-05:00" is 04:30 UTC the next day and gives "Mar 6,
// 2024". Text that is not an ISO date gives an empty string.
QString dateLine(const QString &iso)
{
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid())
        return {};
    return QLocale::c().toString(at.toUTC(), QStringLiteral("MMM d, yyyy"));
}

// The contributor is passed in because it differs by caller: the session's owner when the list is
// built from the tables, or the person adding the meeting. It later decides who may remove the
// entry.
QJsonObject meetingEntry(const QJsonObject &session, const QString &contributor)
{
    const QJsonObject data = dataOf(session);
    const QJsonObject insights = data.value(QStringLiteral("insights")).toObject();
    QString title = text(session, "title");
    if (title.isEmpty())
        title = QStringLiteral("Untitled meeting");
    // The time the meeting took place wins over the time its row was created, which serves only
    // when "occurredAt" is missing or empty.
    const QString occurred = text(data, "occurredAt").isEmpty() ? text(session, "created_at") : text(data, "occurredAt");
    return QJsonObject{{QStringLiteral("id"), newId()},
                       {QStringLiteral("sourceType"), QStringLiteral("meeting")},
                       {QStringLiteral("badge"), QStringLiteral("M")},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("subtitle"), dateLine(occurred)},
                       {QStringLiteral("detail"), text(insights, "recap")},
                       {QStringLiteral("sessionId"), text(session, "id")},
                       {QStringLiteral("contributedByUserId"), contributor}};
}

// The entry copies the row's name and text, so it still reads well without the row. "fileId" is
// the link back that the file removal route matches on.
QJsonObject fileEntry(const QJsonObject &fileRow, const QString &contributor)
{
    const QJsonObject data = dataOf(fileRow);
    // The summary is preferred; without one the first 240 characters of the excerpt stand in, so a
    // long excerpt is not copied whole into the project row.
    QString detail = text(data, "summary");
    if (detail.isEmpty())
        detail = text(data, "textExcerpt").left(240);
    return QJsonObject{{QStringLiteral("id"), newId()},
                       {QStringLiteral("sourceType"), QStringLiteral("file")},
                       {QStringLiteral("badge"), QStringLiteral("F")},
                       {QStringLiteral("title"), text(fileRow, "name")},
                       {QStringLiteral("subtitle"), text(fileRow, "file_type").toUpper()},
                       {QStringLiteral("detail"), detail},
                       {QStringLiteral("fileId"), text(fileRow, "id")},
                       {QStringLiteral("contributedByUserId"), contributor}};
}

// The full text goes into "detail", and only its first line becomes the title. With "Ship
// Friday\nTests first" the title is "Ship Friday".
QJsonObject textEntry(const QString &kind, const QString &body, const QString &contributor, const QString &at)
{
    QString title = body.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The cut title is 79 characters plus an ellipsis, 80 in all. A first line of exactly 80
    // characters stays whole, and one of 100 loses its last 21.
    if (title.size() > 80)
        title = title.left(79) + QChar(0x2026);
    const bool decision = kind == QLatin1String("decision");
    return QJsonObject{{QStringLiteral("id"), newId()},
                       {QStringLiteral("sourceType"), kind},
                       {QStringLiteral("badge"), decision ? QStringLiteral("D") : QStringLiteral("N")},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("subtitle"), (decision ? QStringLiteral("Decision") : QStringLiteral("Note"))
                                                        + QStringLiteral(" · ") + dateLine(at)},
                       {QStringLiteral("detail"), body},
                       {QStringLiteral("contributedByUserId"), contributor}};
}

} // namespace

// The project's timeline entries; a project that has none yet starts from its sessions and
// files, so the first write keeps what the project already showed.
QJsonArray projectTimeline(LocalBackend &b, const QJsonObject &project)
{
    const QJsonObject display = dataOf(project).value(QStringLiteral("display")).toObject();
    // The presence of the key decides, not its content. A stored empty list is returned as empty,
    // so a project whose entries were all removed is not filled again from its tables.
    if (display.contains(QStringLiteral("timeline")))
        return display.value(QStringLiteral("timeline")).toArray();
    const QString id = text(project, "id");
    const QString owner = text(project, "user_id");
    // Entries built from here on get new ids on each call. The ids become lasting only when
    // setProjectTimeline stores the list.
    QJsonArray timeline;
    // Meetings come first and files after them, each in the order the table returns; nothing is
    // sorted by date.
    for (const QJsonObject &session : b.state().table(QStringLiteral("tovrin_sessions"))
                                          .select({{Condition::eq(QStringLiteral("project_id"), id)}}))
        timeline.append(meetingEntry(session, text(session, "user_id")));
    for (const QJsonObject &file : b.state().table(QStringLiteral("tovrin_project_files"))
                                       .select({{Condition::eq(QStringLiteral("project_id"), id)}})) {
        // A file row that does not say who added it is credited to the project's owner.
        const QString contributor = text(dataOf(file), "contributedByUserId");
        timeline.append(fileEntry(file, contributor.isEmpty() ? owner : contributor));
    }
    return timeline;
}

// Replaces the whole list inside "data" and "display" and keeps their other keys. Those keys come
// from the project object passed in, so it must be the row as last read: an older copy would write
// its old settings back. Once this has run, projectTimeline returns the stored list and stops
// reading the session and file tables.
void setProjectTimeline(LocalBackend &b, const QJsonObject &project, const QJsonArray &timeline)
{
    QJsonObject data = dataOf(project);
    QJsonObject display = data.value(QStringLiteral("display")).toObject();
    display.insert(QStringLiteral("timeline"), timeline);
    data.insert(QStringLiteral("display"), display);
    b.state().table(QStringLiteral("tovrin_projects"))
        .update({Condition::eq(QStringLiteral("id"), text(project, "id"))},
                QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("updated_at"), b.nowText()}});
}

namespace {

// Meant for a caller already refused for having no project or no membership; it only picks between
// 404 and 403 and does not test the membership again.
Reply refusedAccess(const Access &access)
{
    if (!access.project)
        return Reply::error(404, QStringLiteral("Project not found."));
    return Reply::error(403, QStringLiteral("Only the project's members can change its timeline."));
}

// Admins may change any entry, others only what they contributed. A blank contributor matches
// nobody, so such an entry is left to the admins.
bool mayRemove(const Access &access, const QString &contributor, const QString &userId)
{
    return access.isAdmin || (!contributor.trimmed().isEmpty() && contributor.trimmed() == userId);
}

} // namespace

// The handlers share one shape: accessOf first, then the checks, then the table changes, and
// setProjectTimeline last. A refusal returns before the timeline is written.
static RouteRegistration reg("projecttimeline", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/api/project-timeline-insert"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const Access access = accessOf(b, req, body.value(QStringLiteral("projectId")).toString().trimmed());
        // Membership is tested before the editor role, so an outsider is told about membership and
        // not about viewers.
        if (!access.project || !access.isMember)
            return refusedAccess(access);
        if (!access.canEdit)
            return Reply::error(403, QStringLiteral("Viewers cannot change the project timeline."));
        const QJsonObject project = *access.project;
        const QString projectId = text(project, "id");
        const QString owner = text(project, "user_id");
        const QString type = body.value(QStringLiteral("itemType")).toString();

        // Each item type only fills this list; placing the entries and skipping listed meetings is
        // done once, below, for all types.
        QJsonArray added;
        if (type == QLatin1String("meeting")) {
            // Any meeting the caller may open: their own, or one shared with them.
            Table &sessions = b.state().table(QStringLiteral("tovrin_sessions"));
            const RowRules::Caller caller{req.userId, req.userEmail};
            QList<QJsonObject> chosen;
            // Every requested session is checked before any is changed. If the third of three ids
            // is refused, the first two have not been marked as the project's.
            for (const QJsonValue &value : body.value(QStringLiteral("sessionIds")).toArray()) {
                // An id that does not exist and one the caller may not see end in the same 403, so
                // the reply does not tell them apart.
                const auto row = RowRules::maySeeSession(b, value.toString(), caller) ? sessions.find(value.toString())
                                                                                      : std::nullopt;
                if (!row)
                    return Reply::error(403, QStringLiteral("Only your own meetings and meetings shared with you can be added."));
                chosen.append(*row);
            }
            if (chosen.isEmpty())
                return Reply::error(400, QStringLiteral("Choose a meeting to add."));
            for (const QJsonObject &session : std::as_const(chosen)) {
                // Only the caller's own session row is marked as the project's; a shared one stays
                // as its owner keeps it and is listed in the timeline.
                if (text(session, "user_id") == req.userId) {
                    // The project is recorded twice, in the "project_id" column and as "projectId"
                    // in the data. The two are set together here and cleared together when the
                    // meeting is removed.
                    QJsonObject data = dataOf(session);
                    data.insert(QStringLiteral("projectId"), projectId);
                    // The user_id condition limits the write to the caller's own row, even if
                    // another account has a row with the same id.
                    sessions.update({Condition::eq(QStringLiteral("id"), text(session, "id")),
                                     Condition::eq(QStringLiteral("user_id"), req.userId)},
                                    QJsonObject{{QStringLiteral("project_id"), projectId}, {QStringLiteral("data"), data}});
                }
                // The caller is the contributor even for a meeting someone else owns, so whoever
                // listed it can take it off again.
                added.append(meetingEntry(session, req.userId));
            }
        } else if (type == QLatin1String("file")) {
            for (const QJsonValue &value : body.value(QStringLiteral("files")).toArray()) {
                const QJsonObject file = value.toObject();
                const QString name = file.value(QStringLiteral("name")).toString().trimmed();
                // A file without a name is passed over quietly: of three files with one blank
                // name, two are added. The request fails only when none is left.
                if (name.isEmpty())
                    continue;
                // The fields are picked one by one, so other keys in the body are not stored. The
                // contributor is the signed-in user; it has to be kept here because the row's
                // user_id names the project's owner.
                QJsonObject data{{QStringLiteral("summary"), file.value(QStringLiteral("summary")).toString()},
                                 {QStringLiteral("textExcerpt"), file.value(QStringLiteral("textExcerpt")).toString()},
                                 {QStringLiteral("kind"), file.value(QStringLiteral("kind")).toString()},
                                 {QStringLiteral("contributedByUserId"), req.userId}};
                // The key is written only when it was sent, so a file without a storage path has
                // no such key rather than an empty one.
                if (file.contains(QStringLiteral("storagePath")))
                    data.insert(QStringLiteral("storagePath"), file.value(QStringLiteral("storagePath")).toString());
                // Stored under the owner, so the project's readers keep it with the project.
                const QJsonObject row = b.state().table(QStringLiteral("tovrin_project_files"))
                                            .insert(QJsonObject{{QStringLiteral("id"), newId()},
                                                                {QStringLiteral("project_id"), projectId},
                                                                {QStringLiteral("user_id"), owner},
                                                                {QStringLiteral("name"), name},
                                                                {QStringLiteral("file_type"),
                                                                 file.value(QStringLiteral("kind")).toString()},
                                                                {QStringLiteral("created_at"), b.nowText()},
                                                                {QStringLiteral("data"), data}});
                // Built from the inserted row, so the entry's "fileId" is the id of the stored
                // file.
                added.append(fileEntry(row, req.userId));
            }
            if (added.isEmpty())
                return Reply::error(400, QStringLiteral("Choose a file to add."));
        } else if (type == QLatin1String("note") || type == QLatin1String("decision")) {
            // Text made only of spaces or line breaks is empty after trimming and is refused.
            const QString body_ = body.value(QStringLiteral("text")).toString().trimmed();
            if (body_.isEmpty())
                return Reply::error(400, type == QLatin1String("decision") ? QStringLiteral("Decision text is required.")
                                                                           : QStringLiteral("Note text is required."));
            added.append(textEntry(type, body_, req.userId, b.nowText()));
        } else {
            return Reply::error(400, QStringLiteral("Unknown timeline item type."));
        }

        // Read after the sessions were marked. For a project with no stored list, a meeting marked
        // just above is already in the list built here, and the check below keeps it from being
        // added again.
        QJsonArray timeline = projectTimeline(b, project);
        // Already listed meetings are not listed twice.
        QSet<QString> listed;
        // Notes and files have no session id and put an empty string into this set. The isEmpty()
        // test in the insert loop keeps that from blocking new notes and files.
        for (const QJsonValue &entry : std::as_const(timeline))
            listed.insert(entry.toObject().value(QStringLiteral("sessionId")).toString());
        // A missing or non-numeric index becomes 0, which puts the new entries at the top.
        const int requested = body.value(QStringLiteral("insertIndex")).toInt(0);
        // With three entries, an index of 10 becomes 3 and appends, and -2 becomes 0. Inserting
        // past the end of the array is thus ruled out.
        int at = std::clamp(requested, 0, int(timeline.size()));
        for (const QJsonValue &entry : std::as_const(added)) {
            const QString sessionId = entry.toObject().value(QStringLiteral("sessionId")).toString();
            if (!sessionId.isEmpty() && listed.contains(sessionId))
                continue;
            // Moving the position on keeps the order of the request: A and B inserted at 1 into x,
            // y give x, A, B, y. A skipped meeting does not move it, so no gap arises.
            timeline.insert(at++, entry);
        }
        // This runs even when every meeting was already listed, so a list built from the tables is
        // stored by the first insert that gets this far.
        setProjectTimeline(b, project, timeline);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("timeline"), timeline}});
    }));

    // A note or decision: "remove", or "edit" with a new text.
    b.route("POST", QStringLiteral("/api/project-timeline-update"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const Access access = accessOf(b, req, body.value(QStringLiteral("projectId")).toString().trimmed());
        if (!access.project || !access.isMember)
            return refusedAccess(access);
        const QString itemId = body.value(QStringLiteral("itemId")).toString();
        QJsonArray timeline = projectTimeline(b, *access.project);
        // The loop only searches: the first entry with the id is handled, and each path from there
        // returns. Removing an element inside the loop therefore cannot upset the index.
        for (qsizetype i = 0; i < timeline.size(); ++i) {
            QJsonObject entry = timeline.at(i).toObject();
            // An empty itemId matches nothing, not even an entry that lacks an id, and ends in the
            // 404 below.
            if (itemId.isEmpty() || entry.value(QStringLiteral("id")).toString() != itemId)
                continue;
            // The right to change depends on the entry's contributor, so it can be checked only
            // once the entry is found.
            if (!mayRemove(access, entry.value(QStringLiteral("contributedByUserId")).toString(), req.userId))
                return Reply::error(403, QStringLiteral("Only the project's admins or the person who added it can change this."));
            const QString action = body.value(QStringLiteral("action")).toString();
            if (action == QLatin1String("remove")) {
                timeline.removeAt(i);
            } else if (action == QLatin1String("edit")) {
                const QString newText = body.value(QStringLiteral("text")).toString().trimmed();
                if (newText.isEmpty())
                    return Reply::error(400, QStringLiteral("Text is required."));
                // An edit replaces the text and the title; the id, position, contributor and
                // subtitle stay, so the entry keeps its original date.
                entry.insert(QStringLiteral("detail"), newText);
                entry.insert(QStringLiteral("title"), newText.section(QLatin1Char('\n'), 0, 0).left(80));
                // The entry is a copy, so it has to be put back into the array before the list is
                // saved.
                timeline.replace(i, entry);
            } else {
                return Reply::error(400, QStringLiteral("Unknown timeline action."));
            }
            setProjectTimeline(b, *access.project, timeline);
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        return Reply::error(404, QStringLiteral("This timeline item is gone."));
    }));

    b.route("POST", QStringLiteral("/api/project-file-remove"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const Access access = accessOf(b, req, body.value(QStringLiteral("projectId")).toString().trimmed());
        if (!access.project || !access.isMember)
            return refusedAccess(access);
        const QString projectId = text(*access.project, "id");
        const QString fileId = body.value(QStringLiteral("fileId")).toString();
        const QString fileName = body.value(QStringLiteral("fileName")).toString();
        Table &files = b.state().table(QStringLiteral("tovrin_project_files"));
        std::optional<QJsonObject> file;
        // The id takes precedence over the name. Both lookups also require this project's id, so a
        // file of another project is not found here.
        if (!fileId.isEmpty())
            file = files.findOne({Condition::eq(QStringLiteral("id"), fileId), Condition::eq(QStringLiteral("project_id"), projectId)});
        else if (!fileName.isEmpty())
            file = files.findOne({Condition::eq(QStringLiteral("name"), fileName), Condition::eq(QStringLiteral("project_id"), projectId)});
        // The entries are needed before anything is deleted, as they may be the only record of who
        // added the file.
        QJsonArray timeline = projectTimeline(b, *access.project);
        QString contributor = file ? text(dataOf(*file), "contributedByUserId") : QString();
        QList<qsizetype> entries;
        for (qsizetype i = 0; i < timeline.size(); ++i) {
            const QJsonObject entry = timeline.at(i).toObject();
            // Any source type containing "file" counts, not just the exact word that fileEntry
            // writes.
            if (!entry.value(QStringLiteral("sourceType")).toString().contains(QLatin1String("file")))
                continue;
            // With a stored row the entries are matched by its id. Without one the title is
            // compared with the given name, so an entry whose row is gone can still be removed.
            const bool matches = file ? entry.value(QStringLiteral("fileId")).toString() == text(*file, "id")
                                      : entry.value(QStringLiteral("title")).toString() == fileName;
            if (!matches)
                continue;
            // All matching entries are collected, so a file listed twice disappears from both
            // places.
            entries.append(i);
            // The file row's contributor comes first; the first matching entry that names one
            // fills in when the row does not.
            if (contributor.isEmpty())
                contributor = entry.value(QStringLiteral("contributedByUserId")).toString();
        }
        if (!file && entries.isEmpty())
            return Reply::error(404, QStringLiteral("This file is not in the project."));
        if (!mayRemove(access, contributor, req.userId))
            return Reply::error(403, QStringLiteral("Only the project's admins or the person who added it can remove this file."));
        if (file)
            files.remove({Condition::eq(QStringLiteral("id"), text(*file, "id"))});
        // Indexes are removed from the highest down. With 1 and 3 collected, taking out 1 first
        // would move the entry at 3 to 2, and the wrong one would go.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            timeline.removeAt(*it);
        setProjectTimeline(b, *access.project, timeline);
        return Reply::json(QJsonObject{{QStringLiteral("removed"), true}});
    }));

    b.route("POST", QStringLiteral("/api/project-session-remove"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const Access access = accessOf(b, req, body.value(QStringLiteral("projectId")).toString().trimmed());
        if (!access.project || !access.isMember)
            return refusedAccess(access);
        const QString projectId = text(*access.project, "id");
        const QString sessionId = body.value(QStringLiteral("sessionId")).toString().trimmed();
        if (sessionId.isEmpty())
            return Reply::error(400, QStringLiteral("Meeting id is missing."));
        Table &sessions = b.state().table(QStringLiteral("tovrin_sessions"));
        // This can be empty for a listed meeting: one shared by another person is never marked
        // with the project, so only its timeline entry ties it here.
        const auto session = sessions.findOne({Condition::eq(QStringLiteral("id"), sessionId),
                                               Condition::eq(QStringLiteral("project_id"), projectId)});
        QJsonArray timeline = projectTimeline(b, *access.project);
        QString contributor;
        QList<qsizetype> entries;
        for (qsizetype i = 0; i < timeline.size(); ++i) {
            const QJsonObject entry = timeline.at(i).toObject();
            if (entry.value(QStringLiteral("sessionId")).toString().trimmed() != sessionId)
                continue;
            entries.append(i);
            // Here the timeline entry is asked first, because the person who listed a meeting need
            // not be its owner.
            if (contributor.isEmpty())
                contributor = entry.value(QStringLiteral("contributedByUserId")).toString();
        }
        if (!session && entries.isEmpty())
            return Reply::error(404, QStringLiteral("This meeting is not in the project."));
        // The session's owner counts as the contributor only when no entry names one.
        if (contributor.isEmpty() && session)
            contributor = text(*session, "user_id");
        if (!mayRemove(access, contributor, req.userId)) {
            // The project type changes only the wording of the refusal, not who may remove the
            // meeting.
            const bool inClass = text(dataOf(*access.project), "projectType") == QLatin1String("class_series");
            return Reply::error(403, inClass ? QStringLiteral("Only the class's admins or the person who added it can remove this lecture.")
                                             : QStringLiteral("Only the project's admins or the person who added it can remove this meeting."));
        }
        // The session is unlinked, not deleted: its row stays with its owner, with both marks of
        // the project cleared.
        if (session) {
            QJsonObject data = dataOf(*session);
            data.remove(QStringLiteral("projectId"));
            sessions.update({Condition::eq(QStringLiteral("id"), sessionId)},
                            QJsonObject{{QStringLiteral("project_id"), QString()}, {QStringLiteral("data"), data}});
        }
        // Again from the last index to the first, so the indexes still to be removed stay valid.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            timeline.removeAt(*it);
        setProjectTimeline(b, *access.project, timeline);
        return Reply::json(QJsonObject{{QStringLiteral("removed"), true}});
    }));
});
