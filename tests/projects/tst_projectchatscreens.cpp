// The project Ask chat drawn offscreen over a real model whose backend calls are scripted: a new
// chat with its prompts and no pins, an answer with its project sources opened, the thinking row
// of a running answer, the @mention list with a highlighted teammate, the asks intro card, and
// the content width in a wide panel. Over a scripted asks server: ask lines drawn as ask cards in
// their states, the pins popover, a pinned ask shown at its line or opened in its sheet.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "ScreenHarness.h"

#include "backend/NativeCaptureError.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "projects/ProjectAskBubbleModel.h"
#include "projects/ProjectChatLayout.h"
#include "projects/ProjectAskViewModel.h"
#include "backend/projects/ProjectAsksStore.h"

#include <QJsonArray>
#include <QQuickStyle>
#include <QSignalSpy>

#include <QCoroSignal>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProjectChatScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"chat"_s};
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<ProjectAskViewModel> model;
    std::unique_ptr<NativeCancellation> hold; // a running answer waits on it
    QList<std::pair<QString, QString>> script;
    QList<NativeChatSource> sources;
    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<ProjectAsksStore> asks;

    // The project's asks as the server lists them: my draft to Teo (a1), my pinned ask waiting
    // on Teo (a2), my pinned answered ask (a3), and a pinned, answered ask between Mara and Teo
    // that has no line in this chat (a4).
    void serveAsks()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        const QJsonObject me{{"id", "me"}, {"name", "Ines Varga"}, {"email", "me@example.com"}};
        const QJsonObject teo{{"id", "teo"}, {"name", "Teo Brand"}, {"email", "teo@example.com"}};
        const QJsonObject mara{{"id", "mara"}, {"name", "Mara Lind"}, {"email", "mara@example.com"}};
        const QJsonObject result{{"summary", "Pricing slide updated to the $12 / $29 plans."},
                                 {"changes", QJsonArray{"New prices", "Footnote on annual billing"}},
                                 {"links", QJsonArray{"https://docs.example/deck"}},
                                 {"nextMove", "Send it to the client"}};
        auto ask = [&](const QString &id, const QJsonObject &from, const QJsonObject &to, const QString &status,
                       bool draft, bool pinned, const QString &request) {
            QJsonObject a{{"id", id}, {"status", status}, {"requester_id", from.value("id")},
                          {"recipient_id", to.value("id")}, {"draft", draft}, {"pinned", pinned},
                          {"packet", QJsonObject{{"from", from}, {"to", to}, {"title", request},
                                                 {"request", request}, {"deliverable", "The updated deck"}}}};
            if (status == u"completed"_s)
                a.insert("result", result);
            return a;
        };
        const QJsonArray list{ask("a1", me, teo, "open", true, false, "Update the pricing slide"),
                              ask("a2", me, teo, "open", false, true, "Send the launch FAQ"),
                              ask("a3", me, teo, "completed", false, true, "Check the pricing footnote"),
                              ask("a4", mara, teo, "completed", false, true, "Book the launch venue")};
        server->on("GET", "/api/project-handoffs").reply(FakeReply::json(QJsonObject{{"handoffs", list}}));
        ProjectAsksStore::Dependencies deps;
        deps.account = account.get();
        asks = std::make_unique<ProjectAsksStore>(deps);
    }
    static NativeChatMessageRecord record(const QString &id, const QString &role, const QString &content,
                                          const QString &handoffId = {})
    {
        NativeChatMessageRecord r;
        r.id = id;
        r.role = role;
        r.content = content;
        r.createdAt = u"2026-03-02T10:00:00Z"_s;
        if (!handoffId.isEmpty())
            r.handoffId = handoffId;
        return r;
    }

    void makeModel(QList<NativeChatMessageRecord> history = {})
    {
        ProjectRowData row;
        row.id = u"p1"_s;
        row.title = u"Product launch"_s;
        row.cloud = ProjectCloudSnapshot();
        row.cloud->name = row.title;
        row.cloud->chatHistory = history;
        ProjectAskViewModel::Dependencies deps;
        deps.account = account.get();
        deps.asks = asks.get();
        auto &s = deps.services;
        s.stream = [this](const ChatClient &, QJsonObject, std::function<void(QList<NativeChatSource>)> onSources,
                          std::function<void(QString, QString)> onEvent,
                          QPointer<NativeCancellation>) -> QCoro::Task<> {
            const auto lines = script;
            const auto given = sources;
            for (const auto &line : lines) {
                if (line.first == "hold") {
                    co_await qCoro(hold.get(), &NativeCancellation::cancelled);
                    continue;
                }
                onEvent(line.first, line.second);
                if (line.first == "done")
                    onSources(given);
            }
        };
        // The stored conversation is the one the row came with.
        s.loadMessages = [history](const ProjectsClient &, QString, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            co_return history;
        };
        s.saveMessages = [](const ProjectsClient &, QList<NativeChatMessageRecord>, ProjectRowData, QString) -> QCoro::Task<> { co_return; };
        s.askableMembers = [](const ProjectRowData &) {
            return QList<ProjectChatMember>{{u"You"_s, u"me@example.com"_s, true},
                                            {u"Priya Natarajan"_s, u"priya@example.com"_s, false},
                                            {u"Leo Hartmann"_s, u"leo@example.com"_s, false},
                                            {u"Mara Lind"_s, u"mara@example.com"_s, false}};
        };
        model = std::make_unique<ProjectAskViewModel>(row, QString(), std::move(deps));
    }
    bool show(QSize size = {420, 720})
    {
        return screens.load(u"Tovrin.Projects"_s, u"ProjectAskView"_s,
                            {{"model", QVariant::fromValue<QObject *>(model.get())}}, size);
    }

    QQuickItem *visibleItem(const QString &name)
    {
        for (QQuickItem *item : screens.findAll(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }
    // The bubble drawn for a message, found by the message's id.
    QQuickItem *bubbleOf(const QString &messageId)
    {
        QQuickItem *list = screens.find(u"askConversation"_s);
        const auto items = list->property("contentItem").value<QQuickItem *>()->childItems();
        for (QQuickItem *item : items)
            if (item->property("messageId").toString() == messageId)
                return item;
        return nullptr;
    }
    // The chat with a question and one line for each of my asks, and a line whose ask is gone.
    QList<NativeChatMessageRecord> askLines()
    {
        return {record(u"q1"_s, u"user"_s, u"@Teo can you update the pricing slide?"_s),
                record(u"l1"_s, u"assistant"_s, u"To Teo Brand: Update the pricing slide"_s, u"a1"_s),
                record(u"l2"_s, u"assistant"_s, u"Asked Teo Brand: Send the launch FAQ"_s, u"a2"_s),
                record(u"l3"_s, u"assistant"_s, u"Asked Teo Brand: Check the pricing footnote"_s, u"a3"_s),
                record(u"l4"_s, u"assistant"_s, u"Asked Omar: Bring the banners"_s, u"gone"_s)};
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }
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
        hold->cancel();
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
        asks.reset();
        server.reset();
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
        QTRY_COMPARE(model->conversation().messages().size(), 3);
        QTRY_VERIFY(!model->isBusy());
        QVERIFY(!screens.isShown(u"askPrompts"_s));
        QVERIFY(screens.find(u"askClearButton"_s)->isEnabled());
        QQuickItem *toggle = nullptr;
        for (QQuickItem *item : screens.findAll(u"projectSourcesToggle"_s))
            if (item->isVisible())
                toggle = item;
        QVERIFY(toggle);
        QQuickItem *bubble = toggle->parentItem();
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
        model->setDraft(u"@le "_s);
        QTRY_VERIFY(!screens.isShown(u"askMentionList"_s));
    }

    // Ask lines are ask cards whose state comes from the store; a line whose ask the store does
    // not hold keeps its text. The pins button appears once pinned asks are loaded.
    void askLinesAndPins()
    {
        serveAsks();
        makeModel(askLines());
        QVERIFY(show({460, 1100}));
        QTRY_VERIFY(asks->hasLoaded(u"p1"_s));
        QTRY_VERIFY(screens.isShown(u"askPinsButton"_s));
        using Section = ProjectAskBubbleModel::Section;
        QList<Section> sections;
        for (const QString &id : {u"l1"_s, u"l2"_s, u"l3"_s, u"l4"_s}) {
            QQuickItem *bubble = bubbleOf(id);
            QVERIFY2(bubble, qPrintable(id));
            QQuickItem *card = screens.find(u"askBubble"_s, bubble);
            QVERIFY2(card, qPrintable(id));
            QObject *vm = card->property("model").value<QObject *>();
            // The last line's ask is not in the store: its bubble shows the fallback.
            sections << (vm->property("found").toBool() ? vm->property("section").value<Section>() : Section::None);
        }
        QCOMPARE(sections, (QList<Section>{Section::Draft, Section::Waiting, Section::Answered, Section::None}));
        QCOMPARE(screens.find(u"askBubblePill"_s, bubbleOf(u"l2"_s))->property("label").toString(),
                 u"Waiting on Teo Brand"_s);
        // The question line stays a plain question.
        QVERIFY(!screens.find(u"askBubble"_s, bubbleOf(u"q1"_s)));
        QVERIFY(screens.screenshot(u"projectask-asklines"_s));

        QObject *popover = screens.root()->findChild<QObject *>(u"askPinsPopover"_s);
        QVERIFY(popover);
        QVERIFY(screens.click(screens.find(u"askPinsButton"_s)));
        QTRY_VERIFY(popover->property("opened").toBool());
        QTRY_COMPARE(screens.findAll(u"askPinnedRow"_s).size(), 3);
        QVERIFY(screens.screenshot(u"projectask-pins"_s));

        // The asks come back with nothing pinned while the popover is open: button and popover go.
        server->on("GET", "/api/project-handoffs").reply(FakeReply::json(QJsonObject{{"handoffs", QJsonArray{}}}));
        ProjectRowData row;
        row.id = u"p1"_s;
        QSignalSpy changed(asks.get(), &ProjectAsksStore::rowsChanged);
        asks->reload(row);
        QVERIFY(changed.wait(5000));
        QVERIFY(!model->asks()->hasPinned());
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(!screens.isShown(u"askPinsButton"_s));
    }

    // A pinned ask with a line in the chat scrolls that line into view and highlights it; one
    // without a line opens its own sheet.
    void pinnedAskShowsItsLineOrItsSheet()
    {
        serveAsks();
        QList<NativeChatMessageRecord> history;
        for (int i = 0; i < 30; ++i)
            history << record(u"f%1"_s.arg(i), i % 2 ? u"assistant"_s : u"user"_s, u"Filler message %1"_s.arg(i));
        history.insert(3, record(u"l2"_s, u"assistant"_s, u"Asked Teo Brand: Send the launch FAQ"_s, u"a2"_s));
        makeModel(history);
        QVERIFY(show());
        QTRY_VERIFY(model->asks()->hasPinned());
        QQuickItem *view = screens.root();
        QQuickItem *list = screens.find(u"askConversation"_s);
        // Start at the newest message, far from the ask's line.
        const auto lineInView = [&] {
            QQuickItem *line = bubbleOf(u"l2"_s);
            if (!line || !line->isVisible())
                return false;
            const qreal top = line->y() - list->property("contentY").toReal();
            return top >= 0 && top + line->height() <= list->height();
        };
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(!lineInView());

        QVariant shown;
        QMetaObject::invokeMethod(view, "showAskLine", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, u"a2"_s));
        QVERIFY(shown.toBool());
        QCOMPARE(view->property("flashedMessage").toString(), u"l2"_s);
        QTRY_VERIFY(lineInView());
        QTRY_VERIFY(screens.find(u"flash"_s, bubbleOf(u"l2"_s))->opacity() > 0);

        // From the popover: the same line, and the popover closes.
        QVERIFY(screens.click(screens.find(u"askPinsButton"_s)));
        QTRY_VERIFY(visibleItem(u"askPinnedRow"_s));
        QQuickItem *openA2 = nullptr;
        for (QQuickItem *row : screens.findAll(u"askPinnedRow"_s))
            if (row->property("askId").toString() == u"a2"_s)
                openA2 = screens.find(u"askPinnedOpen"_s, row);
        QVERIFY(openA2);
        QVERIFY(screens.click(openA2));
        QTRY_VERIFY(!visibleItem(u"askPinnedRow"_s));
        QCOMPARE(view->property("openedSheet").toInt(), int(ProjectAskViewModel::Sheet::NoSheet));

        // An ask with no line: after the popover has gone, the ask's own sheet (an answered ask
        // between others: its answer).
        QMetaObject::invokeMethod(view, "showAskLine", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, u"a4"_s));
        QVERIFY(!shown.toBool());
        QMetaObject::invokeMethod(view, "openPinned", Q_ARG(QVariant, u"a4"_s));
        QTRY_COMPARE(view->property("openedSheet").toInt(), int(ProjectAskViewModel::Sheet::DetailSheet));
        QTRY_VERIFY(screens.isShown(u"askDetailSheet"_s));
        QCOMPARE(screens.find(u"askDetailSheet"_s)->property("title").toString(), u"Book the launch venue"_s);
        QVERIFY(screens.screenshot(u"projectask-detail"_s));
        QVERIFY(screens.click(visibleItem(u"sheetCloseButton"_s)));
        QTRY_VERIFY(!screens.isShown(u"askDetailSheet"_s));
        QVERIFY(view->property("openedAsk").toString().isEmpty());

        // My draft opens its edit sheet.
        QMetaObject::invokeMethod(view, "openAsk", Q_ARG(QVariant, u"a1"_s));
        QTRY_VERIFY(screens.isShown(u"askEditSheet"_s));
        QVERIFY(screens.find(u"askEditSheet"_s)->property("withMembers").toBool());
    }

    // The intro card shows while the account's seen tips are known and lack it, hides while a
    // mention list shows, and its close hides it for the account.
    void introCard()
    {
        account->seenTips = QStringList();
        makeModel();
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown(u"askIntroCard"_s));
        QVERIFY(screens.screenshot(u"projectask-intro"_s));

        model->setDraft(u"@"_s);
        QTRY_VERIFY(screens.isShown(u"askMentionList"_s));
        QTRY_VERIFY(!screens.isShown(u"askIntroCard"_s));
        model->setDraft(u"Ready for review"_s);
        QTRY_VERIFY(screens.isShown(u"askIntroCard"_s));

        // "Try it" starts a mention, and keeps one already started.
        QVERIFY(screens.click(screens.find(u"askIntroTry"_s)));
        QCOMPARE(model->draft(), u"@"_s);
        model->setDraft(u"@le"_s);
        model->tryIntro();
        QCOMPARE(model->draft(), u"@le"_s);

        model->setDraft(QString());
        QTRY_VERIFY(screens.isShown(u"askIntroCard"_s));
        QVERIFY(screens.click(screens.find(u"askIntroClose"_s)));
        QCOMPARE(account->seenTips, QStringList{u"project-agent"_s});
        QTRY_VERIFY(!screens.isShown(u"askIntroCard"_s));
    }

    void introCardWaitsForTheSeenTips()
    {
        makeModel(); // the account has not said which tips were seen
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        QVERIFY(!screens.isShown(u"askIntroCard"_s));
        account->seenTips = QStringList();
        emit account->tipsChanged();
        QTRY_VERIFY(screens.isShown(u"askIntroCard"_s));
    }

    // The composer's long placeholder wraps inside the field in a narrow panel: it ends before
    // Send, and the empty field is tall enough to show every line of it.
    void placeholderWrapsInsideTheField()
    {
        makeModel();
        QVERIFY(show({340, 600}));
        QQuickItem *hint = visibleItem(u"askPlaceholder"_s);
        QVERIFY(hint);
        QCOMPARE(hint->property("text").toString(), u"Ask a question, or @name to ask a teammate\u2026"_s);
        QQuickItem *view = screens.root();
        QQuickItem *send = visibleItem(u"askSendButton"_s);
        const QRectF box = hint->mapRectToItem(view, QRectF(0, 0, hint->width(), hint->height()));
        QVERIFY(box.right() <= send->mapToItem(view, QPointF(0, 0)).x());
        QVERIFY(hint->property("lineCount").toInt() >= 2);
        QQuickItem *field = hint->parentItem();
        QQuickItem *scroller = field->parentItem()->parentItem();
        QVERIFY(scroller->height() >= hint->height());
        QVERIFY(screens.screenshot(u"projectask-placeholder-narrow"_s));
    }

    void widePanelCentresTheContent()
    {
        makeModel();
        QVERIFY(show({1000, 600}));
        QQuickItem *list = screens.find(u"askConversation"_s);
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
        QTest::newRow("not laid out") << -5.0 << 0.0 << 0.0;
    }
    void layoutRules()
    {
        QFETCH(double, panel);
        QFETCH(double, width);
        QFETCH(double, x);
        QCOMPARE(ProjectChatLayout::contentWidth(panel), width);
        QCOMPARE(ProjectChatLayout::contentX(panel), x);
        QCOMPARE(ProjectChatLayout::pickerHeight(2), 204.0);
        QCOMPARE(ProjectChatLayout::pickerHeight(9), 420.0);
    }
};

QTEST_MAIN(TestProjectChatScreens)
#include "tst_projectchatscreens.moc"
