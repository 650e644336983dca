#pragma once

#include <QCoroTask>
#include <QObject>

class AudioBackend;

// Whether the in-window recorder may record. There is no per-application microphone permission
// on Linux: recording is allowed when the sound server has a default input.
class NativeMicrophoneAccess : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showsDeniedPrompt READ showsDeniedPrompt WRITE setShowsDeniedPrompt NOTIFY showsDeniedPromptChanged)
public:
    // backend: the shared sound server when null.
    explicit NativeMicrophoneAccess(AudioBackend *backend = nullptr, QObject *parent = nullptr);

    // True when recording is allowed; a refusal raises showsDeniedPrompt.
    QCoro::Task<bool> allowsRecording();

    bool showsDeniedPrompt() const { return m_showsDeniedPrompt; }
    void setShowsDeniedPrompt(bool shows);

signals:
    void showsDeniedPromptChanged();

private:
    AudioBackend *m_backend;
    bool m_showsDeniedPrompt = false;
};
