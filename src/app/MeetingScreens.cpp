/*
 * Puts together a new view model for the calendar page on each call, from the shared services,
 * clock and current calendar.
 */
#include "app/MeetingScreens.h"

#include "app/AppServices.h"
#include "meetings/UpcomingMeetingsViewModel.h"
#include "platform/Clock.h"

UpcomingMeetingsViewModel *MeetingScreens::calendar(QObject *owner) const
{
    AppServices &services = AppServices::shared();
    return new UpcomingMeetingsViewModel(services.meetingsStore(), services.account(), Clock::shared(),
                                         MeetingCalendar::current(), owner);
}
