/*
 * Sorts open deadline rows into titled sections by local calendar day and builds the due fields
 * and text stored with a task. Each row's raw due text is parsed, its day compared with today in
 * the given zone, and the resulting title used as the key that collects the section's rows. The
 * same parser feeds the sort, so a row's section and its place there rest on one reading of the
 * text. Nothing here keeps state between calls.
 */
#include "app/home/NeedsAttentionGrouping.h"

#include "platform/LocalizedDateFormat.h"
#include "sessions/deadlines/DeadlineDates.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace NeedsAttentionGrouping {

const QStringList &orderedTitles()
{
    static const QStringList titles{QStringLiteral("Today"), QStringLiteral("In 7 days"), QStringLiteral("Later"),
                                    QStringLiteral("Past 3 days"), QStringLiteral("No deadline")};
    return titles;
}

// Text that fits neither form, blank text included, gives no date, which the callers treat as
// undated.
std::optional<QDateTime> parseDate(const QString &text, const QTimeZone &zone)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Qt's ISO reader also takes a date alone or a time without a zone: check the form first.
    static const QRegularExpression internet(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})\\z"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (internet.match(trimmed).hasMatch()) {
        const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    // A bare day becomes its first instant in the zone, so converting back to that zone gives the
    // same day.
    if (day.isValid())
        return day.startOfDay(zone);
    return std::nullopt;
}

// Compares calendar days, not elapsed hours. With today at 10 March, a due day of 9 March gives
// "Past 3 days", 10 March "Today", 17 March "In 7 days" and 18 March "Later".
QString sectionTitle(const AttentionRowData &row, const QDateTime &now, const QTimeZone &zone)
{
    const auto due = parseDate(row.dueRaw, zone);
    if (!due)
        return QStringLiteral("No deadline");
    const QDate today = now.toTimeZone(zone).date();
    const QDate dueDay = due->toTimeZone(zone).date();
    if (dueDay < today)
        return QStringLiteral("Past 3 days");
    if (dueDay < today.addDays(1))
        return QStringLiteral("Today");
    if (dueDay <= today.addDays(7))
        return QStringLiteral("In 7 days");
    return QStringLiteral("Later");
}

bool compareRows(const AttentionRowData &a, const AttentionRowData &b, const QTimeZone &zone)
{
    const auto dueA = parseDate(a.dueRaw, zone);
    const auto dueB = parseDate(b.dueRaw, zone);
    if (dueA && dueB && *dueA != *dueB)
        return *dueA < *dueB;
    if (dueA && !dueB)
        return true;
    if (!dueA && dueB)
        return false;
    // Reached when both rows are undated or due at the same instant.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a.title, b.title) < 0;
}

QList<NeedsAttentionSection> sections(const QList<AttentionRowData> &rows, const QDateTime &now, const QTimeZone &zone)
{
    QHash<QString, QList<AttentionRowData>> groups;
    for (const AttentionRowData &row : rows)
        groups[sectionTitle(row, now, zone)].append(row);
    QList<NeedsAttentionSection> result;
    // Only these titles are looked up, so a title returned by sectionTitle but absent from the
    // list would drop its rows.
    for (const QString &title : orderedTitles()) {
        QList<AttentionRowData> group = groups.value(title);
        if (group.isEmpty())
            continue;
        // Stable, so rows that compare equal keep their input order.
        std::stable_sort(group.begin(), group.end(),
                         [&zone](const AttentionRowData &a, const AttentionRowData &b) { return compareRows(a, b, zone); });
        result.append({title, group});
    }
    return result;
}

} // namespace NeedsAttentionGrouping

namespace NeedsAttentionDue {

QString localDateKey(const QDateTime &date, const QTimeZone &zone)
{
    return LocalizedDateFormat::fixedEnglish().toString(date.toTimeZone(zone), QStringLiteral("yyyy-MM-dd"));
}

NeedsAttentionDueInfo info(const QDateTime &date, bool includesTime, const QTimeZone &zone)
{
    // 23:30 on 10 March at UTC-5 is stored as 04:30 UTC on 11 March, while the day key stays 10
    // March.
    if (includesTime)
        return {date.toUTC().toString(Qt::ISODate), localDateKey(date, zone), QStringLiteral("datetime")};
    return {QString(), localDateKey(date.toTimeZone(zone).date().startOfDay(zone), zone), QStringLiteral("date")};
}

QString text(const QString &title, const QDateTime &date, bool includesTime, const QTimeZone &zone)
{
    return Deadlines::dueText(title, date, includesTime, zone);
}

} // namespace NeedsAttentionDue
