#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whether a session's audio plays and where. Nothing in the application loads audio yet, so
// the values change only through stop(); the transcript follows them all the same, and tests
// set them to drive its follow mode. Main thread only.
class SessionPlaybackCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the screen that shows a session")
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isLoadingAudio READ isLoadingAudio NOTIFY isLoadingAudioChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    using QObject::QObject;

    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoadingAudio() const { return m_isLoadingAudio; }
    QString message() const { return m_message; }

    // Not playing, at 0; the duration, loading flag and message stay. Every call announces
    // both values, changed or not.
    Q_INVOKABLE void stop();

    // For a player that feeds it (and tests).
    void setCurrentTime(double seconds);
    void setDuration(double seconds);
    void setPlaying(bool playing);
    void setLoadingAudio(bool loading);
    void setMessage(const QString &message);

signals:
    void currentTimeChanged();
    void durationChanged();
    void isPlayingChanged();
    void isLoadingAudioChanged();
    void messageChanged();

private:
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_isPlaying = false;
    bool m_isLoadingAudio = false;
    QString m_message;
};
