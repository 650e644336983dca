#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

class AccountStore;
class AppModel;
class MeetingMonitor;

// What the settings panes reach of the running application: the account store, the meeting
// monitor, whether the recorder is idle, and sign-out through the application model (which stops its save queue
// before the store signs out). The composition root fills the shared one; a test installs its
// own with setShared().
class SettingsServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool recorderIdle READ recorderIdle NOTIFY recorderIdleChanged)
public:
    explicit SettingsServices(QObject *parent) : QObject(parent) {}

    static SettingsServices &shared();
    static void setShared(SettingsServices *services); // nullptr restores the process-wide one
    static SettingsServices *create(QQmlEngine *, QJSEngine *);

    // The application's model: sign-out goes through it and the idle flag follows its recorder.
    void connectApplication(AppModel *model);

    // The account store the panes work on; nullptr for the store's shared one.
    AccountStore *accountStore() const { return m_accountStore; }
    void setAccountStore(AccountStore *store) { m_accountStore = store; }

    // The application's meeting monitor the recording pane shows; none in a test that set none.
    MeetingMonitor *meetingMonitor() const;
    void setMeetingMonitor(MeetingMonitor *monitor);

    bool recorderIdle() const { return m_recorderIdle; }
    void setRecorderIdle(bool idle);

    void setSignOut(std::function<void()> signOut) { m_signOut = std::move(signOut); }
    // Signs out while the recorder is idle; does nothing otherwise.
    void signOut();

signals:
    void recorderIdleChanged();

private:
    QPointer<AccountStore> m_accountStore;
    QPointer<MeetingMonitor> m_meetingMonitor;
    bool m_recorderIdle = true;
    std::function<void()> m_signOut;
    QMetaObject::Connection m_phaseConnection;
};
