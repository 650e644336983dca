#include "NativeCaptureUploadStatus.h"

#include "backend/models/NativeLenientReaders.h"

#include <cmath>
#include <limits>

namespace {

QString percentText(double fraction)
{
    return QStringLiteral("Uploading ") + QString::number(qint64(std::round(fraction * 100))) + QLatin1Char('%');
}

// Any JSON number, cut toward zero; anything else is 0.
int wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number))
        return 0;
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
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
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return NativeCaptureStep(rawValue);
}

std::optional<QDateTime> NativeProcessingLive::date(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QDateTime parsed = nativeParseInternetDate(value.toString(), NativeFraction::Optional);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<NativeProcessingLive> NativeProcessingLive::fromPayload(const QJsonObject &payload)
{
    const QJsonValue processingValue = payload.value(QLatin1String("processing"));
    if (!processingValue.isObject())
        return std::nullopt;
    const QJsonObject processing = processingValue.toObject();
    const QJsonValue liveValue = processing.value(QLatin1String("live"));
    const QJsonObject live = liveValue.isObject() ? liveValue.toObject() : QJsonObject();

    NativeProcessingLive figures;
    figures.completedParts = wholeNumber(processing.value(QLatin1String("completedChunks")));
    figures.totalParts = wholeNumber(processing.value(QLatin1String("totalChunks")));
    const QJsonValue whole = live.value(QLatin1String("wholeFile"));
    figures.wholeFile = whole.isBool() && whole.toBool();
    figures.attempt = wholeNumber(live.value(QLatin1String("attempt")));
    const QJsonValue reason = live.value(QLatin1String("resumeReason"));
    figures.resumeReason = reason.isString() ? reason.toString() : QString();
    figures.heartbeatAt = date(live.value(QLatin1String("heartbeatAt")));
    figures.resumeAt = date(live.value(QLatin1String("resumeAt")));
    figures.transcribingSince = date(live.value(QLatin1String("transcribingSince")));
    return figures;
}

QString NativeCaptureProgress::headline() const
{
    using Kind = NativeCaptureUploadStatus::Kind;
    using Stage = NativeCaptureServerStage;
    if (status && status->kind == Kind::waitingForNetwork)
        return QStringLiteral("Waiting for internet");
    if (status && status->kind == Kind::retryingSoon)
        return QStringLiteral("Retrying");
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
