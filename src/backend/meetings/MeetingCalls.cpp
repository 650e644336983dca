/*
 * Each function copies the token out of its grant before its first wait, then awaits one backend
 * call with it, so nothing is read from the grant later.
 */
#include "backend/meetings/MeetingCalls.h"

namespace MeetingCalls {

QCoro::Task<QList<NativeMeetingRecord>> loadMeetings(AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::loadMeetings(token);
}

QCoro::Task<TovrinNativeCaptureAPI::ConnectedCalendarsSync> syncConnectedCalendars(AccountGrant grant, bool force)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::syncConnectedCalendarsWithMeetings(token, force);
}

} // namespace MeetingCalls
