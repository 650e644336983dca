#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPIMeetings.h"

// The upcoming-meetings endpoints with the grant the meetings list loads with: the stored token
// of the account a page was opened for, never renewed.
namespace MeetingCalls {

QCoro::Task<QList<NativeMeetingRecord>> loadMeetings(AccountGrant grant);
QCoro::Task<TovrinNativeCaptureAPI::ConnectedCalendarsSync> syncConnectedCalendars(AccountGrant grant, bool force);

} // namespace MeetingCalls
