#pragma once

#include "meetings/detection/MeetingDetection.h"

#include <QHash>
#include <QSet>
#include <QStringList>

class DesktopWindows;
class RecordingStreams;

// The desktop as the detector sees it: the known applications (by table id) that record from a
// microphone, and the window titles of each. Synchronous; main thread.
class MeetingProbes
{
public:
    MeetingProbes(RecordingStreams &streams, DesktopWindows &windows) : m_streams(streams), m_windows(windows) {}

    QSet<QString> appsUsingMicrophone() const;
    bool windowTitlesReadable() const;
    // Titles (not empty) of each known application's windows, in the window list's order.
    QHash<QString, QStringList> windowTitlesByApp() const;

private:
    RecordingStreams &m_streams;
    DesktopWindows &m_windows;
};
