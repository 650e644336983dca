// Dates and times shown to the user follow the user's locale: the same moments written for a US
// and a German user, in the order and words of each (the day-first order, the 24-hour clock),
// never a US pattern with the other locale's month names. (The deadline checklist's texts and a lecture
// task's due label are fixed English in every locale.)
#include "app/home/NeedsAttentionGrouping.h"
#include "backend/models/NativeMeetingRecord.h"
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

        for (const QString &name : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
            const QLocale locale(name);
            const bool us = name == QLatin1String("en_US");
            const auto row = [&](const char *what, const QString &text, const QString &en, const QString &de) {
                QTest::addRow("%s %s", qPrintable(name), what) << name << text << (us ? en : de);
            };
            row("meeting start", MeetingDisplay::timeText(meeting, berlin, locale), "10:34 AM", "10:34");
            row("visited", RecentActivityStore::timeText(morning().addSecs(-360), berlin, locale), "10:28 AM", "10:28");
            row("session today", NativeSessionRecord::formatTime(meetingStart, now, locale, berlin), "10:34 AM", "10:34");
            row("session a week ago", NativeSessionRecord::formatTime(earlier, now, locale, berlin), "Dec 12", "12. Dez.");
            row("meeting header", NativeMeetingRecord::formatDateTime(meetingStart, locale, berlin), "Dec 19, 10:34 AM",
                "19. Dez., 10:34");
            row("project updated", sheet.formatDate(meetingStart, berlin, locale), "Dec 19, 10:34 AM", "19. Dez., 10:34");
            row("attention item", NeedsAttentionDue::text("Ship", morning(), true, berlin, locale),
                "Ship due Dec 19, 2026, 10:34 AM", "Ship due 19. Dez. 2026, 10:34");
            // A lecture task's due label is fixed English in every locale.
            const QLocale before;
            QLocale::setDefault(locale);
            row("lecture action", action.dueLabel(now), "Sat, Dec 19 \u00B7 9:05 AM", "Sat, Dec 19 \u00B7 9:05 AM");
            row("lecture action next year", nextYear.dueLabel(now), "Mon, Jan 4, 2027", "Mon, Jan 4, 2027");
            QLocale::setDefault(before);
        }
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

QTEST_GUILESS_MAIN(TestLocaleTexts)
#include "tst_localetexts.moc"
