#include "recorder/NativeMicrophoneAccess.h"

#include "platform/AudioCapture.h"

NativeMicrophoneAccess::NativeMicrophoneAccess(AudioBackend *backend, QObject *parent)
    : QObject(parent), m_backend(backend)
{
}

QCoro::Task<bool> NativeMicrophoneAccess::allowsRecording()
{
    AudioBackend &backend = m_backend ? *m_backend : AudioBackend::shared();
    if (backend.microphoneAvailable())
        co_return true;
    setShowsDeniedPrompt(true);
    co_return false;
}

void NativeMicrophoneAccess::setShowsDeniedPrompt(bool shows)
{
    if (m_showsDeniedPrompt == shows)
        return;
    m_showsDeniedPrompt = shows;
    emit showsDeniedPromptChanged();
}
