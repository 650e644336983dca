#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MacNotifications;

// What closing the last window does: the application quits, unless a tray item is shown (the
// tray keeps it) or a recording runs (it goes on, and a notice with "Open" and "Stop" says so).
// A recording that ends while neither window nor tray is shown quits then. Main thread only.
class LastWindowClose : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Quit, KeptByTray, KeptByRecording };
    Q_ENUM(Outcome)

    struct Dependencies
    {
        std::function<bool()> trayShown;   // a status notifier host shows the tray item
        std::function<bool()> recording;   // a recording is starting or running
        std::function<bool()> windowShown; // the main window is open again
        std::function<void()> quit;
        QPointer<MacNotifications> notices;
    };

    static const QString noticeIdentifier;

    explicit LastWindowClose(Dependencies dependencies, QObject *parent = nullptr);

    // The last window was closed.
    Outcome windowClosed();
    // The recording that kept the application ended.
    void recordingEnded();

private:
    Dependencies m_deps;
    bool m_keptByRecording = false;
};
