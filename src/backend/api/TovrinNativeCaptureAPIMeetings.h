#pragma once

#include "backend/models/NativeMeetingRecord.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <optional>

// The user's upcoming calendar meetings and the sync of connected calendars.
namespace TovrinNativeCaptureAPI {

struct ConnectedCalendarsSync
{
    QString problems;                                 // the providers' error texts, joined
    std::optional<QList<NativeMeetingRecord>> meetings; // absent when the sync failed or sent none
};

// The meetings the backend holds; the meetings table when the backend call fails.
QCoro::Task<QList<NativeMeetingRecord>> loadMeetings(QString accessToken);
// Pulls fresh events from every connected calendar. Never fails.
QCoro::Task<ConnectedCalendarsSync> syncConnectedCalendarsWithMeetings(QString accessToken, bool force);

std::optional<NativeMeetingRecord> meetingRecord(const QJsonObject &row, const QJsonObject &data);
// The meetings under "tovrin_meetings": no earlier than 30 minutes ago, one per id, by time.
QList<NativeMeetingRecord> meetingRecords(const QJsonObject &rowsByTable);
QString calendarProblems(const QJsonObject &reply);

} // namespace TovrinNativeCaptureAPI
