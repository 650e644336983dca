// The upcoming meetings store: the per-account cache and what a restore keeps, the account
// guard, the order of backend load, calendar sync and second load (scripted calls), and loads
// against the real local backend (calendar problems, the "meetings changed" reload, sign-out
// while replies are still on their way). Also the meeting texts the home entry shows.
#include "FakeAccount.h"
#include "LocalBackendFixture.h"
#include "meetings/MeetingTexts.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "backend/NativeCaptureError.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Sync = TovrinNativeCaptureAPI::ConnectedCalendarsSync;

namespace {

QString jwt(const QJsonObject &payload)
{
    const auto piece = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return piece(R"({"alg":"none"})") + '.' + piece(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + ".sig";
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

} // namespace

class TestUpcomingMeetings : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc())};
    FakeAccount account;
    int defaultsFiles = 0;

    std::unique_ptr<Defaults> freshDefaults() { return std::make_unique<Defaults>(dir.filePath(QString("d%1.ini").arg(++defaultsFiles))); }

    void saveCache(Defaults &defaults, const QString &subject, const QList<NativeMeetingRecord> &list)
    {
        QJsonArray array;
        for (const auto &m : list)
            array.append(m.toStored());
        defaults.setValue(UpcomingMeetingsStore::cachePrefix + '.' + subject, QJsonDocument(array).toJson());
    }

    static QStringList ids(const UpcomingMeetingsStore &store)
    {
        QStringList out;
        for (const auto &m : store.meetings())
            out.append(m.id);
        return out;
    }

private slots:
    void init() { account.signIn("u1", unsignedToken("u1")); }

    void cacheKey_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("key");
        QTest::newRow("url-safe, no padding") << jwt({{"sub", "ab?>~"}, {"x", "??>>"}}) << "vantoq.native.meetings.cache.ab?>~";
        QTest::newRow("one piece") << "abc" << "";
        QTest::newRow("not base64") << "a.!!!!.c" << "";
        QTest::newRow("array payload") << "a." + QString::fromLatin1(QByteArray("[1]").toBase64()) + ".c" << "";
        QTest::newRow("empty sub") << jwt({{"sub", ""}}) << "";
    }
    void cacheKey()
    {
        QFETCH(QString, token);
        QFETCH(QString, key);
        QCOMPARE(UpcomingMeetingsStore::cacheKey(AccountCalls::grantOf(token)).value_or(QString()), key);
    }

    // Only meetings no earlier than half an hour ago come back, by time, undated ones last; a
    // second restore of the same account does not read again; another account empties.
    void restoreKeepsRecentMeetingsInOrder()
    {
        auto defaults = freshDefaults();
        const QDateTime now = clock.now();
        saveCache(*defaults, "u1",
                  {meeting("undated", ""), meeting("later", at(now.addSecs(3600))), meeting("31min", at(now.addSecs(-31 * 60))),
                   meeting("29min", at(now.addSecs(-29 * 60))),
                   meeting("endonly", "", at(now.addSecs(-10 * 60)))});
        UpcomingMeetingsStore store(&account, *defaults, clock);
        store.restoreCached(AccountCalls::grantOf("  " + unsignedToken("u1") + "\n"));
        QCOMPARE(ids(store), (QStringList{"29min", "endonly", "later", "undated"}));

        defaults->remove(UpcomingMeetingsStore::cachePrefix + ".u1");
        store.restoreCached(AccountCalls::grantOf(unsignedToken("u1")));
        QCOMPARE(store.meetings().size(), 4);

        store.restoreCached(AccountCalls::grantOf(unsignedToken("u2")));
        QVERIFY(store.meetings().isEmpty());
        QCOMPARE(store.activeCacheKey(), UpcomingMeetingsStore::cachePrefix + ".u2");
    }

    // Backend list, then the sync: a sync with a list ends the load, even an empty one (its
    // notice becomes the message); a sync without one asks the backend again.
    void loadOrder_data()
    {
        QTest::addColumn<bool>("syncHasList");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("backendCalls");
        QTest::addColumn<QStringList>("finalIds");
        QTest::addColumn<QString>("message");
        QTest::newRow("sync list empty, notice") << true << "Google: token expired" << 1 << QStringList{} << "Google: token expired";
        QTest::newRow("sync list empty, no notice") << true << "" << 1 << QStringList{} << "No meetings scheduled yet.";
        QTest::newRow("no sync list: second load") << false << "" << 2 << QStringList{"second"} << "";
    }
    void loadOrder()
    {
        QFETCH(bool, syncHasList);
        QFETCH(QString, notice);
        QFETCH(int, backendCalls);
        QFETCH(QStringList, finalIds);
        QFETCH(QString, message);
        auto defaults = freshDefaults();
        UpcomingMeetingsStore store(&account, *defaults, clock);
        int calls = 0;
        bool forced = false;
        store.services().loadMeetings = [&](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            ++calls;
            co_return QList<NativeMeetingRecord>{meeting(calls == 1 ? "first" : "second", at(clock.now().addSecs(600)))};
        };
        store.services().sync = [&](AccountGrant, bool force) -> QCoro::Task<Sync> {
            forced = force;
            Sync s;
            s.problems = notice;
            if (syncHasList)
                s.meetings = QList<NativeMeetingRecord>{};
            co_return s;
        };
        QSignalSpy loading(&store, &UpcomingMeetingsStore::isLoadingChanged);
        waitTask(store.load(AccountCalls::grantOf(unsignedToken("u1")), true));
        QVERIFY(forced);
        QCOMPARE(calls, backendCalls);
        QCOMPARE(ids(store), finalIds);
        QCOMPARE(store.message(), message);
        QCOMPARE(store.calendarNotice(), notice);
        QVERIFY(!store.isLoading() && !store.isRefreshing());
        QCOMPARE(loading.size(), 2); // on for the empty list, off with the first backend list
        // The list applied last is the account's cache.
        Defaults reread(dir.filePath(QString("d%1.ini").arg(defaultsFiles)));
        UpcomingMeetingsStore next(&account, reread, clock);
        next.restoreCached(AccountCalls::grantOf(unsignedToken("u1")));
        QCOMPARE(ids(next), finalIds);
    }

    // Both backend loads fail: the first failure's sentence, only while the list is empty; a
    // token of another account than the signed-in one is ignored; an empty one asks to sign in.
    void failuresAndGuards()
    {
        auto defaults = freshDefaults();
        UpcomingMeetingsStore store(&account, *defaults, clock);
        int calls = 0;
        store.services().loadMeetings = [&](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            ++calls;
            throw NativeCaptureError::server(calls == 1 ? "First failure." : "Second failure.");
            co_return {};
        };
        store.services().sync = [](AccountGrant, bool) -> QCoro::Task<Sync> { co_return Sync(); };
        waitTask(store.load(AccountCalls::grantOf(unsignedToken("u1")), false));
        QCOMPARE(calls, 2);
        QCOMPARE(store.message(), QStringLiteral("First failure."));

        waitTask(store.load(AccountCalls::grantOf(unsignedToken("someone-else")), false));
        QCOMPARE(calls, 2);

        waitTask(store.load(AccountCalls::grantOf("  "), false));
        QCOMPARE(store.message(), QStringLiteral("Sign in to load upcoming meetings."));
        QCOMPARE(calls, 2);
    }

    // The real backend: the demo's meetings, the nearest first, a few minutes away; a sync whose
    // calendars report a problem and no meetings leaves the list empty with the problem as the
    // message; "meetings changed" reloads without a sync; a fresh start shows the saved list;
    // signing out while the meetings are on their way leaves the list empty and both flags down.
    void againstLocalBackend()
    {
        LocalBackendFixture backend;
        QVERIFY(backend.start());
        const QString token = backend.signIn(account).accessToken;

        auto defaults = freshDefaults();
        Clock &wall = Clock::shared();
        NotificationCenter &notices = NotificationCenter::shared();
        UpcomingMeetingsStore store(&account, *defaults, wall, &notices);
        waitTask(store.load(AccountCalls::grantOf(token), false));
        QCOMPARE(store.meetings().size(), 6);
        QCOMPARE(store.meetings().first().title, QStringLiteral("Team standup"));
        QCOMPARE(MeetingDisplay::calendarBadge(store.meetings().first(), wall.now()).left(3), QStringLiteral("In "));
        QVERIFY(store.message().isEmpty());
        QVERIFY(store.calendarNotice().isEmpty()); // the connected calendar syncs cleanly
        const QList<NativeMeetingRecord> demo = store.meetings();

        // The sync's list wins even when empty; its problems become the message.
        const QJsonObject problems{{"providers", QJsonArray{QJsonObject{{"provider", "google"}, {"error", " Google: reconnect "}},
                                                            QJsonObject{{"provider", "outlook"}, {"error", "Google: reconnect"}}}},
                                   {"meetings", QJsonArray{}}};
        QVERIFY(backend.fail(QJsonObject{{"method", "POST"}, {"path", "/api/calendar/sync"}, {"status", 200}, {"body", problems}}));
        waitTask(store.load(AccountCalls::grantOf(token), true));
        QVERIFY(store.meetings().isEmpty());
        QCOMPARE(store.calendarNotice(), QStringLiteral("Google: reconnect"));
        QCOMPARE(store.message(), QStringLiteral("Google: reconnect"));

        // "Meetings changed" asks the backend again, without a sync.
        const auto syncs = [&backend] {
            const QJsonArray log = backend.request("GET", "/__control/requests").json().value("requests").toArray();
            return std::count_if(log.begin(), log.end(),
                                 [](const QJsonValue &r) { return r.toObject().value("path").toString() == "/api/calendar/sync"; });
        };
        const auto syncsBefore = syncs();
        QVERIFY(syncsBefore >= 2);
        emit notices.tovrinMeetingsChanged();
        QTRY_COMPARE(store.meetings(), demo);
        QVERIFY(store.message().isEmpty());
        QCOMPARE(store.calendarNotice(), QStringLiteral("Google: reconnect"));
        QCOMPARE(syncs(), syncsBefore);

        // A fresh start shows the saved list before any reply.
        UpcomingMeetingsStore next(&account, *defaults, wall);
        next.restoreCached(AccountCalls::grantOf(token));
        QCOMPARE(next.meetings(), demo);

        QVERIFY(backend.fail(QJsonObject{{"method", "GET"}, {"path", "/api/meetings"}, {"delayMs", 400}}));
        bool done = false;
        auto running = [&]() -> QCoro::Task<> {
            co_await next.load(AccountCalls::grantOf(token), true);
            done = true;
        };
        auto task = running();
        QVERIFY(next.isRefreshing());
        next.forgetAccount();
        account.signOut();
        QTRY_VERIFY(done);
        QVERIFY(next.meetings().isEmpty());
        QVERIFY(!next.isLoading() && !next.isRefreshing());
        QVERIFY(next.message().isEmpty());
    }

    void badge_data()
    {
        QTest::addColumn<int>("startOffset"); // seconds from now; 99999: no start
        QTest::addColumn<int>("endOffset");   // 99999: no end
        QTest::addColumn<QString>("badge");
        const int none = 99999;
        QTest::newRow("started 10 min ago, no end") << -600 << none << "Now";
        QTest::newRow("started 31 min ago, no end") << -31 * 60 << none << "";
        QTest::newRow("started 31 min ago, ends in an hour") << -31 * 60 << 3600 << "Now";
        QTest::newRow("end before start counts as none") << -20 * 60 << -40 * 60 << "Now";
        QTest::newRow("29 s ahead") << 29 << none << "";
        QTest::newRow("30 s ahead") << 30 << none << "In 1 min";
        QTest::newRow("5 min ahead") << 300 << none << "In 5 min";
        QTest::newRow("60 min 29 s ahead") << 3629 << none << "In 60 min";
        QTest::newRow("60 min 31 s ahead") << 3631 << none << "";
        QTest::newRow("no start") << none << 600 << "";
    }
    void badge()
    {
        QFETCH(int, startOffset);
        QFETCH(int, endOffset);
        QFETCH(QString, badge);
        const QDateTime now = clock.now();
        const auto m = meeting("m", startOffset == 99999 ? QString() : at(now.addSecs(startOffset)),
                               endOffset == 99999 ? QString() : at(now.addSecs(endOffset)));
        QCOMPARE(MeetingDisplay::calendarBadge(m, now), badge);
    }

    // The home entry's texts, first rule that applies.
    void cardTexts_data()
    {
        QTest::addColumn<bool>("hasMeeting");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("isLoading");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("count");
        QTest::newRow("loading, empty") << false << 0 << true << "" << true << "Checking your calendar" << "" << "";
        QTest::newRow("none scheduled") << false << 0 << false << "No meetings scheduled yet." << true << "No upcoming meetings" << "" << "";
        QTest::newRow("a notice") << false << 0 << false << "Google: token expired" << true << "Calendar needs attention" << "" << "";
        QTest::newRow("signed out") << false << 0 << false << "" << false << "Upcoming meetings" << "Sign in to see your calendar" << "";
        QTest::newRow("three meetings") << true << 3 << false << "" << true << "Design review" << "2:30 PM · Google Calendar" << "+2";
        QTest::newRow("reload with a list") << true << 3 << true << "" << true << "Design review" << "2:30 PM · Google Calendar" << "";
        QTest::newRow("one meeting") << true << 1 << false << "" << true << "Design review" << "2:30 PM · Google Calendar" << "";
    }
    void cardTexts()
    {
        QFETCH(bool, hasMeeting);
        QFETCH(int, total);
        QFETCH(bool, isLoading);
        QFETCH(QString, message);
        QFETCH(bool, signedIn);
        NativeMeetingRecord m = meeting("m", "2026-03-04T13:30:00Z");
        m.title = "Design review";
        m.source = "google-calendar";
        const auto texts = MeetingDisplay::cardTexts(hasMeeting ? std::optional(m) : std::nullopt, total, isLoading, message,
                                                     signedIn, QTimeZone("Europe/Berlin"));
        QTEST(texts.title, "title");
        QTEST(texts.detail, "detail");
        QTEST(texts.count, "count");
    }

    void calendarNames()
    {
        NativeMeetingRecord m = meeting("m", "");
        m.source = "Google-Calendar"; // letter case counts
        m.projectName = "Onboarding";
        QCOMPARE(MeetingDisplay::calendarName(m), QStringLiteral("Onboarding"));
        QCOMPARE(MeetingDisplay::calendarTint(m), TovrinColor::LimeDark);
        m.projectName.clear();
        QCOMPARE(MeetingDisplay::calendarDetail(m), QStringLiteral("Calendar"));
        m.location = "Room 4";
        m.source = "outlook-calendar";
        QCOMPARE(MeetingDisplay::calendarDetail(m), QStringLiteral("Outlook Calendar · Room 4"));
        QCOMPARE(MeetingDisplay::timeText(m), QStringLiteral("No time"));
        m.startsAt = "2026-03-04T13:30:00Z";
        m.endsAt = "2026-03-04T13:30:00Z";
        QVERIFY(MeetingDisplay::endTimeText(m).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpcomingMeetings)
#include "tst_upcomingmeetings.moc"
