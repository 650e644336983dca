/*
 * Works out what the sidebar lists, says and allows from its arguments, keeping no state between
 * calls; class lookups and date reading or writing come in as callbacks. For a session row,
 * rowDates runs first, its result goes into sessionTooltipParts, and sessionTooltip turns those
 * parts into text. dragPayload and acceptedDrop are the two ends of one text format and have to
 * change together. The delete checks share one rule: a recorded owner decides, and the sharing
 * marks count only when there is none.
 */
#include "app/shell/SidebarRules.h"

#include "backend/stores/SessionRowData.h"
#include "design/Format.h"

#include <QStringList>
#include <algorithm>

namespace SidebarRules {

QList<RecordingManifest> uploading(const QList<RecordingManifest> &visibleRecordings,
                                   const QSet<QString> &withUploadStatus,
                                   const QList<NativeSessionRecord> &sessions)
{
    if (visibleRecordings.isEmpty())
        return {};
    QSet<QString> sessionIds;
    for (const NativeSessionRecord &s : sessions)
        sessionIds.insert(s.id);
    QList<RecordingManifest> result;
    for (const RecordingManifest &r : visibleRecordings) {
        if (r.state == RecordingState::saved || !withUploadStatus.contains(r.id))
            continue;
        // Once the capture's session is listed the recording drops out, so one capture does not
        // take two rows: captureId x1 is hidden by session "native-session-x1".
        if (sessionIds.contains(QStringLiteral("native-session-") + r.captureId))
            continue;
        result.append(r);
    }
    return result;
}

bool sessionIsLoading(const NativeSessionRecord &session)
{
    // A capture id without a failure means loading, whatever the status says. A failed capture
    // falls through and still counts as loading if its status is Processing.
    if ((session.serverCaptureId || session.pendingCaptureId) && !session.captureFailure)
        return true;
    // Only the status: the whole row (its time and length written out) is not needed here.
    return session.status() == SessionRowStatus::Processing;
}

bool anythingLoading(const QList<RecordingManifest> &uploading, const QList<NativeSessionRecord> &sessions)
{
    return !uploading.isEmpty() || std::any_of(sessions.cbegin(), sessions.cend(), sessionIsLoading);
}

// An open class with three lectures takes five row steps, plus one add step if lectures may be
// added; a folder or closed class takes one row step. The callbacks are asked only about open
// classes.
int projectsHeight(const QList<ProjectRowData> &projects, const QSet<QString> &openClassIDs,
                   const std::function<int(const QString &)> &lectureCount,
                   const std::function<bool(const QString &)> &canAddLectures)
{
    int height = 0;
    for (const ProjectRowData &p : projects) {
        if (!p.isClass() || !openClassIDs.contains(p.id)) {
            height += rowStep;
            continue;
        }
        // The class row and its "Exam sheet" row, then the lectures.
        height += (lectureCount(p.id) + 2) * rowStep;
        if (canAddLectures(p.id))
            height += addRowStep;
    }
    return height;
}

// A negative maximum means no upper limit. Content below the minimum pulls both bounds down: with
// limits 100 and 300, content 50 gives {50, 50} and content 500 gives {100, 300}; with maximum -1,
// content 500 gives {100, 500}.
std::pair<int, int> heightBounds(int contentHeight, int minimum, int maximum)
{
    const int low = std::min(contentHeight, minimum);
    const int high = maximum < 0 ? contentHeight : std::min(contentHeight, maximum);
    return {low, high};
}

bool homeSelected(bool homeTab, const std::optional<QString> &openedSession, const std::optional<QString> &openedProject,
                  bool calendarSelected, bool tutorSelected)
{
    return homeTab && !openedSession && !openedProject && !calendarSelected && !tutorSelected;
}

QString dragPayload(const QString &classId, const QString &lectureId)
{
    return dragPrefix + classId + QLatin1Char('|') + lectureId;
}

// Returns the dragged lecture's id if it may land on the target: same class, different lecture.
// Only the first dropped text is looked at. After the prefix, "c1|l2" dropped in c1 on l5 gives
// l2; on l2 itself, or in class c2, it gives nothing.
std::optional<QString> acceptedDrop(const QStringList &dropped, const QString &classId, const QString &targetLectureId)
{
    if (dropped.isEmpty() || !dropped.first().startsWith(dragPrefix))
        return std::nullopt;
    const QString rest = dropped.first().mid(dragPrefix.size());
    // Split at the first "|" only; empty pieces are left out.
    QStringList pieces;
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        pieces.append(rest);
    } else {
        pieces.append(rest.left(bar));
        pieces.append(rest.mid(bar + 1));
    }
    // A missing half, as in "c1|", leaves one piece, and the size check below refuses it.
    pieces.removeAll(QString());
    if (pieces.size() != 2 || pieces.at(0) != classId || pieces.at(1) == targetLectureId)
        return std::nullopt;
    return pieces.at(1);
}

static bool markedShared(const NativeSessionRecord &r)
{
    return r.sharedSession || r.sharedWithMe || !r.shareStatus.isEmpty();
}

// A recorded owner settles it, so an owner who shared a session can still delete it. Without an
// owner, a single mark of sharing is enough to refuse.
bool canDelete(const NativeSessionRecord &record, const QString &profileId)
{
    if (!record.ownerUserId.isEmpty())
        return record.ownerUserId == profileId;
    return !markedShared(record);
}

bool canLeaveShare(const NativeSessionRecord &record, const QString &profileId)
{
    return !record.ownerUserId.isEmpty() && record.ownerUserId != profileId;
}

// Agrees with canDelete on what gives `session`, but splits the refusals: another owner's record
// can be left, while a shared one without an owner offers nothing.
DeleteKind deleteKind(const NativeSessionRecord &record, const QString &profileId)
{
    if (!record.ownerUserId.isEmpty()) {
        if (record.ownerUserId == profileId)
            return DeleteKind::session;
        return canLeaveShare(record, profileId) ? DeleteKind::leaveShare : DeleteKind::none;
    }
    return markedShared(record) ? DeleteKind::none : DeleteKind::session;
}

bool projectOffersDelete(const ProjectRowData &project)
{
    // The order matters: viewerIsAdmin is read only once `cloud` is known to be there, and a
    // project without it offers no delete.
    return project.cloud && project.cloud->viewerIsAdmin;
}

static bool isTutor(const NativeSessionRecord &r)
{
    return r.id.startsWith(QLatin1String("tutor-"));
}

QString sessionIcon(const NativeSessionRecord &record)
{
    // Checked before the purpose, so a tutor session captured as a lecture still gets the tutor
    // icon. sessionKindWord tests in the same order, which keeps icon and word in agreement.
    if (isTutor(record))
        return QStringLiteral("scribble.variable");
    if (record.capturePurpose == NativeCapturePurpose::Lecture)
        return QStringLiteral("book");
    return QStringLiteral("display");
}

QString sessionKindWord(const NativeSessionRecord &record)
{
    if (isTutor(record))
        return QStringLiteral("Tutor");
    if (record.capturePurpose == NativeCapturePurpose::Lecture)
        return QStringLiteral("Lecture");
    return QStringLiteral("Meeting");
}

QString sessionTitle(const NativeSessionRecord &record)
{
    return record.title.isEmpty() ? QStringLiteral("Untitled session") : record.title;
}

RowDates rowDates(const NativeSessionRecord &record,
                  const std::function<std::optional<QDateTime>(const QString &)> &readCreated,
                  const std::function<std::optional<QDateTime>(const QString &)> &readShared)
{
    RowDates dates;
    dates.created = readCreated(record.createdAt);
    if (record.sharedWithMe && record.sharedAt)
        dates.shared = readShared(*record.sharedAt);
    // The row's date is the later of the two: created on Monday and shared on Wednesday gives
    // Wednesday. With one missing the other is used, and with neither the row has no date.
    if (dates.created && dates.shared)
        dates.row = std::max(*dates.created, *dates.shared);
    else
        dates.row = dates.created ? dates.created : dates.shared;
    return dates;
}

SessionTooltip sessionTooltipParts(const NativeSessionRecord &record, const RowDates &dates)
{
    return SessionTooltip{sessionTitle(record), sessionKindWord(record), dates.created, dates.shared,
                          record.sharedByEmail};
}

QString sessionTooltip(const SessionTooltip &parts, const std::function<QString(const QDateTime &)> &fullDate)
{
    QString text = parts.title + QLatin1Char('\n') + parts.kindWord;
    if (parts.created)
        text += QStringLiteral(" · ") + fullDate(*parts.created);
    if (parts.shared) {
        text += QStringLiteral("\nShared");
        if (!parts.sharedBy.isEmpty())
            text += QStringLiteral(" by ") + parts.sharedBy;
        text += QStringLiteral(" · ") + fullDate(*parts.shared);
    }
    return text;
}

QString sessionTooltip(const NativeSessionRecord &record, const RowDates &dates,
                       const std::function<QString(const QDateTime &)> &fullDate)
{
    return sessionTooltip(sessionTooltipParts(record, dates), fullDate);
}

// Gives the id to reveal when another session takes the top place. The old first must still be
// listed: A, B becoming N, A, B gives N, but when A is deleted and B moves up nothing is revealed.
// A list that had no first before, or a pointer on the sessions, also gives nothing.
std::optional<QString> revealOnNewFirst(const std::optional<QString> &oldFirst, const std::optional<QString> &newFirst,
                                        const QList<NativeSessionRecord> &sessions, bool pointerOnSessions)
{
    if (!oldFirst || pointerOnSessions || oldFirst == newFirst)
        return std::nullopt;
    const bool oldStillListed = std::any_of(sessions.cbegin(), sessions.cend(),
                                            [&](const NativeSessionRecord &s) { return s.id == *oldFirst; });
    if (!oldStillListed)
        return std::nullopt;
    return newFirst;
}

QString classPreparationKey(const QList<ProjectRowData> &projects, const QString &profileId,
                            const QSet<QString> &openClassIDs)
{
    QStringList parts;
    for (const ProjectRowData &p : projects) {
        if (p.isClass())
            parts.append(p.id);
    }
    // A QSet has no fixed order, so the open ids are sorted to give equal sets equal keys. The
    // projects' order is kept and does change the key: classes c2, c1, both open, with profile u
    // give "c2,c1|u|c1,c2".
    QStringList open(openClassIDs.cbegin(), openClassIDs.cend());
    open.sort();
    return parts.join(QLatin1Char(',')) + QLatin1Char('|') + profileId + QLatin1Char('|') + open.join(QLatin1Char(','));
}

QString recordingLine(bool paused, int elapsedSeconds)
{
    return (paused ? QStringLiteral("Paused · ") : QStringLiteral("Recording · ")) + Format::clock(elapsedSeconds);
}

} // namespace SidebarRules
