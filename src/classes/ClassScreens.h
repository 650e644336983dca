#pragma once

#include "classes/ClassDetailViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProjectScreens;
class ScreenContext;

// Builds the screen of one class from the screen context, read afresh at each call: the project
// screen it builds on comes from project screens over the same context, the class page from the
// class road, the sidebar's classes, the recorder's class capture and the file chooser. The
// application makes one and gives it to the page that shows a class.
class ClassScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")

public:
    explicit ClassScreens(ScreenContext *context, QObject *parent = nullptr);

    // The screen of one class, from the store's row when it has one. `tab` is the destination's
    // ("exams" opens the exam sheet). `owner` owns the result.
    Q_INVOKABLE ClassDetailViewModel *open(const QString &projectId, const QString &tab, const QString &title,
                                           QObject *owner) const;
    // The screen of the class this row is.
    ClassDetailViewModel *open(ProjectRowData row, const QString &tab, QObject *owner) const;

    // What a class page is made from.
    ClassSeriesWorkspaceModel::Dependencies pageDependencies() const;

private:
    QPointer<ScreenContext> m_context;
    ProjectScreens *m_projects = nullptr;
};
