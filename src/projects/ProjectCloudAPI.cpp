#include "projects/ProjectCloudAPI.h"

#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "projects/ProjectRowValues.h"

#include <QJsonArray>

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
        tables.insert(it.key(), rows);
    }
    return tables;
}

QCoro::Task<ProjectRowsByTable> backendRows(QString accessToken)
{
    TovrinNativeCaptureAPI::URLRequest request;
    request.url = NativeBackendConfiguration::url(QStringLiteral("api/cloud-rows"));
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw NativeAccountError::invalidBackendURL();
    request.method = "GET";
    request.timeoutMs = 24'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());

    const TovrinNativeCaptureAPI::URLResponse response = co_await TovrinNativeCaptureAPI::send(request);
    const QByteArray body = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    const QJsonValue parsed = TovrinNativeCaptureAPI::parseJSON(body); // throws on a body that is no JSON
    const QJsonObject object = parsed.toObject();

    if (response.status < 200 || response.status > 299) {
        const QString sentence = firstText({projectString(object.value(QLatin1String("error"))),
                                            projectString(object.value(QLatin1String("message"))), loadFailedMessage});
        throw NativeAccountError::server(sentence);
    }
    const QJsonValue byTable = object.value(QLatin1String("rowsByTable"));
    if (object.value(QLatin1String("degraded")) == QJsonValue(true) || !byTable.isObject()
        || !byTable.toObject().value(QLatin1String("tovrin_projects")).isArray())
        throw NativeAccountError::server(loadFailedMessage);
    co_return readRows(object);
}

} // namespace ProjectCloudAPI
