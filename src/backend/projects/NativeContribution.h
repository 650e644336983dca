#pragma once

#include "backend/projects/ProjectRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The contributions tab's snapshot of a project's member tasks, read from the workspace reply,
// with the completed work they stand for. Plain values; nothing here does I/O.
struct NativeContributionSnapshot
{
    QList<ProjectCloudTask> tasks;
    QString timeZone = QStringLiteral("UTC");
    // 0: weeks start on Sunday; anything else: Monday.
    int weekStartsOn = 1;

    // Never fails: missing or mistyped parts keep the defaults.
    static NativeContributionSnapshot fromPayload(const QJsonObject &payload);

    // Every task's history (or, for a done task without one, the completion itself), each id
    // once, oldest completion text first.
    QList<NativeContributionRecord> records() const;
    // The weeks that hold a record plus the current one, newest first.
    QStringList weeks(const QDateTime &now) const;

    bool operator==(const NativeContributionSnapshot &) const = default;
};

// Day keys ("yyyy-MM-dd" in a zone) and week keys (the day key of the week's first day).
// A zone identifier that names no zone means UTC. Texts are US English, read in UTC.
namespace NativeContributionCalendar {

// An internet date-time, with a fraction of a second or without; invalid otherwise.
QDateTime timestamp(const QString &text);
QString day(const QDateTime &instant, const QString &timeZone);
// Weekdays counted from Sunday: startsOn 0 starts weeks on Sunday, any other value on Monday.
QString week(const QDateTime &instant, const QString &timeZone, int startsOn);
// The week's seven day keys; empty when the key is no date.
QStringList days(const QString &weekKey);
// The day in a date pattern ("MMM d", "EEEEE" for the narrow weekday), in US English whatever
// the user's language; the key itself when it is no date.
QString label(const QString &dayKey, const QString &format);
// "Mar 2 – Mar 8, 2026": only the end carries the year.
QString weekLabel(const QString &weekKey);

} // namespace NativeContributionCalendar
