/*
 * Turns the server's live figures and the current time into the short texts shown while a
 * recording is processed. Nothing here keeps a timer or changing state: each function works from
 * the time it is given, so a view has to call again to make a line move. ProcessingTexts wraps the
 * same functions for QML, with plain arguments in place of optionals.
 */
#include "uploads/ProcessingLiveLine.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimeZone>

#include <cmath>

namespace ProcessingLiveLine {

std::optional<QString> text(const std::optional<NativeProcessingLive> &live, const QDateTime &now)
{
    if (!live)
        return std::nullopt;
    // A restart still ahead wins over the heartbeat. Once its time has passed, the line falls back
    // to the heartbeat's age, or to nothing without one.
    if (live->resumeAt && live->resumeAt->isValid() && *live->resumeAt > now) {
        const QString c = clock(double(now.msecsTo(*live->resumeAt)) / 1000.0);
        if (live->resumeReason == QLatin1String("restart"))
            return QStringLiteral("Resumes in ") + c + QStringLiteral(" · nothing is lost");
        if (live->resumeReason == QLatin1String("retry")) {
            QString out = QStringLiteral("Trying again in ") + c;
            // The first attempt goes unnumbered; from the second on, the text ends in "attempt 2"
            // and so forth.
            if (live->attempt >= 2)
                out += QStringLiteral(" · attempt ") + QString::number(live->attempt);
            return out;
        }
        return QStringLiteral("Starts in ") + c;
    }
    if (live->heartbeatAt && live->heartbeatAt->isValid()) {
        // Truncated toward zero; a heartbeat ahead of our clock reads as just now.
        const qint64 s = std::max<qint64>(0, live->heartbeatAt->msecsTo(now) / 1000);
        // Seconds are kept up to 89. At 90 s the text turns to whole minutes, rounded down: 90 s
        // and 119 s both read 1 min, 120 s reads 2 min.
        if (s <= 89)
            return QStringLiteral("Working · last update ") + QString::number(s) + QStringLiteral(" s ago");
        return QStringLiteral("Last update ") + QString::number(s / 60) + QStringLiteral(" min ago");
    }
    return std::nullopt;
}

// 59.2 becomes 60 and gives "1:00"; 3605 gives "60:05". Rounding up keeps a countdown at "0:01"
// until its time is really reached.
QString clock(double seconds)
{
    double up = std::ceil(seconds);
    // Written as a negated test so that not-a-number, which fails each comparison, also ends at 0
    // along with negative values.
    if (!(up > 0))
        up = 0;
    const qint64 whole = qint64(up);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ProcessingLiveLine

namespace WorkingWords {

// The lists are static, so the returned reference stays valid after the call. The purpose matters
// only for the generate step.
const QStringList &words(NativeCaptureStep step, NativeCapturePurpose purpose)
{
    static const QStringList upload{QStringLiteral("Uploading")};
    static const QStringList transcribe{QStringLiteral("Transcribing"), QStringLiteral("Listening closely"),
                                        QStringLiteral("Turning speech into text")};
    static const QStringList lecture{QStringLiteral("Writing study notes"), QStringLiteral("Crystallizing"),
                                     QStringLiteral("Polishing"), QStringLiteral("Cross-checking")};
    static const QStringList meeting{QStringLiteral("Writing the summary"), QStringLiteral("Distilling"),
                                     QStringLiteral("Finding tasks")};
    static const QStringList save{QStringLiteral("Saving")};
    switch (step) {
    case NativeCaptureStep::upload:
        return upload;
    case NativeCaptureStep::transcribe:
        return transcribe;
    case NativeCaptureStep::generate:
        return purpose == NativeCapturePurpose::Lecture ? lecture : meeting;
    case NativeCaptureStep::save:
        break;
    }
    return save;
}

int index(const QDateTime &now, int count, bool reduceMotion)
{
    // Also guards the modulo below against a count of 0.
    if (reduceMotion || count < 2)
        return 0;
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    const qint64 ms = reference.msecsTo(now);
    // Truncated toward zero, as the time before the reference gives a negative tick.
    const qint64 tick = ms / periodMs;
    // With 3 words, 10400 ms after the reference is tick 4 and gives index 1. 5200 ms before it is
    // tick -2, whose remainder -2 is lifted to 1.
    const qint64 i = tick % count;
    return int(i < 0 ? i + count : i);
}

} // namespace WorkingWords

QString ProcessingTexts::liveText(bool hasLive, const QDateTime &heartbeatAt, const QDateTime &resumeAt,
                                  const QString &resumeReason, int attempt, const QDateTime &now)
{
    std::optional<NativeProcessingLive> live;
    if (hasLive) {
        live.emplace();
        // QML passes an absent date as an invalid one, so it is left unset here.
        if (heartbeatAt.isValid())
            live->heartbeatAt = heartbeatAt;
        if (resumeAt.isValid())
            live->resumeAt = resumeAt;
        live->resumeReason = resumeReason;
        live->attempt = attempt;
    }
    return ProcessingLiveLine::text(live, now).value_or(QString());
}

QStringList ProcessingTexts::words(int step, bool lecture)
{
    const auto s = nativeCaptureStep(step);
    // A step number that maps to no step gets the upload words.
    return WorkingWords::words(s.value_or(NativeCaptureStep::upload),
                               lecture ? NativeCapturePurpose::Lecture : NativeCapturePurpose::Meeting);
}

QString ProcessingTexts::percentValue(double fraction)
{
    // Not-a-number has to go before the conversion to an integer, which is undefined for it. A
    // fraction of 0.125 gives 12.5 and reads "13 percent".
    const double f = std::isnan(fraction) ? 0.0 : fraction;
    return QString::number(qint64(std::round(f * 100.0))) + QStringLiteral(" percent");
}

bool ProcessingTexts::shimmerAvailable()
{
    // Looked up once per process; a module installed later is noticed after a restart.
    static const bool available = QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::QmlImportsPath)
                                                    + QStringLiteral("/Qt5Compat/GraphicalEffects/qmldir"));
    return available;
}
