/*
 * Keeps one account's pins in memory, mirrors them to the defaults under a key per account, and
 * sends each change to the backend. A change goes through setPinned, which stores it locally and
 * queues a write; drainWrites sends the queue one by one and either takes the backend's map or
 * undoes that one change. Loading happens in track, and every later replacement goes through
 * store, which ignores maps meant for an account other than the tracked one.
 */
#include "app/shell/MacSidebarPins.h"

#include "backend/AccountSession.h"
#include "backend/sessions/SessionsClient.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QApplication>

MacSidebarPins::MacSidebarPins(AccountSession &account, Defaults &defaults, Clock &clock, QObject *parent)
    : QObject(parent), alert([] { QApplication::beep(); }), m_session(account), m_defaults(defaults), m_clock(clock)
{
}

QVariantMap MacSidebarPins::pinsVariant() const
{
    QVariantMap out;
    for (auto it = m_pins.cbegin(); it != m_pins.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void MacSidebarPins::track(const QString &account)
{
    // The defaults are read only when the account changes; calling again for the same account
    // leaves the pins in memory alone.
    if (account == m_account)
        return;
    m_account = account;
    QMap<QString, QString> loaded;
    if (!account.isEmpty()) {
        const QVariant stored = m_defaults.value(keyPrefix + account);
        if (stored.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = stored.toMap();
            bool allText = true;
            // One value that is not text rejects the whole stored map: with a text for "a" and a
            // number for "b", neither is loaded.
            for (auto it = map.cbegin(); it != map.cend() && allText; ++it) {
                allText = it.value().typeId() == QMetaType::QString;
                loaded.insert(it.key(), it.value().toString());
            }
            if (!allText)
                loaded.clear();
        }
    }
    if (loaded != m_pins) {
        m_pins = loaded;
        emit pinsChanged();
    }
}

void MacSidebarPins::store(const QMap<QString, QString> &map, const QString &account)
{
    // Requests are awaited, so an answer can arrive after the user switched accounts; it must not
    // replace the pins of the account now tracked.
    if (account != m_account)
        return;
    if (map != m_pins) {
        m_pins = map;
        emit pinsChanged();
    }
    QVariantMap saved;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        saved.insert(it.key(), it.value());
    m_defaults.setValue(keyPrefix + account, saved);
}

void MacSidebarPins::setPinned(const QString &id, bool pinned)
{
    track(m_session.userId());
    const QString account = m_account;
    if (account.isEmpty() || id.isEmpty())
        return;
    // The pin time before the change, or nothing if the item was not pinned. Pinning an already
    // pinned item keeps that time, and a refused write puts it back.
    std::optional<QString> remembered;
    if (const auto found = m_pins.constFind(id); found != m_pins.constEnd())
        remembered = *found;
    QMap<QString, QString> next = m_pins;
    if (pinned)
        next.insert(id, remembered.value_or(m_clock.now().toUTC().toString(Qt::ISODate)));
    else
        next.remove(id);
    store(next, account);

    // Each write goes out only after the one before it ended, so the backend sees the changes
    // in the order they were made.
    m_queue.append(Write{account, id, pinned, remembered});
    if (!m_writing)
        Tasks::launch(drainWrites(), this);
}

QCoro::Task<> MacSidebarPins::drainWrites()
{
    Tasks::Guard guard(this);
    m_writing = true;
    // Changes queued while a request is awaited are picked up by this same loop, as m_writing
    // keeps setPinned from launching a second one.
    while (!m_queue.isEmpty()) {
        const Write write = m_queue.takeFirst();
        bool failed = false;
        try {
            const SessionsClient client(&m_session);
            const std::optional<QString> id = write.id;
            const auto answer = co_await guard(client.sidebarPins(id, write.pinned));
            store(answer, write.account);
        } catch (const Tasks::ObjectGone &) {
            // Must come before the catch-all, which would count it as a refused write and go on
            // using members.
            throw;
        } catch (...) {
            failed = true;
        }
        if (failed) {
            // Starts from the present pins and reverts only this id, so changes made to other
            // items during the request survive.
            QMap<QString, QString> restored = m_pins;
            if (write.remembered)
                restored.insert(write.id, *write.remembered);
            else
                restored.remove(write.id);
            store(restored, write.account);
            if (alert)
                alert();
        }
    }
    // Cleared before the signal, so writesInFlight already reads 0 in its handlers.
    m_writing = false;
    emit writesSettled();
}

QCoro::Task<> MacSidebarPins::sync()
{
    Tasks::Guard guard(this);
    track(m_session.userId());
    // Held across the request, so the answer is stored under the account it was asked for.
    const QString account = m_account;
    if (account.isEmpty())
        co_return;
    try {
        const SessionsClient client(&m_session);
        const auto answer = co_await guard(client.sidebarPins());
        store(answer, account);
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        // A failed read keeps the local pins.
    }
}
