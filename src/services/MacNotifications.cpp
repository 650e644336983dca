/*
 * Decides whether a desktop notice may be shown, shows it, and turns the user's response into a
 * signal. The switches are read from the stored defaults once, at construction; their setters
 * write both the store and the member, and post() looks only at the members. post() first asks
 * whether the notification service is reachable and then applies its conditions one after another.
 * Responses arrive in handleResponse(), whose signals are the only link to recording, links and
 * the main window.
 */
#include "services/MacNotifications.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString EnabledKey = QStringLiteral("macNotifications.enabled");
const QString RecordingKey = QStringLiteral("macNotifications.recording");
const QString SavesKey = QStringLiteral("macNotifications.saves");
const QString SoundKey = QStringLiteral("macNotifications.sound");
// The notification pages of the common desktops' settings programs: fixed programs and
// arguments, started without a shell.
bool openDesktopNotificationSettings()
{
    const QList<QPair<QString, QStringList>> candidates = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
    };
    for (const auto &[program, args] : candidates) {
        // An empty path means the program is not installed. One that is found but does not start
        // also moves on to the next candidate.
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, args))
            return true;
    }
    return false;
}

} // namespace

// The center and the defaults are used right here without a null check, and post() does the same
// with the clock, so all three must be set. The account and the two callbacks may be absent.
MacNotifications::MacNotifications(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    m_enabled = readSwitch(EnabledKey);
    m_recordingAlerts = readSwitch(RecordingKey);
    m_saveAlerts = readSwitch(SavesKey);
    m_sound = readSwitch(SoundKey);
    connect(m_env.center, &DesktopNotifications::responded, this, &MacNotifications::handleResponse);
}

MacNotifications *MacNotifications::forApplication(AccountSession *account, QObject *parent)
{
    Environment env;
    // The center and the object returned below get the same parent, with the application as
    // fallback, so the QApplication must exist before this is called.
    env.center = new DBusDesktopNotifications(parent ? parent : qApp);
    env.clock = &Clock::shared();
    env.defaults = &Defaults::shared();
    env.account = account;
    env.isAppActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    env.openNotificationSettings = openDesktopNotificationSettings;
    return new MacNotifications(std::move(env), parent ? parent : qApp);
}

bool MacNotifications::readSwitch(const QString &key) const
{
    // A stored Boolean counts; anything else (missing, a word, a number) reads as on.
    const QVariant value = m_env.defaults->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The exact texts "true" and "false" count as well, for a store that returns Booleans as text.
    // The comparison is case-sensitive, so "False" reads as on, and so does the number 0.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return true;
}

void MacNotifications::writeSwitch(const QString &key, bool value)
{
    m_env.defaults->setValue(key, value);
}

void MacNotifications::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void MacNotifications::setEnabled(bool value)
{
    // Stored even when the value is unchanged, which turns the default of on into an explicit
    // entry.
    writeSwitch(EnabledKey, value);
    // Switching off also takes down the notices already on screen, besides stopping new ones.
    if (!value)
        m_env.center->closeAll();
    const bool changed = m_enabled != value;
    m_enabled = value;
    if (changed)
        emit enabledChanged();
    // Sent on each call, unlike enabledChanged. The push registration follows this signal, so
    // setting the same value again repeats the registration or its removal.
    emit enabledSwitched(value);
}

void MacNotifications::setRecordingAlerts(bool value)
{
    writeSwitch(RecordingKey, value);
    if (std::exchange(m_recordingAlerts, value) != value)
        emit recordingAlertsChanged();
}

void MacNotifications::setSaveAlerts(bool value)
{
    writeSwitch(SavesKey, value);
    if (std::exchange(m_saveAlerts, value) != value)
        emit saveAlertsChanged();
}

void MacNotifications::setSound(bool value)
{
    writeSwitch(SoundKey, value);
    if (std::exchange(m_sound, value) != value)
        emit soundChanged();
}

QCoro::Task<> MacNotifications::refresh()
{
    // The desktop grants every application that reaches its notification service.
    const bool up = co_await m_env.center->available();
    const auto status = up ? Authorization::Authorized : Authorization::Denied;
    if (std::exchange(m_authorization, status) != status)
        emit authorizationChanged();
}

QCoro::Task<> MacNotifications::requestPermission()
{
    // A second request during the wait is ignored, which keeps the busyChanged pairs from
    // overlapping.
    if (m_busy)
        co_return;
    m_busy = true;
    emit busyChanged();
    setMessage(QString());
    co_await refresh();
    m_busy = false;
    emit busyChanged();
}

void MacNotifications::openSystemSettings()
{
    // The hint is shown both when no handler is set and when the handler could not start a
    // settings program.
    if (m_env.openNotificationSettings && m_env.openNotificationSettings())
        return;
    setMessage(QStringLiteral("Open Notification settings → Tovrin to manage access."));
}

void MacNotifications::withdraw(const QString &identifier)
{
    if (m_env.center)
        m_env.center->withdraw(identifier);
}

QCoro::Task<bool> MacNotifications::post(Category category, QString title, QString body, QString identifier,
                                         QStringList actions)
{
    // Runs before the conditions so that they see the state after the wait: a switch turned off
    // meanwhile still stops this notice.
    co_await refresh();
    if (!m_enabled || !permitted())
        co_return false;
    // Any category other than Recording falls under the save switch.
    if (!(category == Category::Recording ? m_recordingAlerts : m_saveAlerts))
        co_return false;
    // The sign-in is checked only when there is an account object; without one the notice goes
    // ahead.
    if (m_env.account && !m_env.account->isSignedIn())
        co_return false;
    // While the application is in front the user can already see what happened, so no notice is
    // posted.
    if (m_env.isAppActive && m_env.isAppActive())
        co_return false;
    const auto last = m_lastDelivery.constFind(identifier);
    // The limit applies per identifier, so different notices do not hold each other back. One
    // whose last delivery is exactly RepeatSeconds old goes through.
    if (last != m_lastDelivery.constEnd() && last->msecsTo(m_env.clock->now()) < RepeatSeconds * 1000)
        co_return false;

    DesktopNotifications::Request request;
    request.identifier = identifier;
    request.title = title;
    request.body = body;
    request.sound = m_sound;
    request.actions = actions;
    const QString error = co_await m_env.center->show(request);
    if (!error.isEmpty()) {
        setMessage(QStringLiteral("Could not send notification: ") + error);
        co_return false;
    }
    // Recorded only after a successful show, so a failed attempt can be repeated at once. The
    // clock is read again because showing may have taken a while.
    m_lastDelivery.insert(identifier, m_env.clock->now());
    co_return true;
}

void MacNotifications::handleResponse(const DesktopNotifications::Response &response)
{
    const auto &info = response.request.userInfo;
    const QVariant linkValue = info.value(QStringLiteral("link"));
    const QVariant idValue = info.value(QStringLiteral("notificationId"));
    // Only real strings are accepted. toString() alone would turn a number such as 42 into the
    // link "42".
    const QString link = linkValue.typeId() == QMetaType::QString ? linkValue.toString() : QString();
    const QString notificationId = idValue.typeId() == QMetaType::QString ? idValue.toString() : QString();
    const QString body = response.request.body;

    // Sent first and for each kind of response, so pressing a button marks the notification read
    // just as a plain click does.
    if (!notificationId.isEmpty())
        emit markReadRequested(notificationId);
    // The two buttons win over a link the notice may carry. The body goes along as the title of
    // the recording.
    if (response.action == QLatin1String("RECORD"))
        emit recordRequested(body);
    else if (response.action == QLatin1String("STOP"))
        emit stopRecordingRequested();
    else if (!link.isEmpty())
        emit openLinkRequested(link, body, notificationId);
    else
        emit showMainWindowRequested();
}
