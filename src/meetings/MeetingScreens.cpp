/*
 * Makes a new view model per call from the context's present parts and a freshly read calendar, or
 * returns null once the context is gone or while it has no clock, which is dereferenced here.
 */
#include "meetings/MeetingScreens.h"

#include "meetings/UpcomingMeetingsStore.h"
#include "meetings/UpcomingMeetingsViewModel.h"
#include "backend/AccountSession.h"
#include "platform/Clock.h"
#include "services/ScreenContext.h"

MeetingScreens::MeetingScreens(ScreenContext *context, QObject *parent) : QObject(parent), m_context(context) {}

UpcomingMeetingsViewModel *MeetingScreens::calendar(QObject *owner) const
{
    if (!m_context || !m_context->parts().clock)
        return nullptr;
    const ScreenContext::Parts &parts = m_context->parts();
    return new UpcomingMeetingsViewModel(parts.meetings, parts.account, *parts.clock, MeetingCalendar::current(),
                                         owner);
}
