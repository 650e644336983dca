#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The calendar day instants fall on in one time zone, for many instants in a row (a list's
// rows, newest first): the span of the last day found is kept, and an instant inside it is
// answered without converting it to the zone. A span is kept only when the zone's offset holds
// over all of it, so the answer is always the conversion's.
class ZoneDays
{
public:
    explicit ZoneDays(QTimeZone zone) : m_zone(std::move(zone)) {}

    const QTimeZone &zone() const { return m_zone; }
    // The day `instant` falls on in the zone; null for an invalid instant.
    QDate dayOf(const QDateTime &instant);

private:
    QTimeZone m_zone;
    QDate m_day;
    qint64 m_startMs = 0; // the kept day's first instant
    qint64 m_endMs = 0;   // the next day's first instant
    bool m_kept = false;
};
