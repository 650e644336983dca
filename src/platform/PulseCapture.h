#pragma once

#include "AudioCapture.h"
#include "InputPlacementCheck.h"
#include "PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <memory>
#include <mutex>
#include <optional>

// A capture of one source over a connection of its own. It follows the default it was asked for
// (the output whose monitor it reads, or the default input), and a capture of the default input
// keeps its stream there (InputPlacementCheck).
class PulseCapture final : public AudioCaptureStream, private InputPlacementCheck::Capture
{
public:
    explicit PulseCapture(AudioCaptureOptions options) : m_options(std::move(options)) {}
    ~PulseCapture() override { stop(); }

    void start() override;
    void stop() override;
    QString sourceName() const override;

private:
    AudioCaptureOptions m_options;
    std::unique_ptr<PulseConnection> m_conn;
    std::unique_ptr<InputPlacementCheck> m_check;
    pa_stream *m_stream = nullptr;
    QString m_defaultSink;
    QString m_defaultSource;
    mutable std::mutex m_nameMutex;
    QString m_source;
    bool m_stopping = false;
    bool m_resolving = false; // connect_locked() reads the defaults itself
    bool m_failedReported = false;
    double m_readyAt = 0; // host seconds when the stream last became ready

    // The stream's sample spec, read at its first buffer and again after a move: asking for it
    // costs a system call (the library checks the process id on every call).
    pa_sample_spec m_spec{};
    bool m_specKnown = false;

    // Timestamps: a running count of frames from an anchor on the monotonic clock.
    bool m_anchored = false;
    double m_anchor = 0;
    qint64 m_framesSinceAnchor = 0;
    // Audio found missing since the anchor, in seconds, and the lowest bound of the stretch of
    // audio being looked at, when it began (host seconds) and its frames (see onRead).
    double m_missingSinceAnchor = 0;
    double m_stretchLowest = 0;
    double m_stretchBegan = 0;
    qint64 m_stretchFrames = 0;

    struct FollowRequest;
    struct MoveBack;

    std::optional<AudioError> connect_locked();
    std::optional<AudioError> connectOnce_locked();
    bool isOnAskedSource_locked() const;
    bool sourceExists(const QString &name);
    pa_sample_spec requestedSpec() const;
    bool connectStream_locked(const QString &source, QString *problem, bool waitReady);
    void dropStream_locked();
    // Counts and logs audio the stream did not deliver.
    void noteMissing_locked(double seconds);
    void setSourceName(const QString &source);
    void report(AudioEvent event, const QString &detail);
    void defaultsAre_locked(const QString &sink, const QString &source);
    void keepOnMonitor_locked();
    void refollow_locked();

    static void onContextState(pa_context *c, void *user);
    static void onStreamState(pa_stream *s, void *user);
    static void follow(PulseCapture *self, const QString &sink, bool afterFailure);
    static void onFollowSink(pa_context *, const pa_sink_info *info, int eol, void *user);
    static void onRead(pa_stream *s, size_t, void *user);
    static void onOverflow(pa_stream *s, void *user);
    static void onMoved(pa_stream *s, void *user);
    static void onMoveBackSource(pa_context *c, const pa_source_info *info, int eol, void *user);
    static void onMovedBack(pa_context *, int success, void *user);
    static void onSubscribe(pa_context *c, pa_subscription_event_type_t type, uint32_t index, void *user);
    static void onServerInfo(pa_context *, const pa_server_info *info, void *user);

    // What the placement check reads and tells, with the loop locked.
    pa_stream *stream() const override { return m_stream; }
    double streamReadyAt() const override { return m_readyAt; }
    void recordsFrom(const QString &source) override { setSourceName(source); }
    void movedTo(const QString &source) override;
    void deviceChanged(const QString &source) override { report(AudioEvent::DeviceChanged, source); }
    void recordsMonitor(bool monitor, const QString &source) override;
};
