#pragma once

#include "backend/models/NativeMeetingRecord.h"
#include "design/TovrinColor.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The derived texts and tint of a meeting that the meeting views show, and the texts of the
// home screen's meetings entry. Times are read in `zone` (the system's unless a test says).
namespace MeetingDisplay {

// "Now" during the meeting, "In 5 min" up to an hour ahead, else empty.
QString calendarBadge(const NativeMeetingRecord &meeting, const QDateTime &now);
// The start as the user's locale writes a short time; "No time" without a start.
QString startTimeText(const NativeMeetingRecord &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                      const QLocale &locale = QLocale::system());
// The end in the same form, only when it is after the start.
QString endTimeText(const NativeMeetingRecord &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                    const QLocale &locale = QLocale::system());
// The start as "9:30 AM"; "No time" without a start.
QString timeText(const NativeMeetingRecord &meeting, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                 const QLocale &locale = QLocale::system());
QString calendarName(const NativeMeetingRecord &meeting);
QString calendarDetail(const NativeMeetingRecord &meeting);
// The palette member of the calendar's mark: its own for Google and Outlook, else the dark lime.
TovrinColor::Member calendarTint(const NativeMeetingRecord &meeting);

// The home entry: it names the first meeting, else says what the calendar is doing.
struct CardTexts
{
    QString title;
    QString detail; // empty: no detail line
    QString count;  // empty: no count pill
    bool operator==(const CardTexts &) const = default;
};
CardTexts cardTexts(const std::optional<NativeMeetingRecord> &first, int totalCount, bool isLoading,
                    const QString &message, bool isSignedIn, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace MeetingDisplay

// The same for screens.
class MeetingTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // meetings: the list handed to the card (only the first is named).
    Q_INVOKABLE static QString cardTitle(const QVariantList &meetings, bool isLoading, const QString &message, bool isSignedIn);
    Q_INVOKABLE static QString cardDetail(const QVariantList &meetings, bool isSignedIn);
    Q_INVOKABLE static QString cardCount(int totalCount, bool isLoading);
};
