/*
 * Turns a contribution snapshot into the weekly history's data: the week on show, its heading, the
 * weeks to choose from, and one block for each member with work in that week. shownWeek() is the
 * base the heading, the label, records() and blocks() build on. Nothing is cached, so each call
 * works from the snapshot again, with the moment and the chosen week fixed at construction.
 */
#include "projects/ContributionWeekHistory.h"

#include <QCollator>
#include <QHash>
#include <QVariantMap>
#include <algorithm>

ContributionWeekHistory::ContributionWeekHistory(const NativeContributionSnapshot &snapshot, QDateTime now,
                                                 QString chosenWeek)
    : m_snapshot(snapshot), m_now(std::move(now)), m_chosenWeek(std::move(chosenWeek))
{
}

QString ContributionWeekHistory::shownWeek() const
{
    const QStringList weeks = m_snapshot.weeks(m_now);
    // A chosen week that is not offered falls back to the first entry. This relies on weeks()
    // giving at least one week, since constFirst() needs a non-empty list.
    return weeks.contains(m_chosenWeek) ? m_chosenWeek : weeks.constFirst();
}

QString ContributionWeekHistory::heading() const
{
    const QString current = NativeContributionCalendar::week(m_now, m_snapshot.timeZone, m_snapshot.weekStartsOn);
    return shownWeek() == current ? QStringLiteral("This week\u2019s contributions") : QStringLiteral("Contribution history");
}

QString ContributionWeekHistory::shownWeekLabel() const
{
    return NativeContributionCalendar::weekLabel(shownWeek());
}

QVariantList ContributionWeekHistory::choices() const
{
    QVariantList out;
    for (const QString &week : m_snapshot.weeks(m_now))
        out.append(QVariantMap{{QStringLiteral("key"), week}, {QStringLiteral("label"), NativeContributionCalendar::weekLabel(week)}});
    return out;
}

namespace {

QString recordWeek(const NativeContributionRecord &record, const NativeContributionSnapshot &snapshot)
{
    // A week stored in the record wins over its completion time, even when the two disagree.
    if (!record.week.isEmpty())
        return record.week;
    const QDateTime completed = NativeContributionCalendar::timestamp(record.completedAt);
    // An unreadable completion time gives an empty key, so the record matches no week with a
    // non-empty key.
    return completed.isValid() ? NativeContributionCalendar::week(completed, snapshot.timeZone, snapshot.weekStartsOn)
                               : QString();
}

// Follows the same order as recordWeek(), but from the record's own date, so the day found can lie
// outside the record's stored week.
QString recordDay(const NativeContributionRecord &record, const NativeContributionSnapshot &snapshot)
{
    if (!record.date.isEmpty())
        return record.date;
    const QDateTime completed = NativeContributionCalendar::timestamp(record.completedAt);
    return completed.isValid() ? NativeContributionCalendar::day(completed, snapshot.timeZone) : QString();
}

} // namespace

QList<NativeContributionRecord> ContributionWeekHistory::records() const
{
    const QString shown = shownWeek();
    QList<NativeContributionRecord> out;
    for (const NativeContributionRecord &record : m_snapshot.records()) {
        if (recordWeek(record, m_snapshot) == shown)
            out.append(record);
    }
    return out;
}

QList<ContributionHistoryBlock> ContributionWeekHistory::blocks() const
{
    const QList<NativeContributionRecord> records = this->records();
    QList<QList<NativeContributionRecord>> groups;
    // Maps a member id to an index in groups. Records of members A, B, A give A index 0 and B
    // index 1, and the third joins groups[0]. The indices stop being valid once groups is sorted
    // below.
    QHash<QString, qsizetype> groupOf;
    for (const NativeContributionRecord &record : records) {
        const auto found = groupOf.constFind(record.memberId);
        if (found == groupOf.cend()) {
            groupOf.insert(record.memberId, groups.size());
            groups.append({record});
        } else {
            groups[*found].append(record);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Every group was created with a record, so constFirst() is valid. The stable sort keeps
    // members with equal names in the order their first records appeared.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) {
        return collator.compare(a.constFirst().member, b.constFirst().member) < 0;
    });
    const QStringList weekDays = NativeContributionCalendar::days(shownWeek());
    QList<ContributionHistoryBlock> blocks;
    for (const auto &group : std::as_const(groups)) {
        ContributionHistoryBlock block;
        block.memberId = group.constFirst().memberId;
        block.name = group.constFirst().member;
        for (const QString &day : weekDays) {
            QStringList titles;
            for (const NativeContributionRecord &record : group) {
                if (recordDay(record, m_snapshot) == day)
                    titles.append(record.title);
            }
            // A day without work still gets its entry, unmarked. Two titles A and B on one day are
            // read out as "A; B" after the date.
            block.days.append(QVariantMap{
                {QStringLiteral("initial"), NativeContributionCalendar::label(day, QStringLiteral("EEEEE"))},
                {QStringLiteral("marked"), !titles.isEmpty()},
                {QStringLiteral("accessibleName"),
                 NativeContributionCalendar::label(day, QStringLiteral("MMM d")) + QStringLiteral(": ")
                     + (titles.isEmpty() ? QStringLiteral("No completed work") : titles.join(QStringLiteral("; ")))}});
        }
        // Lists the whole group, so a record whose day falls outside weekDays still appears here
        // though it marks no day.
        for (const NativeContributionRecord &record : group)
            block.items.append(QVariantMap{
                {QStringLiteral("title"), record.title},
                {QStringLiteral("dayLabel"), NativeContributionCalendar::label(recordDay(record, m_snapshot), QStringLiteral("MMM d"))}});
        blocks.append(block);
    }
    return blocks;
}
