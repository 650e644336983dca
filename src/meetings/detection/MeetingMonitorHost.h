#pragma once

#include <QObject>

#include <memory>

class AppModel;
class AccountSession;
class MeetingsClient;
class Clock;
class Defaults;
class HTTPTransport;
struct TovrinConfiguration;
class DesktopWindows;
class MeetingMonitor;
class MeetingNoticePanel;
class MeetingProbes;
class MeetingRecorder;
class QQmlEngine;
class RecordingStreams;
class RecorderController;

// The application's meeting monitor with what it runs on: the desktop probes, the recorder, the
// calendar reader (set on the model when the database service is configured) and the notice.
class MeetingMonitorHost : public QObject
{
    Q_OBJECT
public:
    // account: whose calendar the monitor reads.
    MeetingMonitorHost(AppModel &model, RecorderController *recorder, Defaults &defaults, const Clock &clock,
                       const TovrinConfiguration &services, HTTPTransport &transport, AccountSession *account,
                       QObject *parent = nullptr);
    ~MeetingMonitorHost() override;

    MeetingMonitor *monitor() const { return m_monitor; }
    // Makes the notice window in this engine and starts the timer.
    void start(QQmlEngine *engine);

private:
    std::unique_ptr<RecordingStreams> m_streams;
    std::unique_ptr<DesktopWindows> m_windows;
    std::unique_ptr<MeetingProbes> m_probes;
    std::unique_ptr<MeetingRecorder> m_recorder;
    std::unique_ptr<MeetingsClient> m_calendar;
    MeetingMonitor *m_monitor = nullptr;
    MeetingNoticePanel *m_panel = nullptr;
};
