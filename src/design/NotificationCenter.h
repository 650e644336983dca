#pragma once

#include "LectureSlideLink.h"
#include "TranscriptTime.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Application-wide notices of the shared views and of the account's shared data, observed by the
// chat, session, lecture, project and meeting screens. One signal per notice.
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
    // "MacShowLectureMaterials": the lecture with this session id brings its materials forward.
    void showLectureMaterials(const QString &sessionId);
    // "MacOpenLectureSlide": the lecture's materials panel takes its pending slide request now.
    void openLectureSlide(const QString &sessionId);

    // "TovrinAccountChanged": the account's shared lists changed (the server reported a change,
    // or an item was deleted or left); the class workspace and the contributions view reload.
    void tovrinAccountChanged();
    // "TovrinAsksChanged": the asks between teammates changed; their screens reload.
    void tovrinAsksChanged();
    // "TovrinMeetingsChanged": the account's calendar meetings changed; the upcoming meetings reload.
    void tovrinMeetingsChanged();
    // "TovrinAskDraftDiscarded": a draft ask was withdrawn before it was sent.
    void tovrinAskDraftDiscarded(const QString &id);
    // "TovrinAskDraftSent": a draft ask was sent; `line` reads "Asked <name>: <request>".
    void tovrinAskDraftSent(const QString &id, const QString &line);

private:
    using QObject::QObject;
};
