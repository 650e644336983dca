/*
 * Turns a save state into the line of text shown for it and into the plain map the screens read;
 * the map takes its title from title(), so the two agree.
 */
#include "uploads/UploadStatus.h"

#include <cmath>

QString UploadStatus::title() const
{
    switch (kind) {
    case Kind::waiting:
        return QStringLiteral("Waiting to save\u2026");
    case Kind::uploading:
        // A fraction above 0 shows a rounded percentage: 0.456 gives 46% and 0.004 gives 0%.
        // Exactly 0 shows no number.
        if (fraction > 0)
            return QStringLiteral("Uploading %1%").arg(qint64(std::round(fraction * 100)));
        return QStringLiteral("Uploading\u2026");
    case Kind::processing:
        if (stage == QLatin1String("summarizing"))
            return QStringLiteral("Writing the summary\u2026");
        if (stage == QLatin1String("notes"))
            return QStringLiteral("Writing study notes\u2026");
        if (stage == QLatin1String("saving"))
            return QStringLiteral("Saving\u2026");
        // Any other stage, the empty one included, reads as transcribing.
        return QStringLiteral("Transcribing\u2026");
    }
    return {};
}

QVariantMap UploadStatus::toVariant() const
{
    const char *name = kind == Kind::uploading ? "uploading" : kind == Kind::processing ? "processing" : "waiting";
    return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(name)},
                       {QStringLiteral("fraction"), fraction},
                       {QStringLiteral("stage"), stage},
                       {QStringLiteral("title"), title()}};
}
