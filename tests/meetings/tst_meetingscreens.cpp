// The calendar page drawn offscreen in its states: loading, a message, full with the calendar
// notice (wide, with the rows' badges), a selected day without meetings, and narrow inside
// the home column; and the clicks that drive it (a grid day, Today, Refresh).
#include "FakeAccount.h"
#include "FakeServer.h"
#include "ScreenHarness.h"
#include "support/WaitTask.h"

#include "meetings/UpcomingMeetingsStore.h"
#include "meetings/UpcomingMeetingsViewModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using Sync = TovrinNativeCaptureAPI::ConnectedCalendarsSync;

namespace {

// The dates used here fall before summer time starts on 29 March 2026, so Berlin is UTC+1: 10:00
// local is 09:00Z.
const QTimeZone berlin("Europe/Berlin");

// Checks the gate first, because a signal sent before the wait would never be seen and the reply
// would hang. The gate is held by reference and must outlive the wait.
QCoro::Task<> passed(ReplyGate &gate)
{
    if (!gate.isOpen())
        co_await qCoro(&gate, &ReplyGate::opened);
}

} // namespace

// Drives the real store and view model behind the page, with scripted backend and sync calls.
// Tests set backendList, notice and gate before show(), then read the items by object name.
class TestMeetingScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("meetings")};
    QTemporaryDir dir;
    // Wednesday 4 March 2026, 10:00 in Berlin.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin)};
    FakeAccount account;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<UpcomingMeetingsStore> store;
    std::unique_ptr<UpcomingMeetingsViewModel> model;
    // Holds back the backend's replies while closed. Replacing it destroys the old gate, so no
    // load may still be waiting on that one.
    std::unique_ptr<ReplyGate> gate;
    QList<NativeMeetingRecord> backendList;
    QString notice;
    // One entry for each sync call, in order, holding its force flag.
    QList<bool> forces;

    // The title doubles as the id, so titles in one list must differ. Times are stored in UTC:
    // 10:05 on the 4th for 45 minutes becomes 2026-03-04T09:05:00Z to 09:50:00Z.
    NativeMeetingRecord meeting(const QString &title, const QDateTime &start, int minutes, const QString &source,
                                const QString &location = {}, const QString &project = {})
    {
        NativeMeetingRecord m;
        m.id = title;
        m.title = title;
        m.startsAt = start.toUTC().toString(Qt::ISODate);
        m.endsAt = start.addSecs(60 * minutes).toUTC().toString(Qt::ISODate);
        m.source = source;
        m.location = location;
        m.projectName = project;
        return m;
    }
    QDateTime local(int day, int hour, int minute = 0) const { return QDateTime(QDate(2026, 3, day), QTime(hour, minute), berlin); }

    // Chosen around the clock's 10:00: the standup (9:50 to 10:10) is running, the review starts
    // in 5 minutes, and the rest are hours or days off. None falls on the 10th, which
    // daySelected() relies on.
    QList<NativeMeetingRecord> fullList()
    {
        return {meeting("Team standup", local(4, 9, 50), 20, "google-calendar", "Google Meet"),
                meeting("Design review", local(4, 10, 5), 45, "google-calendar", "Room 4"),
                meeting("1:1 with Sam", local(4, 15), 30, "outlook-calendar"),
                meeting("Onboarding study sync", local(5, 11), 60, "project", "Studio 2", "Onboarding study"),
                meeting("Quarterly planning with the whole product and design group", local(12, 14), 90, "google-calendar",
                        "Room 1, second floor, east wing")};
    }

    // Shows the host (which starts the unforced load, in a column at most 728 wide), or the
    // page alone after a load, at the given size.
    bool show(QSize size, const QString &type = QStringLiteral("UpcomingMeetingsView"))
    {
        // The model gets a bare pointer to the store, so it has to go before the store does.
        // Sunday as first weekday fixes the cell positions that daySelected() counts on.
        model = std::make_unique<UpcomingMeetingsViewModel>(
            store.get(), &account, clock, MeetingCalendar{QLocale(QLocale::English, QLocale::UnitedStates), berlin, Qt::Sunday});
        // The page alone does not start a load, so it is done here first, unforced like the
        // host's.
        if (type != QLatin1String("UpcomingMeetingsView"))
            waitTask(store->load(AccountCalls::grantOf(unsignedToken("u1")), false));
        return screens.load(QStringLiteral("Tovrin.Meetings"), type, {{"model", QVariant::fromValue<QObject *>(model.get())}}, size);
    }
    // Every agenda line holds the three kinds of line; only its own is shown.
    int shownRows(const QString &name = QStringLiteral("meetingRow"))
    {
        int n = 0;
        for (QQuickItem *row : screens.findAll(name))
            n += row->isVisible() ? 1 : 0;
        return n;
    }
    // A missing item gives an empty string rather than a crash, so a retrying comparison can wait
    // for the item to appear.
    QString text(const QString &name) { return screens.find(name) ? screens.find(name)->property("text").toString() : QString(); }

private slots:
    void init()
    {
        account.signIn("u1", unsignedToken("u1"));
        // A settings file named after the test function keeps one test's cached meetings out of
        // the next.
        defaults = std::make_unique<Defaults>(dir.filePath(QString("d%1.ini").arg(QTest::currentTestFunction())));
        store = std::make_unique<UpcomingMeetingsStore>(&account, *defaults, clock);
        gate = std::make_unique<ReplyGate>();
        gate->open();
        backendList.clear();
        notice.clear();
        forces.clear();
        store->services().loadMeetings = [this](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            // The gate is picked when the call starts; one installed later affects later calls.
            // The list is read after the gate opens, so a reply carries its contents at that
            // moment.
            ReplyGate &held = *gate;
            co_await passed(held);
            co_return QList<NativeMeetingRecord>(backendList); // a copy: co_return would move the member
        };
        // Returns problems but no meeting list, so the store asks the backend a second time and
        // the final list is still backendList.
        store->services().sync = [this](AccountGrant, bool force) -> QCoro::Task<Sync> {
            forces.append(force);
            Sync s;
            s.problems = notice;
            co_return s;
        };
    }
    void cleanup()
    {
        // The screen goes before the model it is bound to, and the model before the store. The
        // result is kept and checked last, because a failing QVERIFY returns at once and would
        // skip the rest of the teardown.
        const bool clean = screens.reset();
        model.reset();
        // A load still running uses the store, so the store is destroyed only after it ends.
        QTRY_VERIFY(!store->isRefreshing());
        store.reset();
        QVERIFY2(clean, "warnings while showing the screen (listed above)");
    }

    void loading()
    {
        // A fresh gate is closed, which freezes the load at its first backend call.
        gate = std::make_unique<ReplyGate>();
        QVERIFY(show({1100, 760}));
        QTRY_VERIFY(store->isLoading());
        // The sync comes after the first backend list, so while that is held no sync has been
        // asked for.
        QCOMPARE(forces, QList<bool>{});
        QTRY_COMPARE(text("agendaEmptyText"), QStringLiteral("Loading…"));
        QVERIFY(screens.isShown("refreshSpinner"));
        QVERIFY(!screens.isShown("refreshButton"));
        QVERIFY(screens.screenshot("calendar-loading"));
        // Lets the held load finish; otherwise the wait in cleanup() would time out.
        gate->open();
    }

    void message()
    {
        notice = "Google Calendar needs to be reconnected.";
        QVERIFY(show({1100, 760}));
        QTRY_VERIFY(!store->isRefreshing());
        QCOMPARE(forces, QList<bool>{false});
        QTRY_COMPARE(text("agendaEmptyText"), notice);
        // With no meetings the problem text takes the agenda's place, so the separate notice must
        // not repeat it.
        QVERIFY(!screens.isShown("calendarNotice"));
        QVERIFY(screens.isShown("refreshButton"));
        QVERIFY(screens.screenshot("calendar-message"));
    }

    void fullWithNotice()
    {
        backendList = fullList();
        notice = "Outlook Calendar could not sync: sign in again.";
        QVERIFY(show({1100, 820}, "MacUpcomingMeetingsPage"));
        QTRY_VERIFY(!store->isRefreshing());
        QTRY_COMPARE(shownRows(), 5);
        QVERIFY(screens.isShown("calendarNotice"));
        QVERIFY(!screens.isShown("agendaEmptyText"));
        QCOMPARE(text("monthTitle"), QStringLiteral("March 2026"));
        // Wide: the card sits right of the agenda, 272 wide.
        QQuickItem *card = screens.find("monthCard");
        QQuickItem *agenda = screens.find("agenda");
        QCOMPARE(card->width(), 272.0);
        // Scene coordinates make the two comparable even if they have different parents.
        QVERIFY(card->mapToScene({0, 0}).x() > agenda->mapToScene({0, 0}).x() + agenda->width());
        QStringList badges;
        // Hidden badges are skipped, since rows whose meeting is neither running nor near have
        // nothing to show.
        for (QQuickItem *b : screens.findAll("rowBadge"))
            if (b->isVisible())
                badges.append(b->childItems().first()->property("text").toString());
        QCOMPARE(badges, (QStringList{"Now", "In 5 min"}));
        QVERIFY(screens.screenshot("calendar-full"));

        // Refresh forces a load; the spinner stands in while it runs.
        gate = std::make_unique<ReplyGate>();
        QVERIFY(screens.click(screens.find("refreshButton")));
        QTRY_VERIFY(screens.isShown("refreshSpinner"));
        gate->open();
        QTRY_VERIFY(!store->isRefreshing());
        QCOMPARE(forces, (QList<bool>{false, true}));
    }

    void daySelected()
    {
        backendList = fullList();
        QVERIFY(show({1100, 820}, "MacUpcomingMeetingsPage"));
        QTRY_COMPARE(shownRows(), 5);
        // Tuesday 10 March: the 10th cell of a grid that starts on Sunday 1 March.
        QList<QQuickItem *> cells;
        // The grid may have children that are not days, such as a Repeater; the number property
        // picks out the day cells.
        for (QQuickItem *c : screens.findAll("monthGrid").first()->childItems())
            if (c->property("number").isValid())
                cells.append(c);
        // Five full weeks: 31 days of March from Sunday the 1st, then 4 days of April. Index 9 is
        // therefore the 10th.
        QCOMPARE(cells.size(), 35);
        QVERIFY(screens.click(cells.at(9)));
        QTRY_COMPARE(shownRows("noMeetingsText"), 1);
        // One of the five meetings lies after the 10th, the planning on the 12th, and one row
        // remains.
        QTRY_COMPARE(shownRows(), 1);
        QVERIFY(screens.screenshot("calendar-day-selected"));
        QVERIFY(screens.click(screens.find("todayButton")));
        QTRY_COMPARE(shownRows(), 5);
        // Today clears the selection instead of selecting the 4th, which brings the full agenda
        // back.
        QVERIFY(!model->selectedDay());
    }

    void narrow()
    {
        backendList = fullList();
        // Uses the host, which starts its own load, so the rows are awaited rather than expected
        // at once.
        QVERIFY(show({760, 900}));
        QTRY_COMPARE(shownRows(), 5);
        QVERIFY(!model->isWide());
        QQuickItem *card = screens.find("monthCard");
        QQuickItem *agenda = screens.find("agenda");
        QCOMPARE(card->width(), 320.0);
        // Narrow: the card stands above the agenda instead of beside it.
        QVERIFY(agenda->mapToScene({0, 0}).y() > card->mapToScene({0, 0}).y() + card->height());
        QVERIFY(screens.screenshot("calendar-narrow"));
    }
};

// Qt Quick items need a GUI application object, which this macro creates.
QTEST_MAIN(TestMeetingScreens)
#include "tst_meetingscreens.moc"
