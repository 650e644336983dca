// bin/tovrin: starts the application with the C library's allocator set for a quick start. The
// application is libexec/tovrin-app beside this bin/ folder when installed, else tovrin-app
// beside this program (the build folder). "--help" and "--version" reach the application, which
// answers them before it opens a display.
// glibc reads these settings only when a process starts, before any of its code runs, so they
// are given here: glibc.malloc.top_pad, the heap grows in large steps while the window is built
// (the application sets glibc's default back once its first frame is up). Only what the window
// touches becomes resident. The heap is not backed by transparent huge pages
// (glibc.malloc.hugetlb=1): a huge page is resident whole once touched, which held some
// 100 MiB more for the life of the window and started it no sooner.
// Settings the caller gives in GLIBC_TUNABLES come after these and win. The application hands
// the caller's own value on to the processes it starts (TOVRIN_CALLER_TUNABLES), and learns
// where this launcher is (TOVRIN_LAUNCHER_PATH) for what must start it again, like autostart.
//
// Only the C library is used here: this program runs before every start of the window.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char startTunables[] = "glibc.malloc.top_pad=16777216";
constexpr char applicationName[] = "tovrin-app";
constexpr char installedPlace[] = "/../libexec/";

} // namespace

int main(int, char *argv[])
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "tovrin: cannot find its own program: %s\n", std::strerror(errno));
        return 127;
    }
    self[length] = '\0';
    const char *slash = std::strrchr(self, '/');
    const int folderLength = static_cast<int>(slash - self);
    char application[PATH_MAX + sizeof installedPlace + sizeof applicationName];
    std::snprintf(application, sizeof application, "%.*s%s%s", folderLength, self, installedPlace, applicationName);
    if (access(application, X_OK) != 0)
        std::snprintf(application, sizeof application, "%.*s/%s", folderLength, self, applicationName);

    const char *caller = std::getenv("GLIBC_TUNABLES");
    const bool callerSets = caller && *caller;
    const size_t size = sizeof startTunables + (callerSets ? std::strlen(caller) + 1 : 0);
    char *tunables = static_cast<char *>(std::malloc(size));
    if (!tunables)
        return 127;
    std::snprintf(tunables, size, "%s%s%s", startTunables, callerSets ? ":" : "", callerSets ? caller : "");
    if (setenv("TOVRIN_CALLER_TUNABLES", caller ? caller : "", 1) != 0
        || setenv("TOVRIN_LAUNCHER_PATH", self, 1) != 0 || setenv("GLIBC_TUNABLES", tunables, 1) != 0) {
        std::fprintf(stderr, "tovrin: cannot set the environment: %s\n", std::strerror(errno));
        return 127;
    }
    execv(application, argv);
    std::fprintf(stderr, "tovrin: cannot start %s: %s\n", application, std::strerror(errno));
    return 127;
}
