#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectRecords.h"
#include "recorder/RecordingManifest.h"
#include "app/shell/SidebarRow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// The sidebar's rules over plain records, apart from any store or view so they read as tables.
namespace SidebarRules {

// Every row is 30 high with 1 between rows; a class's add-lecture row is 20 high.
inline constexpr int rowStep = 31;
inline constexpr int addRowStep = 21;
inline constexpr int sessionsMin = 93;
inline constexpr int sessionsMax = 310;
inline constexpr int projectsMin = 124;
inline constexpr int emptyHeight = 30;
inline const QString dragPrefix = QStringLiteral("tovrin-class-lecture:");

// Local recordings being saved that no session row shows yet, in the given order.
QList<RecordingManifest> uploading(const QList<RecordingManifest> &visibleRecordings,
                                   const QSet<QString> &withUploadStatus,
                                   const QList<NativeSessionRecord> &sessions);
// A session still on its way: a capture in flight that has not failed, or still processing.
bool sessionIsLoading(const NativeSessionRecord &session);
bool anythingLoading(const QList<RecordingManifest> &uploading, const QList<NativeSessionRecord> &sessions);

// What the projects list needs to fit its rows.
int projectsHeight(const QList<ProjectRowData> &projects, const QSet<QString> &openClassIDs,
                   const std::function<int(const QString &)> &lectureCount,
                   const std::function<bool(const QString &)> &canAddLectures);
// The bounds a list's height lies within: [min(content, minimum), min(content, maximum)];
// maximum < 0 means none.
std::pair<int, int> heightBounds(int contentHeight, int minimum, int maximum);

// Home is selected only while nothing else is open over the home tab.
bool homeSelected(bool homeTab, const std::optional<QString> &openedSession, const std::optional<QString> &openedProject,
                  bool calendarSelected, bool tutorSelected);

// "tovrin-class-lecture:<class id>|<lecture id>"
QString dragPayload(const QString &classId, const QString &lectureId);
// The lecture a drop onto `targetLectureId` of class `classId` moves; none when refused.
std::optional<QString> acceptedDrop(const QStringList &dropped, const QString &classId, const QString &targetLectureId);

enum class DeleteKind { none, session, leaveShare };
bool canDelete(const NativeSessionRecord &record, const QString &profileId);
bool canLeaveShare(const NativeSessionRecord &record, const QString &profileId);
DeleteKind deleteKind(const NativeSessionRecord &record, const QString &profileId);
// Project and class rows offer deletion to the project's admins only.
bool projectOffersDelete(const ProjectRowData &project);

// The row's leading symbol and the kind word of its tooltip.
QString sessionIcon(const NativeSessionRecord &record);
QString sessionKindWord(const NativeSessionRecord &record);
QString sessionTitle(const NativeSessionRecord &record);

// The later of the creation date and (shared with the user) the share date.
struct RowDates
{
    std::optional<QDateTime> created;
    std::optional<QDateTime> shared;
    std::optional<QDateTime> row;
};
RowDates rowDates(const NativeSessionRecord &record,
                  const std::function<std::optional<QDateTime>(const QString &)> &readCreated,
                  const std::function<std::optional<QDateTime>(const QString &)> &readShared);
SessionTooltip sessionTooltipParts(const NativeSessionRecord &record, const RowDates &dates);
QString sessionTooltip(const SessionTooltip &parts, const std::function<QString(const QDateTime &)> &fullDate);
QString sessionTooltip(const NativeSessionRecord &record, const RowDates &dates,
                       const std::function<QString(const QDateTime &)> &fullDate);

// The id the sessions list scrolls to after its first row changed; none for no scroll.
std::optional<QString> revealOnNewFirst(const std::optional<QString> &oldFirst, const std::optional<QString> &newFirst,
                                        const QList<NativeSessionRecord> &sessions, bool pointerOnSessions);

// Restarts class preparation whenever the classes, the account or the set of open classes change.
QString classPreparationKey(const QList<ProjectRowData> &projects, const QString &profileId,
                            const QSet<QString> &openClassIDs);

// "Recording · 01:15" / "Paused · 01:15"
QString recordingLine(bool paused, int elapsedSeconds);

} // namespace SidebarRules
