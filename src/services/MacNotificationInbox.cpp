/*
 * Keeps a local copy of the signed-in account's notifications and preferences in step with the
 * server. User changes are applied to the local copy first and then sent, and the server's answer
 * corrects the count or the preferences. The object can be destroyed and the account can change
 * while a coroutine waits for the network, so the code checks both afterwards before it touches
 * any state. The start methods launch these coroutines for the views, and
 * installNotificationInbox() routes clicks on desktop notices to the same methods.
 */
#include "services/MacNotificationInbox.h"

#include "services/MacNotifications.h"
#include "account/AccountStore.h"
#include "services/MacPushRegistration.h"
#include "backend/notifications/NotificationsClient.h"
#include "backend/NativeCaptureError.h"
#include "platform/Clock.h"
#include "platform/LauncherEntry.h"
#include "platform/Tasks.h"
#include "uploads/AppModel.h"

#include <QPointer>
#include <QUrlQuery>

using namespace TovrinNativeCaptureAPI;

MacNotificationInbox::MacNotificationInbox(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // markRead() and relativeTime() use the clock without a null check, so it must be set from
    // here on.
    if (!m_env.clock)
        m_env.clock = &Clock::shared();
    // Nothing of one account's inbox is kept for the next person who signs in.
    AccountSession::forgetOnSignOut(nullptr, m_env.account, this, [this] { clear(); });
}

QString MacNotificationInbox::currentAccountId() const
{
    return m_env.account ? m_env.account->userId() : QString();
}

// ---- Published state

void MacNotificationInbox::setItems(QList<NativeNotification> items)
{
    // An unchanged list emits nothing, so a reload with the same content does not make the views
    // rebuild.
    if (m_items == items)
        return;
    m_items = std::move(items);
    emit itemsChanged();
}

void MacNotificationInbox::setUnread(qint64 unread)
{
    if (m_unread != unread) {
        m_unread = unread;
        emit unreadChanged();
    }
    // The launcher gets the count on each call, even when the number is the same; only the signal
    // depends on a change.
    if (m_env.launcher)
        m_env.launcher->setCount(m_unread);
}

void MacNotificationInbox::setLoaded(bool loaded)
{
    // exchange() stores the new value and returns the old one for the comparison, so the member is
    // already up to date when the signal fires.
    if (std::exchange(m_loaded, loaded) != loaded)
        emit loadedChanged();
}

void MacNotificationInbox::setMessage(const QString &message)
{
    if (std::exchange(m_message, message) != message)
        emit messageChanged();
}

void MacNotificationInbox::setPrefs(std::optional<Prefs> prefs)
{
    if (m_prefs == prefs)
        return;
    m_prefs = std::move(prefs);
    emit prefsChanged();
}

void MacNotificationInbox::setPrefsMessage(const QString &message)
{
    if (std::exchange(m_prefsMessage, message) != message)
        emit prefsMessageChanged();
}

qint64 MacNotificationInbox::countUnread() const
{
    return std::count_if(m_items.cbegin(), m_items.cend(), [](const NativeNotification &n) { return n.isUnread(); });
}

// Rebuilds the preferences as nested maps that QML can read, kind first and then channel. Before
// they are loaded the map is empty, and pref() is what supplies the default of on.
QVariantMap MacNotificationInbox::prefsVariant() const
{
    QVariantMap map;
    if (!m_prefs)
        return map;
    for (auto kind = m_prefs->cbegin(); kind != m_prefs->cend(); ++kind) {
        QVariantMap channels;
        for (auto channel = kind->cbegin(); channel != kind->cend(); ++channel)
            channels.insert(channel.key(), channel.value());
        map.insert(kind.key(), channels);
    }
    return map;
}

// ---- Loading

QCoro::Task<> MacNotificationInbox::load()
{
    const QString id = currentAccountId();
    if (!(m_env.account && m_env.account->isSignedIn()) || id.isEmpty()) {
        clear();
        co_return;
    }
    if (id != m_account) {
        // Another account starts from an empty inbox.
        clear();
        m_account = id;
    }
    // Only one fetch runs at a time. A call during a fetch just leaves a mark, and the running
    // loop fetches once more however many calls came in.
    if (m_loading) {
        m_loadAgain = true;
        co_return;
    }
    m_loading = true;
    m_loadAgain = false;
    // The object may be destroyed while the fetch is suspended, so this pointer is tested before
    // any member is used again.
    const QPointer<MacNotificationInbox> self(this);
    const NotificationsClient client(m_env.account);

    for (;;) {
        // The account this fetch is for: an answer that comes back for another is never shown.
        const QString fetchedFor = m_account;
        std::optional<NotificationInbox> answer;
        QString failure;
        try {
            answer = co_await client.inbox();
        } catch (...) {
            failure = sentenceFor(std::current_exception());
        }
        if (!self)
            co_return;
        // Two cases end up here: the session has moved to another account, or clear() and a newer
        // load() have changed m_account. Say a fetch for A is waiting when B signs in and calls
        // load(): m_account becomes B and m_loadAgain is set, so A's answer is dropped and the
        // loop goes round again for B.
        if (currentAccountId() != m_account || m_account != fetchedFor) {
            // Serve a load the new account asked for meanwhile; else stop.
            if (m_loadAgain && !m_account.isEmpty() && currentAccountId() == m_account) {
                m_loadAgain = false;
                continue;
            }
            // Must be reset on each way out while the object lives, or later load() calls would
            // only set m_loadAgain and never fetch.
            m_loading = false;
            co_return;
        }
        if (answer) {
            setItems(answer->items);
            setUnread(answer->unread);
            setLoaded(true);
            setMessage(QString());
        } else if (!m_loaded) {
            // A failure is shown only while there is nothing to display. Once an inbox has loaded,
            // a failed refresh keeps the old items and shows no message.
            setMessage(failure);
        } else {
            setMessage(QString());
        }
        if (m_loadAgain) {
            m_loadAgain = false;
            continue;
        }
        m_loading = false;
        co_return;
    }
}

// m_loading is left alone because a suspended fetch still owns it. Emptying m_account is what
// makes that fetch discard its answer and reset the flag itself.
void MacNotificationInbox::clear()
{
    setItems({});
    setUnread(0);
    setLoaded(false);
    setMessage(QString());
    setPrefs(std::nullopt);
    m_account.clear();
}

// ---- Read marks and removal

// Sends a local change to the server. Without a token the local change stays; the server's
// count replaces the local one unless the account changed meanwhile; a refusal is never rolled
// back (the next load brings the server's truth).
QCoro::Task<> MacNotificationInbox::sendChange(std::function<QCoro::Task<qint64>(NotificationsClient)> call)
{
    const QPointer<MacNotificationInbox> self(this);
    // Taken before the wait and compared after it, so that one account's count never lands on the
    // next account's badge.
    const QString owner = currentAccountId();
    const NotificationsClient client(m_env.account);
    try {
        const qint64 unread = co_await call(client);
        if (self && self->currentAccountId() == owner)
            self->setUnread(unread);
    } catch (...) {
    }
}

// Marks the items locally, then tells the server. Items that were already read keep their earlier
// readAt.
QCoro::Task<> MacNotificationInbox::markRead(QStringList ids, bool all)
{
    const QDateTime now = m_env.clock->now();
    QList<NativeNotification> items = m_items;
    for (NativeNotification &item : items) {
        if ((all || ids.contains(item.id)) && item.isUnread())
            item.readAt = now;
    }
    setItems(std::move(items));
    // Counts only the items held here; it stands until sendChange() brings the server's number.
    setUnread(countUnread());

    // A local, not a temporary in the awaited call (GCC 12 mis-destroys those).
    std::function<QCoro::Task<qint64>(NotificationsClient)> call = [ids, all](NotificationsClient client) {
        return client.markRead(ids, all);
    };
    co_await sendChange(std::move(call));
}

QCoro::Task<> MacNotificationInbox::markAllRead()
{
    QStringList ids;
    for (const NativeNotification &item : std::as_const(m_items)) {
        if (item.isUnread())
            ids.append(item.id);
    }
    // The ids are those unread here, while the flag also goes to the server. Locally the flag
    // alone already covers each item.
    co_await markRead(ids, true);
}

QCoro::Task<> MacNotificationInbox::remove(QString id)
{
    // An empty id matches no real item, so nothing is sent to the server for it.
    if (id.isEmpty())
        co_return;
    QList<NativeNotification> items;
    for (const NativeNotification &item : std::as_const(m_items)) {
        if (item.id != id)
            items.append(item);
    }
    setItems(std::move(items));
    setUnread(countUnread());

    std::function<QCoro::Task<qint64>(NotificationsClient)> call = [id](NotificationsClient client) {
        return client.remove(QStringList{id});
    };
    co_await sendChange(std::move(call));
}

// ---- Preferences

QCoro::Task<> MacNotificationInbox::loadPrefs()
{
    const QPointer<MacNotificationInbox> self(this);
    const QString owner = currentAccountId();
    // A snapshot of the change counter. If a read starts at 2 and the user flips a switch
    // meanwhile, the counter is 3 when the answer arrives and the answer is dropped.
    const quint64 changes = m_prefChanges;
    const NotificationsClient client(m_env.account);
    std::optional<Prefs> prefs;
    QString failure;
    try {
        prefs = co_await client.prefs(std::nullopt);
        if (!prefs)
            co_return; // no token: nothing asked
    } catch (...) {
        failure = sentenceFor(std::current_exception());
    }
    // Account first: neither the values nor the error text of one account may be shown to another.
    if (!self || self->currentAccountId() != owner)
        co_return;
    // Values read before the user's latest change would undo it on screen.
    if (m_prefChanges != changes)
        co_return;
    if (prefs) {
        setPrefs(std::move(prefs));
        setPrefsMessage(QString());
    } else {
        setPrefsMessage(failure);
    }
}

// Missing means on at each level: preferences not loaded, kind unknown, or channel not listed.
bool MacNotificationInbox::pref(const QString &kind, const QString &channel) const
{
    if (!m_prefs)
        return true;
    const auto channels = m_prefs->constFind(kind);
    if (channels == m_prefs->cend())
        return true;
    return channels->value(channel, true);
}

// Shows the new value at once, sends only that one value, and then takes over the full set the
// server returns.
QCoro::Task<> MacNotificationInbox::setPref(QString kind, QString channel, bool value)
{
    Prefs local = m_prefs.value_or(Prefs());
    local[kind][channel] = value;
    // Raised before the request goes out, so a loadPrefs() already waiting sees its values as
    // stale. The number also identifies this change among later ones.
    const quint64 mine = ++m_prefChanges;
    setPrefs(std::move(local));

    const QPointer<MacNotificationInbox> self(this);
    const QString owner = currentAccountId();
    const NotificationsClient client(m_env.account);
    Prefs change;
    change[kind][channel] = value;
    std::optional<Prefs> stored;
    QString failure;
    try {
        stored = co_await client.prefs(change);
        if (!stored)
            co_return; // no token: the local change stays
    } catch (...) {
        failure = sentenceFor(std::current_exception());
    }
    if (!self || self->currentAccountId() != owner)
        co_return;
    if (stored) {
        // With two quick changes numbered 4 and 5, the answer to 4 finds the counter at 5 and is
        // not applied, because it would put the second switch back on screen until its own answer
        // came.
        if (m_prefChanges == mine) // a later change is still on its way
            setPrefs(std::move(stored));
        setPrefsMessage(QString());
        co_return;
    }
    // Refused: say why, then put the server's values back.
    setPrefsMessage(failure);
    co_await loadPrefs();
}

// ---- Opening a notification

MacPushRegistration MacNotificationInbox::pushRegistration() const
{
    MacPushRegistration::Environment env;
    env.account = m_env.account;
    env.ensureNotificationPermission = MacPushRegistration::permissionOf(m_env.notices);
    return MacPushRegistration(std::move(env));
}

void MacNotificationInbox::openNotification(const QString &link, const QString &title, const QString &notificationId)
{
    // The window comes first, so a click always has a visible effect where a window handler is
    // set, even when the link leads nowhere.
    if (m_env.showMainWindow)
        m_env.showMainWindow();
    // Strict mode rejects malformed links instead of repairing them. An empty link is invalid as
    // well, so both stop after the window is shown.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return;
    const QUrlQuery query(url);
    // A link whose query has page=record starts a recording with the notice's text as title and is
    // not passed on to openLink.
    if (query.hasQueryItem(QStringLiteral("page"))
        && query.queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded) == QLatin1String("record")) {
        startRecording(title);
        return;
    }
    if (url.isEmpty())
        return;
    if (m_env.openLink)
        m_env.openLink(url, notificationId);
}

void MacNotificationInbox::startRecording(const QString &title)
{
    const auto owner = m_env.profile ? m_env.profile() : std::nullopt;
    RecorderController *recorder = m_env.recorder ? m_env.recorder() : nullptr;
    // Without a signed-in profile or a recorder there is nothing to start, so the window is shown
    // instead.
    if (!owner || !recorder) {
        if (m_env.showMainWindow)
            m_env.showMainWindow();
        return;
    }
    // Copied into the callback, which therefore does not reach back into this object when the
    // start finishes.
    auto show = m_env.showMainWindow;
    Tasks::launch<bool>(recorder->start(RecordingMode::onlineMeeting, true, title, owner, std::nullopt), this,
                        [show](bool started) {
                            // The window shows why it did not start.
                            if (!started && show)
                                show();
                        });
}

// ---- For the views

void MacNotificationInbox::startLoad()
{
    Tasks::launch(load(), this);
}

void MacNotificationInbox::loadForWindow()
{
    // The pointer is passed as a parameter, not captured: a coroutine keeps copies of its
    // parameters, whereas captures live in the lambda object, which is gone when this method
    // returns.
    auto run = [](QPointer<MacNotificationInbox> self) -> QCoro::Task<> {
        co_await self->load();
        // An empty account after load() means signed out, and then there is nobody to register
        // this computer for.
        if (self && !self->account().isEmpty())
            co_await self->pushRegistration().prepareForAccount();
    };
    Tasks::launch(run(this), this);
}

void MacNotificationInbox::startMarkRead(const QString &id)
{
    Tasks::launch(markRead(QStringList{id}, false), this);
}

void MacNotificationInbox::startMarkAllRead()
{
    Tasks::launch(markAllRead(), this);
}

void MacNotificationInbox::startLoadPrefs()
{
    Tasks::launch(loadPrefs(), this);
}

void MacNotificationInbox::startSetPref(const QString &kind, const QString &channel, bool value)
{
    Tasks::launch(setPref(kind, channel, value), this);
}

QString MacNotificationInbox::relativeTime(const QDateTime &date) const
{
    return relativeTime(date, m_env.clock->now());
}

// Picks the largest unit that fits at least once and drops the remainder: 90 seconds ago gives "1m
// ago", 10 days ago gives "1w ago", and 2 hours ahead gives "in 2h". An invalid date gives an
// empty text.
QString MacNotificationInbox::relativeTime(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid() || !now.isValid())
        return QString();
    const bool future = date > now;
    // Ordered so that the span is never negative, and in UTC so that a daylight saving shift does
    // not add or remove an hour.
    const QDateTime from = future ? now.toUTC() : date.toUTC();
    const QDateTime to = future ? date.toUTC() : now.toUTC();
    const qint64 seconds = from.secsTo(to);

    qint64 amount = 0;
    QString unit;
    int years = 0;
    // Years and months are counted on the calendar, not as fixed numbers of days. From 1 March to
    // 31 March no full month has passed, so those 30 days come out as "4w".
    while (from.addYears(years + 1) <= to)
        ++years;
    int months = 0;
    while (years == 0 && from.addMonths(months + 1) <= to)
        ++months;
    if (years > 0) {
        amount = years;
        unit = QStringLiteral("y");
    } else if (months > 0) {
        amount = months;
        unit = QStringLiteral("mo");
    } else if (seconds >= 7 * 86400) {
        amount = seconds / (7 * 86400);
        unit = QStringLiteral("w");
    } else if (seconds >= 86400) {
        amount = seconds / 86400;
        unit = QStringLiteral("d");
    } else if (seconds >= 3600) {
        amount = seconds / 3600;
        unit = QStringLiteral("h");
    } else if (seconds >= 60) {
        amount = seconds / 60;
        unit = QStringLiteral("m");
    } else {
        amount = seconds;
        unit = QStringLiteral("s");
    }
    const QString text = QString::number(amount) + unit;
    return future ? QStringLiteral("in ") + text : text + QStringLiteral(" ago");
}

// The account and notices must be in the inbox's environment before this runs, because the
// registration kept for sign-out copies them here once.
void installNotificationInbox(AccountStoreHooks &hooks, MacNotificationInbox &inbox, MacNotifications &notices)
{
    // The registration reads what it needs before its first wait, so a copy may go at once.
    hooks.forgetPushDevice = [registration = inbox.pushRegistration()](AccountGrant grant) {
        MacPushRegistration push = registration;
        return push.forgetDevice(std::move(grant));
    };

    QObject::connect(&notices, &MacNotifications::openLinkRequested, &inbox, &MacNotificationInbox::openNotification);
    QObject::connect(&notices, &MacNotifications::recordRequested, &inbox, &MacNotificationInbox::startRecording);
    // The inbox is also the context object of the connection, so Qt drops the connection when the
    // inbox is destroyed and the captured reference is not used after that.
    QObject::connect(&notices, &MacNotifications::markReadRequested, &inbox, [&inbox](const QString &notificationId) {
        QStringList ids;
        ids.append(notificationId);
        Tasks::launch(inbox.markRead(ids, false), &inbox);
    });
    QObject::connect(&notices, &MacNotifications::enabledSwitched, &inbox, [&inbox](bool enabled) {
        // Made at the time of the switch, so it works with the account the inbox has now.
        MacPushRegistration push = inbox.pushRegistration();
        const QPointer<AccountSession> account = inbox.environment().account;
        if (enabled)
            Tasks::launch(push.prepareForAccount(), &inbox);
        else if (account)
            Tasks::launch(push.forgetDevice(), &inbox);
    });
}
