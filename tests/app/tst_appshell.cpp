// The application shell's rules: links, the URL road, the root view's choice of screen, the
// minimum-build check, the tray menu, window sizing and the sign-out removal of saved entries.
#include "support/BundleKeys.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"

#include "app/AccountBoundary.h"
#include "app/AppComposition.h"
#include "backend/api/NativeResponseCache.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "settings/SettingsServices.h"
#include "app/MacRootViewModel.h"
#include "services/MacSettings.h"
#include "app/MacUpdater.h"
#include "app/MainWindow.h"
#include "app/MenuBarMenu.h"
#include "app/PermissionsModel.h"
#include "app/TovrinLink.h"
#include "account/AccountStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "services/MacNotificationInbox.h"
#include "platform/AudioCapture.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QAction>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Written in small letters because QUrl lower-cases a host while parsing. That is how the row with
// "APP.example.com" can match it.
const QString webHost = QStringLiteral("app.example.com");

// Runs a task to its end on the event loop. Both handlers set done, so a task that fails ends the
// wait as well, and the caller judges by the state the task left behind.
template<typename T>
void runTask(QCoro::Task<T> task)
{
    bool done = false;
    Tasks::launch(std::move(task), nullptr, [&done] { done = true; }, [&done](const QString &) { done = true; });
    // The macro needs a function that returns void. On a timeout it returns from this helper
    // alone: the test is marked as failed, but the calling slot goes on.
    QTRY_VERIFY_WITH_TIMEOUT(done, hangGuardMs);
}

// An audio backend whose two sources a test can switch on while a model is using it.
class SwitchableAudio : public AudioBackend
{
public:
    bool microphone = false;
    bool monitor = false;
    // Counts questions about the microphone; those about the computer's audio are not counted.
    int probes = 0;
    std::unique_ptr<AudioCaptureStream> createCapture(const AudioCaptureOptions &) override { return nullptr; }
    bool microphoneAvailable() override { ++probes; return microphone; }
    bool systemAudioAvailable() override { return monitor; }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with "_data" adds, so a new
// case usually needs just a new row there.
class TestAppShell : public QObject
{
    Q_OBJECT
private slots:
    // An empty expected column is checked too: it means that the target's field has to be empty,
    // not that the field is ignored.
    void linkParsing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("kind"); // "" for no link
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("invite");

        // With the app's own scheme the host and path play no part; the query alone decides.
        QTest::newRow("session with tab") << "tovrin://anything/at/all?session=abc&tab=Transcript" << "session" << "abc" << "" << "Transcript" << "";
        QTest::newRow("scheme in capitals") << "TOVRIN://x?session=abc" << "session" << "abc" << "" << "" << "";
        QTest::newRow("web host over https") << "https://APP.example.com/p?project=p1&owner=u1&invite=code" << "project" << "p1" << "u1" << "" << "code";
        QTest::newRow("plain http on the web host") << "http://app.example.com/?session=abc" << "" << "" << "" << "" << "";
        QTest::newRow("https on another host") << "https://evil.example.net/?session=abc" << "" << "" << "" << "" << "";
        // The project is chosen although the session comes first in the query.
        QTest::newRow("project wins over session") << "tovrin://l?session=s1&project=p1" << "project" << "p1" << "" << "" << "";
        // The first value decodes to two blanks and counts as empty, so the search goes on to
        // "p2".
        QTest::newRow("blank first value skipped") << "tovrin://l?project=%20%20&project=p2" << "project" << "p2" << "" << "" << "";
        QTest::newRow("first value wins") << "tovrin://l?project=p1&project=p2" << "project" << "p1" << "" << "" << "";
        QTest::newRow("name is case-sensitive") << "tovrin://l?Project=p1" << "" << "" << "" << "" << "";
        // The owner belongs to project links. In a session link it is dropped, so the expected
        // owner is empty.
        QTest::newRow("session ignores owner") << "tovrin://l?session=s1&owner=u1" << "session" << "s1" << "" << "" << "";
        QTest::newRow("item without value skipped") << "tovrin://l?session&project=p3" << "project" << "p3" << "" << "" << "";
        // Decodes to a line break, a blank, "abc" and a blank; both ends are trimmed.
        QTest::newRow("value trimmed") << "tovrin://l?session=%0A%20abc%20" << "session" << "abc" << "" << "" << "";
        QTest::newRow("other scheme") << "vantoq.native://auth/callback?session=s" << "" << "" << "" << "" << "";
    }
    void linkParsing()
    {
        QFETCH(QString, url);
        QFETCH(QString, kind);
        const auto target = TovrinLinkTarget::fromURL(QUrl(url), webHost);
        // Rows without a link stop here, because the checks below read through the optional.
        if (kind.isEmpty()) {
            QVERIFY(!target);
            return;
        }
        QVERIFY(target);
        QCOMPARE(target->kindName(), kind);
        // QTEST compares with the column of that name in the current row, so these columns need no
        // QFETCH.
        QTEST(target->itemId, "itemId");
        QTEST(target->ownerUserId, "owner");
        QTEST(target->tab, "tab");
        QTEST(target->invite, "invite");
        // A URL carries no notification id; the inbox adds it when the link is opened from a
        // notification.
        QVERIFY(target->notificationId.isEmpty());
    }

    void linkIdentityIgnoresTab()
    {
        const auto a = TovrinLinkTarget::fromURL(QUrl("tovrin://l?session=s1&tab=A"), webHost);
        const auto b = TovrinLinkTarget::fromURL(QUrl("tovrin://l?session=s1&tab=B"), webHost);
        QVERIFY(a && b);
        // The id is made of the kind and the item, "session" and "s1", so two links to one session
        // share it whatever their tabs.
        QCOMPARE(a->id(), QStringLiteral("session-s1"));
        QCOMPARE(a->id(), b->id());
        // Equality does look at the tab, so a link to another tab of the same item still counts as
        // a different target.
        QVERIFY(!(*a == *b));
    }

    void inboxPublishingClearsNotice()
    {
        TovrinLinkInbox inbox(nullptr);
        inbox.setNotice(QStringLiteral("This was deleted, or it's no longer shared with you."));
        // A URL that is no link of ours is refused and must leave the notice standing, even though
        // a notification id came with it.
        QVERIFY(!inbox.open(QUrl("https://elsewhere.invalid/?session=1"), QStringLiteral("n1")));
        QVERIFY(!inbox.notice().isEmpty());
        QVERIFY(inbox.open(QUrl("tovrin://l?session=s1"), QStringLiteral("n1")));
        QVERIFY(inbox.notice().isEmpty());
        QCOMPARE(inbox.target()->notificationId, QStringLiteral("n1"));
        // A newer link replaces the one not yet opened.
        QVERIFY(inbox.open(QUrl("tovrin://l?project=p9")));
        QCOMPARE(inbox.target()->itemId, QStringLiteral("p9"));
        // The replaced target carried "n1". It must not stay behind on a link that came without a
        // notification.
        QVERIFY(inbox.target()->notificationId.isEmpty());
    }

    // Callbacks go to the account store first, then links are published; the window comes
    // forward for each URL of ours.
    void openingURLs()
    {
        TovrinLinkInbox inbox(nullptr);
        QStringList calls;
        // All three hooks write into one list, so the order between callback, link and window can
        // be checked and not just that each happened.
        AppDelegate delegate({.finishOAuthCallback = [&](const QUrl &url) { calls << "callback " + url.toString(); },
                              .links = &inbox,
                              .showMainWindow = [&] { calls << "show"; }});
        connect(&inbox, &TovrinLinkInbox::targetChanged, this, [&] { calls << "link"; });
        // QUrl lower-cases the host while parsing, so a host written in capitals cannot be told
        // apart here; the path keeps its case.
        delegate.openURLs({QUrl("tovrin://l?session=s1"), QUrl("vantoq.native://auth/callback?code=c"),
                           QUrl("vantoq.native://auth/callback/"), QUrl("vantoq.native://auth/Callback"),
                           QUrl("vantoq.native://other/callback"), QUrl("https://elsewhere.invalid/x")});
        // Traced: the real callback gives its entry and a "show". The three near misses (a slash
        // at the end, a capital C, another host) give one "show" each. The session link comes last
        // although it was first in the list, with "link" and "show". The address on another host
        // adds nothing, which makes seven entries.
        QCOMPARE(calls, (QStringList{"callback vantoq.native://auth/callback?code=c", "show", "show", "show", "show",
                                     "link", "show"}));
        QCOMPARE(inbox.target()->itemId, QStringLiteral("s1"));
    }

    // The screens must see the very objects the application drives (the link the desktop handed
    // over, the window to bring forward, the recorder and the quit road), not copies of their own.
    void qmlSingletonsAreTheSharedObjects_data()
    {
        QTest::addColumn<QString>("name");
        // The column holds plain QObject pointers, and QTest wants the exact column type, hence
        // the casts in the rows.
        QTest::addColumn<QObject *>("shared");
        QTest::newRow("services") << "AppServices" << static_cast<QObject *>(&AppServices::shared());
        QTest::newRow("window") << "MainWindow" << static_cast<QObject *>(&MainWindow::shared());
        QTest::newRow("links") << "TovrinLinkInbox" << static_cast<QObject *>(&TovrinLinkInbox::shared());
        QTest::newRow("permissions") << "PermissionsModel" << static_cast<QObject *>(&PermissionsModel::shared());
        QTest::newRow("settings") << "MacSettings" << static_cast<QObject *>(&MacSettings::shared());
    }
    void qmlSingletonsAreTheSharedObjects()
    {
        QFETCH(QString, name);
        QFETCH(QObject *, shared);
        // Each row gets a new engine, so the singleton is looked up from the start and cannot be
        // left over from the row before.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQml\nimport Tovrin.App\nimport Tovrin.Services\nQtObject { property QtObject it: %1 }")
                              .arg(name)
                              .toUtf8(),
                          QUrl());
        // Null when the text does not compile or a module is missing; the component then has the
        // reason. Declared after the engine, so it is destroyed before it.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Compares addresses: an equal copy would not do.
        QCOMPARE(object->property("it").value<QObject *>(), shared);
    }

    // Seven inputs followed by four expected results. An update outranks the permissions screen,
    // and the settings overlay is off just where the update screen shows.
    void rootViewChoosesScreen_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("permissionsDone");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("age");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<MacRootViewModel::Screen>("screen");
        QTest::addColumn<MacRootViewModel::GateSheet>("gate");
        QTest::addColumn<bool>("termsSheet");
        QTest::addColumn<bool>("overlay");

        using Screen = MacRootViewModel::Screen;
        using Gate = MacRootViewModel::GateSheet;
        QTest::newRow("signed out") << false << true << true << false << false << false << false << Screen::SignIn << Gate::NoGate << false << true;
        QTest::newRow("signed in") << false << true << true << true << false << false << false << Screen::Home << Gate::NoGate << false << true;
        QTest::newRow("update while idle") << true << true << true << true << false << false << false << Screen::UpdateRequired << Gate::NoGate << false << false;
        // Not idle means that a recording is running, and the update waits rather than taking the
        // screen away from it.
        QTest::newRow("update while recording") << true << false << true << true << false << false << false << Screen::Home << Gate::NoGate << false << true;
        QTest::newRow("permissions first") << false << true << false << true << false << false << false << Screen::Permissions << Gate::NoGate << false << true;
        QTest::newRow("update beats permissions") << true << true << false << false << false << false << false << Screen::UpdateRequired << Gate::NoGate << false << false;
        // A gate is a sheet over whatever screen is chosen, so it also shows during the permission
        // setup.
        QTest::newRow("gate over permissions") << false << true << false << true << true << false << false << Screen::Permissions << Gate::AgeGate << false << true;
        QTest::newRow("age before consent") << false << true << true << true << true << true << false << Screen::Home << Gate::AgeGate << false << true;
        QTest::newRow("consent") << false << true << true << true << false << true << false << Screen::Home << Gate::ConsentGate << false << true;
        // The update screen takes the age gate away, but in the next row the terms sheet stays up
        // over that same screen.
        QTest::newRow("gate withdrawn by update") << true << true << true << true << true << false << false << Screen::UpdateRequired << Gate::NoGate << false << false;
        QTest::newRow("terms over update") << true << true << true << true << false << false << true << Screen::UpdateRequired << Gate::NoGate << true << false;
        // Consent and terms are both due here. One sheet shows at a time, so the terms wait until
        // the gate is gone.
        QTest::newRow("terms wait for gates") << false << true << true << true << false << true << true << Screen::Home << Gate::ConsentGate << false << true;
        QTest::newRow("terms") << false << true << true << true << false << false << true << Screen::Home << Gate::NoGate << true << true;
    }
    void rootViewChoosesScreen()
    {
        QFETCH(bool, update);
        QFETCH(bool, idle);
        QFETCH(bool, permissionsDone);
        QFETCH(bool, signedIn);
        QFETCH(bool, age);
        QFETCH(bool, consent);
        QFETCH(bool, terms);
        MacRootViewModel model;
        QSignalSpy changed(&model, &MacRootViewModel::inputsChanged);
        // Seven bools in a row, so the compiler cannot notice two that are swapped: keep the order
        // of the columns above.
        model.setInputs({update, idle, permissionsDone, signedIn, age, consent, terms});
        // One signal for the whole set, so a view does not redraw for a half-changed state.
        QCOMPARE(changed.count(), 1);
        QTEST(model.screen(), "screen");
        QTEST(model.gateSheet(), "gate");
        QTEST(model.showsTermsSheet(), "termsSheet");
        QTEST(model.showsSettingsOverlay(), "overlay");
    }

    // The gate closes when a reply with status 200 holds a whole-number minimum above a build that
    // can be read. In the other rows it stays open, so a broken reply does not lock the user out.
    void minimumBuild_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("required");

        QTest::newRow("older build") << QByteArray(R"({"minimumBuild":120})") << 200 << "119" << true;
        QTest::newRow("same build") << QByteArray(R"({"minimumBuild":120})") << 200 << "120" << false;
        // "1.2" is no whole number, so there is nothing to compare with 120 and no update is asked
        // for.
        QTest::newRow("build with a dot") << QByteArray(R"({"minimumBuild":120})") << 200 << "1.2" << false;
        // The sign is accepted: "+119" reads as 119, which is below 120.
        QTest::newRow("build with sign") << QByteArray(R"({"minimumBuild":120})") << 200 << "+119" << true;
        QTest::newRow("empty build") << QByteArray(R"({"minimumBuild":120})") << 200 << "" << false;
        QTest::newRow("status 503") << QByteArray(R"({"minimumBuild":120})") << 503 << "119" << false;
        QTest::newRow("status 201") << QByteArray(R"({"minimumBuild":120})") << 201 << "119" << false;
        // A number inside quotes is text in JSON and is not converted.
        QTest::newRow("text minimum") << QByteArray(R"({"minimumBuild":"120"})") << 200 << "119" << false;
        QTest::newRow("fractional minimum") << QByteArray(R"({"minimumBuild":120.5})") << 200 << "119" << false;
        QTest::newRow("missing key") << QByteArray(R"({"minimum":120})") << 200 << "119" << false;
        QTest::newRow("not json") << QByteArray("<html>") << 200 << "119" << false;
    }
    void minimumBuild()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, build);
        QFETCH(bool, required);
        FakeServer server;
        // The base URL below ends in a slash and has a path of its own. This route is hit only if
        // the updater keeps "/prefix" and adds no second slash.
        server.on("GET", "/prefix/api/mac/version", FakeReply::rawJson(body, status));
        ManualClock clock;
        MacUpdater updater({.baseURL = [&] { return server.url("/prefix/"); },
                            .bundleBuild = [&] { return build; },
                            .clock = &clock});
        runTask(updater.checkMinimumVersion());
        // One request in every row, the empty build included: the server is asked even when the
        // answer cannot be used.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(updater.updateRequired(), required);
    }

    // The build writes the version keys beside the executable, and the gate compares the build
    // number it finds there.
    void minimumBuildReadsGeneratedBundle()
    {
        // The expected values come from the build's own cache, so the test needs no change when
        // the version is raised.
        QFile cache(QStringLiteral(TOVRIN_BINARY_DIR "/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QString projectVersion, buildNumber;
        // A cache line has the form NAME:TYPE=value. The colon in the prefix rules out longer
        // names, and section from 1 takes everything after the first equals sign:
        // "TOVRIN_BUILD_NUMBER:STRING=42" gives "42".
        for (const QByteArray &line : cache.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(QLatin1String("CMAKE_PROJECT_VERSION:")))
                projectVersion = text.section(QLatin1Char('='), 1);
            else if (text.startsWith(QLatin1String("TOVRIN_BUILD_NUMBER:")))
                buildNumber = text.section(QLatin1Char('='), 1);
        }
        // Without this a missing entry could pass below as one empty text equal to another.
        QVERIFY(!projectVersion.isEmpty());
        // A build number that cannot be parsed would leave the gate open for good, so the
        // generated one has to parse.
        QVERIFY(MacUpdater::parseBuild(buildNumber).has_value());

        const QString generatedFile = QStringLiteral(TOVRIN_BINARY_DIR "/share/app.tovrin.Tovrin/bundle.ini");
        // The empty environment keeps variables of the shell that runs the test out of the values.
        const BundleInfo generated(generatedFile, QProcessEnvironment());
        QCOMPARE(generated.value(QStringLiteral("CFBundleShortVersionString")), projectVersion);
        QCOMPARE(generated.value(QStringLiteral("CFBundleVersion")), buildNumber);
        QCOMPARE(generated.appVersion(), projectVersion + QStringLiteral(" (") + buildNumber + QLatin1Char(')'));

        // Not used by name again, but it has to live as long as the updaters below, which read the
        // process's bundle keys.
        const BundleKeys keys(generatedFile, QProcessEnvironment());
        const qint64 build = buildNumber.toLongLong();
        // Both sides of the limit: with build 42 a minimum of 43 asks for the update and a minimum
        // of 42 does not. Each pass makes a new updater, since one updater would not check twice
        // within the hour.
        for (const auto &[minimum, required] : {std::pair{build + 1, true}, std::pair{build, false}}) {
            FakeServer server;
            server.on("GET", "/api/mac/version", FakeReply::json(QJsonObject{{"minimumBuild", minimum}}));
            ManualClock clock;
            // No bundleBuild given: the updater reads the process's bundle keys.
            MacUpdater updater({.baseURL = [&] { return server.baseUrl(); }, .clock = &clock});
            runTask(updater.checkMinimumVersion());
            QCOMPARE(updater.updateRequired(), required);
        }
    }

    // At most one check an hour, failed ones included; a later lower minimum lifts the gate.
    void minimumBuildOncePerHour()
    {
        FakeServer server;
        auto &route = server.on("GET", "/api/mac/version");
        // The replies are served in this order, one for each request: a failure, a minimum above
        // build 150, then one below it.
        route.reply(FakeReply::withStatus(503)).reply(FakeReply::json(QJsonObject{{"minimumBuild", 200}}))
            .reply(FakeReply::json(QJsonObject{{"minimumBuild", 100}}));
        ManualClock clock;
        QStringList opened;
        MacUpdater updater({.baseURL = [&] { return server.baseUrl(); },
                            .bundleBuild = [] { return QStringLiteral("150"); },
                            .clock = &clock,
                            .openURL = [&](const QUrl &url) { opened << url.toString(); return true; }});
        // This check gets the 503. The next comes at the same moment and the third after 3599
        // seconds, so neither reaches the server and the count stays at 1.
        runTask(updater.checkMinimumVersion());
        runTask(updater.checkMinimumVersion());
        clock.advance(3599 * 1000);
        runTask(updater.checkMinimumVersion());
        QCOMPARE(route.hits(), 1);
        QVERIFY(!updater.updateRequired());
        // Completes the 3600 seconds, so the next check goes out and gets the minimum of 200. As
        // 150 is below it, the gate closes.
        clock.advance(1000);
        runTask(updater.checkMinimumVersion());
        QCOMPARE(route.hits(), 2);
        QVERIFY(updater.updateRequired());
        // A full hour again. The third reply asks for 100, which build 150 meets, and the gate
        // opens.
        clock.advance(3600 * 1000);
        runTask(updater.checkMinimumVersion());
        QVERIFY(!updater.updateRequired());
        // No self-updater: "Update" and "Check for Updates…" open the download page.
        updater.checkForUpdates();
        // Exactly one address was opened, so the checks themselves open nothing, even while an
        // update is required.
        QCOMPARE(opened, QStringList{server.url("/api/mac/download").toString()});
    }

    // The head column holds the part of the menu that depends on the state; the test adds the
    // items that are the same in every row.
    void trayMenu_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("unsaved");
        QTest::addColumn<QStringList>("head");

        QTest::newRow("signed out") << false << false << "idle" << false << 0 << QStringList{"Sign in to Tovrin…"};
        QTest::newRow("update while idle") << true << true << "idle" << false << 0 << QStringList{"Update Tovrin…"};
        // A running recording keeps its controls, and "Update Tovrin…" waits until the app is
        // idle.
        QTest::newRow("update while recording") << true << true << "recording" << false << 0
                                                << QStringList{"Recording · 01:05", "Pause", "Stop and save"};
        QTest::newRow("paused") << false << true << "recording" << true << 0 << QStringList{"Paused · 01:05", "Resume", "Stop and save"};
        QTest::newRow("idle") << false << true << "idle" << false << 0 << QStringList{"Record meeting", "Record microphone", "Record lecture"};
        QTest::newRow("starting") << false << true << "starting" << false << 0 << QStringList{"Starting…"};
        // Unsaved recordings add a separator and a line with the count, below the items of any
        // phase. One is written in the singular, two in the plural.
        QTest::newRow("finishing, one unsaved") << false << true << "finishing" << false << 1
                                               << QStringList{"Finishing the audio…", "-", "1 recording not saved yet"};
        QTest::newRow("two unsaved") << false << true << "idle" << false << 2
                                     << QStringList{"Record meeting", "Record microphone", "Record lecture", "-", "2 recordings not saved yet"};
    }
    void trayMenu()
    {
        QFETCH(bool, update);
        QFETCH(bool, signedIn);
        QFETCH(QString, phase);
        QFETCH(bool, paused);
        QFETCH(int, unsaved);
        QFETCH(QStringList, head);
        // 65 is the elapsed time in seconds, which the rows expect as 01:05.
        MenuBarMenu::State state{update, signedIn, false, phase, paused, 65, unsaved};
        QStringList titles;
        // A separator is known by its action, so it is written as "-" here to make its place in
        // the list visible.
        for (const auto &entry : MenuBarMenu::entries(state))
            titles << (entry.action == "-" ? QStringLiteral("-") : entry.title);
        const QStringList tail{"-", "Open Tovrin", "Open Tovrin on the web", "Check for Updates…", "-", "Quit Tovrin"};
        QCOMPARE(titles, head + tail);
        // A paused recording still has the phase "recording", so its tooltip shows the time as
        // well.
        QCOMPARE(MenuBarMenu::tooltip(state).endsWith("01:05"), phase == "recording");
    }

    // A running recording ticks every second: the icon stays and the menu keeps its items, only
    // the line with the elapsed time is written again. Recording on or off rebuilds both.
    void trayChangesOnlyWhatItShows()
    {
        MenuBarMenu::State state;
        state.signedIn = true;
        state.phase = QStringLiteral("recording");
        // The tray asks for the state through a reference, so changing the local variable and
        // calling rebuild() is all a step needs. With no recorder given, the loop below plays the
        // ticks.
        MenuBarMenu tray({.recorder = nullptr, .state = [&state] { return state; }, .run = {}});
        // Qt sends a menu these events whenever an action is added or removed. Counting them also
        // catches an item that is taken out and put back, which comparing the lists would miss.
        struct Counter : QObject
        {
            int added = 0, removed = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                added += event->type() == QEvent::ActionAdded;
                removed += event->type() == QEvent::ActionRemoved;
                // False lets the menu handle the event as usual; the filter just counts.
                return false;
            }
        } counter;
        tray.menu()->installEventFilter(&counter);
        // The cache key changes when another icon is set, which makes it a cheap test for a
        // redrawn one.
        const qint64 icon = tray.icon()->icon().cacheKey();
        const QList<QAction *> actions = tray.menu()->actions();
        for (int second = 1; second <= 10; ++second) {
            state.elapsedSeconds = second;
            tray.rebuild();
        }
        QCOMPARE(tray.icon()->icon().cacheKey(), icon);
        QCOMPARE(counter.added + counter.removed, 0);
        QCOMPARE(tray.menu()->actions(), actions);
        // Read through the pointers taken before the ticks: the same action now has the tenth
        // second in its text.
        QCOMPARE(actions.first()->text(), QStringLiteral("Recording · 00:10"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Pause"));
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Tovrin · Recording · 00:10"));

        state.isPaused = true;
        tray.rebuild();
        // Pausing changes the words but not the icon, which depends on the recording being on.
        QCOMPARE(tray.icon()->icon().cacheKey(), icon);
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Resume"));
        QCOMPARE(counter.added + counter.removed, 0);

        state.phase = QStringLiteral("idle");
        tray.rebuild();
        QVERIFY(tray.icon()->icon().cacheKey() != icon);
        QVERIFY(counter.added > 0);
        // Asks the menu again, because the actions held from before belong to the recording menu
        // and may be gone after the rebuild.
        QCOMPARE(tray.menu()->actions().first()->text(), QStringLiteral("Record meeting"));
    }

    void windowSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<QSizeF>("expected");
        const QSizeF big(2000, 1400);
        // With nothing stored the window takes nine tenths of the screen: 1440 × 0.9 = 1296 and
        // 875 × 0.9 = 787.5.
        QTest::newRow("small screen") << QVariant() << QSizeF(1440, 875) << QSizeF(1296, 787.5);
        // Nine tenths would be 1320.3 by 880.2, just above the usual size, so the limit of 1320 by
        // 880 holds.
        QTest::newRow("large screen") << QVariant() << QSizeF(1467, 978) << QSizeF(1320, 880);
        QTest::newRow("remembered") << QVariant(QVariantList{1500.0, 950.0}) << big << QSizeF(1500, 950);
        // A remembered size is cut to the whole available area, not to nine tenths of it: 1500
        // becomes 1400 and 950 becomes 900.
        QTest::newRow("remembered, smaller screen") << QVariant(QVariantList{1500.0, 950.0}) << QSizeF(1400, 900) << QSizeF(1400, 900);
        // A stored value counts only as a list of exactly two numbers. This row and the ones below
        // it fall back to the usual size, which fits easily on the big screen.
        QTest::newRow("three numbers") << QVariant(QVariantList{1.0, 2.0, 3.0}) << big << QSizeF(1320, 880);
        QTest::newRow("one number") << QVariant(QVariantList{1500.0}) << big << QSizeF(1320, 880);
        QTest::newRow("not numbers") << QVariant(QVariantList{"wide", "tall"}) << big << QSizeF(1320, 880);
        QTest::newRow("a text") << QVariant(QStringLiteral("1500,950")) << big << QSizeF(1320, 880);
    }
    void windowSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(QSizeF, available);
        QTEST(FirstOpenWindowSize::initialSize(stored, available, QSizeF(1320, 880)), "expected");
    }

    void permissions()
    {
        TempFolders folders;
        SwitchableAudio audio;
        Defaults defaults(folders.path("defaults.ini"));
        {
            // The scope ends this model before the next one opens the same defaults, as a restart
            // of the application would.
            PermissionsModel model(&audio, &defaults);
            // The microphone is missing already, but before the user has asked for it that reads
            // as "not asked" rather than as a refusal.
            QCOMPARE(model.microphone(), PermissionsModel::Status::NotAsked);
            QVERIFY(!model.isDone());
            model.requestAll();
            QCOMPARE(model.microphone(), PermissionsModel::Status::NotAllowed);
            QCOMPARE(model.computerAudio(), PermissionsModel::Status::NotAllowed);
            model.startWatching();
            // Switched on after the watching began, so the model has to notice the change by
            // itself.
            audio.microphone = true;
            audio.monitor = true;
            QTRY_VERIFY_WITH_TIMEOUT(model.allAllowed(), hangGuardMs);
            model.finish();
            QVERIFY(!model.isWatching());
            QVERIFY(model.isDone());
        }
        // A finished setup does not ask the sound server at start, only when a status is read.
        audio.probes = 0;
        PermissionsModel again(&audio, &defaults);
        QVERIFY(again.isDone());
        QCOMPARE(audio.probes, 0);
        QCOMPARE(again.microphone(), PermissionsModel::Status::Allowed);
        QCOMPARE(again.computerAudio(), PermissionsModel::Status::Allowed);
        // Two statuses were read and the microphone was asked for once, so reading the second one
        // did not repeat the question.
        QCOMPARE(audio.probes, 1);

        // Both already there at the first launch: the setup finishes by itself.
        Defaults fresh(folders.path("fresh.ini"));
        PermissionsModel granted(&audio, &fresh);
        QVERIFY(granted.isDone());
        // Stored, not just held in the model, so the next start skips the setup too.
        QVERIFY(fresh.value("didFinishPermissionSetup").toBool());
    }

    void removeSaved()
    {
        TempFolders folders;
        Defaults defaults(folders.path("defaults.ini"));
        // Four keys that test where the match has to be exact: a bare key without the closing dot,
        // the same key with a user, a shared chat, and that chat with a capital T.
        defaults.setValue("vantoq.native.meetings.cache", 1);
        defaults.setValue("vantoq.native.meetings.cache.u1", 2);
        defaults.setValue("tovrin.sharedSessionChat.s1", 3);
        defaults.setValue("Tovrin.sharedSessionChat.s1", 4);
        const QString cache = folders.path("lists");
        // A folder whose name has the prefix, since removal has to cover folders as well as files.
        QVERIFY(QDir().mkpath(cache + "/vantoq.native.meetings.cache.u2"));
        // Names are matched by plain prefix, so the file of the bare key goes too.
        for (const QString &name : {"vantoq.native.meetings.cache.u1.json", "vantoq.native.meetings.cache.json",
                                    "vantoq.native.meetings.json"}) {
            QFile f(cache + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        AccountBoundary::removeSaved({}, &defaults, cache);
        // No prefixes means nothing to remove, not everything.
        QCOMPARE(defaults.keys().size(), 4);
        AccountBoundary::removeSaved({"vantoq.native.meetings.cache.", "tovrin.sharedSessionChat."}, &defaults, cache);
        // The bare key stays because it lacks the prefix's last dot, and the capital T stays
        // because case counts.
        QCOMPARE(defaults.keys(), (QStringList{"Tovrin.sharedSessionChat.s1", "vantoq.native.meetings.cache"}));
        // The file "vantoq.native.meetings.json" stays since its name leaves the prefix before
        // "cache". The folder is polled, so the removal may end after the call has returned.
        QTRY_COMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{"vantoq.native.meetings.json"});
        // A folder that does not exist is no error.
        AccountBoundary::removeSaved({"x."}, &defaults, folders.path("missing"));
    }

    // Ending an account runs the composition root's steps in the order they were appended
    // (never in the order signals happen to be connected), and each one does its part.
    void accountEndStepsRunInTheirOrder()
    {
        AccountBoundary::Steps log;
        QStringList ran;
        // Not in alphabetical order, so a container that sorts its names would be caught. Each
        // step keeps its own copy of the name, because the loop variable is gone when the steps
        // run.
        for (const QString name : {"c", "a", "b"})
            log.append(name, [&ran, name] { ran.append(name); });
        log.run();
        QCOMPARE(ran, (QStringList{"c", "a", "b"}));

        TempFolders folders;
        Defaults defaults(folders.path("defaults.ini"));
        defaults.setValue("vantoq.native.meetings.cache.u1", 1);
        defaults.setValue("tovrin.sharedSessionChat.s1", 2);
        defaults.setValue("vantoq.native.sessions.cache.u1", 3); // the session store's own
        const QString lists = folders.path("lists");
        QVERIFY(QDir().mkpath(lists));
        // The temporary QFile closes at the end of the statement and leaves an empty file behind.
        QVERIFY(QFile(lists + "/vantoq.native.meetings.cache.u1.json").open(QIODevice::WriteOnly));
        NativeResponseCache::write("{}", "meetings");
        // Shows that the reply is there to begin with, so its absence later is the work of the
        // steps.
        QVERIFY(NativeResponseCache::read("meetings"));
        const QString playbackCopy = Folders::current().ensureTemporary() + "/tovrin-s1-recording.m4a";
        QVERIFY(QFile(playbackCopy).open(QIODevice::WriteOnly));

        const AccountBoundary::Steps steps = AppComposition::accountEndSteps(&defaults, lists);
        // The names fix both the set of steps and their order; a step added to the composition
        // root has to be added here.
        QCOMPARE(steps.names(), (QStringList{"server replies", "playback copies", "saved meetings and shared chats"}));
        steps.run();
        QVERIFY(!NativeResponseCache::read("meetings"));
        QVERIFY(!QFile::exists(playbackCopy));
        // The sessions key is left alone because the steps clear just the meetings and shared
        // chats; the session store looks after its own.
        QCOMPARE(defaults.keys(), QStringList{"vantoq.native.sessions.cache.u1"});
        QTRY_VERIFY(QDir(lists).isEmpty());
    }

    // The composition root builds the stores and inboxes once: the services object, the
    // settings' services and what QML reads are those very objects, the account seam is the
    // account store, and they go with the root.
    void compositionRootOwnsTheStores()
    {
        TempFolders folders;
        // Declared outside the scope so that it can still tell, after the root is gone, whether
        // the store went with it.
        QPointer<AccountStore> account;
        {
            AppComposition root;
            AppServices &services = AppServices::shared();
            account = &root.account();
            QCOMPARE(services.accountStore(), &root.account());
            // The same object seen through its base class; the cast gives both sides one pointer
            // type to compare.
            QCOMPARE(services.account(), static_cast<AccountSession *>(&root.account()));
            QCOMPARE(services.sessionStore(), &root.sessions());
            QCOMPARE(services.projectStore(), &root.projects());
            QCOMPARE(services.notificationInbox(), &root.notificationInbox());
            QCOMPARE(services.linkInbox(), &root.links());
            QCOMPARE(services.settingsServices()->accountStore(), &root.account());
            QCOMPARE(services.settingsServices()->notificationInbox(), &root.notificationInbox());
            // While the root lives, shared() hands out the root's inbox, so code that uses the
            // singleton and code that uses the services meet in one object.
            QCOMPARE(&TovrinLinkInbox::shared(), &root.links());
            QCOMPARE(root.sessions().account(), static_cast<AccountSession *>(&root.account()));
            QCOMPARE(root.notificationInbox().environment().account.data(),
                     static_cast<AccountSession *>(&root.account()));

            // Made inside the root's scope, so the engine and its QML object are destroyed before
            // the stores they point to.
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            component.setData("import QtQml\nimport Tovrin.App\nimport Tovrin.Account\nimport Tovrin.Backend\n"
                              "import Tovrin.Services\nQtObject {\n"
                              "  property QtObject account: AppServices.accountStore\n"
                              "  property QtObject inbox: AppServices.notificationInbox\n  property QtObject links: TovrinLinkInbox\n"
                              "  property QtObject servicesSessions: AppServices.sessionStore\n}",
                              QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("account").value<QObject *>(), &root.account());
            QCOMPARE(object->property("inbox").value<QObject *>(), &root.notificationInbox());
            QCOMPARE(object->property("links").value<QObject *>(), &root.links());
            QCOMPARE(object->property("servicesSessions").value<QObject *>(), &root.sessions());
        }
        // The guarded pointer has cleared itself, so the root owned the account store and nothing
        // else kept it alive.
        QVERIFY(!account);
    }
};

// The tray menu and icon need a full GUI application, so the GUI-less main would not do here.
QTEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
