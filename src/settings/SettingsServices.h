#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

class AccountStore;
class AppModel;
class MacAccountSettingsModel;
class MacNotificationInbox;
class MacNotificationSettingsModel;
class MacNotifications;
class MacRecordingSettingsModel;
class MacTutorMemoryRowsModel;
class MeetingMonitor;

// What the settings panes reach of the running application: the account store, the local
// notifications and the server's notification inbox, the meeting monitor, whether the recorder
// is idle, and sign-out through the application model (which stops its save queue before the
// store signs out). The composition root fills one and the window hands it to the settings
// panel; a test fills its own and hands it to what it shows. The panes' view models are made
// here, over what is set at the time.
class SettingsServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the settings' services; the window hands them on.")
    Q_PROPERTY(bool recorderIdle READ recorderIdle NOTIFY recorderIdleChanged)
    Q_PROPERTY(AccountStore *accountStore READ accountStore NOTIFY servicesChanged)
    Q_PROPERTY(MacNotificationInbox *notificationInbox READ notificationInbox NOTIFY servicesChanged)
    Q_MOC_INCLUDE("account/AccountStore.h")
    Q_MOC_INCLUDE("services/MacNotificationInbox.h")
    Q_MOC_INCLUDE("settings/MacAccountSettingsModel.h")
    Q_MOC_INCLUDE("settings/MacNotificationSettingsModel.h")
    Q_MOC_INCLUDE("settings/MacRecordingSettingsModel.h")
    Q_MOC_INCLUDE("settings/MacTutorMemoryRowsModel.h")
public:
    explicit SettingsServices(QObject *parent) : QObject(parent) {}

    // The application's model: sign-out goes through it and the idle flag follows its recorder.
    void connectApplication(AppModel *model);

    // The account store the panes work on; without one set, a store with the defaults made here.
    AccountStore *accountStore() const;
    void setAccountStore(AccountStore *store);

    // This computer's notifications and the server's notification inbox; without one set, each
    // is one with the defaults made here.
    MacNotifications &notifications() const;
    void setNotifications(MacNotifications *notices);
    MacNotificationInbox *notificationInbox() const;
    void setNotificationInbox(MacNotificationInbox *inbox);

    // The application's meeting monitor the recording pane shows; none in a test that set none.
    MeetingMonitor *meetingMonitor() const;
    void setMeetingMonitor(MeetingMonitor *monitor);

    bool recorderIdle() const { return m_recorderIdle; }
    void setRecorderIdle(bool idle);

    void setSignOut(std::function<void()> signOut) { m_signOut = std::move(signOut); }
    // Signs out while the recorder is idle; does nothing otherwise.
    Q_INVOKABLE void signOut();

    // The panes' view models; `owner` owns each.
    Q_INVOKABLE MacAccountSettingsModel *accountPane(QObject *owner);
    Q_INVOKABLE MacTutorMemoryRowsModel *tutorMemory(QObject *owner) const;
    Q_INVOKABLE MacRecordingSettingsModel *recordingPane(QObject *owner) const;
    Q_INVOKABLE MacNotificationSettingsModel *notificationPane(QObject *owner) const;

signals:
    void recorderIdleChanged();
    void servicesChanged();

private:
    QPointer<AccountStore> m_accountStore;
    QPointer<MacNotifications> m_notifications;
    QPointer<MacNotificationInbox> m_inbox;
    // Made on first use where nothing was set (panes shown on their own, tests).
    mutable AccountStore *m_ownAccount = nullptr;
    mutable MacNotifications *m_ownNotifications = nullptr;
    mutable MacNotificationInbox *m_ownInbox = nullptr;
    QPointer<MeetingMonitor> m_meetingMonitor;
    bool m_recorderIdle = true;
    std::function<void()> m_signOut;
    QMetaObject::Connection m_phaseConnection;
};
