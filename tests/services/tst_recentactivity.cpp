// The visit store: what it writes, what it reads back (lenient dates, a map with a non-text
// value), and that sign-out leaves no visit behind.
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "services/RecentActivityStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Runs the store against ini files in one temporary folder that all tests share, so each test uses
// a file name of its own to keep its visits apart. A fixed zone and a hand-driven clock are passed
// in, which keeps the expected texts independent of the machine's zone and time. Where persistence
// matters, a second Defaults is opened on the same path to show what a later reader finds.
class TestRecentActivity : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // One hour ahead of UTC on the early March dates used here, before summer time begins.
    const QTimeZone berlin{QByteArrayLiteral("Europe/Berlin")};
    // The non-zero milliseconds make a dropped fraction show up in the round trip.
    ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 41, 7, 123), QTimeZone::utc())};

    QString iniPath(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // A default-constructed QDateTime is invalid; rows carrying it expect the text to be
        // refused.
        const QDateTime none;
        QTest::newRow("fraction") << "2025-03-04T09:41:07.123Z" << QDateTime(QDate(2025, 3, 4), QTime(9, 41, 7, 123), QTimeZone::utc());
        QTest::newRow("no fraction") << "2025-03-04T09:41:07Z" << QDateTime(QDate(2025, 3, 4), QTime(9, 41, 7), QTimeZone::utc());
        QTest::newRow("offset") << "2025-03-04T10:41:07+01:00" << QDateTime(QDate(2025, 3, 4), QTime(9, 41, 7), QTimeZone::utc());
        // A bare date is local midnight: 23:00 UTC the day before in Berlin.
        QTest::newRow("bare date") << "2025-03-04" << QDateTime(QDate(2025, 3, 3), QTime(23, 0), QTimeZone::utc());
        QTest::newRow("trimmed") << " \n2025-03-04T09:41:07Z\t\n" << QDateTime(QDate(2025, 3, 4), QTime(9, 41, 7), QTimeZone::utc());
        QTest::newRow("empty") << "  " << none;
        QTest::newRow("words") << "yesterday" << none;
        // February 2025 has 28 days; the date must be refused, not rolled over into March.
        QTest::newRow("impossible day") << "2025-02-30" << none;
        // Unlike a bare date, a time of day without a zone is not taken as local time.
        QTest::newRow("time without zone") << "2025-03-04T09:41:07" << none;
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = RecentActivityStore::parseDate(text, berlin);
        // Comes first so that a refused text ends here and the instants are compared only when
        // both sides exist.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed)
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    void timeTextIsTwelveHourInTheZone()
    {
        // 08:41:59 UTC is 9:41:59 in Berlin; the seconds are cut off, not rounded up to 9:42.
        const QDateTime at(QDate(2025, 3, 4), QTime(8, 41, 59), QTimeZone::utc());
        QCOMPARE(RecentActivityStore::timeText(at, berlin), QStringLiteral("9:41 AM"));
        QCOMPARE(RecentActivityStore::timeText(at.addSecs(12 * 3600), berlin), QStringLiteral("9:41 PM"));
        // 23:05 UTC is 00:05 the next day in Berlin, and the midnight hour reads 12, not 0.
        QCOMPARE(RecentActivityStore::timeText(QDateTime(QDate(2025, 3, 4), QTime(23, 5), QTimeZone::utc()), berlin),
                 QStringLiteral("12:05 AM"));
    }

    // A visit is written in UTC with milliseconds under the fixed key and read back by the
    // next store; a later visit replaces the earlier one.
    void visitsRoundTrip()
    {
        Defaults defaults(iniPath("roundtrip.ini"));
        {
            RecentActivityStore store(defaults, clock, berlin);
            QSignalSpy changed(&store, &RecentActivityStore::visitsChanged);
            // 10:41:07.123 one hour east of UTC is the clock's own instant, so s1 and s2 must be
            // stored as the same text.
            store.markSession("s1", QDateTime(QDate(2025, 3, 4), QTime(10, 41, 7, 123), QTimeZone(3600)));
            store.markSessionNow("s2");
            store.markProject("p1", QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc()));
            store.markProject("p1", QDateTime(QDate(2025, 3, 2), QTime(8, 0), QTimeZone::utc()));
            // Each mark signals once, including the second one for p1 that replaces a date.
            QCOMPARE(changed.size(), 4);
        }
        const QVariantMap stored = defaults.value(RecentActivityStore::sessionKey).toMap();
        QCOMPARE(stored.value("s1").toString(), QStringLiteral("2025-03-04T09:41:07.123Z"));
        QCOMPARE(stored.value("s2").toString(), QStringLiteral("2025-03-04T09:41:07.123Z"));
        QCOMPARE(defaults.value(RecentActivityStore::projectKey).toMap().value("p1").toString(),
                 QStringLiteral("2025-03-02T08:00:00.000Z"));

        Defaults reread(iniPath("roundtrip.ini"));
        RecentActivityStore again(reread, clock, berlin);
        QCOMPARE(again.sessionVisits().size(), 2);
        QCOMPARE(again.sessionVisit("s1")->toMSecsSinceEpoch(), clock.now().toMSecsSinceEpoch());
        // 08:00 UTC is 09:00 in Berlin, so the day is the same in either zone.
        QCOMPARE(again.projectVisit("p1")->date(), QDate(2025, 3, 2));
        QVERIFY(!again.projectVisit("p2"));
    }

    // One number among texts discards that whole map; the other map and unreadable texts of a
    // map of texts are handled one entry at a time.
    void corruptedMaps()
    {
        Defaults defaults(iniPath("corrupt.ini"));
        // p1 and p3 would both parse alone; the number at p2 costs them their place.
        defaults.setValue(RecentActivityStore::projectKey,
                          QVariantMap{{"p1", "2025-03-04T09:00:00Z"}, {"p2", 42}, {"p3", "2025-03-04"}});
        // A single fraction digit is accepted and s3 is trimmed, so only s2 drops out and two
        // visits remain.
        defaults.setValue(RecentActivityStore::sessionKey,
                          QVariantMap{{"s1", "2025-03-04T09:00:00.5Z"}, {"s2", "not a date"}, {"s3", " 2025-03-04 "}});
        RecentActivityStore store(defaults, clock, berlin);
        QVERIFY(store.projectVisits().isEmpty());
        QCOMPARE(store.sessionVisits().size(), 2);
        QCOMPARE(store.sessionVisit("s3")->toMSecsSinceEpoch(),
                 QDateTime(QDate(2025, 3, 4), QTime(0, 0), berlin).toMSecsSinceEpoch());

        Defaults other(iniPath("notamap.ini"));
        // The text is a valid date, but the key must hold a map, so it yields no visits.
        other.setValue(RecentActivityStore::sessionKey, QStringLiteral("2025-03-04T09:00:00Z"));
        QVERIFY(RecentActivityStore(other, clock, berlin).sessionVisits().isEmpty());
    }

    void forgetAccountLeavesNoVisits()
    {
        Defaults defaults(iniPath("forget.ini"));
        RecentActivityStore store(defaults, clock, berlin);
        store.markSessionNow("s1");
        store.markProjectNow("p1");
        // Proves that something was written; otherwise the absence checks below could pass without
        // any removal.
        QVERIFY(defaults.contains(RecentActivityStore::sessionKey));
        store.forgetAccount();
        QVERIFY(store.sessionVisits().isEmpty() && store.projectVisits().isEmpty());
        Defaults reread(iniPath("forget.ini"));
        // The key itself must be gone; an empty map left under it would fail.
        QVERIFY(!reread.contains(RecentActivityStore::sessionKey));
        QVERIFY(!reread.contains(RecentActivityStore::projectKey));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecentActivity)
#include "tst_recentactivity.moc"
