/*
 * Turns desktop signals into offers to record a call, and carries those offers out. On each even
 * tick observe() gathers microphone use, window titles, due calendar meetings and the recorder's
 * state, and the detector's answer becomes a notice or clears one. The single m_notice is shared
 * by the countdown, the buttons and the panel, and setNotice() is the one place that changes it.
 * Starting, stopping and calendar loading run as coroutines, so they check after waiting that the
 * monitor, and for the calendar also the account, is still the one they began with.
 */
#include "MeetingMonitor.h"

#include "backend/meetings/MeetingsClient.h"
#include "meetings/detection/MeetingProbes.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"

#include <QTimeZone>

namespace {

const QString kSettingKey = QStringLiteral("meetingAutoRecord");
const QString kIgnoredKey = QStringLiteral("meetingIgnoredApps");

// Stands for "no calendar loaded yet". It lies so far before a present-day clock reading that the
// first interval check finds the reload overdue, and observe() compares with it to see whether
// there is a load to forget.
QDateTime distantPast()
{
    return QDateTime::fromSecsSinceEpoch(-62135596800LL, QTimeZone::utc());
}

// Adapts the desktop recorder to MeetingRecorder. The QPointer turns null when the controller is
// destroyed, and from then on the adapter reports idle, no app and no manifest, and start()
// returns false instead of reaching a dead object.
class ControllerRecorder final : public MeetingRecorder
{
public:
    explicit ControllerRecorder(RecorderController *recorder) : m_recorder(recorder) {}

    Phase phase() const override
    {
        if (!m_recorder)
            return Phase::idle;
        switch (m_recorder->phase()) {
        case RecorderController::Phase::Idle:
            return Phase::idle;
        case RecorderController::Phase::Starting:
            return Phase::starting;
        case RecorderController::Phase::Recording:
            return Phase::recording;
        case RecorderController::Phase::Finishing:
            return Phase::finishing;
        }
        return Phase::idle;
    }
    std::optional<QString> startedForApp() const override
    {
        return m_recorder ? m_recorder->startedForApp() : std::nullopt;
    }
    void clearStartedForApp() override
    {
        if (m_recorder)
            m_recorder->clearStartedForApp();
    }
    std::optional<QString> manifestId() const override
    {
        return m_recorder ? m_recorder->manifestId() : std::nullopt;
    }
    QCoro::Task<bool> start(QString title, AccountProfile owner, QString forApp) override
    {
        if (!m_recorder)
            co_return false;
        // Built outside the co_await: g++ 12 destroys such a conversion's temporary twice.
        std::optional<RecorderController::Owner> recordingOwner = RecorderController::Owner{owner.id, owner.email};
        // The arguments are fixed: online-meeting mode with computer audio on. Only the title, the
        // owner and the app id vary by call.
        QCoro::Task<bool> starting = m_recorder->start(RecordingMode::onlineMeeting, true, title,
                                                       std::move(recordingOwner), forApp);
        co_return co_await std::move(starting);
    }
    QCoro::Task<> stop() override
    {
        if (m_recorder)
            co_await m_recorder->stop();
    }

private:
    QPointer<RecorderController> m_recorder;
};

} // namespace

std::unique_ptr<MeetingRecorder> MeetingRecorder::over(RecorderController *recorder)
{
    return std::make_unique<ControllerRecorder>(recorder);
}

MeetingMonitor::Dependencies MeetingMonitor::over(AppModel &model, MeetingRecorder &recorder, MeetingProbes &probes,
                                                  Defaults &defaults, const Clock &clock)
{
    // The two callbacks may be called after the model has gone, so they hold a QPointer to it.
    // They then answer "signed out" and "no calendar". The recorder, probes, defaults and clock
    // are kept as plain pointers and must outlive the monitor.
    QPointer<AppModel> watched = &model;
    Dependencies deps;
    deps.profile = [watched]() -> std::optional<AccountProfile> {
        return watched ? watched->profile() : std::nullopt;
    };
    deps.recorder = &recorder;
    deps.calendar = [watched]() -> MeetingsClient * { return watched ? watched->calendar() : nullptr; };
    deps.probes = &probes;
    deps.defaults = &defaults;
    deps.clock = &clock;
    return deps;
}

// The recorder and probes must be set, because observe() uses them without a check. A missing
// clock falls back to the shared one, and missing defaults leave the setting at ask with no
// ignored apps, kept in memory only.
MeetingMonitor::MeetingMonitor(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_detector(AutoRecordSetting::ask, {})
    , m_calendarLoadedAt(distantPast())
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (m_deps.defaults) {
        // A stored value that names no known setting, or none stored at all, reads as ask.
        m_setting = AutoRecordSettings::fromRawValue(m_deps.defaults->value(kSettingKey).toString())
                        .value_or(AutoRecordSetting::ask);
        const QStringList ignored = m_deps.defaults->value(kIgnoredKey).toStringList();
        m_ignoredApps = QSet<QString>(ignored.begin(), ignored.end());
    }
    // The detector holds its own copies of both settings. The setters below therefore write to the
    // member and to the detector; updating just one would make the shown setting differ from the
    // one in force.
    m_detector.setting = m_setting;
    m_detector.ignoredApps = m_ignoredApps;
}

MeetingMonitor::~MeetingMonitor() = default;

void MeetingMonitor::start()
{
    if (m_timer)
        return;
    // A QTimer of the main thread also fires while a menu is open or a window is resized.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MeetingMonitor::tick);
    m_timer->start();
}

// The countdown moves before the observation, so a notice raised in this tick keeps its full time.
// One raised with 5 seconds shows 4, 3, 2, 1 on the next four ticks and acts on the fifth.
void MeetingMonitor::tick()
{
    ++m_ticks;
    advanceCountdown();
    if (m_ticks % 2 == 0)
        observe();
}

void MeetingMonitor::setSetting(AutoRecordSetting setting)
{
    m_setting = setting;
    m_detector.setting = setting;
    if (m_deps.defaults)
        m_deps.defaults->setValue(kSettingKey, AutoRecordSettings::rawValue(setting));
    emit settingChanged();
}

void MeetingMonitor::setIgnoredApps(const QSet<QString> &apps)
{
    m_ignoredApps = apps;
    m_detector.ignoredApps = apps;
    if (m_deps.defaults) {
        // A set has no fixed order, so the list is sorted to store the same value for the same
        // apps.
        QStringList list(apps.begin(), apps.end());
        list.sort();
        m_deps.defaults->setValue(kIgnoredKey, list);
    }
    emit ignoredAppsChanged();
}

// Text that names no known setting is ignored: nothing is stored and no signal is sent.
void MeetingMonitor::setSettingText(const QString &raw)
{
    if (auto setting = AutoRecordSettings::fromRawValue(raw))
        setSetting(*setting);
}

QStringList MeetingMonitor::ignoredAppsList() const
{
    QStringList list(m_ignoredApps.begin(), m_ignoredApps.end());
    list.sort();
    return list;
}

void MeetingMonitor::setIgnoredAppsList(const QStringList &apps)
{
    setIgnoredApps(QSet<QString>(apps.begin(), apps.end()));
}

void MeetingMonitor::setNotice(std::optional<MeetingNotice> notice)
{
    // An equal notice is dropped here, so repeating one neither signals nor touches the panel.
    // Each countdown second is a different notice and passes.
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    // Listeners hear of the new notice before the panel is shown, so the window does not appear
    // with the previous text.
    emit noticeChanged();
    if (m_deps.showPanel)
        m_deps.showPanel(m_notice.has_value());
}

void MeetingMonitor::advanceCountdown()
{
    if (!m_notice)
        return;
    // Works on a copy, because record() and setNotice() clear or overwrite m_notice while the
    // candidate and app name passed to them are still needed.
    const MeetingNotice notice = *m_notice;
    switch (notice.kind) {
    // A question has no time limit; it waits for a button, for observe() to withdraw it, or for a
    // recording to start.
    case MeetingNotice::Kind::ask:
        return;
    case MeetingNotice::Kind::startingIn:
        if (notice.seconds <= 1)
            record(notice.candidate);
        else
            setNotice(MeetingNotice::startingIn(notice.candidate, notice.seconds - 1));
        return;
    case MeetingNotice::Kind::endingIn:
        // The countdown may stop only the recording it was raised for. If the user stopped that
        // one and began another, the manifest ids differ and the notice goes away without a stop.
        if (m_deps.recorder->manifestId() != m_endingRecordingID) {
            // The recording changed or ended some other way.
            setNotice(std::nullopt);
        } else if (notice.seconds <= 1) {
            // The notice is cleared before the stop is launched, so later ticks find no countdown
            // and do not launch a second stop.
            setNotice(std::nullopt);
            Tasks::launch(stopRecording(), this);
        } else {
            setNotice(MeetingNotice::endingIn(notice.appName, notice.seconds - 1));
        }
        return;
    }
}

QCoro::Task<> MeetingMonitor::stopRecording()
{
    co_await m_deps.recorder->stop();
}

// Runs in a fixed order: account first, then notices made obsolete by the recorder, then the
// calendar, then the detector. A signed-out user never gets as far as the detector, and an open
// notice is dismissed.
void MeetingMonitor::observe()
{
    const std::optional<AccountProfile> profile = m_deps.profile ? m_deps.profile() : std::nullopt;
    // The calendar list belongs to one account: a sign-out or another account empties it, and the
    // next account's list loads at its first step.
    if (!profile || profile->id != m_calendarOwner) {
        // True only when there is something to forget, so the epoch does not rise at every step
        // while nobody is signed in. Raising it makes a load still under way drop its reply.
        if (!m_calendar.isEmpty() || m_calendarLoadedAt != distantPast() || !m_calendarOwner.isEmpty()) {
            m_calendar.clear();
            m_calendarLoadedAt = distantPast();
            ++m_calendarEpoch;
        }
        m_calendarOwner = profile ? profile->id : QString();
    }
    if (!profile) {
        if (m_notice)
            dismissNotice();
        return;
    }

    MeetingRecorder &recorder = *m_deps.recorder;
    // A recording started by other means answers both the question and the start countdown. An
    // endingIn notice stays, since it belongs to a recording that is running.
    if (recorder.phase() != MeetingRecorder::Phase::idle && m_notice && m_notice->kind == MeetingNotice::Kind::ask)
        dismissNotice();
    if (recorder.phase() != MeetingRecorder::Phase::idle && m_notice && m_notice->kind == MeetingNotice::Kind::startingIn)
        dismissNotice();

    refreshCalendarIfNeeded(*profile);

    MeetingObservation o;
    o.now = m_deps.clock->now();
    o.microphoneApps = m_deps.probes->appsUsingMicrophone();
    // Passed on separately so that the detector can tell "no meeting window" from "titles cannot
    // be read"; meetingWindowApps is empty in both cases.
    o.windowTitlesReadable = m_deps.probes->windowTitlesReadable();
    if (o.windowTitlesReadable) {
        const QHash<QString, QStringList> titles = m_deps.probes->windowTitlesByApp();
        for (const MeetingApp &app : MeetingApps::all()) {
            if (MeetingApps::showsMeeting(app, titles.value(app.id)))
                o.meetingWindowApps.insert(app.id);
        }
    }
    // The first due meeting in the list's order wins when several overlap.
    for (const CalendarMeeting &meeting : std::as_const(m_calendar)) {
        if (meeting.isDue(o.now)) {
            o.calendarMeeting = meeting;
            break;
        }
    }
    // Starting and finishing count as recording too, but the app is named only in the recording
    // phase, so no app is given while a recording is being set up or saved.
    const MeetingRecorder::Phase phase = recorder.phase();
    o.isRecording = phase != MeetingRecorder::Phase::idle;
    if (phase == MeetingRecorder::Phase::recording)
        o.recordingForApp = recorder.startedForApp();

    const MeetingSignal signal = m_detector.observe(o);
    switch (signal.kind) {
    case MeetingSignal::Kind::propose:
        setNotice(signal.candidate->startsAutomatically ? MeetingNotice::startingIn(*signal.candidate, countdownSeconds)
                                                        : MeetingNotice::ask(*signal.candidate));
        break;
    case MeetingSignal::Kind::withdraw:
        setNotice(std::nullopt);
        break;
    case MeetingSignal::Kind::none:
        break;
    case MeetingSignal::Kind::callEnded:
        // Asks the recorder again before acting: the end of a call matters only to a recording
        // that was started for that same app. A recording without an app, or for another one, runs
        // on.
        if (recorder.phase() == MeetingRecorder::Phase::recording && recorder.startedForApp() == signal.app->id) {
            recorder.clearStartedForApp(); // the same call is not reported twice
            // advanceCountdown() compares this id at each tick. Dismissing the notice leaves the
            // recording running, and since its app has been cleared, the end of the call no longer
            // applies to it.
            m_endingRecordingID = recorder.manifestId();
            setNotice(MeetingNotice::endingIn(signal.app->name, savingSeconds));
        }
        break;
    }
}

// Called at every observation but loads at most once per interval. After a load at 12:00:00, a
// step at 12:10:00 is exactly 600,000 ms later and still returns; the step at 12:10:02 loads.
void MeetingMonitor::refreshCalendarIfNeeded(const AccountProfile &profile)
{
    MeetingsClient *client = m_deps.calendar ? m_deps.calendar() : nullptr;
    if (!client)
        return;
    const QDateTime now = m_deps.clock->now();
    if (m_calendarLoadedAt.msecsTo(now) <= calendarReloadSeconds * 1000)
        return;
    // Set first, so a failing load is not tried again for another 600 seconds.
    m_calendarLoadedAt = now;
    Tasks::launch(loadCalendar(client, profile), this);
}

QCoro::Task<> MeetingMonitor::loadCalendar(MeetingsClient *client, AccountProfile profile)
{
    // The epoch is compared rather than the account id, because a user who signs out and in again
    // has the same id. A load begun at epoch 3 is dropped if the sign-out raised the epoch to 4,
    // even when that user is back.
    const quint64 epoch = m_calendarEpoch;
    QPointer<MeetingMonitor> self = this;
    try {
        if (self && epoch == m_calendarEpoch) {
            const QDateTime now = m_deps.clock->now();
            const QList<CalendarMeeting> meetings = co_await client->calendarMeetings(profile.id, now);
            // A reply for an account that has ended meanwhile is dropped.
            if (self && epoch == m_calendarEpoch)
                m_calendar = meetings;
        }
    } catch (...) {
        // The previous list stays; the next attempt comes after the reload interval.
    }
    // Sent for loads that failed or were dropped as well, so it means "finished", not "the list is
    // new".
    if (self)
        emit calendarLoaded();
}

void MeetingMonitor::record(const MeetingCandidate &candidate)
{
    // Tells the detector that its proposal has been answered, as dismissNotice() does; both need
    // this call as well as clearing the notice.
    m_detector.proposalResolved();
    setNotice(std::nullopt);
    const std::optional<AccountProfile> profile = m_deps.profile ? m_deps.profile() : std::nullopt;
    // With nobody signed in the proposal still counts as answered and the notice is gone, but no
    // recording starts.
    if (!profile)
        return;
    Tasks::launch(startRecording(candidate, *profile), this);
}

QCoro::Task<> MeetingMonitor::startRecording(MeetingCandidate candidate, AccountProfile profile)
{
    // The monitor may be destroyed while the recorder starts, so the members used after the wait
    // are read only if self is still set.
    QPointer<MeetingMonitor> self = this;
    const bool started = co_await m_deps.recorder->start(candidate.title, profile, candidate.app.id);
    if (self && !started && onNeedsAttention)
        onNeedsAttention();
}

void MeetingMonitor::recordNotice()
{
    if (m_notice && m_notice->kind == MeetingNotice::Kind::ask)
        record(m_notice->candidate);
}

// Serves the button and observe() alike. For an endingIn notice, clearing it is what cancels the
// stop, as the countdown lives only in the notice.
void MeetingMonitor::dismissNotice()
{
    m_detector.proposalResolved();
    setNotice(std::nullopt);
}

// Any notice other than endingIn, and no notice at all, gives the detection title. noticeVariant()
// returns an empty map before it gets here without a notice.
QString MeetingMonitor::titleText(const std::optional<MeetingNotice> &notice)
{
    if (notice && notice->kind == MeetingNotice::Kind::endingIn)
        return QStringLiteral("Call ended");
    return QStringLiteral("Meeting detected");
}

// For an app named Calls, a question reads "Calls · Standup" when the meeting has the title
// Standup and "In Calls" when it has none. A countdown at 5 reads "Recording in 5s" or "Saving in
// 5s".
QString MeetingMonitor::detailText(const std::optional<MeetingNotice> &notice)
{
    if (!notice)
        return {};
    switch (notice->kind) {
    case MeetingNotice::Kind::ask:
        if (!notice->candidate.title.isEmpty())
            return notice->candidate.app.name + QStringLiteral(" \u00B7 ") + notice->candidate.title;
        return QStringLiteral("In ") + notice->candidate.app.name;
    case MeetingNotice::Kind::startingIn:
        return QStringLiteral("Recording in %1s").arg(notice->seconds);
    case MeetingNotice::Kind::endingIn:
        return QStringLiteral("Saving in %1s").arg(notice->seconds);
    }
    return {};
}

MeetingMonitor::NoticeKind MeetingMonitor::noticeKind() const
{
    if (!m_notice)
        return NoticeKind::NoNotice;
    switch (m_notice->kind) {
    case MeetingNotice::Kind::ask:
        return NoticeKind::Ask;
    case MeetingNotice::Kind::startingIn:
        return NoticeKind::StartingIn;
    case MeetingNotice::Kind::endingIn:
        return NoticeKind::EndingIn;
    }
    return NoticeKind::NoNotice;
}

QVariantMap MeetingMonitor::noticeVariant() const
{
    if (!m_notice)
        return {};
    return {
        {QStringLiteral("title"), titleText(m_notice)},
        {QStringLiteral("detail"), detailText(m_notice)},
    };
}
