// The day an instant falls on, kept from one instant to the next: always the zone conversion's
// answer, across offset changes (at night, at midnight, a skipped day), in list order and out of
// it, and in a zone without transitions.
#include "services/ZoneDays.h"

#include <QRandomGenerator>
#include <QTest>

class TestZoneDays : public QObject
{
    Q_OBJECT

private slots:
    void dayOf_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("around");
        const auto utc = [](int y, int m, int d, int h) { return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()); };
        QTest::newRow("spring forward at night") << QByteArray("Europe/Berlin") << utc(2026, 3, 29, 1);
        QTest::newRow("fall back at night") << QByteArray("America/New_York") << utc(2026, 11, 1, 6);
        // Clocks go from midnight to one: the day starts at 01:00.
        QTest::newRow("spring forward at midnight") << QByteArray("America/Havana") << utc(2026, 3, 8, 5);
        // Clocks go from midnight back to 23:00: an hour of the day before comes again.
        QTest::newRow("fall back at midnight") << QByteArray("America/Santiago") << utc(2026, 4, 5, 3);
        QTest::newRow("skipped day") << QByteArray("Pacific/Apia") << utc(2011, 12, 30, 10);
        QTest::newRow("no transitions") << QByteArray("UTC") << utc(2026, 12, 28, 10);
    }

    void dayOf()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, around);
        const QTimeZone tz = zone == "UTC" ? QTimeZone::utc() : QTimeZone(zone);
        QVERIFY(tz.isValid());
        // Every 7 minutes over four days about the change, newest first as a list holds them,
        // then oldest first, then shuffled.
        QList<QDateTime> instants;
        for (qint64 m = -2 * 24 * 60; m <= 2 * 24 * 60; m += 7)
            instants.prepend(around.addSecs(m * 60));
        QList<QDateTime> orders = instants;
        std::reverse(instants.begin(), instants.end());
        orders += instants;
        QRandomGenerator random(7);
        for (qsizetype i = instants.size() - 1; i > 0; --i)
            instants.swapItemsAt(i, random.bounded(i + 1));
        orders += instants;
        ZoneDays days(tz);
        for (const QDateTime &instant : orders)
            QCOMPARE(days.dayOf(instant), instant.toTimeZone(tz).date());
        QCOMPARE(days.dayOf(QDateTime()), QDate());
    }
};

QTEST_GUILESS_MAIN(TestZoneDays)
#include "tst_zonedays.moc"
