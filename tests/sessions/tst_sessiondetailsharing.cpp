// The session screen's sharing without a window: the invitation's refusals and profile read,
// the share-list race, one invitation or removal at a time, the invite limit.
#include "SessionDetailFixture.h"

class TestSessionDetailSharing : public QObject, protected SessionDetailFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }

    // ---- Sharing ----------------------------------------------------------------------------

    void inviteRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        const NativeSessionRecord own = rec("s1");
        QTest::newRow("empty") << "   " << own << true << "Enter an email address.";
        QTest::newRow("no dot after at") << "a@example" << own << true << "Use a valid email address.";
        QTest::newRow("space inside") << "a b@example.com" << own << true << "Use a valid email address.";
        QTest::newRow("two at signs") << "a@b@example.com" << own << true << "Use a valid email address.";
        // A check for the ordinary space character alone would let this address through.
        QTest::newRow("no-break space inside") << QString::fromUtf8("a\u00A0b@example.com") << own << true
                                               << "Use a valid email address.";
        QTest::newRow("signed out") << "b@x.io" << own << false << "Sign in before inviting someone to this session.";
        QTest::newRow("not the owner") << "b@x.io" << rec("s1", "ann") << true << "Only the owner can invite someone to this session.";
        QTest::newRow("own address") << " Me@Example.COM " << own << true << "This session is already yours. Enter a different email.";
        QTest::newRow("already listed") << "LISTED@x.io" << own << true << "listed@x.io already has access.";
    }
    void inviteRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        recipients = {"Listed@X.io"};
        auto vm = open(rowOf(record));
        waitTask(vm->sharing()->loadPeople());
        // The sign-out comes after the share list has loaded, so every row starts with the same
        // list.
        account->signedIn = signedIn;
        // Forgets the share-list load above. Otherwise the later check that nothing was sent would
        // count it.
        calls.clear();
        vm->sharing()->setInviteEmail(typed);
        waitTask(vm->sharing()->sendInvite());
        QCOMPARE(vm->sharing()->message(), message);
        QVERIFY(!vm->sharing()->isInviting());
        QCOMPARE(calls, QStringList()); // nothing was sent
        // A refusal leaves the text exactly as typed, spaces and capitals included, so the user
        // can correct it.
        QCOMPARE(vm->sharing()->inviteEmail(), typed);
    }

    // Inviting makes the account ready first: the start-up refresh always, and the profile read
    // once when its id or e-mail is still empty, so the own-address check has the e-mail.
    void inviteReadsAnUnloadedProfileFirst_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("refreshes");
        // Both fields are missing here, yet one profile read is expected, not one for each field.
        QTest::newRow("nothing loaded") << QString() << QString() << 1;
        QTest::newRow("no e-mail") << "me" << QString() << 1;
        QTest::newRow("loaded") << "me" << "me@example.com" << 0;
    }
    void inviteReadsAnUnloadedProfileFirst()
    {
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(int, refreshes);
        auto vm = open(rowOf(rec("s1")));
        // The profile is overwritten after the screen was opened, so the values must be read when
        // the invitation is sent and not remembered from opening.
        account->id = id;
        account->email = email;
        QStringList order;
        account->onBootstrap = [&]() -> QCoro::Task<> {
            order << "bootstrap";
            co_return;
        };
        account->onRefreshAccount = [&]() -> QCoro::Task<> {
            order << "refresh";
            // Both values are needed for the expected message: the id to pass the owner check, the
            // e-mail to recognise the typed address as the account's own.
            account->id = "me";
            account->email = "me@example.com";
            co_return;
        };
        vm->sharing()->setInviteEmail("ME@example.com");
        waitTask(vm->sharing()->sendInvite());
        QCOMPARE(vm->sharing()->message(), QStringLiteral("This session is already yours. Enter a different email."));
        QCOMPARE(account->bootstrapCalls, 1);
        QCOMPARE(account->refreshAccountCalls, refreshes);
        // Checks the order as well as the counts: a profile read must not come before the start-up
        // refresh.
        QCOMPARE(order.first(), QStringLiteral("bootstrap"));
        QCOMPARE(calls.filter("share:"), QStringList());
    }

    void inviteWithoutRecord()
    {
        // A row without a native record has no session to share, so the invitation ends with a
        // message of its own and no request.
        auto vm = open(rowOf(std::nullopt));
        vm->sharing()->setInviteEmail("b@x.io");
        waitTask(vm->sharing()->sendInvite());
        QCOMPARE(vm->sharing()->message(), QStringLiteral("Sync this session before inviting someone."));
        QCOMPARE(calls, QStringList());
    }

    void inviteSendsTrimmedLowerCaseAndKeepsTheInviteeWhenTheReloadFails()
    {
        put({rec("s1")});
        auto vm = open(rowOf(rec("s1")));
        vm->sharing()->setInviteEmail("  New@Example.COM\n");
        // The list reload after the invitation fails.
        recipientsReply = []() -> QCoro::Task<QStringList> {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The exception then arrives when the task is awaited, as a failed request would, and
            // not at the call.
            throw NativeCaptureError::server("Down.");
            co_return QStringList();
        };
        QSignalSpy busy(vm->sharing(), &SessionDetailSharing::changed);
        waitTask(vm->sharing()->sendInvite());
        QCOMPARE(calls.first(), QStringLiteral("share:s1:new@example.com"));
        QCOMPARE(vm->sharing()->message(), QStringLiteral("Shared with new@example.com."));
        QCOMPARE(vm->sharing()->inviteEmail(), QString());
        // The reload failed, so this address can only come from the invitation itself. The failure
        // goes to peopleError and leaves the success message alone.
        QCOMPARE(vm->sharing()->people(), QStringList{"new@example.com"});
        // Only the start is compared, because the rest of the text comes from the error.
        QVERIFY(vm->sharing()->peopleError().startsWith("Couldn't load who has access: "));
        QVERIFY(!vm->sharing()->isInviting());
        QVERIFY(vm->showsDiscussion());
    }

    void aLateShareListLoadDoesNotDropTheInvitee()
    {
        // The load the sheet started answers last, with the list from before the invitation.
        auto vm = open(rowOf(rec("s1")));
        TestGate firstLoad;
        int loads = 0;
        recipientsReply = [&]() -> QCoro::Task<QStringList> {
            // The first call is the sheet's load and waits at the gate with the old list. The
            // second is the reload after the invitation and answers at once with both addresses.
            if (++loads == 1) {
                co_await firstLoad.wait();
                co_return QStringList{"old@x.io"};
            }
            co_return QStringList{"old@x.io", "new@x.io"};
        };
        // Opens the sheet and starts the first load without waiting for it, which is what lets the
        // invitation overtake it.
        vm->sharing()->beginInvite();
        QVERIFY(vm->sharing()->showInvite());
        vm->sharing()->setInviteEmail("new@x.io");
        waitTask(vm->sharing()->sendInvite());
        QCOMPARE(vm->sharing()->people(), (QStringList{"old@x.io", "new@x.io"}));
        firstLoad.open();
        // Gives the released load a turn of the event loop to deliver its old list. Without this
        // the next check could pass before the late answer had arrived.
        QTest::qWait(0);
        QCOMPARE(vm->sharing()->people(), (QStringList{"old@x.io", "new@x.io"}));
        QVERIFY(vm->sharing()->peopleLoaded());
    }

    void oneInvitationAtATimeAndNoCancelWhileSharing()
    {
        auto vm = open(rowOf(rec("s1")));
        vm->sharing()->beginInvite();
        // Holds the share-list reload and not the invitation request, so the test shows that
        // isInviting stays true until the reload is over too.
        TestGate reload;
        recipientsReply = [&]() -> QCoro::Task<QStringList> {
            co_await reload.wait();
            co_return QStringList{};
        };
        vm->sharing()->setInviteEmail("b@x.io");
        vm->sharing()->submitInvite();
        QVERIFY(vm->sharing()->isInviting());
        vm->sharing()->setInviteEmail("c@x.io");
        vm->sharing()->submitInvite();
        vm->sharing()->cancelInvite();
        QVERIFY(vm->sharing()->showInvite());
        reload.open();
        QTRY_VERIFY(!vm->sharing()->isInviting());
        QCOMPARE(calls.filter("share:"), QStringList{"share:s1:b@x.io"});
        // The same call that was ignored above closes the sheet now that nothing is running.
        vm->sharing()->cancelInvite();
        QVERIFY(!vm->sharing()->showInvite());
    }

    void removalIsExactAndOneAtATime()
    {
        recipients = {"a@x.io", "A@x.io", "b@x.io"};
        auto vm = open(rowOf(rec("s1")));
        waitTask(vm->sharing()->loadPeople());
        stopGate = std::make_unique<TestGate>();
        // removingEmail is set before this call returns, and that is what makes the next removal
        // be ignored.
        vm->sharing()->removeShare("a@x.io");
        QCOMPARE(vm->sharing()->removingEmail(), QStringLiteral("a@x.io"));
        vm->sharing()->removeShare("b@x.io"); // ignored while one runs
        stopGate->open();
        QTRY_COMPARE(vm->sharing()->removingEmail(), QString());
        QCOMPARE(calls.filter("stop:"), QStringList{"stop:s1:a@x.io"});
        QCOMPARE(vm->sharing()->people(), (QStringList{"A@x.io", "b@x.io"}));
        QCOMPARE(vm->sharing()->message(), QStringLiteral("Stopped sharing with a@x.io."));
    }

    void inviteLimit()
    {
        // The unique_ptr returned by open lives until the end of the full expression, long enough
        // for the chained calls.
        QCOMPARE(open(rowOf(rec("s1")))->sharing()->inviteLimit(), 4);
        NativeSessionRecord inProject = rec("s1");
        inProject.projectId = "p1";
        // -1 stands for no limit, so code that compares a count with this value has to handle it
        // separately.
        QCOMPARE(open(rowOf(inProject))->sharing()->inviteLimit(), -1);
        // Being in a project lifts the limit for a meeting but not for a lecture: the same
        // projectId gives 4 again.
        QCOMPARE(open(rowOf(lecture(inProject)))->sharing()->inviteLimit(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSessionDetailSharing)
#include "tst_sessiondetailsharing.moc"
