// The Ask screen drawn offscreen over a real Ask model whose backend calls are scripted: a new
// meeting conversation with its prompts, an answer with its sources opened, a failed answer
// with "Retry answer", a conversation whose stored copy could not load, and files waiting to go.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "support/TempFolders.h"

#include "backend/NativeCaptureError.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "chat/ChatAttachment.h"
#include "chat/SessionAskViewModel.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <QQuickItem>
#include <QTest>

namespace {

// The record the tests start from. Its owner is the user init() signs in, and a test that needs
// another kind changes its own copy.
NativeSessionRecord meeting()
{
    NativeSessionRecord r;
    r.id = QStringLiteral("s1");
    r.title = QStringLiteral("Weekly product sync");
    r.ownerUserId = QStringLiteral("me");
    r.createdAt = QStringLiteral("2026-03-04T15:30:00Z");
    // 45 minutes and 10 seconds.
    r.durationMs = 2'710'000;
    return r;
}

// One scripted line of a streamed answer: (type, text); "throw" fails the stream there.
using Line = std::pair<QString, QString>;

} // namespace

// Each test fills the fields below, calls makeModel() and then show(). The scripted backend reads
// those fields when it is called and not when the model is built, so a test can give a new script
// between two questions or let a failed load succeed the second time.
class TestAskScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("chat")};
    std::unique_ptr<TempFolders> folders;
    // The model keeps a raw pointer to this account, so the account is declared first and outlives
    // it.
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<SessionAskViewModel> model;
    // What the next question is answered with; the same lines are played again for each question
    // until a test replaces them.
    QList<Line> script;
    QList<NativeChatSource> sources;
    // The saved conversation that the load returns. Answers given during a test are not added to
    // it, as the scripted save keeps nothing.
    QList<NativeChatMessageRecord> stored;
    bool loadFails = false;

    void makeModel(const NativeSessionRecord &record)
    {
        SessionRowData row = record.rowData();
        SessionAskViewModel::Dependencies deps;
        deps.account = account.get();
        auto &s = deps.services;
        // Plays the script into the model's callbacks. It never suspends, so all lines are
        // delivered in one run once the stream is started.
        s.stream = [this](const ChatClient &, QJsonObject, std::function<void(QList<NativeChatSource>)> onSources,
                          std::function<void(QString, QString)> onEvent,
                          QPointer<NativeCancellation>) -> QCoro::Task<> {
            // Copied so that the loop does not depend on the members, which a test may reassign.
            const QList<Line> lines = script;
            const QList<NativeChatSource> given = sources;
            for (const Line &line : lines) {
                // The lines before this one have already been delivered, so the model is left with
                // a partial answer when the error reaches it.
                if (line.first == QLatin1String("throw"))
                    throw NativeURLError(NativeURLError::networkConnectionLost);
                onEvent(line.first, line.second);
                // Sources come only after the finished answer, so a script that fails before
                // "done" delivers none.
                if (line.first == QLatin1String("done"))
                    onSources(given);
            }
            // With no co_await in the body, this is what makes the lambda a coroutine.
            co_return;
        };
        s.loadSessionMessages = [this](QString, AccountGrant, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            // Read on every call, which lets the retry in syncMessage succeed after the first load
            // failed.
            if (loadFails)
                throw NativeCaptureError::server(QStringLiteral("The server is busy."));
            QList<NativeChatMessageRecord> records = stored;
            co_return records;
        };
        // Saving succeeds at once and keeps nothing, so no test can fail here because of storage.
        s.saveSessionMessages = [](QList<NativeChatMessageRecord>, QString, AccountGrant, QString) -> QCoro::Task<> {
            co_return;
        };
        s.clearAttachments = [](QString, QString, AccountGrant) -> QCoro::Task<> { co_return; };
        model = std::make_unique<SessionAskViewModel>(row, QString(), std::nullopt, std::move(deps));
    }
    bool show(QSize size = {430, 760})
    {
        // The model goes in as a plain QObject pointer, the type the screen's property is filled
        // from. makeModel() has to run first, or the screen would get a null model.
        return screens.load(QStringLiteral("Tovrin.Chat"), QStringLiteral("SessionAskView"),
                            {{"model", QVariant::fromValue<QObject *>(model.get())}}, size);
    }

private slots:
    void init()
    {
        folders = std::make_unique<TempFolders>();
        account = std::make_unique<FakeAccount>();
        account->signIn(QStringLiteral("me"), QStringLiteral("token-1"), QStringLiteral("me@example.com"));
        // The fixture object is shared by all tests, so whatever one test scripted has to be
        // cleared for the next.
        script.clear();
        sources.clear();
        stored.clear();
        loadFails = false;
    }
    void cleanup()
    {
        // The screen is taken down before the model it is bound to, and any QML warning it gave
        // fails the test.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
    }

    void greetingWithPrompts()
    {
        makeModel(meeting());
        QVERIFY(show());
        // The load runs asynchronously, so this waits before looking at what the screen settled
        // on.
        QTRY_VERIFY(model->didLoadSavedHistory());
        QVERIFY(screens.isShown(QStringLiteral("askPrompts")));
        QCOMPARE(model->prompts(), QStringList({"What changed?", "What deadline?", "Next steps"}));
        // With only the greeting in the conversation there is nothing to clear.
        QVERIFY(!screens.find(QStringLiteral("askClearButton"))->isEnabled());
        QVERIFY(!screens.isShown(QStringLiteral("askBackButton")));
        QVERIFY(screens.screenshot(QStringLiteral("ask-greeting-prompts")));
    }

    // A lecture's longer prompts in a narrow side panel wrap: every chip shows whole, inside
    // the panel and clear of the composer.
    void lecturePromptsWrapInANarrowPanel()
    {
        NativeSessionRecord lecture = meeting();
        // The purpose alone turns the meeting into a lecture, which selects the longer prompts.
        lecture.capturePurpose = NativeCapturePurpose::Lecture;
        makeModel(lecture);
        QVERIFY(show({320, 760}));
        QTRY_VERIFY(model->didLoadSavedHistory());
        const QList<QQuickItem *> chips = screens.findAll(QStringLiteral("askPrompt"));
        QCOMPARE(chips.size(), 3);
        QQuickItem *view = screens.root();
        QQuickItem *composer = screens.find(QStringLiteral("askField"));
        for (QQuickItem *chip : chips) {
            // A chip's position is relative to its own parent, so its box is mapped to the
            // screen's root before it is compared with the panel's edges.
            const QRectF box = chip->mapRectToItem(view, QRectF(0, 0, chip->width(), chip->height()));
            QVERIFY2(box.left() >= 0 && box.right() <= view->width(), qPrintable(chip->property("title").toString()));
            // The lowest edge of a chip must lie above the top of the question field.
            QVERIFY(box.bottom() < composer->mapToItem(view, QPointF(0, 0)).y());
        }
        QVERIFY(screens.screenshot(QStringLiteral("ask-lecture-prompts-narrow")));
    }

    void answerWithSources()
    {
        makeModel(meeting());
        // Plain text: a rendered answer would need the web renderer, which the design area tests.
        script = {{"status", "Reading the transcript…"}, {"delta", "Launch moves to May"},
                  {"delta", " and the beta ends on Friday."}, {"done", "Launch moves to May and the beta ends on Friday."}};
        // Handed over with the "done" line and expected on the last message, the answer.
        sources = {{QStringLiteral("Transcript 12:30"), QStringLiteral("We agreed to move the launch to May.")},
                   {QStringLiteral("Summary"), QStringLiteral("Launch moves to May.")}};
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        model->send(QStringLiteral("What changed?"));
        QTRY_VERIFY(!model->isSending());
        // The first question hides the prompts; the clear button works now.
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askPrompts")));
        QVERIFY(screens.find(QStringLiteral("askClearButton"))->isEnabled());
        // The greeting has no sources; the answer's open on a click.
        QList<QQuickItem *> toggles;
        // Each message may have a sources block that exists but is hidden, so the toggle is looked
        // up only inside the visible ones.
        for (QQuickItem *block : screens.findAll(QStringLiteral("answerSources")))
            if (block->isVisible())
                toggles.append(screens.find(QStringLiteral("answerSourcesToggle"), block));
        QCOMPARE(model->conversation().messages().last().sources.size(), 2);
        if (!toggles.isEmpty())
            QVERIFY(screens.click(toggles.first()));
        QVERIFY(screens.screenshot(QStringLiteral("ask-answer-sources")));
    }

    void errorWithRetry()
    {
        makeModel(meeting());
        // The answer breaks off after two words, which leaves both a partial text and an error to
        // show.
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
        // The new script is set before the click, since the stream reads it as soon as the retry
        // starts.
        QVERIFY(screens.click(screens.find(QStringLiteral("askRetryAnswer"))));
        // canRetry() is true until the retry takes hold, so waiting for both conditions cannot
        // pass on the idle state from before the click.
        QTRY_VERIFY(!model->canRetry() && !model->isSending());
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askError")));
        // A retry that appended instead of replacing would leave four messages here.
        QCOMPARE(model->conversation().messages().size(), 3); // greeting, question, one answer
        QCOMPARE(model->conversation().messages().last().content, QStringLiteral("The launch moves to May."));
    }

    void syncMessage()
    {
        makeModel(meeting());
        loadFails = true;
        QVERIFY(show());
        QTRY_VERIFY(screens.isShown(QStringLiteral("askSync")));
        // The fixed opening tells what failed; the rest is the text of the error the load threw.
        QCOMPARE(model->syncMessage(), QStringLiteral("Chat history could not load: The server is busy."));
        QVERIFY(screens.screenshot(QStringLiteral("ask-sync-message")));
        // Must come before the click, or the second load would fail as well and the message would
        // stay.
        loadFails = false;
        QVERIFY(screens.click(screens.find(QStringLiteral("askRetrySync"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askSync")));
    }

    // 10 MB pasted into the question field is cut to a question's most at once, with the note,
    // and Send offers the cut question.
    // The composer is a Tab stop like the controls around it: Tab reaches it, and Tab in it
    // moves on (either way) instead of writing a tab into the question.
    void tabReachesTheComposerAndLeavesIt()
    {
        makeModel(meeting());
        // The screen is placed between two buttons so that focus has somewhere to come from and go
        // to. The model is handed to the Column, which passes it on to the screen.
        QVERIFY(screens.loadQml(R"(
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Chat
Column {
    property QtObject model
    Button { objectName: "before"; text: "Before" }
    SessionAskView { width: 430; height: 600; model: parent.model }
    Button { objectName: "after"; text: "After" }
}
)", {{"model", QVariant::fromValue<QObject *>(model.get())}}, QSize(430, 700)));
        QTRY_VERIFY(model->didLoadSavedHistory());
        QQuickItem *field = screens.find(QStringLiteral("askField"));
        QQuickItem *after = screens.find(QStringLiteral("after"));
        QVERIFY(field && after);
        bool reached = false;
        // The number of stops before the field is left open, but twelve is the most it tries, so a
        // field that Tab cannot reach fails the test instead of looping for ever.
        for (int i = 0; i < 12 && !reached; ++i) {
            QTest::keyClick(screens.window(), Qt::Key_Tab);
            reached = field->hasActiveFocus();
        }
        QVERIFY(reached);
        QTest::keyClick(screens.window(), Qt::Key_Tab);
        QVERIFY(!field->hasActiveFocus());
        // Qt reports Shift+Tab as its own key, Key_Backtab, so that is what has to be sent. It
        // returns focus from the next control to the field.
        QTest::keyClick(screens.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(screens.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!field->hasActiveFocus());
        // Two keys were pressed while the field had focus; an empty draft shows that neither wrote
        // a tab.
        QCOMPARE(model->draft(), QString());
    }

    void hugePasteIsCut()
    {
        makeModel(meeting());
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        QQuickItem *field = screens.find(QStringLiteral("askField"));
        QVERIFY(field && !screens.isShown(QStringLiteral("limitNote")));
        // The paste shortcut goes to the item with focus, so the field needs it first.
        field->forceActiveFocus();
        // 10 * 1024 * 1024 is 10,485,760 characters, far beyond the limit.
        QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, QLatin1Char('w')));
        QTest::keySequence(screens.window(), QKeySequence::Paste);
        // Model and field are both checked: cutting only one of them would let the visible
        // question differ from the one that is sent.
        QCOMPARE(model->draft().size(), SessionAskViewModel::draftLimit);
        QCOMPARE(field->property("length").toInt(), SessionAskViewModel::draftLimit);
        QVERIFY(screens.isShown(QStringLiteral("limitNote")));
        QCOMPARE(screens.find(QStringLiteral("limitNote"))->property("text").toString(),
                 QStringLiteral("Only the first 20,000 characters fit here."));
        QVERIFY(screens.find(QStringLiteral("askSendButton"))->isEnabled());
        QVERIFY(screens.screenshot(QStringLiteral("ask-cut-paste")));
        // One character less brings the draft under the limit, and the note goes away by itself.
        QTest::keyClick(screens.window(), Qt::Key_Backspace);
        QVERIFY(!screens.isShown(QStringLiteral("limitNote")));
    }

    // Files picked for the next question wait above the composer; clicking one removes it. A
    // question sent with them shows them under its text.
    void pendingAttachments()
    {
        makeModel(meeting());
        // A real encoded picture, so the data URL below holds an image that can be decoded for the
        // preview.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(120, 160, 90));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 85);
        const ChatAttachment photo{QUuid::createUuid(), QStringLiteral("Photo 1.jpg"), QStringLiteral("image/jpeg"),
                                          {}, jpeg.size(),
                                          QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64()),
                                          std::nullopt, std::nullopt};
        // Documents carry their extracted text instead of a data URL. The size is just a given
        // number and need not match the text.
        const ChatAttachment document{QUuid::createUuid(), QStringLiteral("Quarterly plan with a long name.pdf"),
                                             QStringLiteral("pdf"), QStringLiteral("Plan text"), 48'000,
                                             std::nullopt, std::nullopt, std::nullopt};
        const ChatAttachment notes{QUuid::createUuid(), QStringLiteral("notes.docx"), QStringLiteral("docx"),
                                          QStringLiteral("Notes"), 9'000, std::nullopt, std::nullopt, std::nullopt};
        model->setAttachments({photo, document, notes});
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        QTRY_VERIFY(screens.isShown(QStringLiteral("askPendingAttachments")));
        // With files and a blank field the send button is enabled.
        QVERIFY(screens.find(QStringLiteral("askSendButton"))->isEnabled());
        QVERIFY(screens.screenshot(QStringLiteral("ask-pending-attachments")));

        // Removed by id, so the two left to send are the photo and the PDF.
        model->removeAttachment(notes.idText());
        script = {{"delta", QStringLiteral("The plan covers May.")}, {"done", QStringLiteral("The plan covers May.")}};
        // Sent without any text, which is allowed because files are waiting; the model then
        // supplies a question of its own, checked below.
        model->send();
        QTRY_VERIFY(!model->isSending());
        QTRY_VERIFY(!screens.isShown(QStringLiteral("askPendingAttachments")));
        // Index 1 is the question, as the greeting comes first.
        QCOMPARE(model->conversation().messages().at(1).content, QStringLiteral("Use the attached file with this conversation."));
        QCOMPARE(model->conversation().messages().at(1).attachments.size(), 2);
        QVERIFY(screens.screenshot(QStringLiteral("ask-question-attachments")));
    }


    // A long answer streamed at the bottom of a long conversation stays in view; a reader who
    // scrolled up keeps their place until they come back within the margin.
    void followsNewestText()
    {
        // Thirty messages make the conversation much taller than the 760-high window. They
        // alternate from a user's question at 0 to an assistant's answer at 29.
        for (int i = 0; i < 30; ++i) {
            NativeChatMessageRecord r;
            r.id = QStringLiteral("session-chat-%1").arg(i);
            r.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
            r.content = QStringLiteral("Message %1 about the launch plan and what it needs.").arg(i);
            // The index becomes a two-digit minute, 00 to 29, so the times rise in the order of
            // the list and stay valid.
            r.createdAt = r.updatedAt = QStringLiteral("2026-03-04T15:%1:00Z").arg(i, 2, 10, QLatin1Char('0'));
            stored.append(r);
        }
        makeModel(meeting());
        QVERIFY(show());
        QTRY_VERIFY(model->didLoadSavedHistory());
        auto *list = qobject_cast<QQuickItem *>(screens.find(QStringLiteral("askConversation")));
        QVERIFY(list);
        auto contentY = [list] { return list->property("contentY").toDouble(); };
        auto gapBelow = [list, contentY] {
            // A ListView may move its origin while it creates items, so the end is the origin plus
            // the height: with an origin of -200 and a height of 3000 the content ends at 2800.
            const qreal end = list->property("contentHeight").toDouble() + list->property("originY").toDouble();
            return end - contentY() - list->height();
        };
        auto follows = [this] { return screens.root()->property("followsLatest").toBool(); };
        // The same margin of 100 that the follow rule uses.
        QTRY_VERIFY(gapBelow() <= 100);
        QVERIFY(follows());

        const QString line = QStringLiteral("Long answer line.\n\n");
        // Forty separate pieces make the answer grow step by step, so the view has to keep up
        // again and again and not just jump once.
        for (int i = 0; i < 40; ++i)
            script.append({QStringLiteral("delta"), line});
        script.append({QStringLiteral("done"), line.repeated(40)});
        model->send(QStringLiteral("Summarise everything"));
        QTRY_VERIFY(!model->isSending());
        QTRY_VERIFY(gapBelow() <= 100);
        QVERIFY(follows());

        // Scrolled up by far more than the margin: following stops, and the next answer leaves
        // the reader where they are.
        QTRY_VERIFY(!list->property("autoScrolling").toBool());
        // 400 is four times the margin, so the reader is clearly away from the end. The wait
        // before it keeps a running scroll from overriding the new position.
        list->setProperty("contentY", contentY() - 400);
        QVERIFY(!follows());
        const qreal kept = contentY();
        script = {{"delta", QStringLiteral("Another answer.")}, {"done", QStringLiteral("Another answer.")}};
        model->send(QStringLiteral("And then?"));
        QTRY_VERIFY(!model->isSending());
        // Compared exactly: the new answer may lengthen the content below but must not move the
        // view at all.
        QCOMPARE(contentY(), kept);
        QVERIFY(gapBelow() > 100);

        // Back at the bottom, the view follows again.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        // No scroll by the user is needed; reaching the end by any means turns following on again.
        QVERIFY(follows());
        script = {{"delta", line.repeated(10)}, {"done", line.repeated(10)}};
        model->send(QStringLiteral("More?"));
        QTRY_VERIFY(!model->isSending());
        // The ten new lines could push the end out of view, so a small gap shows that the view
        // really moved with them.
        QTRY_VERIFY(gapBelow() <= 100);
    }
};

QTEST_MAIN(TestAskScreens)
#include "tst_askscreens.moc"
