/*
 * Holds what the settings panes work on and builds their models from it. Each getter prefers the
 * object that was set; the account store, notifications and inbox otherwise fall back to one made
 * on first use. connectApplication() ties sign-out and the idle flag to the running application,
 * and signOut() works only while that flag is true.
 */
#include "settings/SettingsServices.h"

#include "account/AccountStore.h"
#include "platform/Defaults.h"
#include "platform/LauncherEntry.h"
#include "services/MacNotificationInbox.h"
#include "services/MacNotifications.h"
#include "settings/MacAccountSettingsModel.h"
#include "settings/MacNotificationSettingsModel.h"
#include "settings/MacRecordingSettingsModel.h"
#include "settings/MacTutorMemoryRowsModel.h"
#include "meetings/detection/MeetingMonitor.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"

AccountStore *SettingsServices::accountStore() const
{
    // A QPointer turns null when its object is destroyed, so a store deleted elsewhere leads to
    // the fallback below instead of a dangling pointer.
    if (m_accountStore)
        return m_accountStore;
    // Parented to this object, which deletes it. The cast is needed because a parent must be
    // non-const and this getter is const.
    if (!m_ownAccount)
        m_ownAccount = new AccountStore(AccountStoreDependencies{}, const_cast<SettingsServices *>(this));
    return m_ownAccount;
}

void SettingsServices::setAccountStore(AccountStore *store)
{
    m_accountStore = store;
    emit servicesChanged();
}

MacNotifications &SettingsServices::notifications() const
{
    if (m_notifications)
        return *m_notifications;
    if (!m_ownNotifications)
        m_ownNotifications = MacNotifications::forApplication(nullptr, const_cast<SettingsServices *>(this));
    return *m_ownNotifications;
}

void SettingsServices::setNotifications(MacNotifications *notices)
{
    m_notifications = notices;
}

MacNotificationInbox *SettingsServices::notificationInbox() const
{
    if (m_inbox)
        return m_inbox;
    if (!m_ownInbox) {
        MacNotificationInbox::Environment env;
        env.launcher = &LauncherEntry::shared();
        m_ownInbox = new MacNotificationInbox(std::move(env), const_cast<SettingsServices *>(this));
    }
    return m_ownInbox;
}

void SettingsServices::setNotificationInbox(MacNotificationInbox *inbox)
{
    m_inbox = inbox;
    emit servicesChanged();
}

MeetingMonitor *SettingsServices::meetingMonitor() const
{
    return m_meetingMonitor;
}

void SettingsServices::setMeetingMonitor(MeetingMonitor *monitor)
{
    m_meetingMonitor = monitor;
}

void SettingsServices::connectApplication(AppModel *model)
{
    // Drops the former recorder's signal first, or two recorders would drive one idle flag after a
    // second call.
    disconnect(m_phaseConnection);
    if (!model) {
        m_signOut = {};
        setRecorderIdle(true);
        return;
    }
    // The stored function can outlive the model; calling it then does nothing.
    QPointer<AppModel> guarded(model);
    m_signOut = [guarded] {
        if (guarded)
            guarded->signOut();
    };
    RecorderController *recorder = model->recorder();
    // A model without a recorder counts as idle, so sign-out stays possible.
    const auto follow = [this, recorder] { setRecorderIdle(!recorder || recorder->phase() == RecorderController::Phase::Idle); };
    if (recorder)
        m_phaseConnection = connect(recorder, &RecorderController::phaseChanged, this, follow);
    // The signal reports only later changes, so the present phase is read once here.
    follow();
}

void SettingsServices::setRecorderIdle(bool idle)
{
    if (m_recorderIdle == idle)
        return;
    m_recorderIdle = idle;
    emit recorderIdleChanged();
}

void SettingsServices::signOut()
{
    // Calling an empty std::function would throw, hence the second test.
    if (m_recorderIdle && m_signOut)
        m_signOut();
}

MacAccountSettingsModel *SettingsServices::accountPane(QObject *owner)
{
    return new MacAccountSettingsModel(*this, owner);
}

MacTutorMemoryRowsModel *SettingsServices::tutorMemory(QObject *owner) const
{
    // The store is resolved now; a store set later does not reach a model already made.
    return new MacTutorMemoryRowsModel(accountStore(), owner);
}

MacRecordingSettingsModel *SettingsServices::recordingPane(QObject *owner) const
{
    // The monitor has no fallback, so this pointer can be null.
    return new MacRecordingSettingsModel(Defaults::shared(), LoginItem::mainApp(), meetingMonitor(), owner);
}

MacNotificationSettingsModel *SettingsServices::notificationPane(QObject *owner) const
{
    return new MacNotificationSettingsModel(notifications(), *notificationInbox(), owner);
}
