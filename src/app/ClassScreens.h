#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ClassLectureTranscriptModel;
class ClassSeriesWorkspaceModel;
class ProjectDetailViewModel;

// Builds the class page's model from the running application's services: the class road, the
// sidebar's classes, the recorder's class capture and the file chooser.
class ClassScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("classes/ClassSeriesWorkspaceModel.h")
    Q_MOC_INCLUDE("projects/ProjectDetailViewModel.h")
    Q_MOC_INCLUDE("sessions/transcript/ClassLectureTranscriptModel.h")

public:
    using QObject::QObject;

    // The page of the class that `screen` shows; it follows the screen's project row, menu
    // commands and page choice. `owner` owns the result.
    Q_INVOKABLE ClassSeriesWorkspaceModel *workspace(ProjectDetailViewModel *screen, QObject *owner) const;
    // The transcript of the lecture chosen on `page`, with its playback. `owner` owns the result.
    Q_INVOKABLE ClassLectureTranscriptModel *transcript(ClassSeriesWorkspaceModel *page, QObject *owner) const;
};
