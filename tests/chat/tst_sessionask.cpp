// The session Ask model against scripted answers and in-memory chat stores: the greeting, the
// send checks, the status sequence and the saves around each answer, which files go with a
// question, cut-off answers with retry and stop, the three places a conversation lives, the
// sync texts, and the two races: a load landing after a question, and a failed clear of a
// private chat.

#include "ChatAskFixtures.h"
#include "FakeAccount.h"
#include "TempFolders.h"
#include "WaitTask.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/SessionAskViewModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using VM = SessionAskViewModel;

namespace {

// Runs the session Ask model without a network. deps() gives it services that note their calls in
// calls and keep the three kinds of conversation in memory, so a test can check both the order of
// the requests and what ended up stored. open() builds a model and loaded() also finishes its
// history load. Answers come from scripts, or "Fine." when none is queued, and each request body
// lands in payloads. A non-empty fail string makes its service throw that text, and loadGate keeps
// a session load waiting. init() resets all this before each test, so a test sets only what it
// needs.
NativeChatMessageRecord stored(const QString &id, const QString &role, const QString &content, const QString &at)
{
    NativeChatMessageRecord r;
    r.id = id;
    r.role = role;
    r.content = content;
    r.createdAt = at;
    r.updatedAt = at;
    r.sources = QList<NativeChatSource>{};
    return r;
}

// Makes an attachment of a given kind. An image has no text excerpt, so without a data URL and a
// storage path it has nothing to send; other kinds carry "text of " and their name. The fresh id
// keeps two attachments with the same name apart.
ChatAttachment file(const QString &name, const QString &kind, std::optional<QString> dataURL = std::nullopt,
                           std::optional<QString> path = std::nullopt)
{
    ChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.kind = kind;
    a.textExcerpt = kind.startsWith("image/") ? QString() : "text of " + name;
    a.byteCount = 10;
    a.imageDataURL = dataURL;
    a.storagePath = path;
    return a;
}

} // namespace

// Members are destroyed in reverse order, so the store goes before the account, clock, defaults
// and folders it was built with. The models are locals of the tests and refer to these members, so
// they have to be gone before init() replaces them.
class TestSessionAsk : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    // A clock that stands still lets a test compare a message's time with now() exactly.
    ManualClock clock{QDateTime(QDate(2026, 5, 4), QTime(9, 15, 30, 250), QTimeZone::utc())};
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;

    // Queued in the order of the questions. A test that asks twice and cares about both answers
    // adds one script before each send.
    QList<Script> scripts;
    QList<QJsonObject> payloads;
    QStringList calls;
    // The stored conversations.
    QList<NativeChatMessageRecord> sessionChat, privateChat, projectChat;
    // The text is the error message the model receives. failSave also hits a session clear,
    // because that is a save of an empty list; failClear hits only clears.
    QString failLoad, failSave, failClear, failPrivateLoad;
    // Null lets a session load run straight through. A test sets a gate when something else has to
    // happen while the load is under way.
    std::shared_ptr<TestGate> loadGate;

    // Splits the text after three characters, so "Fine." arrives as "Fin" and "e." before "done"
    // repeats it whole. Sources come with "done" only. A text of three characters or fewer makes
    // the second delta empty.
    static Script answer(const QString &text, QList<NativeChatSource> sources = {})
    {
        return Script{{{"status", "Reading"}, {"delta", text.left(3)}, {"delta", text.mid(3)}, {"done", text, sources}}};
    }

    // Called for each model a test opens. The models of one test share the account, the store and
    // the conversations, so a second model sees what the first one saved.
    VM::Dependencies deps()
    {
        VM::Dependencies d;
        d.account = account.get();
        d.sessions = store.get();
        d.deviceCache = DeviceListCache(folders->path("ListCache"), defaults.get());
        d.clock = &clock;
        auto &s = d.services;
        s.stream = scriptedStream(scripts, payloads, calls, answer("Fine."), [this] { calls << "stopped"; });
        // The call is noted before the gate, so a test can count a request that is still waiting,
        // and failLoad is read after it. The arguments come by value because the coroutine may
        // outlive the caller's own strings while it is suspended.
        s.loadSessionMessages = [this](QString id, AccountGrant, QString owner) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            calls << "loadSession:" + id + ":" + owner;
            if (loadGate)
                co_await loadGate->wait();
            if (!failLoad.isEmpty())
                throw NativeAccountError::server(failLoad);
            co_return sessionChat;
        };
        // Replaces the whole stored conversation, and an empty list clears it. The list size goes
        // into calls, so "saveSession:s1:0" is a clear. A throw comes before the assignment, so a
        // failed save leaves the stored chat as it was.
        s.saveSessionMessages = [this](QList<NativeChatMessageRecord> m, QString id, AccountGrant, QString) -> QCoro::Task<> {
            calls << QString("saveSession:%1:%2").arg(id).arg(m.size());
            if (!failSave.isEmpty())
                throw NativeAccountError::server(failSave);
            if (m.isEmpty() && !failClear.isEmpty())
                throw NativeAccountError::server(failClear);
            sessionChat = m;
            co_return;
        };
        s.loadProjectMessages = [this](QString id, AccountGrant, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            calls << "loadProject:" + id;
            co_return projectChat;
        };
        s.saveProjectMessages = [this](QList<NativeChatMessageRecord> m, QString id, AccountGrant, QString) -> QCoro::Task<> {
            calls << QString("saveProject:%1:%2").arg(id).arg(m.size());
            projectChat = m;
            co_return;
        };
        // A class chat has a clear call of its own, unlike a session chat, which is cleared by
        // saving nothing.
        s.clearProjectMessages = [this](QString id, AccountGrant, QString) -> QCoro::Task<> {
            calls << "clearProject:" + id;
            projectChat.clear();
            co_return;
        };
        s.loadPrivateMessages = [this](QString scope, AccountGrant, QString) -> QCoro::Task<QList<NativeChatMessageRecord>> {
            calls << "loadPrivate:" + scope;
            if (!failPrivateLoad.isEmpty())
                throw NativeAccountError::server(failPrivateLoad);
            co_return privateChat;
        };
        // Merges by id instead of replacing the list: a record with a known id takes the place of
        // the old one at the end, and the others stay. The model can therefore send only the
        // messages the server lacks.
        s.savePrivateMessages = [this](QList<NativeChatMessageRecord> m, QString scope, AccountGrant, QString) -> QCoro::Task<> {
            calls << QString("savePrivate:%1:%2").arg(scope).arg(m.size());
            if (!failSave.isEmpty())
                throw NativeAccountError::server(failSave);
            for (const NativeChatMessageRecord &r : m) {
                privateChat.removeIf([&r](const NativeChatMessageRecord &o) { return o.id == r.id; });
                privateChat.append(r);
            }
            co_return;
        };
        s.clearPrivateMessages = [this](QString scope, AccountGrant, QString) -> QCoro::Task<> {
            calls << "clearPrivate:" + scope;
            if (!failClear.isEmpty())
                throw NativeAccountError::server(failClear);
            privateChat.clear();
            co_return;
        };
        // Keeps no state; only the entry in calls shows that the attachments were cleared, and for
        // which scope.
        s.clearAttachments = [this](QString scope, QString scopeId, AccountGrant) -> QCoro::Task<> {
            calls << "clearAttachments:" + scope + ":" + scopeId;
            co_return;
        };
        return d;
    }

    // The default owner is the id init() gives the account, which makes the session the user's
    // own. Any other owner sends the conversation to the private store instead.
    static NativeSessionRecord record(const QString &id, const QString &owner = "me", bool lecture = false)
    {
        NativeSessionRecord r;
        r.id = id;
        r.title = "Title " + id;
        r.ownerUserId = owner;
        r.createdAt = "2026-05-01T10:00:00Z";
        r.occurredAt = r.createdAt;
        if (lecture)
            r.capturePurpose = NativeCapturePurpose::Lecture;
        return r;
    }

    // With a record its id wins and the id argument is ignored. The row title differs from the
    // record's "Title s1", so a test can tell which of the two the model used.
    static SessionRowData row(std::optional<NativeSessionRecord> r, const QString &id = "s1")
    {
        SessionRowData data;
        data.id = r ? r->id : id;
        data.title = "Row title";
        data.nativeSession = r;
        return data;
    }

    std::unique_ptr<VM> open(SessionRowData session, std::optional<NativeClassTutorContext> context = std::nullopt)
    {
        return std::make_unique<VM>(std::move(session), QString(), std::move(context), deps());
    }

    // A model whose stored conversation is loaded.
    std::unique_ptr<VM> loaded(SessionRowData session, std::optional<NativeClassTutorContext> context = std::nullopt)
    {
        auto vm = open(std::move(session), std::move(context));
        waitTask(vm->loadSavedHistoryAsync());
        // Drops the entries of the load, so a test can compare calls with exactly what its own
        // steps caused.
        calls.clear();
        return vm;
    }

    // The history sent with the latest question. At least one request must have been made, since
    // last() needs a non-empty list.
    QJsonArray sentChat() const { return payloads.last().value("session").toObject().value("chat").toArray(); }

private slots:
    void init()
    {
        // The order follows the dependencies: the defaults live in the folders, and the store
        // needs the defaults and then the account.
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = "me";
        account->email = "me@example.com";
        account->accessToken = unsignedToken("me");
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        store->setAccount(account.get());
        scripts.clear();
        payloads.clear();
        calls.clear();
        sessionChat.clear();
        privateChat.clear();
        projectChat.clear();
        failLoad.clear();
        failSave.clear();
        failClear.clear();
        failPrivateLoad.clear();
        loadGate.reset();
    }

    // ---- Greeting and the first messages ------------------------------------------------------

    void greetingAndStoredChat()
    {
        // Opened but not loaded: the greeting and a chat carried by the row's record are there
        // before any request is made.
        auto meeting = open(row(record("s1")));
        QCOMPARE(contents(meeting->conversation().messages()), QStringList{"assistant:Ask about Title s1."});
        QCOMPARE(meeting->messages()->count(), 1);
        QVERIFY(meeting->messages()->data(meeting->messages()->index(0), Qt::UserRole + 8).toBool()); // isGreeting
        QCOMPARE(meeting->prompts(), (QStringList{"What changed?", "What deadline?", "Next steps"}));
        QCOMPARE(meeting->placeholder(), u"Ask about this conversation…"_s);
        // The greeting alone does not count as a conversation to clear.
        QVERIFY(!meeting->canClear());

        auto lecture = open(row(record("s2", "me", true)));
        QCOMPARE(contents(lecture->conversation().messages()),
                 QStringList{"assistant:Ask about Title s2, or practice one question at a time."});
        QCOMPARE(lecture->prompts().first(), u"Explain the main ideas"_s);
        QCOMPARE(lecture->sourcesTitle(), u"Lecture sources"_s);
        QCOMPARE(lecture->photoMaxSide(), 1600);

        NativeSessionRecord withChat = record("s3");
        // The system message is left out, so three stored records give two messages on screen.
        withChat.chat = {stored("a", "user", "Hi", "2026-05-01T10:00:00Z"), stored("b", "system", "hidden", ""),
                         stored("c", "assistant", "Hello", "not a date")};
        auto chat = open(row(withChat));
        QCOMPARE(contents(chat->conversation().messages()), (QStringList{"user:Hi", "assistant:Hello"}));
        QCOMPARE(chat->conversation().messages().at(1).createdAt, clock.now()); // an unreadable time is the load's
        QVERIFY(chat->canClear());

        // A class chat starts with the greeting whatever the row carries.
        NativeClassTutorContext context;
        context.project.id = "class-1";
        context.lectureId = "lec-9";
        // The row's record is a plain meeting, so the greeting and the placeholder keep their
        // meeting form, while the class context alone switches the sources title. Attachments
        // belong to the class, but time links go to the lecture.
        auto tutor = open(row(withChat), context);
        QCOMPARE(contents(tutor->conversation().messages()), QStringList{"assistant:Ask about Title s3."});
        QCOMPARE(tutor->attachmentScope(), u"project"_s);
        QCOMPARE(tutor->attachmentScopeId(), u"class-1"_s);
        QCOMPARE(tutor->timeTargetSessionId(), u"lec-9"_s);
        QCOMPARE(tutor->sourcesTitle(), u"Lecture sources"_s);
        QCOMPARE(tutor->placeholder(), u"Ask about this conversation…"_s);
    }

    // The store tells the open model about an upsert directly, so the checks follow without
    // waiting. The session is matched by id; it was not in the store when the model was opened.
    void greetingFollowsTheStoreTitle()
    {
        auto vm = open(row(record("s1")));
        NativeSessionRecord renamed = record("s1");
        renamed.title = "Renamed";
        store->upsert(renamed);
        QCOMPARE(vm->title(), u"Renamed"_s);
        QCOMPARE(vm->conversation().messages().first().content, u"Ask about Renamed."_s);
        renamed.title = "  ";
        store->upsert(renamed);
        QCOMPARE(vm->conversation().messages().first().content, u"Ask about Renamed."_s); // a blank title changes nothing
    }

    // A screen opened by id before the list holds the session learns what it is when it arrives.
    void recordArrivingLaterSetsTheContext()
    {
        auto lecture = open(row(std::nullopt, "s7"));
        QVERIFY(!lecture->isLecture());
        QSignalSpy context(lecture.get(), &VM::contextChanged);
        store->upsert(record("s7", "me", true));
        // One arrival may signal more than once, so only a lower bound is checked.
        QVERIFY(context.count() >= 1);
        QVERIFY(lecture->isLecture());
        QCOMPARE(lecture->prompts().first(), u"Explain the main ideas"_s);
        // The greeting was rewritten in its lecture form, not joined by a second one.
        QCOMPARE(lecture->conversation().messages().size(), 1);
        QCOMPARE(lecture->conversation().messages().first().content, VM::greetingText(u"Title s7"_s, true));

        // Its stored conversation shows, unless the user has begun one.
        auto meeting = open(row(std::nullopt, "s8"));
        NativeSessionRecord withChat = record("s8");
        withChat.chat = {stored("a", "user", "Hi", "2026-05-01T10:00:00Z")};
        store->upsert(withChat);
        QCOMPARE(meeting->conversation().messages().size(), 1);
        QCOMPARE(meeting->conversation().messages().first().content, u"Hi"_s);

        // The user's own question wins over the chat in the arriving record, which would otherwise
        // wipe it. The record still sets the context, so the model ends up as a lecture with the
        // conversation untouched.
        auto asked = open(row(std::nullopt, "s9"));
        waitTask(asked->sendAsync(u"First question"_s));
        const qsizetype before = asked->conversation().messages().size();
        NativeSessionRecord other = record("s9", "me", true);
        other.chat = {stored("a", "user", "Old", "2026-05-01T10:00:00Z")};
        store->upsert(other);
        QCOMPARE(asked->conversation().messages().size(), before);
        QCOMPARE(asked->conversation().messages().at(1).content, u"First question"_s);
        QVERIFY(asked->isLecture());
    }

    // ---- Sending ------------------------------------------------------------------------------

    void answerStreamsInWithSavesAround()
    {
        // The session has to be in the store too, because the saved chat is checked there at the
        // end.
        store->upsert(record("s1"));
        auto vm = loaded(row(record("s1")));
        QStringList statuses;
        connect(vm.get(), &VM::statusTextChanged, this, [&] { statuses << vm->statusText(); });
        QSignalSpy sending(vm.get(), &VM::isSendingChanged);
        scripts << answer("Two steps.", {{"Transcript excerpt 1", "we agreed"}});
        // Sent without an argument, the question is the draft with its outer white space removed:
        // "What next?".
        vm->setDraft("  What next?\n");
        waitTask(vm->sendAsync());

        // The first empty text follows the scripted "Reading", so the status is already gone when
        // the save begins. The last one ends the save.
        QCOMPARE(statuses, (QStringList{u"Connecting…"_s, "Reading", "", u"Saving chat…"_s, ""}));
        // Once on and once off; the saves around the answer do not make it flicker.
        QCOMPARE(sending.count(), 2);
        QVERIFY(!vm->isSending());
        QCOMPARE(vm->draft(), QString());
        QCOMPARE(contents(vm->conversation().messages()),
                 (QStringList{"assistant:Ask about Title s1.", "user:What next?", "assistant:Two steps."}));
        QCOMPARE(vm->conversation().messages().last().sources, (QList<NativeChatSource>{{"Transcript excerpt 1", "we agreed"}}));
        QVERIFY(vm->conversation().messages().at(1).id.startsWith("session-chat-"));
        QCOMPARE(vm->conversation().messages().at(1).id, vm->conversation().messages().at(1).id.toLower());
        // Saved before the answer (the question) and after it (both).
        QCOMPARE(calls, (QStringList{"saveSession:s1:1", "stream:" + account->accessToken, "saveSession:s1:2"}));
        QCOMPARE(contents(sessionChat), (QStringList{"user:What next?", "assistant:Two steps."}));
        QCOMPARE(contents(store->sessions().first().chat), contents(sessionChat));
        // The question is the last history entry; the greeting is never sent.
        QCOMPARE(payloads.last().value("question").toString(), u"What next?"_s);
        QCOMPARE(sentChat().size(), 1);
        QCOMPARE(sentChat().last().toObject().value("content").toString(), u"What next?"_s);
        QCOMPARE(payloads.last().value("attachedFiles").toArray(), QJsonArray());
        QVERIFY(vm->canClear());
        QVERIFY(vm->syncMessage().isEmpty());
    }

    // One model goes through the refusals in turn. payloads is never reset in between, which is
    // why the one send that gets through at the end must make its size exactly 1.
    void sendChecks()
    {
        auto vm = loaded(row(record("s1")));
        vm->setDraft("   \n");
        waitTask(vm->sendAsync());
        QVERIFY(payloads.isEmpty());
        QCOMPARE(vm->draft(), u"   \n"_s);

        vm->setDraft("Hello");
        // A file still on its way up holds the question back, since it would otherwise leave
        // without that file. The draft stays for the next try.
        vm->setUploadingAttachments(1);
        waitTask(vm->sendAsync());
        QVERIFY(payloads.isEmpty());
        QCOMPARE(vm->draft(), u"Hello"_s);
        vm->setUploadingAttachments(0);

        account->accessToken.clear();
        waitTask(vm->sendAsync());
        QVERIFY(payloads.isEmpty());
        QCOMPARE(vm->requestError(), u"Sign in before asking the tutor."_s);
        QCOMPARE(vm->draft(), u"Hello"_s);

        // A history that will not load: nothing is sent, the draft stays, the load says why.
        account->accessToken = unsignedToken("me");
        auto unloaded = open(row(record("s2")));
        // Stays set to the end of the test. The first model is not affected, because its history
        // is loaded and a send does not load it again.
        failLoad = "Offline.";
        unloaded->setDraft("Hello");
        waitTask(unloaded->sendAsync());
        QVERIFY(payloads.isEmpty());
        QCOMPARE(unloaded->draft(), u"Hello"_s);
        QCOMPARE(unloaded->syncMessage(), u"Chat history could not load: Offline."_s);

        // Only a file: the question says so, and the file goes with it.
        const ChatAttachment doc = file("notes.pdf", "pdf");
        vm->setAttachments({doc});
        vm->setDraft("");
        waitTask(vm->sendAsync());
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.last().value("question").toString(), u"Use the attached file with this conversation."_s);
        QCOMPARE(payloads.last().value("attachedFiles").toArray(), QJsonArray{doc.historyPayload()});
        // The file has moved from the composer to the question: it is gone here and is found on
        // the message below.
        QVERIFY(vm->attachments().isEmpty());
        QCOMPARE(vm->conversation().messages().at(1).attachments, QList<ChatAttachment>{doc});
    }

    void filesThatGoWithAQuestion_data()
    {
        QTest::addColumn<bool>("lecture");
        QTest::addColumn<bool>("classChat");
        QTest::addColumn<QList<ChatAttachment>>("files");
        QTest::addColumn<QStringList>("sent"); // name, and "+data" when the data URL goes inline

        // The photos cover each combination of data URL and storage path. The one with neither is
        // dropped in every row, while the document needs neither because its text goes along.
        const auto both = file("Photo 1.jpg", "image/jpeg", "data:image/jpeg;base64,AA", "u/1.jpg");
        const auto inlineOnly = file("Photo 2.jpg", "image/jpeg", "data:image/jpeg;base64,BB");
        const auto neither = file("Photo 3.jpg", "image/jpeg");
        const auto stored = file("Photo 4.jpg", "image/jpeg", std::nullopt, "u/4.jpg");
        const auto doc = file("a.docx", "docx");
        const QList<ChatAttachment> all{both, inlineOnly, neither, stored, doc};
        // In a meeting the stored copy is enough, so Photo 1 goes without its data and only Photo
        // 2, which has no path, goes inline.
        QTest::newRow("meeting") << false << false << all
                                 << QStringList{"Photo 1.jpg", "Photo 2.jpg+data", "Photo 4.jpg", "a.docx"};
        // A lecture sends the data inline whenever there is any, so Photo 1 carries it even though
        // it is stored as well.
        QTest::newRow("lecture") << true << false << all
                                 << QStringList{"Photo 1.jpg+data", "Photo 2.jpg+data", "Photo 4.jpg", "a.docx"};
        QTest::newRow("class tutor") << false << true << all
                                     << QStringList{"Photo 1.jpg+data", "Photo 2.jpg+data", "Photo 4.jpg", "a.docx"};
    }

    // Asks twice with one model: the first question shows which files go and in what form, the
    // second what a follow-up sends again. The class chat uses a meeting record, so its context is
    // what sets it apart.
    void filesThatGoWithAQuestion()
    {
        QFETCH(bool, lecture);
        QFETCH(bool, classChat);
        QFETCH(QList<ChatAttachment>, files);
        QFETCH(QStringList, sent);
        std::optional<NativeClassTutorContext> context;
        if (classChat) {
            context = NativeClassTutorContext{};
            context->project.id = "class-1";
        }
        auto vm = loaded(row(record("s1", "me", lecture)), context);
        vm->setAttachments(files);
        waitTask(vm->sendAsync("First"));
        QStringList names;
        for (const QJsonValue &f : payloads.last().value("attachedFiles").toArray())
            names << f["name"].toString() + (f.toObject().contains("dataUrl") ? "+data" : "");
        QCOMPARE(names, sent);

        // A follow-up without files: a meeting sends the last files asked about, a lecture none.
        waitTask(vm->sendAsync("Second"));
        const int followUp = payloads.last().value("attachedFiles").toArray().size();
        // The class tutor row has no lecture record, so it follows the meeting rule here and sends
        // its 4 files again.
        QCOMPARE(followUp, lecture ? 0 : int(sent.size()));
    }

    void cutOffAnswerAndRetry()
    {
        auto vm = loaded(row(record("s1")));
        // The error is thrown after the one delta and without a "done", so the model has a partial
        // answer and a failure at the same time.
        scripts << Script{{{"delta", "Part"}}, std::make_exception_ptr(NativeURLError(NativeURLError::networkConnectionLost))};
        waitTask(vm->sendAsync("Why?"));
        QCOMPARE(vm->requestError(), NativeURLError(NativeURLError::networkConnectionLost).userMessage());
        QVERIFY(vm->canRetry());
        QCOMPARE(contents(vm->conversation().messages()).last(), u"assistant:Part"_s);
        const QModelIndex last = vm->messages()->index(vm->messages()->count() - 1);
        QVERIFY(vm->messages()->data(last, Qt::UserRole + 7).toBool()); // isCutOff
        QCOMPARE(contents(sessionChat), QStringList{"user:Why?"}); // the partial answer is not saved
        QVERIFY(vm->canClear());

        // The retry puts the new answer in place of the partial one and reuses the question
        // already there, so the conversation has three messages and not five.
        scripts << answer("Because.");
        waitTask(vm->retryAnswerAsync());
        QCOMPARE(contents(vm->conversation().messages()),
                 (QStringList{"assistant:Ask about Title s1.", "user:Why?", "assistant:Because."}));
        QCOMPARE(payloads.last().value("question").toString(), u"Why?"_s);
        QCOMPARE(sentChat().size(), 1); // the question once, no partial answer
        QVERIFY(!vm->canRetry());
        QVERIFY(vm->requestError().isEmpty());
        QCOMPARE(contents(sessionChat), (QStringList{"user:Why?", "assistant:Because."}));

        // A refusal keeps its own words.
        scripts << Script{{}, std::make_exception_ptr(TovrinSessionChatAPI::ChatRefusal(401, "Sign in again."))};
        waitTask(vm->sendAsync("More?"));
        QCOMPARE(vm->requestError(), u"Sign in again."_s);
    }

    void stopKeepsWhatArrived()
    {
        auto vm = loaded(row(record("s1")));
        // The stream pauses after its first delta, which gives the test a steady point at which to
        // stop it; " more" must not arrive afterwards.
        scripts << Script{{{"delta", "Half"}, {"delta", " more"}}, nullptr, 1};
        // The task is kept instead of awaited, so the test can act while the answer is running.
        auto sending = vm->sendAsync("Long one?");
        QTRY_COMPARE(contents(vm->conversation().messages()).last(), u"assistant:Half"_s);
        QVERIFY(vm->isAnswering());
        vm->stopAnswer();
        // stopAnswer() only asks for the end. The send still has to unwind and save, and the
        // checks below hold only after that.
        waitTask(std::move(sending));
        // A stop by the user is not a failure: it leaves no error and offers no retry.
        QVERIFY(vm->requestError().isEmpty());
        QVERIFY(!vm->canRetry());
        QVERIFY(!vm->isSending());
        QCOMPARE(contents(vm->conversation().messages()).last(), u"assistant:Half"_s);
        QCOMPARE(calls.last(), u"saveSession:s1:1"_s); // still saved, without the stopped answer
        waitTask(vm->sendAsync("Next?"));
        QCOMPARE(sentChat().size(), 2); // the first question and this one; the stopped answer is not history
    }

    // send() hands back no task, so nothing in the test keeps the answer alive or waits for it.
    // The model is destroyed while the stream is paused, and the coroutine must then finish
    // without touching it.
    void screenGoesWhileAnswering()
    {
        auto vm = loaded(row(record("s1")));
        scripts << Script{{{"delta", "Half"}, {"delta", " more"}}, nullptr, 1};
        vm->send("Long one?");
        QTRY_COMPARE(contents(vm->conversation().messages()).last(), u"assistant:Half"_s);
        vm.reset();
        // The answer stops on the next turn and ends quietly, without the model.
        QTRY_VERIFY(calls.contains("stopped"));
        // One more turn of the event loop runs whatever is still queued after the stop, so a late
        // use of the destroyed model would show up here.
        QCoreApplication::processEvents();
    }

    // The text of "done" is final even when it is empty: "Draft" is replaced by nothing, and that
    // is not an error.
    void doneReplacesTheText()
    {
        auto vm = loaded(row(record("s1")));
        scripts << Script{{{"delta", "Draft"}, {"done", ""}}};
        waitTask(vm->sendAsync("Q"));
        QCOMPARE(contents(vm->conversation().messages()).last(), u"assistant:"_s);
        QVERIFY(vm->requestError().isEmpty());
    }

    // ---- Where a conversation lives -----------------------------------------------------------

    void privateChatMergesTheDeviceCopy()
    {
        // Someone else's session: the server's messages and the device-only ones, by time.
        account->id = "me";
        const SessionRowData shared = row(record("s9", "owner-1"));
        // m2 is on both sides with different text, which shows that the server's version wins. m1
        // exists only on the device and m3 only on the server.
        privateChat = {stored("m2", "assistant", "server answer", "2026-05-01T10:02:00Z"),
                       stored("m3", "user", "server question", "2026-05-01T10:03:00Z")};
        QList<NativeChatMessageRecord> device{stored("m1", "user", "device first", "2026-05-01T10:01:00Z"),
                                              stored("m2", "assistant", "stale copy", "2026-05-01T10:02:00Z")};
        // Dated a month before the others, so these 205 sort to the front and the three recent
        // messages start at index 205.
        for (int i = 0; i < 205; ++i)
            device << stored(QString("d%1").arg(i), "user", QString("old %1").arg(i), "2026-04-01T00:00:00Z");
        auto vm = open(shared);
        QJsonArray coded;
        for (const auto &r : device)
            coded.append(r.toStored());
        DeviceListCache cache(folders->path("ListCache"), defaults.get());
        // Written before the load, which is what reads it. The model is opened first only because
        // its history supplies the key.
        QVERIFY(cache.write(QJsonDocument(coded).toJson(), vm->history().deviceChatKey("me")));
        QCOMPARE(vm->history().deviceChatKey("me"), u"tovrin.sharedSessionChat.me.s9"_s);

        waitTask(vm->loadSavedHistoryAsync());
        QCOMPARE(calls.first(), u"loadPrivate:shared-session:owner-1:s9"_s);
        // The device has 207 and the server 2, with m2 counted once: 207 + 2 - 1 = 208.
        QCOMPARE(vm->conversation().messages().size(), 208); // all of them on screen
        QCOMPARE(vm->conversation().messages().at(0).content, u"old 0"_s);
        QCOMPARE(contents(vm->conversation().messages()).mid(205),
                 (QStringList{"user:device first", "assistant:server answer", "user:server question"}));
        // Only the device-only ones went up.
        QCOMPARE(calls.last(), u"savePrivate:shared-session:owner-1:s9:206"_s);
        // The device copy keeps the last 200.
        const QJsonArray kept = QJsonDocument::fromJson(*cache.read(vm->history().deviceChatKey("me"))).array();
        // 208 were merged, so the 8 at the front, all from April, are cut from the device copy.
        QCOMPARE(kept.size(), 200);
        QCOMPARE(kept.last().toObject().value("content").toString(), u"server question"_s);

        // A server that cannot be read: the device copy, without an error.
        failPrivateLoad = "Offline.";
        auto offline = open(shared);
        waitTask(offline->loadSavedHistoryAsync());
        // 200 and not 208, since the first load already trimmed the device copy.
        QCOMPARE(offline->conversation().messages().size(), 200);
        QVERIFY(offline->syncMessage().isEmpty());

        // An empty user id: every session with an owner is someone else's.
        account->id.clear();
        QVERIFY(open(row(record("s1", "me")))->history().isSomeoneElsesSession(QString()));
        // Without a record there is no owner to compare, so the session does not count as someone
        // else's.
        QVERIFY(!open(row(std::nullopt))->history().isSomeoneElsesSession(QString()));
    }

    void classChatAndClear()
    {
        NativeClassTutorContext context;
        context.project.id = "class-1";
        context.project.title = "Physics";
        context.lectureId = "lec-1";
        projectChat = {stored("p1", "user", "Earlier", "2026-05-01T09:00:00Z")};
        auto vm = open(row(record("lec-1", "me", true)), context);
        waitTask(vm->loadSavedHistoryAsync());
        // The conversation is found by the class and not by the lecture that is open, so the
        // lectures of a class share one chat.
        QCOMPARE(calls, QStringList{"loadProject:class-1"});
        QCOMPARE(contents(vm->conversation().messages()), QStringList{"user:Earlier"});
        waitTask(vm->sendAsync("Quiz me"));
        const QJsonObject body = payloads.last();
        QCOMPARE(body.value("scope").toString(), u"project"_s);
        QCOMPARE(body.value("session").toObject().value("focusedLectureId").toString(), u"lec-1"_s);
        // "Earlier" and the new question. The save below has 3, because by then the answer is
        // there as well.
        QCOMPARE(sentChat().size(), 2);
        QCOMPARE(calls.last(), u"saveProject:class-1:3"_s);

        calls.clear();
        waitTask(vm->clearHistoryAsync());
        // The messages go first and the attachments after them.
        QCOMPARE(calls, (QStringList{"clearProject:class-1", "clearAttachments:project:class-1"}));
        // After the clear the greeting comes back in the lecture form, since the row's record is a
        // lecture.
        QCOMPARE(contents(vm->conversation().messages()), QStringList{u"assistant:Ask about Title lec-1, or practice one question at a time."_s});
        QVERIFY(!vm->canClear());
        // Nothing left to clear: nothing happens.
        calls.clear();
        waitTask(vm->clearHistoryAsync());
        QVERIFY(calls.isEmpty());
    }

    // The chat exists twice, on the server and in the store's record. Both have to be emptied, or
    // the cleared conversation would show again the next time the session is opened from the
    // store.
    void ownChatClearEmptiesTheStoreCopy()
    {
        NativeSessionRecord r = record("s1");
        r.chat = {stored("a", "user", "Hi", "2026-05-01T10:00:00Z")};
        store->upsert(r);
        sessionChat = r.chat;
        auto vm = loaded(row(r));
        vm->setDraft("typing");
        waitTask(vm->clearHistoryAsync());
        QCOMPARE(calls, (QStringList{"saveSession:s1:0", "clearAttachments:session:s1"}));
        QVERIFY(store->sessions().first().chat.isEmpty());
        QCOMPARE(vm->draft(), QString());

        // A failed clear brings the conversation back and leaves the draft empty.
        sessionChat = r.chat;
        auto again = loaded(row(r));
        again->setDraft("typing");
        // Set after the load. The fake looks at it only when the list to save is empty, so it
        // stops the clear and no ordinary save.
        failClear = "No.";
        waitTask(again->clearHistoryAsync());
        QCOMPARE(contents(again->conversation().messages()), QStringList{"user:Hi"});
        QCOMPARE(again->draft(), QString());
        QCOMPARE(again->syncMessage(), u"Chat could not be cleared. Your saved conversation is still here."_s);
        QVERIFY(!again->isClearing());
    }

    // A failed clear of a private chat had emptied the device copy for good.
    void failedPrivateClearWritesTheConversationBack()
    {
        const SessionRowData shared = row(record("s9", "owner-1"));
        privateChat = {stored("m1", "user", "Kept", "2026-05-01T10:01:00Z")};
        auto vm = loaded(shared);
        // A second cache over the same folder, which reads what the model wrote there.
        DeviceListCache cache(folders->path("ListCache"), defaults.get());
        failClear = "No.";
        // The server refuses, so privateChat keeps its message. The check is that the device copy
        // holds it again too.
        waitTask(vm->clearHistoryAsync());
        QCOMPARE(vm->syncMessage(), u"Chat could not be cleared. Your saved conversation is still here."_s);
        const QJsonArray kept = QJsonDocument::fromJson(*cache.read(vm->history().deviceChatKey("me"))).array();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().toObject().value("content").toString(), u"Kept"_s);
        // The next load still has it, even from the device alone.
        failPrivateLoad = "Offline.";
        auto reopened = open(shared);
        waitTask(reopened->loadSavedHistoryAsync());
        QCOMPARE(contents(reopened->conversation().messages()), QStringList{"user:Kept"});
    }

    // The start-up load used to land after a question sent meanwhile and wipe it.
    void loadRunningWhenAQuestionIsSent()
    {
        sessionChat = {stored("a", "user", "Stored question", "2026-05-01T10:00:00Z"),
                       stored("b", "assistant", "Stored answer", "2026-05-01T10:00:10Z")};
        loadGate = std::make_shared<TestGate>();
        auto vm = open(row(record("s1")));
        // The load runs at once as far as the gate and stays there, so the steps below all happen
        // while it is under way.
        auto startUp = vm->loadSavedHistoryAsync();
        auto joined = vm->loadSavedHistoryAsync(); // joins, no second request
        vm->setDraft("New question");
        auto sending = vm->sendAsync();
        // One turn of the event loop gives a send that did not wait the chance to reach the
        // stream, where it would show in payloads.
        QTest::qWait(0);
        QVERIFY(payloads.isEmpty()); // waits for the load
        QCOMPARE(calls.count("loadSession:s1:me"), 1);
        loadGate->open();
        waitTask(std::move(startUp));
        waitTask(std::move(joined));
        waitTask(std::move(sending));
        QCOMPARE(calls.count("loadSession:s1:me"), 1);
        QCOMPARE(contents(vm->conversation().messages()),
                 (QStringList{"user:Stored question", "assistant:Stored answer", "user:New question", "assistant:Fine."}));
        // The two stored messages and the new question, which proves that the history was merged
        // before the request was built.
        QCOMPARE(sentChat().size(), 3);
        QCOMPARE(contents(sessionChat).size(), 4);
    }

    // The screen's start on an account not refreshed yet (no token, no profile): the refresh
    // runs first, and the load takes the token and the user it brought.
    void startRefreshesTheAccountBeforeTheLoad()
    {
        sessionChat = {stored("a", "user", "Stored", "2026-05-01T10:00:00Z")};
        account->accessToken.clear();
        account->id.clear();
        TestGate refreshed;
        // The token and the user id are set only after the gate opens. A load that did not wait
        // would leave its entry in calls before then, with an empty token.
        account->onBootstrap = [this, &refreshed]() -> QCoro::Task<> {
            calls << "bootstrap";
            co_await refreshed.wait();
            account->accessToken = unsignedToken("me");
            account->id = "me";
        };
        account->onCurrent = [this]() -> QCoro::Task<QString> {
            calls << "token:" + account->accessToken;
            co_return account->accessToken;
        };
        auto vm = open(row(record("s1")));
        vm->start();
        // start() gets as far as the refresh without the event loop. With the gate closed, nothing
        // else may have been asked for.
        QCOMPARE(calls, QStringList{"bootstrap"});
        refreshed.open();
        QTRY_COMPARE(contents(vm->conversation().messages()), QStringList{"user:Stored"});
        // The token is asked for after the refresh, and the load names the owner "me", who was
        // unknown when start() was called.
        QCOMPARE(calls, (QStringList{"bootstrap", "token:" + unsignedToken("me"), "loadSession:s1:me"}));
        QCOMPARE(account->bootstrapCalls, 1);

        // Shown again: the refresh is asked for again (the store does it once), the load is not.
        calls.clear();
        vm->start();
        // The gate is already open, so the second refresh passes straight through and only a
        // repeated load could add more to calls.
        QTRY_COMPARE(account->bootstrapCalls, 2);
        QCOMPARE(calls, QStringList{"bootstrap"});
    }

    void clearWaitsForARunningLoad()
    {
        sessionChat = {stored("a", "user", "Stored", "2026-05-01T10:00:00Z")};
        loadGate = std::make_shared<TestGate>();
        auto vm = open(row(record("s1")));
        auto startUp = vm->loadSavedHistoryAsync();
        // Asked for while the model still shows just the greeting, which alone would mean there is
        // nothing to clear. It has to wait for the load to see the stored message.
        auto clearing = vm->clearHistoryAsync();
        loadGate->open();
        waitTask(std::move(startUp));
        waitTask(std::move(clearing));
        // The stored conversation was cleared, not brought back after the clear.
        QVERIFY(sessionChat.isEmpty());
        QCOMPARE(vm->conversation().messages().size(), 1);
        QCOMPARE(vm->conversation().messages().first().id, u"session-chat-greeting"_s);
    }

    // ---- The sync line ------------------------------------------------------------------------

    void syncMessages()
    {
        auto vm = open(row(record("s1")));
        account->accessToken.clear();
        // Without a token the model stops before the service, so this attempt adds no entry to
        // calls; the count of 1 further down relies on that.
        waitTask(vm->loadSavedHistoryAsync());
        QCOMPARE(vm->syncMessage(), u"Sign in to load this chat."_s);
        account->accessToken = unsignedToken("me");
        waitTask(vm->retrySyncAsync()); // loads, since nothing is loaded
        QCOMPARE(vm->syncMessage(), QString());
        QVERIFY(vm->didLoadSavedHistory());
        QCOMPARE(calls.count("loadSession:s1:me"), 1);
        waitTask(vm->loadSavedHistoryAsync()); // once loaded, never again
        QCOMPARE(calls.count("loadSession:s1:me"), 1);

        failSave = "Down.";
        // Both saves around the answer fail, yet the question is still asked and answered. Only
        // the sync line tells of it.
        waitTask(vm->sendAsync("Q"));
        QCOMPARE(vm->syncMessage(), u"Chat saved on this computer, but it could not sync. It will try again."_s);
        QCOMPARE(contents(vm->conversation().messages()).size(), 3); // the conversation stays
        failSave.clear();
        // With the history loaded, the same retry saves instead of loading and sends the whole
        // conversation, so both messages reach the server in one call.
        waitTask(vm->retrySyncAsync());
        QCOMPARE(vm->syncMessage(), QString());
        QCOMPARE(contents(sessionChat), (QStringList{"user:Q", "assistant:Fine."}));

        auto failing = open(row(record("s2")));
        failLoad = "Gone.";
        waitTask(failing->loadSavedHistoryAsync());
        QCOMPARE(failing->syncMessage(), u"Chat history could not load: Gone."_s);
        // A failed load leaves the greeting in place, so the screen is not empty.
        QCOMPARE(failing->conversation().messages().size(), 1);
    }

    void timeTargetAndTitles()
    {
        NativeSessionRecord r = record("s1");
        // The record counts in milliseconds and the time target in seconds: 90500 becomes 90.5.
        // Without a record the duration is 0.
        r.durationMs = 90'500;
        auto vm = open(row(r));
        QCOMPARE(vm->timeTargetSessionId(), u"s1"_s);
        QCOMPARE(vm->timeTargetDuration(), 90.5);
        auto none = open(row(std::nullopt, "s5"));
        QCOMPARE(none->timeTargetDuration(), 0.0);
        QCOMPARE(none->title(), u"Row title"_s);
        // The last step of the title's fallback: first the record's title, then the row's, then
        // the word "Session".
        SessionRowData empty = row(std::nullopt, "s6");
        empty.title.clear();
        QCOMPARE(open(empty)->conversation().messages().first().content, u"Ask about Session."_s);
    }
};

// Nothing here draws, so an application without a GUI is enough; it still supplies the event loop
// the coroutines need.
QTEST_GUILESS_MAIN(TestSessionAsk)
#include "tst_sessionask.moc"
