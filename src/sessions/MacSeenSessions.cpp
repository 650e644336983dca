/*
 * Keeps the ids of opened sessions per account in the local settings and exchanges them with the
 * backend. track() loads the state of an account, markSeen() adds an id, stores it and launches
 * sync(), which merges the backend's list in and uploads the ids that were only local. m_account
 * names the account m_seenIDs belongs to, and sync() rechecks the account between requests so that
 * one user's ids are not mixed into another's.
 */
#include "sessions/MacSeenSessions.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QScopeGuard>

MacSeenSessions::MacSeenSessions(AccountSession &account, Defaults &defaults, Clock &clock, QObject *parent)
    : QObject(parent), m_session(account), m_client(&account), m_defaults(defaults), m_clock(clock)
{
}

void MacSeenSessions::track(const QString &account)
{
    // A repeated call for the same account does nothing and emits nothing, so markSeen() and
    // sync() can call this first each time.
    if (account == m_account)
        return;
    m_account = account;
    m_seenIDs.clear();
    m_since.reset();
    if (!account.isEmpty()) {
        const QStringList stored = m_defaults.value(seenKeyPrefix + account).toStringList();
        m_seenIDs = QSet<QString>(stored.cbegin(), stored.cend());
        const QString sinceKey = sinceKeyPrefix + account;
        // Written once: everything older than the first tracking counts as already known.
        if (!m_defaults.contains(sinceKey))
            m_defaults.setValue(sinceKey, double(m_clock.now().toMSecsSinceEpoch()) / 1000.0);
        // The settings hold seconds as a double: 1500 ms is stored as 1.5 and read back as 1500.
        m_since = QDateTime::fromMSecsSinceEpoch(qint64(m_defaults.value(sinceKey).toDouble() * 1000.0), QTimeZone::utc());
    }
    emit seenChanged();
}

bool MacSeenSessions::isNew(const QString &id, const std::optional<QDateTime> &arrived) const
{
    // Without a starting point or an arrival time nothing is new. The comparison below is strict,
    // so an arrival at exactly m_since counts as known.
    if (!m_since || !arrived)
        return false;
    return *arrived > *m_since && !m_seenIDs.contains(id);
}

void MacSeenSessions::storeSeen(const QString &account)
{
    m_defaults.setValue(seenKeyPrefix + account, QStringList(m_seenIDs.cbegin(), m_seenIDs.cend()));
}

void MacSeenSessions::markSeen(const QString &id)
{
    track(m_session.userId());
    if (m_account.isEmpty() || id.isEmpty() || m_seenIDs.contains(id))
        return;
    m_seenIDs.insert(id);
    storeSeen(m_account);
    emit seenChanged();
    Tasks::launch(sync(), this);
}

bool MacSeenSessions::stillFor(const QString &account) const
{
    return m_session.userId() == account && m_account == account;
}

QCoro::Task<> MacSeenSessions::sync()
{
    Tasks::Guard guard(this);
    track(m_session.userId());
    const QString account = m_account;
    if (account.isEmpty())
        co_return;
    // The running pass may already have collected its ids, so the request is only noted and the
    // loop below goes round once more.
    if (m_syncing) {
        m_syncAgain = true;
        co_return;
    }
    m_syncing = true;
    m_syncAgain = false;
    // Runs on every exit from here on, including exceptions. The object may already be destroyed
    // by then, hence the QPointer test before any member is touched.
    auto ended = qScopeGuard([this, account, alive = QPointer<QObject>(this)] {
        if (!alive)
            return;
        m_syncing = false;
        // The account changed under the run: the new account gets a run of its own.
        if (m_session.userId() != account)
            Tasks::launch(sync(), this);
        emit syncEnded();
    });

    for (;;) {
        try {
            co_await guard(m_client.renewIfDue());
        } catch (const Tasks::ObjectGone &) {
            throw;
        } catch (...) {
            co_return;
        }
        if (m_session.userId() != account)
            co_return;
        QStringList backend;
        try {
            backend = co_await guard(m_client.seenSessions());
        } catch (const Tasks::ObjectGone &) {
            throw;
        } catch (...) {
            co_return;
        }
        if (!stillFor(account))
            co_return;

        // Taken before the merge: what only this computer knows.
        QStringList localOnly;
        const QSet<QString> known(backend.cbegin(), backend.cend());
        for (const QString &id : std::as_const(m_seenIDs))
            if (!known.contains(id))
                localOnly.append(id);
        // contains() with a set tests for a subset, so a backend list that brings nothing new
        // causes no write and no signal.
        if (!known.isEmpty() && !m_seenIDs.contains(known)) {
            m_seenIDs.unite(known);
            storeSeen(account);
            emit seenChanged();
        }

        // With 450 local ids the requests carry 200, 200 and 50, as mid() stops at the end of the
        // list.
        for (qsizetype from = 0; from < localOnly.size(); from += batchSize) {
            if (!stillFor(account))
                co_return;
            try {
                co_await guard(m_client.seenSessions(localOnly.mid(from, batchSize)));
            } catch (const Tasks::ObjectGone &) {
                throw;
            } catch (...) {
                // The ids not sent stay in m_seenIDs, so a later run finds them missing from the
                // backend's list and sends them again.
                co_return;
            }
        }

        if (m_syncAgain && m_session.userId() == account) {
            m_syncAgain = false;
            continue;
        }
        co_return;
    }
}
