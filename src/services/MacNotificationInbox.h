#pragma once

#include "backend/AccountSession.h"
#include "backend/models/NativeNotification.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/notifications/NotificationsClient.h"
#include "recorder/RecorderController.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

class Clock;
class LauncherEntry;
class MacNotifications;
class MacPushRegistration;
struct AccountStoreHooks;

// The signed-in account's server notification inbox: its items, the unread count on the bell
// and the launcher, read marks and removals (shown at once, never rolled back), and the
// per-kind notification preferences. Main thread only.
class MacNotificationInbox : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the inbox; screens are handed it.")
    Q_PROPERTY(int unread READ unreadForQml NOTIFY unreadChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QVariantMap prefs READ prefsVariant NOTIFY prefsChanged)
    Q_PROPERTY(QString prefsMessage READ prefsMessage NOTIFY prefsMessageChanged)
public:
    using Prefs = TovrinNativeCaptureAPI::NotificationPrefs;

    // What the inbox reaches of the rest of the application.
    struct Environment
    {
        // Whose inbox this is; signed out, the inbox is empty.
        QPointer<AccountSession> account;
        LauncherEntry *launcher = nullptr;
        const Clock *clock = nullptr;
        // This computer's notices: their permission gates the push registration.
        QPointer<MacNotifications> notices;
        std::function<void()> showMainWindow;
        // Hands a deep link to the link inbox with the notification it came from.
        std::function<void(const QUrl &link, const QString &notificationId)> openLink;
        // The application model's signed-in profile, absent when signed out.
        std::function<std::optional<RecorderController::Owner>()> profile;
        std::function<RecorderController *()> recorder;
    };

    explicit MacNotificationInbox(Environment environment, QObject *parent = nullptr);

    // The application fills in what lives above the inbox: the window and the link inbox.
    Environment &environment() { return m_env; }

    const QList<NativeNotification> &items() const { return m_items; }
    qint64 unread() const { return m_unread; }
    bool loaded() const { return m_loaded; }
    QString message() const { return m_message; }
    const std::optional<Prefs> &prefs() const { return m_prefs; }
    QString prefsMessage() const { return m_prefsMessage; }
    QString account() const { return m_account; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> load();
    QCoro::Task<> markRead(QStringList ids, bool all);
    QCoro::Task<> markAllRead();
    QCoro::Task<> remove(QString id);
    void clear();
    QCoro::Task<> loadPrefs();
    bool pref(const QString &kind, const QString &channel) const;
    QCoro::Task<> setPref(QString kind, QString channel, bool value);

    // This computer's push registration for the inbox's account.
    MacPushRegistration pushRegistration() const;

    // A click on a notification of this inbox or on a pushed one (title: its body).
    void openNotification(const QString &link, const QString &title, const QString &notificationId);
    void startRecording(const QString &title);

    // ---- For the views: each starts the operation and returns at once.
    Q_INVOKABLE void startLoad();
    // The main window was shown: load, then renew this computer's push registration.
    Q_INVOKABLE void loadForWindow();
    Q_INVOKABLE void startMarkRead(const QString &id);
    Q_INVOKABLE void startMarkAllRead();
    Q_INVOKABLE void startLoadPrefs();
    Q_INVOKABLE bool prefValue(const QString &kind, const QString &channel) const { return pref(kind, channel); }
    Q_INVOKABLE void startSetPref(const QString &kind, const QString &channel, bool value);
    Q_INVOKABLE void openItem(const QString &link, const QString &title, const QString &notificationId)
    {
        openNotification(link, title, notificationId);
    }
    // "5m ago", "2h ago", "3d ago": a creation time next to now.
    Q_INVOKABLE QString relativeTime(const QDateTime &date) const;
    static QString relativeTime(const QDateTime &date, const QDateTime &now);

signals:
    void itemsChanged();
    void unreadChanged();
    void loadedChanged();
    void messageChanged();
    void prefsChanged();
    void prefsMessageChanged();

private:
    int unreadForQml() const { return int(std::clamp<qint64>(m_unread, 0, std::numeric_limits<int>::max())); }
    QVariantMap prefsVariant() const;
    QString currentAccountId() const;

    void setItems(QList<NativeNotification> items);
    void setUnread(qint64 unread); // and the launcher badge
    void setLoaded(bool loaded);
    void setMessage(const QString &message);
    void setPrefs(std::optional<Prefs> prefs);
    void setPrefsMessage(const QString &message);
    qint64 countUnread() const;
    QCoro::Task<> sendChange(std::function<QCoro::Task<qint64>(NotificationsClient)> call);

    Environment m_env;
    QList<NativeNotification> m_items;
    qint64 m_unread = 0;
    bool m_loaded = false;
    QString m_message;
    std::optional<Prefs> m_prefs;
    quint64 m_prefChanges = 0; // local changes so far; a read begun before the last one is stale
    QString m_prefsMessage;
    QString m_account;
    bool m_loading = false;
    bool m_loadAgain = false;
};

// Ties the inbox and the push registration into the running application: the sign-out steps
// of the account store and the clicks on notices.
void installNotificationInbox(AccountStoreHooks &hooks, MacNotificationInbox &inbox, MacNotifications &notices);
