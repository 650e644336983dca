// The Ask screen drawn offscreen over a real Ask model whose backend calls are scripted: a new
// meeting conversation with its prompts, an answer with its sources opened, a failed answer
// with "Retry answer", a conversation whose stored copy could not load, and a streamed answer
// followed at the bottom of a long conversation.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "support/TempFolders.h"

#include "backend/NativeCaptureError.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "chat/SessionAskViewModel.h"

#include <QQuickItem>
#include <QTest>

namespace {

NativeSessionRecord meeting()
{
    NativeSessionRecord r;
    r.id = QStringLiteral("s1");
    r.title = QStringLiteral("Weekly product sync");
    r.ownerUserId = QStringLiteral("me");
    r.createdAt = QStringLiteral("2026-03-04T15:30:00Z");
    r.durationMs = 2'710'000;
    return r;
}

// One scripted line of a streamed answer: (type, text); "throw" fails the stream there.
using Line = std::pair<QString, QString>;

} // namespace

class TestAskScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("chat")};
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<SessionAskViewModel> model;
    QList<Line> script;
    QList<NativeChatSource> sources;
    QList<NativeChatMessageRecord> stored;
    bool loadFails = false;

    void makeModel(const NativeSessionRecord &record)
    {
        SessionRowData row = record.rowData();
        SessionAskViewModel::Dependencies deps;
        deps.account = account.get();
        auto &s = deps.services;
        s.stream = [this](QJsonObject, QString, std::function<void(QList<NativeChatSource>)> onSources,
                          std::function<void(QString, QString)> onEvent,
                          QPointer<NativeCancellation>) -> QCoro::Task<> {
            const QList<Line> lines = script;
            const QList<NativeChatSource> given = sources;
            for (const Line &line : lines) {
                if (line.first == QLatin1String("throw"))
                    throw NativeURLError(NativeURLError::networkConnectionLost);
                onEvent(line.first, line.second);
                if (line.first == QLatin1String("done"))
                    onSources(given);
            }
            co_return;
        };
        s.loadSessionMessages = [this](QString, QString, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            if (loadFails)
                throw NativeCaptureError::server(QStringLiteral("The server is busy."));
            QList<NativeChatMessageRecord> records = stored;
            co_return records;
        };
        s.saveSessionMessages = [](QList<NativeChatMessageRecord>, QString, QString, QString) -> QCoro::Task<> {
            co_return;
        };
        s.clearAttachments = [](QString, QString, QString) -> QCoro::Task<> { co_return; };
        model = std::make_unique<SessionAskViewModel>(row, QString(), std::nullopt, std::move(deps));
    }
    bool show(QSize size = {430, 760})
    {
        return screens.load(QStringLiteral("Tovrin.Chat"), QStringLiteral("SessionAskView"),
                            {{"model", QVariant::fromValue<QObject *>(model.get())}}, size);
    }

private slots:
    void init()
    {
        folders = std::make_unique<TempFolders>();
        account = std::make_unique<FakeAccount>();
        account->signIn(QStringLiteral("me"), QStringLiteral("token-1"), QStringLiteral("me@example.com"));
        script.clear();
        sources.clear();
        stored.clear();
        loadFails = false;
    }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
    }

    void greetingWithPrompts()
    {
        makeModel(meeting());
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        QVERIFY(screens.isShown(QStringLiteral("askPrompts")));
        QCOMPARE(model->prompts(), QStringList({"What changed?", "What deadline?", "Next steps"}));
        QVERIFY(!screens.find(QStringLiteral("askClearButton"))->isEnabled());
        QVERIFY(!screens.isShown(QStringLiteral("askBackButton")));
        QVERIFY(screens.screenshot(QStringLiteral("ask-greeting-prompts")));
    }

    void answerWithSources()
    {
        makeModel(meeting());
        script = {{"status", "Reading the transcript…"}, {"delta", "Launch moves to **May**"},
                  {"delta", " (see 12:30)."}, {"done", "Launch moves to **May** (see 12:30)."}};
        sources = {{QStringLiteral("Transcript 12:30"), QStringLiteral("We agreed to move the launch to May.")},
                   {QStringLiteral("Summary"), QStringLiteral("Launch moves to May.")}};
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        model->send(QStringLiteral("What changed?"));
        QTRY_VERIFY(!model->isSending());
        // The first question hides the prompts; the clear button works now.
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askPrompts")));
        QVERIFY(screens.find(QStringLiteral("askClearButton"))->isEnabled());
        QQuickItem *sourcesBlock = screens.find(QStringLiteral("answerSources"));
        QVERIFY(sourcesBlock && sourcesBlock->isVisible());
        QVERIFY(screens.click(screens.find(QStringLiteral("answerSourcesToggle"))));
        QVERIFY(screens.screenshot(QStringLiteral("ask-answer-sources")));
    }

    void errorWithRetry()
    {
        makeModel(meeting());
        script = {{"status", "Thinking…"}, {"delta", "The launch"}, {"throw", {}}};
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        model->send(QStringLiteral("What deadline?"));
        QTRY_VERIFY(!model->isSending());
        QVERIFY(model->canRetry());
        QTRY_VERIFY(screens.isShown(QStringLiteral("askError")));
        QVERIFY(screens.isShown(QStringLiteral("askRetryAnswer")));
        QVERIFY(screens.screenshot(QStringLiteral("ask-error-retry")));

        // "Retry answer" replaces the partial answer.
        script = {{"delta", "The launch moves to May."}, {"done", "The launch moves to May."}};
        QVERIFY(screens.click(screens.find(QStringLiteral("askRetryAnswer"))));
        QTRY_VERIFY(!model->canRetry() && !model->isSending());
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askError")));
        QCOMPARE(model->messageList().size(), 3); // greeting, question, one answer
        QCOMPARE(model->messageList().last().content, QStringLiteral("The launch moves to May."));
    }

    void syncMessage()
    {
        makeModel(meeting());
        loadFails = true;
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown(QStringLiteral("askSync")));
        QCOMPARE(model->syncMessage(), QStringLiteral("Chat history could not load: The server is busy."));
        QVERIFY(screens.screenshot(QStringLiteral("ask-sync-message")));
        loadFails = false;
        QVERIFY(screens.click(screens.find(QStringLiteral("askRetrySync"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askSync")));
    }

    // A long stored conversation opens at its newest text, and a streamed answer keeps the
    // bottom in view; scrolled up, the view stays where the user left it.
    void followsNewestText()
    {
        for (int i = 0; i < 30; ++i) {
            NativeChatMessageRecord r;
            r.id = QStringLiteral("session-chat-%1").arg(i);
            r.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
            r.content = QStringLiteral("Message %1 about the launch plan and what it needs.").arg(i);
            r.createdAt = r.updatedAt = QStringLiteral("2026-03-04T15:%1:00Z").arg(i, 2, 10, QLatin1Char('0'));
            stored.append(r);
        }
        makeModel(meeting());
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        auto *list = qobject_cast<QQuickItem *>(screens.find(QStringLiteral("askConversation")));
        QVERIFY(list);
        auto atBottom = [list] {
            const qreal y = list->property("contentY").toDouble();
            const qreal h = list->property("contentHeight").toDouble() + list->property("originY").toDouble();
            return h - y - list->height() < 2;
        };
        QTRY_VERIFY(atBottom());
        QVERIFY(screens.root()->property("followsLatest").toBool());

        script = {{"delta", QString("Long answer line.\n\n").repeated(20)}, {"done", QString("Long answer line.\n\n").repeated(20)}};
        model->send(QStringLiteral("Summarise everything"));
        QTRY_VERIFY(!model->isSending());
        QTRY_VERIFY(atBottom());

        // The user scrolls up by far more than the margin: following stops.
        list->setProperty("contentY", list->property("contentY").toDouble() - 400);
        QVERIFY(!screens.root()->property("followsLatest").toBool());
        const qreal kept = list->property("contentY").toDouble();
        script = {{"delta", QStringLiteral("Another answer.")}, {"done", QStringLiteral("Another answer.")}};
        model->send(QStringLiteral("And then?"));
        QTRY_VERIFY(!model->isSending());
        QCOMPARE(list->property("contentY").toDouble(), kept);
    }
};

QTEST_MAIN(TestAskScreens)
#include "tst_askscreens.moc"
