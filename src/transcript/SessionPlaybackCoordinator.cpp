/*
 * Stores playback state and announces changes; the setters stay silent when the value is the same,
 * while stop() does not compare.
 */
#include "transcript/SessionPlaybackCoordinator.h"

void SessionPlaybackCoordinator::stop()
{
    // Playing goes first: a listener to isPlayingChanged() still reads the old time here, and the
    // reset to 0 follows as its own signal.
    m_isPlaying = false;
    emit isPlayingChanged();
    m_currentTime = 0;
    emit currentTimeChanged();
}

void SessionPlaybackCoordinator::setCurrentTime(double seconds)
{
    // An exact comparison, so even the smallest step is announced.
    if (m_currentTime == seconds)
        return;
    m_currentTime = seconds;
    emit currentTimeChanged();
}

void SessionPlaybackCoordinator::setDuration(double seconds)
{
    if (m_duration == seconds)
        return;
    m_duration = seconds;
    emit durationChanged();
}

void SessionPlaybackCoordinator::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void SessionPlaybackCoordinator::setLoadingAudio(bool loading)
{
    if (m_isLoadingAudio == loading)
        return;
    m_isLoadingAudio = loading;
    emit isLoadingAudioChanged();
}

void SessionPlaybackCoordinator::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}
