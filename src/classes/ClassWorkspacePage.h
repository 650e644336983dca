#pragma once

// What the class page's source files share: the study tabs' names and the page's fixed
// sentences, and small readings of a class reply.

#include "backend/classes/NativeClassSeries.h"
#include "backend/classes/NativeLectureMaterial.h"

#include <QList>
#include <QString>

namespace ClassWorkspacePage {

using namespace Qt::StringLiterals;

inline const QString studyNotes = u"Study notes"_s;
inline const QString lectureActionsTab = u"Actions"_s;
inline const QString transcriptTab = u"Transcript"_s;
inline const QString readOnlyLine = u"An active editing membership is required to update this class."_s;
inline const QString recordingStarted =
    u"Recording this lecture. Stop it on Home or from the tray icon; it is added to this class when saved."_s;
inline const QString recordingFailed = u"Recording did not start. See Home."_s;
inline const QString keptOnComputer = u"The lecture is saved on this computer and uploads in the background. When it "
                                      u"appears in Sessions, add it to this class from Saved lectures."_s;
inline const QString removedText = u"Lecture removed. The original remains in Personal Sessions."_s;
inline const QString removalUnconfirmed = u"Removal was not confirmed. Refresh the class before retrying."_s;

// The lecture's actions as the study view reads them; empty without readable material.
inline QList<NativeLectureMaterial::Action> actionsOf(const NativeSessionRecord &record)
{
    return NativeLectureMaterial::fromData(record.studyMaterialData).actions();
}

inline QString firstLectureId(const NativeClassSeriesResponse &response)
{
    return response.lectures.isEmpty() ? QString() : response.lectures.first().record.id;
}

inline bool hasLectureWithId(const NativeClassSeriesResponse &response, const QString &id)
{
    for (const NativeClassLecture &l : response.lectures)
        if (l.record.id == id)
            return true;
    return false;
}

} // namespace ClassWorkspacePage
