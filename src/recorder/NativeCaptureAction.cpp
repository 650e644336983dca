/*
 * Turns capture actions and import kinds into fixed words, and turns exactly the two action words,
 * case included, back into an action.
 */
#include "recorder/NativeCaptureAction.h"

using namespace Qt::Literals::StringLiterals;

QString nativeCaptureActionText(NativeCaptureAction action)
{
    return action == NativeCaptureAction::record ? u"record"_s : u"upload"_s;
}

std::optional<NativeCaptureAction> nativeCaptureActionFromText(const QString &text)
{
    if (text == u"record"_s)
        return NativeCaptureAction::record;
    if (text == u"upload"_s)
        return NativeCaptureAction::upload;
    return std::nullopt;
}

QString nativeSessionImportKindText(NativeSessionImportKind)
{
    return u"audio"_s;
}
