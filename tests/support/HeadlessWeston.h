#pragma once

// A private headless weston: a Wayland compositor with one output and no seat at all (no
// keyboard, no pointer), as in a kiosk or a remote session. Drawn by its CPU renderer, so its
// screenshooter sees what clients draw. Plain POSIX, so a test can start it before its
// application object exists. Stopped when this goes.
//
//   HeadlessWeston weston;
//   if (!weston.start()) ...          // waits for its socket
//   setenv("WAYLAND_DISPLAY", weston.socket().c_str(), 1);

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>


class HeadlessWeston
{
public:
    ~HeadlessWeston() { stop(); }

    // False when weston is not installed or its socket did not come within the guard.
    bool start(int width = 1600, int height = 1000, std::chrono::milliseconds guard = std::chrono::seconds(60))
    {
        char folder[] = "/tmp/tovrin-weston-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        m_runtime = folder;
        const std::string socketName = "wayland-tovrin-test";
        const std::string runtimeVariable = "XDG_RUNTIME_DIR=" + m_runtime;
        std::vector<std::string> env{runtimeVariable};
        for (char **e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0
                && entry.rfind("DISPLAY=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<std::string> args{"weston",
                                      "--backend=headless-backend.so",
                                      "--use-pixman",
                                      "--no-config",
                                      "--idle-time=0",
                                      "--socket=" + socketName,
                                      "--width=" + std::to_string(width),
                                      "--height=" + std::to_string(height),
                                      "--log=" + m_runtime + "/weston.log"};
        if (m_debug)
            args.push_back("--debug"); // lets weston-screenshooter take the output
        std::vector<char *> argv, envp;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid < 0) {
            m_pid = 0;
            return false;
        }
        if (m_pid == 0) {
            // Ends with the test, also one that crashed, and holds none of its output pipes
            // (its log is in its folder).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd : {0, 1, 2})
                dup2(null, fd);
            execvpe("weston", argv.data(), envp.data());
            _exit(127);
        }
        m_socket = m_runtime + "/" + socketName;
        // Ready once a client connects: its socket is bound a moment before it listens.
        const auto until = std::chrono::steady_clock::now() + guard;
        while (!accepts()) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Before start(): lets weston-screenshooter read the output.
    void allowScreenshots() { m_debug = true; }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
        if (!m_runtime.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_runtime, ignored);
            m_runtime.clear();
        }
    }

    // The socket's absolute path: WAYLAND_DISPLAY for a client that keeps its own runtime folder.
    const std::string &socket() const { return m_socket; }
    const std::string &runtimeFolder() const { return m_runtime; }
    pid_t pid() const { return m_pid; }

private:
    bool accepts() const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_socket.size() >= sizeof(address.sun_path))
            return false;
        std::strcpy(address.sun_path, m_socket.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        ::close(fd);
        return connected;
    }

    pid_t m_pid = 0;
    bool m_debug = false;
    std::string m_runtime;
    std::string m_socket;
};
