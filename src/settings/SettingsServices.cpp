#include "settings/SettingsServices.h"

#include "account/AccountStore.h"
#include "meetings/detection/MeetingMonitor.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"

namespace {
QPointer<SettingsServices> installed;
}

SettingsServices &SettingsServices::shared()
{
    if (installed)
        return *installed;
    static auto *services = new SettingsServices(nullptr);
    return *services;
}

void SettingsServices::setShared(SettingsServices *services)
{
    installed = services;
}

SettingsServices *SettingsServices::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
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
    disconnect(m_phaseConnection);
    if (!model) {
        m_signOut = {};
        setRecorderIdle(true);
        return;
    }
    QPointer<AppModel> guarded(model);
    m_signOut = [guarded] {
        if (guarded)
            guarded->signOut();
    };
    RecorderController *recorder = model->recorder();
    const auto follow = [this, recorder] { setRecorderIdle(!recorder || recorder->phase() == RecorderController::Phase::Idle); };
    if (recorder)
        m_phaseConnection = connect(recorder, &RecorderController::phaseChanged, this, follow);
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
    if (m_recorderIdle && m_signOut)
        m_signOut();
}
