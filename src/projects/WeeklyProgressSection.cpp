/*
 * Makes the strings, colours and evidence choices of a week section from the week's record, as
 * free functions that keep no state between calls. Most record fields are optional, and the
 * functions fall back to an empty text or a default, which joined() then leaves out of the line.
 * Dates go through dateLabel() or dueLabel(), recording times through clock(). source() decides
 * what a row's evidence column shows, and open() gathers the passages for the sheet from the same
 * references.
 */
#include "projects/WeeklyProgressSection.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeMeetingRecord.h"
#include "platform/LocalizedDateFormat.h"

#include <QUuid>
#include <cmath>
#include <limits>

namespace WeeklyProgressSection {

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// Dropping empty parts first avoids stray separators: "", "2 meetings", "" gives just "2
// meetings".
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(dot);
}

bool named(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QString meta(const WeeklyProgressWeek &week)
{
    // A missing count reads as 0 and gives "0 meetings"; only exactly 1 takes the singular.
    const qint64 count = week.meetingCount.value_or(0);
    const QString meetings = count == 1 ? QStringLiteral("1 meeting") : QStringLiteral("%1 meetings").arg(count);
    const QString updated = named(week.updatedAt)
        ? QStringLiteral("Updated ") + NativeMeetingRecord::formatDateTime(*week.updatedAt)
        : QString();
    return joined({week.label.value_or(QString()), meetings, updated});
}

QString pointText(const WeeklyProgressPoint &point)
{
    QString text = point.text.value_or(QString());
    if (!point.kind)
        return text;
    const QString &kind = *point.kind;
    // Matches case-sensitively and only at the start, so a text without the prefix stays whole.
    const auto drop = [&text](const QString &prefix) {
        if (text.startsWith(prefix))
            text.remove(0, prefix.size());
    };
    if (kind == QLatin1String("unresolved")) {
        drop(QStringLiteral("Unresolved: "));
    } else if (kind == QLatin1String("completed")) {
        drop(QStringLiteral("Completed: "));
    } else if (kind == QLatin1String("established")) {
        // Taking off "Set the " leaves a lower-case start, so the first letter is raised: "Set the
        // launch date" becomes "Launch date". A text that never had the prefix is capitalised too.
        drop(QStringLiteral("Set the "));
        if (!text.isEmpty()) {
            // The first user-visible character, a surrogate pair included.
            const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
            text.replace(0, length, text.left(length).toUpper());
        }
    }
    return text;
}

QString tagLabel(const std::optional<QString> &kind)
{
    if (!kind)
        return {};
    static const QHash<QString, QString> tags{
        {QStringLiteral("completed"), QStringLiteral("Done")},
        {QStringLiteral("resolved"), QStringLiteral("Resolved")},
        {QStringLiteral("finding"), QStringLiteral("Finding")},
        {QStringLiteral("blocker"), QStringLiteral("Blocker")},
        {QStringLiteral("established"), QStringLiteral("Decided")},
        {QStringLiteral("unresolved"), QStringLiteral("Open question")},
    };
    // A kind that is not in the table, "explore" among them, gives an empty label.
    return tags.value(*kind);
}

TovrinColor::Member tagMember(const QString &kind)
{
    if (kind == QLatin1String("completed") || kind == QLatin1String("resolved"))
        return TovrinColor::WeeklyTagDone;
    if (kind == QLatin1String("finding"))
        return TovrinColor::WeeklyTagFinding;
    if (kind == QLatin1String("blocker"))
        return TovrinColor::WeeklyTagBlocker;
    if (kind == QLatin1String("unresolved"))
        return TovrinColor::WeeklyTagOpenQuestion;
    if (kind == QLatin1String("explore"))
        return TovrinColor::WeeklyTagExplore;
    // "established" ends here together with kinds not named above.
    return TovrinColor::WeeklyTagDecided;
}

QColor tagColor(const QString &kind, bool dark)
{
    return TovrinColor::resolve(tagMember(kind), dark);
}

int progressCount(const WeeklyProgressWeek &week)
{
    int count = 0;
    // An optional without a value is unequal to any string, which is why a point without a kind is
    // counted.
    for (const WeeklyProgressPoint &point : week.progress.value_or(QList<WeeklyProgressPoint>()))
        if (point.kind != QStringLiteral("none"))
            ++count;
    return count;
}

QString failedBanner(const WeeklyProgressWeek &week)
{
    const qsizetype n = week.failed ? week.failed->size() : 0;
    if (n == 0)
        return {};
    if (n == 1)
        return QStringLiteral("One meeting could not be read. This section may be out of date.");
    return QStringLiteral("%1 meetings could not be read. This section may be out of date.").arg(n);
}

QString dueLabel(const WeeklyProgressAction &action, const QLocale &locale, const QTimeZone &zone)
{
    if (named(action.dueDate)) {
        // Parsed with the fixed locale because the stored form does not depend on the user's
        // language. A text that is no real date, such as "2024-02-30", is invalid and falls
        // through to the due text.
        const QDate date = LocalizedDateFormat::fixedEnglish().toDate(*action.dueDate, QStringLiteral("yyyy-MM-dd"));
        // Noon rather than midnight: some zones skip midnight when the clocks change, and noon
        // stays on the intended day.
        if (date.isValid())
            return LocalizedDateFormat::format(QDateTime(date, QTime(12, 0), zone), QStringLiteral("MMMd"), locale, zone);
    }
    return action.dueText.value_or(QString());
}

QString actionDetail(const WeeklyProgressAction &action, const QLocale &locale, const QTimeZone &zone)
{
    return joined({action.owner.value_or(QString()), dueLabel(action, locale, zone),
                   action.carried.value_or(false) ? QStringLiteral("Carried over") : QString()});
}

QString dateLabel(const std::optional<QString> &text, const QString &timeZone, const QLocale &locale)
{
    if (!text)
        return {};
    const QDateTime when = nativeParseInternetDate(*text);
    if (!when.isValid())
        return {};
    // An empty name selects the system zone directly; an unknown one yields an invalid QTimeZone,
    // which the next check replaces.
    QTimeZone zone = timeZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(timeZone.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    return LocalizedDateFormat::format(when, QStringLiteral("MMMd"), locale, zone);
}

bool isMultiMeeting(const WeeklyProgressWeek &week)
{
    return week.meetingCount && *week.meetingCount >= 2;
}

Source source(const QList<WeeklyProgressRef> &refs, const WeeklyProgressWeek &week, const QString &timeZone)
{
    // The first reference that names a meeting decides; later ones are not looked at. In a week of
    // several meetings its day tells them apart, while with fewer a quote mark is enough.
    for (const WeeklyProgressRef &ref : refs) {
        if (!named(ref.meetingId))
            continue;
        if (isMultiMeeting(week))
            return {SourceKind::date, dateLabel(ref.occurredAt, timeZone)};
        return {SourceKind::quote, {}};
    }
    return {};
}

std::optional<WeeklyEvidenceGroup> open(const QList<WeeklyProgressRef> &refs, const QString &timeZone)
{
    // The first named meeting is chosen here and its passages are collected in a second pass, so
    // they need not stand together: references to A, B, A give a group for A with two passages, in
    // their given order.
    QString meeting;
    for (const WeeklyProgressRef &ref : refs) {
        if (named(ref.meetingId)) {
            meeting = *ref.meetingId;
            break;
        }
    }
    if (meeting.isEmpty())
        return std::nullopt;
    WeeklyEvidenceGroup group;
    group.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    group.meetingId = meeting;
    for (const WeeklyProgressRef &ref : refs)
        if (ref.meetingId == meeting)
            group.passages.append(ref);
    // The list cannot be empty here: the meeting's id came from one of these same references.
    const WeeklyProgressRef &first = group.passages.constFirst();
    group.title = first.meetingTitle.value_or(QStringLiteral("Meeting"));
    group.date = dateLabel(first.occurredAt, timeZone);
    return group;
}

QString clock(double seconds)
{
    // Truncated toward zero; what no 64-bit count can hold is clamped first.
    qint64 t = 0;
    // NaN has to be caught first, since it fails both comparisons below and would reach the cast,
    // which is undefined for it. The limits lie just inside the 64-bit range, and infinities land
    // in them as well.
    if (std::isnan(seconds))
        t = 0;
    else if (seconds >= 9.2e18)
        t = std::numeric_limits<qint64>::max();
    else if (seconds <= -9.2e18)
        t = std::numeric_limits<qint64>::min();
    else
        t = qint64(std::trunc(seconds));
    // Negative times show as "0:00". 75.4 gives t = 75 and "1:15"; 3725.9 gives t = 3725 and
    // "1:02:05", where the minutes are padded because hours stand before them.
    const qint64 s = t < 0 ? 0 : t;
    if (t < 3600)
        return QString::asprintf("%lld:%02lld", (long long)((s % 3600) / 60), (long long)(s % 60));
    return QString::asprintf("%lld:%02lld:%02lld", (long long)(s / 3600), (long long)((s % 3600) / 60),
                             (long long)(s % 60));
}

QString passageDetails(const WeeklyProgressRef &ref)
{
    // Whether a start is present counts, not its value: a quote at 0 seconds still shows "0:00".
    return joined({ref.start ? clock(*ref.start) : QString(), ref.speaker.value_or(QString())});
}

} // namespace WeeklyProgressSection
