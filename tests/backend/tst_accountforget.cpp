// The account seam's forgetting: what a receiver holds for one user goes when that user does.
#include "backend/AccountSession.h"

#include "FakeAccount.h"

#include <QtTest>

class TestAccountForget : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the users signed in, one change after another ("" signs out), and how many
    // times the receiver forgot. The user signed in when the receiver starts owns its data.
    void forgetsWhenTheUserGoes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("forgets");
        QTest::newRow("the same user again (a renewal)") << "a" << QStringList{"a", "a"} << 0;
        QTest::newRow("another user") << "a" << QStringList{"b"} << 1;
        QTest::newRow("signed out") << "a" << QStringList{""} << 1;
        QTest::newRow("signed in from nobody") << "" << QStringList{"a"} << 0;
        QTest::newRow("out, then another") << "a" << QStringList{"", "b"} << 1;
        QTest::newRow("another, the same, out") << "a" << QStringList{"b", "b", ""} << 2;
    }
    void forgetsWhenTheUserGoes()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, changes);
        QFETCH(int, forgets);
        FakeAccount account;
        if (!first.isEmpty())
            account.signIn(first, "token-" + first);
        QObject receiver;
        int forgot = 0;
        AccountSession::forgetOnUserChange(nullptr, &account, &receiver, [&forgot] { ++forgot; });
        for (const QString &user : changes) {
            if (user.isEmpty())
                account.signOut();
            else
                account.signIn(user, "token-" + user);
        }
        QCOMPARE(forgot, forgets);
    }

    // Moved to another account: the first one's changes no longer reach the receiver.
    void followsOnlyTheAccountItWasLastGiven()
    {
        FakeAccount first, second;
        first.signIn("a", "token-a");
        second.signIn("b", "token-b");
        QObject receiver;
        int forgot = 0;
        AccountSession::forgetOnUserChange(nullptr, &first, &receiver, [&forgot] { ++forgot; });
        AccountSession::forgetOnUserChange(&first, &second, &receiver, [&forgot] { ++forgot; });
        first.signOut();
        QCOMPARE(forgot, 0);
        second.signOut();
        QCOMPARE(forgot, 1);
    }
};

QTEST_GUILESS_MAIN(TestAccountForget)
#include "tst_accountforget.moc"
