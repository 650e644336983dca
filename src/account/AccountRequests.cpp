/*
 * Builds JSON calls to two services, sends them through one shared path and turns a reply into a
 * JSON value or an exception. requestJSON() and requestSupabaseValue() set address, headers,
 * time-out and body, then both hand the request to perform(). perform() sorts replies by status
 * and records until when password sign-ins are held. That time is shared with the sign-in code,
 * which reads it before a new attempt and can push it further out.
 */
#include "account/AccountRequests.h"

#include "account/AccountRecords.h"

#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeCaptureError.h"
#include "platform/Clock.h"

#include <QJsonDocument>
#include <cmath>

using namespace AccountJSON;
using TovrinNativeCaptureAPI::URLRequest;
using TovrinNativeCaptureAPI::URLResponse;

static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {

// Matched on the end of the path, so a backend address with a path prefix of its own counts too.
// On the token path the query must be exactly the password grant; a PKCE exchange on the same path
// is an ordinary call.
bool isPasswordSignIn(const URLRequest &request)
{
    if (!request.url.isValid())
        return false;
    const QString path = request.url.path();
    if (path == L("/api/auth/password") || path.endsWith(L("/api/auth/password")))
        return true;
    return path == L("/auth/v1/token") && request.url.query() == L("grant_type=password");
}

QString unavailableText()
{
    return L("Sign-in is temporarily unavailable. Please try again shortly.");
}

// The error text of a refused reply, in the order the services put their sentence.
QString errorText(const QJsonValue &reply, int status)
{
    // A reply that is an array becomes an empty object here, so it ends at the general text with
    // the status, such as "Request failed with 404."
    const QJsonObject object = reply.toObject();
    for (const char *key : {"error_description", "msg", "message"}) {
        const QString text = string(object.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    // An "error" object carries its sentence in "message"; null and other shapes fall through.
    const QJsonValue error = object.value(L("error"));
    QString text;
    if (error.isObject())
        text = string(error.toObject().value(L("message")));
    else if (error.isString() || error.isDouble())
        text = string(error);
    if (!text.isEmpty())
        return text;
    return L("Request failed with %1.").arg(status);
}

// Takes the header as a plain number of seconds, kept between 10 and 3600: "120" gives 120, "5"
// gives 10, "99999" gives 3600. An empty value, one with blanks around it or a date gives 10.
double retryAfterSeconds(const QByteArray &header)
{
    const QString text = QString::fromLatin1(header);
    bool ok = false;
    double seconds = text.isEmpty() || text != text.trimmed() ? 10 : text.toDouble(&ok);
    // NaN parses as a number but would pass through std::clamp unchanged, so it is caught before
    // the clamp.
    if (!ok || std::isnan(seconds))
        seconds = 10;
    return std::clamp(seconds, 10.0, 3600.0);
}

} // namespace

AccountRequests::AccountRequests(NativeSupabasePagination::FetchPage fetch, Endpoints endpoints)
    : m_fetch(std::move(fetch)), m_endpoints(std::move(endpoints))
{
}

void AccountRequests::holdPasswordSignIn(const QDateTime &until)
{
    // Moves the hold later, not earlier: after a reply that asked for 120 seconds, the 10 seconds
    // signIn() adds on the same failure change nothing.
    if (!m_passwordSignInRetryAt || *m_passwordSignInRetryAt < until)
        m_passwordSignInRetryAt = until;
}

QCoro::Task<QJsonValue> AccountRequests::perform(URLRequest request)
{
    // Worked out first because the request is moved into the send below.
    const bool passwordSignIn = isPasswordSignIn(request);
    try {
        const URLResponse response = co_await NativeSupabasePagination::data(std::move(request), m_fetch);
        // These checks come before the body is parsed, so a 502 with an HTML page still gives the
        // sign-in text and not a JSON error.
        if (passwordSignIn) {
            if (response.status == 429) {
                const double seconds = retryAfterSeconds(response.header("Retry-After"));
                m_passwordSignInRetryAt = m_endpoints.now().addMSecs(qint64(seconds * 1000));
                throw NativeAccountError::http(429, L("Too many sign-in attempts. Please wait a moment before trying again."));
            }
            if (response.status >= 500)
                throw NativeAccountError::http(response.status, unavailableText());
        }
        // An empty body, as with a 204, counts as an empty object; the parser would refuse it.
        const QByteArray body = response.body.isEmpty() ? QByteArray("{}") : response.body;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw NativeJSONError(parseError.errorString());
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        if (response.status >= 200 && response.status <= 299)
            co_return value;
        throw NativeAccountError::http(response.status, errorText(value, response.status));
    } catch (const NativeURLError &error) {
        if (error.code() != NativeURLError::timedOut)
            throw;
        // Given as status 504 so that signIn() treats a time-out like any 5xx reply and holds the
        // next attempt.
        if (passwordSignIn)
            throw NativeAccountError::http(504, unavailableText());
        throw NativeAccountError::server(L("Connection timed out. Check your connection and try again."));
    }
}

QCoro::Task<QJsonObject> AccountRequests::requestJSON(QString path, QString method, std::optional<QJsonObject> body,
                                                   QString authorization)
{
    const QUrl url = NativeBackendConfiguration::join(m_endpoints.backendBaseURL(), path);
    if (!url.isValid() || url.isEmpty())
        throw NativeAccountError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.method = method.toUtf8();
    // The time-out follows the exact path, and for the account also the method; a path with a
    // query added falls to 12 seconds.
    if (path == L("/api/auth/password"))
        request.timeoutMs = 150'000;
    else if (path == L("/api/account") && method == L("DELETE"))
        request.timeoutMs = 60'000;
    else
        request.timeoutMs = 12'000;
    request.setHeader("Accept", "application/json");
    if (!authorization.isEmpty())
        request.setHeader("Authorization", "Bearer " + authorization.toUtf8());
    if (body) {
        request.setHeader("Content-Type", "application/json; charset=utf-8");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const QJsonValue value = co_await perform(std::move(request));
    if (!value.isObject())
        throw NativeAccountError::invalidResponse();
    co_return value.toObject();
}

QCoro::Task<QJsonValue> AccountRequests::requestSupabaseValue(QString path, QString method, std::optional<QJsonValue> body,
                                                           QString authorization,
                                                           QList<QPair<QString, QString>> extraHeaders)
{
    const auto base = m_endpoints.supabaseBaseURL();
    if (!base)
        throw NativeAccountError::invalidBackendURL();
    const QUrl relative(path, QUrl::StrictMode);
    if (!relative.isValid())
        throw NativeAccountError::invalidBackendURL();
    // A path starting with a slash replaces any path of the base address, and the query in it is
    // kept.
    const QUrl url = base->resolved(relative);
    if (!url.isValid())
        throw NativeAccountError::invalidBackendURL();
    const QByteArray anonKey = m_endpoints.supabaseAnonKey().toUtf8();
    URLRequest request;
    request.url = url;
    request.method = method.toUtf8();
    request.timeoutMs = 12'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("apikey", anonKey);
    request.setHeader("Authorization", "Bearer " + (authorization.isEmpty() ? anonKey : authorization.toUtf8()));
    for (const auto &header : extraHeaders)
        request.setHeader(header.first.toUtf8(), header.second.toUtf8());
    if (body) {
        request.setHeader("Content-Type", "application/json; charset=utf-8");
        if (body->isArray())
            request.body = QJsonDocument(body->toArray()).toJson(QJsonDocument::Compact);
        else
            request.body = QJsonDocument(body->toObject()).toJson(QJsonDocument::Compact);
    }
    co_return co_await perform(std::move(request));
}
