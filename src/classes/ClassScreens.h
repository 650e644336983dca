#pragma once

#include "classes/ClassSeriesWorkspaceModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ClassLectureTranscriptModel;
class ProjectDetailViewModel;

// Builds the class page's model for the project screen that shows a class: what the page is
// built from comes from the composition root, how it follows its screen (the project row, the
// class menu's commands, the lectures / exam sheet choice, opening a session) is here.
class ClassScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("projects/ProjectDetailViewModel.h")
    Q_MOC_INCLUDE("classes/ClassLectureTranscriptModel.h")

public:
    using QObject::QObject;

    // The page of the class that `screen` shows. `owner` owns the result.
    Q_INVOKABLE ClassSeriesWorkspaceModel *workspace(ProjectDetailViewModel *screen, QObject *owner) const;
    // The transcript of the lecture chosen on `page`, over the page's account and session list,
    // with its playback. `owner` owns the result.
    Q_INVOKABLE ClassLectureTranscriptModel *transcript(ClassSeriesWorkspaceModel *page, QObject *owner) const;

    // What the running application builds a page of `screen` from (its clients, stores,
    // recorder and file chooser); a page has none of them until the composition root sets it.
    using PageDependencies = std::function<ClassSeriesWorkspaceModel::Dependencies(ProjectDetailViewModel *screen)>;
    static void setPageDependencies(PageDependencies make);
};
