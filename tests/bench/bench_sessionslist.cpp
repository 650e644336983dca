// The sessions page with the decode benchmark's 1,000 sessions (30-minute transcripts): what a
// search keystroke, a type filter change, the day split of both sections and a store update of
// one session cost on the main thread, rows model diff included.
//
//   bench_sessionslist                 the benchmark
//   bench_sessionslist --smoke         a small list, checked (ctest runs this)
#include "SessionListFixture.h"

#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionListCacheFile.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/SessionsViewModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

class BenchAccount : public AccountSession
{
public:
    QString token = QStringLiteral("eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1c2VyLTEifQ.sig"); // {"sub":"user-1"}
    QCoro::Task<QString> currentAccessToken() override { co_return token; }
    QCoro::Task<QString> refreshedAccessToken() override { co_return token; }
    QCoro::Task<> requireSession() override { co_return; }
    QString storedAccessToken() override { return token; }
    bool isSignedIn() override { return true; }
    QString userId() const override { return QStringLiteral("user-1"); }
    QString userEmail() const override { return QStringLiteral("me@example.com"); }
    QString userDisplayName() const override { return {}; }
};

// A page over a store that holds `count` sessions.
struct Page
{
    QTemporaryDir dir;
    ManualClock clock{kNow};
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    BenchAccount account;
    NativeSessionStore store{clock, defaults, dir.filePath(QStringLiteral("ListCache"))};
    QList<NativeSessionRecord> records;
    std::unique_ptr<SessionsViewModel> vm;

    explicit Page(int count, bool withPage = true)
    {
        const QJsonArray list = QJsonDocument::fromJson(sessionList(count, kNow)).array();
        for (const QJsonValue &v : list)
            records.append(NativeSessionRecord::fromBackendSession(v.toObject()));
        store.setAccount(&account);
        store.services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            co_return QList<NativeSessionRecord>(records);
        };
        SessionsViewModel::Dependencies d;
        d.account = &account;
        d.sessions = &store;
        d.clock = &clock;
        if (withPage)
            vm = std::make_unique<SessionsViewModel>(true, d);
        QEventLoop loop;
        QObject::connect(&store, &NativeSessionStore::refreshEnded, &loop, &QEventLoop::quit);
        store.startReload(account.token, true);
        if (store.sessions().size() != records.size())
            loop.exec();
    }
};

Page &page1000()
{
    static Page page(1000);
    return page;
}

void BM_SearchKeystroke(benchmark::State &state)
{
    Page &p = page1000();
    p.vm->setSearchText(QString());
    bool longer = false;
    for (auto _ : state) {
        p.vm->setSearchText(longer ? QStringLiteral("budget") : QStringLiteral("budge"));
        longer = !longer;
        benchmark::DoNotOptimize(p.vm->earlierCount());
    }
    p.vm->setSearchText(QString());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_SearchTwoWordsNeverSideBySide(benchmark::State &state)
{
    Page &p = page1000();
    bool longer = false;
    for (auto _ : state) {
        p.vm->setSearchText(longer ? QStringLiteral("friday hirin") : QStringLiteral("friday hiring"));
        longer = !longer;
        benchmark::DoNotOptimize(p.vm->earlierCount());
    }
    p.vm->setSearchText(QString());
}
BENCHMARK(BM_SearchTwoWordsNeverSideBySide)->Unit(benchmark::kMillisecond);

void BM_FilterChange(benchmark::State &state)
{
    Page &p = page1000();
    bool lectures = false;
    for (auto _ : state) {
        p.vm->setTypeFilter(lectures ? SessionTypeFilter::Lectures : SessionTypeFilter::All);
        lectures = !lectures;
        benchmark::DoNotOptimize(p.vm->earlierCount());
    }
    p.vm->setTypeFilter(SessionTypeFilter::All);
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

void BM_DaySplit(benchmark::State &state)
{
    Page &p = page1000();
    for (auto _ : state) {
        const auto today = p.vm->visibleRows(true);
        const auto earlier = p.vm->visibleRows(false);
        benchmark::DoNotOptimize(today.size() + earlier.size());
    }
}
BENCHMARK(BM_DaySplit)->Unit(benchmark::kMillisecond);

// A store update of one session (a rename): rows, counts and day split again, folded search
// texts reused for the sessions whose text did not change, one row redrawn.
void BM_OneSessionChanged(benchmark::State &state)
{
    Page &p = page1000();
    NativeSessionRecord record = p.store.sessions().at(500);
    int n = 0;
    for (auto _ : state) {
        record.title = QStringLiteral("Renamed %1").arg(++n);
        p.store.upsert(record);
        benchmark::DoNotOptimize(p.vm->earlierCount());
    }
}
BENCHMARK(BM_OneSessionChanged)->Unit(benchmark::kMillisecond);

// The same store update with no page listening: what the store itself costs (merge, order,
// the account's cache written).
void BM_OneSessionChangedStoreAlone(benchmark::State &state)
{
    static Page p(1000, false);
    NativeSessionRecord record = p.store.sessions().at(500);
    int n = 0;
    for (auto _ : state) {
        record.title = QStringLiteral("Renamed %1").arg(++n);
        p.store.upsert(record);
        benchmark::DoNotOptimize(p.store.sessions().size());
    }
}
BENCHMARK(BM_OneSessionChangedStoreAlone)->Unit(benchmark::kMillisecond);

// The account's saved list after one session changed, as the cache queue writes it: the whole
// list (every write before) against the line appended to the journal (the writer knows what the
// files hold); the journal is compacted into the base once it passes an eighth of it, which this
// loop also pays in turn.
void BM_CacheWriteOneChange(benchmark::State &state)
{
    Page &p = page1000();
    QTemporaryDir dir;
    SessionListCacheFile::Writer writer(dir.path());
    QList<NativeSessionRecord> list = p.store.sessions();
    const bool whole = state.range(0) == 0;
    writer.write(QStringLiteral("list.json"), list);
    int n = 0;
    for (auto _ : state) {
        list[500].title = QStringLiteral("Renamed %1").arg(++n);
        if (whole)
            writer.forget();
        benchmark::DoNotOptimize(writer.write(QStringLiteral("list.json"), list));
    }
    state.counters["whole"] = writer.wholeWrites();
    state.counters["appends"] = writer.appends();
    state.counters["MB"] = double(QFileInfo(dir.filePath(QStringLiteral("list.json"))).size()) / 1e6;
}
BENCHMARK(BM_CacheWriteOneChange)->Arg(0)->Arg(1)->ArgNames({"journal"})->Unit(benchmark::kMillisecond);

// The account's saved list read back as at start: the base alone, and the base with a journal
// of changes, each one session renamed.
void BM_CacheRead(benchmark::State &state)
{
    Page &p = page1000();
    QTemporaryDir dir;
    SessionListCacheFile::Writer writer(dir.path());
    QList<NativeSessionRecord> list = p.store.sessions();
    writer.write(QStringLiteral("list.json"), list);
    for (int n = 0; n < state.range(0); ++n) {
        list[(n * 37) % list.size()].title = QStringLiteral("Renamed %1").arg(n);
        writer.write(QStringLiteral("list.json"), list);
    }
    for (auto _ : state) {
        auto read = SessionListCacheFile::read(dir.path(), QStringLiteral("list.json"));
        benchmark::DoNotOptimize(read);
    }
    state.counters["appends"] = writer.appends();
    state.counters["MB"] = double(QFileInfo(dir.filePath(QStringLiteral("list.json"))).size()) / 1e6;
}
BENCHMARK(BM_CacheRead)->Arg(0)->Arg(20)->ArgNames({"changes"})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list as an earlier build wrote it (the bare array, no journal).
void BM_CacheReadEarlierBuild(benchmark::State &state)
{
    Page &p = page1000();
    QTemporaryDir dir;
    QSaveFile file(dir.filePath(QStringLiteral("list.json")));
    const QByteArray bytes = NativeSessionRecord::encodeList(p.store.sessions());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        state.SkipWithError("the list could not be written");
        return;
    }
    for (auto _ : state) {
        auto read = SessionListCacheFile::read(dir.path(), QStringLiteral("list.json"));
        benchmark::DoNotOptimize(read);
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_CacheReadEarlierBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

int smoke()
{
    Page p(50);
    const auto fail = [](const char *what) {
        std::fprintf(stderr, "smoke: %s\n", what);
        return 1;
    };
    if (p.store.sessions().size() != 50)
        return fail("the list did not load");
    const int all = int(p.vm->todayCount() + p.vm->earlierCount());
    if (all != 50 || p.vm->todayCount() == 0)
        return fail("the day split lost sessions");
    if (p.vm->lectureCount() + p.vm->meetingCount() != 50)
        return fail("the counts do not cover the list");
    p.vm->setSearchText(QStringLiteral("weekly SYNC 33"));
    const int found = int(p.vm->todayCount() + p.vm->earlierCount());
    if (found != 1) {
        std::fprintf(stderr, "smoke: %d found\n", found);
        return fail("the search did not find one session");
    }
    p.vm->setSearchText(QString());
    p.vm->setTypeFilter(SessionTypeFilter::Lectures);
    if (p.vm->todayCount() + p.vm->earlierCount() != p.vm->lectureCount())
        return fail("the lecture filter does not match its count");
    // One change of a saved list (50 sessions with transcripts: above the journal's threshold)
    // appends a line; reading the files gives the list back.
    {
        QTemporaryDir dir;
        SessionListCacheFile::Writer writer(dir.path());
        QList<NativeSessionRecord> list = p.store.sessions();
        writer.write(QStringLiteral("list.json"), list);
        list[7].title = QStringLiteral("Renamed");
        writer.write(QStringLiteral("list.json"), list);
        const auto read = SessionListCacheFile::read(dir.path(), QStringLiteral("list.json"));
        if (writer.wholeWrites() != 1 || writer.appends() != 1 || !read || read->records != list)
            return fail("one change was not appended and read back");
    }
    std::puts("smoke: ok");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--smoke") == 0)
            return smoke();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
