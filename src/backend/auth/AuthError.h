#pragma once

#include "platform/TovrinError.h"

#include <QString>

// The error of the core authentication client and the account age client.
class AuthError : public TovrinError
{
public:
    enum class Case { rejected, unavailable, notConfigured, signedOut, sessionExpired };

    static AuthError rejected(const QString &text) { return AuthError(Case::rejected, text); }
    static AuthError unavailable(const QString &text) { return AuthError(Case::unavailable, text); }
    static AuthError notConfigured() { return AuthError(Case::notConfigured, {}); }
    static AuthError signedOut() { return AuthError(Case::signedOut, {}); }
    static AuthError sessionExpired() { return AuthError(Case::sessionExpired, {}); }

    Case kind() const { return m_case; }
    // The text carried by rejected and unavailable; empty for the other cases.
    const QString &payload() const { return m_payload; }

    bool operator==(const AuthError &other) const { return m_case == other.m_case && m_payload == other.m_payload; }

    static QString unreachableText();
    static QString serverFailureText();

private:
    AuthError(Case kind, const QString &payload);
    static QString describe(Case kind, const QString &payload);
    Case m_case;
    QString m_payload;
};
