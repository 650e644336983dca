#pragma once

#include "recorder/RecorderController.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class AppModel;
class MacRecording;

// The rules of the home screen's capture controls: which face shows (the cards or the live
// card), the starts of its cards, the retry with the microphone only, and the saved notice
// whenever another local recording reaches the saved state.
class MacHomeCaptureControlsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecorderController *recorder READ recorder CONSTANT)
    Q_PROPERTY(bool showsRecordingCard READ showsRecordingCard NOTIFY phaseChanged)
    Q_PROPERTY(bool cardsEnabled READ cardsEnabled NOTIFY phaseChanged)
    Q_PROPERTY(int savedCount READ savedCount NOTIFY savedCountChanged)
public:
    struct Dependencies
    {
        MacRecording *recording = nullptr;
        AppModel *model = nullptr;
        RecorderController *recorder = nullptr;
    };

    // Over the application's services (the screens' constructor).
    explicit MacHomeCaptureControlsModel(QObject *parent = nullptr);
    MacHomeCaptureControlsModel(Dependencies dependencies, QObject *parent = nullptr);

    // The live card shows while a recording runs or finishes; the cards wait while one starts.
    static bool showsRecordingCard(RecorderController::Phase phase);
    static bool cardsEnabled(RecorderController::Phase phase);

    RecorderController *recorder() const { return m_deps.recorder; }
    bool showsRecordingCard() const;
    bool cardsEnabled() const;
    int savedCount() const { return m_savedCount; }

    Q_INVOKABLE void recordMeeting();
    Q_INVOKABLE void recordLecture();
    // Clears the start problem first, so its card goes at once, then starts again.
    Q_INVOKABLE void retryWithMicrophoneOnly();

signals:
    void phaseChanged();
    void savedCountChanged();
    // A recording reached the saved state (the count grew).
    void saved();

private:
    void start(RecordingMode mode);
    int countSaved() const;
    void recount();

    Dependencies m_deps;
    int m_savedCount = 0;
};
