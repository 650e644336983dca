/*
 * Shows the tray icon and keeps its tooltip, picture and menu in step with the application's
 * state. Recorder signals and the menu's aboutToShow lead to rebuild(), which takes a fresh State,
 * turns it into a list of entries and compares that with the list shown last. Equal lists change
 * nothing, lists with the same actions only change texts, and other lists build the menu anew. A
 * chosen item passes its action id to the run callback, so this code carries out no action itself.
 */
#include "app/MenuBarMenu.h"
#include "platform/AppId.h"

#include "design/Format.h"
#include "recorder/RecorderController.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

MenuBarMenu::MenuBarMenu(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Has no parent, because a QMenu takes only a widget as parent; the destructor deletes it.
    m_menu = new QMenu;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &MenuBarMenu::rebuild);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click. Other reasons, such as the request for the context menu, are
        // ignored here.
        if (reason == QSystemTrayIcon::Trigger && m_deps.run)
            m_deps.run(QStringLiteral("open"));
    });
    // Without a recorder the menu still refreshes whenever it is about to open.
    if (RecorderController *recorder = m_deps.recorder) {
        connect(recorder, &RecorderController::phaseChanged, this, &MenuBarMenu::rebuild);
        connect(recorder, &RecorderController::isPausedChanged, this, &MenuBarMenu::rebuild);
        connect(recorder, &RecorderController::elapsedSecondsChanged, this, &MenuBarMenu::rebuild);
    }
    // Runs before show(), so the icon has its picture and the menu its items when they first
    // appear.
    rebuild();
    m_icon->show();
}

MenuBarMenu::~MenuBarMenu()
{
    delete m_menu;
}

bool MenuBarMenu::isAvailable() const
{
    // Qt asks the status notifier watcher once, at start; the panel may have come or gone since.
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() is null when there is no session bus.
    if (bus.interface() && bus.interface()->isServiceRegistered(watcher)) {
        QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
        // Blocks the calling thread for up to a second when the watcher does not answer. An error
        // or an empty reply falls through to Qt's own answer below.
        const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QList<MenuBarMenu::Entry> MenuBarMenu::entries(const State &s)
{
    QList<Entry> list;
    // The order of the cases matters. A required update comes first but only while idle, so a
    // signed-in user with a recording running still reaches "Stop and save". The sign-in and age
    // cases come before the phases and hide the recording items.
    if (s.updateRequired && s.phase == QLatin1String("idle")) {
        list.append({QStringLiteral("Update Tovrin…"), QStringLiteral("update")});
    } else if (!s.signedIn) {
        list.append({QStringLiteral("Sign in to Tovrin…"), QStringLiteral("open")});
    } else if (s.needsAgeConfirmation) {
        list.append({QStringLiteral("Finish setting up Tovrin…"), QStringLiteral("open")});
    } else if (s.phase == QLatin1String("idle")) {
        list.append({QStringLiteral("Record meeting"), QStringLiteral("record.onlineMeeting")});
        list.append({QStringLiteral("Record microphone"), QStringLiteral("record.microphone")});
        list.append({QStringLiteral("Record lecture"), QStringLiteral("record.lecture")});
    } else if (s.phase == QLatin1String("starting")) {
        // The empty action makes this a disabled text line.
        list.append({QStringLiteral("Starting…"), QString()});
    } else if (s.phase == QLatin1String("recording")) {
        list.append({(s.isPaused ? QStringLiteral("Paused") : QStringLiteral("Recording")) + QStringLiteral(" · ")
                         + Format::clock(s.elapsedSeconds),
                     QString()});
        list.append({s.isPaused ? QStringLiteral("Resume") : QStringLiteral("Pause"), QStringLiteral("togglePause")});
        // The items here keep the same actions whether paused or not, so pausing changes only
        // their texts in rebuild().
        list.append({QStringLiteral("Stop and save"), QStringLiteral("stop")});
    } else {
        // Any phase not named above ends here, not just "finishing".
        list.append({QStringLiteral("Finishing the audio…"), QString()});
    }
    // This block changes the number of entries, so the menu is built anew when the count leaves or
    // returns to zero; from 1 to 2 only the text changes.
    if (s.unsavedCount > 0) {
        list.append({QString(), QStringLiteral("-")});
        list.append({s.unsavedCount == 1 ? QStringLiteral("1 recording not saved yet")
                                         : QString::number(s.unsavedCount) + QStringLiteral(" recordings not saved yet"),
                     QString()});
    }
    list.append({QString(), QStringLiteral("-")});
    list.append({QStringLiteral("Open Tovrin"), QStringLiteral("open")});
    list.append({QStringLiteral("Open Tovrin on the web"), QStringLiteral("web")});
    list.append({QStringLiteral("Check for Updates…"), QStringLiteral("update")});
    list.append({QString(), QStringLiteral("-")});
    list.append({QStringLiteral("Quit Tovrin"), QStringLiteral("quit")});
    return list;
}

QString MenuBarMenu::tooltip(const State &s)
{
    if (s.phase == QLatin1String("recording"))
        return (s.isPaused ? QStringLiteral("Tovrin · Paused · ") : QStringLiteral("Tovrin · Recording · "))
            + Format::clock(s.elapsedSeconds);
    return QStringLiteral("Tovrin");
}

void MenuBarMenu::rebuild()
{
    // Without a state callback the default State is used: signed out and idle.
    const State state = m_deps.state ? m_deps.state() : State{};
    m_icon->setToolTip(tooltip(state));
    // m_iconRecording starts empty, which differs from both true and false, so the first call
    // always sets an icon.
    const bool recording = state.phase == QLatin1String("recording");
    // The panel redraws the icon and the whole menu on every change it is sent: send only changes.
    if (m_iconRecording != recording) {
        m_iconRecording = recording;
        // Symbolic theme icons, sent by name, so the panel draws them in its own colour; the
        // built-in drawings only where the icons are not installed.
        m_icon->setIcon(recording ? QIcon::fromTheme(QStringLiteral(TOVRIN_APP_ID "-recording-symbolic"),
                                                     QIcon(QStringLiteral(":/Tovrin/App/resources/tray-recording.svg")))
                                  : QIcon::fromTheme(QStringLiteral(TOVRIN_APP_ID "-symbolic"),
                                                     QIcon(QStringLiteral(":/Tovrin/App/resources/tray.svg"))));
    }
    const QList<Entry> list = entries(state);
    if (list == m_shown)
        return;
    // The same items with other words (the elapsed time): only those items' texts change.
    const bool sameItems = list.size() == m_shown.size()
        && std::equal(list.begin(), list.end(), m_shown.begin(),
                      [](const Entry &a, const Entry &b) { return a.action == b.action; });
    // Entry i belongs to QAction i, since separators are actions too. The size test guards that
    // match before texts are changed by index.
    const QList<QAction *> actions = m_menu->actions();
    if (sameItems && actions.size() == list.size()) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Enabled state, shortcut and handler depend only on the action id, so with equal ids
            // the text is all that can differ. From "starting" to "finishing", for example, only
            // the first line gets a new title.
            if (list[i].title != m_shown[i].title)
                actions[i]->setText(list[i].title);
        }
        // Must follow each text update, or the next comparison would run against titles no longer
        // shown.
        m_shown = list;
        return;
    }
    m_shown = list;
    // Deletes the actions the menu owns, and their triggered connections with them, so handlers do
    // not pile up.
    m_menu->clear();
    for (const Entry &entry : list) {
        if (entry.action == QLatin1String("-")) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(entry.title);
        if (entry.action.isEmpty()) {
            action->setEnabled(false);
            continue;
        }
        if (entry.action == QLatin1String("quit"))
            action->setShortcut(QKeySequence::Quit);
        // The handler keeps its own copy of the id, because the entry it comes from is gone when
        // the item is chosen.
        const QString id = entry.action;
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_deps.run)
                m_deps.run(id);
        });
    }
}
