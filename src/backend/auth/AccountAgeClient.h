#pragma once

#include "backend/auth/AuthError.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimeZone>
#include <QUrl>
#include <optional>

class HTTPTransport;

// The product backend's account gates for a signed-in person: whether the age still needs
// confirming, the confirmation itself, and the acceptance of the current terms. The caller
// passes the current access token to every call; nothing is retried or renewed here.
class AccountAgeClient
{
public:
    enum class Outcome { confirmed, refused };

    AccountAgeClient(QUrl baseURL, HTTPTransport *transport);

    // True or false from "ageConfirmationRequired"; nothing when the answer could not be had.
    QCoro::Task<std::optional<bool>> isRequired(QString accessToken) const;
    QCoro::Task<Outcome> confirm(QDateTime birthDate, QString accessToken, QTimeZone calendar) const;
    QCoro::Task<> acceptTerms(QString accessToken) const;

private:
    QUrl m_baseURL;
    HTTPTransport *m_transport;
};
