#pragma once

#include "AudioCapture.h"

// The sound server through libpulse: PulseAudio, and PipeWire through pipewire-pulse.
class PulseBackend final : public AudioBackend
{
public:
    std::unique_ptr<AudioCaptureStream> createCapture(const AudioCaptureOptions &options) override;
    bool microphoneAvailable() override;
    bool systemAudioAvailable() override;
    bool waitForServer(int timeoutMs, const std::atomic<bool> &cancelled) override;
};
