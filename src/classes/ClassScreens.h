#pragma once

#include "classes/ClassSeriesWorkspaceModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ClassLectureTranscriptModel;
class ProjectDetailViewModel;
class ScreenContext;

// Builds the class page's model for the project screen that shows a class: the page is made
// from the screen context (the class road, the sidebar's classes, the recorder's class capture,
// the file chooser), and follows its screen (the project row, the class menu's commands, the
// lectures / exam sheet choice, opening a session).
class ClassScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")
    Q_MOC_INCLUDE("projects/ProjectDetailViewModel.h")
    Q_MOC_INCLUDE("classes/ClassLectureTranscriptModel.h")

public:
    explicit ClassScreens(ScreenContext *context, QObject *parent = nullptr);

    // The page of the class that `screen` shows. `owner` owns the result.
    Q_INVOKABLE ClassSeriesWorkspaceModel *workspace(ProjectDetailViewModel *screen, QObject *owner) const;
    // The transcript of the lecture chosen on `page`, over the page's account and session list,
    // with its playback. `owner` owns the result.
    Q_INVOKABLE ClassLectureTranscriptModel *transcript(ClassSeriesWorkspaceModel *page, QObject *owner) const;

    // What a page of `screen` is made from.
    ClassSeriesWorkspaceModel::Dependencies pageDependencies(ProjectDetailViewModel *screen) const;

private:
    QPointer<ScreenContext> m_context;
};
