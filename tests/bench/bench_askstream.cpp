// A streamed Ask answer: the main-thread work of the session Ask model for each delta of a
// 2,000-token answer (about 8,000 characters) streamed in 10-character pieces into a
// conversation of 200 stored messages, with a view's worth of listeners on the list model
// (every changed row's text read back, as a delegate does).
//
//   bench_askstream            the benchmark
//   bench_askstream --smoke    a short answer into a short conversation, checked (ctest runs this)
#include "backend/AccountSession.h"
#include "chat/SessionAskViewModel.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

class TokenAccount : public AccountSession
{
public:
    QCoro::Task<QString> currentAccessToken() override { co_return QStringLiteral("token"); }
    QCoro::Task<QString> refreshedAccessToken() override { co_return QStringLiteral("token"); }
    QCoro::Task<> requireSession() override { co_return; }
    QString storedAccessToken() override { return QStringLiteral("token"); }
    bool isSignedIn() override { return true; }
    QString userId() const override { return QStringLiteral("me"); }
    QString userEmail() const override { return QStringLiteral("me@example.com"); }
    QString userDisplayName() const override { return QString(); }
};

struct Run
{
    int deltas = 0;
    int rowsTouched = 0;      // rows the list model reported changed
    int resets = 0;           // model resets or inserts during the stream, beyond the answer's own row
    qsizetype answerSize = 0;
    int messages = 0;
};

// One answer of `chars` characters in 10-character deltas into a conversation of `stored`
// messages. The stream hands its deltas on without waiting, so the time is the model's own.
Run streamOnce(int stored, int chars, benchmark::State *state = nullptr)
{
    NativeSessionRecord record;
    record.id = QStringLiteral("s1");
    record.title = QStringLiteral("Weekly sync");
    record.ownerUserId = QStringLiteral("me");
    for (int i = 0; i < stored; ++i) {
        NativeChatMessageRecord m;
        m.id = QStringLiteral("session-chat-%1").arg(i);
        m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        m.content = QStringLiteral("Message %1 with a few words of **markdown** and a list:\n- one\n- two").arg(i);
        m.createdAt = QStringLiteral("2026-05-01T10:00:00Z");
        m.updatedAt = m.createdAt;
        m.sources = QList<NativeChatSource>{{QStringLiteral("Transcript excerpt 1"), QStringLiteral("we agreed")}};
        record.chat.append(m);
    }
    SessionRowData row;
    row.id = record.id;
    row.title = record.title;
    row.nativeSession = record;

    QString answer;
    while (answer.size() < chars)
        answer += QStringLiteral("Two steps next week. ");
    answer.truncate(chars);

    TokenAccount account;
    SessionAskViewModel::Dependencies deps;
    deps.account = &account;
    auto &s = deps.services;
    s.loadSessionMessages = [chat = record.chat](QString, AccountGrant, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
        co_return chat;
    };
    s.saveSessionMessages = [](QList<NativeChatMessageRecord>, QString, AccountGrant, QString) -> QCoro::Task<> { co_return; };
    s.stream = [answer, state](const ChatClient &, QJsonObject, std::function<void(QList<NativeChatSource>)> onSources,
                               std::function<void(QString, QString)> onEvent,
                               QPointer<NativeCancellation>) -> QCoro::Task<> {
        if (state)
            state->ResumeTiming();
        for (qsizetype i = 0; i < answer.size(); i += 10)
            onEvent(QStringLiteral("delta"), answer.mid(i, 10));
        if (state)
            state->PauseTiming();
        onEvent(QStringLiteral("done"), answer);
        onSources({});
        co_return;
    };
    SessionAskViewModel model(row, QString(), std::nullopt, deps);
    Run run;
    QAbstractItemModel *list = model.messages();
    QObject::connect(list, &QAbstractItemModel::dataChanged, list,
                     [&run, list](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                         for (int r = from.row(); r <= to.row(); ++r) {
                             ++run.rowsTouched;
                             for (int role : roles)
                                 benchmark::DoNotOptimize(list->data(list->index(r, 0), role));
                         }
                     });
    QObject::connect(list, &QAbstractItemModel::modelReset, list, [&run] { ++run.resets; });
    QObject::connect(&model, &SessionAskViewModel::answerTextChanged, &model, [&run] { ++run.deltas; });

    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        co_await model.loadSavedHistoryAsync();
        // The stored conversation is on screen: only the question and the answer are new.
        co_await model.sendAsync(QStringLiteral("What next?"));
        done = true;
        loop.quit();
    };
    if (state)
        state->PauseTiming();
    auto task = runner();
    if (!done)
        loop.exec();
    if (state)
        state->ResumeTiming();
    run.answerSize = model.conversation().messages().last().content.size();
    run.messages = int(model.conversation().messages().size());
    return run;
}

void BM_AskStream(benchmark::State &state)
{
    Run run;
    for (auto _ : state)
        run = streamOnce(200, 8000, &state);
    state.counters["deltas"] = run.deltas;
    state.counters["per_delta"] = benchmark::Counter(double(run.deltas) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AskStream)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            const Run run = streamOnce(20, 200);
            // Each delta touched the answer's row alone; nothing was reset.
            const bool ok = run.deltas >= 20 && run.rowsTouched <= run.deltas + 4 && run.resets == 0
                && run.answerSize == 200 && run.messages == 22;
            std::printf("deltas %d, rows touched %d, resets %d, answer %lld, messages %d: %s\n", run.deltas,
                        run.rowsTouched, run.resets, static_cast<long long>(run.answerSize), run.messages,
                        ok ? "ok" : "FAILED");
            return ok ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
