#include "NativeCaptureUploadStatus.h"

#include <cmath>

QString NativeCaptureUploadStatus::title() const
{
    switch (kind) {
    case Kind::uploading:
        if (progress > 0)
            return QStringLiteral("Uploading ") + QString::number(qint64(std::round(progress * 100))) + QLatin1Char('%');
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
