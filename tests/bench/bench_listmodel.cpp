// Keyed list models: what one update of a long list costs on the main thread.
//  - a 1,000-row list of small records applied with one row changed, one row inserted at the
//    top, and (the worst case) in reverse order;
//  - the session list's model after a reload of 1,000 sessions with 30-minute transcripts, one
//    of them renamed: every record is freshly decoded (no texts shared with the shown list).
//
//   bench_listmodel                 the benchmark
//   bench_listmodel --smoke         small lists, checked (ctest runs this)
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionListModel.h"
#include "platform/KeyedListModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Row
{
    QString id;
    QString title;
    QString subtitle;
    qint64 stamp = 0;
    bool flag = false;
    bool operator==(const Row &) const = default;
};

class RowModel : public KeyedListModel<Row>
{
public:
    RowModel()
        : KeyedListModel<Row>([](const Row &r) { return r.id; },
                              {{"title", [](const Row &r) { return QVariant(r.title); }},
                               {"subtitle", [](const Row &r) { return QVariant(r.subtitle); }}})
    {
    }
};

// Rows built one by one, so no two lists share their texts.
QList<Row> rows(int count, int changed = -1)
{
    QList<Row> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("row-%1").arg(i), QStringLiteral("Weekly sync %1").arg(i),
                    i == changed ? QStringLiteral("changed") : QStringLiteral("Tuesday, 30 minutes"), 1000LL * i,
                    i % 2 == 0});
    return out;
}

const char *const kWords[] = {"the",   "plan", "for",    "next",  "quarter", "needs", "a",      "budget",
                              "review", "and",  "owners", "should", "send",    "notes", "before", "Friday"};

// One session as the backend sends it: a 30-minute transcript of 300 timed segments.
QJsonObject sessionObject(int i, const QDateTime &base, const QString &title)
{
    QJsonArray segments;
    QString transcript;
    for (int s = 0; s < 300; ++s) {
        QString text;
        for (int w = 0; w < 8; ++w)
            text += QString::fromLatin1(kWords[(s * 8 + w + i) % 16]) + (w < 7 ? QStringLiteral(" ") : QStringLiteral("."));
        transcript += text + QLatin1Char(' ');
        segments.append(QJsonObject{{"speaker", QStringLiteral("Speaker %1").arg(1 + s % 3)},
                                    {"start", s * 6.0},
                                    {"end", (s + 1) * 6.0},
                                    {"text", text}});
    }
    const QString created = base.addSecs(-3600LL * i).toString(Qt::ISODate);
    return QJsonObject{
        {"id", QStringLiteral("session-%1").arg(i)},
        {"title", title},
        {"createdAt", created},
        {"durationMs", 1'800'000},
        {"transcript", transcript},
        {"transcriptSegments", segments},
        {"insights", QJsonObject{{"summary", QJsonArray{"Budget review moves to Friday.", "Hiring is on hold."}},
                                 {"decisions", QJsonArray{"Keep the plan"}},
                                 {"deadlines", QJsonArray{"Send slides by Friday"}}}},
    };
}

const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

// A reload's records, newest first, decoded apart from any other list; `renamed` gets a new title.
QList<NativeSessionRecord> sessions(int count, int renamed = -1)
{
    QList<NativeSessionRecord> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(NativeSessionRecord::fromBackendSession(
            sessionObject(i, kNow, i == renamed ? QStringLiteral("Renamed") : QStringLiteral("Weekly sync %1").arg(i))));
    return out;
}

// Applies two lists in turn to a model that holds a third: every unchanged row is compared in
// full (no texts shared) and one row changes (or one is inserted, or all move) each time.
template<typename Model, typename List>
void alternate(benchmark::State &state, Model &model, const List &first, const List &a, const List &b)
{
    model.setRecords(first);
    bool useA = true;
    for (auto _ : state) {
        model.setRecords(useA ? a : b);
        useA = !useA;
    }
}

void BM_OneRowChanged(benchmark::State &state)
{
    RowModel model;
    alternate(state, model, rows(1000), rows(1000, 617), rows(1000));
}

void BM_OneRowInsertedAtTop(benchmark::State &state)
{
    RowModel model;
    QList<Row> withNew = rows(1000);
    withNew.prepend({QStringLiteral("new"), QStringLiteral("New"), {}, 0, false});
    alternate(state, model, rows(1000), withNew, rows(1000));
}

void BM_Reversed(benchmark::State &state)
{
    RowModel model;
    QList<Row> reversed = rows(1000);
    std::reverse(reversed.begin(), reversed.end());
    alternate(state, model, rows(1000), reversed, rows(1000));
}

void BM_SessionListAfterReload(benchmark::State &state)
{
    SessionListModel model(nullptr, nullptr);
    const QList<NativeSessionRecord> first = sessions(1000), a = sessions(1000, 500), b = sessions(1000);
    model.setSessions(first);
    bool useA = true;
    for (auto _ : state) {
        model.setSessions(useA ? a : b);
        useA = !useA;
    }
}

BENCHMARK(BM_OneRowChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRowInsertedAtTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reversed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionListAfterReload)->Unit(benchmark::kMillisecond);

// Small lists, checked: one renamed session is one changed row, and the model holds the new list.
int smoke()
{
    SessionListModel model;
    model.setSessions(sessions(40));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy structure(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QList<NativeSessionRecord> renamed = sessions(40, 7);
    model.setSessions(renamed);
    RowModel rowModel;
    rowModel.setRecords(rows(100));
    QList<Row> reversed = rows(100, 3);
    std::reverse(reversed.begin(), reversed.end());
    rowModel.setRecords(reversed);
    const bool ok = changed.size() == 1 && changed.first().at(0).toModelIndex().row() == 7
                    && model.session(QStringLiteral("session-7")) == renamed.at(7)
                    && model.records().at(7).title == QStringLiteral("Renamed") && structure.isEmpty()
                    && reset.isEmpty()
                    && rowModel.records() == reversed;
    std::printf("smoke: %lld change signals for one renamed session of %d: %s\n", (long long)changed.size(),
                model.rowCount(), ok ? "ok" : "FAILED");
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
