#pragma once

#include "uploads/NativeCaptureUploadStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The texts of the small lines that move while the backend works: the countdown to a restart or
// a retry, the age of the server's last sign of life, and the working words.
namespace ProcessingLiveLine {
// Nothing when there are no live figures, or neither a future restart nor a heartbeat.
std::optional<QString> text(const std::optional<NativeProcessingLive> &live, const QDateTime &now);
// "m:ss", rounded up; minutes are not limited to 59.
QString clock(double seconds);
} // namespace ProcessingLiveLine

namespace WorkingWords {
// The fixed words of a step; never empty.
const QStringList &words(NativeCaptureStep step, NativeCapturePurpose purpose);
// Which word a line shows at `now`: from the absolute time, so every line on screen agrees.
int index(const QDateTime &now, int count, bool reduceMotion);
inline constexpr qint64 periodMs = 2600;
} // namespace WorkingWords

// The same rules for the views.
class ProcessingTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Whether the masking effect the shimmer's band needs is installed.
    Q_PROPERTY(bool shimmerAvailable READ shimmerAvailable CONSTANT)

public:
    using QObject::QObject;

    // Empty when the line shows nothing. Invalid dates stand for absent ones.
    Q_INVOKABLE static QString liveText(bool hasLive, const QDateTime &heartbeatAt, const QDateTime &resumeAt,
                                        const QString &resumeReason, int attempt, const QDateTime &now);
    Q_INVOKABLE static QString clock(double seconds) { return ProcessingLiveLine::clock(seconds); }
    // step: 0 upload, 1 transcribe, 2 generate, 3 save.
    Q_INVOKABLE static QStringList words(int step, bool lecture);
    Q_INVOKABLE static int wordIndex(const QDateTime &now, int count, bool reduceMotion)
    {
        return WorkingWords::index(now, count, reduceMotion);
    }
    // A fraction as "<n> percent", rounded half away from zero; not-a-number counts as 0.
    Q_INVOKABLE static QString percentValue(double fraction);
    static bool shimmerAvailable();
};
