/*
 * Answers questions about tasks and project snapshots from their own fields, changing nothing. The
 * two done tests differ on purpose: a task with status " Done " or "closed" is done for `isDone`
 * and still open for `openTaskCount`.
 */
#include "backend/projects/ProjectRecords.h"

bool ProjectCloudTask::isDone() const
{
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("done") || s == QLatin1String("completed") || s == QLatin1String("closed");
}

int ProjectCloudSnapshot::openTaskCount() const
{
    int count = 0;
    for (const ProjectCloudTask &task : tasks) {
        // Deliberately untrimmed, and "closed" counts as open here.
        const QString s = task.status.toLower();
        if (s != QLatin1String("done") && s != QLatin1String("completed"))
            ++count;
    }
    return count;
}

QString ProjectCloudSnapshot::summaryText() const
{
    if (!currentGoal.isEmpty())
        return currentGoal;
    if (!memory.isEmpty())
        return memory.first();
    if (!evolution.isEmpty())
        return evolution.first();
    return QStringLiteral("No overview yet");
}

QList<ProjectCloudTimelineItem> ProjectCloudSnapshot::timelineItems() const
{
    // A stored timeline wins outright; files, sessions and meetings are not mixed into it.
    if (!dataTimeline.isEmpty())
        return dataTimeline;
    QList<ProjectCloudTimelineItem> items;
    for (const ProjectCloudFile &file : files) {
        ProjectCloudTimelineItem item;
        item.badge = QStringLiteral("F");
        item.title = file.name;
        item.subtitle = file.type.isEmpty() ? QStringLiteral("Project file") : file.type;
        item.detail = file.detail;
        items.append(item);
    }
    // Files, sessions and meetings follow one another as groups; nothing sorts them by date.
    items += sessions;
    items += meetings;
    if (!items.isEmpty())
        return items;
    for (qsizetype i = 0; i < memory.size() && i < 8; ++i) {
        ProjectCloudTimelineItem item;
        item.badge = QStringLiteral("M");
        item.title = QStringLiteral("Memory");
        item.subtitle = name;
        item.detail = memory.at(i);
        items.append(item);
    }
    return items;
}

bool ProjectCloudSnapshot::canRemove(const QString &contributor, const QString &userId) const
{
    if (viewerIsAdmin)
        return true;
    // Only the contributor is trimmed, so `userId` must come without blanks. An item without a
    // contributor is refused first, else it would match an empty `userId`.
    const QString trimmed = contributor.trimmed();
    if (trimmed.isEmpty())
        return false;
    return trimmed == userId;
}
