// The home dashboard's rules with an injected now and time zone: the daypart of the art, the
// recent session and project (earlier-day visits, never visited, ties, fallbacks), opening a
// recent item, the needs-attention row's texts, the tutor button's stillness; and that ending
// the account in the composition root leaves no visit behind.
#include "FakeAccount.h"
#include "app/AppComposition.h"
#include "app/AppServices.h"
#include "app/home/HomeDashboardModel.h"
#include "app/home/HomeRules.h"
#include "account/AccountStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "services/RecentActivityStore.h"
#include "support/TempFolders.h"

#include <QSignalSpy>
#include <QTest>

using Visits = QHash<QString, QDateTime>;

namespace {

// A named zone keeps the expected times independent of the machine's own zone. Daylight saving
// starts at the end of March, so the early March days used here are plain UTC+1.
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

// 2026-03-04 in Berlin (UTC+1).
QDateTime local(int day, int hour, int minute = 0)
{
    // The wall-clock time goes out as UTC, so the code under test has to convert it back with the
    // zone it is given. local(4, 5, 59) is 04:59 UTC, and local(4, 0) is 23:00 UTC on the 3rd,
    // where a date read without the zone would be a day early.
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), berlin).toUTC();
}

QString text(const QDateTime &t)
{
    // Records carry their dates as text: local(4, 9) becomes 2026-03-04T08:00:00Z.
    return t.toUTC().toString(Qt::ISODate);
}

// The owner and the update time stay unset; tests that depend on them fill them in afterwards.
NativeSessionRecord session(const QString &id, const QString &occurredAt, const QString &createdAt = {})
{
    NativeSessionRecord s;
    s.id = id;
    s.title = "Session " + id;
    s.occurredAt = occurredAt;
    s.createdAt = createdAt;
    return s;
}

// An absent createdAt and an empty one are different cases: std::nullopt leaves the project
// without a cloud snapshot, while "" gives it a snapshot whose creation time can't be read.
ProjectRowData project(const QString &id, std::optional<QString> createdAt, QString updatedAt = {})
{
    ProjectRowData p;
    p.id = id;
    p.title = "Project " + id;
    if (createdAt) {
        ProjectCloudSnapshot snapshot;
        snapshot.createdAt = *createdAt;
        snapshot.updatedAt = updatedAt;
        p.cloud = snapshot;
    }
    return p;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot whose name ends in
// _data is not a test itself: it supplies the rows for the slot of the same name.
class TestHomeDashboard : public QObject
{
    Q_OBJECT

private slots:
    void daypart_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("day");
        // The rows stand on both sides of each edge: 06:00 already counts as day, 18:00 no longer
        // does.
        QTest::newRow("05:59") << local(4, 5, 59) << false;
        QTest::newRow("06:00") << local(4, 6, 0) << true;
        QTest::newRow("17:59") << local(4, 17, 59) << true;
        QTest::newRow("18:00") << local(4, 18, 0) << false;
        QTest::newRow("midnight") << local(4, 0, 0) << false;
    }
    void daypart()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, day);
        QCOMPARE(HomeDashboardModel::isDaytimeAt(now, berlin), day);
    }

    // The model follows the clock when it looks again (every minute while shown).
    void daypartSwitchesOnRecheck()
    {
        // The model gets a pointer to this clock, so the clock is declared first and outlives it.
        ManualClock clock(local(4, 17, 59));
        HomeDashboardModel::Dependencies deps;
        deps.clock = &clock;
        deps.zone = berlin;
        HomeDashboardModel model(deps);
        QSignalSpy changed(&model, &HomeDashboardModel::isDaytimeChanged);
        QVERIFY(model.isDaytime());
        // 17:59:30 is still day, so this look must not emit a change.
        clock.advance(30'000);
        model.recheckDaypart();
        QCOMPARE(changed.size(), 0);
        // Now it is 18:00:30. The switch is announced once, and the property has already changed
        // when it is read.
        clock.advance(60'000);
        model.recheckDaypart();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model.isDaytime());
    }

    void recentSession_data()
    {
        QTest::addColumn<QList<NativeSessionRecord>>("sessions");
        QTest::addColumn<Visits>("visits");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("visited");
        // The rows are judged at noon on the 4th in Berlin. The visited column is compared just
        // when a session is found, so it stays empty here.
        QTest::newRow("none of today") << QList{session("a", text(local(3, 9)))} << Visits{} << "" << "";
        QTest::newRow("never visited, recorded today")
            << QList{session("a", text(local(3, 9))), session("b", text(local(4, 9, 15)))} << Visits{} << "b"
            << "9:15 AM";
        QTest::newRow("occurred empty: created counts")
            << QList{session("a", "", text(local(4, 8, 5)))} << Visits{} << "a" << "8:05 AM";
        // Once a session has a visit, the visit decides and its own date no longer counts: a was
        // recorded today at 10:00 but visited yesterday at 20:00, so it drops out and b remains.
        QTest::newRow("yesterday's visit excludes a session of today")
            << QList{session("a", text(local(4, 10))), session("b", text(local(4, 8)))}
            << Visits{{"a", local(3, 20)}} << "b" << "8:00 AM";
        // Both sessions are from the 1st, so their visits alone make them recent. 11:30 beats 9:00
        // although b stands second in the list and is the older recording.
        QTest::newRow("latest visit wins")
            << QList{session("a", text(local(1, 10))), session("b", text(local(1, 8)))}
            << Visits{{"a", local(4, 9)}, {"b", local(4, 11, 30)}} << "b" << "11:30 AM";
        // With equal visits the first session in the list must stay chosen; a comparison that also
        // replaced it on equality would return b.
        QTest::newRow("tie: nearer the top")
            << QList{session("a", text(local(1, 10))), session("b", text(local(1, 8)))}
            << Visits{{"a", local(4, 9)}, {"b", local(4, 9)}} << "a" << "9:00 AM";
        // Session b was recorded on the 2nd, but its visit at 11:45 is what counts, and that is
        // later than a's 11:00.
        QTest::newRow("visit beats a later creation")
            << QList{session("a", text(local(4, 11))), session("b", text(local(2, 8)))}
            << Visits{{"b", local(4, 11, 45)}} << "b" << "11:45 AM";
        // No readable time at all: the sort date (none here, the distant past) is not today.
        QTest::newRow("unreadable dates") << QList{session("a", "soon", "later")} << Visits{} << "" << "";
    }
    void recentSession()
    {
        QFETCH(QList<NativeSessionRecord>, sessions);
        QFETCH(Visits, visits);
        QFETCH(QString, expected);
        QFETCH(QString, visited);
        const QDateTime now = local(4, 12);
        const auto found = HomeDashboardModel::recentSessionCandidate(sessions, visits, now, berlin);
        // A null QString equals the empty text of the rows without a result, so one comparison
        // covers both finding nothing and finding the wrong session.
        QCOMPARE(found ? found->id : QString(), expected);
        if (found) {
            const TodayRecentItem item = HomeDashboardModel::sessionItem(*found, visits, now, berlin);
            // The item's id is the session id with a prefix, so it is not the id that openSession
            // sends.
            QCOMPARE(item.id, "session-" + expected);
            QCOMPARE(item.kind, QStringLiteral("session"));
            QCOMPARE(item.visitedText, visited);
        }
    }

    // Recent only through its sort date (an update time of today, no readable creation, never
    // visited): the row shows the present time.
    void sortDateOnlyShowsNow()
    {
        NativeSessionRecord s = session("a", "", "");
        s.updatedAt = text(local(4, 7));
        const QDateTime now = local(4, 12, 34);
        const auto found = HomeDashboardModel::recentSessionCandidate({s}, {}, now, berlin);
        QVERIFY(found);
        QCOMPARE(HomeDashboardModel::sessionItem(*found, {}, now, berlin).visitedText, QStringLiteral("12:34 PM"));
    }

    void recentProject_data()
    {
        QTest::addColumn<QList<ProjectRowData>>("projects");
        QTest::addColumn<Visits>("visits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("created today") << QList{project("a", text(local(2, 9))), project("b", text(local(4, 9)))}
                                       << Visits{} << "b";
        // With the creation time empty, the snapshot's update time stands in for it.
        QTest::newRow("updated today, no creation") << QList{project("a", "", text(local(4, 9)))} << Visits{} << "a";
        QTest::newRow("no snapshot, not visited") << QList{project("a", std::nullopt)} << Visits{} << "";
        // A visit needs no snapshot: it makes the project recent without any cloud dates.
        QTest::newRow("no snapshot, visited today")
            << QList{project("a", std::nullopt)} << Visits{{"a", local(4, 10)}} << "a";
        // The visits name b first and the list names a first, so the expected a follows the order
        // of the list.
        QTest::newRow("tie: list order")
            << QList{project("a", text(local(1, 9))), project("b", text(local(1, 9)))}
            << Visits{{"b", local(4, 10)}, {"a", local(4, 10)}} << "a";
        // 23:59 on the 3rd is one minute before the Berlin day begins. The visit still outweighs
        // the creation today at 9:00.
        QTest::newRow("yesterday's visit excludes")
            << QList{project("a", text(local(4, 9)))} << Visits{{"a", local(3, 23, 59)}} << "";
    }
    void recentProject()
    {
        QFETCH(QList<ProjectRowData>, projects);
        QFETCH(Visits, visits);
        QFETCH(QString, expected);
        const auto found = HomeDashboardModel::recentProjectCandidate(projects, visits, local(4, 12), berlin);
        QCOMPARE(found ? found->id : QString(), expected);
    }

    // Over the stores: the section, opening the recent session (a new visit, then the screen),
    // and nothing once the session has gone from the list.
    void openingRecentItems()
    {
        // Locals are destroyed in reverse order, so the model goes before the stores, account and
        // clock it points to, and the folder goes last.
        TempFolders folders;
        ManualClock clock(local(4, 12));
        Defaults defaults(folders.path("defaults.ini"));
        FakeAccount account;
        account.signIn("u1", "token");
        NativeSessionStore sessions(clock, defaults, folders.path("lists"));
        sessions.setAccount(&account);
        // The store and the model share one zone, so they agree on where today begins.
        RecentActivityStore recent(defaults, clock, berlin);
        HomeDashboardModel::Dependencies deps;
        deps.sessions = &sessions;
        deps.recent = &recent;
        deps.clock = &clock;
        deps.zone = berlin;
        deps.account = &account;
        HomeDashboardModel model(deps);
        QVERIFY(!model.showsRecent());

        NativeSessionRecord s = session("s1", text(local(4, 9)));
        s.ownerUserId = "u1";
        sessions.upsert(s);
        // The wait keeps the event loop running, so the check holds whether the model hears of the
        // new session at once or on a later turn.
        QTRY_VERIFY(model.showsRecent());
        QCOMPARE(model.recentItems().size(), 1);
        QCOMPARE(model.recentSessionItem()->visitedText, QStringLiteral("9:00 AM"));

        QSignalSpy opened(&model, &HomeDashboardModel::openSession);
        // Five minutes separate the visit (12:05) from the earlier present time (12:00) and from
        // the recording (9:00), so the text below shows which one was used.
        clock.advance(5 * 60'000);
        model.openRecentSession();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("s1"));
        QCOMPARE(recent.sessionVisit("s1"), std::optional(clock.now()));
        QCOMPARE(model.recentSessionItem()->visitedText, QStringLiteral("12:05 PM"));

        sessions.removeSession("s1");
        model.openRecentSession();
        // The count stays at one: with the session removed, opening sends nothing.
        QCOMPARE(opened.size(), 1);
    }

    void needsAttentionRow()
    {
        // Default dependencies are enough here, since these texts follow from the count and the
        // status line set on the model.
        HomeDashboardModel model(HomeDashboardModel::Dependencies{});
        QCOMPARE(model.needsAttentionTitle(), QStringLiteral("All caught up"));
        QVERIFY(model.needsAttentionCountText().isEmpty());
        // At zero the visible count is empty, but the accessible name still speaks the number.
        QCOMPARE(model.needsAttentionAccessibleName(), QStringLiteral("Needs attention, 0 open tasks"));
        model.setNeedsAttentionCount(12);
        QCOMPARE(model.needsAttentionTitle(), QStringLiteral("Needs attention"));
        QCOMPARE(model.needsAttentionCountText(), QStringLiteral("12"));
        QCOMPARE(model.needsAttentionAccessibleName(), QStringLiteral("Needs attention, 12 open tasks"));
        QVERIFY(!model.showsCaptureStatus());
        model.setCaptureStatusText("Sending interview.m4a…");
        QVERIFY(model.showsCaptureStatus());
    }

    void tutorStillness_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("still");
        // The one row that breathes: not covered, motion allowed, on screen and in an active
        // window. The others change one of these, or two for "covered off screen", and any such
        // change must stop it.
        QTest::newRow("breathes") << false << false << true << true << false;
        QTest::newRow("covered") << true << false << true << true << true;
        QTest::newRow("covered off screen") << true << false << false << true << true;
        QTest::newRow("reduced motion") << false << true << true << true << true;
        QTest::newRow("off screen") << false << false << false << true << true;
        QTest::newRow("inactive window") << false << false << true << false << true;
    }
    void tutorStillness()
    {
        QFETCH(bool, covered);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, onScreen);
        QFETCH(bool, active);
        // QTEST reads the expected value from the "still" column itself, so that column is not
        // fetched above.
        QTEST(HomeRules::tutorIsStill(covered, reduceMotion, onScreen, active), "still");
    }

    void tutorPulse()
    {
        // The pulse repeats every 3.2 seconds: 0 at the start, 0.5 at 0.8 and the peak of 1 at
        // 1.6. Against 0.0, QCOMPARE accepts exactly zero and nothing near it.
        QCOMPARE(HomeRules::tutorPulse(0), 0.0);
        QVERIFY(qAbs(HomeRules::tutorPulse(1.6) - 1.0) < 1e-9);
        QVERIFY(qAbs(HomeRules::tutorPulse(0.8) - 0.5) < 1e-9);
        // The peak again, a thousand periods later. The tolerance is wider because rounding errors
        // grow with the size of the argument.
        QVERIFY(qAbs(HomeRules::tutorPulse(3.2 * 1000 + 1.6) - 1.0) < 1e-6);
    }

    // The composition root's stores forget at sign-out: no visit stays in memory or on disk,
    // and the meetings of the ended account are gone.
    void signOutLeavesNoVisits()
    {
        TempFolders folders;
        AppComposition root;
        AppServices &services = AppServices::shared();
        // Checked first because the pointers are used below without further tests.
        QVERIFY(services.recentActivity() && services.meetingsStore());
        NativeAccountProfile profile;
        profile.id = "u1";
        profile.email = "a@example.com";
        root.account().adoptSession("header.eyJzdWIiOiJ1MSJ9.sig", "refresh", profile);
        QVERIFY(root.account().isSignedIn());
        services.recentActivity()->markSessionNow("s1");
        services.recentActivity()->markProjectNow("p1");
        QCOMPARE(services.recentActivity()->sessionVisits().size(), 1);
        services.meetingsStore()->restoreCached(AccountCalls::grantOf("header.eyJzdWIiOiJ1MSJ9.sig"));
        // The key has to be filled here, or finding it empty after the sign-out would prove
        // nothing.
        QVERIFY(!services.meetingsStore()->activeCacheKey().isEmpty());

        root.account().signOut(false);
        QTRY_VERIFY(!root.account().isSignedIn());
        // These checks don't wait, so the stores must have forgotten by the time the account reads
        // as signed out.
        QVERIFY(services.recentActivity()->sessionVisits().isEmpty());
        QVERIFY(services.recentActivity()->projectVisits().isEmpty());
        QVERIFY(services.meetingsStore()->activeCacheKey().isEmpty());
        // The keys themselves must be gone from the settings; an empty list stored under them
        // would fail.
        QVERIFY(!Defaults::shared().contains(RecentActivityStore::sessionKey));
        QVERIFY(!Defaults::shared().contains(RecentActivityStore::projectKey));
    }
};

// QTEST_MAIN supplies main() with an application object. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestHomeDashboard)
#include "tst_homedashboard.moc"
