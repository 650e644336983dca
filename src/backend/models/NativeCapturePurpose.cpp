/*
 * Converts purposes to and from fixed texts. Both directions must keep the same spellings, or
 * stored purposes would not read back. Matching is case-sensitive, so "Lecture" gives none.
 */
#include "backend/models/NativeCapturePurpose.h"

QString nativeCapturePurposeText(NativeCapturePurpose purpose)
{
    return purpose == NativeCapturePurpose::Lecture ? QStringLiteral("lecture") : QStringLiteral("meeting");
}

std::optional<NativeCapturePurpose> nativeCapturePurposeFromText(const QString &text)
{
    if (text == QLatin1String("meeting"))
        return NativeCapturePurpose::Meeting;
    if (text == QLatin1String("lecture"))
        return NativeCapturePurpose::Lecture;
    return std::nullopt;
}

QList<NativeCapturePurpose> nativeCapturePurposeAll()
{
    return {NativeCapturePurpose::Meeting, NativeCapturePurpose::Lecture};
}
