// Start-up time: exec to the first rendered frame of the real tovrin program (bin/tovrin, what
// people start), signed out and signed in (1,000 cached sessions),
// and exec to the first frame that holds the screen the user waits for: the sign-in page signed
// out, the home dashboard with the sidebar's saved sessions signed in (tovrin's first frames, the
// signed-in shell's outline among them, can come while the screen still compiles or fills in).
// Beside them, in the same rounds and on the same renderer, two references that do the same jobs
// plainly (startup_reference): (a) a tray window for the signed-out start, (b) a list of the
// signed-in home's own saved sessions for the signed-in start; a reference's first frame is its
// content. The programs run one after the other, in turn, each in a fresh home, and print both
// frames through FirstFrame (TOVRIN_EXIT_AFTER_FIRST_FRAME); the times counted here run from the
// start of the process to each line. Each run has its own runtime folder on a tmpfs, as on a
// desktop. Ratios are the medians of each round's ratio of tovrin's case to its reference.
//
//   bench_startup [--runs N] [--busy]
//                                N timed rounds of each (default 15) after one warm-up round;
//                                prints every run, then medians and ratios; --busy runs one
//                                busy loop per core meanwhile
//   bench_startup --idle-rss [S] [--rounds R] [--busy]
//                                each program started at once, in its own home, and left alone
//                                for S seconds (default 60), R times (default 1); prints each
//                                one's resident set then (and how much of it is anonymous, and
//                                in transparent huge pages) and its ratio to its reference
//   bench_startup --profile DIR [S]
//                                each tovrin case run by callgrind for S seconds (default 30);
//                                the profiles go to DIR (scripts/order-startup-code reads them)
//   bench_startup --faults DIR [S]
//                                each tovrin case, run from a copy on a tmpfs, recorded by perf
//                                for S seconds (default 30): its page faults, each with the
//                                address it touched, in DIR (scripts/order-startup-code reads
//                                them as well)
//   bench_startup --counts       one run of each, and one under callgrind: the QML files it loaded,
//                                the objects in its window and the instructions it ran to its
//                                content frame (TOVRIN_BENCH_FILES=1 lists the files)
//   bench_startup --smoke        one run of each; checks that each reaches its first frame and
//                                then its content, the screen it should, and that tovrin starts without the
//                                libraries it loads on first use; then one counted run of each, whose
//                                counts must be whole (ctest runs this; no timing check)
//
// The signed-in case keeps its tokens in the Secret Service: run it under
// scripts/with-test-services (or a desktop session). Without one it is skipped.
#include "account/AccountRecords.h"
#include "account/AccountStore.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <thread>

namespace {

constexpr int kSessions = 1000;
const QString kUserId = QStringLiteral("bench-user-0001");
const QString kEmail = QStringLiteral("bench@example.com");

// An access token the store reads as this user's until 2100 (the signature is never checked
// on this side).
QString accessToken()
{
    const auto part = [](const QJsonObject &o) {
        return QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding
                                                                        | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part({{"alg", "HS256"}, {"typ", "JWT"}}) + '.'
                               + part({{"sub", kUserId}, {"email", kEmail}, {"exp", 4102444800LL}}) + ".c2ln");
}

QJsonObject sessionObject(int i, const QDateTime &base)
{
    const QDateTime created = base.addSecs(-3600LL * i - 17 * i);
    QString transcript;
    for (int s = 0; s < 60; ++s)
        transcript += QStringLiteral("Speaker %1: the plan for next quarter needs a budget review. ").arg(1 + s % 3);
    return QJsonObject{
        {"id", QStringLiteral("session-%1").arg(i)},
        {"title", QStringLiteral("Weekly sync %1").arg(i)},
        {"type", i % 4 == 0 ? "lecture" : "meeting"},
        {"createdAt", created.toUTC().toString(Qt::ISODate)},
        {"durationMs", 1'800'000},
        {"transcript", transcript},
        {"status", "completed"},
        {"userId", kUserId},
        {"insights", QJsonObject{{"summary", QJsonArray{"Budget review moves to Friday.", "Hiring is on hold."}},
                                 {"decisions", QJsonArray{"Keep the plan"}},
                                 {"deadlines", QJsonArray{"Send slides by Friday"}}}},
    };
}

// Folders as tovrin finds them under a home with the XDG variables below.
struct Home
{
    QString root;
    QString runtimeRoot; // a private folder on a tmpfs, as a desktop's runtime folder is; empty: in the home
    QString data() const { return root + QStringLiteral("/data"); }
    QString config() const { return root + QStringLiteral("/config"); }
    QString cache() const { return root + QStringLiteral("/cache"); }
    QString runtime() const { return runtimeRoot.isEmpty() ? root + QStringLiteral("/runtime") : runtimeRoot; }
    QString appSupport() const { return data() + QStringLiteral("/app.tovrin.Tovrin"); }
    QString appConfig() const { return config() + QStringLiteral("/app.tovrin.Tovrin"); }
    QString appCaches() const { return cache() + QStringLiteral("/app.tovrin.Tovrin"); }

    QProcessEnvironment environment(bool exitAfterContent = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        if (exitAfterContent)
            env.insert(QStringLiteral("TOVRIN_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TOVRIN_EXIT_AFTER_FIRST_FRAME"));
        // A backend that refuses at once: nothing here waits on a network.
        for (const char *key : {"TovrinBackendURL", "TovrinSupabaseURL"})
            env.insert(QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("TovrinSupabaseAnonKey"), QStringLiteral("bench"));
        if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return env;
    }

    bool make() const
    {
        for (const QString &dir : {data(), config(), cache(), appSupport(), appConfig()})
            if (!QDir().mkpath(dir))
                return false;
        return QDir().mkpath(runtime())
            && QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// A returning user's defaults: permissions set up; signed in, also the profile.
void writeDefaults(const Home &home, bool signedIn)
{
    QSettings ini(home.appConfig() + QStringLiteral("/defaults.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("didFinishPermissionSetup"), true);
    if (signedIn) {
        NativeAccountProfile profile;
        profile.id = kUserId;
        profile.email = kEmail;
        profile.displayName = QStringLiteral("Bench User");
        ini.setValue(QStringLiteral("vantoq.native.account.profile"),
                     QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
        // Consent given and age confirmed, as for an account in daily use.
        ini.setValue(QStringLiteral("vantoq.native.aiConsentAccounts"), QStringList{kUserId});
    }
    ini.sync();
}

bool writeSessionCache(const Home &home)
{
    const QDateTime base = QDateTime::currentDateTimeUtc();
    QList<NativeSessionRecord> records;
    records.reserve(kSessions);
    for (int i = 0; i < kSessions; ++i)
        records.append(NativeSessionRecord::fromBackendSession(sessionObject(i, base)));
    const QString folder = home.appCaches() + QStringLiteral("/ListCache");
    const auto key = NativeSessionStore::cacheKey(accessToken());
    if (!key || !QDir().mkpath(folder))
        return false;
    QSaveFile file(folder + QLatin1Char('/') + NativeSessionStore::cacheFileName(*key));
    return file.open(QIODevice::WriteOnly) && file.write(NativeSessionRecord::encodeList(records)) >= 0 && file.commit();
}

bool writeTokens()
{
    KeychainSecretStore keychain;
    return keychain.write(AccountStore::keychainService, AccountStore::accessTokenAccount, accessToken().toUtf8())
        && keychain.write(AccountStore::keychainService, AccountStore::refreshTokenAccount, "bench-refresh");
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// What every run must show, whatever its times: a check that fails is printed with what was
// wrong and counted, and the bench then ends with a failure (ctest's smoke run relies on it).
class Checks
{
public:
    bool expect(bool holds, const QString &failure)
    {
        if (!holds) {
            std::printf("%s\n", qPrintable(failure));
            std::fflush(stdout);
            ++m_failed;
        }
        return holds;
    }
    bool passed() const { return m_failed == 0; }

private:
    int m_failed = 0;
};

struct Run
{
    double wallMs = 0;        // process start to the "first frame" line, measured here
    double contentWallMs = 0; // process start to the "content frame" line
    double cpuMs = 0;         // the process's processor time, all threads, at the content frame
    double mainCpuMs = 0;     // its main thread's
    qint64 selfMs = -1;       // the first frame as the process counts it (10 ms steps)
    QString screen;           // the root view's screen in the content frame, when it has one
    QList<qint64> made;       // with counts asked for: files (ours, Qt's), objects, items, texts
    QString failure;
};

// How a run is started besides its case: under a wrapper (callgrind), counting what it makes.
struct Start
{
    QStringList wrapper;
    bool counts = false;
};

struct Case
{
    QString name;
    QString program;
    std::function<QStringList()> arguments; // read at each start
    QString templateHome; // the warm-up run starts in it, the timed runs in copies; empty for a bare home
    bool signedIn = false;
    int reference = -1; // the case that does the same job, for tovrin's; -1 for a reference itself
    QList<double> times;
    QList<double> contentTimes;
    QList<double> cpuTimes;
    QList<double> mainCpuTimes;
    bool isReference() const { return reference < 0; }
};

// A tmpfs to hold the runtime folders: the caller's runtime folder when it is one, else /dev/shm.
QString memoryFolder()
{
    for (const QString &folder : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")}) {
        if (!folder.isEmpty() && QFileInfo(folder).isWritable()
            && QStorageInfo(folder).fileSystemType() == QByteArrayLiteral("tmpfs"))
            return folder;
    }
    return QDir::tempPath();
}

// The warm-up run starts in the case's home itself, and every timed run in a fresh copy of what
// it left there: a returning user's home, where what a first start writes once (the time the
// new-sessions count starts from, for one) is already written.
Run runOnce(const Case &c, const QString &scratch, bool warmUp, const Start &start = {})
{
    Run run;
    QTemporaryDir dir(scratch + QStringLiteral("/run-XXXXXX"));
    dir.setAutoRemove(!qEnvironmentVariableIsSet("TOVRIN_BENCH_KEEP"));
    // The runtime folder lives in memory on a desktop (the instance lock and socket are there).
    QTemporaryDir runtime(memoryFolder() + QStringLiteral("/tovrin-bench-XXXXXX"));
    const bool inTemplate = warmUp && !c.templateHome.isEmpty();
    Home home{inTemplate ? c.templateHome : dir.path(), runtime.isValid() ? runtime.path() : QString()};
    if (!c.templateHome.isEmpty() && !inTemplate)
        copyTree(c.templateHome, home.root);
    home.make();
    if (c.signedIn && !writeTokens()) {
        run.failure = QStringLiteral("the Secret Service did not take the tokens");
        return run;
    }

    QProcess process;
    QProcessEnvironment env = home.environment();
    if (start.counts)
        env.insert(QStringLiteral("TOVRIN_COUNT_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QStringList arguments = c.arguments ? c.arguments() : QStringList();
    process.setProgram(start.wrapper.isEmpty() ? c.program : start.wrapper.first());
    process.setArguments(start.wrapper.isEmpty() ? arguments : start.wrapper.mid(1) + QStringList{c.program} + arguments);
    QElapsedTimer clock;
    clock.start();
    process.start();
    QByteArray out;
    const auto lineOf = [&out](const char *label) {
        const qsizetype at = out.indexOf(label);
        return at >= 0 && out.indexOf('\n', at) >= 0 ? out.mid(at).split('\n').first() : QByteArray();
    };
    // Each line is timed as it arrives.
    while (lineOf("content frame").isEmpty()) {
        if (!process.waitForReadyRead(60000)) {
            out += process.readAllStandardOutput();
            if (!lineOf("content frame").isEmpty())
                break;
            run.failure = QStringLiteral("no %1 (%2, exit %3): %4")
                              .arg(lineOf("first frame").isEmpty() ? QStringLiteral("first frame") : QStringLiteral("content frame"))
                              .arg(process.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("still running"))
                              .arg(process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode())
                              .arg(QString::fromLocal8Bit(process.readAllStandardError().right(2000)));
            process.kill();
            process.waitForFinished();
            return run;
        }
        out += process.readAllStandardOutput();
        const double now = clock.nsecsElapsed() / 1e6;
        if (run.wallMs == 0 && !lineOf("first frame").isEmpty())
            run.wallMs = now;
        if (!lineOf("content frame").isEmpty())
            run.contentWallMs = now;
    }
    if (run.wallMs == 0) {
        run.failure = QStringLiteral("showed its content before its first frame");
        return run;
    }
    run.selfMs = lineOf("first frame").split(' ').value(2).toLongLong();
    run.cpuMs = lineOf("content cpu").split(' ').value(2).toDouble();
    run.mainCpuMs = lineOf("content cpu").split(' ').value(3).toDouble();
    run.screen = QString::fromUtf8(lineOf("content frame").split(' ').value(3));
    if (start.counts) {
        // Printed right after the content frame's line.
        if (!process.waitForFinished(30000))
            process.kill();
        out += process.readAllStandardOutput();
        const QList<QByteArray> made = lineOf("content made").split(' ');
        for (qsizetype i = 2; i < made.size(); ++i)
            run.made.append(made[i].toLongLong());
        if (run.made.size() != 5)
            run.failure = QStringLiteral("printed no \"content made\" line");
        if (qEnvironmentVariableIsSet("TOVRIN_BENCH_FILES"))
            std::fputs(process.readAllStandardError().constData(), stdout);
        return run;
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        run.failure = QStringLiteral("did not quit after its content frame");
    } else if (process.exitStatus() != QProcess::NormalExit) {
        run.failure = QStringLiteral("crashed after its content frame");
    }
    return run;
}

// The libraries tovrin loads on first use, never at start: FFmpeg, the sound server's client,
// libheif (HEIC photos), Qt Multimedia (the click's module), Qt SVG (the SVG module: icons at
// sizes that were not baked) and the web engine (the web view plugin). A direct call into one of
// them, without its stand-in, brings it and everything it needs back into the start. libsecret is never tovrin's: its helper program links it.
QStringList librariesLoadedAtStart(const QString &program)
{
    QProcess loader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader lists what it would load and ends before the program runs.
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(env);
    loader.start(program, {});
    if (!loader.waitForFinished(30000))
        return {QStringLiteral("(the loader did not answer)")};
    QStringList onFirstUse;
    static const QRegularExpression lateOnes(
        QStringLiteral("^(libav(codec|format|util|device|filter)|libsw(resample|scale)|libpulse|libheif|libsecret|libQt6(Multimedia|WebEngine|Svg))"));
    for (const QByteArray &line : loader.readAllStandardOutput().split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed().split(' ').value(0));
        if (lateOnes.match(name).hasMatch())
            onFirstUse.append(name);
    }
    return onFirstUse;
}

// The libraries an idle window has no use for that a process has mapped: FFmpeg's codec and
// container libraries (it has encoded and read no audio; some 18 MiB resident with what they
// pull in), and libsecret, which reads the tokens in the helper's process, not the window's.
QStringList idleLibrariesMapped(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression codecs(QStringLiteral("/((libav(codec|format)|libsecret-1)\\.so[.0-9]*)$"));
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (const QRegularExpressionMatch m = codecs.match(QString::fromUtf8(line.trimmed())); m.hasMatch())
            found.append(m.captured(1));
    }
    found.removeDuplicates();
    return found;
}

// Fields of /proc/<pid>/status and smaps_rollup, in KiB.
qint64 procField(qint64 pid, const char *file, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The kernel's load averages over 1, 5 and 15 minutes.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A program started, without the exit after its first screen, in a fresh copy of a case's home.
struct Started
{
    std::unique_ptr<QTemporaryDir> dir, runtime;
    std::unique_ptr<QProcess> process;
};

std::optional<Started> startInFreshHome(const Case &c, const QString &scratch, const QString &program,
                                        const QStringList &arguments, const QString &log = {})
{
    Started s;
    s.dir = std::make_unique<QTemporaryDir>(scratch + QStringLiteral("/rss-XXXXXX"));
    s.runtime = std::make_unique<QTemporaryDir>(memoryFolder() + QStringLiteral("/tovrin-bench-XXXXXX"));
    const Home home{s.dir->path(), s.runtime->isValid() ? s.runtime->path() : QString()};
    if (!c.templateHome.isEmpty())
        copyTree(c.templateHome, home.root);
    home.make();
    s.process = std::make_unique<QProcess>();
    s.process->setProcessEnvironment(home.environment(false));
    s.process->setStandardOutputFile(QProcess::nullDevice());
    s.process->setStandardErrorFile(log.isEmpty() ? QProcess::nullDevice() : log);
    s.process->start(program, arguments);
    if (!s.process->waitForStarted()) {
        std::printf("%s did not start\n", qPrintable(c.name));
        return std::nullopt;
    }
    return s;
}

// Every case started at once, each in a fresh copy of its home, and left alone for `seconds`:
// the resident set of each then, in MiB (appended to `rss`, one list per case).
int idleResidentSets(QList<Case> &cases, const QString &scratch, int seconds, QList<QList<double>> &rss)
{
    rss.resize(cases.size());
    std::vector<Started> started;
    for (const Case &c : cases) {
        std::optional<Started> s = startInFreshHome(c, scratch, c.program, c.arguments ? c.arguments() : QStringList());
        if (!s)
            return 1;
        started.push_back(std::move(*s));
    }
    QThread::sleep(seconds);
    Checks checks;
    QList<double> mibs(cases.size(), 0.0);
    std::printf("resident set %d s after start (RSS, against the reference for the same job | anonymous | in transparent huge pages):\n", seconds);
    for (size_t i = 0; i < started.size(); ++i) {
        QProcess &process = *started[i].process;
        const qint64 pid = process.processId();
        const qint64 rss = process.state() == QProcess::Running ? procField(pid, "status", "VmRSS") : -1;
        if (!checks.expect(rss >= 0, QStringLiteral("  %1 ended before it was measured").arg(cases[int(i)].name, -36)))
            continue;
        const double mib = rss / 1024.0;
        mibs[int(i)] = mib;
        const int against = cases[int(i)].reference;
        const double base = against >= 0 ? mibs.value(against) : 0.0;
        std::printf("  %-36s %6.1f MiB  %s | %6.1f MiB | %6.1f MiB\n", qPrintable(cases[int(i)].name), mib,
                    base > 0 ? qPrintable(QStringLiteral("%1x").arg(mib / base, 0, 'f', 2)) : "     ",
                    procField(pid, "status", "RssAnon") / 1024.0,
                    procField(pid, "smaps_rollup", "AnonHugePages") / 1024.0);
        const QStringList held = idleLibrariesMapped(pid);
        checks.expect(held.isEmpty(),
                      QStringLiteral("    holds libraries it does not use while idle: %1").arg(held.join(u", ")));
    }
    // What the resident sets hold, by mapping (TOVRIN_BENCH_MAPS=N: the N largest of each).
    if (const int largest = qEnvironmentVariableIntValue("TOVRIN_BENCH_MAPS"); largest > 0) {
        for (size_t i = 0; i < started.size(); ++i) {
            QFile smaps(QStringLiteral("/proc/%1/smaps").arg(started[i].process->processId()));
            if (!smaps.open(QIODevice::ReadOnly))
                continue;
            QHash<QByteArray, qint64> byName;
            QByteArray name;
            for (const QByteArray &line : smaps.readAll().split('\n')) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 5 && parts[0].contains('-'))
                    name = parts.size() >= 6 ? parts[5] : QByteArray("[anonymous]");
                else if (line.startsWith("Rss:"))
                    byName[name] += parts.value(1).toLongLong();
            }
            QList<std::pair<qint64, QByteArray>> sorted;
            for (auto it = byName.cbegin(); it != byName.cend(); ++it)
                sorted.append({it.value(), it.key()});
            std::sort(sorted.begin(), sorted.end(), std::greater<>());
            std::printf("  %s:\n", qPrintable(cases[int(i)].name));
            for (const auto &[kib, file] : sorted.mid(0, largest))
                std::printf("    %7.1f MiB  %s\n", kib / 1024.0, file.constData());
        }
    }
    for (Started &s : started) {
        s.process->kill();
        s.process->waitForFinished();
    }
    if (!checks.passed())
        return 1;
    for (qsizetype i = 0; i < cases.size(); ++i)
        rss[i].append(mibs[i]);
    return 0;
}

// How a start is recorded: the tool it runs under (with its arguments for a case's file name,
// DIR/<signed-out|signed-in>), how it is stopped, and the file it leaves.
struct Recorder
{
    QString program;
    std::function<QStringList(const QString &name)> arguments;
    int stopSignal = SIGTERM;
    int stopWaitMs = 60000;
    std::function<QString(const QString &name, const QProcess &process)> output;
};

// Each tovrin case started under the recorder for `seconds` (the start, its first screen and
// what follows while it idles), one after the other, then stopped; the files it left in `outputs`.
int recordStarts(const QList<Case> &cases, const QString &scratch, const QString &dir, int seconds,
                 const Recorder &recorder, QStringList &outputs)
{
    for (const Case &c : cases) {
        if (c.isReference())
            continue;
        const QString name = QStringLiteral("%1/%2").arg(dir, c.signedIn ? QStringLiteral("signed-in") : QStringLiteral("signed-out"));
        // The signed-out start before it may have cleared the keychain's tokens.
        if (c.signedIn && !writeTokens()) {
            std::printf("%s: the Secret Service did not take the tokens\n", qPrintable(c.name));
            return 1;
        }
        std::optional<Started> s =
            startInFreshHome(c, scratch, recorder.program, recorder.arguments(name), name + QStringLiteral(".log"));
        if (!s)
            return 1;
        QThread::sleep(seconds);
        const QString out = recorder.output(name, *s->process);
        ::kill(pid_t(s->process->processId()), recorder.stopSignal);
        if (!s->process->waitForFinished(recorder.stopWaitMs) || !QFileInfo::exists(out)) {
            std::printf("%s: no recording\n", qPrintable(c.name));
            return 1;
        }
        outputs.append(out);
        std::printf("%s: %s\n", qPrintable(c.name), qPrintable(out));
    }
    return 0;
}

// Under callgrind: the functions of tovrin's own code that ran, in
// DIR/<signed-out|signed-in>.<pid>.callgrind.
int profileStarts(const QList<Case> &cases, const QString &scratch, const QString &dir, int seconds)
{
    const Recorder callgrind{
        QStringLiteral("valgrind"),
        [](const QString &name) {
            // One file per process (%p): only the program's own is kept.
            return QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + name + QStringLiteral(".%p.callgrind"),
                               QStringLiteral("--dump-line=no"), QStringLiteral("--compress-strings=no"), QStringLiteral("--compress-pos=no"),
                               QStringLiteral("--demangle=no"), QStringLiteral(TOVRIN_APP_MAIN)};
        },
        SIGTERM, 120000,
        [](const QString &name, const QProcess &process) {
            return QStringLiteral("%1.%2.callgrind").arg(name).arg(process.processId());
        }};
    QStringList own;
    const int result = recordStarts(cases, scratch, dir, seconds, callgrind, own);
    // A child the program forked and that ended without an exec left a profile of its own.
    for (const QFileInfo &profile : result ? QFileInfoList() : QDir(dir).entryInfoList({QStringLiteral("*.callgrind")}, QDir::Files)) {
        if (!own.contains(profile.filePath()))
            QFile::remove(profile.filePath());
    }
    return result;
}

// Each case once as it runs and once under callgrind, to its content frame: the QML files it
// loaded and the objects in its window then, and the instructions it ran to get there (all
// threads). Counts, unlike times, do not move with the machine's load.
int countStarts(const QList<Case> &cases, const QString &scratch)
{
    std::printf("to the content frame: QML files loaded (ours + Qt's), objects, items and texts in the window,"
                " instructions (all threads, callgrind)\n");
    for (const Case &c : cases) {
        // A first start in the case's home, as a returning user's.
        runOnce(c, scratch, !c.templateHome.isEmpty());
        const Run counted = runOnce(c, scratch, false, Start{{}, true});
        if (!counted.failure.isEmpty()) {
            std::printf("%s: %s\n", qPrintable(c.name), qPrintable(counted.failure));
            return 1;
        }
        QTemporaryDir profiles(scratch + QStringLiteral("/callgrind-XXXXXX"));
        const Run profiled = runOnce(c, scratch, false,
                                     Start{{QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"),
                                            QStringLiteral("--callgrind-out-file=") + profiles.filePath(QStringLiteral("%p")),
                                            QStringLiteral("--dump-line=no"), QStringLiteral("--dump-instr=no")},
                                           false});
        // The program's own profile (a child forked without an exec leaves one too): the largest.
        qint64 instructions = -1;
        for (const QFileInfo &file : QDir(profiles.path()).entryInfoList(QDir::Files)) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine()) {
                if (line.startsWith("summary:") || line.startsWith("totals:"))
                    instructions = std::max(instructions, line.mid(line.indexOf(':') + 1).trimmed().toLongLong());
            }
        }
        // A profile of a start that failed counts some other path.
        if (!profiled.failure.isEmpty() || instructions < 0) {
            std::printf("%s under callgrind: %s\n", qPrintable(c.name),
                        profiled.failure.isEmpty() ? "left no profile" : qPrintable(profiled.failure));
            return 1;
        }
        std::printf("  %-36s %3lld + %2lld files, %5lld objects, %4lld items, %4lld texts, %7.1fM instructions\n",
                    qPrintable(c.name), counted.made[0], counted.made[1], counted.made[2], counted.made[3],
                    counted.made[4], instructions / 1e6);
        std::fflush(stdout);
    }
    return 0;
}

// Under perf at full speed, where callgrind's slower clock can send a start down another path (a
// reply that comes sooner, a wait that never happens): its page faults with the address each
// touched, in DIR/<signed-out|signed-in>.perf. The program runs from a copy on a tmpfs, whose
// pages the kernel maps some 64 KiB at a time around a fault, where the page cache of a disk's
// file can hold folios of up to 2 MiB: each stretch of code first run faults, and names a
// function that ran. The Secret Service helper goes beside the copy, where the program looks
// for it, so the signed-in start reads its tokens the way it always does.
int recordFaults(const QList<Case> &cases, const QString &scratch, const QString &dir, int seconds)
{
    QTemporaryDir folder(memoryFolder() + QStringLiteral("/tovrin-faults-XXXXXX"));
    const QString copy = folder.filePath(QFileInfo(QStringLiteral(TOVRIN_APP_MAIN)).fileName());
    if (!folder.isValid() || !QFile::copy(QStringLiteral(TOVRIN_APP_MAIN), copy)
        || !QFile::copy(QStringLiteral(TOVRIN_SECRETS), folder.filePath(QFileInfo(QStringLiteral(TOVRIN_SECRETS)).fileName()))) {
        std::printf("could not copy %s and its helper to %s\n", TOVRIN_APP_MAIN, qPrintable(folder.path()));
        return 1;
    }
    const Recorder perf{
        QStringLiteral("perf"),
        [&copy](const QString &name) {
            return QStringList{QStringLiteral("record"), QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("page-faults"),
                               QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-d"), QStringLiteral("-o"),
                               name + QStringLiteral(".perf"), QStringLiteral("--"), copy};
        },
        // perf ends its recording on SIGINT and ends the program with it.
        SIGINT, 60000, [](const QString &name, const QProcess &) { return name + QStringLiteral(".perf"); }};
    QStringList outputs;
    return recordStarts(cases, scratch, dir, seconds, perf, outputs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    int runs = 15;
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0)
        runs = std::max(1, args.value(i + 1).toInt());
    if (smoke)
        runs = 1;
    std::optional<int> idleSeconds;
    if (const qsizetype i = args.indexOf(QStringLiteral("--idle-rss")); i >= 0)
        idleSeconds = args.value(i + 1).toInt() > 0 ? args.value(i + 1).toInt() : 60;

    QTemporaryDir scratch;
    scratch.setAutoRemove(!qEnvironmentVariableIsSet("TOVRIN_BENCH_KEEP"));
    const Home signedOutHome{scratch.path() + QStringLiteral("/signed-out"), {}};
    const Home signedInHome{scratch.path() + QStringLiteral("/signed-in"), {}};
    signedOutHome.make();
    signedInHome.make();
    writeDefaults(signedOutHome, false);
    writeDefaults(signedInHome, true);
    if (!writeSessionCache(signedInHome)) {
        std::fprintf(stderr, "could not write the session cache\n");
        return 1;
    }

    // The list reference reads the signed-in home's own saved list, as that home holds it now.
    const auto listFile = [root = signedInHome.appCaches() + QStringLiteral("/ListCache")] {
        const QFileInfoList files = QDir(root).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
        return QStringList{QStringLiteral("list"), files.isEmpty() ? QString() : files.first().filePath()};
    };
    QList<Case> cases{
        {QStringLiteral("(a) tray reference"), QStringLiteral(STARTUP_REFERENCE), [] { return QStringList{QStringLiteral("tray")}; }, {}, false, -1, {}, {}},
        {QStringLiteral("(b) list reference (1,000 sessions)"), QStringLiteral(STARTUP_REFERENCE), listFile, {}, false, -1, {}, {}},
        {QStringLiteral("tovrin, signed out"), QStringLiteral(TOVRIN_APP), {}, signedOutHome.root, false, 0, {}, {}},
    };
    if (writeTokens())
        cases.append({QStringLiteral("tovrin, signed in (1,000 sessions)"), QStringLiteral(TOVRIN_APP), {},
                      signedInHome.root, true, 1, {}, {}});
    else
        std::printf("signed in: skipped, no Secret Service (run under scripts/with-test-services)\n");

    // The screen each case must show in its content frame.
    const auto expectedScreen = [](const Case &c) {
        return c.isReference() ? QString() : c.signedIn ? QStringLiteral("home") : QStringLiteral("signIn");
    };

    const QStringList early = librariesLoadedAtStart(QStringLiteral(TOVRIN_APP_MAIN));
    if (!Checks().expect(early.isEmpty(),
                         QStringLiteral("tovrin loads at start what it should load on first use: %1").arg(early.join(u", "))))
        return 1;

    if (const qsizetype i = args.indexOf(QStringLiteral("--profile")); i >= 0) {
        for (const Case &c : cases)
            runOnce(c, scratch.path(), !c.templateHome.isEmpty());
        const int seconds = args.value(i + 2).toInt() > 0 ? args.value(i + 2).toInt() : 30;
        return profileStarts(cases, scratch.path(), QDir(args.value(i + 1)).absolutePath(), seconds);
    }

    if (args.contains(QStringLiteral("--counts")))
        return countStarts(cases, scratch.path());

    if (const qsizetype i = args.indexOf(QStringLiteral("--faults")); i >= 0) {
        for (const Case &c : cases)
            runOnce(c, scratch.path(), !c.templateHome.isEmpty());
        const int seconds = args.value(i + 2).toInt() > 0 ? args.value(i + 2).toInt() : 30;
        return recordFaults(cases, scratch.path(), QDir(args.value(i + 1)).absolutePath(), seconds);
    }

    // --busy: one busy loop per core for the whole measurement, the load the budgets hold under too.
    std::atomic<bool> stopBusy = false;
    std::vector<std::thread> busy;
    const auto stopLoops = qScopeGuard([&] {
        stopBusy = true;
        for (std::thread &t : busy)
            t.join();
    });
    if (args.contains(QStringLiteral("--busy")) && !smoke) {
        for (int n = 0; n < QThread::idealThreadCount(); ++n)
            busy.emplace_back([&stopBusy] {
                while (!stopBusy.load(std::memory_order_relaxed)) {
                }
            });
    }
    std::printf("load: %s; load average %s\n",
                busy.empty() ? "no busy loops" : qPrintable(QStringLiteral("%1 busy loops (one per core)").arg(busy.size())),
                qPrintable(loadAverage()));

    // The ratio of each tovrin case to its reference, round by round: the same round's runs came
    // one after the other, so a drift of the machine's speed between rounds does not move it.
    const auto printRatios = [&](const char *what, const std::function<const QList<double> &(const Case &)> &values) {
        for (const Case &c : cases) {
            if (c.isReference())
                continue;
            const Case &ref = cases[c.reference];
            QList<double> ratios;
            for (qsizetype r = 0; r < std::min(values(c).size(), values(ref).size()); ++r)
                ratios.append(values(c)[r] / values(ref)[r]);
            std::printf("  %-36s %s: %.2fx %s (rounds %.2f-%.2f)\n", qPrintable(c.name), what, median(ratios),
                        ref.name.left(3).toLatin1().constData(), *std::min_element(ratios.begin(), ratios.end()),
                        *std::max_element(ratios.begin(), ratios.end()));
        }
    };

    if (idleSeconds) {
        // A first start in each template home, as a returning user's.
        for (const Case &c : cases)
            runOnce(c, scratch.path(), !c.templateHome.isEmpty());
        int rounds = 1;
        if (const qsizetype i = args.indexOf(QStringLiteral("--rounds")); i >= 0)
            rounds = std::max(1, args.value(i + 1).toInt());
        QList<QList<double>> rss;
        for (int r = 0; r < rounds; ++r) {
            if (idleResidentSets(cases, scratch.path(), *idleSeconds, rss))
                return 1;
        }
        std::printf("\nmedians of %d rounds, idle RSS; load average now %s:\n", rounds, qPrintable(loadAverage()));
        for (qsizetype i = 0; i < cases.size(); ++i)
            std::printf("  %-36s %6.1f MiB\n", qPrintable(cases[i].name), median(rss[i]));
        printRatios("idle RSS", [&](const Case &c) -> const QList<double> & { return rss[&c - cases.data()]; });
        return 0;
    }

    // One untimed run each first: the file cache then holds the binaries and libraries.
    const int total = smoke ? 1 : runs + 1;
    Checks checks;
    for (int r = 0; r < total; ++r) {
        for (Case &c : cases) {
            const Run run = runOnce(c, scratch.path(), !smoke && r == 0);
            const QString prefix = QStringLiteral("%1 run %2: ").arg(c.name, -36).arg(r, 2);
            if (!checks.expect(run.failure.isEmpty(), prefix + run.failure)
                || !checks.expect(run.screen == expectedScreen(c),
                                  prefix + QStringLiteral("showed \"%1\" instead of \"%2\"").arg(run.screen, expectedScreen(c))))
                continue;
            std::printf("%-36s run %2d: %7.0f ms, content %4.0f ms (its own count %lld ms), CPU %4.0f ms, main thread %4.0f ms%s\n",
                        qPrintable(c.name), r, run.wallMs, run.contentWallMs, static_cast<long long>(run.selfMs), run.cpuMs,
                        run.mainCpuMs, smoke || r > 0 ? "" : "  warm-up");
            std::fflush(stdout);
            if (smoke || r > 0) {
                c.times.append(run.wallMs);
                c.contentTimes.append(run.contentWallMs);
                c.cpuTimes.append(run.cpuMs);
                c.mainCpuTimes.append(run.mainCpuMs);
            }
        }
    }
    if (smoke) {
        // What --counts reads: one counted start of each, its line whole and consistent (every
        // text is an item, every item an object, and each case shows at least one text).
        for (const Case &c : cases) {
            const Run run = runOnce(c, scratch.path(), false, Start{{}, true});
            const QString prefix = QStringLiteral("%1 counted: ").arg(c.name, -36);
            if (!checks.expect(run.failure.isEmpty(), prefix + run.failure))
                continue;
            const QList<qint64> &m = run.made;
            checks.expect(m[0] >= 0 && m[1] >= 0 && m[2] >= m[3] && m[3] >= m[4] && m[4] >= 1,
                          prefix + QStringLiteral("made %1 + %2 files, %3 objects, %4 items, %5 texts")
                                       .arg(m[0]).arg(m[1]).arg(m[2]).arg(m[3]).arg(m[4]));
            checks.expect(c.isReference() || m[0] >= 1, prefix + QStringLiteral("loaded none of its own QML files"));
            std::printf("%-36s counted: %lld + %lld files, %lld objects, %lld items, %lld texts\n", qPrintable(c.name),
                        m[0], m[1], m[2], m[3], m[4]);
        }
    }
    if (!checks.passed())
        return 1;
    if (smoke)
        return 0;

    std::printf("\nmedians of %d runs, exec to first frame | to the frame with the screen; load average now %s:\n", runs,
                qPrintable(loadAverage()));
    for (const Case &c : cases)
        std::printf("  %-36s %7.0f ms | %7.0f ms; processor time to it %4.0f ms, main thread %4.0f ms\n", qPrintable(c.name),
                    median(c.times), median(c.contentTimes), median(c.cpuTimes), median(c.mainCpuTimes));
    std::printf("medians of the rounds' ratios against the reference for the same job:\n");
    printRatios("first frame", [](const Case &c) -> const QList<double> & { return c.times; });
    printRatios("screen", [](const Case &c) -> const QList<double> & { return c.contentTimes; });
    printRatios("processor time to the screen", [](const Case &c) -> const QList<double> & { return c.cpuTimes; });
    printRatios("main thread's time to the screen", [](const Case &c) -> const QList<double> & { return c.mainCpuTimes; });
    return 0;
}
