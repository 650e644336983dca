#pragma once

#include "backend/api/HTTPSend.h"
#include "backend/NativeCaptureError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkReply;

// Lets a caller stop a request or a stream it started. The request then fails with
// NativeURLError::cancelled, which is never confused with a time-out.
class NativeCancellation : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// The product backend's client. Every backend call is one static asynchronous operation; the
// request core here builds requests, sends them and turns failed replies into NativeCaptureError.
namespace TovrinNativeCaptureAPI {

// The client's requests and replies are the application's one request and reply type.
using URLRequest = HTTPRequest;
using URLResponse = HTTPReply;

struct StatusPayload
{
    int status = 0;
    QJsonObject payload;
};

// Sends one request through HTTPSend on this thread's network access. Any HTTP status is a
// result; a transfer failure throws NativeURLError (cancelled once the cancellation fires).
QCoro::Task<URLResponse> send(URLRequest request, QPointer<NativeCancellation> cancellation = {});

// Starts a request whose body is read as it arrives; the caller owns the reply. A cancellation
// ends it as cancelled.
QNetworkReply *start(const URLRequest &request, QPointer<NativeCancellation> cancellation = {});
using HTTPSend::transferError;

// The product backend's address for an endpoint path (the path is appended to the base URL's
// own path with one "/" between them). An empty URL when none can be formed.
QUrl endpointURL(const QString &path);

// requestJSON: a JSON request to the product backend; the reply's object, or a typed error.
QCoro::Task<QJsonObject> requestJSON(const QString &path, const QString &method, const QJsonObject &body,
                                     const QString &accessToken, double timeout,
                                     const QString &fallbackMessage,
                                     QPointer<NativeCancellation> cancellation = {});

// Sends a prepared request; status and payload (an empty object for an unreadable body).
QCoro::Task<StatusPayload> sendJSON(URLRequest request);

// Reads a product-backend reply as requestJSON does: the object of a 2xx reply, else the
// mapped error.
QJsonObject readReplyObject(const URLResponse &response, const QString &fallbackMessage);

// The error of a failed status: 422 noLectureNotes, 401 unauthorized, 403 unauthorized for an
// expired or rejected token, everything else server.
NativeCaptureError statusError(int status, const QString &message);
bool readsLikeExpiredToken(const QString &message);

// The error text of a failed reply, else the fallback.
QString errorMessage(const QJsonObject &object, const QString &fallback);
// The text of a reply value: text trimmed, numbers as digits, other values in JSON form, absent
// and null as the empty text.
QString string(const QJsonValue &value);

// The headers of an upload request, percent-encoded when one of the covered values is not
// printable ASCII (and then marked with "X-Header-Encoding: percent").
QList<QPair<QString, QString>> encodedRequestHeaders(const QList<QPair<QString, QString>> &headers);

// Parses a body as JSON. Throws NativeJSONError when it does not parse; a top-level scalar parses.
QJsonValue parseJSON(const QByteArray &body);

// The current time as ISO-8601 text in UTC without fraction ("2025-03-04T09:15:30Z").
QString nowText();

} // namespace TovrinNativeCaptureAPI
