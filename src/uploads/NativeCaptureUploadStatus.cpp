/*
 * Chooses the short text that describes an upload, either from its local status alone or combined
 * with the server's stage and reachability. Both forms share the percent wording, and the combined
 * one is a chain of checks in which the first match wins.
 */
#include "NativeCaptureUploadStatus.h"

#include <cmath>

namespace {

// Takes a fraction from 0 to 1 and rounds to the nearest percent: 0.426 gives 43%, 0.004 gives 0%,
// and 0.996 already gives 100%.
QString percentText(double fraction)
{
    return QStringLiteral("Uploading ") + QString::number(qint64(std::round(fraction * 100))) + QLatin1Char('%');
}

} // namespace

QString NativeCaptureUploadStatus::title() const
{
    switch (kind) {
    case Kind::uploading:
        if (progress > 0)
            return percentText(progress);
        return QStringLiteral("Uploading");
    case Kind::waitingForNetwork:
        return QStringLiteral("Waiting for internet");
    case Kind::processing:
        return QStringLiteral("Transcribing");
    case Kind::retryingSoon:
        return QStringLiteral("Retrying");
    }
    return {};
}

std::optional<NativeCaptureStep> nativeCaptureStep(int rawValue)
{
    // Checked before the cast, so a number outside 0 to 3 becomes no step instead of an enum value
    // without a name.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return NativeCaptureStep(rawValue);
}

QString NativeCaptureProgress::headline() const
{
    using Kind = NativeCaptureUploadStatus::Kind;
    using Stage = NativeCaptureServerStage;
    // Waiting and retrying come first, so they hide whatever stage the server last reported.
    if (status && status->kind == Kind::waitingForNetwork)
        return QStringLiteral("Waiting for internet");
    if (status && status->kind == Kind::retryingSoon)
        return QStringLiteral("Retrying");
    // An unreachable server is mentioned only before any progress. At 0.3 uploaded with an unknown
    // stage, the headline stays "Uploading 30%".
    const bool noBytesYet = !status || (status->kind == Kind::uploading && status->progress <= 0);
    if (!serverReachable && noBytesYet)
        return QStringLiteral("Can't reach Tovrin");
    switch (stage) {
    case Stage::transcribing:
        return QStringLiteral("Transcribing");
    case Stage::summarizing:
    case Stage::notes:
        return purpose == NativeCapturePurpose::Lecture ? QStringLiteral("Creating study notes")
                                                        : QStringLiteral("Writing summary");
    case Stage::saving:
    case Stage::done:
        return QStringLiteral("Saving");
    // These two stages have no text of their own; the local status below decides.
    case Stage::unknown:
    case Stage::failed:
        break;
    }
    if (!status)
        return QStringLiteral("Uploading audio");
    if (status->kind == Kind::processing)
        return QStringLiteral("Transcribing");
    if (status->kind == Kind::uploading && status->progress > 0)
        return percentText(status->progress);
    return QStringLiteral("Uploading audio");
}
