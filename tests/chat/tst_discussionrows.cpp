/*
 * Checks the plain functions behind the discussion rows: avatar hue, day and time texts, day
 * dividers and grouping. Where a slot has a partner ending in _data, that partner fills a table
 * first and the slot then runs once per row. Wherever a date is expected to be readable, the
 * locale or time zone that shapes the result is passed in, so the machine's own settings do not
 * decide the outcome. Berlin serves as the zone because its midnight differs from that of UTC,
 * which exposes code that takes the day from the raw timestamp.
 */
#include "chat/DiscussionRows.h"

#include <QTest>

namespace {

// The id joins author and timestamp, so it is unique only while one author has no two messages at
// the same time.
NativeDiscussionMessage at(const QString &author, const QString &createdAt)
{
    NativeDiscussionMessage m;
    m.id = author + createdAt;
    m.authorUserId = author;
    m.createdAt = createdAt;
    return m;
}

// One hour ahead of UTC on the March dates used below, since summer time starts only at the end of
// March.
const QTimeZone berlin("Europe/Berlin");

} // namespace

class TestDiscussionRows : public QObject
{
    Q_OBJECT
private slots:
    void hue_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<double>("hue");
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("a") << QStringLiteral("a") << 97 / 360.0;
        // The order of letters counts: 31 * 97 + 98 = 3105, which leaves 225 modulo 360, while
        // "ba" worked the same way would leave 255.
        QTest::newRow("ab") << QStringLiteral("ab") << 225 / 360.0;
        // One scalar, not two UTF-16 units: 128512 mod 360 = 352.
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001F600", 1) << 352 / 360.0;
    }

    void hue()
    {
        QFETCH(QString, seed);
        QFETCH(double, hue);
        // QCOMPARE allows doubles a small relative difference, so the last bit of the division
        // need not match.
        QCOMPARE(discussionAvatarHue(seed), hue);
    }

    // A date without a time counts as unreadable and must give an empty label.
    void dayLabel_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("label");
        // "Now" is 2025-03-10 00:30 in Berlin (23:30 UTC the day before).
        QTest::newRow("unreadable") << QStringLiteral("2025-03-09") << QString();
        QTest::newRow("today in the local zone") << QStringLiteral("2025-03-09T23:10:00Z") << QStringLiteral("Today");
        // 10:00 UTC is 11:00 on 9 March in Berlin, where it is already the 10th. Compared by UTC
        // days, this row would wrongly read "Today". The half second also checks that fractions
        // are parsed.
        QTest::newRow("yesterday") << QStringLiteral("2025-03-09T10:00:00.5Z") << QStringLiteral("Yesterday");
        QTest::newRow("this year") << QStringLiteral("2025-03-04T10:00:00Z") << QStringLiteral("Mar 4");
        QTest::newRow("last year") << QStringLiteral("2024-03-04T10:00:00Z") << QStringLiteral("Mar 4, 2024");
    }

    void dayLabel()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, label);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-09T23:30:00Z"), Qt::ISODate);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(discussionDayLabel(discussionDate(createdAt), now, us, berlin), label);
    }

    void dayTextsFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("thisYear");
        QTest::addColumn<QString>("earlier");
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 4" << "Mar 4, 2024";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QString::fromUtf8("4. M\u00e4rz")
                                << QString::fromUtf8("4. M\u00e4rz 2024");
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << QString::fromUtf8("3\u67084\u65e5")
                                  << QString::fromUtf8("2024\u5e743\u67084\u65e5");
    }
    void dayTextsFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, thisYear);
        QFETCH(QString, earlier);
        // The flag asks for the year; the order of the parts is left to the locale.
        QCOMPARE(discussionMonthDay(QDate(2025, 3, 4), false, locale), thisYear);
        QCOMPARE(discussionMonthDay(QDate(2024, 3, 4), true, locale), earlier);
        // The divider writes the day of the local zone, not of UTC: 23:30 UTC is the next day in Berlin.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-06-01T12:00:00Z"), Qt::ISODate);
        QCOMPARE(discussionDayLabel(discussionDate(QStringLiteral("2025-03-03T23:30:00Z")), now, locale, berlin), thisYear);
    }

    void timeTexts()
    {
        // 08:41 UTC is 9:41 in Berlin in winter.
        QCOMPARE(discussionTimeText(QStringLiteral("2025-03-04T08:41:00Z"), QLocale(QLocale::English, QLocale::UnitedStates), berlin),
                 QStringLiteral("9:41 AM"));
        QCOMPARE(discussionTimeText(QStringLiteral("not a date")), QString());
    }

    void dividersAndGrouping_data()
    {
        QTest::addColumn<QList<NativeDiscussionMessage>>("messages");
        QTest::addColumn<QList<bool>>("startsDay");
        QTest::addColumn<QList<bool>>("grouped");
        // The gap is taken from the message just before, not from the start of the group: the
        // third is 299 s after the second but 598 s after the first, and still groups.
        QTest::newRow("299 s groups, 300 s does not")
            << QList{at("a", "2025-03-04T10:00:00Z"), at("a", "2025-03-04T10:04:59Z"), at("a", "2025-03-04T10:09:58Z")}
            << QList{true, false, false} << QList{false, true, true};
        QTest::newRow("300 s apart")
            << QList{at("a", "2025-03-04T10:00:00Z"), at("a", "2025-03-04T10:05:00Z")} << QList{true, false}
            << QList{false, false};
        QTest::newRow("another author")
            << QList{at("a", "2025-03-04T10:00:00Z"), at("b", "2025-03-04T10:00:10Z")} << QList{true, false}
            << QList{false, false};
        // Only the upper limit counts, so a message dated an hour before its predecessor stays in
        // the group.
        QTest::newRow("negative gap groups")
            << QList{at("a", "2025-03-04T10:00:00Z"), at("a", "2025-03-04T09:00:00Z")} << QList{true, false}
            << QList{false, true};
        // Midnight in Berlin is 23:00 UTC in winter.
        QTest::newRow("across local midnight")
            << QList{at("a", "2025-03-04T22:59:00Z"), at("a", "2025-03-04T23:01:00Z")} << QList{true, true}
            << QList{false, false};
        // The first row always starts a day, readable or not. Later, a divider needs readable
        // dates on both sides: the last message falls on a new day, but its neighbour "later"
        // cannot be compared, so none is drawn.
        QTest::newRow("unreadable dates")
            << QList{at("a", "soon"), at("a", "2025-03-04T10:00:00Z"), at("a", "later"), at("a", "2025-03-05T10:00:00Z")}
            << QList{true, false, false, false} << QList{false, false, false, false};
    }

    void dividersAndGrouping()
    {
        QFETCH(QList<NativeDiscussionMessage>, messages);
        QFETCH(QList<bool>, startsDay);
        QFETCH(QList<bool>, grouped);
        QList<bool> days, groups;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            // Both helpers get the whole list and an index, since the answer depends on the
            // preceding message.
            days << discussionStartsDay(messages, i, berlin);
            groups << discussionIsGrouped(messages, i, berlin);
        }
        QCOMPARE(days, startsDay);
        QCOMPARE(groups, grouped);
    }
};

QTEST_GUILESS_MAIN(TestDiscussionRows)
#include "tst_discussionrows.moc"
