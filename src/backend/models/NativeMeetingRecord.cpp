/*
 * Converts a meeting between its record and its stored JSON, and derives the time it is ordered by
 * and the label it is shown with. Start and end stay as text in the record and are read on demand
 * through NativeSessionRecord::date, so meetings use the same date cache as sessions.
 */
#include "backend/models/NativeMeetingRecord.h"
#include "platform/LocalizedDateFormat.h"

#include "backend/models/NativeSessionRecord.h"
#include "backend/models/NativeStoredForm.h"

#include <QLocale>

QDateTime NativeMeetingRecord::sortDate() const
{
    if (const auto start = NativeSessionRecord::date(startsAt))
        return *start;
    if (const auto end = NativeSessionRecord::date(endsAt))
        return *end;
    // A valid date far ahead rather than an invalid QDateTime: in ascending order a meeting with
    // no readable time comes after the dated ones.
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
}

QString NativeMeetingRecord::formatDateTime(const QString &time, const QLocale &locale, const QTimeZone &zone)
{
    const auto when = NativeSessionRecord::date(time);
    if (!when)
        return QStringLiteral("No date");
    // "MMMdjmm" names the wanted fields, not their layout; "j" stands for the hour in the locale's
    // own 12 or 24 hour form.
    return LocalizedDateFormat::format(*when, QStringLiteral("MMMdjmm"), locale, zone);
}

QJsonObject NativeMeetingRecord::toStored() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("startsAt"), startsAt},
                       {QStringLiteral("endsAt"), endsAt},
                       {QStringLiteral("location"), location},
                       {QStringLiteral("projectId"), projectId},
                       {QStringLiteral("projectName"), projectName},
                       {QStringLiteral("source"), source},
                       {QStringLiteral("sourceEmail"), sourceEmail},
                       {QStringLiteral("notes"), notes}};
}

std::optional<NativeMeetingRecord> NativeMeetingRecord::fromStored(const QJsonObject &object, QString *error)
{
    // The reads run straight through and ok() is asked once at the end, so a record with some bad
    // fields is dropped whole.
    NativeStoredReader r(object);
    NativeMeetingRecord m;
    m.id = r.string(QLatin1String("id"));
    m.title = r.string(QLatin1String("title"));
    m.startsAt = r.string(QLatin1String("startsAt"));
    m.endsAt = r.string(QLatin1String("endsAt"));
    m.location = r.string(QLatin1String("location"));
    m.projectId = r.string(QLatin1String("projectId"));
    m.projectName = r.string(QLatin1String("projectName"));
    m.source = r.string(QLatin1String("source"));
    m.sourceEmail = r.string(QLatin1String("sourceEmail"));
    m.notes = r.string(QLatin1String("notes"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return m;
}
