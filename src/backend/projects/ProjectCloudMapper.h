#pragma once

#include "backend/projects/ProjectRecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

// Rows by table: the project payload, table name to its rows (JSON objects), as read.
using ProjectRowsByTable = QMap<QString, QList<QJsonObject>>;

// Turns the raw rows of the project tables into the rows every list of projects shows. Pure:
// the same rows, e-mail and user id give equal results (apart from generated member ids).
namespace ProjectCloudMapper {

QList<ProjectRowData> projects(const ProjectRowsByTable &rowsByTable, const QString &userEmail, const QString &userId);

// The rows of one project: by "project_id" (else "id", else data "projectId"), and, when the
// project has an owner, only rows of that owner or of nobody.
QList<QJsonObject> filter(const QList<QJsonObject> &rows, const QString &projectId, const QString &ownerUserId);

ProjectCloudTimelineItem sessionTimelineItem(const QJsonObject &row);
ProjectCloudTimelineItem meetingTimelineItem(const QJsonObject &row);

QList<ProjectCloudMember> mergedMembers(const QList<QJsonObject> &rows, const QJsonObject &data, const QString &ownerEmail,
                                        const QString &currentEmail, const QString &viewerRole);
bool memberIsRevoked(const QString &status);
QString emailName(const QString &email);

ProjectCloudFile projectFile(const QJsonObject &row);
QStringList uniqueStrings(const QStringList &lines);
template<typename T>
QList<T> unique(const QList<T> &items, const std::function<QString(const T &)> &key)
{
    QList<T> out;
    QSet<QString> seen;
    for (const T &item : items) {
        const QString k = key(item);
        if (k.isEmpty() || seen.contains(k))
            continue;
        seen.insert(k);
        out.append(item);
    }
    return out;
}
QString subtitle(const ProjectCloudSnapshot &snapshot);

// The project rows, then one made-up row (marked "native-ios-recovered") per project that other
// tables point to but that has no row, newest change first.
QList<QJsonObject> projectRowsWithRecoveredRows(const QList<QJsonObject> &projectRows,
                                                const ProjectRowsByTable &rowsByTable);
QString recoveredProjectName(const QJsonObject &row, const QJsonObject &data);
// "project-launch-q3" gives "Launch", "project-ai-team" "AI"; other ids give nothing.
QString projectNameFromId(const QString &projectId);

// A timeline date as "Mar 7, 2025, 17:00 UTC" for every user; unreadable text unchanged; none
// gives "No date".
QString formatTimelineDate(const QString &value);
// The data object's "timeline" (else "timelineItems") entries.
QList<ProjectCloudTimelineItem> dataTimelineItems(const QJsonObject &data);
// The server-prepared list under key of the data object's "display".
QList<ProjectCloudTimelineItem> displayTimelineItems(const QJsonObject &display, const QString &key);
QStringList dataEvolution(const QJsonValue &value);
QStringList displayEvolution(const QJsonObject &display);
// Memory-item rows of exactly this kind, then the data object's list under key; each line once.
QStringList mergedTextRows(const QList<QJsonObject> &rows, const QJsonObject &data, const QString &key,
                           const QString &kind);
QString icon(const QString &name);
ProjectRowData::Tint tint(const QString &name);

} // namespace ProjectCloudMapper

// Task rows: the one reader of `tovrin_tasks` rows and of the task a save returns.
namespace ProjectCloudMapper {

// One task per row, same order; never fails and drops no row (a row without an id gets a new one).
QList<ProjectCloudTask> tasks(const QList<QJsonObject> &rows);
// A task of a project's members (member sources, an overview step, recorded contributions).
bool isProjectMemberTask(const ProjectCloudTask &task);
// A project's member tasks, each id once.
QList<ProjectCloudTask> mergedTasks(const QList<QJsonObject> &rows);

} // namespace ProjectCloudMapper
