// Sharing a session from its screen against the real local backend: four people are invited, a
// fifth is refused, one is removed; someone else's session can be neither shared nor unshared.
#include "FakeAccount.h"
#include "LocalBackendFixture.h"
#include "support/WaitTask.h"

#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Shares sessions through the view model against a started local backend, then reads the share
// list back through the native API, so what the screen shows and what the backend stores are
// checked separately. initTestCase must come first: it starts the backend and leaves the two user
// ids and the second user's token in the fields the tests read. Backend rows outlive the test that
// posts them, so the three tests that insert a session use three different ids. The record behind
// the screen is built by hand in open and not loaded from the backend.
class TestSessionDetailEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    FakeAccount account;
    QString demoId, annId, annToken;

    // The body names no owner and the apikey is the same for both users, so the bearer token alone
    // decides whose row is inserted.
    LocalBackendProcess::Answer rest(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend.request("POST", "/rest/v1/" + path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                               {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}});
    }
    // Asks the backend directly instead of the view model, so a list that changed on screen alone
    // cannot pass. The owner is fixed to demoId, which limits this helper to sessions of the demo
    // account.
    QStringList sharedWith(const QString &sessionId)
    {
        NativeSessionRecord r;
        r.id = sessionId;
        r.ownerUserId = demoId;
        return waitTask(TovrinNativeCaptureAPI::sessionShareRecipients(r, account.accessToken));
    }
    // The owner passed in decides whether the screen treats the signed-in account as owner. It is
    // not checked against the backend, so it has to match the token the row was posted with.
    std::unique_ptr<SessionDetailViewModel> open(const QString &id, const QString &owner)
    {
        SessionRowData row;
        row.id = id;
        row.title = id;
        NativeSessionRecord r;
        r.id = id;
        r.title = id;
        r.ownerUserId = owner;
        row.nativeSession = r;
        ScreenContext::Parts parts;
        parts.account = &account;
        const ScreenContext context(parts);
        SessionDetailViewModel::Hooks hooks;
        // With the application reported as inactive, a test that needs the share list before
        // inviting calls loadPeople itself.
        hooks.applicationActive = [] { return false; };
        return std::make_unique<SessionDetailViewModel>(row, std::nullopt, std::nullopt, &context, hooks);
    }
    // Waits until the whole invitation has finished. A refusal comes back as message text and not
    // as an exception, so the caller has to compare the text to learn the outcome.
    static QString invite(SessionDetailViewModel &vm, const QString &email)
    {
        vm.sharing()->setInviteEmail(email);
        waitTask(vm.sharing()->sendInvite());
        return vm.sharing()->message();
    }

private slots:
    void initTestCase()
    {
        // When a check fails in initTestCase, Qt Test runs none of the test functions, so they may
        // rely on a running backend and on both ids being set.
        QVERIFY(backend.start());
        demoId = backend.signIn(account).id;
        const LocalBackendUser ann = backend.signUp("ann@example.com");
        annId = ann.id;
        annToken = ann.accessToken;
        QVERIFY(!demoId.isEmpty() && !annId.isEmpty());
    }

    void theDemoSyncIsSharedWithTheTeammate()
    {
        // The id of the seeded session is not known here, so it is found by title and owner
        // together. The first match ends the test, and leaving the loop without one is a failure.
        for (const NativeSessionRecord &r : waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken))) {
            if (r.title == QLatin1String("Weekly product sync") && r.ownerUserId == demoId) {
                QCOMPARE(sharedWith(r.id), QStringList{"sam@example.com"});
                return;
            }
        }
        QFAIL("the demo account has no \"Weekly product sync\"");
    }

    void inviteFourRefuseTheFifthAndRemove()
    {
        // This row has no projectId, which is what makes the limit of four apply; compare
        // aProjectMeetingHasNoLimitOfFour.
        QCOMPARE(rest("tovrin_sessions", QJsonObject{{"id", "e2e-meeting"}, {"data", QJsonObject{{"title", "Sync"}}}},
                      account.accessToken).status, 201);
        auto vm = open("e2e-meeting", demoId);
        waitTask(vm->sharing()->loadPeople());
        QVERIFY(vm->sharing()->peopleLoaded());
        QCOMPARE(vm->sharing()->people(), QStringList());
        const QStringList four{"a@example.com", "b@example.com", "c@example.com", "d@example.com"};
        for (const QString &email : four)
            QVERIFY2(!invite(*vm, email.toUpper()).isEmpty() && !vm->sharing()->isInviting(), qPrintable(vm->sharing()->message()));
        QCOMPARE(vm->sharing()->people(), four);
        QCOMPARE(sharedWith("e2e-meeting"), four);
        QVERIFY(vm->showsDiscussion());

        // The fifth: the backend refuses, the typed address stays and the list does not grow.
        QCOMPARE(invite(*vm, "e@example.com"), QStringLiteral("A session can be shared with 4 people at most."));
        QCOMPARE(vm->sharing()->inviteEmail(), QStringLiteral("e@example.com"));
        QCOMPARE(sharedWith("e2e-meeting"), four);

        // Removing the second of four must keep the order of the other three, on the screen and in
        // the backend.
        waitTask(vm->sharing()->stopSharing("b@example.com"));
        QCOMPARE(vm->sharing()->message(), QStringLiteral("Stopped sharing with b@example.com."));
        QCOMPARE(vm->sharing()->people(), (QStringList{"a@example.com", "c@example.com", "d@example.com"}));
        QCOMPARE(sharedWith("e2e-meeting"), (QStringList{"a@example.com", "c@example.com", "d@example.com"}));
    }

    void aProjectMeetingHasNoLimitOfFour()
    {
        QCOMPARE(rest("tovrin_sessions", QJsonObject{{"id", "e2e-project"},
                                                     {"data", QJsonObject{{"title", "Team"}, {"projectId", "p1"}}}},
                      account.accessToken).status, 201);
        auto vm = open("e2e-project", demoId);
        // Five is one more than the limit for a session without a project. The replies are ignored
        // because a single refusal would leave fewer than five on the list. The record made by
        // open carries no projectId, so the project is known from the posted row alone.
        for (int i = 1; i <= 5; ++i)
            invite(*vm, QStringLiteral("p%1@example.com").arg(i));
        QCOMPARE(sharedWith("e2e-project").size(), 5);
    }

    void someoneElsesSessionIsRefused()
    {
        // Posted with the second user's token, so the row is hers while the screen and the calls
        // below run as the demo account.
        QCOMPARE(rest("tovrin_sessions", QJsonObject{{"id", "e2e-anns"}, {"data", QJsonObject{{"title", "Ann's"}}}},
                      annToken).status, 201);
        // The screen refuses before sending anything ...
        auto vm = open("e2e-anns", annId);
        QCOMPARE(invite(*vm, "x@example.com"), QStringLiteral("Only the owner can invite someone to this session."));
        // ... and the backend refuses a client that sends anyway.
        NativeSessionRecord r;
        r.id = "e2e-anns";
        r.ownerUserId = annId;
        // The native calls report a refusal by throwing, unlike the view model, which turns it
        // into a message.
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(TovrinNativeCaptureAPI::shareSession(r, "x@example.com", account.accessToken)));
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(TovrinNativeCaptureAPI::stopSharingSession(r, "x@example.com", account.accessToken)));
    }
};

QTEST_GUILESS_MAIN(TestSessionDetailEndToEnd)
#include "tst_sessiondetail_e2e.moc"
