/*
 * Keeps a signed-in account's data current by holding a listening connection open and reconnecting
 * when it ends. Starting a run creates a cancellation object that the connection, the waits and a
 * periodic side loop all watch; stopping cancels it. Events from the connection are turned into
 * hook calls, store reloads or notices. A run's cursor and failure count are shared between the
 * loop and its callbacks, and a recovery after a failure triggers a full reload once the
 * connection reports ready.
 */
#include "app/shell/LiveAccountChannel.h"

#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "platform/Tasks.h"
#include "backend/notifications/NotificationsClient.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "backend/sessions/SessionsClient.h"

#include <QCoroTimer>
#include <QTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Waits the given time, or less when cancelled. A null cancellation here means an uninterruptible
// wait, whereas cancelled() below reads null as already cancelled.
QCoro::Task<> timerSleep(double seconds, QPointer<NativeCancellation> cancellation)
{
    // A cancellation made earlier will not signal again, so it has to be checked before
    // connecting.
    if (cancellation && cancellation->isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    // Restarting at zero lets the await below finish on the next pass of the event loop. The timer
    // is the connection's context, so the lambda cannot run after the timer is gone.
    if (cancellation)
        QObject::connect(cancellation, &NativeCancellation::cancelled, &timer, [&timer] { timer.start(0); });
    timer.start(std::chrono::milliseconds(qint64(seconds * 1000)));
    co_await qCoro(timer).waitForTimeout();
}

// The pointer turns null when the cancellation object is deleted, and a loop must end then too.
bool cancelled(const QPointer<NativeCancellation> &cancellation)
{
    return !cancellation || cancellation->isCancelled();
}

} // namespace

// The state of one run; it starts afresh with every run.
struct LiveAccountChannel::Run
{
    // Highest stamp received so far, handed to the next connection as its starting point.
    qint64 cursor = 0;
    int failures = 0;   // consecutive failed connections; only "ready" resets it
    // Set by a failed connection and cleared by "ready"; while set, new connections are opened as
    // fresh.
    bool recovering = false;
};

LiveAccountChannel::LiveAccountChannel(AccountSession &account, NativeSessionStore &sessions, ProjectCloudStore &projects,
                                       NotificationCenter &notices, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_sessions(sessions)
    , m_projects(projects)
    , m_notices(notices)
    , m_hooks(std::move(hooks))
{
    // Hooks supplied by the caller win; only the empty ones get the real client and timer.
    if (!m_hooks.listen) {
        const NotificationsClient client(&account);
        m_hooks.listen = [client](qint64 since, bool fresh, TovrinNativeCaptureAPI::LiveStampHandler onStamp,
                                  TovrinNativeCaptureAPI::AccountEventHandler onEvent,
                                  QPointer<NativeCancellation> cancellation) {
            return client.listenToAccountChanges(since, fresh, std::move(onStamp), std::move(onEvent), cancellation);
        };
    }
    if (!m_hooks.sleep)
        m_hooks.sleep = &timerSleep;
}

LiveAccountChannel::~LiveAccountChannel()
{
    stop();
}

// Grows by 5 seconds per failure up to a minute: 1 gives 5, 3 gives 15, and 12 or more gives 60.
double LiveAccountChannel::backoffSeconds(int failures)
{
    return std::min(5.0 * failures, 60.0);
}

void LiveAccountChannel::start()
{
    stop();
    auto *cancellation = new NativeCancellation(this);
    // Set before the launch, so a run that ends at once still finds itself current in the
    // completion below.
    m_current = cancellation;
    emit runningChanged();
    Tasks::launch(keepSharesLive(cancellation), this, [this, cancellation = QPointer(cancellation)] {
        // After a restart the current run is a newer one, and the old run's end must not clear it.
        if (m_current == cancellation) {
            m_current = nullptr;
            emit runningChanged();
        }
        if (cancellation)
            cancellation->deleteLater();
    });
}

void LiveAccountChannel::stop()
{
    if (!m_current)
        return;
    QPointer<NativeCancellation> ending = m_current;
    // Cleared before cancelling, so the ending run's completion no longer matches and does not
    // emit a second change.
    m_current = nullptr;
    ending->cancel();
    emit runningChanged();
}

void LiveAccountChannel::follow(const QString &profileId)
{
    if (profileId.isEmpty()) {
        m_followed.clear();
        stop();
        return;
    }
    // The same profile is left alone only while its run is alive; if that run has ended, it is
    // started again.
    if (profileId == m_followed && isRunning())
        return;
    m_followed = profileId;
    start();
}

QCoro::Task<> LiveAccountChannel::step(const std::function<QCoro::Task<>()> &hook)
{
    // A store's failure is its own to show; the channel goes on.
    if (hook)
        co_await Tasks::attempt(hook());
}

QCoro::Task<> LiveAccountChannel::keepSharesLive(QPointer<NativeCancellation> cancellation)
{
    if (m_account.userId().isEmpty() || cancelled(cancellation))
        co_return;
    Tasks::Guard guard(this);

    // The side task ends with the loop, however the loop ends.
    auto *side = new NativeCancellation(this);
    // Passes a stop on immediately, so the side loop's wait ends without waiting for the
    // connection to return.
    connect(cancellation, &NativeCancellation::cancelled, side, &NativeCancellation::cancel);
    Tasks::launch(seenLoop(side), this, [side = QPointer(side)] {
        if (side)
            side->deleteLater();
    });
    // A destructor covers the normal exit as well as an exception leaving the loop.
    struct EndSide
    {
        QPointer<NativeCancellation> side;
        ~EndSide()
        {
            if (side)
                side->cancel();
        }
    } endSide{side};

    auto run = std::make_shared<Run>();
    while (!cancelled(cancellation)) {
        bool reconnect = false;
        try {
            // Callbacks made before the await: GCC 12 mishandles lambda temporaries inside one.
            TovrinNativeCaptureAPI::LiveStampHandler onStamp = [run](qint64 at) {
                // The maximum keeps a late, older stamp from moving the cursor back: 120 followed
                // by 110 stays 120.
                run->cursor = std::max(run->cursor, at);
            };
            TovrinNativeCaptureAPI::AccountEventHandler onEvent = [this, run](QString type) {
                return handle(std::move(type), run);
            };
            QCoro::Task<bool> connection =
                m_hooks.listen(run->cursor, run->recovering, std::move(onStamp), std::move(onEvent), cancellation);
            reconnect = co_await guard(std::move(connection));
        } catch (const Tasks::ObjectGone &) {
            // Has to be caught ahead of the catch-all, which would otherwise swallow it and let
            // the loop go on using this object's members.
            throw;
        } catch (...) {
            reconnect = false;
        }
        // A true result reconnects at once, with no wait and no failure counted.
        if (reconnect)
            continue;
        // A connection ended by stop() is not a failure, so leave before counting it.
        if (cancelled(cancellation))
            break;
        ++run->failures;
        run->recovering = true;
        co_await guard(m_hooks.sleep(backoffSeconds(run->failures), cancellation));
    }
}

// Syncs first and then waits 30 seconds, independently of whether the main connection is up.
QCoro::Task<> LiveAccountChannel::seenLoop(QPointer<NativeCancellation> cancellation)
{
    Tasks::Guard guard(this);
    while (!cancelled(cancellation)) {
        co_await guard(step(m_hooks.syncSeen));
        if (cancelled(cancellation))
            break;
        co_await guard(m_hooks.sleep(30, cancellation));
    }
}

// Parameters are taken by value because the coroutine can suspend and must own them; a type not
// listed here is ignored.
QCoro::Task<> LiveAccountChannel::handle(QString type, std::shared_ptr<Run> run)
{
    Tasks::Guard guard(this);
    if (type == u"ready"_s) {
        co_await guard(step(m_hooks.syncSeen));
        co_await guard(step(m_hooks.syncPins));
        co_await guard(step(m_hooks.loadInbox));
        // Failures in the three steps above are absorbed by step(), so they do not prevent this
        // reset.
        run->failures = 0;
        // False on a run's first connection, so that one skips the reload. A connection lost
        // before "ready" leaves the flag set for the next one.
        if (run->recovering) {
            run->recovering = false;
            co_await guard(reloadWithCurrentToken());
        }
    } else if (type == u"session-seen"_s) {
        co_await guard(step(m_hooks.syncSeen));
    } else if (type == u"pins"_s) {
        co_await guard(step(m_hooks.syncPins));
    } else if (type == u"changed"_s) {
        co_await guard(reloadWithCurrentToken());
    } else if (type == u"handoffs"_s) {
        emit m_notices.tovrinAsksChanged();
    } else if (type == u"meetings"_s) {
        emit m_notices.tovrinMeetingsChanged();
    } else if (type == u"notifications"_s) {
        co_await guard(step(m_hooks.loadInbox));
    }
}

QCoro::Task<> LiveAccountChannel::reloadWithCurrentToken()
{
    // The token of the moment, not the one the stream opened with: a stream can outlive its
    // access token, and an expired one would reload nothing until the next reconnect.
    // The renewal when due leaves the account holding the token the reloads then take.
    Tasks::Guard guard(this);
    const SessionsClient sessions(&m_account);
    const auto held = co_await guard(Tasks::attempt(sessions.hasCurrentToken()));
    if (!held || !*held.value)
        co_return; // no session left: the next connection fails and recovers with a fresh start
    co_await guard(accountChanged());
}

// Each reload is attempted separately, so a failed session reload does not hold back the projects,
// and the notice goes out either way.
QCoro::Task<> LiveAccountChannel::accountChanged()
{
    Tasks::Guard guard(this);
    const ProjectsClient client(&m_account);
    co_await guard(Tasks::attempt(client.reloadSessions(m_sessions, true)));
    co_await guard(Tasks::attempt(client.reload(m_projects, true)));
    emit m_notices.tovrinAccountChanged();
    // Runs after the project reload because the hook is given the store's project list as it
    // stands then.
    if (m_hooks.refreshClasses)
        co_await guard(Tasks::attempt(m_hooks.refreshClasses(m_projects.projects())));
}
