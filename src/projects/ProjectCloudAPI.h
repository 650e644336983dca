#pragma once

#include "projects/ProjectCloudMapper.h"

#include <QCoroTask>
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

} // namespace ProjectCloudAPI
