#pragma once

#include <QObject>

#include <functional>

class QQmlApplicationEngine;
class QQmlEngine;

// The moments the main window puts its first frame on the screen, and the first frame that
// holds its content: the screen its root view loads (the item of the loader named
// "rootContent"), which compiles on the QML engine's thread while the window already shows,
// once it is complete: a screen with a "screenComplete" property counts from the first frame
// in which it is true (the home screen: with the sidebar's saved sessions).
// A window without that loader has its content in its first frame. Work the window does not
// need to draw (the update check, upload resumption, tray, ...) waits for the content frame, so
// neither frame waits for it.
//
// With TOVRIN_EXIT_AFTER_FIRST_FRAME set in the environment, the process prints
// "first frame <ms>" and then "content frame <ms> <screen>" (milliseconds since the process
// started, the root view's screen) on standard output and ends after the second: the start-up
// benchmark runs the real binary this way. With TOVRIN_REPORT_START instead, it prints the same
// lines, then "deferred work done" once the work waiting for the content frame has run, and
// keeps running: the start tests watch the real binary this way.
// With TOVRIN_COUNT_FIRST_FRAME set as well, it prints
// "content made <files> <Qt's files> <objects> <items> <texts>" after it: the QML files loaded
// before the content frame (ours, then Qt's; each named on standard error) and the objects,
// items and texts then in the window.
namespace FirstFrame {

// Watches the first window the engine creates. Call before engine.load().
void watch(QQmlApplicationEngine &engine);

// With TOVRIN_COUNT_FIRST_FRAME set, starts counting the QML files the engine loads (watch()
// does too): called as the engine is made, the files its warm-up loads ahead count as well.
void countLoads(QQmlEngine &engine);

// Runs work once the content frame is shown (at once when it already was), on the event loop.
// A window that never draws (hidden, failed) lets the work run after a short grace period.
void after(QObject *context, std::function<void()> work);

// Runs work once the content frame is shown, with the screen it holds ("home", "signIn"; empty
// when the window never drew it): first of the deferred work, or, when the process ends at the
// content frame (TOVRIN_EXIT_AFTER_FIRST_FRAME), right before it ends.
void atContent(std::function<void(const QString &screen)> work);

// Whether the window has drawn its first frame.
bool shown();

// Whether a watched window's content frame is still to come: what its screen does not show in
// that frame (rows past a list's edge) can wait for it. False when no window is watched.
bool contentPending();

// Milliseconds from the start of this process to now (as the kernel counts it, in 10 ms steps).
qint64 msSinceProcessStart();

} // namespace FirstFrame
