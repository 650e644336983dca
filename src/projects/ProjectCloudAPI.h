#pragma once

#include "projects/ProjectCloudMapper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The project store's reads of the backend.
namespace ProjectCloudAPI {

// The sentence of a rows read that failed without one of the server's own.
inline const QString loadFailedMessage = QStringLiteral("Projects could not load. Try again.");

// GET "api/cloud-rows": the rows of every table at once. Throws NativeAccountError::server with
// the server's sentence (or the fixed one) for an error status, a "degraded" answer or one
// without a "tovrin_projects" list; transfer and JSON errors pass through unchanged.
QCoro::Task<ProjectRowsByTable> backendRows(QString accessToken);

// Reads a 2xx "api/cloud-rows" body: every table of "rowsByTable", non-object rows dropped.
ProjectRowsByTable readRows(const QJsonObject &reply);

// A JSON request to the product backend: the reply object of a 2xx answer. Otherwise throws
// NativeAccountError::server with the reply's "message", "error" or "detail"."message", else
// the fallback sentence; a 2xx reply that is no object is an invalid response.
QCoro::Task<QJsonObject> backendJSON(QString path, QByteArray method, QJsonObject body, QString accessToken,
                                     QString fallbackMessage);

// The row of a new project or class as the backend stores it (id, times and data object).
// `now` is the creation time, `id` the new project id.
QJsonObject newProjectRow(const QString &name, const QString &currentGoal, const QString &projectType,
                          const QString &userId, const QString &userEmail, const QDateTime &now, const QString &id);

// Creates a project or class through POST "/api/project-sync-rows"; returns the row sent. The
// inputs are checked before anything is sent: a token, then a user id, then a name.
QCoro::Task<QJsonObject> createProject(QString name, QString currentGoal, QString projectType, QString accessToken,
                                       QString userId, QString userEmail);

} // namespace ProjectCloudAPI
