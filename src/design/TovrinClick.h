#pragma once

#include <QByteArray>
#include <functional>

// The short click the language controls play on every tap and every choice: a 30 ms, 1500 Hz
// tone in a decaying envelope, made once and kept for the life of the process. When no sound
// can be made every click is silent. Main thread only; the sound itself is made on a thread of
// its own.
class TovrinClick
{
public:
    // The click as a WAVE file: 44 bytes of header, then 1323 signed 16-bit samples at 44100 Hz.
    static QByteArray waveData();
    // Stops the click if it sounds and plays it from the start, without waiting for the sound.
    static void play();
    // Replaces what play() does (tests count clicks instead of sounding them); empty restores it.
    static void setPlayer(std::function<void()> player);

    static constexpr int sampleRate = 44100;
    static constexpr int sampleCount = 1323;
    static constexpr double volume = 0.5;
};
