/*
 * Chooses the message from the kind of missing sign-in and keeps the kind for callers.
 */
#include "uploads/SaveAuthError.h"

SaveAuthError::SaveAuthError(Kind kind)
    : TovrinError(kind == Kind::signedOut ? QStringLiteral("Sign in to save this recording.")
                                          : QStringLiteral("Your session expired. Sign in again."))
    , m_kind(kind)
{
}
