// One ask end to end against the local backend, with two accounts: the demo account mentions a
// teammate, creates the draft and sends it; the teammate sees it waiting on them and replies
// with a file; the demo account sees the answer and downloads the file. Also who may do what.
#include "design/NotificationCenter.h"
#include "LocalBackendFixture.h"
#include "projects/TeammateAskMembers.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectAskMention.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/FakeAccount.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// The three strings go into FakeAccount::signIn in the order id, token, email; all of them are
// QString, so a swap would still compile.
struct Person
{
    QString id;
    QString token;
    QString email;
};

// With no email the fixture picks the account, which these tests use as the demo account; another
// email picks that person.
Person signedIn(LocalBackendFixture &backend, const QString &email = {})
{
    const LocalBackendUser user = backend.user(email);
    return {user.id, user.accessToken, user.email};
}

// Runs a task that is expected to fail and returns the text Tasks::messageFor makes of its
// exception. A task that succeeds gives "<no failure>", so the comparison at the caller fails with
// readable text. The result type is a template parameter because the calls tested this way return
// different things, and the result itself is dropped.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (...) {
        // The current exception can be read only inside the handler, so the text is made here.
        return Tasks::messageFor(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestTeammateAsksE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database("/rest/v1/")};
    // Shared with the whole process through Clock::setShared, which gets a plain pointer to this
    // member; cleanupTestCase takes it back before the test object goes away.
    ManualClock clock;
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    Person demo;
    Person priya;

    // Each person gets a store of their own, so one does not see the other's change until it loads
    // again. Both stores post to the shared notification center, which is where the draft-sent
    // signal is watched.
    std::unique_ptr<ProjectAsksStore> storeFor(FakeAccount &account)
    {
        return std::make_unique<ProjectAsksStore>(
            ProjectAsksStore::Dependencies{&account, &NotificationCenter::shared(), {}});
    }

    // Finds the launch project by its title in the account's cloud list. The row is returned by
    // value because the list store lives only as long as this call.
    ProjectRowData launchProject(FakeAccount &account)
    {
        ProjectCloudStore projects(&clock, defaults.get(), folders->path("ListCache"));
        projects.setAccount(&account);
        waitTask(projects.reload(account.accessToken, account.email, true));
        for (const ProjectRowData &row : projects.projects()) {
            if (row.title == QLatin1String("Product launch"))
                return row;
        }
        // QVERIFY can't be used in a function that returns a value, so a project that isn't found
        // comes back as a default row, which callers can detect through its cloud flag.
        return {};
    }

private slots:
    // The order matters: the backend must run before anyone signs in, and the temp folders must
    // exist before the defaults file is placed in them. A failed check here makes Qt Test skip the
    // test functions.
    void initTestCase()
    {
        QVERIFY(backend.start());
        clock.setNow(QDateTime::currentDateTimeUtc());
        Clock::setShared(&clock);
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        demo = signedIn(backend);
        priya = signedIn(backend, "priya@example.com");
        QVERIFY(!demo.token.isEmpty() && !priya.token.isEmpty());
    }
    void cleanupTestCase()
    {
        Clock::setShared(nullptr);
    }

    // Relies on the asks the backend starts with, and runs before askReplyAndAnswer adds one,
    // since Qt Test runs slots in the order they are declared.
    void demoAsksShowEveryState()
    {
        FakeAccount account;
        account.signIn(demo.id, demo.token, demo.email);
        const ProjectRowData launch = launchProject(account);
        QVERIFY(launch.cloud);
        auto store = storeFor(account);
        waitTask(store->load(launch, demo.token));
        // A set drops repeats, so a size of 4 means four different tones occur, however many asks
        // there are.
        QSet<int> tones;
        for (const ProjectAsk &ask : store->asks(launch.id))
            tones.insert(int(ask.statusFor(demo.id).tone));
        QCOMPARE(tones.size(), 4);
        const QList<ProjectAsk> pinned = store->pinned(launch);
        QCOMPARE(pinned.size(), 1);
        QVERIFY(pinned.first().result && !pinned.first().result->files.isEmpty() && !pinned.first().result->links.isEmpty());
        // Its file downloads for a member.
        const QString copy = waitTask(ProjectAskAPI::download(pinned.first().result->files.first(), demo.token));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
    }

    // One long story in which later steps use the draft's id and the state left by earlier ones,
    // so the steps can't be reordered.
    void askReplyAndAnswer()
    {
        FakeAccount me;
        me.signIn(demo.id, demo.token, demo.email);
        const ProjectRowData launch = launchProject(me);
        QVERIFY(launch.cloud);

        // The mention names one teammate; the ask is created as a draft, then sent.
        const QList<ProjectAskMember> members = TeammateAskMembers::askable(launch, me);
        const ProjectAskMention mention = ProjectAskMention::find("@Priya, can you share the launch slides?", members);
        QCOMPARE(int(mention.kind), int(ProjectAskMention::Kind::one));
        QCOMPARE(mention.member().email, "priya@example.com");
        auto mine = storeFor(me);
        const ProjectAsk draft = waitTask(mine->act(launch, demo.token,
                                                    ProjectAskAPI::createBody("@Priya, can you share the launch slides?",
                                                                              mention.member())));
        QVERIFY(draft.draft);
        // The mention is cut from the text and the rest starts with a capital: "@Priya, can you
        // share…" becomes "Can you share…".
        QCOMPARE(draft.request, "Can you share the launch slides?");
        QCOMPARE(draft.statusFor(demo.id).label, "Draft");

        // The spy must exist before the send, or the signal could pass unseen.
        QSignalSpy sent(&NotificationCenter::shared(), &NotificationCenter::tovrinAskDraftSent);
        std::optional<ProjectAsk> afterSend;
        // perform reports through a callback instead of a task, so the test polls for afterSend.
        // No failure callback is given; a failed send shows up as the wait running out.
        mine->perform(launch, {ProjectAskAPI::simpleBody("send", draft.id)}, this,
                      [&afterSend](const ProjectAsk &ask) { afterSend = ask; }, {});
        QTRY_VERIFY(afterSend);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().at(1).toString(), "Asked Priya Natarajan: Can you share the launch slides?");
        QCOMPARE(afterSend->statusFor(demo.id).label, "Waiting on Priya Natarajan");

        // The teammate sees it waiting on them; the requester may not answer it.
        FakeAccount teammate;
        teammate.signIn(priya.id, priya.token, priya.email);
        auto theirs = storeFor(teammate);
        waitTask(theirs->load(launch, priya.token));
        const auto waiting = theirs->ask(draft.id, launch);
        QVERIFY(waiting);
        QCOMPARE(waiting->statusFor(priya.id).label, "Needs you");
        // The same reply body is refused because the demo account asked the question and is not
        // the one who was asked.
        QCOMPARE(failureOf(mine->act(launch, demo.token, ProjectAskAPI::replyBody(draft.id, "x", "", {}))),
                 "Only the person asked can answer this ask.");

        // The reply with a file.
        const QString slides = folders->path("Launch slides.pdf");
        QFile out(slides);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4 slides");
        // Closing writes the buffered bytes to disk before the upload reads the file by its path.
        out.close();
        std::optional<ProjectAsk> answered;
        QString error;
        // The fields are the ask's id, the reply text, the links as one string, and the file
        // paths. The text ends in a question and one link is not a web link; both are checked in
        // the answer below.
        theirs->reply(launch, {draft.id, "Here they are. Do we need speaker notes?", "https://example.com/deck ftp://x", {slides}},
                      this, [&answered](const ProjectAsk &ask) { answered = ask; },
                      [&error](const QString &message) { error = message; });
        // Waits for either outcome, so a failed reply ends the wait early and the next comparison
        // prints its message.
        QTRY_VERIFY(answered || !error.isEmpty());
        QCOMPARE(error, QString());
        QCOMPARE(answered->statusFor(priya.id).label, "Replied");

        // The requester sees the answer and gets the file back.
        waitTask(mine->load(launch, demo.token));
        // The reply went through the teammate's store, so the demo account's store knows of it
        // only after the load above.
        const auto seen = mine->ask(draft.id, launch);
        QVERIFY(seen && seen->result);
        QCOMPARE(seen->statusFor(demo.id).label, "Replied");
        QCOMPARE(seen->result->links, QStringList{"https://example.com/deck"});
        // The closing question of the reply is split off as still open, and the answer then also
        // names who has the next move.
        QCOMPARE(seen->result->remainingQuestion, "Do we need speaker notes?");
        QVERIFY(seen->result->nextOwner);
        QCOMPARE(seen->result->files.size(), 1);
        QCOMPARE(seen->result->files.first().name, "Launch slides.pdf");
        // "%PDF-1.4" is 8 bytes, the space 1 and "slides" 6, which makes 15.
        QCOMPARE(seen->result->files.first().byteCount, 15);
        const QString copy = waitTask(ProjectAskAPI::download(seen->result->files.first(), demo.token));
        QFile back(copy);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("%PDF-1.4 slides"));

        // Pins are each member's own; a withdrawn ask leaves the lists.
        waitTask(mine->setPinned(true, *seen, launch, demo.token));
        // The ask pinned from the start plus this one.
        QCOMPARE(mine->pinned(launch).size(), 2);
        waitTask(theirs->load(launch, priya.token));
        // Checked after a fresh load, so her unpinned state comes from the backend and not from
        // rows loaded before the pin.
        QVERIFY(!theirs->ask(draft.id, launch)->pinned);
        waitTask(mine->act(launch, demo.token, ProjectAskAPI::simpleBody("withdraw", draft.id)));
        QVERIFY(!mine->ask(draft.id, launch));
        // The ask in hand dates from before the withdrawal, so the call can still be made and the
        // refusal comes back as a message.
        QCOMPARE(failureOf(mine->setPinned(false, *seen, launch, demo.token)),
                 "This ask was withdrawn or no longer exists.");
    }

    // Signs up a third account that belongs to no project and calls the API directly with its
    // token, without a store in between.
    void outsidersSeeNothing()
    {
        FakeAccount me;
        me.signIn(demo.id, demo.token, demo.email);
        const ProjectRowData launch = launchProject(me);
        const auto signup = backend.request("POST", "/auth/v1/signup",
                                            QJsonDocument(QJsonObject{{"email", "outsider@example.com"},
                                                                      {"password", "pass-outsider"}})
                                                .toJson(QJsonDocument::Compact),
                                            {{"apikey", backend.anonKey.toUtf8()}});
        const QString token = signup.json().value("access_token").toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(failureOf(ProjectAskAPI::list(launch, token)), "Only the project's members can see its asks.");
        ProjectAskFile file;
        // The path starts with a real project's id and is made up by hand, because the outsider
        // can't list any asks to take one from.
        file.path = launch.id + "/nothing";
        QCOMPARE(failureOf(ProjectAskAPI::download(file, token)), "This file is not available.");
    }
};

// No window is needed, but the waits need an event loop, which the core application provides.
QTEST_GUILESS_MAIN(TestTeammateAsksE2E)
#include "tst_teammateasks_e2e.moc"
