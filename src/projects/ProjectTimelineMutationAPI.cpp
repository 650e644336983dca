/*
 * Turns a path and a JSON body into one awaited POST, and the reply into either a plain return or
 * a thrown error. The token and the address are checked first, so a signed-out user or an unusable
 * base address fails before anything is sent. The reply is parsed before its status is looked at,
 * and a failed status is worded from the body where that is possible.
 */
#include "projects/ProjectTimelineMutationAPI.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// A reply's "error" (an object's "message", per the project's rule on object errors) or
// "message" as text: trimmed text, numbers as digits, anything else empty.
QString replyText(const QJsonValue &value)
{
    // An object is unwrapped by calling again on its "message", so an "error" of {"message": "
    // Locked "} ends as "Locked".
    if (value.isObject())
        return replyText(value.toObject().value(QStringLiteral("message")));
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble())
        return TovrinNativeCaptureAPI::string(value);
    return {};
}

} // namespace

namespace ProjectTimelineMutationAPI {

QJsonObject projectKeys(const ProjectRowData &project)
{
    return QJsonObject{{QStringLiteral("projectId"), project.id},
                       {QStringLiteral("ownerUserId"), project.cloud ? project.cloud->ownerUserId : QString()}};
}

QCoro::Task<> postProject(QString path, QJsonObject payload, QString accessToken)
{
    const QString token = accessToken.trimmed();
    // The token was trimmed first, so one made of blanks alone counts as signed out.
    if (token.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Sign in before changing the project."));
    const QUrl url = TovrinNativeCaptureAPI::endpointURL(path);
    if (url.isEmpty())
        throw NativeAccountError::invalidBackendURL();

    HTTPRequest request(url, "POST");
    request.setTimeout(60);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const HTTPReply reply = co_await TovrinNativeCaptureAPI::send(request);

    // An empty body reads as "{}"; anything else must be JSON, whatever the status.
    const QJsonValue body = TovrinNativeCaptureAPI::parseJSON(reply.body.isEmpty() ? QByteArray("{}") : reply.body);
    // A body that parses to something other than an object or array is rejected here, even under a
    // success status.
    if (!body.isObject() && !body.isArray())
        throw NativeJSONError();
    if (reply.isSuccess())
        co_return;
    // The sentence comes from "error", then "message", then the status: an array body under status
    // 500 gives "Project update failed with 500."
    QString text;
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        text = replyText(object.value(QStringLiteral("error")));
        if (text.isEmpty())
            text = replyText(object.value(QStringLiteral("message")));
    }
    if (text.isEmpty())
        text = QStringLiteral("Project update failed with %1.").arg(reply.status);
    throw NativeAccountError::server(text);
}

QCoro::Task<> deleteProject(ProjectRowData project, QString accessToken)
{
    co_await postProject(QStringLiteral("api/project-delete"), projectKeys(project), std::move(accessToken));
}

} // namespace ProjectTimelineMutationAPI
