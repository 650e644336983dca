/*
 * Decides whether a recording event becomes a notice, and drops notices that a later event has
 * made stale. The pause and at-limit events take a run number and start a task that posts only if
 * that number is still current and the application is not active. The automatic-stop notice goes
 * straight to posting, with neither check. Clearing advances the same number, so a waiting task
 * ends without posting.
 */
#include "services/NativeRecordingNotifier.h"

#include "platform/Tasks.h"
#include "services/MacNotifications.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <chrono>

using namespace Qt::StringLiterals;

const QString NativeRecordingNotifier::pausedIdentifier = u"vantoq.native.recording-paused"_s;
const QString NativeRecordingNotifier::limitIdentifier = u"vantoq.native.recording-limit"_s;

NativeRecordingNotifier::NativeRecordingNotifier(Environment environment, QObject *parent)
    : RecordingNotices(parent), m_env(std::move(environment))
{
    // Filled once here, so the pause task can call it without a check; an empty isAppActive is
    // instead handled at each call.
    if (!m_env.sleep)
        m_env.sleep = [](qint64 ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); };
}

bool NativeRecordingNotifier::appIsActive() const
{
    if (m_env.isAppActive)
        return m_env.isAppActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

quint64 NativeRecordingNotifier::schedule()
{
    // A new run cancels the one scheduled before.
    m_pendingRunning = true;
    return ++m_pending;
}

void NativeRecordingNotifier::recordingPaused()
{
    Tasks::launch(pausedSteps(schedule()), this);
}

void NativeRecordingNotifier::recordingAtLimit()
{
    Tasks::launch(atLimitSteps(schedule()), this);
}

QCoro::Task<> NativeRecordingNotifier::pausedSteps(quint64 run)
{
    QPointer<NativeRecordingNotifier> self(this);
    co_await m_env.sleep(pausedDelayMs);
    // The notifier may be destroyed during the wait, so self is tested before any member is read.
    // If run 1 is waiting and clear() moves the number to 2, run 1 wakes, finds 2 != 1 and leaves
    // without touching the flag, which may by then belong to a newer run.
    if (!self || self->m_pending != run)
        co_return;
    m_pendingRunning = false;
    if (appIsActive())
        co_return;
    post(u"Audio paused because of interference"_s,
         u"Another app is playing sound. Open Tovrin and tap Resume to keep recording."_s, pausedIdentifier);
}

QCoro::Task<> NativeRecordingNotifier::atLimitSteps(quint64 run)
{
    if (m_pending != run)
        co_return;
    m_pendingRunning = false;
    if (appIsActive())
        co_return;
    post(u"Recording stopped at 1 h 45 min"_s, u"Open Tovrin and tap Stop to save it."_s, pausedIdentifier);
}

void NativeRecordingNotifier::recordingStoppedAtLimit()
{
    // Not the scheduled task: a clear leaves it alone, and the notice service's own rules
    // decide whether it shows.
    post(u"Recording stopped at 1 hr 45 min"_s, u"Tovrin saves it automatically."_s, limitIdentifier);
}

void NativeRecordingNotifier::clear()
{
    ++m_pending;
    m_pendingRunning = false;
    if (m_env.notices)
        m_env.notices->withdraw(pausedIdentifier);
}

void NativeRecordingNotifier::post(const QString &title, const QString &body, const QString &identifier)
{
    if (!m_env.notices)
        return;
    // The answer is not used: a declined notice is simply not shown.
    Tasks::launch(m_env.notices->post(MacNotifications::Category::Recording, title, body, identifier), this,
                  std::function<void(bool)>([](bool) {}));
}
