// The link opener against real session and project stores reading from a scripted backend:
// items already present open at once in the navigator, missing ones after the reloads, and
// every way of not finding one ends in its sentence.
#include "BundleKeys.h"
#include "FakeAccount.h"

#include "app/AppServices.h"
#include "app/TovrinLink.h"
#include "app/TovrinLinkOpener.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Sends links through a TovrinLinkInbox into a TovrinLinkOpener whose stores, account and
// navigator are set up afresh in init. Apart from viewInQml, a test scripts the server's replies,
// calls startOpener and puts a URL into the inbox, before or after the start. Results are read
// back from the navigator's stack changes collected in opened, from the inbox's notice and target,
// and from the requests the server recorded. The opener's pauses go through a replaced sleep that
// notes the requested length and suspends for realWait instead. The closures given to the opener
// read the fixture's members when they run, so a test may change them midway.
QJsonObject sessionRow(const QString &id, const QString &title)
{
    // The user_id is the account id that init sets, so these sessions belong to the signed-in
    // user.
    return QJsonObject{{"id", id}, {"user_id", "user-1"}, {"session_type", "meeting"}, {"title", title},
                       {"created_at", "2025-03-01T09:00:00Z"}, {"updated_at", "2025-03-01T10:00:00Z"},
                       {"data", QJsonObject{}}};
}

// The owner differs from the signed-in "user-1". A type ends up as data.projectType:
// "class_series" is what makes a project link open as a class.
QJsonObject projectRow(const QString &id, const QString &name, const QString &type = {})
{
    QJsonObject row{{"id", id}, {"name", name}, {"user_id", "owner-9"}};
    // Without a type the "data" key is left out altogether instead of holding an empty object.
    if (!type.isEmpty())
        row.insert("data", QJsonObject{{"projectType", type}});
    return row;
}

// One reply carries both tables because the two stores read the same path; the same script
// therefore serves whichever store reloads. A table without rows is still present, as an empty
// array.
FakeReply rows(const QJsonArray &projects, const QJsonArray &sessions = {})
{
    return FakeReply::json(QJsonObject{
        {"rowsByTable", QJsonObject{{"tovrin_projects", projects}, {"tovrin_sessions", sessions}}}});
}

} // namespace

// Lets a FakeReply travel through a test data column and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespaces around it.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// What the navigator showed at one stack change. A session fills sessionId and sessionTitle, a
// project or class fills projectId, and the ids not concerned stay empty, which the data rows
// compare against "".
struct Opened
{
    QString sessionId;
    QString sessionTitle;
    QString projectId;
    QString tab;
};

} // namespace

class TestLinkOpener : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    std::unique_ptr<TovrinLinkInbox> links;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<TovrinLinkOpener> opener;

    FakeAccount account;
    // An alias into the account, so assigning it changes what the opener and the stores get from
    // the account they were given by pointer.
    QString &token = account.accessToken;
    std::optional<bool> &signedIn = account.signedIn;
    int prepared = 0;
    // The delays the opener asked for, not the time that passed: a 2000 ms pause is listed as 2000
    // ms even when realWait is zero.
    QList<std::chrono::milliseconds> waits;
    // How long a pause really suspends. Zero keeps the tests fast; a longer value holds a task in
    // its pause while the test sends another link.
    std::chrono::milliseconds realWait{0};
    // Runs inside a pause, after the delay is noted and before the suspension, so a test can
    // change the server's rows between the first and the second read.
    std::function<void()> duringWait;
    QStringList removed;
    QList<Opened> opened;

    // Counts the reads of both stores together since the server was created or last cleared,
    // including those made by fillStores.
    int cloudReads() const { return server->requestsTo("GET", "/api/cloud-rows").size(); }
    int inviteChecks() const { return server->requestsTo("GET", "/api/invite-link-check").size(); }

    // Needs the objects from init. Links may already be waiting in the inbox when it is called.
    void startOpener()
    {
        TovrinLinkOpener::Dependencies d;
        d.links = links.get();
        d.navigator = navigator.get();
        d.prepareAccount = [this]() -> QCoro::Task<> {
            ++prepared;
            co_return;
        };
        d.account = &account;
        d.sessions = sessions.get();
        d.projects = projects.get();
        // The real sessions client is used here, so an invitation check becomes a request that
        // inviteChecks can count and whose query and header can be examined.
        d.invitedEmail = TovrinLinkOpener::invitedEmailOf(SessionsClient(&account));
        d.removeNotification = [this](QString id) -> QCoro::Task<> {
            removed.append(id);
            co_return;
        };
        d.sleep = [this](std::chrono::milliseconds delay) -> QCoro::Task<> {
            waits.append(delay);
            if (duringWait)
                duringWait();
            // The value is read as the pause begins. Changing realWait later affects the next
            // pause and leaves a running one at its old length.
            co_await QCoro::sleepFor(realWait);
        };
        opener = std::make_unique<TovrinLinkOpener>(std::move(d));
        // A link replaces whatever was open: the page it opens is the only one over home.
        connect(navigator.get(), &Navigator::stackChanged, this, [this] {
            // Home counts as one and the linked page as the second. As init leaves the calendar
            // open, a link stacked on top of it would not give 2. A failed comparison here leaves
            // the lambda before anything is appended, so the test also fails on its count of
            // opened.
            QCOMPARE(navigator->depth(), 2);
            const Destination shown = navigator->current();
            Opened o;
            if (shown.kind == Destination::Kind::Session) {
                o.sessionId = shown.id;
                o.sessionTitle = shown.title;
            } else if (shown.kind == Destination::Kind::Class) {
                // The prefix keeps a class apart from a plain project in the same field: c1 is
                // recorded as "class c1", p1 as "p1".
                o.projectId = "class " + shown.id;
            } else {
                QCOMPARE(shown.kind, Destination::Kind::Project);
                o.projectId = shown.id;
            }
            o.tab = shown.tab;
            opened.append(o);
        });
        // Comes after the connection, so that a page opened for a link already waiting is recorded
        // too.
        opener->start();
    }

    // Loads both stores directly, without the opener, and waits for each. The requests this makes
    // stay on the server's record until a test clears them.
    void fillStores()
    {
        waitTask(sessions->reload(token, true));
        waitTask(projects->reload(token, "ann@example.com", true));
    }

private slots:
    // Qt Test calls this before every test function and every data row, so nothing carries over
    // from one row to the next. The order matters: the server's address feeds the bundle keys, and
    // the folder must exist before the defaults and caches are placed in it.
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        links = std::make_unique<TovrinLinkInbox>(nullptr);
        navigator = std::make_unique<Navigator>();
        // Gives a link something to replace. It happens before startOpener connects to the
        // navigator, so it never shows up in opened.
        navigator->open(Destination::of(Destination::Kind::Calendar));
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, dir->filePath("ListCache"));
        NativeSessionStore::Services services;
        // Session loading goes through the real API function, which puts its reads on the fake
        // server next to those of the projects.
        services.loadSessions = [](QString t) { return TovrinNativeCaptureAPI::loadSessions(std::move(t)); };
        sessions->setServices(std::move(services));
        sessions->setAccount(&account);
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        projects->setAccount(&account);
        account.id = QStringLiteral("user-1");
        account.email = QStringLiteral("ann@example.com");
        // The token's subject is the same user as account.id above.
        token = unsignedToken("user-1");
        signedIn = true;
        prepared = 0;
        waits.clear();
        realWait = 0ms;
        // A closure left from an earlier test would rewrite the script of the new server during a
        // pause.
        duringWait = nullptr;
        removed.clear();
        opened.clear();
    }
    void cleanup()
    {
        // The opener goes first because it holds plain pointers to the inbox, the stores and the
        // navigator, which the next init replaces.
        opener.reset();
        // Cache writes must be finished before the next init replaces the temporary folder, since
        // its destructor deletes the files.
        sessions->waitForCacheWrites();
        projects->waitForCacheWrites();
    }

    void presentItemOpensAtOnce_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("tab");
        // The window opens a linked page on the tab only when it is "discussion".
        QTest::newRow("project wins over session") << "tovrin://open?project=p1&session=s1&tab=Files" << "" << "p1" << "";
        // Host and path are "x/y" here and "open" in other rows: the query alone decides what
        // opens. The tab "Transcript" is dropped, so an empty one is expected.
        QTest::newRow("session") << "tovrin://x/y?session=s1&tab=Transcript" << "s1" << "" << "";
        QTest::newRow("session's discussion") << "tovrin://x/y?session=s1&tab=discussion" << "s1" << "" << "discussion";
        // The URL says project, as for p1; the type in the stored row turns it into a class.
        QTest::newRow("class") << "tovrin://open?project=c1" << "" << "class c1" << "";
    }
    void presentItemOpensAtOnce()
    {
        QFETCH(QString, url);
        server->on("GET", "/api/cloud-rows", rows({projectRow("p1", "Launch"), projectRow("c1", "Biology", "class_series")},
                                                  {sessionRow("s1", "Kickoff")}));
        fillStores();
        // Drops the reads made by fillStores, so that the zero expected below covers the opener
        // alone.
        server->clearRequests();
        startOpener();

        QVERIFY(links->open(QUrl(url)));
        // no event loop has run: the item was found before any suspension
        QCOMPARE(opened.size(), 1);
        QTEST(opened[0].sessionId, "sessionId");
        QTEST(opened[0].projectId, "projectId");
        QTEST(opened[0].tab, "tab");
        if (!opened[0].sessionId.isEmpty())
            QCOMPARE(opened[0].sessionTitle, QString("Kickoff"));
        QVERIFY(!links->hasTarget());
        // An item found in the stores needs neither the account preparation nor a request.
        QCOMPARE(prepared, 0);
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(links->notice(), QString());
    }

    // The stores are empty and the link comes before the opener. The opener prepares the account
    // once, reads once, finds p1 and so never reaches the pause.
    void linkWaitingBeforeTheOpenerIsShownOpens()
    {
        server->on("GET", "/api/cloud-rows", rows({projectRow("p1", "Launch")}));
        QVERIFY(links->open(QUrl("tovrin://open?project=p1")));
        startOpener();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0].projectId, QString("p1"));
        QCOMPARE(prepared, 1);
        QCOMPARE(cloudReads(), 1);
        QVERIFY(waits.isEmpty());
        QVERIFY(!links->hasTarget());
    }

    void signedOutLinkIsDropped()
    {
        server->on("GET", "/api/cloud-rows", rows({projectRow("p1", "Launch")}));
        signedIn = false;
        startOpener();
        QVERIFY(links->open(QUrl("tovrin://open?project=p1")));
        QTRY_COMPARE(links->notice(), TovrinLinkOpener::signedOutNotice);
        QVERIFY(!links->hasTarget());
        QCOMPARE(prepared, 1);
        // The sign-in is looked at after the account was prepared and before any read.
        QCOMPARE(cloudReads(), 0);

        // signing in later does not open the dropped link by itself
        signedIn = true;
        // Puts p1 into the store, so a link still remembered would now have an item to open. The
        // short wait after it gives such a late opening time to happen.
        waitTask(projects->reload(token, "ann@example.com", true));
        QTest::qWait(50);
        QVERIFY(opened.isEmpty());
    }

    void itemThatAppearsOnTheSecondReadOpensWithoutNotice()
    {
        server->on("GET", "/api/cloud-rows", rows({}));
        // The first read returns nothing; the pause then swaps the script, and the second read
        // returns p1.
        duringWait = [this] { server->on("GET", "/api/cloud-rows", rows({projectRow("p1", "Launch")})); };
        startOpener();
        QVERIFY(links->open(QUrl("tovrin://open?project=p1&invite=abc")));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0].projectId, QString("p1"));
        QCOMPARE(waits, QList<std::chrono::milliseconds>{2000ms});
        QCOMPARE(cloudReads(), 2);
        // The link carries an invite code, yet the code is not checked because the item turned up.
        QCOMPARE(inviteChecks(), 0);
        QCOMPARE(links->notice(), QString());
        QVERIFY(!links->hasTarget());
    }

    void missingItemNotices_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<FakeReply>("check");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QString>("notice");
        // The first address comes from the check's reply, the second from the account set in init.
        QTest::newRow("invite for another address")
            << "tovrin://open?project=p1&owner=owner-9&invite=abc"
            << FakeReply::json(QJsonObject{{"invitedEmail", "bob@example.com"}}) << 1
            << "This invite is for bob@example.com. You're signed in as ann@example.com. Sign in with bob@example.com, "
               "then open the link again.";
        // The 500 is never fetched: without an invite code there is no check, hence the count of
        // 0.
        QTest::newRow("no invite code") << "tovrin://open?project=p1&owner=owner-9" << FakeReply::withStatus(500) << 0
                                        << TovrinLinkOpener::goneNotice;
        QTest::newRow("the check fails") << "tovrin://open?project=p1&invite=abc"
                                         << FakeReply::json(QJsonObject{{"error", "Down"}}, 500) << 1
                                         << TovrinLinkOpener::goneNotice;
        // The check succeeds but names no invitedEmail, which ends in the same sentence as a
        // failed check.
        QTest::newRow("session invite without an address")
            << "tovrin://open?session=s9&invite=abc" << FakeReply::json(QJsonObject{{"ok", true}}) << 1
            << TovrinLinkOpener::goneNotice;
    }
    void missingItemNotices()
    {
        QFETCH(QString, url);
        QFETCH(FakeReply, check);
        // The reads succeed and return rows, just not p1 or s9, so the item is missing rather than
        // the read failing.
        server->on("GET", "/api/cloud-rows", rows({projectRow("p2", "Other")}, {sessionRow("s2", "Other")}));
        server->on("GET", "/api/invite-link-check", check);
        startOpener();
        // The second argument is the notification the link came from; it must come back through
        // removeNotification once the link is dealt with.
        QVERIFY(links->open(QUrl(url), "n-7"));
        QTRY_VERIFY(!links->notice().isEmpty());
        QTEST(links->notice(), "notice");
        QTEST(inviteChecks(), "checks");
        // One read, one pause, one more read, and then the opener gives up.
        QCOMPARE(cloudReads(), 2);
        QCOMPARE(waits.size(), 1);
        // Polled, because the removal and the clearing of the target may follow the notice.
        QTRY_COMPARE(removed, QStringList{"n-7"});
        QTRY_VERIFY(!links->hasTarget());
        QVERIFY(opened.isEmpty());
        if (inviteChecks() > 0 && url.contains("project=")) {
            const RecordedRequest request = server->requestsTo("GET", "/api/invite-link-check").first();
            QCOMPARE(request.queryItem("project"), QString("p1"));
            QCOMPARE(request.queryItem("invite"), QString("abc"));
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        }
    }

    // The second link arrives during the first one's 300 ms pause. The waiting target takes over
    // the new tab, while one preparation, one pause and two reads show that the first task simply
    // went on.
    void secondLinkToTheSameItemDoesNotRestart()
    {
        server->on("GET", "/api/cloud-rows", rows({}));
        realWait = 300ms;
        startOpener();
        QVERIFY(links->open(QUrl("tovrin://open?project=p1&tab=Files")));
        QTRY_COMPARE(waits.size(), 1);
        QVERIFY(links->open(QUrl("tovrin://open?project=p1&tab=Asks")));
        QCOMPARE(links->targetValue().tab, QString("Asks"));
        QTRY_COMPARE(links->notice(), TovrinLinkOpener::goneNotice);
        QTRY_VERIFY(!links->hasTarget());
        QCOMPARE(prepared, 1);
        QCOMPARE(waits.size(), 1);
        QCOMPARE(cloudReads(), 2);
    }

    // Read one belongs to p1, which then pauses for 300 ms; read two belongs to p2 and finds it. A
    // p1 task that outlived the new link would add a third read and a notice.
    void linkToAnotherItemCancelsTheWait()
    {
        server->on("GET", "/api/cloud-rows", rows({}));
        realWait = 300ms;
        startOpener();
        QVERIFY(links->open(QUrl("tovrin://open?project=p1")));
        QTRY_COMPARE(waits.size(), 1);
        // p2 appears meanwhile and its link arrives during p1's wait
        server->on("GET", "/api/cloud-rows", rows({projectRow("p2", "Other")}));
        // Lets p2 run without delay; p1's pause has already begun and keeps its 300 ms.
        realWait = 0ms;
        QVERIFY(links->open(QUrl("tovrin://open?project=p2")));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0].projectId, QString("p2"));
        // p1's task ends at its wait: no third read, no check, no notice
        QTest::qWait(450);
        QCOMPARE(cloudReads(), 2);
        QCOMPARE(inviteChecks(), 0);
        QCOMPARE(links->notice(), QString());
        QVERIFY(!links->hasTarget());
    }

    void newerLinkSurvivesTheEndOfAnOlderOne()
    {
        // p1 is not found; while its invitation is checked a link to p2 arrives and must stay.
        server->on("GET", "/api/cloud-rows", rows({}));
        server->on("GET", "/api/invite-link-check", FakeReply::json(QJsonObject{}).after(200ms));
        startOpener();
        QVERIFY(links->open(QUrl("tovrin://open?project=p1&invite=abc")));
        // The check has reached the server, but its reply is held for 200 ms. The link to p2
        // therefore arrives when p1 is past its pause.
        QTRY_COMPARE(inviteChecks(), 1);
        realWait = 2000ms; // p2's own task stays in its wait meanwhile
        QVERIFY(links->open(QUrl("tovrin://open?project=p2")));
        QTRY_COMPARE(links->notice(), TovrinLinkOpener::goneNotice);
        // The end of p1 still sets its notice, but it must clear the target only if that is still
        // its own.
        QVERIFY(links->hasTarget());
        QCOMPARE(links->targetValue().itemId, QString("p2"));
    }

    // The view and its opener take the link inbox of the services object the test installs.
    void viewInQml()
    {
        AppServices services(nullptr);
        TovrinLinkInbox inbox(nullptr);
        services.setLinkInbox(&inbox);
        AppServices::setShared(&services);
        // Declared before the engine, so it runs after the engine and its view are destroyed, and
        // also when a failed check returns early.
        const auto restore = qScopeGuard([] { AppServices::setShared(nullptr); });
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Tovrin.App
            import Tovrin.Navigation
            ApplicationWindow {
                width: 500; height: 400; visible: true
                Navigator { id: given; objectName: "given" }
                TovrinLinkOpenerView { navigator: given }
            }
        )");
        // A QML error leaves this list empty, so it is checked before first() is used.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window, hangGuardMs));
        // Sets the notice directly: this part tests how the view shows and dismisses it, with no
        // link involved.
        inbox.setNotice(TovrinLinkOpener::goneNotice);
        auto *text = window->findChild<QQuickItem *>("linkNoticeText");
        QVERIFY(text);
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(text->property("text").toString(), TovrinLinkOpener::goneNotice);
        auto *ok = window->findChild<QQuickItem *>("linkNoticeOK");
        QVERIFY(ok);
        QCOMPARE(ok->property("text").toString(), QString("OK"));
        // Emits the button's signal without a mouse event, so the position of the button does not
        // matter.
        QMetaObject::invokeMethod(ok, "clicked");
        QTRY_COMPARE(inbox.notice(), QString());

        // the opener opens in the navigator the page gives it
        auto *opener = window->findChild<TovrinLinkOpener *>();
        QVERIFY(opener);
        auto *given = window->findChild<Navigator *>("given");
        QVERIFY(given);
        QCOMPARE(opener->navigator(), given);
    }
};

// Creates a GUI application object, which the window in viewInQml needs. The generated moc source
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLinkOpener)
#include "tst_linkopener.moc"
