/*
 * Turns progress counts, times and step states into the bar fraction and texts of a progress card,
 * each result depending on the arguments alone.
 */
#include "classes/LectureNotesProgressRules.h"

#include <algorithm>

double LectureNotesProgressRules::barFraction(int completed, int total)
{
    if (total < 1)
        return 0.6;
    // Capping keeps the bar at or below 0.94: 3 of 6 gives 0.77, and 9 of 6 counts as 6 of 6.
    return 0.6 + 0.34 * double(std::min(completed, total)) / double(total);
}

QString LectureNotesProgressRules::partsText(int completed, int total)
{
    if (total < 1)
        return {};
    return QStringLiteral("%1 of %2").arg(std::min(completed, total)).arg(total);
}

bool LectureNotesProgressRules::paused(const QDateTime &resumeAt, const QDateTime &now)
{
    // An invalid resume time means no pause, and a time equal to now no longer counts as paused.
    return resumeAt.isValid() && resumeAt > now;
}

QString LectureNotesProgressRules::stepLabel(const QString &title, StepState state, const QString &detail)
{
    QString spoken;
    if (state == StepState::Done)
        spoken = QStringLiteral("done");
    else if (state == StepState::Waiting)
        spoken = QStringLiteral("waiting");
    else
        spoken = detail.isEmpty() ? QStringLiteral("in progress") : detail + QStringLiteral(" parts");
    return title + QStringLiteral(": ") + spoken;
}
