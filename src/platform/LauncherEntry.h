#pragma once

#include "platform/AppId.h"

#include <QList>
#include <QString>

// The count shown on the application's launcher icon (the dock badge of other desktops).
class LauncherEntry
{
public:
    virtual ~LauncherEntry() = default;

    // Shows count on the icon when it is 1 or more; hides the badge otherwise.
    virtual void setCount(qint64 count) = 0;

    // The desktop's launcher, reached over the session bus.
    static LauncherEntry &shared();
};

// Sends the Unity launcher signal (com.canonical.Unity.LauncherEntry.Update) that docks and
// panels of several desktops (GNOME docks, KDE Plasma, Plank) listen to.
class DBusLauncherEntry : public LauncherEntry
{
public:
    static constexpr auto Interface = "com.canonical.Unity.LauncherEntry";
    static constexpr auto ObjectPath = "/com/tovrin/LauncherEntry";
    static constexpr auto AppUri = "application://" TOVRIN_APP_ID ".desktop";

    void setCount(qint64 count) override;
};

// Records every count it is given, for tests.
class FakeLauncherEntry : public LauncherEntry
{
public:
    void setCount(qint64 count) override { counts.append(count); }

    QList<qint64> counts;
};
