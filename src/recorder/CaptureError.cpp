/*
 * Gives both kinds of failed capture start their sentence for the user, which the constructor
 * passes on to the base class.
 */
#include "CaptureError.h"

CaptureError::CaptureError(Kind kind)
    : TovrinError(sentence(kind))
    , m_kind(kind)
{
}

QString CaptureError::sentence(Kind kind)
{
    switch (kind) {
    case Kind::noMicrophone:
        return QStringLiteral("No microphone was found. Connect one, or choose an input in Sound settings.");
    case Kind::noDisplay:
        return QStringLiteral("Computer audio could not start because no output device is active.");
    }
    return {};
}
