/*
 * Builds the monitor and all it depends on, and takes it down in the reverse order. The
 * constructor wires streams and windows into the probes and hands these, with the recorder
 * adapter, to the monitor as plain pointers, so this object has to keep them alive. Nothing is
 * watched until start() has made the panel and started the timer.
 */
#include "MeetingMonitorHost.h"

#include "backend/TovrinConfiguration.h"
#include "backend/api/HTTPTransport.h"
#include "backend/meetings/MeetingsClient.h"
#include "meetings/detection/MeetingMonitor.h"
#include "meetings/detection/MeetingNoticePanel.h"
#include "meetings/detection/MeetingProbes.h"
#include "platform/DesktopProbes.h"

namespace {

// The sound server's client library loads after the first frame; the streams are followed from
// the first detection step on, which comes later.
class DeferredStreams final : public RecordingStreams
{
public:
    QList<RecordingStreamInfo> current() const override
    {
        // Created at the first call and kept. The member is mutable because current() is const.
        if (!m_real)
            m_real = RecordingStreams::soundServer();
        return m_real->current();
    }

private:
    mutable std::unique_ptr<RecordingStreams> m_real;
};

} // namespace

MeetingMonitorHost::MeetingMonitorHost(AppModel &model, RecorderController *recorder, Defaults &defaults,
                                       const Clock &clock, const TovrinConfiguration &services,
                                       HTTPTransport &transport, AccountSession *account, QObject *parent)
    : QObject(parent)
    , m_streams(std::make_unique<DeferredStreams>())
    , m_windows(DesktopWindows::forSession())
    , m_probes(std::make_unique<MeetingProbes>(*m_streams, *m_windows))
    , m_recorder(MeetingRecorder::over(recorder))
{
    // The URL is dereferenced only in this branch. Without the service this constructor sets no
    // calendar on the model.
    if (services.hasSupabase()) {
        m_calendar = std::make_unique<MeetingsClient>(*services.supabaseURL, services.supabaseAnonKey, transport,
                                                      account);
        model.setCalendar(m_calendar.get());
    }
    m_monitor = new MeetingMonitor(MeetingMonitor::over(model, *m_recorder, *m_probes, defaults, clock), this);
}

MeetingMonitorHost::~MeetingMonitorHost()
{
    // The panel uses the monitor, and the monitor uses the members held by unique_ptr, so they go
    // in that order. Left to QObject's child cleanup, both would outlive those members, which are
    // destroyed before the base class.
    delete m_panel;
    m_panel = nullptr;
    delete m_monitor;
    m_monitor = nullptr;
}

void MeetingMonitorHost::start(QQmlEngine *engine)
{
    if (!m_panel) {
        // Made once: a later call keeps the first panel and its engine. The callback is set before
        // the timer starts, so the first notice already has a window to show.
        m_panel = new MeetingNoticePanel(engine, m_monitor, this);
        m_monitor->setShowPanel([panel = m_panel](bool visible) { panel->show(visible); });
    }
    m_monitor->start();
}
