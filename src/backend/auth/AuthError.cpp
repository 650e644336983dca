/*
 * Gives each error case its user-facing sentence: rejected and unavailable show the text they were
 * made with, while the other three have a fixed sentence and an empty payload, so two of the same
 * kind compare equal.
 */
#include "backend/auth/AuthError.h"

AuthError::AuthError(Case kind, const QString &payload)
    : TovrinError(describe(kind, payload))
    , m_case(kind)
    , m_payload(payload)
{
}

QString AuthError::describe(Case kind, const QString &payload)
{
    switch (kind) {
    case Case::rejected:
    case Case::unavailable:
        return payload;
    case Case::notConfigured:
        return QStringLiteral("This build is not connected to an Tovrin account server.");
    case Case::signedOut:
        return QStringLiteral("Sign in to continue.");
    case Case::sessionExpired:
        return QStringLiteral("Your session expired. Sign in again.");
    }
    // Reached only by a value outside the enumerators.
    return payload;
}

QString AuthError::unreachableText()
{
    return QStringLiteral("Could not reach Tovrin. Check your internet connection and try again.");
}

QString AuthError::serverFailureText()
{
    return QStringLiteral("Tovrin accounts are not responding right now. Try again in a moment.");
}
