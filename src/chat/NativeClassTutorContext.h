#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "backend/projects/ProjectRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The class tutor chat: the class's project and the lecture it is focused on.
struct NativeClassTutorContext
{
    ProjectRowData project;
    QString lectureId;

    // The body of one class tutor question. The lecture's content is not sent: the backend finds
    // it by "focusedLectureId" in the class named by "projectId".
    QJsonObject payload(const QString &question, const QList<NativeChatMessageRecord> &history) const;

    bool operator==(const NativeClassTutorContext &) const = default;
};
