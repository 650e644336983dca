/*
 * Checks the fixed tables behind a session's tabs: raw values lead back to their tabs, and tabsFor
 * picks and orders the tabs for a lecture or a meeting. No state is shared, so the tests can run
 * in any order.
 */
#include "sessions/SessionDetailTab.h"

#include <QTest>

using namespace SessionDetail;

class TestSessionTabs : public QObject
{
    Q_OBJECT
private slots:
    void rawValuesRoundTrip()
    {
        for (Tab tab : allTabs())
            QCOMPARE(tabFromRawValue(rawValue(tab)), std::optional<Tab>(tab));
        // Bar titles and ids are not raw values, nor is a case change.
        QVERIFY(!tabFromRawValue(QStringLiteral("Notes")));
        QVERIFY(!tabFromRawValue(QStringLiteral("overview")));
        QVERIFY(!tabFromRawValue(QString()));
    }

    void barTitlesAndIdsOfALecture()
    {
        QStringList titles, ids;
        for (Tab tab : tabsFor(true, true)) {
            titles << barTitle(tab);
            ids << barId(tab);
        }
        QCOMPARE(titles, (QStringList{"Notes", "Exam hints", "Practice", "Flashcards", "Tasks", "Transcript",
                                      "Discussion"}));
        // The ids keep the raw values, spaces and capitals included.
        QCOMPARE(ids.first(), QStringLiteral("session-tab-Study notes"));
        // The fifth tab is titled "Tasks", but its id comes from the raw value "Actions".
        QCOMPARE(ids.at(4), QStringLiteral("session-tab-Actions"));
    }

    void meetingTabs()
    {
        QCOMPARE(tabsFor(false, false), (QList<Tab>{Tab::Overview, Tab::Decisions, Tab::Transcript}));
        // The second argument adds Discussion, after the other tabs.
        QCOMPARE(tabsFor(false, true).last(), Tab::Discussion);
        QVERIFY(!tabsFor(true, true).contains(Tab::Files));
    }
};

QTEST_GUILESS_MAIN(TestSessionTabs)
#include "tst_sessiontabs.moc"
