// The Ask chat against the real local backend: an answer streams in with its sources and is
// stored with the session; a dropped stream leaves a cut-off answer that "Retry answer"
// replaces; the private chat of a shared session and a class chat keep their conversations;
// the endpoint's refusals and injected failures.

#include "FakeAccount.h"
#include "WaitTask.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/SessionAskViewModel.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the chat view model, the session store and the chat endpoint against one backend process
// that initTestCase starts and signs in to. Most tests look a session up by title, open a view
// model on it, send a question, then open a second view model on the same session to see what was
// really saved. The store, cache folder, defaults, account and manual clock are shared by all
// tests, so what one test saves stays visible to the next.
class TestSessionAskEndToEnd : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend{LocalBackendOptions().database().variable("TOVRIN_LOCALBACKEND_CHAT_INTERVAL_MS", "5")};
    // Declared ahead of the objects that use it: members are destroyed in reverse order, so the
    // store goes before the account, defaults and clock it was given, and the folder is removed
    // after them.
    QTemporaryDir dir;
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Defaults> defaults;
    FakeAccount account;
    std::unique_ptr<NativeSessionStore> store;

    // Searches the store's current list on each call and returns a copy of the first match, so
    // call it again after a send to see new data. An unknown title gives nullopt, which most
    // callers dereference unchecked.
    std::optional<NativeSessionRecord> byTitle(const QString &title) const
    {
        for (const NativeSessionRecord &r : store->sessions())
            if (r.title == title)
                return r;
        return std::nullopt;
    }

    // Returns a view model whose saved history has already been loaded. Pass the same context when
    // reopening a class chat.
    std::unique_ptr<SessionAskViewModel> open(const NativeSessionRecord &record,
                                              std::optional<NativeClassTutorContext> context = std::nullopt)
    {
        SessionAskViewModel::Dependencies deps;
        deps.account = &account;
        deps.sessions = store.get();
        deps.deviceCache = DeviceListCache(dir.filePath(u"cache"_s), defaults.get());
        deps.clock = &clock;
        auto vm = std::make_unique<SessionAskViewModel>(record.rowData(), QString(), context, deps);
        // Stored times have whole seconds and the chat tables order by them: an answer made in
        // the question's second could come back before it.
        SessionAskViewModel *raw = vm.get();
        // Matches the exact status text, so if that wording changes the clock stands still and the
        // order of question and answer is no longer certain. The raw pointer is captured because
        // the unique_ptr is moved out to the caller, and as context object it ends the connection
        // together with the view model.
        connect(raw, &SessionAskViewModel::statusTextChanged, raw, [this, raw] {
            if (raw->statusText() == u"Connecting…"_s)
                clock.advance(1000);
        });
        waitTask(vm->loadSavedHistoryAsync());
        return vm;
    }

    // Reduces each message to its role and first 12 characters, such as "user:Which tier d", so
    // that lists can be compared without ids or times. Messages that differ only later in the text
    // look equal here.
    static QStringList contents(const QList<AskChatMessage> &messages)
    {
        QStringList out;
        for (const AskChatMessage &m : messages)
            out << AskChatMessage::rawValue(m.role) + ":" + m.content.left(12);
        return out;
    }

    QByteArray bearer() const { return "Bearer " + account.accessToken.toUtf8(); }

private slots:
    // Qt Test runs this once before the tests and skips them if it fails. The order matters:
    // signing in fills the account, whose token the reload needs, and the defaults must exist
    // before the store refers to them.
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        defaults = std::make_unique<Defaults>(dir.filePath(u"defaults.ini"_s));
        store.reset(NativeSessionStore::forApplication(clock, *defaults, dir.filePath(u"cache"_s)));
        store->setAccount(&account);
        waitTask(store->reload(account.accessToken, true));
        QVERIFY(byTitle(u"Weekly product sync"_s));
    }

    void anAnswerStreamsWithSourcesAndIsStored()
    {
        const NativeSessionRecord session = *byTitle(u"Weekly product sync"_s);
        auto vm = open(session);
        QCOMPARE(vm->syncMessage(), QString());
        int deltas = 0;
        connect(vm.get(), &SessionAskViewModel::answerTextChanged, this, [&] { ++deltas; });
        waitTask(vm->sendAsync(u"What did we decide?"_s));
        QCOMPARE(vm->requestError(), QString());
        QCOMPARE(vm->syncMessage(), QString());
        // At least three changes are needed; an answer delivered in one piece would not reach
        // that.
        QVERIFY(deltas > 2); // it arrived in pieces
        const AskChatMessage answer = vm->conversation().messages().last();
        QCOMPARE(answer.role, AskChatMessage::Role::assistant);
        QVERIFY(answer.content.contains(u"Weekly product sync"_s));
        QVERIFY(!answer.sources.isEmpty());
        QCOMPARE(answer.sources.first().label, u"Transcript excerpt 1"_s);

        // Stored with the session: the store's copy, and a fresh screen loading it.
        QCOMPARE(byTitle(u"Weekly product sync"_s)->chat.size(), 2);
        auto reopened = open(session);
        // A chat without history starts with one opening message that is not saved. Here the first
        // view model holds three messages (opening, question, answer), and mid(1) leaves the two
        // that the reopened one loads.
        QCOMPARE(contents(reopened->conversation().messages()), contents(vm->conversation().messages()).mid(1));
        QCOMPARE(reopened->conversation().messages().last().sources, answer.sources);

        // Cleared for good.
        waitTask(reopened->clearHistoryAsync());
        QCOMPARE(reopened->syncMessage(), QString());
        // With nothing saved, only the opening message is left.
        QCOMPARE(open(session)->conversation().messages().size(), 1);
    }

    void aDroppedStreamLeavesACutOffAnswerThatRetryReplaces()
    {
        const NativeSessionRecord session = *byTitle(u"Design review: onboarding"_s);
        auto vm = open(session);
        // The count of 1 limits the drop to the first request, so the retry below gets through.
        QCOMPARE(backend.control(u"chat"_s, QJsonObject{{"mode", "drop"}, {"count", 1}}).status, 200);
        waitTask(vm->sendAsync(u"Any risks?"_s));
        QVERIFY(!vm->requestError().isEmpty());
        QVERIFY(vm->canRetry());
        QCOMPARE(vm->conversation().messages().size(), 3);
        // Copied before the retry, which replaces this message.
        const QString partial = vm->conversation().messages().last().content;
        QVERIFY(!partial.isEmpty());
        QVERIFY(vm->cutOffAnswerIDs().contains(vm->conversation().messages().last().id));

        waitTask(vm->retryAnswerAsync());
        QCOMPARE(vm->requestError(), QString());
        QVERIFY(!vm->canRetry());
        QCOMPARE(vm->conversation().messages().size(), 3); // the partial answer replaced, the question kept once
        QVERIFY(vm->conversation().messages().last().content.size() > partial.size());
        // Index 0 is the opening message, so the question sits at 1.
        QCOMPARE(vm->conversation().messages().at(1).content, u"Any risks?"_s);
        auto reopened = open(session);
        QCOMPARE(contents(reopened->conversation().messages()), contents(vm->conversation().messages()).mid(1));
    }

    void sharedSessionKeepsAPrivateChat()
    {
        const auto shared = byTitle(u"Pricing workshop"_s);
        QVERIFY(shared);
        QVERIFY(shared->ownerUserId != account.id);
        auto vm = open(*shared);
        // This chat already has two saved messages and so no opening one, which is why the
        // comparison after reopening needs no mid(1).
        QCOMPARE(contents(vm->conversation().messages()), (QStringList{"user:Which tier d", "assistant:Three tiers,"}));
        waitTask(vm->sendAsync(u"And the price?"_s));
        QCOMPARE(vm->requestError(), QString());
        QCOMPARE(vm->syncMessage(), QString());
        // Two saved messages plus the new question and answer.
        QCOMPARE(vm->conversation().messages().size(), 4);
        // Reads through a separate cache object on the same folder and defaults, so the entry must
        // have been written there and not merely be held by the view model.
        QVERIFY(DeviceListCache(dir.filePath(u"cache"_s), defaults.get()).read(vm->history().deviceChatKey(account.id)));
        // The owner's own chat is not touched.
        QVERIFY(byTitle(u"Pricing workshop"_s)->chat.isEmpty());
        auto reopened = open(*shared);
        QCOMPARE(contents(reopened->conversation().messages()), contents(vm->conversation().messages()));
    }

    void classChatKeepsItsConversation()
    {
        const auto created = backend.request(
            "POST", u"/rest/v1/tovrin_projects"_s,
            QJsonDocument(QJsonObject{{"name", "Physics"}, {"data", QJsonObject{{"projectType", "class_series"}}}}).toJson(),
            {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", bearer()}, {"Prefer", "return=representation"}});
        QCOMPARE(created.status, 201);
        NativeClassTutorContext context;
        context.project.id = QJsonDocument::fromJson(created.body).array().first()["id"].toString();
        context.project.title = "Physics";
        context.project.projectType = "class_series";
        context.lectureId = byTitle(u"Introduction to thermodynamics"_s)->id;
        auto vm = open(*byTitle(u"Introduction to thermodynamics"_s), context);
        waitTask(vm->sendAsync(u"Quiz me"_s));
        QCOMPARE(vm->requestError(), QString());
        QCOMPARE(vm->syncMessage(), QString());
        QVERIFY(vm->conversation().messages().last().content.contains(u"thermodynamics"_s));
        auto reopened = open(*byTitle(u"Introduction to thermodynamics"_s), context);
        QCOMPARE(contents(reopened->conversation().messages()), contents(vm->conversation().messages()).mid(1));
        waitTask(reopened->clearHistoryAsync());
        QCOMPARE(open(*byTitle(u"Introduction to thermodynamics"_s), context)->conversation().messages().size(), 1);
    }

    void refusalsAndInjectedFailures()
    {
        const NativeSessionRecord session = *byTitle(u"Stand-up"_s);
        const QJsonObject body{{"question", "q"}, {"scope", "session"}, {"sessionId", session.id}};
        // Calls the endpoint without the view model. The attempt hands a failure back as an
        // exception pointer, so the same request can be repeated with different tokens and its
        // outcome inspected.
        const auto run = [&](const QString &token) {
            return waitTask(Tasks::attempt(TovrinSessionChatAPI::streamSession(body, token, {}, {}))).error;
        };
        // Turns the outcome into one string holding both kind and code: "ok" for no error, "401:"
        // and a message for a refusal, "url:" and a number for a network error. The null check is
        // needed because rethrowing a null exception pointer is undefined.
        const auto refusal = [](std::exception_ptr e) -> QString {
            try {
                if (e)
                    std::rethrow_exception(e);
            } catch (const TovrinSessionChatAPI::ChatRefusal &r) {
                return QString::number(r.code()) + ":" + r.userMessage();
            } catch (const NativeURLError &u) {
                return "url:" + QString::number(int(u.code()));
            } catch (...) {
                return "other";
            }
            return "ok";
        };
        QCOMPARE(refusal(run(account.accessToken)), u"ok"_s);
        QVERIFY(refusal(run(QString())).startsWith(u"401:"_s));

        // Someone it is not shared with.
        QCOMPARE(backend.request("POST", u"/api/auth/signup"_s,
                                 QJsonDocument(QJsonObject{{"email", "stranger-ask@example.com"},
                                                           {"password", "a long password"},
                                                           {"birthDate", "1990-01-01"}})
                                     .toJson())
                     .status,
                 200);
        const QString stranger = backend.signInDirectly(u"stranger-ask@example.com"_s).value("access_token").toString();
        QVERIFY(refusal(run(stranger)).startsWith(u"403:"_s));

        backend.control(u"chat"_s, QJsonObject{{"mode", "empty500"}});
        // A failure with an empty body is expected as a lost connection, not as a refusal.
        QCOMPARE(refusal(run(account.accessToken)), QString("url:%1").arg(int(NativeURLError::networkConnectionLost)));
        backend.control(u"chat"_s, QJsonObject{{"mode", "error"}});
        // This refusal carries code 200, so the code alone does not tell whether a question was
        // answered.
        QCOMPARE(refusal(run(account.accessToken)), u"200:The assistant is busy. Try again."_s);
        // No control call comes in between: the injected error is used up by one request.
        QCOMPARE(refusal(run(account.accessToken)), u"ok"_s);
    }
};

// Runs the tests under a QCoreApplication, giving them an event loop without a GUI. The moc
// include that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSessionAskEndToEnd)
#include "tst_sessionask_e2e.moc"
