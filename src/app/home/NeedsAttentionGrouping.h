#pragma once

#include "backend/projects/AttentionRowData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// One dated section of the needs-attention list.
struct NeedsAttentionSection
{
    QString title;
    QList<AttentionRowData> rows;

    bool operator==(const NeedsAttentionSection &) const = default;
};

// The one grouping of open deadline rows into sections by local day: today, the next seven days,
// later, overdue, then undated. `now` and `zone` fix today; the views pass the clock and the
// system's zone.
namespace NeedsAttentionGrouping {

// "Today", "In 7 days", "Later", "Past 3 days", "No deadline".
const QStringList &orderedTitles();

// Rows grouped by section in the order above, each sorted; no empty section.
QList<NeedsAttentionSection> sections(const QList<AttentionRowData> &rows, const QDateTime &now,
                                      const QTimeZone &zone = QTimeZone::systemTimeZone());
QString sectionTitle(const AttentionRowData &row, const QDateTime &now, const QTimeZone &zone);
// Earlier due instant first, dated before undated, then the title ignoring case.
bool compareRows(const AttentionRowData &a, const AttentionRowData &b, const QTimeZone &zone);
// An internet date-time with or without a fraction of a second, else a "yyyy-MM-dd" local day.
std::optional<QDateTime> parseDate(const QString &text, const QTimeZone &zone);

} // namespace NeedsAttentionGrouping

// The due fields of a new task: the instant in UTC (empty for a day only), the local day and
// "datetime" or "date".
struct NeedsAttentionDueInfo
{
    QString dueAt;
    QString dueDate;
    QString duePrecision;

    bool operator==(const NeedsAttentionDueInfo &) const = default;
};

namespace NeedsAttentionDue {

NeedsAttentionDueInfo info(const QDateTime &date, bool includesTime, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The title, " due ", then "MMM d, yyyy" (with ", h:mm AM" when timed) in fixed English: the text
// is stored with the task and read on every device, whatever its reader's language.
QString text(const QString &title, const QDateTime &date, bool includesTime,
             const QTimeZone &zone = QTimeZone::systemTimeZone());
// "yyyy-MM-dd" of the local day.
QString localDateKey(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace NeedsAttentionDue
