/*
 * Joins a recorder to a save road: reaching the recorder's limit starts the road's save, and the
 * owner's two callbacks are handed to the road. start() tells the road first, then waits for the
 * recorder, and only then registers the file with the inbox.
 */
#include "recorder/InlineRecordingSession.h"

#include "backend/AccountSession.h"
#include "platform/Tasks.h"

using namespace Qt::Literals::StringLiterals;

InlineRecordingSession::InlineRecordingSession(NativeCapturePurpose purpose, Dependencies dependencies,
                                               std::function<void(const NativeCaptureResult &)> onCompleted,
                                               std::function<void()> onClosed, QObject *parent)
    : QObject(parent),
      m_purpose(purpose),
      m_deps(std::move(dependencies)),
      m_audio(new AudioLevelMonitor(NativeRecordingInbox::Kind::recording,
                                    {m_deps.inbox, m_deps.backend, m_deps.clock, m_deps.notices}, this)),
      m_road(new RecordingSaveRoad(purpose, m_audio,
                                   {m_deps.account, m_deps.inbox,
                                    m_deps.beginCapture ? m_deps.beginCapture : CaptureClient::starter(m_deps.capture),
                                    m_deps.finalize},
                                   RecordingSaveRoad::Close::always, this))
{
    m_road->onCompleted = std::move(onCompleted);
    m_road->onClose = std::move(onClosed);
    // The recorder keeps this callback, so it holds the road weakly and does nothing once the road
    // is gone.
    QPointer<RecordingSaveRoad> road(m_road);
    m_audio->onLimitReached = [road] {
        if (road)
            road->startSave();
    };
}

InlineRecordingSession::~InlineRecordingSession() = default;

QCoro::Task<> InlineRecordingSession::start()
{
    m_road->noteRecordingStarts();
    Tasks::Guard guard(this);
    co_await guard(m_audio->start());
    // The road can be resolved while the recorder is still starting; the recording is then
    // discarded and its file never reaches the inbox.
    if (m_road->isResolved()) {
        m_audio->discard();
        co_return;
    }
    if (const auto location = m_audio->recordingURL())
        m_deps.inbox->track(*location, m_purpose);
    // Only the exact text "Recording audio." is replaced; any other message is shown unchanged.
    m_road->setStatus(m_audio->message() == u"Recording audio."_s ? u"Saving automatically"_s : m_audio->message());
}
