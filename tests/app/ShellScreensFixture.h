#pragma once

// The signed-in window as the shell's screen tests show it: the home view with its sidebar, over
// a session store fed by hand, an account signed in as "me" and the navigator both use. While it
// lives it is the application's account and session store and the sidebar's dependencies; it
// takes itself out of them when it goes (after the screen that shows it).
//
//   shell = std::make_unique<ShellScreensFixture>();             // one session, "s1"
//   shell = std::make_unique<ShellScreensFixture>(options);      // its own list, time, pieces
//   QVERIFY(shell->show(screens));
//   cleanup(): const bool clean = screens.reset(); shell.reset(); QVERIFY(clean);
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "WaitTask.h"

#include "app/AppServices.h"
#include "app/home/HomeViewModel.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "backend/stores/NativeSessionStore.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>

class ShellScreensFixture
{
public:
    struct Options
    {
        // What the store holds, as read from the account's list.
        QList<NativeSessionRecord> sessions;
        // The time the store and the sidebar read; unset, the real clock.
        std::optional<QDateTime> now;
        // The sidebar's further dependencies (its pieces), over the fixture's own.
        std::function<void(TovrinMacSidebarModel::Dependencies &)> sidebar;
    };

    // One own session, "Weekly planning" ("s1"), at a fixed time.
    static Options weeklyPlanning()
    {
        Options planning;
        planning.sessions = {NativeSessionRecord::fromBackendSession(QJsonObject{
            {"id", "s1"}, {"title", "Weekly planning"}, {"createdAt", "2026-03-01T10:00:00Z"}, {"ownerUserId", "me"}})};
        planning.now = QDateTime::fromString("2026-03-02T12:00:00Z", Qt::ISODate);
        return planning;
    }

    explicit ShellScreensFixture(Options chosen = weeklyPlanning())
        : options(std::move(chosen))
        , manualClock(options.now.value_or(QDateTime::currentDateTimeUtc()))
        , sessions(clock(), defaults, folders.path("ListCache"))
    {
        account.id = "me";
        account.email = "me@example.com";
        account.accessToken = unsignedToken("me");
        sessions.setAccount(&account);
        sessions.services().loadSessions = [list = options.sessions](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            co_return list;
        };
        waitTask(sessions.reload(account.accessToken, true));
        AppServices::shared().setAccount(&account);
        AppServices::shared().setSessionStore(&sessions);
        TovrinMacSidebarModel::setApplicationDependencies([this] {
            TovrinMacSidebarModel::Dependencies d;
            d.account = &account;
            d.sessions = &sessions;
            d.navigator = &navigator;
            if (options.now)
                d.clock = &manualClock;
            if (options.sidebar)
                options.sidebar(d);
            return d;
        });
        HomeViewModel::Dependencies deps;
        deps.navigator = &navigator;
        deps.account = &account;
        home = std::make_unique<HomeViewModel>(deps);
    }
    ~ShellScreensFixture()
    {
        AppServices::shared().setSessionStore(nullptr);
        AppServices::shared().setAccount(nullptr);
        TovrinMacSidebarModel::setApplicationDependencies({});
    }
    ShellScreensFixture(const ShellScreensFixture &) = delete;
    ShellScreensFixture &operator=(const ShellScreensFixture &) = delete;

    // The home view in a window of the desktop's usual size (the inbox left unloaded).
    bool show(ScreenHarness &screens, QSize size = {1320, 880})
    {
        return screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("HomeView"),
                            {{"navigator", QVariant::fromValue<QObject *>(&navigator)},
                             {"model", QVariant::fromValue<QObject *>(home.get())},
                             {"loadsInbox", false}},
                            size);
    }

    // The clock the store and the sidebar read.
    Clock &clock() { return options.now ? static_cast<Clock &>(manualClock) : Clock::shared(); }

    const Options options;
    TempFolders folders;
    Defaults defaults{folders.path("defaults.ini")};
    ManualClock manualClock;
    FakeAccount account;
    NativeSessionStore sessions;
    Navigator navigator;
    std::unique_ptr<HomeViewModel> home;
};
