/*
 * Asks the backend whether an account must still confirm its age, sends the birth date, and
 * records acceptance of the terms. The three calls are independent and share only the base address
 * and the transport; each carries the access token given to it. They treat a failed send
 * differently: isRequired answers "unknown", while the other two turn it into an AuthError.
 */
#include "backend/auth/AccountAgeClient.h"

#include "backend/auth/NativeAgeGate.h"
#include "backend/api/HTTPTransport.h"
#include "backend/NativeBackendConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

HTTPRequest makeRequest(const QUrl &base, const QString &path, const QByteArray &method, const QString &token,
                        int timeoutMs)
{
    HTTPRequest request(NativeBackendConfiguration::join(base, path), method);
    request.timeoutMs = timeoutMs;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

} // namespace

// The transport is kept as a plain pointer and not owned, so it must be non-null and outlive the
// calls still waiting on it.
AccountAgeClient::AccountAgeClient(QUrl baseURL, HTTPTransport *transport)
    : m_baseURL(std::move(baseURL))
    , m_transport(transport)
{
}

QCoro::Task<std::optional<bool>> AccountAgeClient::isRequired(QString accessToken) const
{
    const HTTPRequest request = makeRequest(m_baseURL, QStringLiteral("api/user-profile"), QByteArray("GET"), accessToken, 20000);
    HTTPReply reply;
    try {
        reply = co_await m_transport->send(request);
    } catch (...) {
        co_return std::nullopt;
    }
    if (reply.status != 200)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (!doc.isObject())
        co_return std::nullopt;
    // A readable profile without a boolean here counts as not required; nullopt is kept for failed
    // or unreadable replies.
    const QJsonValue required = doc.object().value(QStringLiteral("ageConfirmationRequired"));
    co_return required.isBool() ? required.toBool() : false;
}

QCoro::Task<AccountAgeClient::Outcome> AccountAgeClient::confirm(QDateTime birthDate, QString accessToken,
                                                                 QTimeZone calendar) const
{
    HTTPRequest request = makeRequest(m_baseURL, QStringLiteral("api/account/age"), "POST", accessToken, 30'000);
    request.setHeader("Content-Type", "application/json");
    // The time zone goes along with the date because one instant can fall on different calendar
    // days in different zones.
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("birthDate"), NativeAgeGate::birthDateText(birthDate, calendar)}})
                       .toJson(QJsonDocument::Compact);
    HTTPReply reply;
    try {
        reply = co_await m_transport->send(request);
    } catch (...) {
        throw AuthError::unavailable(AuthError::unreachableText());
    }
    const int status = reply.status;
    if (status >= 200 && status <= 299)
        co_return Outcome::confirmed;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    const QJsonObject object = doc.isObject() ? doc.object() : QJsonObject();
    // Only a 403 with this code is a refusal; another 403 falls through to the rejected errors
    // below.
    if (status == 403 && object.value(QStringLiteral("code")) == QJsonValue(QStringLiteral("under_age")))
        co_return Outcome::refused;
    // Server errors are sorted out before the body's error text is read, so a 503 with a message
    // is still reported as unavailable.
    if (status >= 500)
        throw AuthError::unavailable(QStringLiteral("Tovrin is not responding right now. Try again in a moment."));
    // The error can be plain text or an object with a "message"; anything else gets the general
    // text.
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isString())
        throw AuthError::rejected(error.toString());
    if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        throw AuthError::rejected(error.toObject().value(QStringLiteral("message")).toString());
    throw AuthError::rejected(QStringLiteral("Your date of birth could not be confirmed."));
}

QCoro::Task<> AccountAgeClient::acceptTerms(QString accessToken) const
{
    HTTPRequest request = makeRequest(m_baseURL, QStringLiteral("api/account/terms"), "POST", accessToken, 30'000);
    request.setHeader("Content-Type", "application/json");
    request.body = QByteArrayLiteral("{}");
    HTTPReply reply;
    try {
        reply = co_await m_transport->send(request);
    } catch (...) {
        throw AuthError::unavailable(AuthError::unreachableText());
    }
    const int status = reply.status;
    // Any status outside 2xx, a 4xx included, is reported as unavailable, unlike in confirm.
    if (status < 200 || status > 299)
        throw AuthError::unavailable(QStringLiteral("Tovrin could not record your acceptance. Try again in a moment."));
}
