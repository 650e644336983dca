// The calendar page's rules without a window: the month arithmetic and day texts in a fixed
// zone and locale, and the page's view model over a store filled by scripted calls (layout
// width, agenda groups and texts, selection and month moves, the notice banner, the badges as
// the clock moves, the refresh that waits for a running load).
#include "FakeAccount.h"
#include "FakeServer.h"
#include "meetings/MeetingCalendarMath.h"
#include "meetings/MeetingTexts.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "meetings/UpcomingMeetingsViewModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "support/WaitTask.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using Sync = TovrinNativeCaptureAPI::ConnectedCalendarsSync;
using Item = MeetingAgendaItem;

namespace {

const QTimeZone berlin("Europe/Berlin");

MeetingCalendar english(Qt::DayOfWeek first = Qt::Sunday)
{
    return {QLocale(QLocale::English, QLocale::UnitedStates), berlin, first};
}

NativeMeetingRecord meeting(const QString &id, const QString &startsAt, const QString &endsAt = {})
{
    NativeMeetingRecord m;
    m.id = id;
    m.title = "Meeting " + id;
    m.startsAt = startsAt;
    m.endsAt = endsAt;
    return m;
}

QString at(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// Suspends a scripted call until the test opens the gate.
QCoro::Task<> passed(ReplyGate &gate)
{
    if (!gate.isOpen())
        co_await qCoro(&gate, &ReplyGate::opened);
}

QStringList keys(UpcomingMeetingsViewModel &model)
{
    QStringList out;
    for (const Item &i : model.agendaModel()->records())
        out.append(i.key);
    return out;
}

} // namespace

class TestMeetingCalendar : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Wednesday 4 March 2026, 10:00 in Berlin.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin)};
    FakeAccount account;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<UpcomingMeetingsStore> store;

    // The store after a load whose backend list is `list` and whose sync brings no list.
    void fill(const QList<NativeMeetingRecord> &list, const QString &notice = {})
    {
        store->services().loadMeetings = [list](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            co_return QList<NativeMeetingRecord>(list); // a copy: co_return would move the capture
        };
        store->services().sync = [notice](AccountGrant, bool) -> QCoro::Task<Sync> {
            Sync s;
            s.problems = notice;
            co_return s;
        };
        waitTask(store->load(AccountCalls::grantOf(unsignedToken("u1")), false));
    }

    QDateTime local(int day, int hour, int minute = 0, int month = 3) const
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
    }

private slots:
    void init()
    {
        account.signIn("u1", unsignedToken("u1"));
        defaults = std::make_unique<Defaults>(dir.filePath(QString("d%1.ini").arg(QTest::currentTestFunction())));
        store = std::make_unique<UpcomingMeetingsStore>(&account, *defaults, clock);
        clock.setNow(local(4, 10));
    }

    void gridDays_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QDate>("first");
        // February 2026 begins on a Sunday; March 2026 too, and has 31 days; April on a Wednesday.
        QTest::newRow("28 days from the first weekday") << QDate(2026, 2, 14) << int(Qt::Sunday) << 28 << QDate(2026, 2, 1);
        QTest::newRow("31 days from the last weekday") << QDate(2026, 3, 1) << int(Qt::Monday) << 42 << QDate(2026, 2, 23);
        QTest::newRow("Wednesday 1st, Sunday first") << QDate(2026, 4, 30) << int(Qt::Sunday) << 35 << QDate(2026, 3, 29);
        QTest::newRow("Wednesday 1st, Monday first") << QDate(2026, 4, 30) << int(Qt::Monday) << 35 << QDate(2026, 3, 30);
    }
    void gridDays()
    {
        QFETCH(QDate, month);
        QFETCH(int, firstWeekday);
        const auto days = MeetingCalendarMath::gridDays(month, english(Qt::DayOfWeek(firstWeekday)));
        QTEST(int(days.size()), "cells");
        QTEST(days.first(), "first");
        QCOMPARE(days.first().dayOfWeek(), firstWeekday);
        for (qsizetype i = 1; i < days.size(); ++i)
            QCOMPARE(days.at(i), days.at(i - 1).addDays(1));
    }

    void weekdaysAndTexts()
    {
        QCOMPARE(MeetingCalendarMath::weekdaySymbols(english(Qt::Monday)), (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
        QCOMPARE(MeetingCalendarMath::weekdaySymbols(english(Qt::Sunday)), (QStringList{"S", "M", "T", "W", "T", "F", "S"}));
        // The user's first weekday is the locale's.
        QCOMPARE(MeetingCalendar{QLocale(QLocale::German, QLocale::Germany)}.firstWeekday, Qt::Monday);

        const QDate today(2026, 3, 4);
        const MeetingCalendar en = english();
        QCOMPARE(MeetingCalendarMath::dayTitle(today, today, en), QStringLiteral("Today"));
        QCOMPARE(MeetingCalendarMath::dayTitle(today.addDays(1), today, en), QStringLiteral("Tomorrow"));
        QCOMPARE(MeetingCalendarMath::dayTitle(QDate(2026, 3, 11), today, en), QStringLiteral("Wednesday, Mar 11"));
        QCOMPARE(MeetingCalendarMath::dayTitle(QDate(2027, 1, 6), today, en), QStringLiteral("Wednesday, Jan 6, 2027"));
        QCOMPARE(MeetingCalendarMath::dayTitle(QDate(2026, 3, 11), today, {QLocale(QLocale::German, QLocale::Germany), berlin}),
                 QStringLiteral("Mittwoch, 11. März"));
        QCOMPARE(MeetingCalendarMath::accessibilityDay(today, 0, en), QStringLiteral("Wednesday, March 4"));
        QCOMPARE(MeetingCalendarMath::accessibilityDay(today, 1, en), QStringLiteral("Wednesday, March 4, 1 meeting"));
        QCOMPARE(MeetingCalendarMath::accessibilityDay(today, 3, en), QStringLiteral("Wednesday, March 4, 3 meetings"));
        QCOMPARE(MeetingCalendarMath::monthTitle(today, en), QStringLiteral("March 2026"));

        // Short times as the locale writes them, in the given zone.
        const auto m = meeting("m", "2026-03-04T08:30:00Z", "2026-03-04T09:15:00Z");
        QCOMPARE(MeetingDisplay::startTimeText(m, berlin, en.locale), QStringLiteral("9:30 AM"));
        QCOMPARE(MeetingDisplay::endTimeText(m, berlin, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("10:15"));
        QCOMPARE(MeetingDisplay::startTimeText(meeting("x", "2026-03-04 08:30:00Z"), berlin, en.locale), QStringLiteral("No time"));
        // A locale whose short pattern has seconds (the C locale's "HH:mm:ss") shows none.
        const auto odd = meeting("s", "2026-03-04T09:37:04Z", "2026-03-04T09:52:04Z");
        QCOMPARE(MeetingDisplay::startTimeText(odd, berlin, QLocale::c()), QStringLiteral("10:37"));
        QCOMPARE(MeetingDisplay::endTimeText(odd, berlin, QLocale::c()), QStringLiteral("10:52"));
    }

    // Days fall where the zone says; the end stands in for a missing start; undated meetings
    // count nowhere; a selected day without meetings is still listed, earlier days are not.
    void daysAndCounts()
    {
        const MeetingCalendar en = english();
        const QList<NativeMeetingRecord> list{
            meeting("late", at(local(4, 18))),
            meeting("early", at(local(4, 9))),
            // 23:30 UTC on the 4th is past midnight in Berlin.
            meeting("night", "2026-03-04T23:30:00Z"),
            meeting("endonly", "", at(local(7, 12))),
            meeting("undated", "", "soon"),
        };
        const auto all = MeetingCalendarMath::days(list, std::nullopt, en);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0).day, QDate(2026, 3, 4));
        QCOMPARE(all.at(0).meetings.first().id, QStringLiteral("early"));
        QCOMPARE(all.at(1).day, QDate(2026, 3, 5));
        QCOMPARE(all.at(2).day, QDate(2026, 3, 7));

        const auto fromSixth = MeetingCalendarMath::days(list, QDate(2026, 3, 6), en);
        QCOMPARE(fromSixth.size(), 2);
        QCOMPARE(fromSixth.at(0).day, QDate(2026, 3, 6));
        QVERIFY(fromSixth.at(0).meetings.isEmpty());

        const auto counts = MeetingCalendarMath::counts(list, en);
        QCOMPARE(counts, (QMap<QDate, int>{{QDate(2026, 3, 4), 2}, {QDate(2026, 3, 5), 1}, {QDate(2026, 3, 7), 1}}));
    }

    void layoutWidth()
    {
        UpcomingMeetingsViewModel model(store.get(), &account, clock, english());
        QVERIFY(model.isWide()); // before the first measurement
        model.setPageWidth(820);
        QVERIFY(model.isWide());
        model.setPageWidth(819.5);
        QVERIFY(!model.isWide());
    }

    // The agenda's lines, the grid's marks, and how picking days and months changes them.
    void agendaAndSelection()
    {
        UpcomingMeetingsViewModel model(store.get(), &account, clock, english());
        NativeMeetingRecord google = meeting("a", at(local(4, 10, 5)), at(local(4, 11)));
        google.source = "google-calendar";
        google.location = "Room 4";
        fill({google, meeting("b", at(local(5, 9))), meeting("c", at(local(12, 9))), meeting("undated", "")});
        QCOMPARE(keys(model), (QStringList{"day:2026-03-04", "meeting:a", "day:2026-03-05", "meeting:b", "day:2026-03-12",
                                           "meeting:c"}));
        const Item &row = model.agendaModel()->records().at(1);
        QCOMPARE(row.startTime, QStringLiteral("10:05 AM"));
        QCOMPARE(row.endTime, QStringLiteral("11:00 AM"));
        QCOMPARE(row.detail, QStringLiteral("Google Calendar · Room 4"));
        QCOMPARE(row.badge, QStringLiteral("In 5 min"));
        QCOMPARE(row.tint, int(TovrinColor::GoogleCalendarTint));
        QCOMPARE(model.agendaModel()->records().at(3).tint, int(TovrinColor::LimeDark));
        QCOMPARE(model.agendaModel()->records().at(4).title, QStringLiteral("Thursday, Mar 12"));
        QVERIFY(model.emptyText().isEmpty());

        // March 2026 from Sunday: 1 March is the first cell, 35 cells.
        QCOMPARE(model.gridModel()->records().size(), 35);
        const auto cell = [&](int day) { return model.gridModel()->records().at(day - 1); };
        QVERIFY(cell(4).isToday);
        QCOMPARE(cell(4).count, 1);
        QCOMPARE(cell(4).tooltip, QStringLiteral("1 meeting"));
        QCOMPARE(cell(6).tooltip, QString());
        QCOMPARE(cell(12).accessibleName, QStringLiteral("Thursday, March 12, 1 meeting"));

        // A day without meetings: its title with "No meetings", then the later days.
        model.selectDay("2026-03-10");
        QCOMPARE(keys(model), (QStringList{"day:2026-03-10", "none:2026-03-10", "day:2026-03-12", "meeting:c"}));
        QVERIFY(model.agendaModel()->records().first().isSelectedDay);
        QVERIFY(!model.agendaModel()->records().at(2).isSelectedDay);
        QVERIFY(model.gridModel()->records().at(9).isSelected);
        // Again: cleared, the agenda starts at the first day with meetings.
        model.selectDay("2026-03-10");
        QVERIFY(!model.selectedDay());
        QCOMPARE(model.agendaModel()->records().first().key, QStringLiteral("day:2026-03-04"));

        // A date of April in the last row selects it and turns the card; again clears it and
        // the card stays on April.
        const int lastRow = int(model.gridModel()->records().size()) - 1;
        QCOMPARE(model.gridModel()->records().at(lastRow).day, QDate(2026, 4, 4));
        QVERIFY(!model.gridModel()->records().at(lastRow).isInMonth);
        model.selectDay("2026-04-04");
        QCOMPARE(model.month(), QDate(2026, 4, 1));
        QCOMPARE(model.selectedDay(), QDate(2026, 4, 4));
        QCOMPARE(model.monthTitle(), QStringLiteral("April 2026"));
        model.selectDay("2026-04-04");
        QVERIFY(!model.selectedDay());
        QCOMPARE(model.month(), QDate(2026, 4, 1));

        // The chevrons keep the selection; Today clears it and comes back.
        model.selectDay("2026-04-04");
        model.shiftMonth(1);
        model.shiftMonth(1);
        QCOMPARE(model.month(), QDate(2026, 6, 1));
        QVERIFY(model.selectedDay());
        model.showToday();
        QCOMPARE(model.month(), QDate(2026, 3, 1));
        QVERIFY(!model.selectedDay());
    }

    // The one text of an agenda without days: loading, else the store's message, else the
    // plain "No upcoming meetings"; a selected day always lists itself instead.
    void emptyAgendaTexts()
    {
        UpcomingMeetingsViewModel model(store.get(), &account, clock, english());
        QCOMPARE(model.emptyText(), QStringLiteral("No upcoming meetings"));

        ReplyGate release;
        store->services().loadMeetings = [&](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            co_await passed(release);
            co_return QList<NativeMeetingRecord>{};
        };
        store->services().sync = [](AccountGrant, bool) -> QCoro::Task<Sync> {
            Sync s;
            s.problems = "Outlook: sign in again";
            s.meetings = QList<NativeMeetingRecord>{};
            co_return s;
        };
        bool done = false;
        auto running = [&]() -> QCoro::Task<> {
            co_await store->load(AccountCalls::grantOf(unsignedToken("u1")), false);
            done = true;
        };
        auto task = running();
        QVERIFY(store->isLoading());
        QCOMPARE(model.emptyText(), QStringLiteral("Loading…"));
        QVERIFY(model.showsSpinner());
        model.selectDay("2026-03-04");
        QCOMPARE(keys(model), (QStringList{"day:2026-03-04", "none:2026-03-04"}));
        QVERIFY(model.emptyText().isEmpty());
        model.selectDay("2026-03-04");
        release.open();
        QTRY_VERIFY(done);
        QCOMPARE(model.emptyText(), QStringLiteral("Outlook: sign in again"));
        // The notice shows as a banner only above listed meetings.
        QVERIFY(!model.showsNotice());
        fill({meeting("a", at(local(5, 9)))}, "Outlook: sign in again");
        QVERIFY(model.showsNotice());
        QCOMPARE(model.calendarNotice(), QStringLiteral("Outlook: sign in again"));
    }

    // The badge follows the clock at each refresh: the quiet minutes, then "Now".
    void badgesFollowTheClock()
    {
        UpcomingMeetingsViewModel model(store.get(), &account, clock, english());
        fill({meeting("a", at(local(4, 10, 5)))});
        QCOMPARE(model.agendaModel()->records().at(1).badge, QStringLiteral("In 5 min"));
        clock.advance(5 * 60 * 1000);
        model.refreshBadges();
        QCOMPARE(model.agendaModel()->records().at(1).badge, QStringLiteral("Now"));
        QVERIFY(model.agendaModel()->records().at(1).badgeIsNow);
    }

    // The first load when shown is unforced; Refresh forces one, and does nothing while a load
    // runs.
    void loadsWhenShownAndRefreshes()
    {
        QList<bool> forces;
        auto hold = std::make_unique<ReplyGate>();
        hold->open();
        store->services().loadMeetings = [&](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            co_return QList<NativeMeetingRecord>{};
        };
        store->services().sync = [&](AccountGrant, bool force) -> QCoro::Task<Sync> {
            forces.append(force);
            co_await passed(*hold);
            co_return Sync();
        };
        UpcomingMeetingsViewModel model(store.get(), &account, clock, english());
        model.appear();
        QTRY_COMPARE(forces, QList<bool>{false});
        QTRY_VERIFY(!store->isRefreshing());
        hold = std::make_unique<ReplyGate>();
        model.refresh();
        QTRY_COMPARE(forces, (QList<bool>{false, true}));
        QVERIFY(model.showsSpinner());
        model.refresh();
        hold->open();
        QTRY_VERIFY(!store->isRefreshing());
        QCOMPARE(forces, (QList<bool>{false, true}));
    }
};

QTEST_GUILESS_MAIN(TestMeetingCalendar)
#include "tst_meetingcalendar.moc"
