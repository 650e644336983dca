// Dates and times shown to the user follow the user's locale: the same moments written for a US
// and a German user, in the order and words of each (the day-first order, the 24-hour clock),
// never a US pattern with the other locale's month names. The texts that are stored, compared or
// fixed in their words (a task's due text, a project's "Updated" date, a visit's time, a
// contribution's day, a lecture task's due label, a timeline date) are US English in every
// locale. The program runs with a German system locale (see main).
#include "app/home/NeedsAttentionGrouping.h"
#include "backend/models/NativeMeetingRecord.h"
#include "backend/projects/NativeContribution.h"
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/classes/NativeLectureMaterial.h"
#include "meetings/MeetingTexts.h"
#include "projects/ProjectInfoSheetModel.h"
#include "services/RecentActivityStore.h"

#include <QTest>

namespace {

const QTimeZone berlin("Europe/Berlin");

// 10:34 in Berlin on Saturday, 19 December 2026.
QDateTime morning() { return QDateTime(QDate(2026, 12, 19), QTime(10, 34), berlin); }

} // namespace

class TestLocaleTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE")); }

    void texts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString meetingStart = morning().toUTC().toString(Qt::ISODate);
        NativeMeetingRecord meeting;
        meeting.startsAt = meetingStart;
        const QDateTime now = morning().addSecs(3600);
        const QString earlier = QDateTime(QDate(2026, 12, 12), QTime(9, 5), berlin).toUTC().toString(Qt::ISODate);
        NativeLectureMaterial::Action action;
        action.dueDate = QStringLiteral("2026-12-19");
        action.dueTime = QStringLiteral("09:05");
        NativeLectureMaterial::Action nextYear = action;
        nextYear.dueDate = QStringLiteral("2027-01-04");
        nextYear.dueTime.clear();
        const ProjectInfoSheetModel sheet([](const QString &text, const QTimeZone &) -> std::optional<QDateTime> {
            const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
            return parsed.isValid() ? std::optional(parsed) : std::nullopt;
        });

        const QLocale before;
        for (const QString &name : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
            const QLocale locale(name);
            QLocale::setDefault(locale);
            const bool us = name == QLatin1String("en_US");
            const auto row = [&](const char *what, const QString &text, const QString &en, const QString &de) {
                QTest::addRow("%s %s", qPrintable(name), what) << name << text << (us ? en : de);
            };
            row("meeting start", MeetingDisplay::timeText(meeting, berlin, locale), "10:34 AM", "10:34");
            row("session today", NativeSessionRecord::formatTime(meetingStart, now, locale, berlin), "10:34 AM", "10:34");
            row("session a week ago", NativeSessionRecord::formatTime(earlier, now, locale, berlin), "Dec 12", "12. Dez.");
            row("meeting header", NativeMeetingRecord::formatDateTime(meetingStart, locale, berlin), "Dec 19, 10:34 AM",
                "19. Dez., 10:34");

            // Fixed English, whatever the user's locale.
            const auto fixed = [&](const char *what, const QString &text, const QString &en) { row(what, text, en, en); };
            fixed("attention item", NeedsAttentionDue::text("Ship", morning(), true, berlin), "Ship due Dec 19, 2026, 10:34 AM");
            fixed("attention item, date only", NeedsAttentionDue::text("Ship", morning(), false, berlin),
                  "Ship due Dec 19, 2026");
            fixed("project updated", sheet.formatDate(meetingStart, berlin), "Dec 19, 10:34 AM");
            fixed("visited", RecentActivityStore::timeText(morning().addSecs(-360), berlin), "10:28 AM");
            fixed("contribution day", NativeContributionCalendar::label(QStringLiteral("2026-12-19"), QStringLiteral("MMM d")),
                  "Dec 19");
            fixed("contribution weekday", NativeContributionCalendar::label(QStringLiteral("2026-12-19"), QStringLiteral("EEEEE")),
                  "S");
            fixed("contribution week", NativeContributionCalendar::weekLabel(QStringLiteral("2026-12-14")),
                  QStringLiteral("Dec 14 \u2013 Dec 20, 2026"));
            fixed("timeline date", ProjectCloudMapper::formatTimelineDate(meetingStart), "Dec 19, 2026, 09:34 UTC");
            fixed("lecture action", action.dueLabel(now), "Sat, Dec 19 \u00B7 9:05 AM");
            fixed("lecture action next year", nextYear.dueLabel(now), "Mon, Jan 4, 2027");
        }
        QLocale::setDefault(before);
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // A text that is no date keeps the words of each reader whatever the locale.
    void undatedTexts()
    {
        const QLocale german(QStringLiteral("de_DE"));
        NativeMeetingRecord meeting;
        QCOMPARE(MeetingDisplay::timeText(meeting, berlin, german), QStringLiteral("No time"));
        QCOMPARE(NativeMeetingRecord::formatDateTime(QStringLiteral("soon"), german, berlin), QStringLiteral("No date"));
        QCOMPARE(NativeSessionRecord::formatTime(QStringLiteral("soon"), morning(), german, berlin), QStringLiteral("Recent"));
        const QString yesterday = morning().addDays(-1).toUTC().toString(Qt::ISODate);
        QCOMPARE(NativeSessionRecord::formatTime(yesterday, morning(), german, berlin), QStringLiteral("Yesterday"));
    }
};

// A German user's system: the fixed texts may not follow it.
int main(int argc, char **argv)
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    TestLocaleTexts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localetexts.moc"
