/*
 * For example, a 10:00 to 11:00 meeting is due 9:50 to 11:05.
 */
#include "backend/meetings/CalendarMeeting.h"

bool CalendarMeeting::isDue(const QDateTime &at) const
{
    return at >= startsAt.addSecs(-600) && at <= endsAt.addSecs(300);
}
