#pragma once

#include <QObject>

// What the in-window recorder tells the user while they are in another application: a pause
// forced by another application's sound, the length limit reached, and that the paused notice
// no longer holds. The application's notice service implements it above this area. Main thread.
class RecordingNotices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void recordingPaused() = 0;
    // The limit was reached and the user has to stop the recording.
    virtual void recordingAtLimit() = 0;
    // The limit was reached and the owner saves the recording by itself.
    virtual void recordingStoppedAtLimit() = 0;
    // Withdraws the paused notice: the recording resumed or stopped.
    virtual void clear() = 0;
};
