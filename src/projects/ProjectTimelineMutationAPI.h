#pragma once

#include "projects/ProjectRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// The writes that change a project's existence (and, as they land, its timeline and members):
// one POST of a JSON object to the product backend, signed with the access token. Success
// returns; a refusal throws NativeAccountError with the sentence to show. No state, no retry.
namespace ProjectTimelineMutationAPI {

// The general writer: `path` relative to the backend base URL.
QCoro::Task<> postProject(QString path, QJsonObject payload, QString accessToken);

// "api/project-delete" with the project's id and its owner ("" without a snapshot).
QCoro::Task<> deleteProject(ProjectRowData project, QString accessToken);

// The two keys that open every body.
QJsonObject projectKeys(const ProjectRowData &project);

} // namespace ProjectTimelineMutationAPI
