/*
 * Answers whether recording may start by asking the given sound backend, or the shared one, on
 * each call.
 */
#include "recorder/NativeMicrophoneAccess.h"

#include "platform/AudioCapture.h"

NativeMicrophoneAccess::NativeMicrophoneAccess(AudioBackend *backend, QObject *parent)
    : QObject(parent), m_backend(backend)
{
}

QCoro::Task<bool> NativeMicrophoneAccess::allowsRecording()
{
    AudioBackend &backend = m_backend ? *m_backend : AudioBackend::shared();
    co_return backend.microphoneAvailable();
}
