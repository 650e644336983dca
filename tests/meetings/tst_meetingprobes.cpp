// The desktop probes on real services: recording streams of the test sound server, and windows
// of a private X server.

#include "meetings/detection/MeetingProbes.h"
#include "platform/DesktopProbes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pulse/pulseaudio.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// A recording stream from the default source, held until destroyed. Corked streams are paused.
class TestStream
{
public:
    // Blocks until the stream is ready or has failed, and leaves the outcome in ok. A null binary
    // leaves the property unset, so that PULSE_PROP from the environment can supply it, as in the
    // helper process.
    TestStream(bool corked, const char *binary)
    {
        m_loop = pa_threaded_mainloop_new();
        pa_proplist *props = pa_proplist_new();
        if (binary)
            pa_proplist_sets(props, PA_PROP_APPLICATION_PROCESS_BINARY, binary);
        m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "probe test", props);
        pa_proplist_free(props);
        // Set before the loop starts, so no state change can be missed; without the signal the
        // wait below would sleep on.
        pa_context_set_state_callback(m_context, &TestStream::signal, m_loop);
        // Locked before the start, so the loop thread cannot dispatch anything until the first
        // wait gives up the lock.
        pa_threaded_mainloop_lock(m_loop);
        pa_threaded_mainloop_start(m_loop);
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        // The wait releases the lock while it sleeps and takes it again before returning. The
        // state is read again each time because steps such as authorizing also signal; a failed or
        // terminated context ends the loop too.
        while (pa_context_get_state(m_context) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            pa_threaded_mainloop_wait(m_loop);
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 1};
        m_stream = pa_stream_new(m_context, "voice", &spec, nullptr);
        pa_stream_set_state_callback(m_stream, &TestStream::signalStream, m_loop);
        // The null device name selects the server's default source, and null buffer attributes its
        // default sizes.
        pa_stream_connect_record(m_stream, nullptr, nullptr,
                                 corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS);
        while (pa_stream_get_state(m_stream) == PA_STREAM_CREATING)
            pa_threaded_mainloop_wait(m_loop);
        ok = pa_stream_get_state(m_stream) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~TestStream()
    {
        // The loop thread also uses the stream and context, so both are taken down under the lock.
        pa_threaded_mainloop_lock(m_loop);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        // Stopping joins the loop thread, which needs the lock to finish; calling this with the
        // lock held would deadlock.
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }
    bool ok = false;

private:
    // Runs on the loop thread, with the lock already held there, and wakes the constructor's wait.
    // The 0 means that it does not wait for the woken thread to accept.
    static void signal(pa_context *, void *loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }
    static void signalStream(pa_stream *, void *loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};

// This program started again as another process holding one stream; its client properties come
// from PULSE_PROP, as a meeting application's own would.
std::unique_ptr<QProcess> streamProcess(const QString &mode, const QString &binary)
{
    auto process = std::make_unique<QProcess>();
    // Starts from this process's own environment, so that the child keeps the settings it needs to
    // reach the same sound server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_PROP", "application.process.binary=" + binary);
    process->setProcessEnvironment(env);
    process->start(QCoreApplication::applicationFilePath(), {"--stream-helper", mode});
    if (!process->waitForStarted())
        return nullptr;
    // Loops because output may arrive in pieces. It ends with a full line, or when the helper
    // exits or stays silent for the guard time.
    while (!process->canReadLine() && process->waitForReadyRead(hangGuardMs)) {
    }
    // The helper says whether its stream reached the server; one that did not is no test.
    if (process->readLine().trimmed() != "ready")
        return nullptr;
    // The caller owns the helper: destroying the QProcess kills it, and with it the recording
    // stream. The same happens on the null returns above.
    return process;
}

// What the sound server itself lists, for a failure's message: its defaults and every recording
// stream with its properties.
QByteArray serverView()
{
    QByteArray view;
    for (const QStringList &args : {QStringList{"info"}, QStringList{"list", "source-outputs"}}) {
        QProcess pactl;
        pactl.start("pactl", args);
        // A pactl that does not finish in time adds nothing, so the message may be partial or
        // empty.
        if (pactl.waitForFinished(hangGuardMs))
            view += pactl.readAllStandardOutput();
    }
    return view;
}

// Runs the streams through the app matching with a fake in place of the desktop's windows, so the
// answer rests on recording alone.
QSet<QString> microphoneApps(RecordingStreams &streams)
{
    FakeDesktopWindows windows;
    return MeetingProbes(streams, windows).appsUsingMicrophone();
}

// A private X server.
class PrivateX
{
public:
    PrivateX()
    {
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output once it accepts clients. Nothing is hard-coded, so parallel runs do not
        // collide.
        m_server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (!m_server.waitForStarted())
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(hangGuardMs)) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        // The number 99 becomes ":99". Without a number the display stays empty, which the test
        // takes as a failed start.
        if (!number.isEmpty())
            display = ":" + QString::fromLatin1(number);
    }
    ~PrivateX()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    QString display;

private:
    QProcess m_server;
};

// Makes top-level windows with the properties a program would set.
class WindowMaker
{
public:
    explicit WindowMaker(const QString &display)
    {
        m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~WindowMaker() { xcb_disconnect(m_connection); }

    // An empty text or a pid of 0 leaves that property off the window, which is how the tests
    // reach the probe's fallbacks.
    struct Spec
    {
        QByteArray netName;   // _NET_WM_NAME
        QByteArray wmName;    // WM_NAME
        QByteArray wmClass;   // "instance\0class\0"
        quint32 pid = 0;
    };
    // The properties are set before the window is mapped, and the round trip at the end makes the
    // window visible to other connections before this returns.
    xcb_window_t make(const Spec &spec)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!spec.netName.isEmpty())
            set(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, spec.netName);
        if (!spec.wmName.isEmpty())
            set(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, spec.wmName);
        if (!spec.wmClass.isEmpty())
            set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, spec.wmClass);
        // The pid goes over as one 32-bit element in host byte order: 4 bytes at format 32.
        if (spec.pid)
            set(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                QByteArray(reinterpret_cast<const char *>(&spec.pid), 4));
        xcb_map_window(m_connection, window);
        xcb_aux_sync();
        return window;
    }
    void setClientList(const QList<xcb_window_t> &windows)
    {
        set(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
            QByteArray(reinterpret_cast<const char *>(windows.constData()), windows.size() * 4));
        xcb_aux_sync();
    }

private:
    // Requests are only queued by xcb. Asking for any reply flushes them, and since the server
    // handles one connection's requests in order, the reply proves that the earlier ones are done.
    // Without it the probe, on its own connection, could look too early.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }
    // The 0 asks the server to create the atom if no client has named it yet, as is likely on a
    // fresh server.
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, strlen(name), name), nullptr);
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    }
    void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format, const QByteArray &data)
    {
        // The length counts elements, not bytes: 10 bytes at format 8 are 10 elements, two window
        // ids of 8 bytes at format 32 are 2.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            data.size() / (format / 8), data.constData());
    }
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

} // namespace

class TestMeetingProbes : public QObject
{
    Q_OBJECT
private slots:
    void recordingStreams()
    {
        auto probe = RecordingStreams::soundServer();
        // Another program records: a matched binary shows as its table id.
        auto zoom = streamProcess("running", "zoom");
        QVERIFY2(zoom, serverView().constData());
        // Polled, since the stream reaches the probe's snapshot some time after the helper reports
        // ready.
        QTRY_VERIFY2_WITH_TIMEOUT(microphoneApps(*probe) == QSet<QString>{"us.zoom.xos"},
                                  serverView().constData(), hangGuardMs);
        const QList<RecordingStreamInfo> current = probe->current();
        QCOMPARE(current.size(), 1);
        QCOMPARE(current[0].pid, zoom->processId());

        // Paused (corked) streams and our own do not count; an unknown program is no meeting.
        auto corked = streamProcess("corked", "slack");
        auto other = streamProcess("running", "arecord");
        QVERIFY2(corked && other, serverView().constData());
        // Both carry Slack names, so they would show up as Slack if streams of this process were
        // counted.
        TestStream ours(false, "com.tinyspeck.slackmacgap");
        TestStream oursToo(false, "slack");
        QVERIFY(ours.ok && oursToo.ok);
        // Five streams are open now; the two left are the running zoom and arecord helpers.
        QTRY_COMPARE_WITH_TIMEOUT(probe->current().size(), 2, hangGuardMs);
        QCOMPARE(microphoneApps(*probe), QSet<QString>{"us.zoom.xos"});

        // The snapshot follows streams that end.
        zoom->kill();
        zoom->waitForFinished();
        // The arecord helper is still recording here, so an empty set also shows that it never
        // counts as a meeting app.
        QTRY_VERIFY_WITH_TIMEOUT(microphoneApps(*probe).isEmpty(), hangGuardMs);
        for (QProcess *helper : {corked.get(), other.get()}) {
            helper->kill();
            helper->waitForFinished();
        }
    }

    void windows()
    {
        PrivateX x;
        if (x.display.isEmpty())
            QFAIL("Xvfb did not start");
        WindowMaker maker(x.display);
        auto desktop = DesktopWindows::x11(x.display);
        QVERIFY(desktop->titlesReadable());
        FakeRecordingStreams streams;
        MeetingProbes probes(streams, *desktop);

        // A program named like Slack owns a window by its pid alone.
        QTemporaryDir dir;
        // A copy of sleep under this name gives a real process whose executable is called slack,
        // without needing Slack.
        const QString slack = dir.filePath("slack");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), slack));
        QProcess owner;
        owner.start(slack, {"600"});
        QVERIFY(owner.waitForStarted());

        // The explicit length keeps the embedded zero bytes: "zoom", zero, "zoom", zero makes 10.
        // With no _NET_WM_NAME the title comes from WM_NAME.
        const xcb_window_t main = maker.make({"", "Zoom", QByteArray("zoom\0zoom\0", 10), 0});
        maker.make({"", "Meet - abc-defg-hij", QByteArray("google-chrome\0Google-chrome\0", 28), 0});
        // Has both names; the expected titles show that _NET_WM_NAME wins.
        const xcb_window_t meeting = maker.make({"Zoom Meeting", "ignored", QByteArray("zoom\0zoom\0", 10), 0});
        // A meeting-like title on a foreign class must not match, and the untitled zoom window
        // after it must add no entry.
        maker.make({"Zoom Meeting", "", QByteArray("xterm\0XTerm\0", 12), 0});
        maker.make({"", "", QByteArray("zoom\0zoom\0", 10), 0});
        maker.make({"Huddle", "", {}, quint32(owner.processId())});

        // No window manager: the root's children in stacking order.
        QHash<QString, QStringList> expected{
            {"us.zoom.xos", {"Zoom", "Zoom Meeting"}},
            {"com.google.Chrome", {"Meet - abc-defg-hij"}},
            {"com.tinyspeck.slackmacgap", {"Huddle"}},
        };
        QCOMPARE(probes.windowTitlesByApp(), expected);

        // A window manager's list, when there is one, gives the windows and their order.
        maker.setClientList({meeting, main});
        QCOMPARE(probes.windowTitlesByApp(), (QHash<QString, QStringList>{{"us.zoom.xos", {"Zoom Meeting", "Zoom"}}}));
        owner.kill();
        owner.waitForFinished();
    }

    void unreadableWithoutX11()
    {
        // No server is expected on this display, so the connection fails; the probe must then
        // report unreadable titles and an empty list.
        QVERIFY(!DesktopWindows::x11(":65000")->titlesReadable());
        QVERIFY(DesktopWindows::x11(":65000")->windows().isEmpty());
        // The session variable alone must make the probe call titles unreadable, whether or not a
        // compositor runs.
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        QVERIFY(!DesktopWindows::forSession()->titlesReadable());
        qunsetenv("WAYLAND_DISPLAY");
    }
};

// The helper branch comes first because QTest would reject its arguments.
int main(int argc, char **argv)
{
    // The stream helper: hold one recording stream until killed.
    if (argc == 3 && std::strcmp(argv[1], "--stream-helper") == 0) {
        TestStream stream(std::strcmp(argv[2], "corked") == 0, nullptr);
        // The flush by endl matters: standard output is a pipe here, and the parent waits for this
        // line.
        std::cout << (stream.ok ? "ready" : "failed") << std::endl;
        std::string line;
        // Blocks without using the processor while the loop thread keeps the stream. It also
        // returns at end of input, so the helper does not outlive a parent that dies.
        std::getline(std::cin, line);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestMeetingProbes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_meetingprobes.moc"
