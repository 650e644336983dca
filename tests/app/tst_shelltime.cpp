// The sidebar's time texts: the compact label in rule order (with an injected now and time zone),
// the backend time reader, and the locale skeletons behind the weekday and date forms.
#include "services/MacSidebarTime.h"
#include "platform/LocalizedDateFormat.h"

#include <QTest>

namespace {
const QTimeZone berlin("Europe/Berlin");
const QLocale us(QLocale::English, QLocale::UnitedStates);

QDateTime local(const QString &text)
{
    QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    d.setTimeZone(berlin);
    return d;
}
} // namespace

class TestShellTime : public QObject
{
    Q_OBJECT
private slots:
    void shortText_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        const QString now = "2027-03-10 15:30:00"; // a Wednesday
        QTest::newRow("59 s") << now << "2027-03-10 15:29:01" << "Now";
        QTest::newRow("future") << now << "2027-03-10 16:30:00" << "Now";
        QTest::newRow("60 s") << now << "2027-03-10 15:29:00" << "1m";
        QTest::newRow("3599 s") << now << "2027-03-10 14:30:01" << "59m";
        QTest::newRow("3 h today") << now << "2027-03-10 12:30:00" << "3h";
        QTest::newRow("50 min across midnight") << "2027-03-10 00:20:00" << "2027-03-09 23:30:00" << "50m";
        QTest::newRow("70 min across midnight") << "2027-03-10 00:40:00" << "2027-03-09 23:30:00" << "Yesterday";
        QTest::newRow("23 h, yesterday") << now << "2027-03-09 16:30:00" << "Yesterday";
        QTest::newRow("25 h, yesterday") << now << "2027-03-09 14:30:00" << "Yesterday";
        QTest::newRow("5 d 23 h") << now << "2027-03-04 16:30:00" << "Thu";
        QTest::newRow("exactly 6 d") << now << "2027-03-04 15:30:00" << "Mar 4";
        QTest::newRow("earlier this year") << now << "2027-01-02 09:00:00" << "Jan 2";
        QTest::newRow("earlier year") << now << "2026-12-31 10:00:00" << "Dec 31, 2026";
        QTest::newRow("6 d, last year") << "2027-01-03 12:00:00" << "2026-12-28 12:00:00" << "Dec 28, 2026";
    }
    void shortText()
    {
        QFETCH(QString, now);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        QCOMPARE(MacSidebarTime::shortText(local(date), local(now), berlin, us), expected);
        // The user's own zone and day, read once for each moment: the rows before this one were
        // labelled at other moments.
        QCOMPARE(MacSidebarTime::shortText(local(date), local(now)),
                 MacSidebarTime::shortText(local(date), local(now), QTimeZone::systemTimeZone(), QLocale::system()));
    }

    // The day rules follow the zone given: the same instants are "today" in one zone and
    // "yesterday" in another.
    void daysFollowTheZone()
    {
        const QDateTime now = QDateTime(QDate(2027, 3, 10), QTime(6, 0), QTimeZone::utc());
        const QDateTime date = now.addSecs(-3 * 3600);
        QCOMPARE(MacSidebarTime::shortText(date, now, QTimeZone::utc(), us), QStringLiteral("3h"));
        QCOMPARE(MacSidebarTime::shortText(date, now, QTimeZone("America/New_York"), us), QStringLiteral("Yesterday"));
    }

    void date_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expectedMs"); // -1: none
        QTest::newRow("plain") << "2027-03-10T14:30:00Z" << qint64(1804689000000);
        QTest::newRow("fraction") << "2027-03-10T14:30:00.250Z" << qint64(1804689000250);
        QTest::newRow("offset") << "2027-03-10T15:30:00+01:00" << qint64(1804689000000);
        QTest::newRow("date alone") << "2027-03-10" << qint64(-1);
        QTest::newRow("blank for T") << "2027-03-10 14:30:00Z" << qint64(-1);
        QTest::newRow("no zone") << "2027-03-10T14:30:00" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void date()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expectedMs);
        const auto parsed = MacSidebarTime::date(text);
        if (expectedMs < 0)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed.value_or(QDateTime()).toMSecsSinceEpoch(), expectedMs);
    }

    // The locale decides the order and words of a skeleton; the hover text has date and time.
    void localeSkeletons()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(LocalizedDateFormat::pattern("MMMd", us), QStringLiteral("MMM d"));
        QCOMPARE(LocalizedDateFormat::pattern("MMMd", german), QStringLiteral("d. MMM"));
        const QDateTime d = local("2027-03-04 15:30:00");
        QCOMPARE(LocalizedDateFormat::format(d, "MMMdyyyy", us, berlin), QStringLiteral("Mar 4, 2027"));
        QCOMPARE(LocalizedDateFormat::format(d, "EEE", german, berlin), QStringLiteral("Do"));
        // 15:30 in Berlin is 9:30 in New York.
        QCOMPARE(LocalizedDateFormat::format(d, "Hmm", us, QTimeZone("America/New_York")), QStringLiteral("09:30"));
        // The same moment asked again, in another zone, locale or skeleton, is written for that one.
        QCOMPARE(LocalizedDateFormat::format(d, "Hmm", us, berlin), QStringLiteral("15:30"));
        QCOMPARE(LocalizedDateFormat::format(d, "Hmm", us, QTimeZone("America/New_York")), QStringLiteral("09:30"));
        QCOMPARE(LocalizedDateFormat::format(d, "EEE", us, berlin), QStringLiteral("Thu"));
        QCOMPARE(LocalizedDateFormat::format(d, "EEE", german, berlin), QStringLiteral("Do"));
        QCOMPARE(LocalizedDateFormat::format(d.addSecs(86400), "EEE", german, berlin), QStringLiteral("Fr"));
        const QString hover = MacSidebarTime::fullDate(d, berlin, us);
        QVERIFY2(hover.contains("Mar 4, 2027") && hover.contains("3:30"), qPrintable(hover));
    }

    void nextMinute()
    {
        const QDateTime now(QDate(2027, 3, 10), QTime(14, 30, 15, 500), QTimeZone::utc());
        QCOMPARE(MacSidebarTime::msToNextMinute(now), qint64(44500));
        QCOMPARE(MacSidebarTime::msToNextMinute(QDateTime(QDate(2027, 3, 10), QTime(14, 31), QTimeZone::utc())),
                 qint64(60000));
    }
};

QTEST_GUILESS_MAIN(TestShellTime)
#include "tst_shelltime.moc"
