#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class RecorderController;

// The tray icon and its menu: record, pause, stop, the unsaved count, update, open and quit.
// Tray icons hold no text, so the elapsed time goes to the tooltip and the menu.
class MenuBarMenu : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        bool updateRequired = false;
        bool signedIn = false;
        bool needsAgeConfirmation = false;
        QString phase = QStringLiteral("idle"); // idle, starting, recording, finishing
        bool isPaused = false;
        int elapsedSeconds = 0;
        int unsavedCount = 0;
    };
    // A line of the menu: an action ("" for a text that cannot be chosen, "-" a separator).
    struct Entry
    {
        QString title;
        QString action;
        bool operator==(const Entry &) const = default;
    };

    struct Dependencies
    {
        RecorderController *recorder = nullptr;
        std::function<State()> state;
        std::function<void(const QString &action)> run;
    };

    explicit MenuBarMenu(Dependencies dependencies, QObject *parent = nullptr);
    ~MenuBarMenu() override;

    static QList<Entry> entries(const State &state);
    static QString tooltip(const State &state);

    // Builds the menu again from the current state.
    void rebuild();
    // Whether a panel shows the tray item now: a status notifier host, else an X11 tray.
    bool isAvailable() const;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

private:
    Dependencies m_deps;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    std::optional<bool> m_iconRecording; // what the icon shows, once set
    QList<Entry> m_shown;                // what the menu holds
};
