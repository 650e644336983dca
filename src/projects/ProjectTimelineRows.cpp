/*
 * Derives what a project's timeline shows from the snapshot held in the project row, without
 * changing it. items() picks the rows, and entries() runs each one through the meeting, removal
 * and image rules to build what is drawn. Those rules turn to the snapshot's sessions and files
 * for details a row lacks. Without a snapshot there are no rows and no image, while the removable
 * kinds stay removable.
 */
#include "projects/ProjectTimelineRows.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

ProjectTimelineRows::ProjectTimelineRows(ProjectRowData project, QString userId)
    : m_project(std::move(project)), m_userId(std::move(userId))
{
}

bool ProjectTimelineRows::isFileKind(const QString &sourceType)
{
    // Case-sensitive on purpose: kinds such as "file_upload" count, "FILE" does not.
    return sourceType.contains(u"file"_s);
}

bool ProjectTimelineRows::isMeetingRow(const ProjectCloudTimelineItem &item)
{
    // The session id alone decides, whatever the source type says; an id of blanks counts as none.
    return !item.sessionId.trimmed().isEmpty();
}

QList<ProjectCloudTimelineItem> ProjectTimelineRows::items(Filter filter) const
{
    if (!m_project.cloud)
        return {};
    // The file timeline wins whenever it has rows; the two lists are never merged.
    const QList<ProjectCloudTimelineItem> all = !m_project.cloud->fileTimelineData.isEmpty()
        ? m_project.cloud->fileTimelineData
        : m_project.cloud->timelineItems();
    if (filter == Filter::All)
        return all;
    QList<ProjectCloudTimelineItem> rows;
    for (const ProjectCloudTimelineItem &item : all) {
        // The kind is compared whole after lower-casing: "FILE" is kept as a file, while
        // "file_upload" passes only with the badge "F".
        const QString kind = item.sourceType.toLower();
        const bool keep = filter == Filter::Meetings ? isMeetingRow(item) || kind == u"meeting"_s
                                                     : kind == u"file"_s || item.badge == u"F"_s;
        if (keep)
            rows.append(item);
    }
    return rows;
}

QList<ProjectTimelineEntry> ProjectTimelineRows::entries(Filter filter) const
{
    QList<ProjectTimelineEntry> entries;
    const QList<ProjectCloudTimelineItem> shown = items(filter);
    entries.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        ProjectTimelineEntry entry;
        // The offset counts within the filtered list: a file that is fifth in the timeline but
        // second among the files gets 1.
        entry.offset = int(i);
        entry.item = shown.at(i);
        entry.isMeeting = isMeetingRow(entry.item);
        entry.canRemove = canRemove(entry.item);
        entry.imagePath = imagePath(entry.item);
        entry.displayDetail = ProjectMemoryRowText::displayDetail(entry.item);
        entries.append(entry);
    }
    return entries;
}

bool ProjectTimelineRows::canRemove(const ProjectCloudTimelineItem &item) const
{
    const bool meeting = isMeetingRow(item);
    // Rows that are neither a meeting, a file, a note nor a decision are refused before the
    // project or the user is looked at.
    if (!meeting && !isFileKind(item.sourceType) && item.sourceType != u"note"_s && item.sourceType != u"decision"_s)
        return false;
    if (!m_project.cloud)
        return true;
    const ProjectCloudSnapshot &snapshot = *m_project.cloud;
    // The contributor named on the row comes first; only when it is empty is the matching session,
    // and then the matching file, asked for one.
    QString contributor = item.contributorUserId;
    if (contributor.isEmpty() && meeting) {
        for (const ProjectCloudTimelineItem &session : snapshot.sessions) {
            if (session.sessionId == item.sessionId) {
                contributor = session.contributorUserId;
                break;
            }
        }
    }
    if (contributor.isEmpty() && isFileKind(item.sourceType)) {
        for (const ProjectCloudFile &file : snapshot.files) {
            if ((!item.fileId.isEmpty() && item.fileId == file.id) || file.name == item.title) {
                contributor = file.contributorUserId;
                break;
            }
        }
    }
    return snapshot.canRemove(contributor, m_userId);
}

QString ProjectTimelineRows::imagePath(const ProjectCloudTimelineItem &item) const
{
    if (!isFileKind(item.sourceType) || !m_project.cloud)
        return {};
    for (const ProjectCloudFile &file : m_project.cloud->files) {
        // The name is compared only when the row has no file id, so a row with an id never takes
        // the image of another file that shares its title.
        const bool matches = !item.fileId.isEmpty() ? file.id == item.fileId : file.name == item.title;
        if (matches)
            return file.storagePath;
    }
    return {};
}

QList<NativeSessionRecord> ProjectTimelineRows::meetingsToAdd(const QList<NativeSessionRecord> &sessions) const
{
    // Ids already in the project are gathered once into a set, so each offered session costs one
    // lookup.
    QSet<QString> inProject;
    if (m_project.cloud) {
        for (const ProjectCloudTimelineItem &session : m_project.cloud->sessions)
            inProject.insert(session.sessionId);
        // A meeting shared with the user stays its owner's row, filed under no project of ours:
        // the timeline alone says it is in this one.
        const QList<ProjectCloudTimelineItem> timeline = !m_project.cloud->fileTimelineData.isEmpty()
            ? m_project.cloud->fileTimelineData
            : m_project.cloud->timelineItems();
        for (const ProjectCloudTimelineItem &item : timeline) {
            if (isMeetingRow(item))
                inProject.insert(item.sessionId.trimmed());
        }
    }
    QList<NativeSessionRecord> offered;
    const bool classSeries = m_project.projectType == u"class_series"_s;
    for (const NativeSessionRecord &session : sessions) {
        if (inProject.contains(session.id))
            continue;
        // Lectures are held back unless the project is a class series; a class series is still
        // offered other kinds of session too.
        if (session.capturePurpose == NativeCapturePurpose::Lecture && !classSeries)
            continue;
        offered.append(session);
    }
    return offered;
}
