/*
 * Fetches secrets through a short-lived helper process, so that a later read may find its answer
 * already waiting. start() registers the items as pending and hands them to a detached worker;
 * lookUp() builds one request, runExchange() and exchange() pass it through the helper's stdin and
 * stdout, and the worker then files the answers in a shared State. take(), isReading(), forget()
 * and settle() meet the worker only through that State, under its mutex and condition variable.
 * readDirect() and writeDirect() use the same exchange but bypass the State and block their
 * caller. A failed exchange yields no answers at all, never a partial list.
 */
#include "SecretPrefetch.h"
#include "SecretWire.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QtGlobal>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The helper that speaks to the Secret Service: libsecret, GIO and libgcrypt load in its process,
// which ends when it has answered, not in this one for the rest of the window's life.
constexpr char helperName[] = "tovrin-secrets";
// Longer than the Secret Service's own D-Bus timeout (25 s) for an unlock prompt's answer.
constexpr int defaultBoundMs = 30000;

// The mutex is needed because setHelper() and the exchanges can run on different threads. Each
// exchange copies the values at its beginning, so a change affects later exchanges only.
struct HelperSetting
{
    std::mutex mutex;
    std::string program; // empty: beside this executable
    int boundMs = defaultBoundMs;
};

HelperSetting &helperSetting()
{
    static HelperSetting *s = new HelperSetting; // read by the worker, which may outlive main
    return *s;
}

// The helper for this executable (helperIn its folder).
std::string helperProgram()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink() adds no terminator, so the string below is built from the returned length.
    if (length <= 0)
        return {};
    std::string folder(self, size_t(length));
    // Keeps the trailing slash that helperIn() relies on: /opt/app/bin/prog becomes /opt/app/bin/.
    folder.resize(folder.rfind('/') + 1);
    return SecretPrefetch::helperIn(folder);
}

// One item's reply. takeAnswers() refuses data with any status but Found, so only a found item
// carries bytes.
struct Answer
{
    SecretWire::Status status;
    QByteArray data;
};

// Sole owner of a descriptor, with -1 for none. Copying is deleted because two owners would close
// the same number twice; reset() may be called early and again by the destructor without harm.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped because poll() takes a negative timeout as no limit: 250 ms past the deadline would
    // give -250 and wait forever, while 0 just checks once.
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Waits for the fd to be ready for `events` before the deadline.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, remainingMs(deadline));
        // A signal restarts the wait with the time that is left, not with the full bound.
        if (ready < 0 && errno == EINTR)
            continue;
        // A hang-up or error also counts as ready, since poll() reports those unasked; the read or
        // write that follows finds out which it was.
        return ready > 0;
    }
}

// Whether the process ends before the deadline (it may have closed its output and still run).
// Without pidfds (kernels before 5.3) the caller's waitpid() waits as it would.
bool endsBefore(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
#ifdef SYS_pidfd_open
    // A pidfd becomes readable when its process ends, which gives the wait a deadline that
    // waitpid() lacks. The child has not been reaped yet, so its pid cannot have passed to another
    // process.
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        const Fd process(pidfd);
        return waitFor(pidfd, POLLIN, deadline);
    }
#endif
    Q_UNUSED(pid);
    Q_UNUSED(deadline);
    return true;
}

// Overwrites the bytes before releasing them. fill() detaches a shared array first, so another
// QByteArray sharing the data would keep its content.
void wipe(QByteArray &data)
{
    data.fill('\0');
    data.clear();
}

void wipe(std::vector<Answer> &answers)
{
    for (Answer &answer : answers)
        wipe(answer.data);
    answers.clear();
}

// Moves the answers that are whole at the front of `incoming` to `answers`. False when the
// bytes are not answers of ours.
bool takeAnswers(SecretWire::Buffer &incoming, bool &magicSeen, std::vector<Answer> &answers, size_t expected,
                 SecretWire::Op op)
{
    using Result = SecretWire::Reader::Result;
    // The reader is rebuilt on each pass because consume() changes the buffer under it. A frame
    // that is only partly there stays in the buffer and is parsed again from its start once more
    // bytes arrive.
    for (;;) {
        SecretWire::Reader reader(incoming.view());
        if (!magicSeen) {
            const Result r = reader.magicWord();
            // NeedMore is not an error here: true tells the caller to read on, and whether the
            // answers are complete is judged after the helper has ended.
            if (r != Result::Ok)
                return r == Result::NeedMore;
            magicSeen = true;
            incoming.consume(reader.position());
            continue;
        }
        if (incoming.size() == 0)
            return true;
        uint8_t status = 0;
        std::string_view data;
        Result r = reader.byte(status);
        if (r == Result::Ok)
            r = reader.field(data);
        if (r != Result::Ok)
            return r == Result::NeedMore;
        const auto s = SecretWire::Status(status);
        // A status must suit the request: Stored in reply to a lookup, or Found in reply to a
        // store, marks the whole output as malformed.
        const bool fits = op == SecretWire::Op::Lookup
                              ? s == SecretWire::Status::Found || s == SecretWire::Status::NotFound || s == SecretWire::Status::Failed
                              : s == SecretWire::Status::Stored || s == SecretWire::Status::Failed;
        // The count is checked before adding, so a helper asked for 2 items that sends a third
        // frame is refused.
        if (answers.size() == expected || !SecretWire::validStatus(status) || !fits
            || (s != SecretWire::Status::Found && !data.empty()))
            return false;
        // The data is copied out before consume() drops the frame it was read from.
        answers.push_back(Answer{s, QByteArray(data.data(), qsizetype(data.size()))});
        incoming.consume(reader.position());
    }
}

// Runs the helper once: hands it the request and reads its answers, one an item, in order. Only
// a helper that answered every item in well-formed frames and then exited normally counts;
// otherwise nullopt, with the reason in `why` (never a secret). Runs on a thread of its own that
// blocks SIGPIPE (runExchange()).
std::optional<std::vector<Answer>> exchange(const SecretWire::Buffer &request, SecretWire::Op op, size_t expected,
                                            std::string &program, std::string &why)
{
    int boundMs = defaultBoundMs;
    {
        // The lock covers only this copy; holding it through the exchange would block setHelper()
        // for as long as the helper runs.
        HelperSetting &setting = helperSetting();
        std::lock_guard lock(setting.mutex);
        program = setting.program.empty() ? helperProgram() : setting.program;
        boundMs = setting.boundMs;
    }
    if (program.empty()) {
        why = "this program's own place is unknown";
        return std::nullopt;
    }
    int toHelper[2];
    int fromHelper[2];
    if (pipe2(toHelper, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Owning both ends at once lets every early return below close them.
    Fd requestRead(toHelper[0]), requestWrite(toHelper[1]);
    if (pipe2(fromHelper, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    Fd answerRead(fromHelper[0]), answerWrite(fromHelper[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the new descriptor without close-on-exec, so these two ends survive into the
    // helper while the O_CLOEXEC originals do not.
    posix_spawn_file_actions_adddup2(&actions, requestRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answerWrite.get(), STDOUT_FILENO);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    // Closes whatever else this process has open without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // The calling thread blocks SIGPIPE, and a signal mask is inherited across exec. The helper
    // therefore gets an empty mask, and the default action for SIGPIPE in case this process
    // ignores it.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char *argv[] = {program.data(), const_cast<char *>(SecretWire::protocolArgument), nullptr};
    pid_t pid = -1;
    // posix_spawn() returns the error number itself, hence strerror(spawned) and not errno below.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        why = std::string("could not be started: ") + std::strerror(spawned);
        return std::nullopt;
    }
    // The parent must drop its copies of the helper's ends: while it held answerWrite, the read
    // loop would never see end of file, and while it held requestRead, writing to a dead helper
    // would not fail.
    requestRead.reset();
    answerWrite.reset();
    // Without O_NONBLOCK, a write larger than the pipe's free room could block past the deadline.
    // The helper's own ends stay blocking, as the two ends of a pipe have separate status flags.
    fcntl(requestWrite.get(), F_SETFL, fcntl(requestWrite.get(), F_GETFL) | O_NONBLOCK);
    fcntl(answerRead.get(), F_SETFL, fcntl(answerRead.get(), F_GETFL) | O_NONBLOCK);

    // One deadline covers writing, reading and the helper's exit together: if writing takes 2 s of
    // a 30 s bound, 28 s remain for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    bool timedOut = false;
    bool malformed = false;
    bool hungUp = false;
    size_t written = 0;
    while (written < request.size()) {
        if (!waitFor(requestWrite.get(), POLLOUT, deadline)) {
            timedOut = true;
            break;
        }
        const ssize_t n = write(requestWrite.get(), request.data() + written, request.size() - written);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            hungUp = true; // it ended without reading: its answers, if any, tell
            break;
        }
        written += size_t(n);
    }
    // Closing the write end gives the helper end of file on its input.
    requestWrite.reset();

    SecretWire::Buffer incoming;
    bool magicSeen = false;
    std::vector<Answer> answers;
    bool ended = false;
    while (!timedOut && !malformed && !ended) {
        if (!waitFor(answerRead.get(), POLLIN, deadline)) {
            timedOut = true;
            break;
        }
        char chunk[4096];
        const ssize_t n = read(answerRead.get(), chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of file and a read error both end the loop; the exit status and the number of
        // answers then decide whether the result counts.
        if (n <= 0) {
            ended = true;
            break;
        }
        // Whole frames are consumed after each chunk, so the limit applies to an unfinished frame
        // plus the new chunk.
        const bool kept = incoming.size() + size_t(n) <= SecretWire::maxField + 64 && incoming.append(chunk, size_t(n));
        // The chunk may hold secret bytes, and unlike a plain memset this call is not optimised
        // away.
        explicit_bzero(chunk, size_t(n));
        malformed = !kept || !takeAnswers(incoming, magicSeen, answers, expected, op);
    }
    answerRead.reset();
    if (!timedOut && !malformed && !endsBefore(pid, deadline))
        timedOut = true;
    // The kill must come before waitpid(), which has no time limit and would otherwise wait on a
    // helper that hangs.
    if (timedOut || malformed)
        kill(pid, SIGKILL);
    // Reaps the child on every path after a successful start, so no zombie is left.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An empty reason means success. The timeout is tested first because the SIGKILL sent above
    // would otherwise be reported as the helper's own death by signal. Bytes left in the buffer
    // mean that the output stopped in the middle of a frame.
    char reason[160] = "";
    if (timedOut)
        std::snprintf(reason, sizeof reason, "no answer within %.1f s", boundMs / 1000.0);
    else if (malformed || incoming.size() > 0)
        std::snprintf(reason, sizeof reason, "its answer is not in the expected form");
    else if (WIFSIGNALED(status))
        std::snprintf(reason, sizeof reason, "it ended by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else if (WEXITSTATUS(status) != 0 || answers.size() < expected)
        std::snprintf(reason, sizeof reason, "it ended with status %d after %zu of %zu answers%s", WEXITSTATUS(status),
                      answers.size(), expected, hungUp ? ", without reading the request" : "");
    if (reason[0]) {
        why = reason;
        wipe(answers);
        return std::nullopt;
    }
    return answers;
}

// Each exchange runs on a thread of its own with SIGPIPE blocked: a helper that ends before it
// has read the request fails the write instead of ending this process. A SIGPIPE left pending
// goes with the thread.
std::optional<std::vector<Answer>> runExchange(const SecretWire::Buffer &request, SecretWire::Op op, size_t expected)
{
    // Changes the mask of the calling thread for good, so callers run this on a thread made for
    // the exchange.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::string program;
    std::string why;
    std::optional<std::vector<Answer>> answers = exchange(request, op, expected, program, why);
    if (!answers)
        qWarning("The Secret Service helper %s gave no answer: %s. The secret store reads the items itself.",
                 program.empty() ? helperName : program.c_str(), why.c_str());
    return answers;
}

bool appendName(SecretWire::Buffer &request, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    return request.appendField({utf8.constData(), size_t(utf8.size())});
}

// Moves the data out of the answer. Stored cannot arrive here, as takeAnswers() rejects it for a
// lookup, so the default case stands for Failed.
SecretLookup toLookup(Answer &&answer)
{
    switch (answer.status) {
    case SecretWire::Status::Found:
        return SecretLookup::found(std::move(answer.data));
    case SecretWire::Status::NotFound:
        return SecretLookup::notFound();
    default:
        return SecretLookup::failed();
    }
}

void wipe(SecretLookup &lookup)
{
    wipe(lookup.data);
}

// The helper's lookups of the items, in their order; nullopt when it gave no answer.
std::optional<QList<SecretLookup>> lookUp(const QList<QPair<QString, QString>> &items)
{
    SecretWire::Buffer request;
    // The && chain stops at the first append that fails, and a request that is incomplete or has
    // too many items never starts a helper.
    bool built = request.append(SecretWire::magic, sizeof SecretWire::magic)
                 && request.appendByte(uint8_t(SecretWire::Op::Lookup)) && request.appendU32(uint32_t(items.size()));
    for (const auto &[service, account] : items)
        built = built && appendName(request, service) && appendName(request, account);
    if (!built || items.size() > qsizetype(SecretWire::maxItems))
        return std::nullopt;
    std::optional<std::vector<Answer>> answers = runExchange(request, SecretWire::Op::Lookup, size_t(items.size()));
    if (!answers)
        return std::nullopt;
    // exchange() returns exactly one answer per item, in request order, which lets start() match
    // them by index.
    QList<SecretLookup> lookups;
    for (Answer &answer : *answers)
        lookups.append(toLookup(std::move(answer)));
    return lookups;
}

// The mutex guards every other member. In the hash, a missing key means never requested, already
// taken or forgotten; nullopt means still pending, or that the run ended without an answer.
struct State
{
    std::mutex mutex;
    std::condition_variable landed;
    bool started = false;
    bool running = false;
    QHash<QPair<QString, QString>, std::optional<SecretLookup>> answers; // nullopt until landed
};

State &state()
{
    static State *s = new State; // outlives static destruction: the worker may still run at exit
    return *s;
}

} // namespace

namespace SecretPrefetch {

// The first variable that settles the question wins, and an unrecognised value falls through to
// the next. With none of them set the result is true.
bool secretServiceIsTheBackend()
{
    // The keychain library's own desktop test: KDE sessions keep their secrets in KWallet.
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
    if (current == "GNOME" || current == "Unity" || current == "XFCE")
        return true;
    if (current == "KDE")
        return false;
    const QByteArray session = qgetenv("DESKTOP_SESSION");
    if (session == "kde" || session == "kde4")
        return false;
    if (session == "gnome" || session.contains("xfce") || session == "xubuntu")
        return true;
    if (!qEnvironmentVariableIsEmpty("GNOME_DESKTOP_SESSION_ID"))
        return true;
    return qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}

std::string helperIn(const std::string &folder)
{
    // For /usr/bin/ this tries /usr/bin/../libexec/tovrin-secrets, then falls back to
    // /usr/bin/tovrin-secrets. The fallback is not checked here; if it is absent, the exchange
    // fails.
    const std::string installed = folder + "../libexec/" + helperName;
    return access(installed.c_str(), X_OK) == 0 ? installed : folder + helperName;
}

// An empty program restores the search beside this executable, and a bound of zero or less
// restores the default.
void setHelper(const QString &program, int boundMs)
{
    HelperSetting &setting = helperSetting();
    std::lock_guard lock(setting.mutex);
    setting.program = program.toStdString();
    setting.boundMs = boundMs > 0 ? boundMs : defaultBoundMs;
}

void start(const QString &service, const QStringList &accounts)
{
    // Returns before started is set, so a call with no accounts does not use up the single start.
    if (accounts.isEmpty() || !secretServiceIsTheBackend())
        return;
    State &s = state();
    QList<QPair<QString, QString>> items;
    {
        std::lock_guard lock(s.mutex);
        if (s.started)
            return;
        s.started = true;
        s.running = true;
        // The keys go in before the thread exists, so a take() right after start() finds a pending
        // entry and waits instead of reporting nothing. An account listed twice has one entry but
        // is looked up twice.
        for (const QString &account : accounts) {
            s.answers.insert({service, account}, std::nullopt);
            items.append({service, account});
        }
    }
    std::thread([items = std::move(items)] {
        State &s = state();
        // Runs without the lock, so forget() and isReading() are not held up by the helper.
        std::optional<QList<SecretLookup>> answers = lookUp(items);
        std::lock_guard lock(s.mutex);
        for (qsizetype i = 0; answers && i < answers->size(); ++i) {
            SecretLookup &answer = (*answers)[i];
            // Only keys still present are filled. Inserting a forgotten one again would bring back
            // a value read before the item was rewritten or removed.
            if (auto it = s.answers.find(items[i]); it != s.answers.end())
                *it = std::move(answer);
            else
                wipe(answer); // forgotten meanwhile
        }
        // Reached even when lookUp() gave nothing, so threads in take() and settle() wake up after
        // a failed helper too.
        s.running = false;
        s.landed.notify_all();
    }).detach();
}

std::optional<SecretLookup> take(const QString &service, const QString &account)
{
    State &s = state();
    std::unique_lock lock(s.mutex);
    const auto key = qMakePair(service, account);
    if (!s.answers.contains(key))
        return std::nullopt;
    // The wait releases the mutex so the worker can file its answers. If forget() drops the key
    // meanwhile, the wait lasts until the run ends and the take() below yields nullopt.
    s.landed.wait(lock, [&] { return !s.running || s.answers.value(key).has_value(); });
    // Removes the entry whatever it holds, so a second call for the same item returns at once with
    // nothing.
    std::optional<SecretLookup> answer = s.answers.take(key);
    // Only a found item is certain: any other answer leaves the decision to the store's own read.
    if (!answer || !answer->isFound())
        return std::nullopt;
    return answer;
}

bool isReading(const QString &service, const QString &account)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    const auto it = s.answers.constFind(qMakePair(service, account));
    // The running test matters because entries stay nullopt after a failed run, when nothing is
    // being read any more.
    return s.running && it != s.answers.cend() && !it->has_value();
}

void forget(const QString &service, const QString &account)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (auto it = s.answers.find(qMakePair(service, account)); it != s.answers.end()) {
        // A pending entry has no bytes to wipe; erasing its key is what makes the worker discard
        // the answer when it lands.
        if (*it)
            wipe(**it);
        s.answers.erase(it);
    }
}

void settle()
{
    State &s = state();
    std::unique_lock lock(s.mutex);
    // Returns at once if no read was started.
    s.landed.wait(lock, [&] { return !s.running; });
}

SecretLookup readDirect(const QString &service, const QString &account)
{
    std::optional<QList<SecretLookup>> answers;
    // A separate thread although the caller waits, because runExchange() blocks SIGPIPE in
    // whichever thread it runs. join() also makes the captured references valid throughout.
    std::thread([&] { answers = lookUp({{service, account}}); }).join();
    return answers ? std::move(answers->first()) : SecretLookup::failed();
}

std::optional<bool> writeDirect(const QString &service, const QString &account, const QByteArray &data,
                                const QString &label)
{
    SecretWire::Buffer request;
    const QByteArray labelUtf8 = label.toUtf8();
    // The order is fixed: operation, a count of 1, service, account, label, data.
    const bool built = request.append(SecretWire::magic, sizeof SecretWire::magic)
                       && request.appendByte(uint8_t(SecretWire::Op::Store)) && request.appendU32(1)
                       && appendName(request, service) && appendName(request, account)
                       && request.appendField({labelUtf8.constData(), size_t(labelUtf8.size())})
                       && request.appendField({data.constData(), size_t(data.size())});
    if (!built)
        return std::nullopt;
    std::optional<std::vector<Answer>> answers;
    std::thread([&] { answers = runExchange(request, SecretWire::Op::Store, 1); }).join();
    if (!answers)
        return std::nullopt;
    // front() exists because a successful exchange for one item holds exactly one answer. False
    // means the helper reported Failed, unlike nullopt, where no valid answer came.
    return answers->front().status == SecretWire::Status::Stored;
}

} // namespace SecretPrefetch
