// The discussion threads against the real local backend with two accounts: a post by one reaches
// the other over the live stream, a delete by someone else is refused, report and block hide
// messages for the one who asked, a project viewer's thread is read-only, and a mentioned
// meeting opens from the session list.
#include "FakeAccount.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/DiscussionMentions.h"
#include "projects/ProjectDiscussionViewModel.h"
#include "chat/SessionDiscussionViewModel.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The tests share one running backend and its data, and Qt Test runs them in the order they are
// declared. What one test posts is still there for the next, so each uses its own message texts,
// and a change that would disturb later tests has to be undone, as reportAndBlock() does with its
// block.
class TestDiscussionEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database().variable("TOVRIN_LOCALBACKEND_PING_MS", "300")};
    // Every thread below is opened with this account's id as the owner, so demo has the owner's
    // rights and sam those of another participant.
    FakeAccount demo;
    FakeAccount sam;
    // Both ids stay empty until initTestCase() has looked them up by title and name in the
    // backend's data.
    QString syncId;
    QString projectId;

    // The model gets a pointer to the account, so the account must outlive it. The application
    // always counts as active, because this program has no window that could be in front.
    DiscussionThreadModel::Dependencies deps(FakeAccount &account)
    {
        DiscussionThreadModel::Dependencies d;
        d.account = &account;
        d.applicationActive = [] { return true; };
        return d;
    }

    // The owner is demo whichever account is reading. The model is activated last, when session
    // and owner are already known. It is returned without waiting, so a caller that depends on
    // loaded messages or a live stream must wait for isLoading() or isLive() itself.
    std::unique_ptr<SessionDiscussionViewModel> sessionThread(FakeAccount &account)
    {
        auto model = std::make_unique<SessionDiscussionViewModel>(deps(account));
        model->setSessionId(syncId);
        model->setOwnerUserId(demo.id);
        model->setActive(true);
        return model;
    }

    // Pending messages don't count, so true means the message is more than a local draft on its
    // way out. The body is compared whole, including any mention markup.
    static bool has(const DiscussionThreadModel &model, const QString &body)
    {
        for (const NativeDiscussionMessage &m : model.messageList()) {
            if (m.body == body && !m.pending)
                return true;
        }
        return false;
    }

    // Takes the first message with this body, pending or not, and returns an empty id when there
    // is none. The tests therefore check has() on the same thread first.
    static QString idOf(const DiscussionThreadModel &model, const QString &body)
    {
        for (const NativeDiscussionMessage &m : model.messageList()) {
            if (m.body == body)
                return m.id;
        }
        return {};
    }

    // Reads the table with the given account's own token, so the answer holds what that account
    // may see. A reply that isn't a JSON array gives an empty list, which initTestCase() then
    // notices as a missing id.
    QJsonArray rows(const QString &table, const FakeAccount &account)
    {
        const auto answer = backend.request("GET", "/rest/v1/" + table + "?select=*", {},
                                            {{"apikey", backend.anonKey.toUtf8()},
                                             {"Authorization", "Bearer " + account.accessToken.toUtf8()}});
        return QJsonDocument::fromJson(answer.body).array();
    }

private slots:
    // If anything in here fails, Qt Test runs none of the test functions, so they can rely on both
    // accounts and both ids.
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(demo);
        backend.signIn(sam, "sam@example.com");
        QVERIFY(!demo.id.isEmpty() && !sam.id.isEmpty());

        // A session keeps its title inside the "data" object, while a project's name further down
        // is a column of its own.
        for (const QJsonValue &row : rows("tovrin_sessions", demo)) {
            if (row.toObject().value("data").toObject().value("title").toString() == "Weekly product sync")
                syncId = row.toObject().value("id").toString();
        }
        for (const QJsonValue &row : rows("tovrin_projects", demo)) {
            if (row.toObject().value("name").toString() == "Website relaunch")
                projectId = row.toObject().value("id").toString();
        }
        QVERIFY(!syncId.isEmpty() && !projectId.isEmpty());
    }

    // The demo thread spans two days with a mention; both people can be mentioned.
    void demoThread()
    {
        // Read as Sam, so that demo's messages are someone else's and the flags checked below have
        // a definite answer.
        auto thread = sessionThread(sam);
        QTRY_VERIFY(!thread->isLoading());
        QVERIFY(thread->status().isEmpty());
        QVERIFY(thread->messageList().size() >= 5);
        const NativeDiscussionMessage &first = thread->messageList().first();
        const NativeDiscussionMessage &last = thread->messageList().last();
        // Only the calendar days are compared, and strictly, so this proves both that the oldest
        // message comes first and that the thread crosses a day.
        QVERIFY(NativeSessionRecord::date(first.createdAt)->date() < NativeSessionRecord::date(last.createdAt)->date());
        bool mentioned = false;
        for (const NativeDiscussionMessage &m : thread->messageList()) {
            // The whole list must match, so this finds messages that mention Sam and no other
            // person.
            if (m.people == QList<NativeDiscussionMention>{{sam.id, "Sam Rivera"}}) {
                mentioned = true;
                // Sam is neither the author nor the owner, and so may not delete the message.
                QVERIFY(!m.mine && !m.canDelete && m.authorUserId == demo.id);
                QCOMPARE(discussionBodyRuns(m).first().text, QStringLiteral("@Sam Rivera"));
            }
        }
        QVERIFY(mentioned);
        // The names are compared as a list, so their order counts as well.
        QStringList people;
        for (const NativeDiscussionPerson &p : thread->peopleList())
            people.append(p.name);
        QCOMPARE(people, (QStringList{"Demo User", "Sam Rivera"}));
    }

    void postReachesTheOtherOverTheStream()
    {
        auto mine = sessionThread(demo);
        auto theirs = sessionThread(sam);
        // Demo's stream must be live before Sam posts. Otherwise the message could come in with
        // demo's first load and the test would prove nothing about the stream. Sam's own stream
        // isn't needed, since his copy comes from sending.
        QTRY_VERIFY(mine->isLive() && !mine->isLoading() && !theirs->isLoading());
        theirs->setDraft("Hello from Sam");
        waitTask(theirs->sendDraft());
        QVERIFY(theirs->status().isEmpty());
        // No retry is needed on the sender's side: once the send task is over, the message is in
        // his list and no longer pending. The other thread learns of it asynchronously and gets a
        // QTRY.
        QVERIFY(has(*theirs, "Hello from Sam"));
        QTRY_VERIFY(has(*mine, "Hello from Sam"));
        const QString id = idOf(*mine, "Hello from Sam");
        // The result is used without a check against the end, because has() has just found this
        // body and the event loop doesn't run in between.
        const auto it = std::find_if(mine->messageList().cbegin(), mine->messageList().cend(),
                                     [&](const NativeDiscussionMessage &m) { return m.id == id; });
        QVERIFY(!it->mine && it->canDelete); // the owner may delete it
        QCOMPARE(it->authorName, QStringLiteral("Sam Rivera"));
    }

    void deleteBySomeoneElseIsRefused()
    {
        auto mine = sessionThread(demo);
        auto theirs = sessionThread(sam);
        // This time Sam's side has to be live, since it must hear of both the post and the later
        // deletion without loading again.
        QTRY_VERIFY(!mine->isLoading() && !theirs->isLoading() && theirs->isLive());
        mine->setDraft("Owner's note");
        waitTask(mine->sendDraft());
        QTRY_VERIFY(has(*theirs, "Owner's note"));
        // The id is read from Sam's copy and then used on both sides, so it also has to be the id
        // that demo's model knows.
        const QString noteId = idOf(*theirs, "Owner's note");

        waitTask(theirs->deleteById(noteId));
        QCOMPARE(theirs->status(), QStringLiteral("Only the author or the owner can delete this message."));
        // A refused deletion must leave the message in place as well as set the status.
        QVERIFY(has(*theirs, "Owner's note"));

        // The owner deletes it; the other side hears "deleted" on its stream.
        waitTask(mine->deleteById(noteId));
        QVERIFY(mine->status().isEmpty());
        QVERIFY(!has(*mine, "Owner's note"));
        QTRY_VERIFY(!has(*theirs, "Owner's note"));
    }

    void reportAndBlock()
    {
        // Demo posts without waiting for the first load. Sam's thread is opened only after both
        // posts, so they may reach it by load or by stream, and the QTRY covers either.
        auto mine = sessionThread(demo);
        mine->setDraft("Report me");
        waitTask(mine->sendDraft());
        mine->setDraft("Another of mine");
        waitTask(mine->sendDraft());
        auto theirs = sessionThread(sam);
        QTRY_VERIFY(has(*theirs, "Report me") && has(*theirs, "Another of mine"));

        waitTask(theirs->reportMessage(idOf(*theirs, "Report me"), "spam"));
        QVERIFY(theirs->status().isEmpty());
        // Success is told through notice(), while status() stays empty because it carries the
        // errors.
        QCOMPARE(theirs->notice(), QStringLiteral("Reported"));
        QVERIFY(!has(*theirs, "Report me"));
        // The list already lacks the message, so only a forced reload shows that the server
        // withholds it from Sam too.
        waitTask(theirs->load(true));
        QVERIFY(!has(*theirs, "Report me")); // hidden from the reporter
        QVERIFY(has(*theirs, "Another of mine"));
        waitTask(mine->load(true));
        QVERIFY(has(*mine, "Report me"));    // not from anyone else

        // One message is enough to name the author, but the block covers everything that author
        // wrote.
        waitTask(theirs->blockAuthor(idOf(*theirs, "Another of mine")));
        QCOMPARE(theirs->notice(), QStringLiteral("Demo User is blocked"));
        // Without this check the loop below would also pass on an empty list. Messages by people
        // other than demo must remain.
        QVERIFY(theirs->messageList().size() > 0);
        for (const NativeDiscussionMessage &m : theirs->messageList())
            QVERIFY(m.authorUserId != demo.id);
        // As with the report, the reload proves that the block is applied by the server and not
        // just to the list in memory.
        waitTask(theirs->load(true));
        for (const NativeDiscussionMessage &m : theirs->messageList())
            QVERIFY(m.authorUserId != demo.id);

        // The block is stored with Sam's account on the backend. It is lifted here because the
        // project test that follows reads demo's thread as Sam.
        QCOMPARE(backend.request("DELETE", "/api/discussion-blocks", QJsonDocument(QJsonObject{{"userId", demo.id}}).toJson(),
                                 {{"Authorization", "Bearer " + sam.accessToken.toUtf8()}}).status, 200);
    }

    void projectThreadForMembersAndViewers()
    {
        // No session store is passed, since this test never opens a meeting;
        // mentionedMeetingOpens() does that.
        ProjectDiscussionViewModel member(deps(sam), nullptr);
        member.setProjectId(projectId);
        member.setOwnerUserId(demo.id);
        member.setActive(true);
        QTRY_VERIFY(!member.isLoading());
        QVERIFY(member.status().isEmpty());
        QVERIFY(member.canPost());
        QVERIFY(std::any_of(member.meetingList().cbegin(), member.meetingList().cend(),
                            [&](const NativeDiscussionMeeting &m) { return m.id == syncId && m.title == "Weekly product sync"; }));
        QCOMPARE(member.peopleList().size(), 2);
        QVERIFY(std::any_of(member.messageList().cbegin(), member.messageList().cend(), [&](const NativeDiscussionMessage &m) {
            return m.mentions == QList<NativeDiscussionMention>{{syncId, "Weekly product sync"}};
        }));
        member.setDraft("@Weekly product sync notes are up");
        // Maps the name as typed after the "@" to its token. Sending uses it to turn "@Weekly
        // product sync" into "@[Weekly product sync](meeting:<id>)", the form the next check looks
        // for.
        member.setDraftMentions({{"Weekly product sync", "meeting:" + syncId}});
        waitTask(member.sendDraft());
        QVERIFY(member.status().isEmpty());
        QVERIFY(has(member, "@[Weekly product sync](meeting:" + syncId + ") notes are up"));

        // A viewer reads but may not post; the server refuses a post anyway.
        QCOMPARE(backend.request("POST", "/api/auth/signup",
                                 QJsonDocument(QJsonObject{{"email", "viewer@example.com"}, {"password", "password1"},
                                                           {"birthDate", "1990-01-01"}}).toJson()).status, 200);
        // The viewer's account is made in this test because it must first be seen without any
        // access. Its id and token are copied into the FakeAccount by hand.
        const QJsonObject tokens = backend.signInDirectly("viewer@example.com");
        FakeAccount viewer;
        viewer.signIn(tokens.value("user").toObject().value("id").toString(), tokens.value("access_token").toString(),
                      "viewer@example.com");
        // This model isn't activated; one awaited load is enough to get the refusal.
        ProjectDiscussionViewModel outsider(deps(viewer), nullptr);
        outsider.setProjectId(projectId);
        outsider.setOwnerUserId(demo.id);
        waitTask(outsider.load(true));
        QCOMPARE(outsider.status(), QStringLiteral("This discussion is not shared with you."));

        // Membership is granted with demo's token, as the project's owner. From here on the same
        // viewer account can read the thread.
        const auto added = backend.request(
            "POST", "/rest/v1/tovrin_project_members",
            QJsonDocument(QJsonObject{{"id", "viewer-row"}, {"project_id", projectId}, {"member_user_id", viewer.id},
                                      {"email", "viewer@example.com"}, {"role", "viewer"}, {"status", "active"}})
                .toJson(),
            {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + demo.accessToken.toUtf8()}});
        // Integer division accepts any 2xx status, for example 201 / 100 = 2. The body is printed
        // if the insert fails.
        QVERIFY2(added.status / 100 == 2, added.body.constData());
        ProjectDiscussionViewModel readOnly(deps(viewer), nullptr);
        readOnly.setProjectId(projectId);
        readOnly.setOwnerUserId(demo.id);
        waitTask(readOnly.load(true));
        QVERIFY(readOnly.status().isEmpty());
        QVERIFY(!readOnly.canPost());
        QVERIFY(has(readOnly, "@[Weekly product sync](meeting:" + syncId + ") notes are up"));
        readOnly.setDraft("Can I?");
        waitTask(readOnly.sendDraft());
        // The text is still in the draft, so the attempt neither sent it nor lost what was typed.
        QCOMPARE(readOnly.draft(), QStringLiteral("Can I?"));
        // Goes past the model, which already holds back a viewer's post, to show that the server
        // makes its own check.
        const auto refused = backend.request(
            "POST", "/api/project-discussion",
            QJsonDocument(QJsonObject{{"projectId", projectId}, {"ownerUserId", demo.id}, {"body", "Can I?"}}).toJson(),
            {{"Authorization", "Bearer " + viewer.accessToken.toUtf8()}});
        QCOMPARE(refused.status, 403);
    }

    void mentionedMeetingOpens()
    {
        // Settings and cache live in a temporary folder, so the store starts empty. The
        // declaration order matters too: locals are destroyed in reverse, so the thread goes
        // before the store it points to, and the folder goes last.
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("defaults.ini"));
        std::unique_ptr<NativeSessionStore> store(NativeSessionStore::forApplication(Clock::shared(), defaults, dir.filePath("cache")));
        NativeSessionStore &sessions = *store;
        sessions.setAccount(&demo);
        ProjectDiscussionViewModel thread(deps(demo), &sessions);
        thread.setProjectId(projectId);
        thread.setOwnerUserId(demo.id);
        QSignalSpy opened(&thread, &ProjectDiscussionViewModel::openSession);
        // This is what makes the first call a real test of the reload: the meeting can't be in the
        // list yet.
        QVERIFY(sessions.sessions().isEmpty());
        waitTask(thread.openMeetingNow(syncId)); // found after the forced reload
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().value<SessionRowData>().id, syncId);
        waitTask(thread.openMeetingNow(syncId)); // now straight from the list
        QCOMPARE(opened.size(), 2);
        // An id that can't be found emits nothing, so the count stays at 2 and the status explains
        // why.
        waitTask(thread.openMeetingNow("no-such-meeting"));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(thread.status(), QStringLiteral("That meeting isn't available on this device yet."));
    }

    // A quiet stream gets pings, each an incremental read.
    void quietStreamsArePinged()
    {
        auto thread = sessionThread(demo);
        QTRY_VERIFY(thread->isLive() && !thread->isLoading());
        // The spy is attached after the first load has finished, so it counts only later ones.
        // With the ping interval set to 300 ms, two of them fit well within the default QTRY
        // timeout of five seconds.
        QSignalSpy loaded(thread.get(), &DiscussionThreadModel::loaded);
        QTRY_VERIFY(loaded.size() >= 2);
        // The signal's argument tells a full load (true) from an incremental one (false).
        QVERIFY(!loaded.last().first().toBool());
        QVERIFY(thread->status().isEmpty());
    }
};

// Network and streams need an event loop but no GUI, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestDiscussionEndToEnd)
#include "tst_discussion_e2e.moc"
