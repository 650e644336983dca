#pragma once

#include <QList>
#include <QString>

#include <memory>

// What the meeting detection sees of the desktop: the sound server's recording streams and the
// top-level windows. Both are read synchronously on the main thread at each detection step.

// One recording stream of another program.
struct RecordingStreamInfo
{
    QString binary;          // application.process.binary
    QString applicationName; // application.name
    qint64 pid = 0;
    QString flatpakId;       // the sandbox's application id, when the program runs in one
    bool operator==(const RecordingStreamInfo &) const = default;
};

// The programs that record from a microphone right now. Our own process, corked (paused) streams,
// streams on monitor sources, helper streams without a client and level meters are left out.
class RecordingStreams
{
public:
    virtual ~RecordingStreams() = default;
    // A snapshot kept current in the background; never blocks.
    virtual QList<RecordingStreamInfo> current() const = 0;

    // Follows the sound server (PulseAudio, or PipeWire's PulseAudio service), reconnecting
    // when it goes away.
    static std::unique_ptr<RecordingStreams> soundServer();
};

// One top-level window and its owner.
struct DesktopWindowInfo
{
    QString title;          // _NET_WM_NAME, else WM_NAME
    qint64 pid = 0;         // _NET_WM_PID; 0 when unknown
    QString binary;         // the owner's executable name, when the pid is known
    QString flatpakId;      // the owner's sandbox application id
    QString windowInstance; // WM_CLASS
    QString windowClass;
    bool operator==(const DesktopWindowInfo &) const = default;
};

class DesktopWindows
{
public:
    virtual ~DesktopWindows() = default;
    // Other programs' window titles can be read (an X11 display with a readable window list).
    virtual bool titlesReadable() = 0;
    // The windows in the window manager's order; empty when not readable.
    virtual QList<DesktopWindowInfo> windows() = 0;

    // The session's windows: X11 when the session is X11, nothing readable on Wayland.
    static std::unique_ptr<DesktopWindows> forSession();
    // The windows of one X11 display (":5").
    static std::unique_ptr<DesktopWindows> x11(const QString &display);
};

// The executable name and sandbox id of a process, read from /proc; empty when unreadable.
struct ProcessIdentity
{
    QString binary;
    QString flatpakId;
};
ProcessIdentity processIdentity(qint64 pid);

// Test stand-ins.
class FakeRecordingStreams final : public RecordingStreams
{
public:
    QList<RecordingStreamInfo> streams;
    QList<RecordingStreamInfo> current() const override { return streams; }
};

class FakeDesktopWindows final : public DesktopWindows
{
public:
    bool readable = true;
    QList<DesktopWindowInfo> list;
    bool titlesReadable() override { return readable; }
    QList<DesktopWindowInfo> windows() override { return readable ? list : QList<DesktopWindowInfo>{}; }
};
