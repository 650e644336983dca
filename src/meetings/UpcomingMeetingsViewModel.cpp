/*
 * Turns the store's meetings, the clock's time and the user's choice of month and day into two
 * list models, the agenda and the month grid. Loads are asked of the store, its signals bring the
 * outcome back, and both models are then built again in full rather than patched. The selected day
 * shapes both models, the shown month only the grid. A timer repeats both rebuilds, because
 * passing time changes badges and today's mark without any store signal.
 */
#include "meetings/UpcomingMeetingsViewModel.h"

#include "backend/AccountSession.h"
#include "meetings/MeetingTexts.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

namespace {

using Item = MeetingAgendaItem;
using Day = MeetingGridDay;

// The ISO form, such as "2024-03-05", is the grid's record key and also the argument selectDay()
// parses, so both have to keep the same format.
QString dayKey(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

// The clock is held by reference and read on each timer tick, so it must outlive this object. The
// store and the account are held through QPointer and read as null once deleted, which is why the
// methods test m_store first.
UpcomingMeetingsViewModel::UpcomingMeetingsViewModel(UpcomingMeetingsStore *store, AccountSession *account, Clock &clock,
                                                     MeetingCalendar calendar, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_account(account)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_agenda([](const Item &i) { return i.key; },
               {{"kind", [](const Item &i) { return QVariant(i.kind); }},
                {"firstOfAgenda", [](const Item &i) { return QVariant(i.firstOfAgenda); }},
                {"title", [](const Item &i) { return QVariant(i.title); }},
                {"isSelectedDay", [](const Item &i) { return QVariant(i.isSelectedDay); }},
                {"startTime", [](const Item &i) { return QVariant(i.startTime); }},
                {"endTime", [](const Item &i) { return QVariant(i.endTime); }},
                {"detail", [](const Item &i) { return QVariant(i.detail); }},
                {"tint", [](const Item &i) { return QVariant(i.tint); }},
                {"badge", [](const Item &i) { return QVariant(i.badge); }},
                {"badgeIsNow", [](const Item &i) { return QVariant(i.badgeIsNow); }}},
               this)
    , m_grid([](const Day &d) { return dayKey(d.day); },
             {{"dayKey", [](const Day &d) { return QVariant(dayKey(d.day)); }},
              {"number", [](const Day &d) { return QVariant(d.number); }},
              {"isInMonth", [](const Day &d) { return QVariant(d.isInMonth); }},
              {"isToday", [](const Day &d) { return QVariant(d.isToday); }},
              {"isSelected", [](const Day &d) { return QVariant(d.isSelected); }},
              {"count", [](const Day &d) { return QVariant(d.count); }},
              {"tooltip", [](const Day &d) { return QVariant(d.tooltip); }},
              {"accessibleName", [](const Day &d) { return QVariant(d.accessibleName); }}},
             this)
{
    // The grant the page was opened with; it only says whose meetings to load.
    if (m_account)
        m_grant = AccountCalls(m_account).storedGrant();
    // Has to be set before rebuildGrid() below, which lays out m_month. It is kept on the first of
    // a month throughout, so adding months never has to cut the day short, as 31 January plus one
    // month would.
    m_month = MeetingCalendarMath::monthStart(today());
    if (m_store) {
        for (auto signal : {&UpcomingMeetingsStore::isLoadingChanged, &UpcomingMeetingsStore::isRefreshingChanged,
                            &UpcomingMeetingsStore::calendarNoticeChanged, &UpcomingMeetingsStore::meetingsChanged,
                            &UpcomingMeetingsStore::messageChanged})
            connect(m_store, signal, this, &UpcomingMeetingsViewModel::storeChanged);
        // The refreshing flag and the calendar notice are left out here, since neither feeds the
        // agenda or the grid. Loading and message are in because emptyTextNow() reads them at the
        // end of rebuildAgenda().
        for (auto signal : {&UpcomingMeetingsStore::meetingsChanged, &UpcomingMeetingsStore::isLoadingChanged,
                            &UpcomingMeetingsStore::messageChanged})
            connect(m_store, signal, this, [this] {
                rebuildAgenda();
                rebuildGrid();
            });
    }
    m_badgeTimer.setInterval(badgeRefreshMs);
    connect(&m_badgeTimer, &QTimer::timeout, this, &UpcomingMeetingsViewModel::refreshBadges);
    m_badgeTimer.start();
    rebuildAgenda();
    rebuildGrid();
}

QDate UpcomingMeetingsViewModel::today() const
{
    return MeetingCalendarMath::dayOf(m_clock.now(), m_calendar);
}

void UpcomingMeetingsViewModel::setPageWidth(qreal width)
{
    if (qFuzzyCompare(m_pageWidth, width))
        return;
    m_pageWidth = width;
    emit layoutChanged();
}

bool UpcomingMeetingsViewModel::showsSpinner() const
{
    return m_store && (m_store->isLoading() || m_store->isRefreshing());
}

QString UpcomingMeetingsViewModel::calendarNotice() const
{
    return m_store ? m_store->calendarNotice() : QString();
}

bool UpcomingMeetingsViewModel::showsNotice() const
{
    return m_store && !m_store->calendarNotice().isEmpty() && !m_store->meetings().isEmpty();
}

QString UpcomingMeetingsViewModel::emptyTextNow() const
{
    // Reads the agenda's current records, so it is right only after setRecords(). Loading is
    // tested before the message, so a message still held from an earlier load does not show while
    // a new one runs.
    if (!m_agenda.records().isEmpty())
        return {};
    if (m_store && m_store->isLoading())
        return QStringLiteral("Loading…");
    if (m_store && !m_store->message().isEmpty())
        return m_store->message();
    return QStringLiteral("No upcoming meetings");
}

QString UpcomingMeetingsViewModel::monthTitle() const
{
    return MeetingCalendarMath::monthTitle(m_month, m_calendar);
}

QStringList UpcomingMeetingsViewModel::weekdaySymbols() const
{
    return MeetingCalendarMath::weekdaySymbols(m_calendar);
}

void UpcomingMeetingsViewModel::appear()
{
    if (m_store)
        Tasks::launch(m_store->load(m_grant, false), m_store);
}

void UpcomingMeetingsViewModel::refresh()
{
    if (!m_store || showsSpinner())
        return;
    // Not tied to the page: the store's values tell how it went.
    Tasks::launch(m_store->load(m_grant, true), m_store);
}

void UpcomingMeetingsViewModel::shiftMonth(int months)
{
    // Negative counts go back: 2024-01-01 with -1 gives 2023-12-01. An invalid result leaves
    // everything as it was. The agenda needs no rebuild because it does not depend on the shown
    // month.
    const QDate moved = m_month.addMonths(months);
    if (!moved.isValid())
        return;
    m_month = MeetingCalendarMath::monthStart(moved);
    emit monthChanged();
    rebuildGrid();
}

void UpcomingMeetingsViewModel::showToday()
{
    m_month = MeetingCalendarMath::monthStart(today());
    m_selected.reset();
    emit monthChanged();
    rebuildAgenda();
    rebuildGrid();
}

// Inside this method the parameter hides the file's dayKey() function.
void UpcomingMeetingsViewModel::selectDay(const QString &dayKey)
{
    const QDate day = QDate::fromString(dayKey, Qt::ISODate);
    if (!day.isValid())
        return;
    if (m_selected && *m_selected == day)
        m_selected.reset();
    else
        m_selected = day;
    // The date may lie outside the shown month: with March 2024 shown, "2024-04-02" selects 2
    // April and turns the grid to April. A second click clears the selection, and April stays.
    m_month = MeetingCalendarMath::monthStart(day);
    emit monthChanged();
    rebuildAgenda();
    rebuildGrid();
}

void UpcomingMeetingsViewModel::refreshBadges()
{
    rebuildAgenda();
    // Past midnight "Today" and the red day move on.
    rebuildGrid();
}

void UpcomingMeetingsViewModel::rebuildAgenda()
{
    const QList<NativeMeetingRecord> meetings = m_store ? m_store->meetings() : QList<NativeMeetingRecord>();
    const QDate now = today();
    const QDateTime instant = m_clock.now();
    QList<Item> items;
    for (const MeetingDayGroup &group : MeetingCalendarMath::days(meetings, m_selected, m_calendar)) {
        const QString key = dayKey(group.day);
        Item title;
        // The prefixes keep keys apart within one day: a day without meetings yields both
        // "day:2024-03-05" and "none:2024-03-05".
        title.key = QStringLiteral("day:") + key;
        title.kind = Item::DayTitle;
        title.firstOfAgenda = items.isEmpty();
        title.title = MeetingCalendarMath::dayTitle(group.day, now, m_calendar);
        title.isSelectedDay = m_selected && *m_selected == group.day;
        items.append(title);
        if (group.meetings.isEmpty()) {
            Item none;
            none.key = QStringLiteral("none:") + key;
            none.kind = Item::NoMeetings;
            items.append(none);
        }
        for (const NativeMeetingRecord &m : group.meetings) {
            Item row;
            row.key = QStringLiteral("meeting:") + m.id;
            row.kind = Item::Meeting;
            row.title = m.title;
            row.startTime = MeetingDisplay::startTimeText(m, m_calendar.zone, m_calendar.locale);
            row.endTime = MeetingDisplay::endTimeText(m, m_calendar.zone, m_calendar.locale);
            row.detail = MeetingDisplay::calendarDetail(m);
            row.tint = MeetingDisplay::calendarTint(m);
            row.badge = MeetingDisplay::calendarBadge(m, instant);
            // Depends on the exact wording calendarBadge() returns; if that text changes or is
            // translated, this comparison has to change with it.
            row.badgeIsNow = row.badge == QLatin1String("Now");
            items.append(row);
        }
    }
    m_agenda.setRecords(items);
    // Must follow setRecords(), because the text depends on whether the agenda has rows.
    // agendaChanged announces this text alone; row changes go through the model.
    const QString empty = emptyTextNow();
    if (empty != m_emptyText) {
        m_emptyText = empty;
        emit agendaChanged();
    }
}

void UpcomingMeetingsViewModel::rebuildGrid()
{
    const QList<NativeMeetingRecord> meetings = m_store ? m_store->meetings() : QList<NativeMeetingRecord>();
    // Counts come from all of the store's meetings, whatever day is selected, unlike the agenda,
    // which hands the selection to days().
    const QMap<QDate, int> counts = MeetingCalendarMath::counts(meetings, m_calendar);
    const QDate now = today();
    QList<Day> days;
    for (const QDate &date : MeetingCalendarMath::gridDays(m_month, m_calendar)) {
        Day d;
        d.day = date;
        d.number = m_calendar.locale.toString(date.day());
        d.isInMonth = date.year() == m_month.year() && date.month() == m_month.month();
        d.isToday = date == now;
        d.isSelected = m_selected && *m_selected == date;
        // A date missing from the map gives 0, which leaves the tooltip empty; 1 gives "1 meeting"
        // and 3 gives "3 meetings".
        d.count = counts.value(date);
        if (d.count > 0)
            d.tooltip = m_calendar.locale.toString(d.count) + QStringLiteral(" meeting")
                        + (d.count == 1 ? QString() : QStringLiteral("s"));
        d.accessibleName = MeetingCalendarMath::accessibilityDay(date, d.count, m_calendar);
        days.append(d);
    }
    m_grid.setRecords(days);
}
