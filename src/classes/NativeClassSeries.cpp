/*
 * Loads a class's lectures from the backend, converts the JSON to records and keeps the last good
 * reply in a cache. load() builds the request, sends it through request(), parses the answer with
 * fromPayload() and then stores it. cached() reads the stored reply back through the same parser,
 * without the network. A wrong outer shape throws, while missing or odd fields inside fall back to
 * defaults.
 */
#include "classes/NativeClassSeries.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

NativeClassSeriesResponse NativeClassSeriesResponse::fromPayload(const QJsonObject &payload)
{
    const QJsonValue workspaceValue = payload.value(QStringLiteral("workspace"));
    const QJsonValue sessionsValue = payload.value(QStringLiteral("sessions"));
    if (!workspaceValue.isObject() || !sessionsValue.isArray())
        throw NativeCaptureError::invalidResponse();
    const QJsonArray rows = sessionsValue.toArray();
    // The rows are checked before the first is converted, so a single entry that is not an object
    // rejects the whole reply.
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            throw NativeCaptureError::invalidResponse();
    }
    const QJsonObject workspace = workspaceValue.toObject();

    NativeClassSeriesResponse response;
    const QJsonValue revision = workspace.value(QStringLiteral("revision"));
    // JSON numbers arrive as doubles. 7.0 is taken as revision 7, while 7.5 or a string leaves the
    // default in place.
    if (revision.isDouble() && revision.toDouble() == double(qint64(revision.toDouble())))
        response.revision = qint64(revision.toDouble());
    // A missing permissions object reads as an empty one, so both rights are then false.
    const QJsonObject permissions = payload.value(QStringLiteral("permissions")).toObject();
    response.canEdit = permissions.value(QStringLiteral("canEdit")).toBool(false);
    response.canManage = permissions.value(QStringLiteral("canManage")).toBool(false);
    const QJsonObject materials = workspace.value(QStringLiteral("lectures")).toObject();

    QSet<QString> taken;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue idValue = row.value(QStringLiteral("id"));
        // A row without a usable id is skipped and does not fail the reply. Of rows sharing an id,
        // the first wins.
        if (!idValue.isString() || idValue.toString().isEmpty())
            continue;
        const QString id = idValue.toString();
        if (taken.contains(id))
            continue;
        taken.insert(id);

        QJsonObject copy = row;
        copy.insert(QStringLiteral("capturePurpose"), QStringLiteral("lecture"));
        copy.insert(QStringLiteral("type"), QStringLiteral("Lecture"));
        // The row's date is the only source for occurredAt: a value the row carries under that
        // name is overwritten or removed.
        if (row.contains(QStringLiteral("date")))
            copy.insert(QStringLiteral("occurredAt"), row.value(QStringLiteral("date")));
        else
            copy.remove(QStringLiteral("occurredAt"));
        // A row with a date but no createdAt gets the date for both fields.
        if (row.contains(QStringLiteral("createdAt")))
            copy.insert(QStringLiteral("createdAt"), row.value(QStringLiteral("createdAt")));
        else if (row.contains(QStringLiteral("date")))
            copy.insert(QStringLiteral("createdAt"), row.value(QStringLiteral("date")));
        else
            copy.remove(QStringLiteral("createdAt"));
        // Study material comes only from the workspace, looked up by lecture id. One embedded in
        // the row itself does not reach the record.
        if (materials.contains(id))
            copy.insert(QStringLiteral("studyMaterial"), materials.value(id));
        else
            copy.remove(QStringLiteral("studyMaterial"));

        NativeClassLecture lecture;
        lecture.record = NativeSessionRecord::fromBackendSession(copy, id, QStringLiteral("Untitled lecture"), {}, {});
        const QJsonValue stale = row.value(QStringLiteral("stale"));
        // Only an explicit false marks a lecture as current; a missing field, null or the string
        // "false" counts as stale.
        lecture.stale = stale.isBool() ? stale.toBool() : true;
        const QJsonValue contributor = row.value(QStringLiteral("contributedByUserId"));
        lecture.contributedByUserId = contributor.isString() ? contributor.toString() : QString();
        response.lectures.append(lecture);
    }
    return response;
}

namespace NativeClassSeriesAPI {

QString cacheKey(const QString &projectId, const QString &ownerUserId)
{
    // The owner is part of the key, so the same project id under two owners has two entries. Owner
    // u1 and project p7 give "class-series:u1:p7".
    return QStringLiteral("class-series:") + ownerUserId + QLatin1Char(':') + projectId;
}

namespace {

QCoro::Task<QJsonObject> request(QString path, QByteArray method, QJsonObject body, QString accessToken,
                                 double timeout)
{
    // A blank token fails here, before a request is sent.
    if (accessToken.trimmed().isEmpty())
        throw NativeCaptureError::server(QStringLiteral("Sign in to use your class."));
    QUrl url = TovrinNativeCaptureAPI::endpointURL(path);
    if (!url.isValid() || url.isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    if (method == "GET") {
        // A GET has no body, so the two ids travel in the query; the revision in body is not sent.
        QUrlQuery query;
        for (const QString key : {QStringLiteral("projectId"), QStringLiteral("ownerUserId")}) {
            const QJsonValue value = body.value(key);
            // The value is encoded beforehand because QUrlQuery leaves a plus sign as it is, which
            // servers often read as a space: "a+b" goes out as "a%2Bb".
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value.isString() ? value.toString() : QString())));
        }
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    TovrinNativeCaptureAPI::URLRequest req(url, method);
    req.setTimeout(timeout);
    req.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    req.setHeader("Content-Type", "application/json");
    if (method != "GET")
        req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const TovrinNativeCaptureAPI::URLResponse reply = co_await TovrinNativeCaptureAPI::send(req);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    // An unreadable body is no class reply, whatever the status said.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw NativeCaptureError::invalidResponse();
    const QJsonObject object = document.object();
    if (!reply.isSuccess()) {
        // The body is parsed before the status is looked at, so a failed reply can supply its own
        // sentence. The fixed one is used when error is not a string.
        const QJsonValue error = object.value(QStringLiteral("error"));
        throw NativeCaptureError::server(error.isString() ? error.toString()
                                                          : QStringLiteral("The class could not sync. Refresh and try again."));
    }
    co_return object;
}

} // namespace

QCoro::Task<NativeClassSeriesResponse> load(QString projectId, QString ownerUserId, QString accessToken,
                                           qint64 revision, std::optional<QJsonObject> action)
{
    QJsonObject body{{QStringLiteral("projectId"), projectId},
                     {QStringLiteral("ownerUserId"), ownerUserId},
                     {QStringLiteral("revision"), revision}};
    QByteArray method = "GET";
    double timeout = 15;
    if (action) {
        // The action's fields go in last and replace equal keys, so an action with its own
        // revision overrides the argument.
        for (auto it = action->begin(); it != action->end(); ++it)
            body.insert(it.key(), it.value());
        method = "POST";
        const QJsonValue name = action->value(QStringLiteral("action"));
        // The action "generate" gets a timeout of 600, other actions 45, and a plain load keeps
        // 15.
        timeout = name.isString() && name.toString() == QLatin1String("generate") ? 600 : 45;
    }
    const QJsonObject reply = co_await request(QStringLiteral("api/class-series"), method, body, accessToken, timeout);
    NativeClassSeriesResponse response = NativeClassSeriesResponse::fromPayload(reply);
    // Writing comes after parsing, so a reply that fromPayload() rejects cannot replace a good
    // entry. The reply to an action is stored under the same key as a plain load.
    NativeResponseCache::write(QJsonDocument(reply).toJson(QJsonDocument::Compact), cacheKey(projectId, ownerUserId));
    co_return response;
}

std::optional<NativeClassSeriesResponse> cached(const QString &projectId, const QString &ownerUserId)
{
    const std::optional<QByteArray> bytes = NativeResponseCache::read(cacheKey(projectId, ownerUserId));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    // An entry the parser rejects counts as no entry, so callers get nullopt and not an exception.
    try {
        return NativeClassSeriesResponse::fromPayload(document.object());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace NativeClassSeriesAPI
