#pragma once

#include <QObject>

#include <functional>

class QQmlApplicationEngine;

// The moment the main window has put its first frame on the screen. Work the window does not
// need to draw (the update check, upload resumption, tray, ...) waits for it, so the window
// shows as early as a bare Qt Quick window would.
//
// With TOVRIN_EXIT_AFTER_FIRST_FRAME set in the environment, the process prints
// "first frame <ms>" (milliseconds since the process started) on standard output at that
// moment and ends the process: the start-up benchmark runs the real binary this way.
namespace FirstFrame {

// Watches the first window the engine creates. Call before engine.load().
void watch(QQmlApplicationEngine &engine);

// Runs work once the first frame is shown (at once when it already was), on the event loop.
// A window that never draws (hidden, failed) lets the work run after a short grace period.
void after(QObject *context, std::function<void()> work);

bool shown();

// Milliseconds from the start of this process to now (as the kernel counts it, in 10 ms steps).
qint64 msSinceProcessStart();

} // namespace FirstFrame
