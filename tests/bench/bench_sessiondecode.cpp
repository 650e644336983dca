// Decoding a whole session list: 1,000 sessions with 30-minute transcripts (a few with about
// 6,000 timed segments) from the backend's JSON into records, then sorted newest first and
// turned into list rows, as the session store and the lists do on every load.
//
//   bench_sessiondecode                 the benchmark
//   bench_sessiondecode --smoke         a small list, checked (ctest runs this)
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "SessionListFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Records from a parsed reply, sorted newest first, each turned into its list row.
QList<SessionRowData> sortAndLabel(QList<NativeSessionRecord> records, const QDateTime &now)
{
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.append({records[i].listDateMs(), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<SessionRowData> rows;
    rows.reserve(records.size());
    for (const auto &k : keys)
        rows.append(records[k.second].rowData(now));
    return rows;
}

QList<SessionRowData> recordsToRows(const QJsonArray &array, const QDateTime &now)
{
    QList<NativeSessionRecord> records;
    records.reserve(array.size());
    for (const QJsonValue &v : array)
        records.append(NativeSessionRecord::fromBackendSession(v.toObject()));
    return sortAndLabel(std::move(records), now);
}

// What a load does with the reply: parse, decode, sort newest first, label each row.
QList<SessionRowData> decodeSortLabel(const QByteArray &bytes, const QDateTime &now)
{
    return recordsToRows(QJsonDocument::fromJson(bytes).array(), now);
}

const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

const QByteArray &list1000()
{
    static const QByteArray bytes = sessionList(1000, kNow);
    return bytes;
}

// The whole road from the reply's bytes to the rows.
void BM_DecodeSortLabel(benchmark::State &state)
{
    const QByteArray &bytes = list1000();
    for (auto _ : state) {
        auto rows = decodeSortLabel(bytes, kNow);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

// Its first part: Qt's JSON parser alone.
void BM_ParseJsonOnly(benchmark::State &state)
{
    const QByteArray &bytes = list1000();
    for (auto _ : state) {
        auto doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
}

// The rest: records, order and rows from the parsed reply.
void BM_RecordsSortLabel(benchmark::State &state)
{
    const QJsonArray array = QJsonDocument::fromJson(list1000()).array();
    for (auto _ : state) {
        auto rows = recordsToRows(array, kNow);
        benchmark::DoNotOptimize(rows);
    }
}

// The same with the records read on every core (the date cache is shared by all threads).
void BM_RecordsSortLabelParallel(benchmark::State &state)
{
    const QJsonArray array = QJsonDocument::fromJson(list1000()).array();
    const QList<QJsonValue> values(array.begin(), array.end());
    for (auto _ : state) {
        QList<NativeSessionRecord> records = QtConcurrent::blockingMapped<QList<NativeSessionRecord>>(
            values, [](const QJsonValue &v) { return NativeSessionRecord::fromBackendSession(v.toObject()); });
        auto rows = sortAndLabel(std::move(records), kNow);
        benchmark::DoNotOptimize(rows);
    }
}

// The whole road with date texts the process has never seen, so every time is parsed (once).
void BM_DecodeSortLabelFreshDates(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray bytes = sessionList(1000, kNow.addSecs(-7 * (++round)));
        const quint64 before = NativeSessionRecord::dateParseCount();
        state.ResumeTiming();
        auto rows = decodeSortLabel(bytes, kNow);
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        state.counters["date parses"] = double(NativeSessionRecord::dateParseCount() - before);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DecodeSortLabel)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_RecordsSortLabel)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_RecordsSortLabelParallel)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_DecodeSortLabelFreshDates)->Unit(benchmark::kMillisecond)->Iterations(3);

// A small list, decoded and checked: every row is there, newest first, and no date text was
// parsed twice.
int smoke()
{
    const QDateTime base = kNow.addYears(-3); // texts no other run has seen in this process
    const int count = 120;
    const QByteArray bytes = sessionList(count, base);
    QSet<QString> distinct;
    for (const QJsonValue &v : QJsonDocument::fromJson(bytes).array()) {
        const QJsonObject o = v.toObject();
        for (const char *key : {"createdAt", "occurredAt", "updatedAt", "sharedAt"})
            if (o.contains(QLatin1String(key)))
                distinct.insert(o.value(QLatin1String(key)).toString());
    }
    const quint64 before = NativeSessionRecord::dateParseCount();
    const QList<SessionRowData> rows = decodeSortLabel(bytes, kNow);
    const quint64 parses = NativeSessionRecord::dateParseCount() - before;
    bool ok = rows.size() == count && parses == quint64(distinct.size());
    for (qsizetype i = 1; i < rows.size(); ++i)
        ok = ok && rows[i - 1].nativeSession->listDateMs() >= rows[i].nativeSession->listDateMs();
    const auto &heavy = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return r.id == "session-0"; });
    ok = ok && heavy != rows.end() && heavy->nativeSession->transcriptSegments.size() == 6000
         && heavy->duration == QStringLiteral("30:00") && heavy->nativeSession->preview.size() <= 240;
    std::printf("smoke: %lld rows, %llu date parses for %lld distinct texts: %s\n", (long long)rows.size(),
                (unsigned long long)parses, (long long)distinct.size(), ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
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
