#pragma once

#include "FreshDefault.h"

#include <QList>
#include <QString>

#include <pulse/pulseaudio.h>

#include <memory>
#include <mutex>

class PulseConnection;

// Where the server has the stream of a capture of the default input. A server may place a stream
// on a fallback before the asked source exists, or change its default, and say nothing: the
// check asks, moves a stream that sits away from the default input to it, and tells when the
// stream has recorded a monitor for longer than a moment. Everything but detach() runs with the
// connection's loop locked.
class InputPlacementCheck
{
public:
    // What the check reads of the capture it serves and tells it.
    class Capture
    {
    public:
        // The capture's stream; null between two.
        virtual pa_stream *stream() const = 0;
        // Host seconds when the stream last became ready.
        virtual double streamReadyAt() const = 0;
        // The server feeds the stream from this source.
        virtual void recordsFrom(const QString &source) = 0;
        // The check moved the stream to this default input, and follows it from now on.
        virtual void movedTo(const QString &source) = 0;
        // The capture is to be connected again, to this input.
        virtual void deviceChanged(const QString &source) = 0;
        // The stream has recorded a monitor for a while, or records an input again.
        virtual void recordsMonitor(bool monitor, const QString &source) = 0;

    protected:
        ~Capture() = default;
    };

    InputPlacementCheck(PulseConnection &connection, Capture &capture);
    ~InputPlacementCheck();
    InputPlacementCheck(const InputPlacementCheck &) = delete;
    InputPlacementCheck &operator=(const InputPlacementCheck &) = delete;

    // Once the stream is up: checks begin.
    void start_locked();
    // Checks end; no callback of the capture runs after this.
    void stop_locked();
    // Without the loop's lock, before stop_locked(): an answer of a new connection still on its
    // way is dropped.
    void detach();

    // News that may move the stream or the default: check shortly, and often for a while.
    void soon_locked();
    // The user moved the stream to this input (a volume control) while that default input was
    // set: it stands until the default changes.
    void userChose_locked(const QString &source, const QString &defaultSource);

    // Checks made so far: full ones (the default input, the stream's source and the list of
    // sources) and quick ones (the stream's source and the default input's own record).
    struct Counts
    {
        int full = 0;
        int quick = 0;
    };
    Counts counts_locked() const { return m_counts; }

private:
    struct SourceInfo
    {
        uint32_t index = PA_INVALID_INDEX;
        QString name;
        bool isMonitor = false;
    };
    // Asking a new connection for the default input, off the loop's thread.
    struct FreshLink
    {
        std::mutex mutex;
        InputPlacementCheck *check = nullptr; // null once detached
    };

    PulseConnection &m_conn;
    Capture &m_capture;
    bool m_stopped = false;
    pa_time_event *m_timer = nullptr;
    bool m_checking = false;      // a check's queries are under way
    bool m_quick = false;         // that check is a quick one
    Counts m_counts;
    int m_unanswered = 0;         // of its queries
    bool m_checkFailed = false;   // one of them found no answer
    bool m_soon = false;          // news arrived; the timer is set to check shortly
    double m_fastUntil = 0;       // host seconds until which checks run at the fast rate
    pa_stream *m_checkStream = nullptr;
    QString m_checkDefault;
    uint32_t m_checkSourceIndex = PA_INVALID_INDEX;
    QList<SourceInfo> m_checkSources;
    // The default input the stream was last found on, while that holds: an input, not a monitor,
    // not one the user chose. A quick check confirms it; anything else takes a full check.
    QString m_placedDefault;
    pa_stream *m_placedStream = nullptr;
    int m_movesMade = 0;          // moves asked for since the stream was last on the default input
    double m_movedAt = 0;         // host seconds of the last move asked for
    double m_monitorSince = 0;    // host seconds since the stream is on a monitor; 0: it is not
    bool m_monitorReported = false;
    // An input the user moved the stream to stands while the default input is the one they
    // moved it away from.
    QString m_userSource;
    QString m_userDefault;
    std::shared_ptr<FreshLink> m_freshLink;
    bool m_freshPending = false;
    QString m_freshAskedFor;      // this connection's default input when the question went
    QString m_freshAgreed;        // the default input both connections were told
    double m_freshValidUntil = 0;
    double m_freshBackoff = 1.0;

    void schedule_locked();
    bool stillValid_locked() const;
    void endCheck_locked();
    void answered_locked();
    void askFresh_locked();
    void freshAnswer_locked(const FreshDefault &answer);
    void checkedWhere_locked();
    void ask_locked(pa_stream *stream, bool quick);
    bool quickConfirms_locked() const;

    static void onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user);
    static void onServer(pa_context *c, const pa_server_info *info, void *user);
    static void onOutput(pa_context *c, const pa_source_output_info *info, int eol, void *user);
    static void onSource(pa_context *, const pa_source_info *info, int eol, void *user);
    static void onDefaultSource(pa_context *c, const pa_source_info *info, int eol, void *user);
};
