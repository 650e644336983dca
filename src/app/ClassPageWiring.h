#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ClassLectureTranscriptModel;
class ClassSeriesWorkspaceModel;

// The class page from the running application's services: the composition root installs what
// a page is built from (ClassScreens in the classes area builds it).
namespace ClassPageWiring {
void install();
}

// The transcript beside a class page, with its playback: the project screen shows it in the
// page's transcript tab.
class LectureTranscriptScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("classes/ClassSeriesWorkspaceModel.h")
    Q_MOC_INCLUDE("classes/ClassLectureTranscriptModel.h")

public:
    using QObject::QObject;

    // The transcript of the lecture chosen on `page`. `owner` owns the result.
    Q_INVOKABLE ClassLectureTranscriptModel *transcript(ClassSeriesWorkspaceModel *page, QObject *owner) const;
};
