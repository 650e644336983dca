/*
 * Turns a workspace reply into a plain snapshot of member tasks and week settings, and derives
 * completed-work records and week keys from it. fromPayload fills the snapshot; records then reads
 * the tasks together with the zone and week start, and weeks builds on records, so each call works
 * everything out again from those fields. Day and week keys are "yyyy-MM-dd" texts, which lets
 * them be sorted as text and still come out in date order. The label functions go the other way,
 * from a key to English text, by way of noon UTC on that day.
 */
#include "backend/projects/NativeContribution.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/projects/ProjectCloudMapper.h"
#include "platform/LocalizedDateFormat.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace {

// A text value; a key that is missing or holds anything else is absent.
std::optional<QString> textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QTimeZone zoneNamed(const QString &identifier)
{
    const QTimeZone zone(identifier.toUtf8());
    return zone.isValid() ? zone : QTimeZone::utc();
}

// The key "2026-03-02" becomes the instant "2026-03-02T12:00:00Z". A key that is no date makes the
// whole text unparsable, so the result is invalid and the callers test for that.
QDateTime noonOf(const QString &dayKey)
{
    return NativeContributionCalendar::timestamp(dayKey + QStringLiteral("T12:00:00Z"));
}

} // namespace

// Two fields are required: a record without a non-empty id, or whose completion time does not
// parse, is dropped. The other fields have fallbacks.
std::optional<NativeContributionRecord> NativeContributionRecord::fromDictionary(const QJsonObject &entry)
{
    const auto id = textOf(entry, "id");
    if (!id || id->isEmpty())
        return std::nullopt;
    const auto completedAt = textOf(entry, "completedAt");
    if (!completedAt || !NativeContributionCalendar::timestamp(*completedAt).isValid())
        return std::nullopt;
    NativeContributionRecord record;
    record.id = *id;
    // The fallback replaces only an absent value; a title sent as the empty text stays empty.
    record.title = textOf(entry, "title").value_or(QStringLiteral("Completed work"));
    record.member = textOf(entry, "member").value_or(QStringLiteral("Team member"));
    // Falls back on the member name, so record.member has to be set first.
    record.memberId = textOf(entry, "memberId").value_or(record.member);
    // The text is kept as received, not reformatted; records() sorts by it.
    record.completedAt = *completedAt;
    record.date = textOf(entry, "date").value_or(QString());
    record.week = textOf(entry, "week").value_or(QString());
    return record;
}

NativeContributionSnapshot NativeContributionSnapshot::fromPayload(const QJsonObject &payload)
{
    NativeContributionSnapshot snapshot;
    QList<QJsonObject> rows;
    const QJsonValue tasks = payload.value(QLatin1String("tasks"));
    if (tasks.isArray()) {
        for (const QJsonValue &row : tasks.toArray()) {
            if (!row.isObject())
                continue;
            const QJsonObject object = row.toObject();
            // The mapper's row shape: every field is read from the row itself as its data object.
            rows.append(QJsonObject{{QStringLiteral("id"), object.contains(QLatin1String("id"))
                                                               ? object.value(QLatin1String("id"))
                                                               : QJsonValue(QString())},
                                    {QStringLiteral("data"), object}});
        }
    }
    // The mapper sees all object rows of the reply; those that are not member tasks are dropped
    // only afterwards.
    for (const ProjectCloudTask &task : ProjectCloudMapper::tasks(rows)) {
        if (ProjectCloudMapper::isProjectMemberTask(task))
            snapshot.tasks.append(task);
    }
    // When "progress" is missing or no object this is an empty object, and both settings keep
    // their defaults.
    const QJsonObject progress = payload.value(QLatin1String("progress")).toObject();
    if (const auto zone = textOf(progress, "timeZone"))
        snapshot.timeZone = *zone;
    const QJsonValue startsOn = progress.value(QLatin1String("weekStartsOn"));
    // Only a whole number counts; 1.5 or a text keeps Monday.
    if (startsOn.isDouble() && startsOn.toDouble() == double(qint64(startsOn.toDouble())))
        snapshot.weekStartsOn = int(startsOn.toDouble());
    return snapshot;
}

QList<NativeContributionRecord> NativeContributionSnapshot::records() const
{
    QList<NativeContributionRecord> all;
    for (const ProjectCloudTask &task : tasks) {
        // A history replaces the task's own completion entirely: a done task that has one adds no
        // extra record for its completedAt.
        if (!task.contributionHistory.isEmpty()) {
            all.append(task.contributionHistory);
            continue;
        }
        const QDateTime completed = NativeContributionCalendar::timestamp(task.completedAt);
        if (!task.isDone() || !completed.isValid())
            continue;
        // The first non-empty value wins: user id, then email, then the owner's name.
        const QString memberId = !task.assignedUserId.isEmpty() ? task.assignedUserId
            : !task.assignedEmail.isEmpty()                     ? task.assignedEmail
                                                                : task.owner;
        // Building the record through fromDictionary gives it the same checks and fallbacks as one
        // read from JSON. The id joins task and completion time, so task "t1" finished at two
        // different times yields two ids, and both survive the duplicate filter below.
        const auto record = NativeContributionRecord::fromDictionary(QJsonObject{
            {QStringLiteral("id"), task.id + QLatin1Char(':') + task.completedAt},
            {QStringLiteral("title"), task.title},
            {QStringLiteral("member"), task.owner},
            {QStringLiteral("memberId"), memberId},
            {QStringLiteral("completedAt"), task.completedAt},
            {QStringLiteral("date"), NativeContributionCalendar::day(completed, timeZone)},
            {QStringLiteral("week"), NativeContributionCalendar::week(completed, timeZone, weekStartsOn)}});
        if (record)
            all.append(*record);
    }
    QList<NativeContributionRecord> unique;
    QSet<QString> seen;
    // The first record with an id is kept, so for repeated ids the order of the tasks decides
    // which copy stays.
    for (const NativeContributionRecord &record : all) {
        if (!seen.contains(record.id)) {
            seen.insert(record.id);
            unique.append(record);
        }
    }
    // Texts are compared, not instants. The sort is stable, so records with the same completion
    // text keep the order of their tasks.
    std::stable_sort(unique.begin(), unique.end(),
                     [](const NativeContributionRecord &a, const NativeContributionRecord &b) {
                         return a.completedAt < b.completedAt;
                     });
    return unique;
}

QStringList NativeContributionSnapshot::weeks(const QDateTime &now) const
{
    QSet<QString> keys;
    for (const NativeContributionRecord &record : records()) {
        // A week key that came with the record is used as it stands; only records without one have
        // it worked out from this snapshot's zone and week start.
        if (!record.week.isEmpty()) {
            keys.insert(record.week);
            continue;
        }
        const QDateTime completed = NativeContributionCalendar::timestamp(record.completedAt);
        if (completed.isValid())
            keys.insert(NativeContributionCalendar::week(completed, timeZone, weekStartsOn));
    }
    // The current week goes in even when it holds no record, so the list is never empty.
    keys.insert(NativeContributionCalendar::week(now, timeZone, weekStartsOn));
    QStringList out(keys.begin(), keys.end());
    // Descending text order is newest first for "yyyy-MM-dd" keys.
    std::sort(out.begin(), out.end(), std::greater<QString>());
    return out;
}

namespace NativeContributionCalendar {

QDateTime timestamp(const QString &text)
{
    return nativeParseInternetDate(text);
}

// The date is read after the move into the zone: 23:30 UTC on 2 March is already "2026-03-03" in
// Europe/Berlin.
QString day(const QDateTime &instant, const QString &timeZone)
{
    return instant.toTimeZone(zoneNamed(timeZone)).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString week(const QDateTime &instant, const QString &timeZone, int startsOn)
{
    const QDate date = instant.toTimeZone(zoneNamed(timeZone)).date();
    // Qt counts Monday 1 to Sunday 7; the rule counts Sunday 1 to Saturday 7.
    const int weekday = date.dayOfWeek() % 7 + 1;
    // Days since the week began. A Wednesday has weekday 4, so it lies 3 days after a Sunday start
    // and 2 after a Monday start. A Sunday with Monday weeks gives -1, which the next line turns
    // into 6, the Monday before.
    const int offset = startsOn == 0 ? weekday - 1 : weekday - 2;
    const int back = (offset + 7) % 7;
    return date.addDays(-back).toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList days(const QString &weekKey)
{
    const QDateTime noon = noonOf(weekKey);
    if (!noon.isValid())
        return {};
    QStringList out;
    // Steps of 86400 seconds are whole days here because UTC has no clock changes; "2026-03-02"
    // runs to "2026-03-08".
    for (int i = 0; i < 7; ++i)
        out.append(day(noon.addSecs(qint64(i) * 86400), QStringLiteral("UTC")));
    return out;
}

QString label(const QString &dayKey, const QString &format)
{
    const QDateTime noon = noonOf(dayKey);
    if (!noon.isValid())
        return dayKey;
    const QLocale &english = LocalizedDateFormat::fixedEnglish();
    const QDateTime utc = noon.toUTC();
    // Qt's patterns have no narrow weekday.
    if (format == QLatin1String("EEEEE"))
        return english.dayName(utc.date().dayOfWeek(), QLocale::NarrowFormat);
    return english.toString(utc, format);
}

QString weekLabel(const QString &weekKey)
{
    const QStringList weekDays = days(weekKey);
    // A key that is no date has no days, so the key itself stands at both ends of the label.
    const QString last = weekDays.isEmpty() ? weekKey : weekDays.constLast();
    return label(weekKey, QStringLiteral("MMM d")) + QStringLiteral(" \u2013 ") + label(last, QStringLiteral("MMM d, yyyy"));
}

} // namespace NativeContributionCalendar
