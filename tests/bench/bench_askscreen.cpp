// A streamed Ask answer on screen: the Ask view drawn offscreen (software renderer) over a
// conversation of 200 stored messages while a 2,000-token answer (about 8,000 characters)
// arrives in 10-character deltas, one delta per frame. It reports the process's CPU time per
// delta (model, bindings, text layout and drawing together) and each frame's own work, from
// the end of its animations to the swap, against the 16 ms of a 60 Hz display.
//
//   bench_askscreen            the measurement, printed
//   bench_askscreen --smoke    a short answer into a short conversation, checked (ctest runs this)
//
// Plain text takes the path measured here; an answer with mark-up is drawn by the renderer page,
// in the web engine's own processes, which receives the text at most once a frame.
#include "FakeAccount.h"
#include "ScreenHarness.h"

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "chat/SessionAskViewModel.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Run
{
    int deltas = 0;
    int deltasWithoutFrame = 0;
    QList<double> frameMs;
    double cpuMs = 0;
    double wallMs = 0;
    qsizetype answerSize = 0;
    int messages = 0;
    bool shown = false;
};

Run streamOnScreen(int stored, int chars)
{
    Run run;
    NativeSessionRecord record;
    record.id = QStringLiteral("s1");
    record.title = QStringLiteral("Weekly sync");
    record.ownerUserId = QStringLiteral("me");
    for (int i = 0; i < stored; ++i) {
        NativeChatMessageRecord m;
        m.id = QStringLiteral("session-chat-%1").arg(i);
        m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        m.content = i % 2 ? QStringLiteral("Answer %1: the team agreed to move the launch and to check the pricing page "
                                           "with two customers before Friday, then report back.")
                                .arg(i)
                          : QStringLiteral("Question %1 about the plan?").arg(i);
        m.createdAt = QStringLiteral("2026-05-01T10:00:00Z");
        m.updatedAt = m.createdAt;
        record.chat.append(m);
    }
    // An answer in paragraphs of a few sentences, as answers come.
    QString answer;
    for (int sentence = 1; answer.size() < chars; ++sentence)
        answer += sentence % 6 ? QStringLiteral("Two steps next week. ") : QStringLiteral("Then the review.\n\n");
    answer.truncate(chars);

    ScreenHarness screens(QStringLiteral("bench"));
    FakeAccount account;
    account.signIn(QStringLiteral("me"), QStringLiteral("token"), QStringLiteral("me@example.com"));
    SessionAskViewModel::Dependencies deps;
    deps.account = &account;
    auto &s = deps.services;
    s.loadSessionMessages = [chat = record.chat](QString, AccountGrant, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
        co_return chat;
    };
    s.saveSessionMessages = [](QList<NativeChatMessageRecord>, QString, AccountGrant, QString) -> QCoro::Task<> { co_return; };
    QQuickWindow *window = nullptr;
    s.stream = [&](const ChatClient &, QJsonObject, std::function<void(QList<NativeChatSource>)> onSources,
                   std::function<void(QString, QString)> onEvent, QPointer<NativeCancellation>) -> QCoro::Task<> {
        const double cpuStart = processCpuMs();
        QElapsedTimer wall;
        wall.start();
        for (qsizetype i = 0; i < answer.size(); i += 10) {
            onEvent(QStringLiteral("delta"), answer.mid(i, 10));
            ++run.deltas;
            // The next delta comes with the next frame (a frame that does not come within a
            // second is counted, not waited for).
            const auto swapped = co_await qCoro(window, &QQuickWindow::frameSwapped, std::chrono::seconds(1));
            if (!swapped)
                ++run.deltasWithoutFrame;
        }
        run.cpuMs = processCpuMs() - cpuStart;
        run.wallMs = double(wall.nsecsElapsed()) / 1e6;
        onEvent(QStringLiteral("done"), answer);
        onSources({});
    };
    SessionAskViewModel model(record.rowData(), QString(), std::nullopt, deps);
    run.shown = screens.load(QStringLiteral("Tovrin.Chat"), QStringLiteral("SessionAskView"),
                             {{"model", QVariant::fromValue<QObject *>(&model)}}, {430, 760});
    window = screens.window();
    if (!run.shown || !window)
        return run;

    // Each frame's own work: from the end of its animations (polish, sync and drawing follow)
    // to the swap.
    QElapsedTimer frame;
    bool streaming = false;
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] { frame.start(); });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (streaming && frame.isValid())
            run.frameMs.append(double(frame.nsecsElapsed()) / 1e6);
        frame.invalidate();
    });

    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        co_await model.loadSavedHistoryAsync();
        // Let the stored conversation settle on screen first.
        co_await qCoro(window, &QQuickWindow::frameSwapped, std::chrono::seconds(1));
        streaming = true;
        co_await model.sendAsync(QStringLiteral("What next?"));
        streaming = false;
        done = true;
        loop.quit();
    };
    auto task = runner();
    if (!done)
        loop.exec();
    run.answerSize = model.conversation().messages().last().content.size();
    run.messages = int(model.conversation().messages().size());
    screens.screenshot(QStringLiteral("askscreen-streamed"));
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

void print(const Run &run)
{
    const auto over = std::count_if(run.frameMs.cbegin(), run.frameMs.cend(), [](double ms) { return ms > 16.0; });
    std::printf("deltas %d (%d without a frame), frames %lld\n", run.deltas, run.deltasWithoutFrame,
                static_cast<long long>(run.frameMs.size()));
    std::printf("CPU %.1f ms in all, %.3f ms per delta; wall %.0f ms\n", run.cpuMs,
                run.deltas ? run.cpuMs / run.deltas : 0.0, run.wallMs);
    std::printf("frame work: median %.2f ms, 95th %.2f ms, max %.2f ms, over 16 ms: %lld\n",
                percentile(run.frameMs, 0.5), percentile(run.frameMs, 0.95), percentile(run.frameMs, 1.0),
                static_cast<long long>(over));
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen with the software renderer unless the caller chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const Run run = smoke ? streamOnScreen(20, 200) : streamOnScreen(200, 8000);
    print(run);
    if (!smoke)
        return run.shown ? 0 : 1;
    // Every delta reached the screen in a frame of its own, and the answer is whole.
    const bool ok = run.shown && run.deltas == 20 && run.deltasWithoutFrame == 0 && run.frameMs.size() >= 20
        && run.answerSize == 200 && run.messages == 22;
    std::printf("%s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
