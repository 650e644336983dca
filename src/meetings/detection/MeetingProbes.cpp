/*
 * Maps raw recording streams and desktop windows to known meeting apps through one shared lookup,
 * so that both results use the same app ids and can be compared.
 */
#include "MeetingProbes.h"

#include "platform/DesktopProbes.h"

QSet<QString> MicrophoneUsage::appsUsingMicrophone() const
{
    QSet<QString> ids;
    for (const RecordingStreamInfo &stream : m_streams.current()) {
        // A stream has no window instance or class, so those two stay empty.
        if (auto app = MeetingApps::appForProcess({stream.binary, stream.flatpakId, {}, {}}))
            ids.insert(app->id);
    }
    return ids;
}

bool MeetingProbes::windowTitlesReadable() const
{
    return m_windows.titlesReadable();
}

QHash<QString, QStringList> MeetingProbes::windowTitlesByApp() const
{
    QHash<QString, QStringList> byApp;
    for (const DesktopWindowInfo &window : m_windows.windows()) {
        if (window.title.isEmpty())
            continue;
        const auto app = MeetingApps::appForProcess(
            {window.binary, window.flatpakId, window.windowInstance, window.windowClass});
        // Titles of several windows of one app gather under its id; an app without a titled window
        // has no entry.
        if (app)
            byApp[app->id].append(window.title);
    }
    return byApp;
}
