/*
 * Works out whether the microphone and computer audio can be recorded by combining what the audio
 * backend finds with stored flags saying whether the user has been asked. probe() computes a fresh
 * pair, probed() keeps the first pair for the getters, and refresh() replaces it and signals a
 * difference. The request methods store their flag before refreshing, which moves a missing device
 * from NotAsked to NotAllowed. A one-second timer repeats refresh() while watching is on, and
 * finish() stores the end of the setup and stops that timer.
 */
#include "app/PermissionsModel.h"

#include "platform/AudioCapture.h"
#include "platform/Defaults.h"

#include <QTimer>

namespace {
const QString finishedKey = QStringLiteral("didFinishPermissionSetup");
const QString askedComputerAudioKey = QStringLiteral("didAskComputerAudioPermission");
const QString askedMicrophoneKey = QStringLiteral("didAskMicrophonePermission");
}

PermissionsModel::PermissionsModel(AudioBackend *backend, Defaults *defaults, QObject *parent)
    : QObject(parent), m_backend(backend), m_defaults(defaults)
{
    m_isDone = this->defaults().value(finishedKey, false).toBool();
    if (!m_isDone) {
        refresh();
        // Reads the pair refresh() has just cached, so there is no second probe. When both are
        // already available, the setup finishes here without any request.
        if (allAllowed())
            finish();
    }
}

PermissionsModel &PermissionsModel::shared()
{
    // Created on first use and never deleted, so no destructor runs during static teardown.
    static auto *model = new PermissionsModel(nullptr);
    return *model;
}

PermissionsModel *PermissionsModel::create(QQmlEngine *, QJSEngine *)
{
    // QML would otherwise own the object it gets from create() and delete the shared instance
    // along with the engine.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

AudioBackend &PermissionsModel::backend() const
{
    return m_backend ? *m_backend : AudioBackend::shared();
}

Defaults &PermissionsModel::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

std::pair<PermissionsModel::Status, PermissionsModel::Status> PermissionsModel::probe() const
{
    // Nothing is granted per application here: a device that is missing reads as not allowed
    // once we have looked for it, so the row offers the sound settings.
    const bool askedMicrophone = m_askedMicrophone || defaults().value(askedMicrophoneKey, false).toBool();
    // With no input device and no flag this gives NotAsked; after requestMicrophone() the same
    // machine gives NotAllowed. An available device gives Allowed whatever the flags say.
    const Status microphone = backend().microphoneAvailable() ? Status::Allowed
        : askedMicrophone                                     ? Status::NotAllowed
                                                              : Status::NotAsked;
    const Status computerAudio = backend().systemAudioAvailable() ? Status::Allowed
        : defaults().value(askedComputerAudioKey, false).toBool() ? Status::NotAllowed
                                                                  : Status::NotAsked;
    return {microphone, computerAudio};
}

std::pair<PermissionsModel::Status, PermissionsModel::Status> PermissionsModel::probed() const
{
    // The first answer is no change anyone saw, so it is not announced.
    if (!m_probed) {
        std::tie(m_microphone, m_computerAudio) = probe();
        m_probed = true;
    }
    return {m_microphone, m_computerAudio};
}

void PermissionsModel::refresh()
{
    const auto [microphone, computerAudio] = probe();
    // Before the first probe the fields hold only defaults, so a first refresh() signals even when
    // its result equals them.
    const bool known = m_probed;
    m_probed = true;
    if (known && microphone == m_microphone && computerAudio == m_computerAudio)
        return;
    m_microphone = microphone;
    m_computerAudio = computerAudio;
    emit statusChanged();
}

void PermissionsModel::requestMicrophone()
{
    m_askedMicrophone = true;
    defaults().setValue(askedMicrophoneKey, true);
    refresh();
}

void PermissionsModel::requestComputerAudio()
{
    defaults().setValue(askedComputerAudioKey, true);
    refresh();
}

void PermissionsModel::requestAll()
{
    // The checks below need current values. A status already at NotAllowed gets this re-check but
    // no new request.
    refresh();
    if (microphone() == Status::NotAsked)
        requestMicrophone();
    if (computerAudio() == Status::NotAsked)
        requestComputerAudio();
}

void PermissionsModel::startWatching()
{
    // The timer's existence is the watching state that isWatching() reports; a second timer would
    // leave the first one running unreachable.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &PermissionsModel::refresh);
    m_timer->start();
    emit watchingChanged();
}

void PermissionsModel::stopWatching()
{
    if (!m_timer)
        return;
    delete m_timer;
    // Cleared before the signal, so handlers that read isWatching() see false.
    m_timer = nullptr;
    emit watchingChanged();
}

void PermissionsModel::finish()
{
    // Repeated calls store the flag and stop the timer again, but isDoneChanged is emitted only on
    // the change from false to true.
    defaults().setValue(finishedKey, true);
    stopWatching();
    if (m_isDone)
        return;
    m_isDone = true;
    emit isDoneChanged();
}

bool PermissionsModel::openSoundSettings()
{
    return backend().openSoundSettings();
}
