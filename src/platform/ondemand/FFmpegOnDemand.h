#pragma once

// The application does not link FFmpeg at start: its libraries (and the hundred codec libraries
// they pull in) load on the first call into them. This file's functions stand in for the FFmpeg
// functions the application calls, in the executable only; tests link FFmpeg directly.
namespace FFmpegOnDemand {

// Loads the libraries on a background thread, so the first recording does not wait for them.
void preload();

} // namespace FFmpegOnDemand
