// The sessions page on screen with the decode benchmark's 1,000 sessions
// (30-minute transcripts), drawn offscreen with the software renderer: the main
// thread's CPU time to open the page (load to its first frame) and for each
// search keystroke (from the new text to the frame that shows its result: view
// model, rows model, delegates, layout and drawing), against the 16 ms of a 60
// Hz display. The keystrokes type "budget" (in most sessions) and "sync 12" (in
// a few) letter by letter, clearing each, five times.
//
//   bench_sessionsscreen            the measurement, printed
//   bench_sessionsscreen --smoke    60 sessions, checked (ctest runs this): the
//   rows made, not times
// BENCH_ROUNDS=<n> types the words n times instead of five; BENCH_EACH=1 prints
// every keystroke.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "SessionListFixture.h"

#include "backend/stores/NativeSessionStore.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/SessionsViewModel.h"

#include <QCoroSignal>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Run {
    bool shown = false;
    double openMs = 0;
    QList<double> keystrokeMs;
    int withoutFrame = 0;
    qsizetype rowsMadeAtOpen = 0;
    qsizetype rowsMadeMost = 0;
    int listed = 0;
};

// Waits for the next frame the window swaps; false when none comes within a
// second.
bool nextFrame(QQuickWindow *window)
{
    QEventLoop loop;
    bool swapped = false;
    const auto link = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(link);
    return swapped;
}

Run measure(int count, int rounds)
{
    Run run;
    QTemporaryDir dir;
    ManualClock clock{kNow};
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    FakeAccount account;
    account.signIn(QStringLiteral("user-1"), QStringLiteral("eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1c2VyLTEifQ.sig"),
        QStringLiteral("me@example.com"));
    NativeSessionStore store{clock, defaults, dir.filePath(QStringLiteral("ListCache"))};
    store.setAccount(&account);
    QList<NativeSessionRecord> records;
    for (const QJsonValue &v : QJsonDocument::fromJson(sessionList(count, kNow)).array())
        records.append(NativeSessionRecord::fromBackendSession(v.toObject()));
    store.services().loadSessions = [&records](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
        co_return QList<NativeSessionRecord>(records);
    };
    {
        QEventLoop loop;
        QObject::connect(&store, &NativeSessionStore::refreshEnded, &loop, &QEventLoop::quit);
        store.startReload(account.accessToken, true);
        if (store.sessions().size() != records.size())
            loop.exec();
    }
    SessionsViewModel::Dependencies d;
    d.account = &account;
    d.sessions = &store;
    d.clock = &clock;
    SessionsViewModel vm(true, d);
    Navigator navigator;

    ScreenHarness screens(QStringLiteral("bench"));
    const double openStart = threadCpuMs();
    run.shown = screens.load(QStringLiteral("Tovrin.Sessions"), QStringLiteral("SessionsView"),
        {{"model", QVariant::fromValue<QObject *>(&vm)}, {"navigator", QVariant::fromValue<QObject *>(&navigator)}},
        {560, 900});
    run.openMs = threadCpuMs() - openStart;
    QQuickWindow *window = screens.window();
    if (!run.shown || !window)
        return run;
    run.rowsMadeAtOpen = screens.findAll(QStringLiteral("sessionRow")).size();
    run.rowsMadeMost = run.rowsMadeAtOpen;

    // A word found in most sessions, then one that narrows the list to a few rows, each cleared.
    const QStringList words{QStringLiteral("budget"), QStringLiteral("sync 12")};
    for (int r = 0; r < rounds; ++r) {
        for (const QString &word : words)
            for (int i = 1; i <= word.size() + 1; ++i) {
                const QString text = i <= word.size() ? word.left(i) : QString();
                const double start = threadCpuMs();
                vm.setSearchText(text);
                const double set = threadCpuMs() - start;
                if (!nextFrame(window))
                    ++run.withoutFrame;
                run.keystrokeMs.append(threadCpuMs() - start);
                if (qEnvironmentVariableIsSet("BENCH_EACH"))
                    std::printf("  \"%s\": %.2f ms (%.2f ms to the new rows), %d listed\n", qPrintable(text),
                        run.keystrokeMs.last(), set, vm.todayCount() + vm.earlierCount());
                run.rowsMadeMost = std::max(run.rowsMadeMost, screens.findAll(QStringLiteral("sessionRow")).size());
            }
    }
    vm.setSearchText(QStringLiteral("weekly sync 1"));
    nextFrame(window);
    run.listed = vm.todayCount() + vm.earlierCount();
    screens.reset();
    return run;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size()))));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int count = smoke ? 60 : 1000;
    const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS");
    const Run run = measure(count, smoke ? 1 : rounds > 0 ? rounds : 5);
    const auto over
        = std::count_if(run.keystrokeMs.cbegin(), run.keystrokeMs.cend(), [](double ms) { return ms > 16.0; });
    std::printf("%d sessions: open %.1f ms main-thread CPU, %lld rows made\n", count, run.openMs,
        static_cast<long long>(run.rowsMadeAtOpen));
    std::printf("keystrokes %lld (%d without a frame): main-thread CPU median "
                "%.2f ms, 95th %.2f ms, max %.2f ms, "
                "over 16 ms: %lld; at most %lld rows made\n",
        static_cast<long long>(run.keystrokeMs.size()), run.withoutFrame, percentile(run.keystrokeMs, 0.5),
        percentile(run.keystrokeMs, 0.95), percentile(run.keystrokeMs, 1.0), static_cast<long long>(over),
        static_cast<long long>(run.rowsMadeMost));
    if (!smoke)
        return run.shown ? 0 : 1;
    // The page showed, every keystroke reached a frame, a search listed its
    // matches, and only the rows in and near the view were made, never the whole
    // list.
    const bool ok = run.shown && run.withoutFrame == 0 && run.keystrokeMs.size() == 15 && run.rowsMadeAtOpen > 5
        && run.rowsMadeMost < count && run.listed > 0 && run.listed < count;
    std::printf("%s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
