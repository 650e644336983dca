/*
 * Turns stored task rows into ProjectCloudTask values and picks out the ones that count as member
 * tasks. mergedTasks runs the whole path: tasks maps every row, isProjectMemberTask filters the
 * result, and unique then reduces it by id. Nothing is kept between calls, so the outcome depends
 * on the rows, apart from ids generated for rows that have none.
 */
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectDueValues.h"
#include "backend/projects/ProjectRowValues.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

namespace ProjectCloudMapper {

namespace {

QString rowText(const QJsonObject &object, const char *key)
{
    return projectString(object.value(QLatin1String(key)));
}

} // namespace

// Where a field has several sources, the row's own column is listed before the nested data object,
// and older or alternative key spellings come last. Output follows row order, one task per row,
// duplicates included.
QList<ProjectCloudTask> tasks(const QList<QJsonObject> &rows)
{
    QList<ProjectCloudTask> out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows) {
        const QJsonObject data = projectData(row);
        const QString dueAt = storedTaskDueAt(row, data);
        const QString dueDate = storedTaskDueDate(row, data);
        ProjectCloudTask task;
        task.id = firstText({rowText(row, "id"), rowText(data, "id")});
        // A row without an id gets a fresh one on each call, so such a task can't be matched by id
        // across two reads.
        if (task.id.isEmpty())
            task.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        task.title = firstText({rowText(row, "title"), rowText(data, "title"), QStringLiteral("Untitled task")});
        task.owner = firstText({rowText(row, "owner_name"), rowText(data, "assignedMember"), rowText(data, "ownerName"),
                                QStringLiteral("Unassigned")});
        task.status = firstText({rowText(row, "status"), rowText(data, "status"), QStringLiteral("open")});
        // Uses the filtered due values, so a task whose time was dropped is labelled by its date,
        // or by its dueText when both are empty.
        task.dueLabel = friendlyDueLabel(dueAt, dueDate, rowText(data, "dueText"));
        task.dueAt = dueAt;
        task.dueDate = dueDate;
        task.duePrecision = rowText(data, "duePrecision");
        task.projectId = firstText({rowText(row, "project_id"), rowText(data, "projectId")});
        task.ownerUserId = firstText({rowText(row, "user_id"), rowText(data, "ownerUserId")});
        task.assignedEmail = firstText({rowText(data, "assignedEmail"), rowText(data, "assigneeEmail")}).toLower();
        task.assignedUserId = firstText({rowText(data, "assignedUserId"), rowText(data, "assigneeUserId")});
        task.createdByUserId = firstText({rowText(data, "createdByUserId"), rowText(data, "created_by_user_id")});
        task.createdByEmail = firstText({rowText(data, "createdByEmail"), rowText(data, "created_by_email")}).toLower();
        task.source = firstText({rowText(row, "source"), rowText(data, "source")});
        task.sourceSessionId =
            firstText({rowText(data, "sourceSessionId"), rowText(data, "sessionId"), rowText(data, "source_session_id")});
        task.sourceSessionTitle = rowText(data, "sourceSessionTitle");
        task.sourceSessionDate = rowText(data, "sourceSessionDate");
        task.dueText = rowText(data, "dueText");
        task.createdAt = firstText({rowText(row, "created_at"), rowText(data, "createdAt")});
        task.updatedAt = firstText({rowText(row, "updated_at"), rowText(data, "updatedAt")});
        // Entries that fromDictionary can't turn into a record are skipped; the task itself is
        // kept.
        for (const QJsonValue &entry : projectArray(data.value(QLatin1String("contributionHistory")))) {
            if (const auto record = NativeContributionRecord::fromDictionary(entry.toObject()))
                task.contributionHistory.append(*record);
        }
        task.completedAt = rowText(data, "completedAt");
        task.overviewStepRef = rowText(data, "overviewStepRef");
        // Taken from data alone, unlike updatedAt above, which prefers the row's column, so the
        // two can differ.
        task.contributionVersion = rowText(data, "updatedAt");
        out.append(task);
    }
    return out;
}

// An overview step or any contribution record decides at once, whatever the source says.
bool isProjectMemberTask(const ProjectCloudTask &task)
{
    if (!task.overviewStepRef.isEmpty() || !task.contributionHistory.isEmpty())
        return true;
    static const QSet<QString> memberSources{QStringLiteral("member-manual"), QStringLiteral("member-voice"),
                                             QStringLiteral("member-suggestion")};
    const QString source = task.source.trimmed().toLower();
    if (memberSources.contains(source))
        return true;
    // The id prefix counts only with an empty or "manual" source: "member-task-7" with source
    // "import" is rejected.
    if (task.id.startsWith(QLatin1String("member-task-")))
        return source.isEmpty() || source == QLatin1String("manual");
    return false;
}

// Filtering comes before the reduction by id, so a non-member row can't displace a member task
// that shares its id.
QList<ProjectCloudTask> mergedTasks(const QList<QJsonObject> &rows)
{
    QList<ProjectCloudTask> members;
    for (const ProjectCloudTask &task : tasks(rows)) {
        if (isProjectMemberTask(task))
            members.append(task);
    }
    return unique<ProjectCloudTask>(members, [](const ProjectCloudTask &task) { return task.id; });
}

} // namespace ProjectCloudMapper
