#pragma once

#include "backend/projects/NativeContribution.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// One member's block of the weekly history.
struct ContributionHistoryBlock
{
    QString memberId;
    QString name;
    QVariantList days;  // {initial, marked, accessibleName}
    QVariantList items; // {title, dayLabel}

    bool operator==(const ContributionHistoryBlock &) const = default;
};

// The contributions tab's weekly history of one snapshot at one moment: the weeks it offers,
// the week shown (the chosen one while offered, else the newest), and that week's completed
// work grouped by member and by day. It reads the snapshot it is given while it lives.
class ContributionWeekHistory
{
public:
    ContributionWeekHistory(const NativeContributionSnapshot &snapshot, QDateTime now, QString chosenWeek);

    QString shownWeek() const;
    // "This week's contributions" for the current week, else "Contribution history".
    QString heading() const;
    QString shownWeekLabel() const;
    // {key, label} of every week offered.
    QVariantList choices() const;
    // The completed work of the shown week (a record's own week when it names one).
    QList<NativeContributionRecord> records() const;
    // A block per member, by name, each with the shown week's days and its items.
    QList<ContributionHistoryBlock> blocks() const;

private:
    const NativeContributionSnapshot &m_snapshot;
    QDateTime m_now;
    QString m_chosenWeek;
};
