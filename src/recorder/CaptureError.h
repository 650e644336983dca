#pragma once

#include "platform/TovrinError.h"

// A capture that cannot start, with the sentence for the user.
class CaptureError : public TovrinError
{
public:
    enum class Kind {
        noMicrophone, // the sound server has no input to record
        noDisplay,    // no output device whose sound could be recorded
    };
    explicit CaptureError(Kind kind);
    Kind kind() const { return m_kind; }
    static QString sentence(Kind kind);

private:
    Kind m_kind;
};
