// The project Ask model against scripted answers and an in-memory history store: the greeting
// and restore, the send checks and phases, failure against stop, the word-by-word reply, saves,
// the history load (once, joined by a send) and clear, asks with their lines and the removal of
// withdrawn lines from the stored history, the one send task with its routing and picker, and
// the mention list's keys.

#include "chat/ChatAskFixtures.h"
#include "FakeAccount.h"
#include "WaitTask.h"
#include "backend/NativeCaptureError.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "projects/ProjectAskViewModel.h"
#include "platform/Clock.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using VM = ProjectAskViewModel;

namespace {

// Runs the project Ask model with each of its services replaced by a small function over the
// fixture's own members. A test fills scripts, history, flags or gates, calls the model, and then
// compares the conversation, the stored rows and the ordered log in calls. The replacements read
// those members at the moment they are called, so a test can change the outcome after the model is
// made. Gates hold a load or save open so that a second action can overlap it. init() puts the
// members the tests change back to their start, since Qt Test runs all the tests on one object.
NativeChatMessageRecord stored(const QString &id, const QString &role, const QString &content)
{
    NativeChatMessageRecord r;
    r.id = id;
    r.role = role;
    r.content = content;
    r.createdAt = u"2026-03-04T09:00:00Z"_s;
    r.updatedAt = r.createdAt;
    return r;
}

// Each call makes a new id, so two files of the same name are still different attachments.
ChatAttachment file(const QString &name)
{
    ChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.kind = u"pdf"_s;
    a.textExcerpt = u"text"_s;
    return a;
}

} // namespace

class TestProjectChat : public QObject
{
    Q_OBJECT

    ManualClock clock{QDateTime(QDate(2026, 5, 4), QTime(9, 15, 30), QTimeZone::utc())};
    std::unique_ptr<FakeAccount> account;
    // Answers for the coming requests, taken in order; a test may add to them after make().
    QList<Script> scripts;
    QList<QJsonObject> payloads;
    // One entry for each service call, with its main arguments, in the order the calls begin.
    // Tests use it to prove both that a request was made and that none was.
    QStringList calls;
    QStringList phases;
    QList<NativeChatMessageRecord> history; // the stored conversation
    bool failLoad = false, failSave = false, failClear = false, failStream = false;
    // While set and closed, a load waits here after it has been logged and its rows have been
    // read.
    std::shared_ptr<TestGate> loadGate;
    // Holds saves in the same way. Once opened it lets later saves through too, so the one made
    // after the answer does not hang.
    std::shared_ptr<TestGate> saveGate;
    // Empty means that createAsk refuses the ask with a server error.
    std::optional<ProjectChatAskReply> askReply;
    QList<QJsonObject> askBodies;
    QList<ProjectChatMember> members;
    // What readMention returns whatever the draft says, so a test chooses the route directly
    // rather than through the text.
    ProjectChatMention mention;
    // Counts only the waits between the words of a revealed sentence.
    int sleeps = 0;

    // Splits the text after three characters to make two deltas, so "Fine." comes as "Fin" and
    // "e.", and the closing line then carries the whole text with its sources.
    static Script answer(const QString &text, QList<NativeChatSource> sources = {})
    {
        return Script{{{"status", "Reading"}, {"status", "Still"}, {"delta", text.left(3)}, {"delta", text.mid(3)},
                       {"done", text, sources}}};
    }

    // Puts the chat into the row's cloud snapshot, which is where the model finds a conversation
    // before any history load.
    static ProjectRowData project(QList<NativeChatMessageRecord> chat = {}, const QString &title = u"Garden"_s)
    {
        ProjectRowData row;
        row.id = u"p1"_s;
        row.title = title;
        ProjectCloudSnapshot s;
        s.name = title;
        s.chatHistory = std::move(chat);
        row.cloud = s;
        return row;
    }

    // The account has to exist already, because the model gets a plain pointer to it. The
    // coroutine lambdas reach this fixture through their closure, so a task that is waiting at a
    // gate needs the model that holds the closure to stay alive until it ends. The strings are
    // taken by value and so live in the coroutine's own frame.
    VM::Dependencies deps()
    {
        VM::Dependencies d;
        d.account = account.get();
        d.clock = &clock;
        auto &s = d.services;
        s.stream = scriptedStream(scripts, payloads, calls, answer("Fine."));
        s.loadMessages = [this](const ProjectsClient &, QString id, QString user) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            // Logged ahead of the gate, so a test can tell that the request is under way while it
            // is still held.
            calls << "load:" + id + ":" + user;
            // The rows as they were when the request was read, as a server answers.
            const QList<NativeChatMessageRecord> read = history;
            if (loadGate)
                co_await loadGate->wait();
            if (failLoad)
                throw NativeAccountError::server(u"down"_s);
            co_return read;
        };
        s.saveMessages = [this](const ProjectsClient &, QList<NativeChatMessageRecord> m, ProjectRowData p, QString) -> QCoro::Task<> {
            // The number is the count of messages handed over, so "save:p1:2" is one question and
            // its answer. The greeting is not among them.
            calls << QString("save:%1:%2").arg(p.id).arg(m.size());
            if (saveGate)
                co_await saveGate->wait();
            if (failSave)
                throw NativeAccountError::server(u"down"_s);
            // Upsert by id, as the table does: rows are never removed by a save.
            for (const NativeChatMessageRecord &r : m) {
                auto it = std::find_if(history.begin(), history.end(), [&](const auto &h) { return h.id == r.id; });
                if (it == history.end())
                    history.append(r);
                else
                    *it = r;
            }
        };
        s.clearMessages = [this](const ProjectsClient &, QString id, QString) -> QCoro::Task<> {
            calls << "clear:" + id;
            // Thrown before the rows are touched, so a failed clear leaves the stored history as
            // it was.
            if (failClear)
                throw NativeAccountError::server(u"down"_s);
            history.clear();
            co_return;
        };
        s.deleteMessages = [this](const ProjectsClient &, QStringList ids, QString id, QString) -> QCoro::Task<> {
            // Logs how many ids were asked for, not how many rows were found.
            calls << "delete:" + id + ":" + QString::number(ids.size());
            history.removeIf([&](const NativeChatMessageRecord &r) { return ids.contains(r.id); });
            co_return;
        };
        s.clearAttachments = [this](const ProjectsClient &, QString scope, QString scopeId) -> QCoro::Task<> {
            calls << "clearAttachments:" + scope + ":" + scopeId;
            co_return;
        };
        s.createAsk = [this](const ProjectsClient &client, ProjectRowData, QJsonObject body) -> QCoro::Task<ProjectChatAskReply> {
            askBodies << body;
            // The token the client's ask would go with.
            const auto tokenOf = [](QString token) -> QCoro::Task<QString> { co_return token; };
            // Passes a function that returns its token unchanged, which brings the token itself
            // into the log.
            calls << "ask:" + co_await client.withStoredToken(tokenOf);
            if (!askReply)
                throw NativeAccountError::server(u"Sign in to ask a teammate."_s);
            co_return *askReply;
        };
        s.askableMembers = [this](const ProjectRowData &) { return members; };
        s.readMention = [this](const QString &, const QList<ProjectChatMember> &) { return mention; };
        s.sleep = [this](int ms) -> QCoro::Task<> {
            // Returns at once in either case, so no test waits in real time. The reveal of the
            // failure sentence waits 28 ms for each word, and only those waits are counted.
            if (ms == 28)
                ++sleeps;
            co_return;
        };
        return d;
    }

    // Builds the model and records each phase it reports, with "none" for the end of a send. The
    // connection is made after construction, so a phase change inside the constructor would not be
    // seen.
    std::unique_ptr<VM> make(ProjectRowData row = project())
    {
        auto vm = std::make_unique<VM>(std::move(row), QString(), deps());
        VM *raw = vm.get();
        connect(raw, &VM::phaseChanged, this, [this, raw] { phases << (raw->phase() ? raw->phaseText() : u"none"_s); });
        return vm;
    }

private slots:
    // The gates and the reply are reset as well as the flags: a closed gate left from one test
    // would hang the next one.
    void init()
    {
        account = std::make_unique<FakeAccount>();
        account->accessToken = u"tok"_s;
        account->id = u"me"_s;
        scripts.clear();
        payloads.clear();
        calls.clear();
        phases.clear();
        history.clear();
        failLoad = failSave = failClear = failStream = false;
        loadGate.reset();
        saveGate.reset();
        askReply.reset();
        askBodies.clear();
        members.clear();
        mention = {};
        sleeps = 0;
    }

    void greetingAndRestore()
    {
        // No snapshot, or only other roles: the greeting alone, with the shown title.
        ProjectRowData bare;
        bare.id = u"p1"_s;
        bare.title = u"Q2 Launch"_s;
        QCOMPARE(contents(make(bare)->conversation().messages()), QStringList{u"assistant:Ask about ECG."_s});
        QCOMPARE(make(bare)->conversation().messages().first().id, u"project-chat-greeting"_s);
        auto vm = make(project({stored(u"a"_s, u"system"_s, u"x"_s)}));
        QCOMPARE(contents(vm->conversation().messages()), QStringList{u"assistant:Ask about Garden."_s});
        // The greeting does not count as a conversation, so there is nothing to clear.
        QVERIFY(!vm->canClear());

        // A stored conversation comes with the row; attachments get new ids each time.
        NativeChatMessageRecord q = stored(u"q"_s, u"user"_s, u"Hi"_s);
        q.files = {file(u"a.pdf"_s).record()};
        // The system row between the two is dropped when the conversation is restored.
        const auto row = project({q, stored(u"s"_s, u"system"_s, u"x"_s), stored(u"r"_s, u"assistant"_s, u"Hello"_s)});
        auto first = make(row);
        QCOMPARE(contents(first->conversation().messages()), (QStringList{u"user:Hi"_s, u"assistant:Hello"_s}));
        // The same row restored twice gives attachments with different ids, so an attachment's id
        // cannot be used to find it again after a restore.
        QVERIFY(first->conversation().messages().first().attachments.first().id != make(row)->conversation().messages().first().attachments.first().id);
    }

    void aStreamedAnswer()
    {
        auto vm = make();
        vm->setDraft(u"  What changed?\n"_s);
        scripts << answer(u"Launch moved."_s, {{u"Kickoff · meeting"_s, u"text"_s}});
        // Without a text of its own, send takes the draft and trims it: the spaces and the line
        // break around the question are gone in what follows.
        waitTask(vm->send(std::nullopt, u"me"_s));
        // The script's own status words, "Reading" and "Still", do not appear; the phases are the
        // model's fixed sentences, and the list ends with the phase being removed.
        QCOMPARE(phases, (QStringList{u"Finding project memory"_s, u"Searching files and timeline"_s,
                                      u"Generating answer"_s, u"none"_s}));
        QCOMPARE(contents(vm->conversation().messages()),
                 (QStringList{u"assistant:Ask about Garden."_s, u"user:What changed?"_s, u"assistant:Launch moved."_s}));
        QCOMPARE(vm->conversation().messages().last().sources.size(), 1);
        QVERIFY(vm->conversation().messages().last().id.startsWith(u"project-chat-"_s));
        QCOMPARE(vm->draft(), QString());
        // The question is saved before the request, the answer after it.
        QCOMPARE(calls, (QStringList{u"save:p1:1"_s, u"stream:tok"_s, u"save:p1:2"_s}));
        QCOMPARE(contents(history), (QStringList{u"user:What changed?"_s, u"assistant:Launch moved."_s}));
        QCOMPARE(payloads.first().value("question").toString(), u"What changed?"_s);
        // One entry, although the greeting and the question are both on screen by then.
        QCOMPARE(payloads.first().value("session").toObject().value("chat").toArray().size(), 1);
        QVERIFY(!history.last().sources->isEmpty());
    }

    void streamEdges()
    {
        // "done" first with a text adds the answer; lines of other types change nothing.
        auto vm = make();
        scripts << Script{{{"ping", "x"}, {"done", "Whole."}}};
        waitTask(vm->send(u"Hi"_s, u"me"_s));
        QCOMPARE(vm->conversation().messages().last().content, u"Whole."_s);

        // A "done" without text leaves the answer empty, and an empty answer is not saved.
        scripts << Script{{{"delta", "Part"}, {"done", ""}}};
        waitTask(vm->send(u"Again"_s, u"me"_s));
        QCOMPARE(vm->conversation().messages().last().content, QString());
        // Three messages are the first question, "Whole." and the second question. A save that
        // included the empty answer would have ended in 4.
        QCOMPARE(calls.last(), u"save:p1:3"_s);
    }

    void sendChecks()
    {
        auto vm = make();
        // Blank after trimming, so nothing is sent and the draft keeps its spaces.
        vm->setDraft(u"  \n "_s);
        waitTask(vm->send(std::nullopt, u"me"_s));
        QCOMPARE(vm->draft(), u"  \n "_s);
        QVERIFY(calls.isEmpty());

        // One upload still running blocks the send altogether; it is dropped, not queued, so
        // nothing goes out when the count returns to 0.
        vm->setUploadingAttachments(1);
        waitTask(vm->send(u"Hi"_s, u"me"_s));
        QVERIFY(calls.isEmpty());
        vm->setUploadingAttachments(0);

        // Only files: the fixed sentence goes with them, and draft and tray are empty.
        vm->setDraft(QString());
        vm->setAttachments({file(u"a.pdf"_s)});
        waitTask(vm->send(std::nullopt, u"me"_s));
        // The server needs some question, so a send with files and no text gets this sentence.
        QCOMPARE(payloads.last().value("question").toString(), u"Use the attached file with this project memory."_s);
        QCOMPARE(payloads.last().value("attachedFiles").toArray().size(), 1);
        QVERIFY(vm->attachments().isEmpty());

        // An explicit text still empties the draft.
        vm->setDraft(u"typed"_s);
        waitTask(vm->send(u"Next steps"_s, u"me"_s));
        QCOMPARE(vm->draft(), QString());
    }

    // The model has to count as busy from the start of the send, not from the start of the stream.
    // Otherwise the second question could slip in while the first is still being saved.
    void aSecondSendDuringTheFirstSaveIsRefused()
    {
        auto vm = make();
        saveGate = std::make_shared<TestGate>();
        auto first = vm->send(u"One"_s, u"me"_s);
        QTRY_COMPARE(calls.size(), 1); // the first save is waiting
        QVERIFY(vm->isBusy());
        // Ends at once although the gate is still closed, which shows that the second send did not
        // wait for its turn.
        waitTask(vm->send(u"Two"_s, u"me"_s));
        saveGate->open();
        waitTask(std::move(first));
        QCOMPARE(contents(vm->conversation().messages()).filter(u"user:"_s), QStringList{u"user:One"_s});
        QVERIFY(!vm->isBusy());
    }

    // The connection breaks after "Launch" has partly arrived. The partial answer is replaced by
    // the failure sentence, word by word, and the question and its file go back to the input so
    // they can be sent again.
    void failureRevealsTheSentenceAndRestoresTheQuestion()
    {
        auto vm = make();
        const ChatAttachment pdf = file(u"a.pdf"_s);
        vm->setAttachments({pdf});
        vm->setDraft(u"What changed?"_s);
        scripts << Script{{{"delta", "Lau"}, {"delta", "nch"}}, std::make_exception_ptr(NativeURLError(NativeURLError::networkConnectionLost))};
        QStringList shown;
        connect(vm.get(), &VM::answerTextChanged, this, [&] { shown << vm->conversation().messages().last().content; });
        waitTask(vm->send(std::nullopt, u"me"_s));
        QCOMPARE(vm->draft(), u"What changed?"_s);
        // Equal to the attachment that was sent, and so the same one put back rather than a new
        // copy with another id.
        QCOMPARE(vm->attachments(), QList<ChatAttachment>{pdf});
        QCOMPARE(contents(vm->conversation().messages()),
                 (QStringList{u"assistant:Ask about Garden."_s, u"user:What changed?"_s, u"assistant:"_s + VM::failureReply()}));
        const int words = int(VM::failureReply().split(u' ').size());
        // One wait for each word of the sentence, the last one included.
        QCOMPARE(sleeps, words);
        QCOMPARE(shown.last(), VM::failureReply());
        QVERIFY(shown.contains(u"I could not"_s));
        // The failure sentence is saved as the answer, so it is still there when the history is
        // next loaded.
        QCOMPARE(contents(history), (QStringList{u"user:What changed?"_s, u"assistant:"_s + VM::failureReply()}));
        QCOMPARE(phases.last(), u"none"_s);
    }

    void stopKeepsThePartialAnswer()
    {
        auto vm = make();
        // The final 1 holds the script after its first delta, so " more" is never delivered unless
        // the send goes on.
        scripts << Script{{{"delta", "Half"}, {"delta", " more"}, {"done", "Half more"}}, nullptr, 1};
        vm->startSend(u"Go"_s);
        QTRY_COMPARE(vm->conversation().messages().last().content, u"Half"_s);
        vm->stop();
        // A stop only asks the task to end; the checks below need it to have finished, including
        // its last save.
        waitTask(vm->waitForSendTask());
        QCOMPARE(vm->conversation().messages().last().content, u"Half"_s);
        // Unlike a failure, a stop does not bring the question back to the input, and with no wait
        // counted no failure sentence was revealed either.
        QCOMPARE(vm->draft(), QString());
        QCOMPARE(sleeps, 0);
        QCOMPARE(contents(history).last(), u"assistant:Half"_s);
        QVERIFY(!vm->isBusy());
    }

    void revealSplitsOnSpacesOnly()
    {
        auto vm = make();
        QStringList shown;
        connect(vm.get(), &VM::answerTextChanged, this, [&] { shown << vm->conversation().messages().last().content; });
        // No delta before the failure, so the first text seen is the first word of the sentence
        // and not part of an answer.
        scripts << Script{{}, std::make_exception_ptr(NativeURLError(NativeURLError::networkConnectionLost))};
        waitTask(vm->send(u"Hi"_s, u"me"_s));
        // The sentence has no double spaces; its words appear one at a time.
        QCOMPARE(shown.first(), u"I"_s);
        QCOMPARE(shown.at(1), u"I could"_s);
    }

    void historyLoadsOnceAndFailsQuietly()
    {
        // Only a system row, which the conversation does not show.
        history = {stored(u"r1"_s, u"system"_s, u"x"_s)};
        auto vm = make(project({stored(u"q"_s, u"user"_s, u"From the row"_s)}));
        waitTask(vm->loadSavedHistory(u"me"_s));
        // The store returned nothing usable: the greeting alone.
        QCOMPARE(contents(vm->conversation().messages()), QStringList{u"assistant:Ask about Garden."_s});
        waitTask(vm->loadSavedHistory(u"me"_s));
        // A single entry for two calls: once a load has succeeded, later ones do nothing.
        QCOMPARE(calls, QStringList{u"load:p1:me"_s});

        failLoad = true;
        auto failing = make(project({stored(u"q"_s, u"user"_s, u"From the row"_s)}));
        waitTask(failing->loadSavedHistory(u"me"_s));
        QCOMPARE(failing->syncMessage(), u"Project chat history could not load."_s);
        // A failed load leaves the row's copy in place, so the user still sees the last known
        // conversation.
        QCOMPARE(contents(failing->conversation().messages()), QStringList{u"user:From the row"_s});
        waitTask(failing->send(u"Hi"_s, u"me"_s)); // the next good save clears the line
        QCOMPARE(failing->syncMessage(), QString());
    }

    // Rows from a load replace the conversation. A send that did not wait would have its question
    // overwritten, or placed ahead of older ones.
    void aSendDuringTheLoadJoinsIt()
    {
        history = {stored(u"old"_s, u"user"_s, u"Stored question"_s)};
        loadGate = std::make_shared<TestGate>();
        auto vm = make();
        auto load = vm->loadSavedHistory(u"me"_s);
        auto sent = vm->send(u"New question"_s, u"me"_s);
        // Runs the event loop once, so the send has had its chance to go ahead and is seen to be
        // waiting.
        QTest::qWait(0);
        QVERIFY(vm->isBusy());
        loadGate->open();
        waitTask(std::move(load));
        waitTask(std::move(sent));
        // Only the first two lines matter here; the scripted answer follows them.
        QCOMPARE(contents(vm->conversation().messages()).mid(0, 2), (QStringList{u"user:Stored question"_s, u"user:New question"_s}));
    }

    void clearing()
    {
        auto vm = make();
        // Only the greeting: nothing to clear, no request.
        waitTask(vm->clearHistory(u"me"_s));
        QVERIFY(calls.isEmpty());

        waitTask(vm->send(u"Hi"_s, u"me"_s));
        vm->setDraft(u"half typed"_s);
        vm->setAttachments({file(u"a.pdf"_s)});
        calls.clear();
        QStringList seenAtRequest;
        auto clear = vm->clearHistory(u"me"_s);
        waitTask(std::move(clear));
        QCOMPARE(contents(vm->conversation().messages()), QStringList{u"assistant:Ask about Garden."_s});
        QCOMPARE(vm->draft(), QString());
        QVERIFY(vm->attachments().isEmpty());
        // The stored files are cleared only after the messages, and the log shows both in that
        // order.
        QCOMPARE(calls, (QStringList{u"clear:p1"_s, u"clearAttachments:project:p1"_s}));
        QVERIFY(history.isEmpty());
        QVERIFY(!vm->isClearing());

        // A failed clear keeps the local conversation cleared and says so.
        waitTask(vm->send(u"Again"_s, u"me"_s));
        failClear = true;
        calls.clear();
        waitTask(vm->clearHistory(u"me"_s));
        QCOMPARE(vm->syncMessage(), u"Project chat cleared on this computer, but it could not sync. Try again."_s);
        QCOMPARE(vm->conversation().messages().size(), 1);
        // With the first request failed, the one for the files is not made.
        QCOMPARE(calls, QStringList{u"clear:p1"_s});
        // Nothing worth clearing now.
        waitTask(vm->clearHistory(u"me"_s));
        // Only the greeting is left on this side, so the third clear sends nothing, although the
        // store still holds the rows.
        QCOMPARE(calls.size(), 1);
    }

    void saveFailureSays()
    {
        auto vm = make();
        failSave = true;
        waitTask(vm->send(u"Hi"_s, u"me"_s));
        QCOMPARE(vm->syncMessage(), u"Project chat saved on this computer, but it could not sync. It will try again."_s);
        // Greeting, question and answer: a failed save takes nothing out of the conversation and
        // does not stop the answer.
        QCOMPARE(vm->conversation().messages().size(), 3);
    }

    // Follows one ask from draft to sent to withdrawn. The id in the reply, "ask-1", is kept on
    // the chat line as handoffId, and that is how the later calls find the line to change or
    // remove.
    void askingATeammate()
    {
        auto vm = make();
        askReply = ProjectChatAskReply{u"ask-1"_s, true, u"Mara Lind"_s, u"send the FAQ"_s};
        QStringList asking;
        connect(vm.get(), &VM::askingNameChanged, this, [&] { asking << vm->askingNameText(); });
        vm->setDraft(u"@mara send the FAQ"_s);
        waitTask(vm->askTeammate({u"Mara Lind"_s, QString(), false}, u" @mara send the FAQ "_s, u"me"_s));
        // The name is set while the ask runs and emptied at the end, so two changes are seen.
        QCOMPARE(asking, (QStringList{u"Mara Lind"_s, QString()}));
        QCOMPARE(vm->draft(), QString());
        QCOMPARE(askBodies.first().value("recipient").toString(), u"Mara Lind"_s); // no e-mail: the name
        QCOMPARE(askBodies.first().value("question").toString(), u"@mara send the FAQ"_s);
        QCOMPARE(askBodies.first().value("action").toString(), u"create"_s);
        QCOMPARE(askBodies.first().value("draft"), QJsonValue(true));
        // Comparing the id with its own lower-case form checks the case without knowing the random
        // value.
        QCOMPARE(askBodies.first().value("requestId").toString(), askBodies.first().value("requestId").toString().toLower());
        // "To" marks an ask that is still a draft, as the true in the reply says; one that is not
        // a draft reads "Asked".
        QCOMPARE(vm->conversation().messages().last().content, u"To Mara Lind: send the FAQ"_s);
        QCOMPARE(vm->conversation().messages().last().handoffId, std::optional<QString>(u"ask-1"_s));

        // Sent: the line changes once; the same line again saves nothing.
        calls.clear();
        waitTask(vm->askSent(u"ask-1"_s, u"Asked Mara Lind: send the FAQ"_s, u"me"_s));
        QCOMPARE(vm->conversation().messages().last().content, u"Asked Mara Lind: send the FAQ"_s);
        QCOMPARE(calls.size(), 1);
        waitTask(vm->askSent(u"ask-1"_s, u"Asked Mara Lind: send the FAQ"_s, u"me"_s));
        // An id that no line carries changes nothing and saves nothing.
        waitTask(vm->askSent(u"other"_s, u"Asked X"_s, u"me"_s));
        QCOMPARE(calls.size(), 1);

        // Discarded: its lines go, locally and from the stored history; the question stays.
        QVERIFY(contents(history).contains(u"assistant:Asked Mara Lind: send the FAQ"_s));
        waitTask(vm->askDiscarded(u"ask-1"_s, u"me"_s));
        QCOMPARE(contents(vm->conversation().messages()).last(), u"user:@mara send the FAQ"_s);
        QCOMPARE(contents(history), QStringList{u"user:@mara send the FAQ"_s});
        // Saves only add or update rows, so a withdrawn line needs a delete of its own. The 1 is
        // the single line that belonged to the ask.
        QCOMPARE(calls.last(), u"delete:p1:1"_s);
    }

    // A sent or withdrawn ask while the history loads waits for the load: the loaded rows do not
    // bring back the old line or the withdrawn one.
    void askChangesDuringTheLoadJoinIt()
    {
        NativeChatMessageRecord sentLine = stored(u"a1"_s, u"assistant"_s, u"To Mara: send the FAQ"_s);
        sentLine.handoffId = u"ask-1"_s;
        NativeChatMessageRecord withdrawnLine = stored(u"a2"_s, u"assistant"_s, u"To Bo: check the copy"_s);
        withdrawnLine.handoffId = u"ask-2"_s;
        history = {stored(u"q"_s, u"user"_s, u"@mara send the FAQ"_s), sentLine, withdrawnLine};
        loadGate = std::make_shared<TestGate>();
        // The row holds the same lines as the store, so both asks could be changed at once; the
        // test proves that they wait instead.
        auto vm = make(project(history));
        auto load = vm->loadSavedHistory(u"me"_s);
        auto sent = vm->askSent(u"ask-1"_s, u"Asked Mara: send the FAQ"_s, u"me"_s);
        auto discarded = vm->askDiscarded(u"ask-2"_s, u"me"_s);
        // Opened only after both changes have been started, so the load still returns the old
        // lines that it read earlier.
        loadGate->open();
        waitTask(std::move(load));
        waitTask(std::move(sent));
        waitTask(std::move(discarded));
        const QStringList expected{u"user:@mara send the FAQ"_s, u"assistant:Asked Mara: send the FAQ"_s};
        QCOMPARE(contents(vm->conversation().messages()), expected);
        QCOMPARE(contents(history), expected);
    }

    void askEdges()
    {
        auto vm = make();
        // A blank note does nothing and keeps the draft.
        vm->setDraft(u"@mara"_s);
        waitTask(vm->askTeammate({u"Mara"_s, u"m@x.com"_s, false}, u"  "_s, u"me"_s));
        QCOMPARE(vm->draft(), u"@mara"_s);
        // No save and no ask: the blank note is refused before anything leaves the model.
        QVERIFY(calls.isEmpty());
        // Not a draft: "Asked" at once; the e-mail addresses the member.
        askReply = ProjectChatAskReply{u"ask-2"_s, false, u"Mara"_s, u"hi"_s};
        waitTask(vm->askTeammate({u"Mara"_s, u"m@x.com"_s, false}, u"@mara hi"_s, u"me"_s));
        QCOMPARE(vm->conversation().messages().last().content, u"Asked Mara: hi"_s);
        QCOMPARE(askBodies.last().value("recipient").toString(), u"m@x.com"_s);
        // A refusal becomes the chat's own line with its sentence.
        askReply.reset();
        waitTask(vm->askTeammate({u"Mara"_s, u"m@x.com"_s, false}, u"@mara again"_s, u"me"_s));
        // The name comes from the member that was asked and the second sentence from the server's
        // error.
        QCOMPARE(vm->conversation().messages().last().content, u"I couldn\u2019t ask Mara. Sign in to ask a teammate."_s);
        // Without an id, no later sent or discarded call can match this line.
        QVERIFY(!vm->conversation().messages().last().handoffId);
        QVERIFY(!vm->isBusy());
    }

    void theOneSendTaskRoutes()
    {
        // The flag marks the user's own entry; the two named Mara are the candidates for the
        // picker.
        members = {{u"Me"_s, u"me@x.com"_s, true}, {u"Mara Lind"_s, u"mara@x.com"_s, false},
                   {u"Mara Ode"_s, u"ode@x.com"_s, false}};
        auto vm = make();

        // Two fit: the picker, nothing sent, the draft stays; "Ask Tovrin instead" sends the note.
        mention = {ProjectChatMention::Kind::many, u"mara"_s, members.mid(1)};
        vm->setDraft(u"@mara FAQ?"_s);
        vm->startSend();
        QCOMPARE(vm->mentions()->pickerMap().value("title").toString(), u"Who is @mara?"_s);
        QCOMPARE(vm->mentions()->pickerMap().value("candidates").toList().size(), 2);
        QCOMPARE(vm->draft(), u"@mara FAQ?"_s);
        QVERIFY(calls.isEmpty());
        // Closing the picker is not a choice: the draft stays and nothing is sent, so the same
        // send can be started again.
        vm->closePicker();
        QVERIFY(vm->mentions()->pickerMap().isEmpty());
        QCOMPARE(vm->draft(), u"@mara FAQ?"_s);
        vm->startSend();
        // Goes to the AI chat although readMention would still report two matches, so the mention
        // is not read a second time.
        vm->askTovrinInstead();
        waitTask(vm->waitForSendTask());
        QCOMPARE(payloads.last().value("question").toString(), u"@mara FAQ?"_s);

        // A teammate picked: an ask with the note.
        askReply = ProjectChatAskReply{u"ask-3"_s, true, u"Mara Ode"_s, u"FAQ?"_s};
        vm->setDraft(u"@mara FAQ?"_s);
        vm->startSend();
        // The second candidate, Mara Ode, whose e-mail then becomes the recipient.
        vm->pickTeammate(1);
        waitTask(vm->waitForSendTask());
        QCOMPARE(askBodies.last().value("recipient").toString(), u"ode@x.com"_s);

        // One teammate: an ask with the whole trimmed draft, mention included.
        mention = {ProjectChatMention::Kind::one, QString(), {members.at(1)}};
        vm->setDraft(u" @mara FAQ? "_s);
        vm->startSend();
        waitTask(vm->waitForSendTask());
        QCOMPARE(askBodies.last().value("question").toString(), u"@mara FAQ?"_s);
        // Each of the three rounds so far added two messages: the AI question with its answer,
        // then two asks with their lines. That makes 6, without the greeting.
        QCOMPARE(calls.last(), u"save:p1:6"_s);

        // A prompt chip's text goes to the AI chat whatever the draft says.
        vm->setDraft(u"@mara FAQ?"_s);
        vm->startSend(u"Next steps"_s);
        waitTask(vm->waitForSendTask());
        QCOMPARE(payloads.last().value("question").toString(), u"Next steps"_s);
        // The picked teammate and the single match; the chip added none, even though the mention
        // still says one teammate.
        QCOMPARE(askBodies.size(), 2);
    }

    void aNewSendStopsTheLast()
    {
        auto vm = make();
        // The first script is held after its delta and the second runs to its end.
        scripts << Script{{{"delta", "Long"}, {"done", "Long"}}, nullptr, 1} << answer(u"Short."_s);
        vm->startSend(u"First"_s);
        QTRY_COMPARE(vm->conversation().messages().last().content, u"Long"_s);
        // Starting a send stops the one that is running. A send is refused while the model is
        // busy, so the test waits until it is free before it sends again.
        vm->startSend(u"Second"_s);
        waitTask(vm->waitForSendTask());
        QTRY_VERIFY(!vm->isBusy());
        vm->startSend(u"Second"_s);
        waitTask(vm->waitForSendTask());
        QCOMPARE(vm->conversation().messages().last().content, u"Short."_s);
        // Index 2 comes after the greeting and the first question.
        QCOMPARE(vm->conversation().messages().at(2).content, u"Long"_s); // the stopped answer stays as it was
    }

    void mentionListKeys()
    {
        members = {{u"Me"_s, u"me@x.com"_s, true}, {u"Mara Lind"_s, u"mara@x.com"_s, false},
                   {u"Omar Malik"_s, u"omar@x.com"_s, false}, {u"Jon"_s, u"mark@x.com"_s, false}};
        auto vm = make();
        QVERIFY(!vm->mentionDown()); // no list: the key goes on to the field
        QVERIFY(!vm->chooseHighlightedMention());
        vm->setDraft(u"@ma"_s);
        // Mara Lind and Omar Malik match by a word in the name, Jon by the e-mail that starts with
        // "mark".
        QCOMPARE(vm->mentionOptions().size(), 3);
        // Up from the first entry wraps round to the last, 0 to 2, and down wraps back from 2 to
        // 0.
        QVERIFY(vm->mentionUp());
        QCOMPARE(vm->mentions()->index(), 2);
        QVERIFY(vm->mentionDown());
        QCOMPARE(vm->mentions()->index(), 0);
        QVERIFY(vm->mentionDown());
        QSignalSpy chosen(vm.get(), &VM::mentionChosen);
        QVERIFY(vm->chooseHighlightedMention());
        // The highlight was at 1. The choice replaces the typed "@ma" with the full name and a
        // space, which also ends the mention and so closes the list.
        QCOMPARE(vm->draft(), u"@Omar Malik "_s);
        QCOMPARE(vm->mentions()->index(), 0);
        QCOMPARE(chosen.size(), 1);
        QVERIFY(vm->mentionOptions().isEmpty());
        // Typing resets the highlight.
        vm->setDraft(u"@"_s);
        // Moved off the first entry, so that the reset to 0 can be seen; the old position could
        // lie beyond the end of a shorter list.
        vm->mentions()->setIndex(2);
        vm->setDraft(u"@m"_s);
        QCOMPARE(vm->mentions()->index(), 0);
    }
};

// The model is tested without a view, so an application object without GUI is enough.
QTEST_GUILESS_MAIN(TestProjectChat)
#include "tst_projectchat.moc"
