#pragma once

// The application does not link the sound server's client library at start: it (and the codec
// libraries it pulls in) loads on the first call into it. This file's functions stand in for the
// libpulse functions the application calls, in the executable only; tests link libpulse directly.
namespace PulseOnDemand {

// Loads the library on a background thread, so the first recording does not wait for it.
void preload();

} // namespace PulseOnDemand
