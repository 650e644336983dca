#pragma once

#include "backend/projects/ProjectCloudMapper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The project store's reads of the backend.
namespace ProjectCloudAPI {

// The sentence of a rows read that failed without one of the server's own.
inline const QString loadFailedMessage = QStringLiteral("Projects could not load. Try again.");

// GET "api/cloud-rows": the rows of every table at once. Throws NativeAccountError::server with
// the server's sentence (or the fixed one) for an error status, a "degraded" answer or one
// without a "tovrin_projects" list; transfer and JSON errors pass through unchanged.
QCoro::Task<ProjectRowsByTable> backendRows(QString accessToken);

// The nine tables the database service is read from, in the order they are read.
const QStringList &directTables();

// The rows of the nine tables straight from the database service, one table after another; the
// first failure ends the read and its rows are dropped.
QCoro::Task<ProjectRowsByTable> directSupabaseRows(QString accessToken);

// One request of the database service (all pages of a GET): a 2xx reply as a list of objects
// (any other shape gives no rows). Otherwise throws NativeAccountError::server with the reply's
// "message", "msg", "hint" or "error", else the fixed sentence.
QCoro::Task<QList<QJsonObject>> supabaseRows(QString path, QByteArray method, std::optional<QJsonObject> body,
                                             QString accessToken, QList<QPair<QByteArray, QByteArray>> extraHeaders = {});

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

// Invites a person to a project by e-mail through POST "/api/project-invite". Checks a token,
// the project id, then the address before anything is sent; a reply whose member is not the
// invited address is a failure.
QCoro::Task<ProjectInviteResult> inviteMember(ProjectRowData project, QString email, QString name, QString accessToken);

// A display name made from an e-mail's local part ("ana.m-lee@x" gives "Ana M Lee"), else "Member".
QString inviteDisplayName(const QString &email);

} // namespace ProjectCloudAPI
