// The transcript tab of a 3-hour meeting (6,000 segments, every word timed): what building its
// rows model, one search keystroke and one speaker-filter change cost on the main thread, beside
// Qt's plain JSON parse of the same transcript.
//
//   bench_transcript [--busy]        the benchmark; --busy runs one busy loop per core meanwhile
//   bench_transcript --smoke         a small transcript, checked (ctest runs this)
//
// Opening the card has a budget of one frame (16 ms) of this thread's work: BM_OpenCard counts
// the opens over it ("over16ms") and the 95th percentile of the opens ("p95ms").
#include "backend/models/NativeSessionRecord.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptCardModel.h"
#include "transcript/TranscriptSearch.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

const char *const kWords[] = {"the",    "plan",    "for",  "next",   "quarter", "needs", "a",       "budget",
                              "review", "and",     "owners", "should", "send",  "notes", "before",  "Friday",
                              "café",   "résumé",  "we",   "agreed", "on",      "three", "screens", "instead"};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// The session as the backend sends it: segments of 12 to 27 timed words, five voices in
// sections of 500 segments.
QByteArray transcriptJson(int segments)
{
    QJsonArray list;
    double t = 0;
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < segments; ++i) {
        const int count = 12 + int(next() % 16);
        QStringList words;
        QJsonArray timed;
        const double start = t;
        for (int w = 0; w < count; ++w) {
            const QString word = QString::fromUtf8(kWords[next() % kWordCount]);
            words.append(word);
            timed.append(QJsonObject{{"text", word}, {"start", t}, {"end", t + 0.3}});
            t += 0.32;
        }
        const QString speaker = QStringLiteral("Section %1, Speaker %2").arg(i / 500 + 1).arg(next() % 5 + 1);
        list.append(QJsonObject{{"speaker", speaker}, {"start", start}, {"end", t}, {"text", words.join(' ') + '.'},
                                {"words", timed}});
        t += 0.5;
    }
    const QJsonObject session{{"id", "long"}, {"title", "Quarterly planning"}, {"ownerUserId", "me"},
                              {"transcriptSegments", list}, {"speakerNames", QJsonObject{{"Speaker 2", "Maya"}}}};
    return QJsonDocument(session).toJson(QJsonDocument::Compact);
}

NativeSessionRecord recordOf(const QByteArray &json)
{
    return NativeSessionRecord::fromBackendSession(QJsonDocument::fromJson(json).object());
}

struct Card
{
    SessionPlaybackCoordinator playback;
    std::optional<NativeSessionRecord> record;
    std::unique_ptr<TranscriptCardModel> model;

    explicit Card(NativeSessionRecord r) : record(std::move(r)) { build(); }
    void build(bool offThread = false)
    {
        TranscriptCardModel::Dependencies deps;
        deps.record = [this] { return record; };
        deps.playback = &playback;
        deps.buildOffThread = offThread;
        model = std::make_unique<TranscriptCardModel>(std::move(deps));
    }
    // As the screens open it: the rows built on a worker, this thread asleep until they are
    // handed over, then the list, the header and the first screen's rows read as the view does.
    int open()
    {
        build(true);
        while (model->isBuilding()) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        return readFirstScreen();
    }
    int readFirstScreen() const
    {
        int read = model->emptyText().size() + model->matchCountText().size() + model->namingButtonTitle().size()
            + int(model->speakerFilterNames().size()) + (model->canNameSpeakers() ? 1 : 0);
        const QAbstractItemModel *rows = model->rowsModel();
        const QList<int> roles = rows->roleNames().keys();
        for (int i = 0; i < std::min(rows->rowCount(), 15); ++i)
            for (const int role : roles)
                read += rows->data(rows->index(i, 0), role).isValid() ? 1 : 0;
        return read;
    }
};

// The marks of every listed row, as if every row were on screen.
int marksOverAllRows(const TranscriptCardModel &card, const QString &query)
{
    const QStringList tokens = TranscriptSearch::tokens(query);
    int count = 0;
    for (const TranscriptRow &row : card.visibleRows())
        count += int(TranscriptSearch::marks(row, tokens, false, 0).size());
    return count;
}

const QByteArray &longTranscript()
{
    static const QByteArray json = transcriptJson(6000);
    return json;
}

void BM_JsonParse(benchmark::State &state)
{
    const QByteArray &json = longTranscript();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(json);
        benchmark::DoNotOptimize(doc);
    }
    state.counters["MB"] = double(json.size()) / 1e6;
}

void BM_BuildRowsModel(benchmark::State &state)
{
    Card card(recordOf(longTranscript()));
    for (auto _ : state) {
        card.build();
        benchmark::DoNotOptimize(card.model.get());
    }
    state.counters["rows"] = double(card.model->allRows().size());
}

// The rows as a worker builds them (records to rows, names, folded search texts).
void BM_BuildRowsOffThread(benchmark::State &state)
{
    const NativeSessionRecord record = recordOf(longTranscript());
    for (auto _ : state) {
        auto built = TranscriptCardModel::buildRows(record, TranscriptRules::namesInForce(std::nullopt, record), {},
                                                    false);
        benchmark::DoNotOptimize(built.rows.data());
    }
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Opening the card: this thread's CPU time (the default measure) is its own work only, the
// build on the worker excluded; wall time includes the wait for it.
void BM_OpenCard(benchmark::State &state)
{
    Card card(recordOf(longTranscript()));
    int read = 0;
    std::vector<double> opens;
    for (auto _ : state) {
        const double before = threadCpuMs();
        benchmark::DoNotOptimize(read = card.open());
        opens.push_back(threadCpuMs() - before);
    }
    std::sort(opens.begin(), opens.end());
    state.counters["rows"] = double(card.model->rowsModel()->rowCount());
    state.counters["read"] = read;
    state.counters["over16ms"] = double(opens.end() - std::upper_bound(opens.begin(), opens.end(), 16.0));
    state.counters["p95ms"] = opens.empty() ? 0.0 : opens[std::min(opens.size() - 1, opens.size() * 95 / 100)];
}

// One keystroke: "budge" becomes "budget" and back; every row is searched, the list updated.
void BM_SearchKeystroke(benchmark::State &state)
{
    Card card(recordOf(longTranscript()));
    bool longer = false;
    for (auto _ : state) {
        card.model->setSearchText(longer ? QStringLiteral("budget") : QStringLiteral("budge"));
        longer = !longer;
    }
    state.counters["listed"] = double(card.model->visibleRows().size());
}

// The same with the marks of every listed row (the view marks only the rows it shows).
void BM_SearchKeystrokeWithAllMarks(benchmark::State &state)
{
    Card card(recordOf(longTranscript()));
    bool longer = false;
    for (auto _ : state) {
        const QString query = longer ? QStringLiteral("budget") : QStringLiteral("budge");
        card.model->setSearchText(query);
        benchmark::DoNotOptimize(marksOverAllRows(*card.model, query));
        longer = !longer;
    }
}

// A query of two words that are never side by side: every row goes through its tokens.
void BM_SearchKeystrokeTokens(benchmark::State &state)
{
    Card card(recordOf(longTranscript()));
    bool longer = false;
    for (auto _ : state) {
        card.model->setSearchText(longer ? QStringLiteral("résumé budget") : QStringLiteral("résumé budge"));
        longer = !longer;
    }
    state.counters["listed"] = double(card.model->visibleRows().size());
}

void BM_SpeakerFilter(benchmark::State &state)
{
    Card card(recordOf(longTranscript()));
    bool one = false;
    for (auto _ : state) {
        card.model->setSelectedSpeaker(one ? QStringLiteral("Maya") : QString());
        one = !one;
    }
}

BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRowsModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRowsOffThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeWithAllMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeakerFilter)->Unit(benchmark::kMillisecond);

int smoke()
{
    Card card(recordOf(transcriptJson(60)));
    const bool rows = card.model->allRows().size() == 60;
    card.model->setSearchText(QStringLiteral("budget"));
    const qsizetype found = card.model->visibleRows().size();
    const int marks = marksOverAllRows(*card.model, QStringLiteral("budget"));
    card.model->setSearchText(QString());
    card.model->setSelectedSpeaker(QStringLiteral("Maya"));
    const qsizetype maya = card.model->visibleRows().size();
    Card opened(recordOf(transcriptJson(60)));
    opened.open();
    const int listed = opened.model->rowsModel()->rowCount();
    const bool ok = rows && found > 0 && found < 60 && marks >= found && maya > 0 && maya < 60 && listed == 60
        && !opened.model->isBuilding();
    std::printf("smoke: 60 rows %s, %lld found with %d marks, %lld of Maya, %d listed when opened: %s\n",
                rows ? "built" : "missing", (long long)found, marks, (long long)maya, listed, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--smoke") == 0)
            return smoke();
    // --busy: one busy loop per core, the load the budget holds under too.
    std::atomic<bool> stop = false;
    std::vector<std::thread> busy;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") != 0)
            continue;
        for (unsigned n = 0; n < std::thread::hardware_concurrency(); ++n)
            busy.emplace_back([&stop] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        break;
    }
    std::printf("load: %zu busy loops\n", busy.size());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop = true;
    for (std::thread &t : busy)
        t.join();
    return 0;
}
