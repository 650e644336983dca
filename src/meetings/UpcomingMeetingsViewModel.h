#pragma once

#include "backend/api/AccountCalls.h"
#include "design/TovrinColor.h"
#include "meetings/MeetingCalendarMath.h"
#include "platform/KeyedListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AccountSession;
class Clock;
class UpcomingMeetingsStore;

// One date of the month grid, with everything its cell shows.
struct MeetingGridDay
{
    QDate day;
    QString number;
    bool isInMonth = false;
    bool isToday = false;
    bool isSelected = false;
    int count = 0;
    QString tooltip; // empty: no tooltip
    QString accessibleName;
    bool operator==(const MeetingGridDay &) const = default;
};

// One line of the agenda: a day's title, its "No meetings" line, or a meeting row.
struct MeetingAgendaItem
{
    enum Kind { DayTitle, NoMeetings, Meeting };
    QString key;
    int kind = DayTitle;
    bool firstOfAgenda = false; // no gap above the first day
    // Day title
    QString title;
    bool isSelectedDay = false;
    // Meeting row
    QString startTime;
    QString endTime; // empty: no end line
    QString detail;
    int tint = TovrinColor::LimeDark; // the palette member of the calendar's mark
    QString badge; // empty: no badge
    bool badgeIsNow = false;
    bool operator==(const MeetingAgendaItem &) const = default;
};

// The calendar page and its host: the first load each time it is shown, the forced reload,
// the shown month and selected day, and the agenda and grid drawn from the store's meetings.
// The meeting badges are worked out again every 30 seconds.
class UpcomingMeetingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's screens")
    Q_PROPERTY(qreal pageWidth READ pageWidth WRITE setPageWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool isWide READ isWide NOTIFY layoutChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY storeChanged)
    Q_PROPERTY(QString calendarNotice READ calendarNotice NOTIFY storeChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY storeChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY agendaChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdaySymbols READ weekdaySymbols CONSTANT)
    Q_PROPERTY(QAbstractItemModel *agenda READ agendaModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *grid READ gridModel CONSTANT)

public:
    static constexpr qreal wideFrom = 820;
    static constexpr int badgeRefreshMs = 30'000;

    // account: whose stored token the loads carry, read when the page is shown.
    UpcomingMeetingsViewModel(UpcomingMeetingsStore *store, AccountSession *account, Clock &clock,
                              MeetingCalendar calendar = MeetingCalendar::current(), QObject *parent = nullptr);

    qreal pageWidth() const { return m_pageWidth; }
    void setPageWidth(qreal width);
    bool isWide() const { return m_pageWidth >= wideFrom; }
    bool showsSpinner() const;
    QString calendarNotice() const;
    bool showsNotice() const;
    // The agenda's one text when no day is listed; empty while days are.
    QString emptyText() const { return m_emptyText; }
    QString monthTitle() const;
    QStringList weekdaySymbols() const;
    KeyedListModel<MeetingAgendaItem> *agendaModel() { return &m_agenda; }
    KeyedListModel<MeetingGridDay> *gridModel() { return &m_grid; }

    QDate month() const { return m_month; }
    std::optional<QDate> selectedDay() const { return m_selected; }

    // The host is shown: an unforced load with the signed-in account's token.
    Q_INVOKABLE void appear();
    // Refresh and Ctrl+R: a forced load, only while no load runs (the spinner stands in for
    // the button meanwhile).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void shiftMonth(int months);
    // Today: the current month, no selected day.
    Q_INVOKABLE void showToday();
    // A grid click: selects the date, or clears it when it is the selected one; the card turns
    // to the date's month either way. `dayKey` is the date as "yyyy-MM-dd".
    Q_INVOKABLE void selectDay(const QString &dayKey);
    // The badges against the clock's time now (the 30-second timer calls it).
    void refreshBadges();

signals:
    void layoutChanged();
    void storeChanged();
    void agendaChanged();
    void monthChanged();

private:
    QDate today() const;
    void rebuildAgenda();
    void rebuildGrid();
    QString emptyTextNow() const;

    QPointer<UpcomingMeetingsStore> m_store;
    QPointer<AccountSession> m_account;
    Clock &m_clock;
    MeetingCalendar m_calendar;
    AccountGrant m_grant;
    QDate m_month;
    std::optional<QDate> m_selected;
    qreal m_pageWidth = 1000; // wide until measured
    QString m_emptyText;
    KeyedListModel<MeetingAgendaItem> m_agenda;
    KeyedListModel<MeetingGridDay> m_grid;
    QTimer m_badgeTimer;
};
