#include "app/AppServices.h"

#include "account/AccountStore.h"
#include "backend/NativeBackendConfiguration.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"

#include <QDesktopServices>

AppServices &AppServices::shared()
{
    static auto *services = new AppServices;
    return *services;
}

AppServices *AppServices::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void AppServices::setRecorder(RecorderController *recorder)
{
    if (m_recorder)
        disconnect(m_recorder, nullptr, this, nullptr);
    m_recorder = recorder;
    if (m_recorder)
        connect(m_recorder, &RecorderController::phaseChanged, this, &AppServices::recorderIdleChanged);
    emit recorderChanged();
    emit recorderIdleChanged();
}

bool AppServices::recorderIdle() const
{
    return !m_recorder || m_recorder->phase() == RecorderController::Phase::Idle;
}

void AppServices::quit()
{
    emit quitRequested();
}

void AppServices::openWebApplication()
{
    const QUrl url = NativeBackendConfiguration::baseURL();
    if (url.isValid() && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void AppServices::bootstrapAccount()
{
    Tasks::launch(AccountStore::shared().bootstrapIfNeeded(), this);
}
