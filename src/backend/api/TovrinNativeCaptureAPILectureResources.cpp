/*
 * Builds, sends and reads the HTTP calls for a lecture's materials. Each public coroutine passes
 * its path, method and extra query items to resourceRequest, awaits send, and then reads the reply
 * through the shared helpers. Calls that return materials parse a JSON object and take its
 * "resources" member, while file and page calls hand back the raw bytes or a decoded image. No
 * state is kept between calls. Errors are thrown inside the coroutines, so a caller meets them
 * when it awaits the task.
 */
#include "backend/api/TovrinNativeCaptureAPILectureResources.h"

#include "backend/api/RawUploadHeaders.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

const QString basePath = u"/api/lecture-resources"_s;
const QString imageUnavailable = u"The slide image is not available."_s;

// The lecture's query first ("sessionId", then "ownerUserId"), then the call's own items.
URLRequest resourceRequest(const QString &path, const QByteArray &method, const QString &sessionId,
                           const QString &ownerUserId, const QList<QPair<QString, QString>> &items,
                           double timeout, const QString &accessToken)
{
    QUrl url = endpointURL(path);
    // A relative address has no host to send to, so it is refused before a request is built.
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    // Values percent-encoded as query values ("+", "&" and "=" inside a value stay data).
    QStringList query;
    const auto add = [&query](const QString &key, const QString &value) {
        // The percent-encoded text is plain ASCII, so reading it as Latin-1 loses nothing. A value
        // "a+b&c" becomes "a%2Bb%26c" and cannot start another item.
        query.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
                     + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(u"sessionId"_s, sessionId);
    add(u"ownerUserId"_s, ownerUserId);
    for (const auto &[key, value] : items)
        add(key, value);
    // The query is already encoded, and strict mode takes it as it stands instead of trying to
    // correct it. Text that strict mode rejects leaves the URL invalid, which is why validity is
    // tested again below.
    url.setQuery(query.join(u'&'), QUrl::StrictMode);
    if (!url.isValid())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request(url, method);
    request.setTimeout(timeout);
    request.setHeader("Accept", "application/json");
    // An empty token leaves the header out altogether, rather than sending "Bearer " with nothing
    // after it.
    if (!accessToken.isEmpty())
        request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    return request;
}

// The reply as an object: an empty body, a body that is no JSON or not an object read as {}.
QJsonObject replyObject(const URLResponse &response)
{
    if (response.body.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// A reply without an HTTP status was never answered by a server.
void requireHTTP(const URLResponse &response)
{
    if (response.status < 100)
        throw NativeCaptureError::invalidResponse();
}

// The order matters: a reply with no HTTP status is thrown as an invalid response before its body
// is looked at, and the body is parsed before the status is judged because a refusal takes its
// text from the same object.
QJsonObject successObject(const URLResponse &response, const QString &fallback)
{
    requireHTTP(response);
    const QJsonObject object = replyObject(response);
    if (!response.isSuccess())
        throw statusError(response.status, resourceErrorMessage(object, fallback));
    return object;
}

// A missing or non-object "resources" counts as no materials. Together with replyObject this means
// that a successful reply with an empty or unreadable body gives the empty value, not an error.
NativeLectureResources resourcesOf(const QJsonObject &reply)
{
    const QJsonValue value = reply.value("resources"_L1);
    return value.isObject() ? NativeLectureResources::fromJSON(value.toObject()) : NativeLectureResources::empty();
}

// Both parameters are values, so they live in the coroutine's frame while send is awaited;
// references to a caller's temporaries could dangle by then.
QCoro::Task<NativeLectureResources> resourcesPayload(URLRequest request, QString fallback)
{
    const URLResponse response = co_await send(std::move(request));
    co_return resourcesOf(successObject(response, fallback));
}

// "X-File-Name": the one raw-upload encoder; a name that is not valid text goes as "material.pdf".
void setUploadName(URLRequest &request, const QString &fileName)
{
    // Converts to UTF-8 and back to find text that does not survive the trip. A lone surrogate is
    // replaced on the way, so the two strings differ and the substitute name is used.
    const bool encodable = QString::fromUtf8(fileName.toUtf8()) == fileName;
    RawUploadHeaders::setFileName(request, encodable ? fileName : u"material.pdf"_s);
}

} // namespace

QString resourceErrorMessage(const QJsonObject &reply, const QString &fallback)
{
    // Numbers, objects and empty strings all count as absent, so {"error": "", "message": "Too
    // large"} gives "Too large".
    const auto nonEmpty = [](const QJsonValue &value) -> std::optional<QString> {
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
        return std::nullopt;
    };
    if (auto text = nonEmpty(reply.value("error"_L1)))
        return *text;
    if (auto text = nonEmpty(reply.value("message"_L1)))
        return *text;
    const QJsonValue detail = reply.value("detail"_L1);
    // A "detail" that is itself a string is not used; only an object with a "message" inside is,
    // and other shapes end at the fallback.
    if (detail.isObject()) {
        if (auto text = nonEmpty(detail.toObject().value("message"_L1)))
            return *text;
    }
    return fallback;
}

QCoro::Task<NativeLectureResources> lectureResources(QString sessionId, QString ownerUserId, QString accessToken)
{
    URLRequest request = resourceRequest(basePath, "GET", sessionId, ownerUserId, {}, 60, accessToken);
    co_return co_await resourcesPayload(std::move(request), u"Lecture materials could not be loaded."_s);
}

QCoro::Task<QPair<NativeLectureResources, QString>> uploadLectureResource(QString sessionId, QString ownerUserId,
                                                                          QString fileName, QByteArray data,
                                                                          QString contentType, QString accessToken)
{
    URLRequest request = resourceRequest(basePath, "POST", sessionId, ownerUserId, {}, 180, accessToken);
    request.setHeader("Content-Type", contentType.toUtf8());
    setUploadName(request, fileName);
    // Replaces a null array with an empty, non-null one, so an upload of no bytes still carries a
    // body. Any other data is moved, not copied.
    request.body = data.isNull() ? QByteArray("") : std::move(data);
    const URLResponse response = co_await send(std::move(request));
    const QJsonObject reply = successObject(response, u"The file could not be saved."_s);
    // The id is read apart from the materials, so a reply without one still succeeds and gives an
    // empty string.
    const QJsonValue id = reply.value("documentId"_L1);
    co_return qMakePair(resourcesOf(reply), id.isString() ? id.toString() : QString());
}

QCoro::Task<NativeLectureResources> prepareLectureResource(QString step, QString sessionId, QString ownerUserId,
                                                           std::optional<QString> documentId, bool force,
                                                           QString accessToken)
{
    QList<QPair<QString, QString>> items;
    // Presence decides, not content: an optional that holds an empty string is still sent, as
    // "documentId=".
    if (documentId)
        items.append({u"documentId"_s, *documentId});
    // Only true is sent; false leaves the item out. With document "d1" and force, the query ends
    // in "&documentId=d1&force=true".
    if (force)
        items.append({u"force"_s, u"true"_s});
    // No body and no Content-Type: the step is named by the path alone.
    URLRequest request = resourceRequest(basePath + u'/' + step, "POST", sessionId, ownerUserId, items, 900,
                                         accessToken);
    // This call has the largest timeout here, because the answer comes only once the step is done.
    co_return co_await resourcesPayload(std::move(request), u"The material could not be prepared."_s);
}

QCoro::Task<NativeLectureResources> removeLectureResource(QString sessionId, QString ownerUserId, QString documentId,
                                                          QString accessToken)
{
    URLRequest request = resourceRequest(basePath, "DELETE", sessionId, ownerUserId,
                                         {{u"documentId"_s, documentId}}, 60, accessToken);
    co_return co_await resourcesPayload(std::move(request), u"The material could not be removed."_s);
}

QCoro::Task<QByteArray> lectureResourceFile(bool preview, QString sessionId, QString ownerUserId, QString documentId,
                                            QString accessToken)
{
    // The flag picks the path, the timeout and the fallback sentence together, so a change to one
    // variant must keep all three in step.
    URLRequest request = resourceRequest(basePath + (preview ? u"/preview"_s : u"/file"_s), "GET", sessionId,
                                         ownerUserId, {{u"documentId"_s, documentId}}, preview ? 180 : 120,
                                         accessToken);
    const QString fallback = preview ? u"The slide preview is not available."_s : u"The file could not be opened."_s;
    const URLResponse response = co_await send(std::move(request));
    requireHTTP(response);
    // The body is parsed as JSON only on a refusal. A successful body is returned unread, even
    // when it is empty.
    if (!response.isSuccess())
        throw statusError(response.status, resourceErrorMessage(replyObject(response), fallback));
    co_return response.body;
}

QCoro::Task<NativeLectureResourceUpdate> lectureResourceProgress(QString sessionId, QString ownerUserId,
                                                                 qint64 revision, QString accessToken)
{
    URLRequest request = resourceRequest(basePath + u"/progress"_s, "GET", sessionId, ownerUserId,
                                         {{u"revision"_s, QString::number(revision)}}, 20, accessToken);
    // The same success check as the other JSON calls applies, but the whole reply object is passed
    // to fromJSON, not just its "resources" member.
    const URLResponse response = co_await send(std::move(request));
    co_return NativeLectureResourceUpdate::fromJSON(
        successObject(response, u"Progress is temporarily unavailable."_s));
}

QCoro::Task<QImage> lecturePageImage(QString sessionId, QString ownerUserId, QString documentId, qint64 page,
                                     std::optional<QString> box, QString accessToken)
{
    QList<QPair<QString, QString>> items{{u"documentId"_s, documentId}, {u"page"_s, QString::number(page)}};
    // Without a box the item is left out, so the request names just the document and the page.
    if (box)
        items.append({u"box"_s, *box});
    URLRequest request = resourceRequest(basePath + u"/page"_s, "GET", sessionId, ownerUserId, items, 60,
                                         accessToken);
    const URLResponse response = co_await send(std::move(request));
    // Unlike the other calls, this one ignores the reply's own error text, and a missing HTTP
    // status gives the same sentence as a refusal.
    if (response.status < 100 || !response.isSuccess())
        throw NativeCaptureError::server(imageUnavailable);
    // The image format is detected from the bytes. An empty body or one that cannot be decoded
    // gives a null image, so a successful status alone is not enough.
    QImage image = QImage::fromData(response.body);
    if (image.isNull())
        throw NativeCaptureError::server(imageUnavailable);
    co_return image;
}

} // namespace TovrinNativeCaptureAPI
