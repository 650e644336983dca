#pragma once

#include <QHashFunctions>
#include <QString>

// One entry of a project's timeline as the project screens show it.
struct ProjectCloudTimelineItem
{
    QString badge;
    QString title;
    QString subtitle;
    QString detail;
    QString sourceType;
    QString sessionId;
    QString itemId;
    QString fileId;
    QString contributorUserId;

    bool operator==(const ProjectCloudTimelineItem &) const = default;
};

inline size_t qHash(const ProjectCloudTimelineItem &i, size_t seed = 0)
{
    return qHashMulti(seed, i.badge, i.title, i.subtitle, i.detail, i.sourceType, i.sessionId, i.itemId, i.fileId,
                      i.contributorUserId);
}
