#pragma once

#include "projects/ProjectFilesContentModel.h"

#include <QList>
#include <QString>

// The rows of a project's timeline as the Sessions and Files tabs show them: the entries a mode
// keeps, who may remove one, an entry's stored image, each drawn entry, and the user's sessions
// the meeting picker offers. Reads only the project row and the user it is given.
class ProjectTimelineRows
{
public:
    using Filter = ProjectFilesContentModel::ProjectLibraryFilter;

    ProjectTimelineRows(ProjectRowData project, QString userId);

    // The entries the mode shows, in timeline order.
    QList<ProjectCloudTimelineItem> items(Filter filter) const;
    // The drawn entries of the mode.
    QList<ProjectTimelineEntry> entries(Filter filter) const;
    bool canRemove(const ProjectCloudTimelineItem &item) const;
    QString imagePath(const ProjectCloudTimelineItem &item) const;
    // The sessions not yet in the project (lectures only for a class), in the given order.
    QList<NativeSessionRecord> meetingsToAdd(const QList<NativeSessionRecord> &sessions) const;

    static bool isMeetingRow(const ProjectCloudTimelineItem &item);
    // Whether an entry's source type names a file ("file", "file_upload", ...).
    static bool isFileKind(const QString &sourceType);

private:
    ProjectRowData m_project;
    QString m_userId;
};
