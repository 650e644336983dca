/*
 * Turns raw table rows into the project rows that lists show. projects() takes the project rows
 * plus the recovered ones and hands each to projectRow(), which picks the project's rows from the
 * other tables, works out the viewer's rights and fills a ProjectCloudSnapshot. The row's
 * subtitle, icon and tint are then derived from that snapshot. Values may sit in a table column or
 * in the row's data object, so most fields are read through a list of fallbacks. Nothing is kept
 * between calls.
 */
#include "backend/projects/ProjectCloudMapper.h"

#include "backend/models/NativeContentLanguage.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectRowValues.h"

#include <QSet>
#include <QUuid>
#include <algorithm>

namespace {

// Reads one value as text. A missing key reaches projectString as an undefined value, so callers
// must expect an empty result and supply their own fallback.
QString text(const QJsonObject &object, const char *key)
{
    return projectString(object.value(QLatin1String(key)));
}

// Gives a new random value per call, so a member without an id or e-mail gets a different id at
// each mapping. Do not store it as a lasting key.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

namespace ProjectCloudMapper {

// Selects in two passes: first by project, then by writer. The data object's "projectId" is tested
// even when the row names a project itself: a row with project_id "p1" and data projectId "p2" is
// found for both.
QList<QJsonObject> filter(const QList<QJsonObject> &rows, const QString &projectId, const QString &ownerUserId)
{
    QList<QJsonObject> ofProject;
    for (const QJsonObject &row : rows) {
        const QString reference = firstText({text(row, "project_id"), text(row, "id")});
        if (reference == projectId || text(projectData(row), "projectId") == projectId)
            ofProject.append(row);
    }
    // Without a known owner there is nothing to compare writers with, so the rows of the project
    // are returned as they are.
    if (ofProject.isEmpty() || ownerUserId.isEmpty())
        return ofProject;
    QList<QJsonObject> owned;
    for (const QJsonObject &row : ofProject) {
        const QString writer = text(row, "user_id");
        // With owner "u1", a row of "u1" or of nobody stays. A row written by "u2" stays only if
        // its data names "u1" as ownerUserId.
        if (writer.isEmpty() || writer == ownerUserId || text(projectData(row), "ownerUserId") == ownerUserId)
            owned.append(row);
    }
    return owned;
}

ProjectCloudTimelineItem sessionTimelineItem(const QJsonObject &row)
{
    const QJsonObject data = projectData(row);
    ProjectCloudTimelineItem item;
    item.badge = QStringLiteral("M");
    item.title = firstText({text(row, "title"), text(data, "title"), QStringLiteral("Untitled session")});
    const QString occurred = firstText({text(row, "occurred_at"), text(data, "occurredAt")});
    // Here the data object goes before the column, the reverse of the title and the occurrence
    // time above.
    const QString created = firstText({text(data, "createdAt"), text(row, "created_at")});
    item.subtitle = friendlyDate(NativeSessionRecord::happenedAt(occurred, created));
    const QJsonValue insights = data.value(QLatin1String("insights"));
    // The recap is a second choice after the summary, and "insights" is opened only when it is an
    // object.
    item.detail = firstText({text(data, "summary"), insights.isObject() ? text(insights.toObject(), "recap") : QString()});
    item.sourceType = QStringLiteral("meeting");
    item.sessionId = firstText({text(row, "id"), text(data, "id"), text(data, "sessionId")});
    item.contributorUserId = firstText({text(data, "contributedByUserId"), text(data, "createdByUserId")});
    return item;
}

// Unlike a session, a meeting is not its own session: sessionId comes from the data object's links
// alone and stays empty when there is none. The row's own id is not used for it.
ProjectCloudTimelineItem meetingTimelineItem(const QJsonObject &row)
{
    const QJsonObject data = projectData(row);
    ProjectCloudTimelineItem item;
    item.badge = QStringLiteral("M");
    item.title = firstText({text(row, "title"), text(data, "title"), QStringLiteral("Meeting")});
    item.subtitle = friendlyDate(text(row, "starts_at"));
    item.detail = firstText({text(data, "notes"), text(data, "summary")});
    item.sourceType = QStringLiteral("meeting");
    item.sessionId = firstText({text(data, "sessionId"), text(data, "sourceSessionId"), text(data, "source_session_id")});
    return item;
}

// Ignores case and outer spaces, so " Revoked " counts. An empty status does not, which lets
// mergedMembers() treat a row without a status as active.
bool memberIsRevoked(const QString &status)
{
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("removed") || s == QLatin1String("revoked");
}

QString emailName(const QString &email)
{
    // Empty pieces are skipped, so text that starts with the @ sign yields the part after it, and
    // empty text yields "Member".
    const QStringList pieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QStringLiteral("Member") : pieces.first();
}

// Collects members in order of trust: the data object's "memberList" if it has entries, else the
// member rows, then those of the data object's "members" that the rows neither list nor revoke.
// The owner and the viewer are added last if their addresses are still absent.
QList<ProjectCloudMember> mergedMembers(const QList<QJsonObject> &rows, const QJsonObject &data, const QString &ownerEmail,
                                        const QString &currentEmail, const QString &viewerRole)
{
    // The server's own complete list wins outright.
    QList<ProjectCloudMember> fromList;
    for (const QJsonValue &entry : projectArray(data.value(QLatin1String("memberList")))) {
        if (!entry.isObject())
            continue;
        const QJsonObject e = entry.toObject();
        ProjectCloudMember m;
        m.email = text(e, "email");
        m.id = firstText({text(e, "id"), text(e, "email"), newId()});
        m.name = firstText({text(e, "name"), text(e, "email"), QStringLiteral("Member")});
        m.role = firstText({text(e, "role"), QStringLiteral("member")});
        m.status = firstText({text(e, "status"), QStringLiteral("active")});
        m.memberUserId = text(e, "memberUserId");
        fromList.append(m);
    }
    if (!fromList.isEmpty())
        return fromList;

    QList<ProjectCloudMember> members;
    // Revoked rows are remembered rather than just skipped, because the data object's "members"
    // may still list the same person as active. Either the address or the id is enough to keep
    // that entry out.
    QSet<QString> revokedEmails;
    QSet<QString> revokedIds;
    for (const QJsonObject &row : rows) {
        const QJsonObject rowData = projectData(row);
        const QString status = firstText({text(row, "status"), text(rowData, "status")});
        if (memberIsRevoked(status)) {
            const QString email = text(row, "email").toLower();
            if (!email.isEmpty())
                revokedEmails.insert(email);
            const QString id = text(row, "id");
            if (!id.isEmpty())
                revokedIds.insert(id);
            continue;
        }
        ProjectCloudMember m;
        m.id = firstText({text(row, "id"), text(rowData, "id"), newId()});
        m.name = firstText({text(row, "name"), text(rowData, "name"), text(row, "email"), QStringLiteral("Member")});
        m.email = firstText({text(row, "email"), text(rowData, "email")});
        m.role = firstText({text(row, "role"), text(rowData, "role"), QStringLiteral("member")});
        m.status = firstText({status, QStringLiteral("active")});
        m.memberUserId = firstText({text(row, "member_user_id"), text(rowData, "memberUserId")});
        members.append(m);
    }
    // Covers the member rows only and is not updated in the loop below. Repeats inside the data
    // object's own list are removed by unique() at the end.
    QSet<QString> presentEmails;
    for (const ProjectCloudMember &m : members) {
        if (!m.email.isEmpty())
            presentEmails.insert(m.email.toLower());
    }
    for (const QJsonValue &element : projectArray(data.value(QLatin1String("members")))) {
        const QJsonObject e = element.toObject();
        const QString email = text(e, "email");
        const QString lower = email.toLower();
        if (memberIsRevoked(text(e, "status")) || revokedIds.contains(text(e, "id"))
            || (!lower.isEmpty() && (revokedEmails.contains(lower) || presentEmails.contains(lower))))
            continue;
        ProjectCloudMember m;
        m.email = email;
        m.name = firstText({text(e, "name"), email, QStringLiteral("Member")});
        // Falls back to the name instead of a random id, so the id is the same at each mapping.
        // Two entries with no id, address or name both get "Member" and merge into one.
        m.id = firstText({text(e, "id"), email, m.name});
        m.role = firstText({text(e, "role"), QStringLiteral("member")});
        m.status = firstText({text(e, "status"), QStringLiteral("active")});
        m.memberUserId = firstText({text(e, "memberUserId"), text(e, "member_user_id")});
        members.append(m);
    }
    auto has = [&members](const QString &email) {
        const QString lower = email.toLower();
        return std::any_of(members.cbegin(), members.cend(),
                           [&lower](const ProjectCloudMember &m) { return m.email.toLower() == lower; });
    };
    // The emptiness test must come first: has() with an empty address would match a member who has
    // none.
    if (!ownerEmail.isEmpty() && !has(ownerEmail))
        members.prepend({ownerEmail, emailName(ownerEmail), ownerEmail, QStringLiteral("owner"), QStringLiteral("active"), {}});
    if (!currentEmail.isEmpty() && !has(currentEmail))
        members.append({currentEmail, QStringLiteral("You"), currentEmail, viewerRole, QStringLiteral("active"), {}});
    // The first of two equal keys wins, so the order built above decides which entry survives.
    // Addresses are compared in lower case; a member without one is told apart by id.
    return unique<ProjectCloudMember>(members, [](const ProjectCloudMember &m) {
        return m.email.isEmpty() ? m.id : m.email.toLower();
    });
}

ProjectCloudFile projectFile(const QJsonObject &row)
{
    const QJsonObject data = projectData(row);
    ProjectCloudFile file;
    file.id = firstText({text(row, "id"), text(data, "id")});
    file.name = firstText({text(row, "name"), text(data, "name"), QStringLiteral("Untitled file")});
    // The type may stay empty; unlike the name and the detail it has no fixed last choice.
    file.type = firstText({text(row, "file_type"), text(data, "type"), text(data, "kind")});
    file.detail = firstText({text(data, "summary"), text(data, "textExcerpt"), text(data, "text"), QStringLiteral("Project file")});
    file.contributorUserId = text(data, "contributedByUserId");
    file.storagePath = text(data, "storagePath");
    return file;
}

// Compares lines trimmed and in lower case but returns the first spelling untouched: "Ship it ",
// "ship it" and "" give just "Ship it ".
QStringList uniqueStrings(const QStringList &lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &line : lines) {
        const QString key = line.trimmed().toLower();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        out.append(line);
    }
    return out;
}

// The number before "meetings" counts sessions, not the snapshot's meetings list. Three sessions,
// no files and two members give 3, 0 and 2.
QString subtitle(const ProjectCloudSnapshot &snapshot)
{
    const QString separator = QStringLiteral("  \u2022  ");
    return QString::number(snapshot.sessions.size()) + QStringLiteral(" meetings") + separator
        + QString::number(snapshot.files.size()) + QStringLiteral(" files") + separator
        + QString::number(snapshot.members.size()) + QStringLiteral(" members");
}

// Tests run from top to bottom on parts of words and the first hit wins: "Web research" and
// "Launch website" both get the globe, since "web" is tested before the other two.
QString icon(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("ecg")) || lower.contains(QLatin1String("heart")))
        return QStringLiteral("waveform.path.ecg");
    if (lower.contains(QLatin1String("web")))
        return QStringLiteral("globe");
    if (lower.contains(QLatin1String("research")) || lower.contains(QLatin1String("interview")))
        return QStringLiteral("person.2");
    if (lower.contains(QLatin1String("launch")))
        return QStringLiteral("rocket");
    return QStringLiteral("folder");
}

// Follows the same order as icon() for the words they share, so "Web research" is pink, not blue.
ProjectRowData::Tint tint(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("web")))
        return ProjectRowData::Tint::pink;
    if (lower.contains(QLatin1String("research")) || lower.contains(QLatin1String("interview")))
        return ProjectRowData::Tint::blue;
    return ProjectRowData::Tint::lime;
}

namespace {

// Fills the snapshot first and derives the list row from it at the end. Returns nothing for a row
// without an id, because an empty id would match rows of other tables that name no project.
std::optional<ProjectRowData> projectRow(const QJsonObject &row, const ProjectRowsByTable &tables, const QString &userEmail,
                                         const QString &userId)
{
    const QJsonObject data = projectData(row);
    const QJsonObject display = data.value(QLatin1String("display")).toObject();
    QJsonObject access = data.value(QLatin1String("access")).toObject();

    ProjectCloudSnapshot s;
    s.id = text(row, "id");
    if (s.id.isEmpty())
        return std::nullopt;
    s.name = firstText({text(row, "name"), text(data, "name"), QStringLiteral("Untitled project")});
    s.ownerUserId = text(row, "user_id");
    s.workspaceId = firstText({text(row, "workspace_id"), text(data, "workspaceId")});

    // Reads s.id and s.ownerUserId, so both must be set before the first call.
    auto of = [&](const char *table) { return filter(tables.value(QLatin1String(table)), s.id, s.ownerUserId); };
    const QList<QJsonObject> sessionRows = of("tovrin_sessions");
    const QList<QJsonObject> meetingRows = of("tovrin_meetings");
    const QList<QJsonObject> memberRows = of("tovrin_project_members");
    const QList<QJsonObject> fileRows = of("tovrin_project_files");
    const QList<QJsonObject> taskRows = of("tovrin_tasks");
    const QList<QJsonObject> memoryRows = of("tovrin_project_memory_items");
    QList<QJsonObject> chatRows;
    // Chat does not go through filter(), whose owner test would drop messages that other members
    // wrote in an owned project.
    for (const QJsonObject &chat : tables.value(QStringLiteral("tovrin_project_chat_messages"))) {
        if (text(chat, "project_id") == s.id || text(projectData(chat), "projectId") == s.id)
            chatRows.append(chat);
    }

    // The server's view of the user's rights counts only when it is about this user.
    if (!userId.isEmpty() && text(access, "userId") != userId)
        access = {};
    // Without a user id, ownership is assumed when the row carries no "access" object.
    // ProjectCloudStore::createProject relies on this: it maps the new row with an empty user id
    // and its creator comes out as owner.
    const bool isOwner = userId.isEmpty() ? access.isEmpty() : s.ownerUserId == userId;
    QString memberRole;
    for (const QJsonObject &member : memberRows) {
        // Without an e-mail nobody is recognised: a row that lacks one is not the viewer's.
        if (!userEmail.isEmpty() && text(member, "email").toLower() == userEmail.toLower()) {
            memberRole = text(member, "role").toLower();
            break;
        }
    }
    // The server's role outranks ownership, and ownership outranks the member row. Someone with
    // none of them is a "member".
    s.viewerRole = firstText({text(access, "role"), isOwner ? QStringLiteral("owner") : QString(), memberRole,
                              QStringLiteral("member")});
    if (!access.isEmpty()) {
        // Only real JSON booleans count. A missing or non-boolean isAdmin means no admin rights,
        // while a missing or non-boolean canEdit leaves editing allowed.
        const QJsonValue isAdmin = access.value(QLatin1String("isAdmin"));
        const QJsonValue canEdit = access.value(QLatin1String("canEdit"));
        s.viewerIsAdmin = isAdmin.isBool() && isAdmin.toBool();
        s.viewerCanEdit = canEdit.isBool() ? canEdit.toBool() : true;
    } else {
        s.viewerIsAdmin = isOwner || memberRole == QLatin1String("admin");
        // Three roles are barred by name; others, including an empty one, may edit.
        s.viewerCanEdit = isOwner
            || !(memberRole == QLatin1String("viewer") || memberRole == QLatin1String("guest")
                 || memberRole == QLatin1String("read_only"));
    }

    s.currentGoal = firstText({text(row, "current_goal"), text(data, "currentGoal")});
    s.createdAt = firstText({text(row, "created_at"), text(data, "createdAt")});
    s.updatedAt = firstText({text(row, "updated_at"), text(data, "updatedAt")});
    s.updatedDisplay = text(display, "updatedText");
    for (const QJsonObject &session : sessionRows)
        s.sessions.append(sessionTimelineItem(session));
    for (const QJsonObject &meeting : meetingRows)
        s.meetings.append(meetingTimelineItem(meeting));
    for (const QJsonObject &file : fileRows)
        s.files.append(projectFile(file));
    // Needs s.viewerRole, which is given to the viewer's entry when no other source lists them.
    s.members = mergedMembers(memberRows, data, text(data, "ownerEmail"), userEmail, s.viewerRole);
    s.tasks = mergedTasks(taskRows);
    s.memory = mergedTextRows(memoryRows, data, QStringLiteral("memory"), QStringLiteral("memory"));
    s.decisions = mergedTextRows(memoryRows, data, QStringLiteral("decisions"), QStringLiteral("decision"));
    s.openQuestions =
        mergedTextRows(memoryRows, data, QStringLiteral("unresolvedQuestions"), QStringLiteral("open_question"));
    s.nextSteps = dataStringArray(data.value(QLatin1String("recentNextSteps")));
    s.evolution = displayEvolution(display);
    if (s.evolution.isEmpty())
        s.evolution = dataEvolution(data.value(QLatin1String("evolution")));
    const QList<ProjectCloudTimelineItem> timeline = displayTimelineItems(display, QStringLiteral("timeline"));
    const QList<ProjectCloudTimelineItem> fromData = dataTimelineItems(data);
    const QList<ProjectCloudTimelineItem> fileTimeline = displayTimelineItems(display, QStringLiteral("fileTimeline"));
    // Both timelines fall back on the same three lists in a different order. If only
    // "fileTimeline" has entries, both show it; if "timeline" and "fileTimeline" both have
    // entries, each keeps its own.
    s.dataTimeline = !timeline.isEmpty() ? timeline : !fromData.isEmpty() ? fromData : fileTimeline;
    s.fileTimelineData = !fileTimeline.isEmpty() ? fileTimeline : !timeline.isEmpty() ? timeline : fromData;
    for (const QJsonObject &chat : chatRows) {
        if (auto message = NativeChatMessageRecord::fromProjectRow(chat))
            s.chatHistory.append(*message);
    }
    // A stable sort, so messages with the same creation time keep the order of their rows.
    std::stable_sort(s.chatHistory.begin(), s.chatHistory.end(),
                     [](const NativeChatMessageRecord &a, const NativeChatMessageRecord &b) { return a.createdAt < b.createdAt; });
    s.contentLanguage = NativeContentLanguage::normalized(text(data, "contentLanguage"));

    ProjectRowData out;
    out.id = s.id;
    out.title = s.name;
    out.projectType = firstText({text(data, "projectType"), QStringLiteral("research")});
    // Tests the stored type, not the "research" default. A class series counts its sessions as
    // lectures and has a fixed icon, but its tint still follows the name.
    if (text(data, "projectType") == QLatin1String("class_series")) {
        out.subtitle = QStringLiteral("Class Series \u00b7 ") + QString::number(sessionRows.size()) + QStringLiteral(" lectures");
        out.icon = QStringLiteral("book.closed");
    } else {
        out.subtitle = subtitle(s);
        out.icon = icon(s.name);
    }
    out.tint = tint(s.name);
    // Must come last: the move empties s, and the subtitle, icon and tint above read from it.
    out.cloud = std::move(s);
    return out;
}

} // namespace

// Keeps the order of the combined rows and leaves out those without an id. The e-mail and user id
// serve to recognise the viewer among the members and to settle their rights; they do not hide
// projects.
QList<ProjectRowData> projects(const ProjectRowsByTable &rowsByTable, const QString &userEmail, const QString &userId)
{
    QList<ProjectRowData> out;
    const QList<QJsonObject> rows =
        projectRowsWithRecoveredRows(rowsByTable.value(QStringLiteral("tovrin_projects")), rowsByTable);
    for (const QJsonObject &row : rows) {
        if (auto mapped = projectRow(row, rowsByTable, userEmail, userId))
            out.append(std::move(*mapped));
    }
    return out;
}

} // namespace ProjectCloudMapper
