/*
 * Reads the project tables from the backend and posts JSON to it, turning refused replies into
 * NativeAccountError. Both requests take the same path: check the address, attach the bearer
 * token, await the transfer, parse the body and judge the status. backendRows passes an accepted
 * reply to readRows, which splits it by table. createProject checks its inputs, has newProjectRow
 * build the row and sends it through backendJSON. Nothing is remembered between calls, so the
 * token is handed in each time.
 */
#include "projects/ProjectCloudAPI.h"

#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "projects/ProjectRowValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include "platform/Clock.h"

namespace ProjectCloudAPI {

ProjectRowsByTable readRows(const QJsonObject &reply)
{
    ProjectRowsByTable tables;
    const QJsonObject byTable = reply.value(QLatin1String("rowsByTable")).toObject();
    for (auto it = byTable.begin(); it != byTable.end(); ++it) {
        QList<QJsonObject> rows;
        for (const QJsonValue &row : projectArray(it.value())) {
            if (row.isObject())
                rows.append(row.toObject());
        }
        // A table whose rows were all dropped is still entered, with an empty list.
        tables.insert(it.key(), rows);
    }
    return tables;
}

// The token is taken by value because a coroutine can outlive its caller's temporaries while it is
// suspended.
QCoro::Task<ProjectRowsByTable> backendRows(QString accessToken)
{
    TovrinNativeCaptureAPI::URLRequest request;
    request.url = NativeBackendConfiguration::url(QStringLiteral("api/cloud-rows"));
    // An address without a host is refused before any request carrying the token is sent.
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw NativeAccountError::invalidBackendURL();
    request.method = "GET";
    request.timeoutMs = 24'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());

    const TovrinNativeCaptureAPI::URLResponse response = co_await TovrinNativeCaptureAPI::send(request);
    // An empty body is read as an empty object, so it ends in the status or table check below and
    // not in a parse error.
    const QByteArray body = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    const QJsonValue parsed = TovrinNativeCaptureAPI::parseJSON(body); // throws on a body that is no JSON
    // JSON that is no object, such as a list, becomes an empty object here and fails the table
    // check on a 2xx status.
    const QJsonObject object = parsed.toObject();

    if (response.status < 200 || response.status > 299) {
        // Here "error" comes ahead of "message"; backendJSON asks for them the other way round.
        const QString sentence = firstText({projectString(object.value(QLatin1String("error"))),
                                            projectString(object.value(QLatin1String("message"))), loadFailedMessage});
        throw NativeAccountError::server(sentence);
    }
    const QJsonValue byTable = object.value(QLatin1String("rowsByTable"));
    // Only a JSON true counts as degraded. An empty "tovrin_projects" list passes, so an account
    // without projects is told apart from a reply that lacks the table.
    if (object.value(QLatin1String("degraded")) == QJsonValue(true) || !byTable.isObject()
        || !byTable.toObject().value(QLatin1String("tovrin_projects")).isArray())
        throw NativeAccountError::server(loadFailedMessage);
    co_return readRows(object);
}

QCoro::Task<QJsonObject> backendJSON(QString path, QByteArray method, QJsonObject body, QString accessToken,
                                     QString fallbackMessage)
{
    TovrinNativeCaptureAPI::URLRequest request;
    request.url = NativeBackendConfiguration::url(path);
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw NativeAccountError::invalidBackendURL();
    request.method = method;
    request.timeoutMs = 30'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);

    const TovrinNativeCaptureAPI::URLResponse response = co_await TovrinNativeCaptureAPI::send(request);
    const QByteArray bytes = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    const QJsonValue parsed = TovrinNativeCaptureAPI::parseJSON(bytes);
    // Comes ahead of the status check, so an error reply whose body is a list also ends as an
    // invalid response and not with the fallback sentence.
    if (!parsed.isObject())
        throw NativeAccountError::invalidResponse();
    const QJsonObject object = parsed.toObject();
    if (response.status >= 200 && response.status <= 299)
        co_return object;
    // "detail" may be something other than an object; it then adds an empty text and the choice
    // moves on to the fallback.
    const QJsonValue detail = object.value(QLatin1String("detail"));
    throw NativeAccountError::server(firstText({projectString(object.value(QLatin1String("message"))),
                                                projectString(object.value(QLatin1String("error"))),
                                                detail.isObject() ? projectString(detail.toObject().value(QLatin1String("message")))
                                                                  : QString(),
                                                fallbackMessage}));
}

// The id, name, goal, workspace, user and times are written twice, as snake_case columns and as
// camelCase keys inside "data", so a change to one spelling needs the same change in the other.
QJsonObject newProjectRow(const QString &name, const QString &currentGoal, const QString &projectType,
                          const QString &userId, const QString &userEmail, const QDateTime &now, const QString &id)
{
    const QString at = now.toUTC().toString(Qt::ISODate); // whole seconds with "Z"
    const QString workspace = QStringLiteral("workspace-personal");
    // Any type other than "class_series" is stored as "research", including an empty one.
    QJsonObject data{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("currentGoal"), currentGoal},
        {QStringLiteral("projectType"), projectType == QLatin1String("class_series") ? QStringLiteral("class_series")
                                                                                      : QStringLiteral("research")},
        {QStringLiteral("workspaceId"), workspace},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("ownerEmail"), userEmail.trimmed()},
        {QStringLiteral("createdAt"), at},
        {QStringLiteral("updatedAt"), at},
        {QStringLiteral("source"), QStringLiteral("native-macos")},
    };
    // The lists are written as empty arrays, so a new project carries each key with its array type
    // from the start.
    for (const char *list : {"sessions", "files", "members", "memberTasks", "memory", "decisions",
                             "unresolvedQuestions", "recentNextSteps"})
        data.insert(QLatin1String(list), QJsonArray());
    return QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("id"), id},
        {QStringLiteral("workspace_id"), workspace},
        {QStringLiteral("name"), name},
        {QStringLiteral("current_goal"), currentGoal},
        {QStringLiteral("data"), data},
        {QStringLiteral("created_at"), at},
        {QStringLiteral("updated_at"), at},
    };
}

QCoro::Task<QJsonObject> createProject(QString name, QString currentGoal, QString projectType, QString accessToken,
                                       QString userId, QString userEmail)
{
    // Trimming comes before the checks, so a name of blanks alone is refused like an empty one.
    // The goal is not checked and may be empty; the email is trimmed when the row is built.
    name = name.trimmed();
    currentGoal = currentGoal.trimmed();
    accessToken = accessToken.trimmed();
    userId = userId.trimmed();
    if (accessToken.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Sign in before creating a project."));
    if (userId.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Sign in again to load your projects."));
    if (name.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Project name is required."));

    // Cut to whole seconds in UTC; both timestamps of the row come from this one value and are
    // equal.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Clock::shared().now().toSecsSinceEpoch(), QTimeZone::utc());
    // The id is made here, so it is known without reading the reply.
    const QString id = QStringLiteral("project-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QJsonObject row = newProjectRow(name, currentGoal, projectType, userId, userEmail, now, id);
    // Built before the await: literals inside an awaited call trip GCC 12.
    const QJsonObject body{{QStringLiteral("rows"), QJsonArray{row}}};
    const QString path = QStringLiteral("/api/project-sync-rows");
    const QString fallback = QStringLiteral("The project could not be created. Try again.");
    const QByteArray method = QByteArrayLiteral("POST");
    // Only success matters, so the reply object is dropped: a refusal leaves as an exception and
    // the row is not returned. What the caller gets is the row as sent, without anything the
    // server may have added.
    co_await backendJSON(path, method, body, accessToken, fallback);
    co_return row;
}

} // namespace ProjectCloudAPI
