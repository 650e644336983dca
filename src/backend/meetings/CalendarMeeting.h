#pragma once

#include <QDateTime>
#include <QString>

// One meeting of the user's calendar as the meeting monitor weighs it.
struct CalendarMeeting
{
    QString id;
    QString title;
    QDateTime startsAt;
    QDateTime endsAt;
    bool operator==(const CalendarMeeting &) const = default;
    // Due from ten minutes before the start until five minutes after the end, both inclusive.
    bool isDue(const QDateTime &at) const;
};
