// The project Ask chat against the real local backend: a streamed answer with its phases and
// the project's meeting as source, stored as rows and read back by a new chat; a stream cut
// short; stop; clearing; a withdrawn ask's line gone after reopening; a stranger refused.

#include "FakeAccount.h"
#include "WaitTask.h"
#include "projects/ProjectAskViewModel.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/TempFolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the project chat's view model against one local backend whose database lives through the
// whole run. initTestCase signs in two accounts and loads the member's projects once. A test then
// opens a view model, acts on it, and usually opens a second one to see what was really stored.
// The tests share one stored conversation, and Qt Test runs them in the order they are declared,
// so the seeded first message has to be checked before the test that clears the chat.
class TestProjectChatEndToEnd : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend{LocalBackendOptions().database().variable("TOVRIN_LOCALBACKEND_CHAT_INTERVAL_MS", "5")};
    TempFolders temp;
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    // Built from temp's folder, so temp has to stay declared above it: members are initialised in
    // order of declaration.
    Defaults defaults{temp.path("defaults.ini")};
    FakeAccount account;
    FakeAccount stranger;
    std::unique_ptr<ProjectCloudStore> projects;
    // What the replaced createAsk hands back. It is dereferenced unchecked, so a test must fill it
    // before calling askTeammate.
    std::optional<ProjectChatAskReply> askReply;
    QStringList phases;

    ProjectRowData launch() const
    {
        for (const ProjectRowData &row : projects->projects())
            if (row.title == u"Product launch"_s)
                return row;
        return {};
    }

    // Each call builds a fresh view model, so whatever it shows after loading came from the stored
    // rows and not from an earlier object. With load false it starts without reading the history.
    std::unique_ptr<ProjectAskViewModel> open(FakeAccount &who, bool load = true)
    {
        ProjectAskViewModel::Dependencies deps;
        deps.account = &who;
        // The store is signed in as the member, whoever opens the chat. The stranger therefore
        // gets the real project row, and the refusal has to come from the backend.
        deps.projects = projects.get();
        deps.clock = &clock;
        // The reveal's pauses pass at once.
        deps.services.sleep = [](int) -> QCoro::Task<> { co_return; };
        deps.services.createAsk = [this](const ProjectsClient &, ProjectRowData, QJsonObject) -> QCoro::Task<ProjectChatAskReply> {
            co_return *askReply;
        };
        auto vm = std::make_unique<ProjectAskViewModel>(launch(), QString(), deps);
        ProjectAskViewModel *raw = vm.get();
        // Stored times have whole seconds and the table orders by them.
        connect(raw, &ProjectAskViewModel::messagesChanged, raw, [this] { clock.advance(1000); });
        // Connected before the history loads and shared by the view models of one test; init
        // empties the list between tests.
        connect(raw, &ProjectAskViewModel::phaseChanged, this, [this, raw] { phases << raw->phaseText(); });
        if (load)
            waitTask(vm->loadSavedHistory(who.id));
        return vm;
    }

    static QStringList contents(const QList<AskChatMessage> &messages)
    {
        QStringList out;
        // Ids and times are left out, as is text past 16 characters: "What is still open" would
        // become "user:What is still op".
        for (const AskChatMessage &m : messages)
            out << AskChatMessage::rawValue(m.role) + ":" + m.content.left(16);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        QVERIFY(backend.signUp(stranger, u"ann@example.com"_s).isValid());
        projects = std::make_unique<ProjectCloudStore>(&clock, &defaults, temp.path("ListCache"));
        projects->setAccount(&account);
        waitTask(projects->reload(account.accessToken, account.email, true));
        QVERIFY(!launch().id.isEmpty());
    }

    void init() { phases.clear(); }

    void aStreamedAnswerIsStoredAndReadBack()
    {
        auto vm = open(account);
        // The seeded conversation, as stored.
        QCOMPARE(contents(vm->conversation().messages()).first(), u"user:What is still op"_s);
        const qsizetype before = vm->conversation().messages().size();
        waitTask(vm->send(u"What did the launch review decide?"_s, account.id));
        QCOMPARE(vm->syncMessage(), QString());
        // The first and last entries are fixed, while the two between only have to occur. The
        // empty last entry shows that the phase text is cleared once the answer is done.
        QCOMPARE(phases.first(), u"Finding project memory"_s);
        QVERIFY(phases.contains(u"Searching files and timeline"_s));
        QVERIFY(phases.contains(u"Generating answer"_s));
        QCOMPARE(phases.last(), QString());
        QCOMPARE(vm->conversation().messages().size(), before + 2);
        const AskChatMessage answer = vm->conversation().messages().last();
        QVERIFY(answer.content.contains(u"Product launch"_s));
        // One source per transcribed meeting of the project, the launch review among them.
        QVERIFY(!answer.sources.isEmpty());
        QVERIFY(std::any_of(answer.sources.cbegin(), answer.sources.cend(),
                            [](const auto &source) { return source.label == u"Launch review · meeting"_s; }));
        for (const auto &source : answer.sources)
            QVERIFY2(source.label.endsWith(u" · meeting"_s), qPrintable(source.label));

        auto reopened = open(account);
        QCOMPARE(contents(reopened->conversation().messages()), contents(vm->conversation().messages()));
        // contents() leaves the sources out, so they are compared separately.
        QCOMPARE(reopened->conversation().messages().last().sources, answer.sources);
    }

    void aStreamCutShortRevealsTheSentence()
    {
        auto vm = open(account);
        QCOMPARE(backend.control(u"chat"_s, QJsonObject{{"mode", "drop"}, {"count", 1}}).status, 200);
        waitTask(vm->send(u"Any risks?"_s, account.id));
        // The question comes back into the draft for another try, though it also stays in the
        // conversation just before the failure sentence.
        QCOMPARE(vm->draft(), u"Any risks?"_s);
        QCOMPARE(vm->conversation().messages().last().content, ProjectAskViewModel::failureReply());
        QCOMPARE(contents(vm->conversation().messages()).at(vm->conversation().messages().size() - 2), u"user:Any risks?"_s);
        auto reopened = open(account);
        QCOMPARE(contents(reopened->conversation().messages()), contents(vm->conversation().messages()));
    }

    void stopKeepsWhatArrived()
    {
        auto vm = open(account);
        // Connected before startSend so that the first piece of text already triggers the stop,
        // from inside the signal.
        connect(vm.get(), &ProjectAskViewModel::answerTextChanged, vm.get(), [raw = vm.get()] { raw->stop(); });
        vm->startSend(u"Summarise the launch"_s);
        waitTask(vm->waitForSendTask());
        const QString partial = vm->conversation().messages().last().content;
        QVERIFY(!partial.isEmpty());
        // A stop that came too late would let the text grow past this bound.
        QVERIFY(partial.size() < 60);
        QVERIFY(!vm->isBusy());
        auto reopened = open(account);
        QCOMPARE(reopened->conversation().messages().last().content, partial);
    }

    void aWithdrawnAskIsGoneAfterReopening()
    {
        auto vm = open(account);
        askReply = ProjectChatAskReply{u"ask-e2e-1"_s, true, u"Priya Natarajan"_s, u"the FAQ draft"_s};
        waitTask(vm->askTeammate({u"Priya Natarajan"_s, u"priya@example.com"_s, false}, u"@Priya the FAQ draft"_s,
                                 account.id));
        // The line uses the reply's wording, without the "@Priya" of the draft.
        QCOMPARE(vm->conversation().messages().last().content, u"To Priya Natarajan: the FAQ draft"_s);
        // Shows that the line had been stored; without this, its absence after the discard would
        // prove nothing.
        QCOMPARE(contents(open(account)->conversation().messages()).last(), u"assistant:To Priya Nataraj"_s);

        waitTask(vm->askDiscarded(u"ask-e2e-1"_s, account.id));
        QCOMPARE(vm->syncMessage(), QString());
        auto reopened = open(account);
        QCOMPARE(contents(reopened->conversation().messages()).last(), u"user:@Priya the FAQ d"_s);
        // The user's own line stays, but no message may still point to the withdrawn ask.
        for (const AskChatMessage &m : reopened->conversation().messages())
            QVERIFY(!m.handoffId);
    }

    void clearingEmptiesTheStoredChat()
    {
        auto vm = open(account);
        QVERIFY(vm->canClear());
        waitTask(vm->clearHistory(account.id));
        QCOMPARE(vm->syncMessage(), QString());
        QCOMPARE(contents(vm->conversation().messages()), QStringList{u"assistant:Ask about Produc"_s});
        // A new chat shows the same single line, so none of the earlier rows came back.
        QCOMPARE(contents(open(account)->conversation().messages()), QStringList{u"assistant:Ask about Produc"_s});
    }

    void aStrangerIsRefused()
    {
        // Not a member: the chat refuses, which the chat reports as its failure sentence.
        auto vm = open(stranger, false);
        waitTask(vm->send(u"What changed?"_s, stranger.id));
        QCOMPARE(vm->conversation().messages().last().content, ProjectAskViewModel::failureReply());
        // And the member's stored conversation stays out of reach.
        auto foreign = open(stranger);
        for (const AskChatMessage &m : foreign->conversation().messages())
            QVERIFY(!m.content.contains(u"Any risks?"_s));
    }
};

QTEST_GUILESS_MAIN(TestProjectChatEndToEnd)
#include "tst_projectchat_e2e.moc"
