#pragma once

#include "backend/projects/ProjectRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// The contributions tab's two calls: the project's member tasks and week settings
// ("api/project-workspace") and the write of one member task ("api/project-member-task"),
// which answers with the stored task. No state, nothing retried; refusals throw
// NativeAccountError with the sentence to show.
namespace NativeContributionAPI {

// The reply bytes unchanged (the caller decodes and keeps them). The "tz" sent is the
// computer's own zone.
QCoro::Task<QByteArray> load(ProjectRowData project, QString token);
// `version` is the task's contributionVersion ("" for a new task); the backend refuses a write
// over a newer copy.
QCoro::Task<ProjectCloudTask> save(ProjectRowData project, QJsonObject task, QString version, QString token);

} // namespace NativeContributionAPI
