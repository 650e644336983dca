#include "InputPlacementCheck.h"

#include "AudioCapture.h"
#include "PulseConnection.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// It checks every 250 ms after it starts and after any news of sources, streams or defaults,
// until stream and default have agreed for 2 s, and once a second after that.
constexpr pa_usec_t fastCheckUs = 250'000;
constexpr pa_usec_t slowCheckUs = 1'000'000;
constexpr pa_usec_t soonCheckUs = 50'000;
constexpr double settleSeconds = 2.0;
// A stream on a monitor for this long is reported: it records the computer's own sound.
constexpr double monitorGraceSeconds = 2.0;
// PipeWire's PulseAudio service at times answers a move and leaves the stream where it is: after
// this many moves that did not take, the capture is told of a change of device, so that it
// connects a new stream to the default input.
constexpr int movesBeforeReconnect = 2;
// For a second after a move, PipeWire's PulseAudio service tells the stream is where it was moved
// to, whether it went there or not: only a check after that shows that a move took.
constexpr double moveClaimSeconds = 1.5;
// PipeWire's PulseAudio service can go on telling one connection an old default input (the
// fallback monitor it had while the devices came up) while every new connection is told the
// input that came up since. Where a monitor is involved, the check asks a new connection
// before it believes its own: every check for this long after the stream started, then less
// and less often.
constexpr double freshEarlySeconds = 10.0;
constexpr double freshEarlyValidSeconds = 0.5;
constexpr double freshLongestValidSeconds = 30.0;

} // namespace

InputPlacementCheck::InputPlacementCheck(PulseConnection &connection, Capture &capture)
    : m_conn(connection), m_capture(capture), m_freshLink(std::make_shared<FreshLink>())
{
    m_freshLink->check = this;
}

InputPlacementCheck::~InputPlacementCheck()
{
    detach();
}

void InputPlacementCheck::start_locked()
{
    m_fastUntil = audioHostSeconds() + settleSeconds;
    m_timer = pa_context_rttime_new(m_conn.context, pa_rtclock_now() + soonCheckUs,
                                    &InputPlacementCheck::onTimer, this);
}

void InputPlacementCheck::stop_locked()
{
    m_stopped = true;
    if (m_timer)
        pa_threaded_mainloop_get_api(m_conn.loop)->time_free(m_timer);
    m_timer = nullptr;
    m_checking = false;
    m_soon = false;
    m_checkStream = nullptr;
    m_freshPending = false;
}

void InputPlacementCheck::detach()
{
    // Before the loop's lock: a thread with an answer holds this, then takes that.
    std::lock_guard guard(m_freshLink->mutex);
    m_freshLink->check = nullptr;
}

void InputPlacementCheck::userChose_locked(const QString &source, const QString &defaultSource)
{
    m_userSource = source;
    m_userDefault = defaultSource;
}

// With the loop locked: asks a new connection for the default input, unless a question is under
// way; the answer comes to freshAnswer_locked.
void InputPlacementCheck::askFresh_locked()
{
    if (m_freshPending || m_stopped)
        return;
    m_freshPending = true;
    m_freshAskedFor = m_checkDefault;
    try {
        std::thread([link = m_freshLink] {
            const FreshDefault answer = FreshDefault::ask();
            std::lock_guard guard(link->mutex);
            if (!link->check)
                return;
            PulseConnection::Locker lock(link->check->m_conn.loop);
            link->check->freshAnswer_locked(answer);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to ask with: the next check asks again.
        m_freshPending = false;
    }
}

// With the loop locked: a new connection's answer. One told another input than this connection,
// of a source that exists, means this connection is behind the server: the capture is told of a
// change of device, and connects a new stream over a new connection.
void InputPlacementCheck::freshAnswer_locked(const FreshDefault &answer)
{
    m_freshPending = false;
    if (m_stopped || !m_capture.stream() || !answer.ok)
        return;
    const double now = audioHostSeconds();
    if (answer.exists && answer.name != m_freshAskedFor) {
        bool listed = false;
        for (const SourceInfo &source : std::as_const(m_checkSources))
            listed = listed || source.name == answer.name;
        qCDebug(audioLog) << "this connection is told the default input is" << m_freshAskedFor
                          << "and a new connection" << answer.name << (answer.isMonitor ? "(a monitor)" : "")
                          << "; this connection" << (listed ? "lists" : "does not list") << answer.name
                          << "; for" << audioHostSeconds() - m_capture.streamReadyAt()
                          << "s on its stream: connecting again";
        m_freshAgreed.clear();
        m_capture.deviceChanged(answer.name);
        return;
    }
    m_freshAgreed = m_freshAskedFor;
    if (now - m_capture.streamReadyAt() < freshEarlySeconds) {
        m_freshValidUntil = now + freshEarlyValidSeconds;
    } else {
        m_freshValidUntil = now + m_freshBackoff;
        m_freshBackoff = std::min(m_freshBackoff * 2, freshLongestValidSeconds);
    }
    soon_locked();
}

void InputPlacementCheck::soon_locked()
{
    if (!m_timer || m_stopped)
        return;
    m_fastUntil = audioHostSeconds() + settleSeconds;
    if (m_soon)
        return;
    m_soon = true;
    pa_context_rttime_restart(m_conn.context, m_timer, pa_rtclock_now() + soonCheckUs);
}

void InputPlacementCheck::schedule_locked()
{
    if (!m_timer || m_stopped || m_soon)
        return;
    const pa_usec_t after = audioHostSeconds() < m_fastUntil ? fastCheckUs : slowCheckUs;
    pa_context_rttime_restart(m_conn.context, m_timer, pa_rtclock_now() + after);
}

bool InputPlacementCheck::stillValid_locked() const
{
    return !m_stopped && m_capture.stream() && m_capture.stream() == m_checkStream;
}

void InputPlacementCheck::endCheck_locked()
{
    m_checking = false;
    m_checkStream = nullptr;
    schedule_locked();
}

// A full check asks three things at once: the server's default input, the source the server
// feeds the stream from, and the list of sources (names, and which are monitors). Asked together,
// their answers mostly come in one wake-up of the loop instead of one each. Once the stream has
// sat on the default input for a while, a quick check asks two: the stream's source, and the
// record of the default input (by the server's own name for it, "@DEFAULT_SOURCE@"), which
// together say whether it is still there. Whatever else they find (another source, another
// default, a monitor, no answer) is looked at again at once by a full check.
void InputPlacementCheck::onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user)
{
    auto *self = static_cast<InputPlacementCheck *>(user);
    self->m_soon = false;
    if (self->m_stopped || self->m_checking)
        return;
    pa_stream *stream = self->m_capture.stream();
    if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY) {
        self->schedule_locked();
        return;
    }
    const double now = audioHostSeconds();
    const bool quick = stream == self->m_placedStream && !self->m_placedDefault.isEmpty() && now >= self->m_fastUntil
                       && self->m_userSource.isEmpty() && now - self->m_movedAt >= moveClaimSeconds;
    self->ask_locked(stream, quick);
}

void InputPlacementCheck::ask_locked(pa_stream *stream, bool quick)
{
    m_checking = true;
    m_quick = quick;
    ++(quick ? m_counts.quick : m_counts.full);
    m_checkStream = stream;
    m_checkFailed = false;
    m_checkDefault.clear();
    m_checkSourceIndex = PA_INVALID_INDEX;
    m_checkSources.clear();
    pa_context *c = m_conn.context;
    pa_operation *ops[3] = {
        pa_context_get_source_output_info(c, pa_stream_get_index(stream), &InputPlacementCheck::onOutput, this),
        quick ? pa_context_get_source_info_by_name(c, "@DEFAULT_SOURCE@", &InputPlacementCheck::onDefaultSource, this)
              : pa_context_get_server_info(c, &InputPlacementCheck::onServer, this),
        quick ? nullptr : pa_context_get_source_info_list(c, &InputPlacementCheck::onSource, this),
    };
    // One more than the questions under way until all are asked, so that no answer ends the check
    // before then.
    m_unanswered = 1;
    for (size_t i = 0; i < (quick ? 2 : 3); ++i) {
        if (ops[i]) {
            ++m_unanswered;
            pa_operation_unref(ops[i]);
        } else {
            m_checkFailed = true;
        }
    }
    answered_locked();
}

void InputPlacementCheck::onServer(pa_context *, const pa_server_info *info, void *user)
{
    auto *self = static_cast<InputPlacementCheck *>(user);
    if (info)
        self->m_checkDefault = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
    else
        self->m_checkFailed = true;
    self->answered_locked();
}

void InputPlacementCheck::onOutput(pa_context *, const pa_source_output_info *info, int eol, void *user)
{
    auto *self = static_cast<InputPlacementCheck *>(user);
    if (eol == 0) {
        if (info)
            self->m_checkSourceIndex = info->source;
        return;
    }
    if (eol < 0)
        self->m_checkFailed = true;
    self->answered_locked();
}

void InputPlacementCheck::onDefaultSource(pa_context *c, const pa_source_info *info, int eol, void *user)
{
    if (eol == 0 && info)
        static_cast<InputPlacementCheck *>(user)->m_checkDefault = QString::fromUtf8(info->name);
    onSource(c, info, eol, user);
}

void InputPlacementCheck::onSource(pa_context *, const pa_source_info *info, int eol, void *user)
{
    auto *self = static_cast<InputPlacementCheck *>(user);
    if (eol == 0) {
        if (info)
            self->m_checkSources.append({info->index, QString::fromUtf8(info->name),
                                         info->monitor_of_sink != PA_INVALID_INDEX});
        return;
    }
    if (eol < 0)
        self->m_checkFailed = true;
    self->answered_locked();
}

// With the loop locked: one of a check's questions is answered; after the last, the check acts on
// what it found, when every answer came and the stream is still the one it asked about. A quick
// check acts only on what confirms the stream's place; otherwise a full check follows at once.
void InputPlacementCheck::answered_locked()
{
    if (--m_unanswered > 0)
        return;
    const bool valid = !m_checkFailed && stillValid_locked();
    if (m_quick && valid && !quickConfirms_locked()) {
        qCDebug(audioLog) << "quick check: microphone stream on" << m_checkSourceIndex << "default" << m_checkDefault
                          << "; checking in full";
        ask_locked(m_checkStream, false);
        return;
    }
    if (valid)
        checkedWhere_locked();
    endCheck_locked();
}

// With the loop locked, at the end of a quick check: the stream is on the default input it was
// last found on, and that is still an input.
bool InputPlacementCheck::quickConfirms_locked() const
{
    if (m_checkSources.size() != 1)
        return false;
    const SourceInfo &source = m_checkSources.front();
    return source.index == m_checkSourceIndex && !source.isMonitor && source.name == m_placedDefault;
}

// With the loop locked: what a check found. A stream away from the default input is moved to it
// (unless it is on the input the user chose); one on a monitor for a while is reported.
void InputPlacementCheck::checkedWhere_locked()
{
    const double now = audioHostSeconds();
    const SourceInfo *current = nullptr;
    const SourceInfo *wanted = nullptr;
    for (const SourceInfo &source : std::as_const(m_checkSources)) {
        if (source.index == m_checkSourceIndex)
            current = &source;
        if (source.name == m_checkDefault)
            wanted = &source;
    }
    if (!current || !wanted || wanted->index != current->index)
        qCDebug(audioLog) << "check: microphone stream" << pa_stream_get_index(m_capture.stream()) << "on" << m_checkSourceIndex
                          << (current ? current->name : QString()) << "default" << m_checkDefault
                          << "wanted" << (wanted ? wanted->name : QString()) << "moves" << m_movesMade
                          << "user" << m_userSource;
    if (!current) {
        // Not linked to a source (yet): the server is still placing it.
        m_fastUntil = now + settleSeconds;
        return;
    }
    m_capture.recordsFrom(current->name);
    if (!m_userSource.isEmpty()
        && (current->name != m_userSource || current->isMonitor || m_checkDefault != m_userDefault)) {
        m_userSource.clear();
        m_userDefault.clear();
    }
    const bool placed = !m_userSource.isEmpty() || (wanted && wanted->index == current->index);
    const bool onDefaultInput = m_userSource.isEmpty() && placed && !wanted->isMonitor;
    m_placedDefault = onDefaultInput ? wanted->name : QString();
    m_placedStream = onDefaultInput ? m_capture.stream() : nullptr;
    // A monitor as the stream's source or as this connection's default input is believed only
    // once a new connection is told the same default.
    bool confirmed = true;
    if (m_userSource.isEmpty() && (current->isMonitor || !wanted || wanted->isMonitor)) {
        confirmed = m_freshAgreed == m_checkDefault && now < m_freshValidUntil;
        if (!confirmed)
            askFresh_locked();
    } else {
        m_freshBackoff = 1.0;
    }
    if (placed && now - m_movedAt >= moveClaimSeconds)
        m_movesMade = 0;
    if (!placed && wanted && wanted->isMonitor && !confirmed) {
        // Moved onto the monitor once the answer agrees.
        m_fastUntil = now + settleSeconds;
    } else if (!placed) {
        m_fastUntil = now + settleSeconds;
        if (wanted && ++m_movesMade == movesBeforeReconnect) {
            qCDebug(audioLog) << "moves did not take: reconnecting";
            m_capture.deviceChanged(wanted->name);
        }
        if (wanted) {
            // The default is followed here, so news of it asks for no new connection.
            m_capture.movedTo(wanted->name);
            m_movedAt = now;
            pa_operation *op = pa_context_move_source_output_by_index(
                m_conn.context, pa_stream_get_index(m_capture.stream()), wanted->index,
                [](pa_context *c, int ok, void *) {
                    if (!ok)
                        qCDebug(audioLog) << "move refused:" << pa_strerror(pa_context_errno(c));
                },
                nullptr);
            if (op)
                pa_operation_unref(op);
        }
    }
    if (current->isMonitor) {
        if (m_monitorSince == 0)
            m_monitorSince = now;
        if (!m_monitorReported && now - m_monitorSince >= monitorGraceSeconds) {
            m_monitorReported = true;
            m_capture.recordsMonitor(true, current->name);
        }
    } else {
        m_monitorSince = 0;
        if (m_monitorReported) {
            m_monitorReported = false;
            m_capture.recordsMonitor(false, current->name);
        }
    }
}
