#pragma once

#include "backend/projects/WeeklyWorkspaceRecords.h"
#include "design/TovrinColor.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

// The quotes of one meeting behind a weekly item, shown by the evidence sheet.
struct WeeklyEvidenceGroup
{
    QString id; // fresh for every group, so the same evidence opened twice gives two groups
    QString meetingId;
    QString title;
    QString date;
    QList<WeeklyProgressRef> passages;
};

// The texts and choices of one week section of the Overview tab: what the view draws is made
// here from the week's record, so the rules are tested as tables without a window.
namespace WeeklyProgressSection {

// The header's second line: label, "<n> meeting(s)", "Updated <date>", joined with " · ".
QString meta(const WeeklyProgressWeek &week);

// A point's text with its kind's prefix taken off.
QString pointText(const WeeklyProgressPoint &point);
// The tag shown before a point of this kind; empty for none.
QString tagLabel(const std::optional<QString> &kind);
// The palette member of a kind's tag text ("explore" included); black (the text's own in dark)
// for the others.
TovrinColor::Member tagMember(const QString &kind);
QColor tagColor(const QString &kind, bool dark);
// Points whose kind is not "none" (a point without a kind counts).
int progressCount(const WeeklyProgressWeek &week);

// "One meeting could not be read. …" or "<n> meetings could not be read. …"; empty when none.
QString failedBanner(const WeeklyProgressWeek &week);

// The due part of an action: its "yyyy-MM-dd" due date as "MMM d" in the user's locale and
// zone, else its due text.
QString dueLabel(const WeeklyProgressAction &action, const QLocale &locale = QLocale::system(),
                 const QTimeZone &zone = QTimeZone::systemTimeZone());
// The detail of a next action: owner, due part and "Carried over", joined with " · ".
QString actionDetail(const WeeklyProgressAction &action, const QLocale &locale = QLocale::system(),
                     const QTimeZone &zone = QTimeZone::systemTimeZone());

// An RFC 3339 time stamp as "MMM d" in the named zone (the user's when empty or unknown);
// empty when absent or unreadable.
QString dateLabel(const std::optional<QString> &text, const QString &timeZone,
                  const QLocale &locale = QLocale::system());

// The evidence column of a row: nothing, the first passage's day (a week of two meetings or
// more) or a closing quote mark.
enum class SourceKind { none, date, quote };
struct Source
{
    SourceKind kind = SourceKind::none;
    QString date;
};
Source source(const QList<WeeklyProgressRef> &refs, const WeeklyProgressWeek &week, const QString &timeZone);
bool isMultiMeeting(const WeeklyProgressWeek &week);

// The evidence a tap on a row hands over: the passages of the first meeting its references
// name, or nothing when none names a meeting.
std::optional<WeeklyEvidenceGroup> open(const QList<WeeklyProgressRef> &refs, const QString &timeZone);

// A time in the recording: "m:ss", or "h:mm:ss" from an hour on. Negative, not finite or
// out-of-range values are clamped before any integer cast.
QString clock(double seconds);
// The line above a quote: clock of its start and its speaker, joined with " · ".
QString passageDetails(const WeeklyProgressRef &ref);

} // namespace WeeklyProgressSection
