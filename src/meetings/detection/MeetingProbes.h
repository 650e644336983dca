#pragma once

#include "meetings/detection/MeetingDetection.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class DesktopWindows;
class RecordingStreams;

// The known applications (by table id) that record from a microphone now, from the sound
// server's recording streams. Synchronous; main thread.
class MicrophoneUsage
{
public:
    explicit MicrophoneUsage(RecordingStreams &streams) : m_streams(streams) {}

    QSet<QString> appsUsingMicrophone() const;

private:
    RecordingStreams &m_streams;
};

// The desktop as the detector sees it: the known applications that record from a microphone,
// and the window titles of each. Synchronous; main thread.
class MeetingProbes
{
public:
    MeetingProbes(RecordingStreams &streams, DesktopWindows &windows) : m_microphone(streams), m_windows(windows) {}

    QSet<QString> appsUsingMicrophone() const { return m_microphone.appsUsingMicrophone(); }
    bool windowTitlesReadable() const;
    // Titles (not empty) of each known application's windows, in the window list's order.
    QHash<QString, QStringList> windowTitlesByApp() const;

private:
    MicrophoneUsage m_microphone;
    DesktopWindows &m_windows;
};
