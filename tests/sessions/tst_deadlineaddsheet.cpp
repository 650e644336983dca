// The add-deadline sheet: its one rule (a blank task cannot be added), the pickers changing only
// their half of the due date, the time row following the switch, and how it looks with the time
// off and on (<build>/screenshots/sessions-deadlineadd-*.png).
#include "ScreenHarness.h"
#include "sessions/DeadlineAddSheetRules.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <ctime>

class TestDeadlineAddSheet : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("sessions")};
    // 2026-03-04 09:30 local.
    const QDateTime due{QDate(2026, 3, 4), QTime(9, 30)};

    QVariantMap sheet(const QString &text, bool includesTime)
    {
        return {{"text", text}, {"dueDate", due}, {"includesTime", includesTime}, {"title", "Add needs attention"},
                {"placeholder", "Task title"}, {"addLabel", "Add task"}};
    }

    // Whether the wheel's label of that text sits in the wheel's middle, where it comes to rest.
    static bool restsOn(QQuickItem *wheel, const QString &text)
    {
        QList<QQuickItem *> items = wheel->childItems();
        while (!items.isEmpty()) {
            QQuickItem *label = items.takeFirst();
            items.append(label->childItems());
            if (!label->inherits("QQuickText") || label->property("text").toString() != text)
                continue;
            const QPointF centre = label->mapToItem(wheel, QPointF(label->width() / 2, label->height() / 2));
            return std::abs(centre.y() - wheel->height() / 2) < 0.5;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the sheet (listed above)"); }

    void rules()
    {
        QVERIFY(!DeadlineAddSheetRules::canAdd(" \n\t "));
        QVERIFY(DeadlineAddSheetRules::canAdd("  Call  "));
        // The day picker keeps the time of day; the time picker keeps the day.
        QCOMPARE(DeadlineAddSheetRules::withDay(due, 2026, 3, 31), QDateTime(QDate(2026, 3, 31), QTime(9, 30)));
        QCOMPARE(DeadlineAddSheetRules::withTime(due, 18, 5), QDateTime(QDate(2026, 3, 4), QTime(18, 5)));
        QCOMPARE(DeadlineAddSheetRules::withDay(due, 2026, 2, 30), due); // no such day: unchanged
        QCOMPARE(DeadlineAddSheetRules::dayText(due), QString("Mar 4, 2026"));
        QCOMPARE(DeadlineAddSheetRules::timeText(QDateTime(QDate(2026, 3, 4), QTime(18, 5))), QString("6:05 PM"));
    }

    void blankTaskCannotBeAdded()
    {
        QVERIFY(screens.load("Tovrin.Sessions", "DeadlineAddSheet", sheet(" \n ", false), {440, 420}));
        QQuickItem *add = screens.find("deadlineAddButton");
        QVERIFY(add && !add->isEnabled());
        QSignalSpy added(screens.rootObject(), SIGNAL(add()));
        QVERIFY(screens.click(add));
        QCOMPARE(added.size(), 0);
        QVERIFY(!screens.find("deadlineAddTime")->isVisible());
        QVERIFY(screens.screenshot("deadlineadd-blank"));

        // Surrounding spaces are fine; the sheet trims nothing itself.
        screens.rootObject()->setProperty("text", "  Call the bank  ");
        QVERIFY(add->isEnabled());
        QVERIFY(screens.click(add));
        QCOMPARE(added.size(), 1);
        QCOMPARE(screens.rootObject()->property("text").toString(), QString("  Call the bank  "));
    }

    void timeSwitchAndPickers()
    {
        QVERIFY(screens.load("Tovrin.Sessions", "DeadlineAddSheet", sheet("Call the bank", false), {440, 480}));
        QObject *root = screens.rootObject();
        QSignalSpy timeEdits(root, SIGNAL(includesTimeEdited(bool)));
        QVERIFY(screens.click(screens.find("deadlineAddTimeSwitch")));
        QCOMPARE(timeEdits.size(), 1);
        QCOMPARE(timeEdits.at(0).at(0).toBool(), true);
        // The presenter holds the value: the switch follows it, not its own press.
        QVERIFY(!screens.find("deadlineAddTimeSwitch")->property("checked").toBool());
        root->setProperty("includesTime", true);
        QVERIFY(screens.find("deadlineAddTimeSwitch")->property("checked").toBool());
        QTRY_COMPARE(screens.find("deadlineAddTimeKnob")->x(), 18.0); // the knob's move has ended
        QQuickItem *timeRow = screens.find("deadlineAddTime");
        QVERIFY(timeRow->isVisible());
        QCOMPARE(timeRow->property("value").toString(), QString("9:30 AM"));
        QVERIFY(screens.screenshot("deadlineadd-time-on"));

        // Hours and minutes come back as a date on the same day.
        QSignalSpy dueEdits(root, SIGNAL(dueDateEdited(QDateTime)));
        QVERIFY(screens.click(timeRow));
        QQuickItem *hours = screens.find("deadlineAddHours");
        QTRY_VERIFY(hours && hours->isVisible());
        QCOMPARE(hours->property("currentIndex").toInt(), 9);
        hours->setProperty("currentIndex", 14);
        QVERIFY(!dueEdits.isEmpty());
        QCOMPARE(dueEdits.last().at(0).toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(14, 30)));
        // The wheel turns to the new hour on its own animation, which `moving` does not cover
        // (that is a drag or a flick): the picture waits until "14" rests in the middle.
        QTRY_VERIFY(restsOn(hours, QStringLiteral("14")));
        QVERIFY(screens.screenshot("deadlineadd-time-picker"));
    }

    // The field grows from two to four lines, then scrolls.
    void taskFieldGrowsToFourLines()
    {
        QVERIFY(screens.load("Tovrin.Sessions", "DeadlineAddSheet", sheet("One", false), {440, 520}));
        QQuickItem *field = screens.find("deadlineAddTextField");
        // The field's own height; the layout applies it on its next pass.
        const auto heightFor = [&](const char *text) {
            screens.rootObject()->setProperty("text", QString::fromLatin1(text));
            return field->implicitHeight();
        };
        const qreal twoLines = heightFor("One");
        const qreal threeLines = heightFor("One\nTwo\nThree");
        const qreal fourLines = heightFor("One\nTwo\nThree\nFour");
        QVERIFY2(threeLines > twoLines && fourLines > threeLines,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(twoLines).arg(threeLines).arg(fourLines)));
        QCOMPARE(heightFor("One\nTwo\nThree\nFour\nFive\nSix"), fourLines);
    }

    void calendarPicksADay()
    {
        QVERIFY(screens.load("Tovrin.Sessions", "DeadlineAddSheet", sheet("Call the bank", true), {440, 520}));
        QObject *root = screens.rootObject();
        QSignalSpy dueEdits(root, SIGNAL(dueDateEdited(QDateTime)));
        QVERIFY(screens.click(screens.find("deadlineAddDate")));
        QQuickItem *grid = screens.find("deadlineAddMonthGrid");
        QTRY_VERIFY(grid && grid->isVisible());
        QCOMPARE(grid->property("month").toInt(), 2); // March, counted from 0
        QVERIFY(screens.screenshot("deadlineadd-calendar"));
        QQuickItem *day20 = nullptr;
        for (QQuickItem *cell : screens.findAll("deadlineAddDay", grid)) {
            if (cell->property("day").toInt() == 20 && cell->property("month").toInt() == 2)
                day20 = cell;
        }
        QVERIFY(day20);
        QVERIFY(screens.click(day20));
        QCOMPARE(dueEdits.size(), 1);
        QCOMPARE(dueEdits.at(0).at(0).toDateTime(), QDateTime(QDate(2026, 3, 20), QTime(9, 30)));
    }
};

QTEST_MAIN(TestDeadlineAddSheet)
#include "tst_deadlineaddsheet.moc"
