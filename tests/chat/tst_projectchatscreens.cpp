// The project Ask chat drawn offscreen over a real model whose backend calls are scripted: a new
// chat with its prompts and no pins, an answer with its project sources opened, the thinking row
// of a running answer, the @mention list with a highlighted teammate, and the content width in a
// wide panel.
#include "FakeAccount.h"
#include "ScreenHarness.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinSessionChatAPI.h"
#include "chat/ProjectAskLayout.h"
#include "chat/ProjectAskViewModel.h"

#include <QCoroSignal>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

// Shows the ask view offscreen and drives it through its model. makeModel() builds the model over
// scripted services, show() loads the view onto it, and the tests then change the model and look
// items up by object name. The stream plays the event and text pairs in script, so a test fills
// script and sources before it sends. A "hold" entry parks the stream until hold is cancelled,
// which keeps an answer running for as long as a test needs. init() renews the account, the hold
// and the script; cleanup() frees a parked stream and takes the screen down before the model.
class TestProjectChatScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"chat"_s};
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<ProjectAskViewModel> model;
    std::unique_ptr<NativeCancellation> hold; // a running answer waits on it
    QList<std::pair<QString, QString>> script;
    QList<NativeChatSource> sources;

    void makeModel()
    {
        ProjectRowData row;
        row.id = u"p1"_s;
        row.title = u"Product launch"_s;
        // The snapshot has to exist before its name can be written through the arrow.
        row.cloud = ProjectCloudSnapshot();
        row.cloud->name = row.title;
        ProjectAskViewModel::Dependencies deps;
        deps.account = account.get();
        auto &s = deps.services;
        s.stream = [this](QJsonObject, QString, std::function<void(QList<NativeChatSource>)> onSources,
                          std::function<void(QString, QString)> onEvent,
                          QPointer<NativeCancellation>) -> QCoro::Task<> {
            // Copied into the coroutine's frame, so a later change to script does not disturb the
            // loop while the answer is parked.
            const auto lines = script;
            const auto given = sources;
            for (const auto &line : lines) {
                // Never passed on to the model. After the cancel the loop goes on, so {"status",
                // "hold"} ends without a "done" and without sources.
                if (line.first == "hold") {
                    co_await qCoro(hold.get(), &NativeCancellation::cancelled);
                    continue;
                }
                onEvent(line.first, line.second);
                if (line.first == "done")
                    onSources(given);
            }
        };
        s.loadMessages = [](QString, QString, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> { co_return {}; };
        s.saveMessages = [](QList<NativeChatMessageRecord>, ProjectRowData, QString, QString) -> QCoro::Task<> { co_return; };
        // Four members go in and mentionList() expects three options for a bare "@". The first has
        // the address init() signs in with and is the only one flagged true.
        s.askableMembers = [](const ProjectRowData &) {
            return QList<ProjectChatMember>{{u"You"_s, u"me@example.com"_s, true},
                                            {u"Priya Natarajan"_s, u"priya@example.com"_s, false},
                                            {u"Leo Hartmann"_s, u"leo@example.com"_s, false},
                                            {u"Mara Lind"_s, u"mara@example.com"_s, false}};
        };
        // s refers into deps, so every service must be set before this move.
        model = std::make_unique<ProjectAskViewModel>(row, QString(), std::move(deps));
    }
    bool show(QSize size = {420, 720})
    {
        return screens.load(u"Tovrin.Chat"_s, u"ProjectAskView"_s,
                            {{"model", QVariant::fromValue<QObject *>(model.get())}}, size);
    }

private slots:
    void init()
    {
        account = std::make_unique<FakeAccount>();
        account->signIn(u"me"_s, u"token-1"_s, u"me@example.com"_s);
        hold = std::make_unique<NativeCancellation>();
        script.clear();
        sources.clear();
    }
    void cleanup()
    {
        // A test that failed halfway may have left the stream waiting; it has to end before the
        // model it reports to is destroyed. The screen goes before the model because its bindings
        // read from it.
        hold->cancel();
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
    }

    void newChatWithPrompts()
    {
        makeModel();
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        QVERIFY(screens.isShown(u"askPrompts"_s));
        QVERIFY(!screens.find(u"askClearButton"_s)->isEnabled());
        QVERIFY(screens.isShown(u"askTitle"_s));
        QVERIFY(!screens.isShown(u"thinking"_s));
        QVERIFY(screens.screenshot(u"projectask-prompts"_s));
    }

    void answerWithSources()
    {
        makeModel();
        script = {{"status", "Reading"}, {"delta", "The budget is due "}, {"done", "The budget is due Friday; the FAQ is with Priya."}};
        sources = {{u"Launch review · meeting"_s, u"Speaker 1: The budget has to be with finance by Friday."_s},
                   {u"Launch brief.pdf · characters 0-1200 · file"_s, u"Positioning, channels and the launch calendar."_s}};
        QVERIFY(show());
        model->startSend(u"What is still open?"_s);
        // Awaited before isBusy(), since a send that has not begun would also read as not busy.
        QTRY_COMPARE(model->messageList().size(), 3);
        QTRY_VERIFY(!model->isBusy());
        QVERIFY(!screens.isShown(u"askPrompts"_s));
        QVERIFY(screens.find(u"askClearButton"_s)->isEnabled());
        QQuickItem *toggle = nullptr;
        // There can be several toggles in the conversation, so the loop keeps the last one that is
        // visible.
        for (QQuickItem *item : screens.findAll(u"projectSourcesToggle"_s))
            if (item->isVisible())
                toggle = item;
        QVERIFY(toggle);
        QQuickItem *bubble = toggle->parentItem();
        // property() gives an invalid value for a name an item does not have, so the climb stops
        // at the first ancestor that declares sourcesOpen, or at null when there is none.
        while (bubble && !bubble->property("sourcesOpen").isValid())
            bubble = bubble->parentItem();
        QVERIFY(bubble);
        bubble->setProperty("sourcesOpen", true);
        QTRY_VERIFY(screens.screenshot(u"projectask-answer-sources"_s));
    }

    void thinkingRow()
    {
        makeModel();
        script = {{"status", "Reading"}, {"hold", ""}};
        QVERIFY(show());
        model->startSend(u"Next steps"_s);
        QTRY_COMPARE(model->phaseText(), u"Searching files and timeline"_s);
        QTRY_VERIFY(screens.isShown(u"thinking"_s));
        QCOMPARE(screens.find(u"askSendButton"_s)->property("text").toString(), u"Stop"_s);
        QVERIFY(screens.screenshot(u"projectask-thinking"_s));
        // The scripted stream ignores the cancellation it is handed and waits on hold alone, so
        // hold is cancelled too or the coroutine would stay parked.
        model->stop();
        hold->cancel();
        QTRY_VERIFY(!model->isBusy());
    }

    void mentionList()
    {
        makeModel();
        QVERIFY(show());
        model->setDraft(u"@"_s);
        QTRY_VERIFY(screens.isShown(u"askMentionList"_s));
        QCOMPARE(model->mentionOptions().size(), 3);
        QVERIFY(model->mentionDown());
        QVERIFY(screens.screenshot(u"projectask-mentions"_s));
        // "le" begins Leo's name, but the space after it ends the mention and the list closes.
        model->setDraft(u"@le "_s);
        QTRY_VERIFY(!screens.isShown(u"askMentionList"_s));
    }

    void widePanelCentresTheContent()
    {
        makeModel();
        QVERIFY(show({1000, 600}));
        QQuickItem *list = screens.find(u"askConversation"_s);
        // A 1000 wide panel exceeds the 728 limit, leaving (1000 - 728) / 2 = 136 on each side.
        QCOMPARE(list->width(), 728.0);
        QCOMPARE(list->x(), 136.0);
        QVERIFY(screens.screenshot(u"projectask-wide"_s));
    }

    void layoutRules_data()
    {
        QTest::addColumn<double>("panel");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("x");
        QTest::newRow("narrow") << 380.0 << 380.0 << 0.0;
        QTest::newRow("at the limit") << 728.0 << 728.0 << 0.0;
        QTest::newRow("wide") << 900.0 << 728.0 << 86.0;
        // A panel without a size yet can report a negative width; both results are then 0.
        QTest::newRow("not laid out") << -5.0 << 0.0 << 0.0;
    }
    void layoutRules()
    {
        QFETCH(double, panel);
        QFETCH(double, width);
        QFETCH(double, x);
        QCOMPARE(ProjectAskLayout::contentWidth(panel), width);
        QCOMPARE(ProjectAskLayout::contentX(panel), x);
        // Independent of the panel, so these two repeat for each row. The height is not
        // proportional to the count: 2 gives 204 and 9 gives 420.
        QCOMPARE(ProjectAskLayout::pickerHeight(2), 204.0);
        QCOMPARE(ProjectAskLayout::pickerHeight(9), 420.0);
    }
};

QTEST_MAIN(TestProjectChatScreens)
#include "tst_projectchatscreens.moc"
