/*
 * Sends the two contribution calls and turns their outcome into bytes, a task or a thrown error.
 * Both go through request, which checks the token and URL, sets the headers, sends, and either
 * returns the body of a 2xx reply or throws the backend's own message. load hands the bytes on
 * undecoded, while save also checks that the stored task in the reply matches the one it sent
 * before mapping it.
 */
#include "backend/projects/NativeContributionAPI.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/projects/ProjectCloudMapper.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

const QString signInText = QStringLiteral("Sign in to view project contributions.");
const QString fallbackText = QStringLiteral("Could not sync contributions. Please try again.");

// A project without a cloud part gives the empty text; the owner key is still sent.
QString ownerOf(const ProjectRowData &project)
{
    return project.cloud ? project.cloud->ownerUserId : QString();
}

// The arguments are taken by value because a coroutine can outlive its caller's temporaries while
// it waits for the reply. A body makes the call a POST; std::nullopt makes it a GET.
QCoro::Task<QByteArray> request(QUrl url, QString token, std::optional<QJsonObject> body)
{
    // Only an empty token is refused; blanks go out as they are.
    if (token.isEmpty())
        throw NativeAccountError::server(signInText);
    if (url.isEmpty())
        throw NativeAccountError::invalidBackendURL();
    HTTPRequest req(url, body ? "POST" : "GET");
    req.setTimeout(30);
    req.setHeader("Authorization", "Bearer " + token.toUtf8());
    req.setHeader("Accept", "application/json");
    if (body) {
        req.setHeader("Content-Type", "application/json");
        req.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const HTTPReply reply = co_await TovrinNativeCaptureAPI::send(req);
    if (reply.status >= 200 && reply.status <= 299)
        co_return reply.body;
    // A body that is not a JSON object leaves the error value without text, which leads to the
    // fallback sentence.
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    const QJsonValue error = doc.isObject() ? doc.object().value(QStringLiteral("error")) : QJsonValue();
    // An error object carries its text in "message"; a blank text means there is none.
    const QJsonValue text = error.isObject() ? error.toObject().value(QStringLiteral("message")) : error;
    if (text.isString() && !text.toString().trimmed().isEmpty())
        throw NativeAccountError::server(text.toString());
    throw NativeAccountError::server(fallbackText);
}

} // namespace

namespace NativeContributionAPI {

QCoro::Task<QByteArray> load(ProjectRowData project, QString token)
{
    QUrl url = TovrinNativeCaptureAPI::endpointURL(QStringLiteral("api/project-workspace"));
    // An empty URL is passed on untouched. Adding a query would make it non-empty, and request
    // would no longer recognise it as a bad backend address.
    if (!url.isEmpty()) {
        // Values encoded whole, "+" included.
        const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
        url.setQuery(QStringLiteral("projectId=") + encoded(project.id) + QStringLiteral("&ownerUserId=")
                         + encoded(ownerOf(project)) + QStringLiteral("&tz=")
                         + encoded(QString::fromUtf8(QTimeZone::systemTimeZoneId())),
                     QUrl::StrictMode);
    }
    co_return co_await request(url, std::move(token), std::nullopt);
}

QCoro::Task<ProjectCloudTask> save(ProjectRowData project, QJsonObject task, QString version, QString token)
{
    const QJsonObject body{{QStringLiteral("projectId"), project.id},
                           {QStringLiteral("ownerUserId"), ownerOf(project)},
                           {QStringLiteral("expectedUpdatedAt"), version},
                           {QStringLiteral("task"), task}};
    const QByteArray bytes =
        co_await request(TovrinNativeCaptureAPI::endpointURL(QStringLiteral("api/project-member-task")), std::move(token), body);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Bytes that are no JSON at all raise a different error from valid JSON of the wrong shape,
    // which is an invalid response.
    if (parseError.error != QJsonParseError::NoError)
        throw NativeJSONError();
    const QJsonValue stored = doc.isObject() ? doc.object().value(QStringLiteral("task")) : QJsonValue();
    if (!stored.isObject())
        throw NativeAccountError::invalidResponse();
    const QJsonObject saved = stored.toObject();
    const QJsonValue sentId = task.value(QStringLiteral("id"));
    const QJsonValue savedId = saved.value(QStringLiteral("id"));
    // An absent id is kept apart from an empty one: sending no id and getting "" back is a
    // mismatch, while absent on both sides counts as equal.
    const std::optional<QString> sent = sentId.isString() ? std::optional(sentId.toString()) : std::nullopt;
    const std::optional<QString> got = savedId.isString() ? std::optional(savedId.toString()) : std::nullopt;
    const QJsonValue projectId = saved.value(QStringLiteral("projectId"));
    const QJsonValue updatedAt = saved.value(QStringLiteral("updatedAt"));
    // The reply is accepted only when it names the same task and the same project and carries a
    // non-empty updatedAt.
    if (sent != got || !projectId.isString() || projectId.toString() != project.id || !updatedAt.isString()
        || updatedAt.toString().isEmpty())
        throw NativeAccountError::invalidResponse();
    // The stored object is wrapped in the same "id" and "data" row that the snapshot reader
    // builds, so saved and loaded tasks are decoded by one mapper.
    const QList<ProjectCloudTask> mapped = ProjectCloudMapper::tasks(
        {QJsonObject{{QStringLiteral("id"), saved.contains(QLatin1String("id")) ? savedId : QJsonValue(QString())},
                     {QStringLiteral("data"), saved}}});
    co_return mapped.constFirst();
}

} // namespace NativeContributionAPI
