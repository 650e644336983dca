// The rules behind the settings panes: the login item as an autostart entry (also in a folder
// that cannot be written), the watched-application switches and the auto-record choice over a
// meeting monitor, the notification and calendar captions, the legal view's navigation rule
// and load states, and the click's samples against their formula.
#include "account/AccountStore.h"
#include "design/TovrinClick.h"
#include "meetings/detection/MeetingMonitor.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "settings/MacCalendarSettingsModel.h"
#include "settings/MacLanguageValueButtonModel.h"
#include "settings/MacLegalPageModel.h"
#include "settings/MacNotificationSettingsModel.h"
#include "settings/MacRecordingSettingsModel.h"
#include "settings/SettingsServices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

using Ids = QSet<QString>;
// Lets the set travel as a column type through QTest::addColumn and QFETCH, which go by metatype.
// The macro has to stand at global scope, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(Ids)

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. The tests compare the
// result with text that is not empty, so a missing file still fails them.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and the whole text was accepted. The result of mkpath is not
// looked at: if the folder could not be made, opening the file fails and the caller sees false.
bool writeFile(const QString &path, const QByteArray &text)
{
    // QFile makes no folders, so the parents are made first. The tests rely on this: they write to
    // an autostart folder, and once to a config folder, that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A monitor over its own user defaults, with nothing else behind it.
struct Monitor
{
    // The order of the members matters. The path of the defaults comes from the folder, and the
    // monitor is handed a pointer to the defaults. Members are destroyed in reverse, so the
    // monitor goes first and the folder last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    std::unique_ptr<MeetingMonitor> monitor;
    Monitor() { start(); }
    // A new monitor over the stored defaults.
    void start()
    {
        // The dependencies not set here keep their initial values. The new monitor is built before
        // the assignment drops the old one, so a pointer taken from monitor.get() before a second
        // start() is dangling and has to be fetched again.
        MeetingMonitor::Dependencies deps;
        deps.defaults = &defaults;
        monitor = std::make_unique<MeetingMonitor>(deps);
    }
};

} // namespace

// Qt Test runs the private slots one by one on a single object, and a slot with a twin ending in
// _data once for each row of that twin. The class has no fields: tests that need files make their
// own temporary folders, so no test depends on what an earlier one stored.
class TestSettingsPanes : public QObject
{
    Q_OBJECT
private slots:
    void loginItemRoundTrip()
    {
        QTemporaryDir home;
        // The space in the path is deliberate: it makes the written Exec line need quotes, which
        // is checked below.
        const QString executable = QStringLiteral("/opt/My Apps/tovrin");
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), executable);
        QCOMPARE(item.filePath(), home.filePath(QStringLiteral("autostart/tovrin.desktop")));
        // Making the item writes nothing; the entry appears only with registerItem().
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);

        item.registerItem();
        QCOMPARE(item.status(), LoginItem::Status::enabled);
        const QByteArray text = readAll(item.filePath());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        // The line breaks on both sides pin the whole line, so an additional argument or a missing
        // quote would fail here.
        QVERIFY(text.contains("\nExec=\"/opt/My Apps/tovrin\"\n"));
        QVERIFY(text.contains("\nType=Application\n"));

        item.unregisterItem();
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
        QVERIFY(!QFile::exists(item.filePath()));
        item.unregisterItem(); // nothing there: nothing to do
    }

    void loginItemStatus_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        // The text ends in a line break, so a row can append one more key and have it land in the
        // same [Desktop Entry] group. The rows built on it differ from an enabled entry by that
        // one line.
        const QByteArray ours = "[Desktop Entry]\nType=Application\nExec=tovrin\nX-Tovrin-LoginItem=true\n";
        QTest::newRow("ours") << ours << true;
        // Under the desktop entry standard Hidden=true means the entry counts as deleted. The mark
        // is still there, but it must not be enough.
        QTest::newRow("hidden") << ours + "Hidden=true\n" << false;
        QTest::newRow("switched off by the desktop") << ours + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("switched on") << ours + "X-GNOME-Autostart-enabled=true\n" << true;
        // The Exec line is the same as in ours and only the mark is absent. So the mark decides
        // whose entry it is, not the command.
        QTest::newRow("someone else's") << QByteArray("[Desktop Entry]\nType=Application\nExec=tovrin\n") << false;
        // The mark counts only inside [Desktop Entry]. A plain search of the text for the marked
        // line would take this entry for ours.
        QTest::newRow("mark in another group")
            << QByteArray("[Desktop Entry]\nExec=tovrin\n[Desktop Action x]\nX-Tovrin-LoginItem=true\n") << false;
    }
    void loginItemStatus()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        QVERIFY(writeFile(item.filePath(), text));
        // Only enabled against not enabled is compared. The rows that expect false leave open
        // which of the other statuses is reported.
        QCOMPARE(item.status() == LoginItem::Status::enabled, enabled);
    }

    // Someone else's entry is left alone by unregistering; registering puts ours in its place.
    void loginItemOfSomeoneElse()
    {
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        // The entry lies at our own path but lacks the mark, so the file name alone must not allow
        // its removal.
        const QByteArray theirs = "[Desktop Entry]\nType=Application\nExec=tovrin --minimized\n";
        QVERIFY(writeFile(item.filePath(), theirs));
        item.unregisterItem();
        QCOMPARE(readAll(item.filePath()), theirs);
        // The table above shows that an entry without the mark is not enabled. The status enabled
        // here therefore means that the foreign text was replaced, not kept.
        item.registerItem();
        QCOMPARE(item.status(), LoginItem::Status::enabled);
    }

    void execArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        // An argument without special characters is written bare; quotes appear only where they
        // are needed.
        QTest::newRow("plain") << "/usr/bin/tovrin" << "/usr/bin/tovrin";
        QTest::newRow("space") << "/a b/tovrin" << "\"/a b/tovrin\"";
        // Two layers of escaping meet here. The argument /a$b"c is written with two backslashes
        // before the dollar and two before the inner quote. Reading the file's string value turns
        // each pair into one backslash, and the quoting rule of Exec then uses up that one, which
        // gives the argument back.
        QTest::newRow("dollar and quote") << "/a$b\"c" << "\"/a\\\\$b\\\\\"c\"";
        // A percent sign starts a field code in an Exec line, so a literal one is doubled. It does
        // not by itself call for quotes.
        QTest::newRow("percent") << "/100%/tovrin" << "/100%%/tovrin";
    }
    void execArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(XdgAutostartLoginItem::execArgument(argument), written);
    }

    void configHomeFromEnvironment()
    {
        // The environment belongs to the whole process, so the value is kept here and put back
        // after both cases have run.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        QCOMPARE(XdgAutostartLoginItem::userConfigHome(), home.path());
        // The base directory standard has relative paths in this variable ignored, so the answer
        // falls back to .config in the home folder and does not depend on the working directory.
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(XdgAutostartLoginItem::userConfigHome(), QDir::homePath() + QStringLiteral("/.config"));
        qputenv("XDG_CONFIG_HOME", saved);
    }

    // The pane reads the status back after each change; a folder that cannot be written is
    // reported in the row, the switch snaps back, and the next good change clears the report.
    void loginSwitchOverAnUnwritableFolder()
    {
        QTemporaryDir home;
        // The folder is not made here; writeFile makes it as the parent of the blocking file. It
        // serves as the configuration home of the item, whose entry would be
        // autostart/tovrin.desktop inside it.
        const QString blocked = home.filePath(QStringLiteral("config"));
        // A file where the autostart folder should be: no one, not even root, makes the folder.
        QVERIFY(writeFile(blocked + QStringLiteral("/autostart"), "not a folder"));
        XdgAutostartLoginItem item(blocked, QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        Defaults defaults(home.filePath(QStringLiteral("defaults.ini")));
        MacRecordingSettingsModel pane(defaults, item);
        QVERIFY(!pane.opensAtLogin());
        QCOMPARE(pane.loginDetail(), QStringLiteral("Meetings are only noticed while Tovrin is running."));

        QSignalSpy changed(&pane, &MacRecordingSettingsModel::loginChanged);
        pane.setOpensAtLogin(true);
        // The signal comes although the value ends where it began, at off. A switch the user has
        // already moved needs it to read the value again and go back.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!pane.opensAtLogin());
        QVERIFY(pane.loginError().startsWith(QStringLiteral("This could not be changed: ")));
        // Something must follow the fixed opening words, so the row gives a reason. The wording of
        // that reason is left open.
        QVERIFY(pane.loginError().size() > QStringLiteral("This could not be changed: ").size());
        // While there is an error it takes the place of the usual explanation in the row.
        QCOMPARE(pane.loginDetail(), pane.loginError());

        // With the blocking file gone the folder can be made, so the same call on the same pane
        // now succeeds. No new pane is needed to recover.
        QVERIFY(QFile::remove(blocked + QStringLiteral("/autostart")));
        pane.setOpensAtLogin(true);
        QVERIFY(pane.opensAtLogin());
        // The successful change has to clear the old report, or the row would go on showing an
        // error beside a switch that is on.
        QCOMPARE(pane.loginError(), QString());
        pane.setOpensAtLogin(false);
        QVERIFY(!pane.opensAtLogin());
    }

    // A change the desktop does not keep turns the switch back off without a message.
    void loginSwitchShowsWhatTheDesktopHolds()
    {
        // An item that accepts both calls, signals no failure and still reports notRegistered. It
        // separates the two sources the pane reads: the status sets the switch, and only a failed
        // call sets the error.
        struct Refusing : LoginItem
        {
            Status status() const override { return Status::notRegistered; }
            void registerItem() override {}
            void unregisterItem() override {}
        } item;
        QTemporaryDir home;
        Defaults defaults(home.filePath(QStringLiteral("defaults.ini")));
        MacRecordingSettingsModel pane(defaults, item);
        pane.setOpensAtLogin(true);
        QVERIFY(!pane.opensAtLogin());
        QCOMPARE(pane.loginError(), QString());
    }

    // The pane QML makes offers the monitor of the settings' services, and none without one.
    void paneOffersTheServicesMonitor()
    {
        Monitor m;
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        // No login item is handed to the services, so the pane they make uses the one set for the
        // process. It has to be set before recordingPane() is called.
        LoginItem::setMainApp(&item);
        SettingsServices services(nullptr);
        services.setMeetingMonitor(m.monitor.get());
        {
            // The caller owns the pane, so the unique_ptr deletes it. The inner scope ends it
            // while the services and the monitor it points to are still alive.
            std::unique_ptr<MacRecordingSettingsModel> pane(services.recordingPane(nullptr));
            QCOMPARE(pane->applicationMonitor(), m.monitor.get());
        }
        SettingsServices none(nullptr);
        std::unique_ptr<MacRecordingSettingsModel> without(none.recordingPane(nullptr));
        // The item is a local of this test. Clearing the pointer keeps later tests from reaching a
        // destroyed object.
        LoginItem::setMainApp(nullptr);
        QCOMPARE(without->applicationMonitor(), nullptr);
    }

    // The set holds the applications that are ignored, so the switch works in reverse: watched
    // false adds an identifier and watched true removes it.
    void ignoredAppSet_data()
    {
        QTest::addColumn<Ids>("before");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<Ids>("after");
        const QString zoom = QStringLiteral("us.zoom.xos");
        const QString slack = QStringLiteral("com.tinyspeck.slackmacgap");
        const QString stray = QStringLiteral("com.example.gone");
        QTest::newRow("off adds") << Ids{} << zoom << false << Ids{zoom};
        QTest::newRow("on removes only that one") << Ids{zoom, slack} << zoom << true << Ids{slack};
        // The result is a set, so switching off what is already off changes nothing; the
        // identifier cannot be stored twice.
        QTest::newRow("off twice stays once") << Ids{zoom} << zoom << false << Ids{zoom};
        QTest::newRow("on when watched") << Ids{slack} << zoom << true << Ids{slack};
        // The stray identifier belongs to no known application. It is carried along: {stray} with
        // Zoom switched off becomes {stray, zoom}, not {zoom}.
        QTest::newRow("unknown ids stay") << Ids{stray} << zoom << false << Ids{stray, zoom};
        QTest::newRow("unknown ids stay on removal") << Ids{stray, zoom} << zoom << true << Ids{stray};
    }
    void ignoredAppSet()
    {
        QFETCH(Ids, before);
        QFETCH(QString, app);
        QFETCH(bool, watched);
        QFETCH(Ids, after);
        QCOMPARE(MacRecordingSettingsModel::ignoredAfter(before, app, watched), after);
    }

    // Over a monitor: every application off stores all twelve identifiers; Zoom back on
    // removes only its own; identifiers of no row stay; the rows follow the monitor.
    void watchedAppsOverTheMonitor()
    {
        Monitor m;
        // This is stored after the Monitor has already made its first monitor. The start() that
        // follows makes another one, which begins with this list.
        m.defaults.setValue(QStringLiteral("meetingIgnoredApps"), QStringList{QStringLiteral("com.example.gone")});
        m.start();
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        MacRecordingSettingsModel pane(m.defaults, item);
        pane.setMonitor(m.monitor.get());

        // The stray identifier gets no row of its own: the rows come from the known applications,
        // not from what is stored.
        QCOMPARE(pane.apps().size(), 12);
        QCOMPARE(pane.apps().first().toMap().value("name").toString(), QStringLiteral("Zoom"));
        QCOMPARE(pane.apps().last().toMap().value("name").toString(), QStringLiteral("Firefox"));
        // Each call has to build on the result of the one before. If the pane worked from an old
        // copy of the list, only the last application would stay ignored.
        for (const MeetingApp &app : MeetingApps::all())
            pane.setWatched(app.id, false);
        QStringList stored = m.defaults.value(QStringLiteral("meetingIgnoredApps")).toStringList();
        // Twelve applications and the stray identifier make 13.
        QCOMPARE(stored.size(), 13);
        for (const QVariant &row : pane.apps())
            QVERIFY(!row.toMap().value("watched").toBool());

        pane.setWatched(QStringLiteral("us.zoom.xos"), true);
        // The list is read again because the earlier copy does not follow the defaults. Taking
        // Zoom out of the 13 leaves 12, with the stray still among them.
        stored = m.defaults.value(QStringLiteral("meetingIgnoredApps")).toStringList();
        QCOMPARE(stored.size(), 12);
        QVERIFY(!stored.contains(QStringLiteral("us.zoom.xos")));
        QVERIFY(stored.contains(QStringLiteral("com.example.gone")));
        // The change has to reach the running detector as well as the stored list; otherwise it
        // would take effect only with the next monitor.
        QVERIFY(!m.monitor->detector().ignoredApps.contains(QStringLiteral("us.zoom.xos")));
        QVERIFY(pane.apps().first().toMap().value("watched").toBool());
    }

    void autoRecordChoice()
    {
        Monitor m;
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        MacRecordingSettingsModel pane(m.defaults, item);
        pane.setMonitor(m.monitor.get());
        // Nothing is stored yet, so this is the setting a new user starts with. It is also the
        // first of the choices.
        QCOMPARE(pane.settingTitle(), QStringLiteral("Ask every time"));
        QVERIFY(pane.choices().first().toMap().value("isCurrent").toBool());

        QSignalSpy changed(&pane, &MacRecordingSettingsModel::settingChanged);
        pane.choose(QStringLiteral("calendarMeetings"));
        QCOMPARE(pane.settingTitle(), QStringLiteral("Record calendar meetings"));
        QCOMPARE(m.defaults.value(QStringLiteral("meetingAutoRecord")).toString(), QStringLiteral("calendarMeetings"));
        // The menu uses a longer text than the button: menuTitle spells out what happens to the
        // other meetings, while settingTitle is the short form seen above.
        QCOMPARE(pane.choices().at(1).toMap().value("menuTitle").toString(),
                 QStringLiteral("Record meetings on my calendar, ask about the rest"));
        QVERIFY(pane.choices().at(1).toMap().value("isCurrent").toBool());
        // The current choice is assigned again too.
        pane.choose(QStringLiteral("calendarMeetings"));
        // One signal for the first choice and one for the repeated choice.
        QCOMPARE(changed.size(), 2);
        // This identifier is not accepted and leaves the setting as it was. In particular it does
        // not fall back to asking every time.
        pane.choose(QStringLiteral("never"));
        QCOMPARE(m.monitor->setting(), AutoRecordSetting::calendarMeetings);
    }

    void lectureAudioKey()
    {
        // Only the defaults of this Monitor are used. The pane is given no monitor, so this switch
        // has to work from the stored key alone.
        Monitor m;
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        MacRecordingSettingsModel pane(m.defaults, item);
        QVERIFY(!pane.lectureIncludesComputerAudio());
        pane.setLectureIncludesComputerAudio(true);
        QCOMPARE(m.defaults.value(QStringLiteral("lectureIncludesComputerAudio")), QVariant(true));
        QVERIFY(pane.lectureIncludesComputerAudio());
    }

    void notificationTexts()
    {
        using A = MacNotifications::Authorization;
        QCOMPARE(MacNotificationSettingsModel::statusLine(A::NotDetermined), QStringLiteral("Permission needed"));
        QCOMPARE(MacNotificationSettingsModel::statusLine(A::Authorized), QStringLiteral("Allowed"));
        QCOMPARE(MacNotificationSettingsModel::statusLine(A::Denied), QStringLiteral("Disabled in Notification settings"));

        // The first argument says that a save is running, and it wins over the status line. The
        // second says that the switch was flipped, and the status line counts only then.
        QCOMPARE(MacNotificationSettingsModel::emailCaptionText(true, true, "Settings saved."), QStringLiteral("Saving…"));
        QCOMPARE(MacNotificationSettingsModel::emailCaptionText(false, true, "Settings saved."), QStringLiteral("Settings saved."));
        // Once flipped, an empty status line leaves the caption empty.
        QCOMPARE(MacNotificationSettingsModel::emailCaptionText(false, true, QString()), QString());
        // Before a flip the status line may hold a message about something else, so it is not
        // shown here.
        QCOMPARE(MacNotificationSettingsModel::emailCaptionText(false, false, "From elsewhere."),
                 QStringLiteral("Synced with your Tovrin account."));

        // Joining kind and channel into one key lets a single comparison pin both the pairs and
        // their order. Collaboration stands twice, once for push and once for email.
        QStringList keys;
        for (const auto &row : MacNotificationSettingsModel::inboxRowTable())
            keys << row.kind + u'/' + row.channel;
        QCOMPARE(keys, (QStringList{"collaboration/push", "recordings/push", "calendar/push", "collaboration/email"}));
    }

    void calendarNote()
    {
        const QString home = QStringLiteral("Upcoming meetings show on Home.");
        // With the flag false the message is ignored, whatever it says.
        QCOMPARE(MacCalendarSettingsModel::noteText(false, QStringLiteral("Opening Google…")), home);
        QCOMPARE(MacCalendarSettingsModel::noteText(true, QStringLiteral("Opening Google…")), QStringLiteral("Opening Google…"));
        // An empty message falls back to the line about Home. The email caption above differs:
        // there an empty status line leaves the caption empty.
        QCOMPARE(MacCalendarSettingsModel::noteText(true, QString()), home);
    }

    void legalNavigation_data()
    {
        QTest::addColumn<QUrl>("target");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<int>("decision");
        // The decisions are carried as int, a type the test tables know without a metatype
        // declaration.
        const int allow = int(MacLegalPageModel::Decision::allow);
        const int browser = int(MacLegalPageModel::Decision::openInBrowser);
        const int cancel = int(MacLegalPageModel::Decision::cancel);
        // Staying in the view takes both the host of the page and a path that ends in the name of
        // a legal document. The next two rows each break one of the two conditions.
        QTest::newRow("clicked: another document, same host") << QUrl("https://app.example.com/app/cookies") << true << allow;
        QTest::newRow("clicked: same host, other path") << QUrl("https://app.example.com/app/pricing") << true << browser;
        QTest::newRow("clicked: other host") << QUrl("https://other.example.com/app/cookies") << true << browser;
        // QUrl turns host names into lower case as it parses them, so the hosts compare equal.
        QTest::newRow("clicked: host in other case") << QUrl("https://APP.example.com/app/terms") << true << allow;
        // Only the path is searched for a document name. Here the path is /x, and the name in the
        // query does not count.
        QTest::newRow("clicked: document name in a query") << QUrl("https://app.example.com/x?p=terms") << true << browser;
        // What the page loads for itself, such as a font, passes from any host; the host rule is
        // for clicked links.
        QTest::newRow("not clicked: other host") << QUrl("https://cdn.example.net/font.css") << false << allow;
        // An empty address is turned down whether clicked or not, so this test has to come before
        // the rule that lets unclicked loads pass.
        QTest::newRow("no address") << QUrl() << true << cancel;
        QTest::newRow("no address, not clicked") << QUrl() << false << cancel;
        // A mail link has an empty host, which differs from app.example.com, so it goes the same
        // way as a link to another site.
        QTest::newRow("clicked: mail link (no host)") << QUrl("mailto:help@example.com") << true << browser;
    }
    void legalNavigation()
    {
        QFETCH(QUrl, target);
        QFETCH(bool, clicked);
        QFETCH(int, decision);
        const QUrl page(QStringLiteral("https://app.example.com/app/privacy?embed=1"));
        QCOMPARE(int(MacLegalPageModel::decide(page, target, clicked)), decision);
    }

    // Two missing hosts are equal: a page without a host keeps its own kind of links.
    void legalNavigationWithoutHosts()
    {
        const QUrl page(QStringLiteral("file:///srv/legal/privacy"));
        QCOMPARE(MacLegalPageModel::decide(page, QUrl("file:///srv/legal/terms"), true),
                 MacLegalPageModel::Decision::allow);
        // The path names a document, but the host x.example differs from the empty host of the
        // page, so the link leaves the view.
        QCOMPARE(MacLegalPageModel::decide(page, QUrl("https://x.example/terms"), true),
                 MacLegalPageModel::Decision::openInBrowser);
    }

    void legalLoadStates()
    {
        // One model goes through a whole life here: first load, a link sent away, then a failure.
        // The states carry over from step to step, so the order of the calls matters.
        MacLegalPageModel shown;
        shown.setPage(QStringLiteral("accessibility"));
        QCOMPARE(shown.failureText(), QStringLiteral("Couldn't load the Accessibility."));
        // Choosing a page already counts as loading, before the view reports its start.
        QVERIFY(shown.loading() && !shown.failed());
        shown.started();
        shown.finished();
        QVERIFY(!shown.loading() && !shown.failed());
        // A clicked link sent to the browser: the view starts, then stops that navigation; the
        // document stays.
        shown.started();
        shown.stopped();
        QVERIFY(!shown.loading() && !shown.failed());
        // A failing later navigation still fails the pane.
        shown.failedToLoad();
        QVERIFY(shown.failed());
        // A first load cut short shows the failure.
        MacLegalPageModel cut;
        cut.setPage(QStringLiteral("privacy"));
        cut.started();
        cut.stopped();
        // The same two calls left the first model unharmed. The difference is that no load had
        // finished here, so there is no document to go back to.
        QVERIFY(!cut.loading() && cut.failed());

        MacLegalPageModel slow;
        slow.setPage(QStringLiteral("terms"));
        QSignalSpy stop(&slow, &MacLegalPageModel::stopRequested);
        slow.started();
        slow.timedOut();
        // Running out of time does two things: it fails the pane and asks the view once to stop
        // the load that is still going.
        QCOMPARE(stop.size(), 1);
        QVERIFY(!slow.loading() && slow.failed());
        // The time limit after a finished load changes nothing.
        MacLegalPageModel done;
        QSignalSpy doneStop(&done, &MacLegalPageModel::stopRequested);
        // The load finishes first, so the late time limit must neither ask for a stop nor fail a
        // document that is already shown.
        done.finished();
        done.timedOut();
        QCOMPARE(doneStop.size(), 0);
        QVERIFY(!done.failed());
    }

    // The value button: each tap and choice clicks; a choice goes to the owner (also the one in
    // force) and the menu closes a moment later.
    void languageValueButton()
    {
        int clicks = 0;
        // The click is passed in as a function, so the test counts calls where the application
        // would play a sound.
        MacLanguageValueButtonModel button([&] { ++clicks; });
        button.setCurrent(QStringLiteral("DE"));
        QCOMPARE(button.current(), QStringLiteral("DE"));
        // The code is kept as given, while the label is found without regard to case: DE and de
        // give the same name.
        QCOMPARE(button.label(), NativeContentLanguage::label(QStringLiteral("de")));
        // Guards against a label that merely repeats the code, which the comparison above would
        // not reveal by itself.
        QVERIFY(button.label() != QStringLiteral("DE"));

        QSignalSpy picked(&button, &MacLanguageValueButtonModel::picked);
        QSignalSpy closed(&button, &MacLanguageValueButtonModel::isOpenChanged);
        button.tap();
        QVERIFY(button.isOpen());
        button.pick(QStringLiteral("DE"));
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toString(), QStringLiteral("DE"));
        // Right after the choice the menu is still open; the closing runs on a timer and needs the
        // event loop.
        QVERIFY(button.isOpen());
        // wait() returns true only for a signal that arrives during the wait, so the one from
        // opening the menu does not satisfy it.
        QVERIFY(closed.wait());
        QVERIFY(!button.isOpen());
        // One click from the tap and one from the choice. The delayed closing makes none.
        QCOMPARE(clicks, 2);
    }

    // Every sample of the click is the formula's value truncated toward zero.
    void clickSamplesFollowTheFormula()
    {
        const QByteArray wave = TovrinClick::waveData();
        // A header of 44 bytes and 1323 samples of 2 bytes make 2690 bytes. At 44100 samples a
        // second that is 0.03 seconds of sound.
        QCOMPARE(wave.size(), 44 + 2 * 1323);
        for (int i = 0; i < 1323; ++i) {
            const double t = i / 44100.0;
            // A sine of 1500 Hz that fades with exp(-150t), at a fifth of full scale. For i = 7
            // the sine is about 0.9972 and the fade about 0.9765, which times 6553.4 gives 6381.3,
            // cut to 6381. The size never passes 6553, so it fits into 16 bits.
            const double expected = std::trunc(std::sin(t * 2 * M_PI * 1500) * std::exp(-150 * t) * 0.2 * 32767);
            // WAV data is little-endian whatever the machine. Sample i begins at byte 44 + 2i, and
            // reading it through this function also spares a cast to an aligned pointer.
            const qint16 sample = qFromLittleEndian<qint16>(wave.constData() + 44 + 2 * i);
            // 2π·1500 written out differs from the constant in its last digits only.
            QVERIFY2(std::abs(sample - expected) <= 1, qPrintable(QString::number(i)));
        }
    }
};

// These tests need no display, but languageValueButton() waits for a timer, so there has to be an
// application object with an event loop. The .moc file is included after it because the class with
// Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSettingsPanes)
#include "tst_settingspanes.moc"
