#pragma once

#include "platform/TovrinError.h"

#include <QString>

// Whether the application opens when the user logs in to the computer. Changes are synchronous;
// callers read status() back after each one, since the desktop may hold something else.
class LoginItem
{
public:
    enum class Status { notRegistered, enabled };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Both throw LoginItemError with the system's description when the change cannot be made.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;

    // The application's own entry, in the user's autostart folder.
    static LoginItem &mainApp();
    // Replaces mainApp() (tests); nullptr restores the real one.
    static void setMainApp(LoginItem *item);
};

class LoginItemError : public TovrinError
{
public:
    using TovrinError::TovrinError;
};

// An XDG autostart entry: `<configHome>/autostart/<applicationId>.desktop`. The entry counts as
// enabled when it exists, carries our mark and is neither hidden nor switched off by the desktop
// (`Hidden=true`, `X-GNOME-Autostart-enabled=false`). An entry someone else wrote is never
// removed; registering replaces it with ours.
class XdgAutostartLoginItem : public LoginItem
{
public:
    XdgAutostartLoginItem(QString configHome, QString applicationId, QString executable);

    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    static QString userConfigHome();

    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

    QString filePath() const;
    // Takes over the entry an earlier version wrote as <earlierId>.desktop, once: renamed to
    // filePath() with its icon renamed, switched on or off as it was. Someone else's entry, or
    // one where filePath() already exists, is left alone.
    void adoptEarlierEntry(const QString &earlierId);
    // The entry we write.
    QByteArray entryText() const;
    // One argument of an Exec line, quoted where the desktop-entry rules need it.
    static QString execArgument(const QString &argument);

    static constexpr auto OwnerKey = "X-Tovrin-LoginItem";

private:
    bool isOurs(const QByteArray &text) const;

    QString m_configHome;
    QString m_applicationId;
    QString m_executable;
};
