#include "AccountTestFixture.h"
#include "LocalBackendFixture.h"

#include "account/AccountBlockedPeopleViewModel.h"

#include <QSignalSpy>
#include <QTest>

// The blocked-people page against the real local backend and its demo account.
class TestAccountPagesE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;

    static QStringList names(const AccountBlockedPeopleViewModel &page)
    {
        QStringList list;
        for (const auto &p : page.people())
            list << p.name;
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
    }

    void blockedPeopleListedUnblockedAndFailed()
    {
        AccountFixture f(backend.baseUrl, {}, {}, false);
        f.signIn(backend.user());

        AccountBlockedPeopleViewModel page(f.store.get());
        QCOMPARE(page.messageLine(), QString()); // nothing before the first load ends
        waitTask(page.load());
        QVERIFY(page.loaded());
        // The demo account's two, the one without a name as "Member".
        QCOMPARE(names(page), (QStringList{"Jordan Avery", "Member"}));
        QCOMPARE(page.messageLine(), QString());

        // A refused unblock keeps the person and its text, also through a later good unblock.
        QVERIFY(backend.fail(QJsonObject{{"method", "DELETE"}, {"path", "/api/discussion-blocks"}, {"status", 500},
                                         {"body", QJsonObject{{"error", "Blocks are read-only right now."}}}}));
        waitTask(page.unblock("demo-blocked-jordan"));
        QCOMPARE(page.status(), QStringLiteral("Blocks are read-only right now."));
        QCOMPARE(names(page), (QStringList{"Jordan Avery", "Member"}));

        waitTask(page.unblock("demo-blocked-jordan"));
        QCOMPARE(names(page), QStringList{"Member"});
        waitTask(page.unblock("demo-blocked-unnamed"));
        QVERIFY(page.people().isEmpty());
        QCOMPARE(page.messageLine(), QStringLiteral("Blocks are read-only right now."));

        // A load that succeeds clears the text: the list is empty at the server too.
        waitTask(page.load());
        QCOMPARE(page.status(), QString());
        QCOMPARE(page.messageLine(), QStringLiteral("No one blocked"));

        // A failed load keeps what the list held and shows its text.
        QVERIFY(backend.fail(QJsonObject{{"method", "GET"}, {"path", "/api/discussion-blocks"}, {"status", 503}}));
        waitTask(page.load());
        QCOMPARE(page.messageLine(), QStringLiteral("Blocked people could not load."));
    }
};

QTEST_GUILESS_MAIN(TestAccountPagesE2E)
#include "tst_accountpages_e2e.moc"
