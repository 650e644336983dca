// The discussion threads' rules (merge, cursor, report and block) and their models against
// scripted backend calls: the live loop with its back-off on an injected clock, sending,
// deleting, reporting and blocking, and replies that end after a switch to another thread.
#include "Gate.h"
#include "FakeAccount.h"
#include "backend/NativeCaptureError.h"
#include "chat/DiscussionSafetyMenu.h"
#include "chat/DiscussionThread.h"
#include "projects/ProjectDiscussionViewModel.h"
#include "chat/SessionDiscussionViewModel.h"
#include "platform/Clock.h"
#include "support/WaitTask.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <deque>

using Message = NativeDiscussionMessage;
using Read = DiscussionThreadModel::Read;

namespace {

// "id@createdAt", with "!" before the id for a pending message.
Message msg(const QString &spec, const QString &author = QStringLiteral("u2"))
{
    // Only the first "@" splits the spec, so everything after it is the date text, taken as it
    // stands: "!p1@yesterday" gives a pending message p1 dated "yesterday", and "!p@" leaves the
    // date empty. That lets the rule tests pass in dates that cannot be read.
    Message m;
    const QString id = spec.section(QLatin1Char('@'), 0, 0);
    m.pending = id.startsWith(QLatin1Char('!'));
    m.id = m.pending ? id.mid(1) : id;
    m.createdAt = spec.section(QLatin1Char('@'), 1);
    m.authorUserId = author;
    m.authorName = QStringLiteral("Dana");
    m.body = QStringLiteral("text of ") + m.id;
    return m;
}

// Keeps the order of the specs, so a test can hand over messages out of date order and see whether
// the model sorts them. All get the default author u2 and the name Dana.
QList<Message> msgs(const QStringList &specs)
{
    QList<Message> list;
    for (const QString &spec : specs)
        list.append(msg(spec));
    return list;
}

QStringList ids(const QList<Message> &messages)
{
    QStringList list;
    for (const Message &m : messages)
        list.append(m.id);
    return list;
}

// Holds calls back until the test opens them, first come first opened.
class HeldCalls
{
public:
    // Each call gets its own gate, so one opening releases one caller. The count goes up before
    // the coroutine suspends; a test waits for it to learn that the call has really arrived before
    // it changes anything around it.
    QCoro::Task<> pass()
    {
        auto gate = std::make_shared<TestGate>();
        m_gates.push_back(gate);
        ++waiting;
        co_await gate->wait();
    }
    void open()
    {
        // QVERIFY in a helper returns from this function alone; the failure is recorded, but the
        // test that called it runs on.
        QVERIFY(!m_gates.empty());
        // The copy keeps the gate alive after it leaves the queue. Queue and count are settled
        // before the gate opens, so code that runs on from the opening already sees this call
        // gone.
        const std::shared_ptr<TestGate> gate = m_gates.front();
        m_gates.pop_front();
        --waiting;
        gate->open();
    }
    int waiting = 0;

private:
    std::deque<std::shared_ptr<TestGate>> m_gates;
};

// One connection of the scripted stream: its events, then how it ends.
struct Connection
{
    QList<QPair<QString, QString>> events;
    // Reconnect makes the scripted listen return true, Ended makes it return false, and Fails
    // makes it throw a server error once the events are delivered.
    enum End { Reconnect, Ended, Fails } end = Ended;
};

// Scripted backend calls of one thread, recording what the model asked for.
struct Backend
{
    QStringList reads;   // "<thread>|<after>"
    QStringList tokens;  // the token of every read
    // Asked when the reply is made, not when the call starts, so a test may swap it between loads
    // or while a read is held. The default is a read with nothing in it.
    std::function<Read(QString thread, QString after)> reply = [](QString, QString) { return Read{}; };
    std::deque<Connection> connections;
    int connects = 0;
    QList<qint64> sleeps;
    ManualClock clock;
    // Looked at when a call arrives. Setting it back to null lets later calls through but does not
    // free those already held; they still need open().
    HeldCalls *gate = nullptr; // reads, posts and deletes wait here when set
    // Reads take it as well. Whichever call gets that far first uses it up, so with several calls
    // held the order of opening decides which one fails.
    std::optional<QString> failWith; // the next post, delete, report or block fails so
    QStringList posted;
    QStringList removed;
    QList<QJsonObject> reports;
    QStringList blocked;

    // The exchange empties failWith before the throw, so one setting fails one call and a retry
    // goes through. Callers await this after the gate, which lets a test choose the outcome while
    // the call is still held.
    QCoro::Task<> maybeFail()
    {
        if (failWith)
            throw NativeCaptureError::server(*std::exchange(failWith, std::nullopt));
        co_return;
    }

    // The calls below capture this Backend and the model gets a pointer to its clock, so the
    // Backend must stay in place and outlive the model. The tests declare it first, since locals
    // are destroyed in reverse order.
    DiscussionThreadModel::Dependencies deps(AccountSession *account)
    {
        DiscussionThreadModel::Dependencies d;
        d.account = account;
        d.clock = &clock;
        d.applicationActive = [] { return true; };
        auto &s = d.services;
        // Thread and cursor are taken by value because the coroutine suspends: a reference to the
        // caller's string could dangle by the time the reply is made. The captured this lives in
        // the closure itself, so the stored function must outlive the call too.
        s.read = [this](const DiscussionsClient &client, QString thread, QString, QString after) -> QCoro::Task<Read> {
            // Recorded before any waiting, so a read that is held or fails still counts as asked
            // for.
            reads.append(thread + QLatin1Char('|') + after);
            // The token the client's read would go with.
            const auto tokenOf = [](QString token) -> QCoro::Task<QString> { co_return token; };
            // The callback hands back the token it is given, which makes it visible without a
            // request. It is a named local so that its closure lives in this coroutine's frame
            // across the await.
            tokens.append(co_await client.withStoredToken(tokenOf));
            if (gate)
                co_await gate->pass();
            // Tested after the gate, so a failure set while the read is held still reaches it.
            if (failWith)
                throw NativeCaptureError::server(*std::exchange(failWith, std::nullopt));
            co_return reply(thread, after);
        };
        s.post = [this](const DiscussionsClient &, QString thread, QString, QString body) -> QCoro::Task<Message> {
            posted.append(thread + QLatin1Char('|') + body);
            if (gate)
                co_await gate->pass();
            co_await maybeFail();
            // The number is the count of posts so far: the first is saved as "saved-1". The fixed
            // date, 10:00, lies before the 11:00 and 12:00 messages of the sending test, so a
            // saved copy that is sorted by date must move to the front.
            Message saved = msg(QStringLiteral("saved-%1@2025-03-04T10:00:00Z").arg(posted.size()), QStringLiteral("me"));
            saved.mine = true;
            saved.body = body;
            co_return saved;
        };
        s.remove = [this](const DiscussionsClient &, QString thread, QString, QString id) -> QCoro::Task<> {
            removed.append(thread + QLatin1Char('|') + id);
            if (gate)
                co_await gate->pass();
            co_await maybeFail();
        };
        // Plays one scripted connection per call, from the front of the queue.
        s.listen = [this](const DiscussionsClient &, QString, QString, TovrinNativeCaptureAPI::LiveEventHandler onEvent,
                          QPointer<NativeCancellation> cancellation) -> QCoro::Task<bool> {
            ++connects;
            // The cancelled check comes before the await because a signal sent earlier would not
            // come again, and the wait would then hang. Both ways lead to the cancelled error, so
            // this stream does not look like one that merely ended.
            if (connections.empty()) {
                // Nothing more scripted: a quiet stream until the loop ends it.
                if (cancellation && !cancellation->isCancelled())
                    co_await qCoro(cancellation.data(), &NativeCancellation::cancelled);
                throw NativeURLError(NativeURLError::cancelled);
            }
            // Copied out because pop_front destroys the queue's element, while the events are
            // still being walked across suspensions.
            const Connection connection = connections.front();
            connections.pop_front();
            // Each event is awaited before the next goes out, so the reads an event causes come in
            // script order and the tests can compare the whole list of reads.
            for (const auto &[type, id] : connection.events)
                co_await onEvent(type, id);
            if (connection.end == Connection::Fails)
                throw NativeCaptureError::server(QStringLiteral("Live updates are unavailable."));
            co_return connection.end == Connection::Reconnect;
        };
        s.report = [this](const DiscussionsClient &, QJsonObject body) -> QCoro::Task<> {
            // Recorded before the failure check, so a refused report counts as a request too; the
            // block call below works the same way.
            reports.append(body);
            co_await maybeFail();
        };
        s.block = [this](const DiscussionsClient &, QString userId, QString) -> QCoro::Task<> {
            blocked.append(userId);
            co_await maybeFail();
        };
        // The waits pass at once, moving the test's clock.
        s.sleep = [this](qint64 ms, QPointer<NativeCancellation>) -> QCoro::Task<> {
            // The duration asked for is kept and added to the manual clock, so minutes of back-off
            // take no real time and both the single waits and their sum can be checked.
            sleeps.append(ms);
            clock.advance(ms);
            co_return;
        };
        return d;
    }
};

} // namespace

// Each test builds its own Backend and model; what they share is the signed-in account. The _data
// functions feed the table-driven tests of the same name.
class TestDiscussionThread : public QObject
{
    Q_OBJECT

    FakeAccount account;

private slots:
    void initTestCase()
    {
        // The user id "me" is what a pending message must carry as its author, and "token-1" is
        // what a signed-in read must go out with.
        account.signIn(QStringLiteral("me"), QStringLiteral("token-1"), QStringLiteral("me@example.com"));
    }

    // ---- Rules ------------------------------------------------------------------------------

    void merge_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("incoming");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<QStringList>("expected");

        // The incoming b moves from 09:10 to 08:59 and so goes ahead of a at 09:00, with c at
        // 09:05 after it. The pending p1 and p2 keep their own order at the end, although their
        // dates, 08:00 and 07:00, are the earliest.
        QTest::newRow("incremental adds in date order, incoming wins, pending last")
            << QStringList{"a@2025-03-04T09:00:00Z", "!p1@2025-03-04T08:00:00Z", "b@2025-03-04T09:10:00Z", "!p2@2025-03-04T07:00:00Z"}
            << QStringList{"c@2025-03-04T09:05:00.250Z", "b@2025-03-04T08:59:00Z"} << false
            << QStringList{"b", "a", "c", "p1", "p2"};
        // The newest incoming date is 10:00. The message at 11:00 stays, as the read may not have
        // seen it yet; the one at exactly 10:00 goes, because the test is strictly later. The
        // pending one stays whatever its date.
        QTest::newRow("replacing keeps only confirmed messages later than the newest incoming")
            << QStringList{"gone@2025-03-04T09:00:00Z", "later@2025-03-04T11:00:00Z", "same@2025-03-04T10:00:00Z", "!p@2025-01-01T00:00:00Z"}
            << QStringList{"x@2025-03-04T10:00:00Z", "y@2025-03-04T08:00:00Z"} << true
            << QStringList{"y", "x", "later", "p"};
        // "yesterday" gives no instant to compare with, so nothing confirmed can count as later
        // and a is dropped. The pending message stays even with an empty date.
        QTest::newRow("replacing with no datable incoming keeps no confirmed message")
            << QStringList{"a@2025-03-04T11:00:00Z", "!p@"} << QStringList{"x@yesterday"} << true << QStringList{"x", "p"};
        QTest::newRow("replacing with an empty read empties the confirmed list")
            << QStringList{"a@2025-03-04T11:00:00Z"} << QStringList{} << true << QStringList{};
        // t1 and t2 are the same instant, so their date texts decide: "." sorts before "Z", which
        // puts "09:00:00.000Z" ahead of "09:00:00Z". The offset +00:00 reads as well as Z does.
        QTest::newRow("unreadable dates first, equal instants by their text")
            << QStringList{} << QStringList{"t2@2025-03-04T09:00:00.000Z", "none@not a date", "t1@2025-03-04T09:00:00Z", "early@2025-03-04T08:00:00+00:00"}
            << false << QStringList{"none", "early", "t2", "t1"};
        // Read as a time, local would be the later one, at 09:00 against 08:00; it comes first
        // because unreadable dates sort ahead of readable ones.
        QTest::newRow("a date without a zone does not read")
            << QStringList{"zoned@2025-03-04T08:00:00Z"} << QStringList{"local@2025-03-04T09:00:00"} << false
            << QStringList{"local", "zoned"};
        // The duplicate is inside the current list. The row checks that one copy is left, not
        // which one.
        QTest::newRow("one message per id")
            << QStringList{"a@2025-03-04T09:00:00Z", "a@2025-03-04T10:00:00Z"} << QStringList{} << false << QStringList{"a"};
    }

    void merge()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, incoming);
        QFETCH(bool, replacing);
        QFETCH(QStringList, expected);
        // The ids alone would pass if a stale copy sat at the right place, so the dates are
        // compared below as well.
        const QList<Message> merged = DiscussionThread::merging(msgs(current), msgs(incoming), replacing);
        QCOMPARE(ids(merged), expected);
        // The incoming copy is the one kept.
        for (const Message &m : merged) {
            for (const Message &in : msgs(incoming)) {
                if (in.id == m.id)
                    QCOMPARE(m.createdAt, in.createdAt);
            }
        }
    }

    void cursor_data()
    {
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("expected");

        QTest::newRow("an empty read keeps the cursor") << QStringList{} << "2025-03-04T09:00:00Z" << "2025-03-04T09:00:00Z";
        // The newest is the middle one, so neither the first nor the last message can simply be
        // taken. The cursor is the server's own text, ".5Z" included, not a date formatted again.
        QTest::newRow("the newest later message moves it")
            << QStringList{"a@2025-03-04T09:30:00Z", "b@2025-03-04T10:00:00.5Z", "c@2025-03-04T09:45:00Z"}
            << "2025-03-04T09:00:00Z" << "2025-03-04T10:00:00.5Z";
        QTest::newRow("never backwards") << QStringList{"a@2025-03-04T08:00:00Z"} << "2025-03-04T09:00:00Z" << "2025-03-04T09:00:00Z";
        // Only a strictly later date replaces the cursor; ".000Z" is the same instant written
        // differently, so the old text stays.
        QTest::newRow("an equal date keeps the cursor text")
            << QStringList{"a@2025-03-04T09:00:00.000Z"} << "2025-03-04T09:00:00Z" << "2025-03-04T09:00:00Z";
        QTest::newRow("an empty cursor is the distant past") << QStringList{"a@2025-03-04T08:00:00Z"} << "" << "2025-03-04T08:00:00Z";
        QTest::newRow("an unreadable cursor is the distant past") << QStringList{"a@2025-03-04T08:00:00Z"} << "soon" << "2025-03-04T08:00:00Z";
        // The same strict comparison among the messages themselves: b equals a, so a's text is
        // kept.
        QTest::newRow("the first of equal dates")
            << QStringList{"a@2025-03-04T08:00:00Z", "b@2025-03-04T08:00:00.000Z"} << "" << "2025-03-04T08:00:00Z";
        QTest::newRow("messages without a date never become the cursor")
            << QStringList{"a@later", "b@"} << "2025-03-04T09:00:00Z" << "2025-03-04T09:00:00Z";
    }

    void cursor()
    {
        QFETCH(QStringList, read);
        QFETCH(QString, cursor);
        QFETCH(QString, expected);
        QCOMPARE(DiscussionThread::cursor(msgs(read), cursor), expected);
    }

    void safetyActionsAndReportBody()
    {
        // The three copies below differ from this message in one property each, so each refusal
        // has a single cause: one's own message, a pending one, or one with no author id.
        Message other = msg("m@2025-03-04T09:00:00Z");
        QVERIFY(DiscussionSafetyMenu::isOffered(other));
        Message mine = other;
        mine.mine = true;
        Message pending = other;
        pending.pending = true;
        Message anonymous = other;
        anonymous.authorUserId.clear();
        QVERIFY(!DiscussionSafetyMenu::isOffered(mine));
        QVERIFY(!DiscussionSafetyMenu::isOffered(pending));
        QVERIFY(!DiscussionSafetyMenu::isOffered(anonymous));
        other.authorName = "Priya";
        using Entry = DiscussionSafetyMenu::Entry;
        // The order is part of the rule, and the block title is built from the author's name.
        QCOMPARE(DiscussionSafetyMenu::entries(other),
                 (QList<Entry>{{"Report", "flag", DiscussionSafetyAction::Kind::Report},
                               {"Block Priya", "hand.raised", DiscussionSafetyAction::Kind::Block}}));
        QVERIFY(DiscussionSafetyMenu::entries(pending).isEmpty());
        // The same entries as variant maps, keyed by name; index 1 is the block entry.
        QCOMPARE(DiscussionSafetyMenu::entryMaps(other).value(1).toMap().value("title"), QVariant("Block Priya"));

        // The surface decides the key of the thread id: "session" gives sessionId, "project" gives
        // projectId. The other key is left out.
        QCOMPARE(DiscussionThread::reportBody("session", "s1", "o1", "m1", "spam"),
                 (QJsonObject{{"surface", "session"}, {"sessionId", "s1"}, {"ownerUserId", "o1"}, {"messageId", "m1"}, {"reason", "spam"}}));
        // An empty owner is still sent, as an empty string, rather than dropped.
        QCOMPARE(DiscussionThread::reportBody("project", "p1", "", "m1", "other"),
                 (QJsonObject{{"surface", "project"}, {"projectId", "p1"}, {"ownerUserId", ""}, {"messageId", "m1"}, {"reason", "other"}}));
        QStringList reasons;
        for (const auto &r : DiscussionThread::reportReasons())
            reasons.append(r.id + '=' + r.title);
        QCOMPARE(reasons, (QStringList{"harassment=Harassment or bullying", "hate=Hate speech", "sexual=Sexual content",
                                       "violence=Violence or threats", "spam=Spam", "other=Something else"}));
        // A UUID in capitals without braces after the prefix. The anchors at both ends make a
        // stray brace or a lower-case letter fail.
        QVERIFY(QRegularExpression("^pending-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(DiscussionThread::pendingId()).hasMatch());
    }

    // ---- The live loop ------------------------------------------------------------------------

    // First "ready" incremental, later ones full; "reconnect" at once and uncounted; an ended or
    // failed stream waits min(failures, 12) rounds of 5 s, each with an incremental read;
    // "deleted" removes without a request; a "ready" resets the failures.
    void liveLoopFollowsTheStream()
    {
        Backend backend;
        // A full read returns two messages and an incremental one none, so the cursor stays at
        // m2's date for the whole run.
        backend.reply = [](QString, QString after) {
            Read read;
            read.messages = after.isEmpty() ? msgs({"m1@2025-03-04T09:00:00Z", "m2@2025-03-04T09:05:00Z"}) : QList<Message>{};
            return read;
        };
        const QString c = QStringLiteral("2025-03-04T09:05:00Z");
        // The four connections cost 1, 0, 1 and 2 rounds of waiting: the second asks to reconnect,
        // and the third has a "ready" that resets the count before it fails, so the fourth is the
        // second failure in a row.
        backend.connections = {
            {{{"ready", ""}}, Connection::Ended},
            {{{"ready", ""}, {"changed", "m9"}, {"unknown", ""}}, Connection::Reconnect},
            {{{"ready", ""}, {"deleted", "m1"}, {"deleted", "nope"}, {"ping", ""}}, Connection::Fails},
            {{}, Connection::Ended},
        };
        SessionDiscussionViewModel model(backend.deps(&account));
        QSignalSpy backingOff(&model, &DiscussionThreadModel::backingOff);
        model.setSessionId("s1");
        model.setActive(true);
        // A fifth connect means the four scripted ones and their waiting rounds are over, so the
        // lists below are complete.
        QTRY_COMPARE(backend.connects, 5); // the fifth stays open
        QVERIFY(model.isLive());
        QCOMPARE(backend.reads, (QStringList{"s1|",     // the run's full read
                                             "s1|" + c, // first "ready": only what is new
                                             "s1|" + c, // the round after the ended stream
                                             "s1|",     // second "ready": in full
                                             "s1|" + c, // "changed"
                                             "s1|",     // third "ready"
                                             "s1|" + c, // "ping"
                                             "s1|" + c, // one round after the failure ("ready" reset the count)
                                             "s1|" + c, "s1|" + c})); // two rounds after the next
        // m1 was deleted after the last full read, and the incremental reads that follow bring
        // nothing, so it stays away.
        QCOMPARE(ids(model.messageList()), QStringList{"m2"});
        QCOMPARE(backend.sleeps, (QList<qint64>{5000, 5000, 5000, 5000}));
        // One signal per back-off and not per round: 1, 1 and 2 rounds, four sleeps in all.
        QCOMPARE(backingOff.size(), 3);
        QCOMPARE(backingOff.at(2).at(0).toInt(), 2);
        QCOMPARE(backend.clock.monotonicMs(), 20000);
        QVERIFY(model.status().isEmpty()); // a failed stream is never shown
    }

    void backOffGrowsToTwelveRounds()
    {
        Backend backend;
        // None of these sends "ready", so the failures add up across both kinds of ending, a clean
        // end and an error.
        for (int i = 0; i < 13; ++i)
            backend.connections.push_back({{}, i % 2 ? Connection::Fails : Connection::Ended});
        SessionDiscussionViewModel model(backend.deps(&account));
        QSignalSpy backingOff(&model, &DiscussionThreadModel::backingOff);
        model.setSessionId("s1");
        model.setActive(true);
        QTRY_COMPARE(backend.connects, 14);
        QList<int> rounds;
        for (const auto &args : backingOff)
            rounds.append(args.at(0).toInt());
        QCOMPARE(rounds, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}));
        // The rounds 1 to 12 add up to 78, and the thirteenth back-off is held at 12, which makes
        // 90 waits. Each has its read, and the run's first full read comes on top.
        QCOMPARE(backend.sleeps.size(), 78 + 12);
        QCOMPARE(backend.reads.size(), 1 + 78 + 12);
    }

    // The stream runs only while the tab shows and the application is active; coming back starts
    // a new run with a full read and keeps what is shown.
    void liveOnlyWhileShownAndActive()
    {
        Backend backend;
        backend.reply = [](QString, QString after) {
            Read read;
            if (after.isEmpty())
                read.messages = msgs({"m1@2025-03-04T09:00:00Z"});
            return read;
        };
        SessionDiscussionViewModel model(backend.deps(&account));
        model.setSessionId("s1");
        // Gives a run that was wrongly started the chance to show itself; without it the checks
        // below could pass merely because nothing had run yet.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(!model.isLive());
        QCOMPARE(backend.reads.size(), 0);

        model.setActive(true);
        QTRY_COMPARE(backend.connects, 1);
        QCOMPARE(ids(model.messageList()), QStringList{"m1"});

        model.setApplicationActive(false);
        QTRY_VERIFY(!model.isLive());
        // Stopping the stream must not empty the list.
        QCOMPARE(ids(model.messageList()), QStringList{"m1"});
        model.setApplicationActive(true);
        QTRY_COMPARE(backend.connects, 2);
        // Both cursors are empty: the second run reads in full although the model already has a
        // date to go on from.
        QCOMPARE(backend.reads, (QStringList{"s1|", "s1|"}));
        QVERIFY(!model.isLoading());

        model.setActive(false);
        QTRY_VERIFY(!model.isLive());
    }

    // ---- Loading ------------------------------------------------------------------------------

    void loadingRules()
    {
        Backend backend;
        // An account that is never signed in, so the reads of this model carry no token.
        FakeAccount signedOut;
        ProjectDiscussionViewModel model(backend.deps(&signedOut), nullptr);
        model.setProjectId("p1");
        // Loading holds from the choice of the thread, before any read has been asked for.
        QVERIFY(model.isLoading());
        QVERIFY(model.canPost());

        // An empty cursor replaces, even for an incremental load; requests go out without a token.
        backend.reply = [](QString, QString) {
            Read read;
            read.messages = msgs({"m1@2025-03-04T09:00:00Z"});
            read.people = QList<NativeDiscussionPerson>{{"u2", "Dana", {}}};
            read.meetings = QList<NativeDiscussionMeeting>{{"s1", "Kick-off", ""}};
            read.canPost = false;
            return read;
        };
        waitTask(model.load(false));
        QCOMPARE(backend.reads.last(), QStringLiteral("p1|"));
        QCOMPARE(backend.tokens.last(), QString());
        QCOMPARE(model.cursor(), QStringLiteral("2025-03-04T09:00:00Z"));
        QVERIFY(!model.isLoading());
        QVERIFY(!model.canPost());
        QCOMPARE(model.peopleList().size(), 1);
        QCOMPARE(model.meetingList().size(), 1);

        // Absent people, meetings and canPost keep their values.
        backend.reply = [](QString, QString) { return Read{msgs({"m2@2025-03-04T09:01:00Z"}), {}, {}, {}}; };
        // The first load moved the cursor to m1's date, so this read is a real incremental one and
        // m2 is added to m1 instead of replacing it.
        waitTask(model.load(false));
        QCOMPARE(backend.reads.last(), QStringLiteral("p1|2025-03-04T09:00:00Z"));
        QCOMPARE(ids(model.messageList()), (QStringList{"m1", "m2"}));
        QCOMPARE(model.peopleList().size(), 1);
        QCOMPARE(model.meetingList().size(), 1);
        QVERIFY(!model.canPost());

        // A read-only thread sends nothing.
        model.setDraft("hello");
        // The draft must survive, since nothing took the text over.
        waitTask(model.sendDraft());
        QVERIFY(backend.posted.isEmpty());
        QCOMPARE(model.draft(), QStringLiteral("hello"));

        // A failed read while messages are shown stays silent.
        backend.failWith = QStringLiteral("The discussion could not load.");
        waitTask(model.load(false));
        QVERIFY(model.status().isEmpty());
        QCOMPARE(model.messageList().size(), 2);

        // Before anything is shown it is the error line.
        ProjectDiscussionViewModel empty(backend.deps(&account), nullptr);
        // This model uses the signed-in account, so its read must carry that account's token.
        empty.setProjectId("p2");
        backend.failWith = QStringLiteral("The discussion could not load.");
        waitTask(empty.load(true));
        QCOMPARE(empty.status(), QStringLiteral("The discussion could not load."));
        QVERIFY(!empty.isLoading());
        QCOMPARE(backend.tokens.last(), QStringLiteral("token-1"));
        waitTask(empty.load(false)); // the next good read clears its own error
        QVERIFY(empty.status().isEmpty());
    }

    // ---- Sending and deleting -------------------------------------------------------------------

    void sendingShowsAtOnceAndStaysLast()
    {
        Backend backend;
        HeldCalls gate;
        SessionDiscussionViewModel model(backend.deps(&account));
        model.setSessionId("s1");
        backend.reply = [](QString, QString) { return Read{msgs({"m1@2025-03-04T11:00:00Z"}), {}, {}, {}}; };
        waitTask(model.load(true));

        // Set after the first load, which would otherwise be held as well.
        backend.gate = &gate;
        model.setDraft("  @Dana hi there\n ");
        // Maps the name shown to a kind and an id. "Kick-off" is picked but does not occur in the
        // draft, so it must leave no trace in the body.
        model.setDraftMentions({{"Dana", "user:u2"}, {"Kick-off", "meeting:s9"}});
        model.send();
        QVERIFY(model.isSending());
        QTRY_COMPARE(gate.waiting, 1);
        // The post is held at this point, so this is the state a user sees while the message is on
        // its way.
        const Message pending = model.messageList().last();
        QVERIFY(pending.pending && pending.mine);
        QVERIFY(pending.id.startsWith("pending-"));
        // The prefix "pending-" has eight characters; what follows must already be in capitals.
        QCOMPARE(pending.id.mid(8), pending.id.mid(8).toUpper());
        QCOMPARE(pending.authorUserId, QStringLiteral("me"));
        // The blanks around the draft are trimmed and "@Dana" becomes the mention markup with her
        // id.
        QCOMPARE(pending.body, QStringLiteral("@[Dana](user:u2) hi there"));
        QCOMPARE(pending.createdAt, backend.clock.now().toString(Qt::ISODate));
        QCOMPARE(pending.people, (QList<NativeDiscussionMention>{{"u2", "Dana"}}));
        QVERIFY(pending.mentions.isEmpty()); // the session thread mentions no meetings
        QVERIFY(model.draft().isEmpty() && model.draftMentions().isEmpty());

        // A second send waits for the first; a load meanwhile keeps the pending message last.
        model.setDraft("second");
        // The refused send must leave "second" in the composer, as the last line of this test
        // checks.
        waitTask(model.sendDraft());
        QCOMPARE(backend.posted.size(), 1);
        // Lets the next load through while the post stays held.
        backend.gate = nullptr;
        backend.reply = [](QString, QString) { return Read{msgs({"m2@2025-03-04T12:00:00Z"}), {}, {}, {}}; };
        waitTask(model.load(false));
        QCOMPARE(ids(model.messageList()), (QStringList{"m1", "m2", pending.id}));

        // The saved copy takes its place in date order.
        gate.open();
        // Saved at 10:00, the message goes ahead of m1 at 11:00 and m2 at 12:00, and the pending
        // entry is gone.
        QTRY_VERIFY(!model.isSending());
        QCOMPARE(ids(model.messageList()), (QStringList{"saved-1", "m1", "m2"}));
        QCOMPARE(backend.posted, QStringList{"s1|@[Dana](user:u2) hi there"});
        QCOMPARE(model.draft(), QStringLiteral("second"));
    }

    void failedSendRestoresOnlyIntoAnEmptyComposer()
    {
        Backend backend;
        SessionDiscussionViewModel model(backend.deps(&account));
        model.setSessionId("s1");
        backend.failWith = QStringLiteral("Your message was not sent.");
        model.setDraft("hello @Dana");
        model.setDraftMentions({{"Dana", "user:u2"}});
        waitTask(model.sendDraft());
        // The pending message is taken out again on failure; its text goes back to the composer
        // together with the picked mentions.
        QVERIFY(model.messageList().isEmpty());
        QCOMPARE(model.draft(), QStringLiteral("hello @Dana"));
        QCOMPARE(model.draftMentions().value("Dana"), QStringLiteral("user:u2"));
        QCOMPARE(model.status(), QStringLiteral("Your message was not sent."));
        QVERIFY(!model.isSending());

        HeldCalls gate;
        backend.gate = &gate;
        backend.failWith = QStringLiteral("Your message was not sent.");
        // Sends the draft that the failure above put back.
        model.send();
        QTRY_COMPARE(gate.waiting, 1);
        // Typed while the post is held, so the composer is not empty when the failure arrives and
        // the old text must not overwrite the new.
        model.setDraft("typed meanwhile");
        gate.open();
        QTRY_VERIFY(!model.isSending());
        QCOMPARE(model.draft(), QStringLiteral("typed meanwhile"));
        QVERIFY(model.messageList().isEmpty());

        // Only blanks: nothing is sent.
        backend.gate = nullptr;
        model.setDraft(" \n\t ");
        waitTask(model.sendDraft());
        // The two are the failed sends above; the blank draft added none.
        QCOMPARE(backend.posted.size(), 2);
    }

    void deleting()
    {
        Backend backend;
        SessionDiscussionViewModel model(backend.deps(&account));
        model.setSessionId("s1");
        backend.reply = [](QString, QString) { return Read{msgs({"m1@2025-03-04T11:00:00Z", "m2@2025-03-04T11:01:00Z"}), {}, {}, {}}; };
        waitTask(model.load(true));
        backend.failWith = QStringLiteral("Only the author or the owner can delete this message.");
        // A refused delete leaves the message in place and puts the reason on the status line.
        waitTask(model.deleteById("m1"));
        QCOMPARE(model.status(), QStringLiteral("Only the author or the owner can delete this message."));
        QCOMPARE(model.messageList().size(), 2);
        // A refresh the stream starts meanwhile leaves the refusal shown.
        waitTask(model.load(false));
        QCOMPARE(model.status(), QStringLiteral("Only the author or the owner can delete this message."));
        // A retry that succeeds removes the message and clears the refusal of the first attempt.
        waitTask(model.deleteById("m1"));
        QCOMPARE(ids(model.messageList()), QStringList{"m2"});
        QVERIFY(model.status().isEmpty());
        QCOMPARE(backend.removed, (QStringList{"s1|m1", "s1|m1"}));
    }

    // ---- Report and block -------------------------------------------------------------------------

    void reportAndBlock()
    {
        Backend backend;
        ProjectDiscussionViewModel model(backend.deps(&account), nullptr);
        model.setProjectId("p1");
        model.setOwnerUserId("owner");
        backend.reply = [](QString, QString) {
            // a1 and a2 are by u2 and b1 by u3, which lets the test tell apart hiding one message
            // and hiding everything by one author.
            QList<Message> list = msgs({"a1@2025-03-04T09:00:00Z", "a2@2025-03-04T09:01:00Z", "b1@2025-03-04T09:02:00Z"});
            list[2].authorUserId = "u3";
            Message mine = msg("me1@2025-03-04T09:03:00Z", "u2");
            mine.mine = true; // an own message by the same author id stays
            list.append(mine);
            return Read{list, {}, {}, {}};
        };
        waitTask(model.load(true));
        QVERIFY(model.canReport("a1"));
        QVERIFY(!model.canReport("me1"));

        // A failed report hides nothing and gives no notice, so the user can try again.
        backend.failWith = QStringLiteral("The report was not sent.");
        waitTask(model.reportMessage("a1", "spam"));
        QCOMPARE(model.status(), QStringLiteral("The report was not sent."));
        QCOMPARE(model.messageList().size(), 4);
        QVERIFY(model.notice().isEmpty());

        waitTask(model.reportMessage("a1", "spam"));
        QCOMPARE(backend.reports.last(), (QJsonObject{{"surface", "project"}, {"projectId", "p1"}, {"ownerUserId", "owner"},
                                                      {"messageId", "a1"}, {"reason", "spam"}}));
        // Reporting hides the reported message alone: a2 by the same author stays.
        QCOMPARE(ids(model.messageList()), (QStringList{"a2", "b1", "me1"}));
        QVERIFY(model.status().isEmpty());
        QCOMPARE(model.notice(), QStringLiteral("Reported"));
        model.dismissNotice();

        // Own messages offer nothing: no request.
        waitTask(model.reportMessage("me1", "spam"));
        waitTask(model.blockAuthor("me1"));
        // Two is the failed report plus the good one, so the attempt on the own message made no
        // request.
        QCOMPARE(backend.reports.size(), 2);
        QVERIFY(backend.blocked.isEmpty());

        backend.failWith = QStringLiteral("That person was not blocked.");
        waitTask(model.blockAuthor("a2"));
        QCOMPARE(model.status(), QStringLiteral("That person was not blocked."));
        QCOMPARE(model.messageList().size(), 3);
        // The action is given a message but blocks its author: a2 leads to u2, whose messages go,
        // while b1 by u3 and the own message stay.
        waitTask(model.blockAuthor("a2"));
        QCOMPARE(backend.blocked.last(), QStringLiteral("u2"));
        QCOMPARE(ids(model.messageList()), (QStringList{"b1", "me1"}));
        QCOMPARE(model.notice(), QStringLiteral("Dana is blocked"));
        QVERIFY(model.status().isEmpty());
    }

    // The open dialog holds the whole message it was opened for; answering it closes it and
    // acts on that message, and a switch of thread closes it.
    void openSafetyActionHoldsItsMessage()
    {
        using Kind = DiscussionSafetyAction::Kind;
        Backend backend;
        ProjectDiscussionViewModel model(backend.deps(&account), nullptr);
        model.setProjectId("p1");
        backend.reply = [](QString, QString) {
            QList<Message> list = msgs({"a1@2025-03-04T09:00:00Z", "a2@2025-03-04T09:01:00Z"});
            Message mine = msg("me1@2025-03-04T09:03:00Z");
            mine.mine = true;
            list.append(mine);
            return Read{list, {}, {}, {}};
        };
        waitTask(model.load(true));
        // A copy of the whole message, to compare with the one the dialog holds.
        const Message a1 = model.messageList().at(0);
        QSignalSpy changed(&model, &DiscussionThreadModel::safetyActionChanged);
        model.openSafetyAction(int(Kind::Report), "me1"); // not offered for one's own message
        model.openSafetyAction(7, "a1");                  // no such kind
        QVERIFY(!model.safetyAction());
        model.openSafetyAction(int(Kind::Report), "a1");
        QCOMPARE(model.safetyAction(), (DiscussionSafetyAction{Kind::Report, a1}));
        QVERIFY(model.reportOpen() && !model.blockOpen());
        model.openSafetyAction(int(Kind::Report), "a1");
        // One change in all: the two refused openings and the repeated one for the same message
        // gave no signal.
        QCOMPARE(changed.size(), 1);
        model.blockOpenAuthor(); // the report dialog is open, not the block one
        QVERIFY(model.reportOpen());
        // The dialog closes at once, while the request may still be on its way; hence the plain
        // check first and the waiting one after it.
        model.reportOpenMessage("spam");
        QVERIFY(!model.safetyAction());
        QTRY_COMPARE(backend.reports.size(), 1);
        QCOMPARE(backend.reports.last().value("messageId"), QJsonValue("a1"));

        model.openSafetyAction(int(Kind::Block), "a2");
        QVERIFY(model.blockOpen());
        QCOMPARE(model.safetyAuthorName(), model.messageList().at(0).authorName);
        // Dismissing closes the dialog and sends nothing.
        model.dismissSafetyAction();
        QVERIFY(!model.safetyAction());
        QVERIFY(backend.blocked.isEmpty());
        model.openSafetyAction(int(Kind::Block), "a2");
        model.blockOpenAuthor();
        QTRY_COMPARE(backend.blocked.size(), 1);

        model.openSafetyAction(int(Kind::Report), "me1");
        QVERIFY(!model.safetyAction());
        // The scripted read returns a1 and a2 again, so the first message is once more one that
        // offers the actions.
        waitTask(model.load(true));
        model.openSafetyAction(int(Kind::Report), model.messageList().at(0).id);
        QVERIFY(model.safetyAction());
        model.setProjectId("p2");
        QVERIFY(!model.safetyAction());
    }

    // ---- A switch of thread while operations run -----------------------------------------------

    // Replies that end after a switch to another thread change neither its messages nor its
    // status line nor its loading state; the sending flag is always reset.
    void repliesForAnEarlierThreadAreDropped()
    {
        Backend backend;
        HeldCalls gate;
        SessionDiscussionViewModel model(backend.deps(&account));
        model.setSessionId("s1");
        // The thread is part of the message id, so a reply that landed in the wrong thread would
        // show by its id.
        backend.reply = [](QString thread, QString) { return Read{msgs({thread + "-m@2025-03-04T09:00:00Z"}), {}, {}, {}}; };
        waitTask(model.load(true));
        model.setDraftMentions({{"Dana", "user:u2"}});

        backend.gate = &gate;
        // The order matters: the gate opens first come first, so the three openings below release
        // the read, then the send, then the delete.
        model.reload();                     // a read of s1
        model.setDraft("for s1");
        model.send();                       // a send in s1
        model.deleteMessage("s1-m");        // a delete in s1
        QTRY_COMPARE(gate.waiting, 3);

        model.setSessionId("s2");
        QVERIFY(model.messageList().isEmpty());
        // Nothing has been read for s2 yet, so it is loading; the late end of the s1 read must not
        // switch that off.
        QVERIFY(model.isLoading());
        QVERIFY(model.draftMentions().isEmpty()); // the session thread clears the picked mentions
        // Set while all three are held. The read is released first and uses the failure up, so the
        // send and the delete succeed.
        backend.failWith = QStringLiteral("The discussion could not load."); // the s1 read fails
        gate.open();
        gate.open(); // the send succeeds
        gate.open(); // the delete succeeds
        QTRY_VERIFY(!model.isSending());
        QTRY_COMPARE(backend.removed.size(), 1);
        // Lets whatever is still queued finish, so that the checks for no change are not made too
        // early.
        QCoreApplication::processEvents();
        QVERIFY(model.messageList().isEmpty());
        QVERIFY(model.status().isEmpty());
        QVERIFY(model.isLoading());

        // A failed send in the old thread says nothing in the new one either.
        model.setSessionId("s1");
        // The gate is still set, so this post is held until the thread has changed again.
        model.setDraft("again");
        backend.failWith = QStringLiteral("Your message was not sent.");
        model.send();
        QTRY_COMPARE(gate.waiting, 1);
        model.setSessionId("s3");
        gate.open();
        QTRY_VERIFY(!model.isSending());
        QVERIFY(model.status().isEmpty());
        QVERIFY(model.messageList().isEmpty());

        // The project thread keeps its picked mentions across a switch.
        ProjectDiscussionViewModel project(backend.deps(&account), nullptr);
        // The other model drops them on a switch, so this difference between the two threads is
        // intended.
        project.setProjectId("p1");
        project.setDraftMentions({{"Kick-off", "meeting:s9"}});
        project.setProjectId("p2");
        QCOMPARE(project.draftMentions().size(), 1);
    }
};

// Runs the tests with a QCoreApplication and no window system. The moc include that follows is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDiscussionThread)
#include "tst_discussionthread.moc"
