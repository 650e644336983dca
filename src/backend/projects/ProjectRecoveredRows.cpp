/*
 * Rebuilds project rows for ids that linked rows mention but the given project rows lack. Each
 * linked row is folded into one growing row per project id, held in a hash; the results are then
 * sorted and appended behind the given rows. Each round reads back what the round before wrote, by
 * the same column and "data" keys, so a key renamed on one side loses its value. The input lists
 * stay unchanged.
 */
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectRowValues.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace ProjectCloudMapper {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return projectString(object.value(QLatin1String(key)));
}

QJsonArray textList(const QJsonValue &value)
{
    return QJsonArray::fromStringList(dataStringArray(value));
}

} // namespace

// Makes a name from the first piece of the id: "project-ai-7" loses its prefix, splits into "ai"
// and "7" and gives "AI"; "project-sales-7" gives "Sales". An id without the exact lower-case
// prefix, or with nothing but dashes after it, gives the empty text, which leaves the choice to
// the caller's next fallback.
QString projectNameFromId(const QString &projectId)
{
    const QString id = projectId.trimmed();
    const QString prefix = QStringLiteral("project-");
    if (!id.startsWith(prefix))
        return {};
    const QStringList pieces = id.mid(prefix.size()).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    const QString first = pieces.first();
    // Short pieces are read as initials ("ai" gives "AI").
    if (first.size() > 4)
        return first.left(1).toUpper() + first.mid(1);
    return first.toUpper();
}

// Tries the keys that speak of a project before the plain "name", so "name" counts only where a
// linked row has none of them. The result is empty when the id gives no name either.
QString recoveredProjectName(const QJsonObject &row, const QJsonObject &data)
{
    const QString named = firstText({text(data, "projectName"), text(data, "project_name"), text(row, "project_name"),
                                     text(data, "name"), text(row, "name")});
    if (!named.isEmpty())
        return named;
    return projectNameFromId(firstText({text(row, "project_id"), text(data, "projectId")}));
}

QList<QJsonObject> projectRowsWithRecoveredRows(const QList<QJsonObject> &projectRows, const ProjectRowsByTable &rowsByTable)
{
    // Ids are compared trimmed, because `text` trims them here and in the linked rows below; upper
    // and lower case stay distinct.
    QSet<QString> known;
    for (const QJsonObject &row : projectRows) {
        const QString id = text(row, "id");
        if (!id.isEmpty())
            known.insert(id);
    }

    QHash<QString, QJsonObject> recovered;
    // The table order matters: the first row met for an id settles the name and the workspace,
    // since their fallback texts are stored too and then count as found. The owner has no
    // fallback, so a later row can still fill it.
    for (const char *table : {"tovrin_sessions", "tovrin_meetings", "tovrin_tasks", "tovrin_project_members",
                              "tovrin_project_files", "tovrin_project_memory_items", "tovrin_project_chat_messages"}) {
        for (const QJsonObject &row : rowsByTable.value(QLatin1String(table))) {
            const QJsonObject data = projectData(row);
            const QString id = firstText({text(row, "project_id"), text(data, "projectId")});
            if (id.isEmpty() || known.contains(id))
                continue;
            // For an id not met before this is an empty object, so all earlier texts read as empty
            // and the first round needs no branch of its own.
            const QJsonObject earlier = recovered.value(id);
            const QJsonObject earlierData = projectData(earlier);

            // The first linked row names the project; later ones never rename it.
            const QString name = firstText({text(earlier, "name"), text(earlierData, "name"),
                                            recoveredProjectName(row, data), QStringLiteral("Recovered project")});
            QStringList created;
            for (const QString &t : {text(earlier, "created_at"), text(earlierData, "createdAt"), text(row, "created_at"),
                                     text(data, "createdAt")}) {
                if (!t.isEmpty())
                    created.append(t);
            }
            // The times are sorted as text, which follows time order for ISO texts of one form and
            // offset. The creation time is the smallest: "2024-05-01T09:00:00Z" stays when a later
            // row brings "2024-05-03T09:00:00Z".
            std::sort(created.begin(), created.end());
            QStringList updated;
            for (const QString &t : {text(earlier, "updated_at"), text(earlierData, "updatedAt"), text(row, "updated_at"),
                                     text(data, "updatedAt")}) {
                if (!t.isEmpty())
                    updated.append(t);
            }
            std::sort(updated.begin(), updated.end());
            const QString createdAt = created.isEmpty() ? QString() : created.first();
            // The change time is the largest text, and the creation time when no row gave a change
            // time; both stay empty when there is neither.
            const QString updatedAt = updated.isEmpty() ? createdAt : updated.last();
            const QString owner = firstText({text(earlier, "user_id"), text(row, "user_id"), text(earlierData, "ownerUserId"),
                                             text(data, "ownerUserId")});
            const QString workspace =
                firstText({text(earlier, "workspace_id"), text(row, "workspace_id"), text(earlierData, "workspaceId"),
                           text(data, "workspaceId"), QStringLiteral("workspace-personal")});
            // Linked rows supply no goal: the first round stores this sentence and later rounds
            // read it back.
            const QString goal =
                firstText({text(earlierData, "currentGoal"), QStringLiteral("Keep project memory updated from every session.")});

            // The values stand both here and in the columns below, because the next round looks in
            // both places, the columns first.
            QJsonObject rebuilt{
                {QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("currentGoal"), goal},
                {QStringLiteral("workspaceId"), workspace},
                {QStringLiteral("ownerUserId"), owner},
                {QStringLiteral("ownerEmail"), firstText({text(earlierData, "ownerEmail"), text(data, "ownerEmail")})},
                {QStringLiteral("createdAt"), createdAt},
                {QStringLiteral("updatedAt"), updatedAt},
                {QStringLiteral("source"), QStringLiteral("native-ios-recovered")},
                {QStringLiteral("recoveredFromProjectLinks"), true},
                {QStringLiteral("members"), projectArray(earlierData.value(QLatin1String("members")))},
                {QStringLiteral("files"), projectArray(earlierData.value(QLatin1String("files")))},
                {QStringLiteral("memory"), textList(earlierData.value(QLatin1String("memory")))},
                {QStringLiteral("decisions"), textList(earlierData.value(QLatin1String("decisions")))},
                {QStringLiteral("unresolvedQuestions"), textList(earlierData.value(QLatin1String("unresolvedQuestions")))},
                {QStringLiteral("recentNextSteps"), textList(earlierData.value(QLatin1String("recentNextSteps")))},
            };
            // Replaces the row of the round before, so a value not carried over through `earlier`
            // or `earlierData` would be lost.
            recovered.insert(id, QJsonObject{
                                     {QStringLiteral("user_id"), owner},
                                     {QStringLiteral("id"), id},
                                     {QStringLiteral("workspace_id"), workspace},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("current_goal"), goal},
                                     {QStringLiteral("data"), rebuilt},
                                     {QStringLiteral("created_at"), createdAt},
                                     {QStringLiteral("updated_at"), updatedAt},
                                 });
        }
    }

    QList<QJsonObject> extra = recovered.values();
    // Newest change first; ties by id so the order does not follow the hash.
    std::sort(extra.begin(), extra.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QString ua = text(a, "updated_at"), ub = text(b, "updated_at");
        // The ids are hash keys and so differ, which makes this a full order. Texts are compared
        // downwards, so rows without a change time come last.
        return ua != ub ? ua > ub : text(a, "id") < text(b, "id");
    });
    // The given rows keep their order and stay in front; only the recovered ones are sorted.
    QList<QJsonObject> out = projectRows;
    for (const QJsonObject &row : std::as_const(extra)) {
        const QString id = text(row, "id");
        if (id.isEmpty() || known.contains(id))
            continue;
        known.insert(id);
        out.append(row);
    }
    return out;
}

} // namespace ProjectCloudMapper
