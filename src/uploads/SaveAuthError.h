#pragma once

#include "platform/TovrinError.h"

// A save that found no usable sign-in.
class SaveAuthError : public TovrinError
{
public:
    enum class Kind { signedOut, sessionExpired };
    explicit SaveAuthError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
