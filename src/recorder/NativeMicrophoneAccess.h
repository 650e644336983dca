#pragma once

#include <QCoroTask>
#include <QObject>

class AudioBackend;

// Whether the in-window recorder may record. There is no per-application microphone permission
// on Linux: recording is allowed when the sound server has a default input, asked afresh each
// time. Nothing is shown to the user here; the caller decides. Main thread.
class NativeMicrophoneAccess : public QObject
{
    Q_OBJECT
public:
    // backend: the shared sound server when null.
    explicit NativeMicrophoneAccess(AudioBackend *backend = nullptr, QObject *parent = nullptr);

    QCoro::Task<bool> allowsRecording();

private:
    AudioBackend *m_backend;
};
