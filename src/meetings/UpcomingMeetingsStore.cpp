/*
 * Keeps one account's meeting list and its loading state, filled in up to four steps: the saved
 * copy, the backend's list, a calendar sync and, when the sync brings no list, the backend again.
 * Backend lists go through apply, which shows them and saves them under the active key, so load
 * has restoreCached set that key first. After a wait the account epoch is compared with the one
 * noted before it; forgetAccount raises it, which turns late replies away.
 */
#include "meetings/UpcomingMeetingsStore.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {
// cardTexts in MeetingTexts.cpp compares the message with this same wording to tell an empty
// calendar from a problem, so the two must change together.
const QString noMeetings = QStringLiteral("No meetings scheduled yet.");
} // namespace

UpcomingMeetingsStore::UpcomingMeetingsStore(AccountSession *account, Defaults &defaults, Clock &clock,
                                             NotificationCenter *notices, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_defaults(defaults)
    , m_clock(clock)
{
    if (notices) {
        // With the store as context, the connection ends when the store is destroyed. Until a load
        // has accepted a grant, reloadSaved returns at once, so a notice has no effect.
        connect(notices, &NotificationCenter::tovrinMeetingsChanged, this,
                [this] { Tasks::launch(reloadSaved(), this); });
    }
}

QVariantList UpcomingMeetingsStore::meetingsVariant() const
{
    QVariantList out;
    out.reserve(m_meetings.size());
    for (const NativeMeetingRecord &m : m_meetings)
        out.append(QVariant::fromValue(m));
    return out;
}

std::optional<QString> UpcomingMeetingsStore::cacheKey(const AccountGrant &grant)
{
    return AccountCalls::cacheKey(cachePrefix, grant);
}

void UpcomingMeetingsStore::restoreCached(const AccountGrant &grant)
{
    const auto key = cacheKey(grant.trimmed());
    if (!key)
        return;
    // A list already on display for this account may be newer than the saved copy and must not be
    // replaced by it.
    if (*key == m_activeCacheKey && !m_meetings.isEmpty())
        return;
    // The previous account's meetings go before the saved entry is read, so a missing or
    // unreadable entry leaves an empty list and not another account's.
    if (*key != m_activeCacheKey)
        setMeetings({});
    m_activeCacheKey = *key;

    const QByteArray data = m_defaults.value(*key).toByteArray();
    if (data.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isArray())
        return;
    QList<NativeMeetingRecord> saved;
    for (const QJsonValue &value : doc.array()) {
        const auto meeting = value.isObject() ? NativeMeetingRecord::fromStored(value.toObject()) : std::nullopt;
        if (!meeting)
            return; // the entry decodes as a whole or not at all
        saved.append(*meeting);
    }
    // Keeps meetings up to 30 minutes past their sort date: at 10:00 one dated 9:30 stays and one
    // dated 9:29 goes.
    const QDateTime earliest = m_clock.now().addSecs(-1800);
    QList<NativeMeetingRecord> kept;
    for (const NativeMeetingRecord &m : std::as_const(saved)) {
        if (!(m.sortDate() < earliest))
            kept.append(m);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const NativeMeetingRecord &a, const NativeMeetingRecord &b) { return a.sortDate() < b.sortDate(); });
    setMeetings(kept);
}

QCoro::Task<> UpcomingMeetingsStore::load(AccountGrant grant, bool force)
{
    const AccountGrant token = grant.trimmed();
    if (token.isEmpty()) {
        setMeetings({});
        setMessage(QStringLiteral("Sign in to load upcoming meetings."));
        co_return;
    }
    // A token of another account than the signed-in one is ignored.
    const auto given = cacheKey(token);
    const AccountCalls calls(m_account);
    const auto current = cacheKey(calls.storedGrant().trimmed());
    if (given != current)
        co_return;

    m_lastGrant = token;
    restoreCached(token);
    if (m_isRefreshing)
        co_return;
    setRefreshing(true);
    // Loading stands for an empty list; with saved meetings on display, the refreshing flag alone
    // tells of the work.
    setLoading(m_meetings.isEmpty());
    setMessage(QString());

    const int epoch = m_accountEpoch;
    Tasks::Guard guard(this);
    co_await guard(loadSavedAndSync(token, force, epoch));
    // After forgetAccount the flags may already belong to the next account's load, so an outdated
    // load leaves them alone.
    if (m_accountEpoch == epoch) {
        setRefreshing(false);
        setLoading(false);
    }
}

QCoro::Task<> UpcomingMeetingsStore::loadSavedAndSync(AccountGrant token, bool force, int epoch)
{
    Tasks::Guard guard(this);
    std::exception_ptr firstError;
    try {
        const QList<NativeMeetingRecord> list = co_await guard(m_services.loadMeetings(token));
        if (m_accountEpoch != epoch)
            co_return;
        apply(list);
        setLoading(false);
    } catch (const Tasks::ObjectGone &) {
        // Rethrown ahead of the catch-all below, whose body reads members of the store.
        throw;
    } catch (...) {
        if (m_accountEpoch != epoch)
            co_return;
        // Kept and not shown yet, as the sync or the second read may still bring a list.
        firstError = std::current_exception();
    }

    const MeetingsClient::CalendarsSync synced = co_await guard(m_services.sync(token, force));
    if (m_accountEpoch != epoch)
        co_return;
    // Set before apply, which takes the notice as the message when the list is empty.
    setCalendarNotice(synced.problems);
    if (synced.meetings) {
        apply(*synced.meetings);
        co_return;
    }

    try {
        const QList<NativeMeetingRecord> list = co_await guard(m_services.loadMeetings(token));
        if (m_accountEpoch == epoch)
            apply(list);
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        // A failure is put into words only when there are no meetings to show, and the first
        // read's error goes before the second's.
        if (m_accountEpoch == epoch && m_meetings.isEmpty())
            setMessage(TovrinNativeCaptureAPI::sentenceFor(firstError ? firstError : std::current_exception()));
    }
}

void UpcomingMeetingsStore::apply(const QList<NativeMeetingRecord> &meetings)
{
    setMeetings(meetings);
    if (!meetings.isEmpty())
        setMessage(QString());
    else
        setMessage(m_calendarNotice.isEmpty() ? noMeetings : m_calendarNotice);
    if (m_activeCacheKey.isEmpty())
        return;
    QJsonArray array;
    for (const NativeMeetingRecord &m : meetings)
        array.append(m.toStored());
    // An empty list is saved too, as "[]", so meetings that are gone do not return from the saved
    // copy at the next start.
    m_defaults.setValue(m_activeCacheKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QCoro::Task<> UpcomingMeetingsStore::reloadSaved()
{
    const int epoch = m_accountEpoch;
    // A copy, since forgetAccount can clear the member during the wait.
    const AccountGrant token = m_lastGrant;
    if (token.isEmpty())
        co_return;
    Tasks::Guard guard(this);
    QList<NativeMeetingRecord> list;
    try {
        list = co_await guard(m_services.loadMeetings(token));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        // A failed reload is silent: the list and the message stay as they are.
        co_return;
    }
    if (m_accountEpoch == epoch)
        apply(list);
}

void UpcomingMeetingsStore::refresh(bool force)
{
    const AccountCalls calls(m_account);
    const AccountGrant token = calls.storedGrant();
    // Puts the saved list up before the load is launched; the same call inside load then returns
    // early if there are meetings.
    restoreCached(token);
    Tasks::launch(load(token, force), this);
}

void UpcomingMeetingsStore::forgetAccount()
{
    // Raised ahead of the setters, whose signals can run handlers at once. The saved entry stays
    // in the defaults; only the key to it is dropped here. Clearing the refreshing flag below lets
    // the next account's load start without waiting for the old one.
    ++m_accountEpoch;
    setMeetings({});
    m_lastGrant.clear();
    m_activeCacheKey.clear();
    setMessage(QString());
    setCalendarNotice(QString());
    setLoading(false);
    setRefreshing(false);
}

void UpcomingMeetingsStore::setMeetings(const QList<NativeMeetingRecord> &meetings)
{
    if (m_meetings == meetings)
        return;
    // Stored before the signal, so a handler that reads back gets the new list; the other setters
    // keep this order too.
    m_meetings = meetings;
    emit meetingsChanged();
}

void UpcomingMeetingsStore::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void UpcomingMeetingsStore::setRefreshing(bool value)
{
    if (m_isRefreshing == value)
        return;
    m_isRefreshing = value;
    emit isRefreshingChanged();
}

void UpcomingMeetingsStore::setMessage(const QString &value)
{
    if (m_message == value)
        return;
    m_message = value;
    emit messageChanged();
}

void UpcomingMeetingsStore::setCalendarNotice(const QString &value)
{
    if (m_calendarNotice == value)
        return;
    m_calendarNotice = value;
    emit calendarNoticeChanged();
}
