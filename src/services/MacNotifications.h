#pragma once

#include "backend/AccountSession.h"
#include "platform/DesktopNotifications.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <functional>

class Clock;
class Defaults;

// The one way the application shows a notification of its own, and the one receiver of clicks
// on them. Keeps the four notification switches. Main thread only.
class MacNotifications : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the one notifications service.")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool recordingAlerts READ recordingAlerts WRITE setRecordingAlerts NOTIFY recordingAlertsChanged)
    Q_PROPERTY(bool saveAlerts READ saveAlerts WRITE setSaveAlerts NOTIFY saveAlertsChanged)
    Q_PROPERTY(bool sound READ sound WRITE setSound NOTIFY soundChanged)
    Q_PROPERTY(Authorization authorization READ authorization NOTIFY authorizationChanged)
    Q_PROPERTY(bool permitted READ permitted NOTIFY authorizationChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    enum class Category { Recording, Save };
    Q_ENUM(Category)
    enum class Authorization { NotDetermined, Denied, Authorized };
    Q_ENUM(Authorization)

    struct Environment
    {
        DesktopNotifications *center = nullptr;
        Clock *clock = nullptr;
        Defaults *defaults = nullptr;
        // Notices are shown only while someone is signed in; without an account no one is asked.
        QPointer<AccountSession> account;
        std::function<bool()> isAppActive;
        // Opens the desktop's notification settings; false when none could be started.
        std::function<bool()> openNotificationSettings;
    };

    explicit MacNotifications(Environment environment, QObject *parent = nullptr);

    // The one of the desktop's notification service, for the signed-in account.
    static MacNotifications *forApplication(AccountSession *account, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    bool recordingAlerts() const { return m_recordingAlerts; }
    bool saveAlerts() const { return m_saveAlerts; }
    bool sound() const { return m_sound; }
    Authorization authorization() const { return m_authorization; }
    bool permitted() const { return m_authorization == Authorization::Authorized; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }

    void setEnabled(bool value);
    void setRecordingAlerts(bool value);
    void setSaveAlerts(bool value);
    void setSound(bool value);

    // True when the service accepted a new notice; false when a gate stopped it or it was refused.
    // actions: further buttons, an action id and its label in turn.
    QCoro::Task<bool> post(Category category, QString title, QString body, QString identifier,
                           QStringList actions = {});
    // Takes back the shown notice with this identifier, if any.
    void withdraw(const QString &identifier);
    QCoro::Task<> refresh();
    QCoro::Task<> requestPermission();
    Q_INVOKABLE void openSystemSettings();

    // A click or an action on one of our notices.
    void handleResponse(const DesktopNotifications::Response &response);

    static constexpr qint64 RepeatSeconds = 300;

signals:
    void enabledChanged();
    void recordingAlertsChanged();
    void saveAlertsChanged();
    void soundChanged();
    void authorizationChanged();
    void busyChanged();
    void messageChanged();

    // The "RECORD" action of a "MEETING_SOON" notice: start a recording with this title.
    void recordRequested(const QString &title);
    // A click on a notice that carries a link.
    void openLinkRequested(const QString &link, const QString &title, const QString &notificationId);
    // The "STOP" action of the notice that a recording goes on with the window closed.
    void stopRecordingRequested();
    // A click on a notice with nothing to open.
    void showMainWindowRequested();
    // A clicked server notice is to be marked read.
    void markReadRequested(const QString &notificationId);
    // Notices were switched on or off (device registration follows; nothing to do on Linux).
    void enabledSwitched(bool enabled);

private:
    bool readSwitch(const QString &key) const;
    void writeSwitch(const QString &key, bool value);
    void setMessage(const QString &message);

    Environment m_env;
    bool m_enabled = true;
    bool m_recordingAlerts = true;
    bool m_saveAlerts = true;
    bool m_sound = true;
    Authorization m_authorization = Authorization::NotDetermined;
    bool m_busy = false;
    QString m_message;
    QHash<QString, QDateTime> m_lastDelivery;
};
