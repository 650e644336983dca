#pragma once

#include "classes/ClassDetailViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ProjectScreens;

// Builds the screen of one class from what the application hands it, read afresh at each call:
// the project screen it builds on comes from the project screens, the class page from the
// page's parts. The application makes one and gives it to the page that shows a class.
class ClassScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")

public:
    // What the screens are made from. Any may be missing: the screens then do without.
    struct Parts
    {
        // The screens of the project rows a class screen builds on.
        ProjectScreens *projects = nullptr;
        // What a class page is built from.
        ClassSeriesWorkspaceModel::Dependencies page;
        // Whether the class can take lectures now.
        std::function<bool(const QString &projectId)> canAddLectures;
    };
    using Source = std::function<Parts()>;

    explicit ClassScreens(Source source, QObject *parent = nullptr);

    // The screen of one class, from the store's row when it has one. `tab` is the destination's
    // ("exams" opens the exam sheet). `owner` owns the result.
    Q_INVOKABLE ClassDetailViewModel *open(const QString &projectId, const QString &tab, const QString &title,
                                           QObject *owner) const;
    // The screen of the class this row is.
    ClassDetailViewModel *open(ProjectRowData row, const QString &tab, QObject *owner) const;

private:
    Source m_source;
};
