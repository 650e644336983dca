#include "services/ZoneDays.h"

QDate ZoneDays::dayOf(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    const qint64 ms = instant.toMSecsSinceEpoch();
    if (m_kept && ms >= m_startMs && ms < m_endMs)
        return m_day;
    const QDate day = instant.toTimeZone(m_zone).date();
    m_kept = false;
    if (!day.isValid() || !m_zone.isValid() || !m_zone.hasTransitions())
        return day;
    const QDateTime start = day.startOfDay(m_zone);
    const QDateTime end = day.addDays(1).startOfDay(m_zone);
    if (!start.isValid() || !end.isValid())
        return day;
    // With one offset over the whole day, every instant of its span has its date (a day that
    // changes its offset is converted instant by instant).
    const qint64 startMs = start.toMSecsSinceEpoch();
    const qint64 endMs = end.toMSecsSinceEpoch();
    const QTimeZone::OffsetData next = m_zone.nextTransition(QDateTime::fromMSecsSinceEpoch(startMs - 1, Qt::UTC));
    if (next.atUtc.isValid() && next.atUtc.toMSecsSinceEpoch() < endMs)
        return day;
    m_day = day;
    m_startMs = startMs;
    m_endMs = endMs;
    m_kept = true;
    return day;
}
