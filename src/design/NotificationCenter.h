#pragma once

#include "LectureSlideLink.h"
#include "TranscriptTime.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Application-wide notices of the shared views, observed by the chat, session and lecture
// screens.
class NotificationCenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static NotificationCenter &shared();
    static NotificationCenter *create(QQmlEngine *, QJSEngine *);

signals:
    // A rendered chat text changed its height.
    void chatRichTextDidResize();
    // A transcript time in an answer was activated.
    void transcriptTimeLinkTapped(const TranscriptJump &jump);
    // A slide reference was activated.
    void lectureSlideLinkTapped(const LectureSlideLink &link);

private:
    using QObject::QObject;
};
