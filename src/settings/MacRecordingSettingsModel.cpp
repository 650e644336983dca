/*
 * Presents the meeting monitor, the login item and one stored default as values and lists for a
 * pane. Choices and watched applications are written to the monitor, whose signals then bring the
 * lists up to date. The login item sends no signal here, so its status is copied into
 * m_opensAtLogin at construction and after each attempt to change it.
 */
#include "settings/MacRecordingSettingsModel.h"

#include "account/AccountStore.h"
#include "platform/Defaults.h"

// applicationMonitor is only kept for reading; the pane works on no monitor until setMonitor is
// called. The defaults and login item are references and must outlive the model.
MacRecordingSettingsModel::MacRecordingSettingsModel(Defaults &defaults, LoginItem &loginItem,
                                                     MeetingMonitor *applicationMonitor, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_loginItem(loginItem), m_applicationMonitor(applicationMonitor)
{
    readLoginStatus();
}

void MacRecordingSettingsModel::setMonitor(MeetingMonitor *monitor)
{
    if (m_monitor == monitor)
        return;
    QObject::disconnect(m_settingChanges);
    QObject::disconnect(m_appsChanges);
    m_monitor = monitor;
    if (monitor) {
        m_settingChanges = connect(monitor, &MeetingMonitor::settingChanged, this,
                                   &MacRecordingSettingsModel::settingChanged);
        m_appsChanges = connect(monitor, &MeetingMonitor::ignoredAppsChanged, this,
                                &MacRecordingSettingsModel::appsChanged);
    }
    // All three go out, since the current choice and the watched list both depend on which monitor
    // is set.
    emit monitorChanged();
    emit settingChanged();
    emit appsChanged();
}

AutoRecordSetting MacRecordingSettingsModel::setting() const
{
    // With no monitor, or one since destroyed, the pane shows asking as the choice.
    return m_monitor ? m_monitor->setting() : AutoRecordSetting::ask;
}

QString MacRecordingSettingsModel::buttonTitle(AutoRecordSetting setting)
{
    switch (setting) {
    case AutoRecordSetting::ask: return QStringLiteral("Ask every time");
    case AutoRecordSetting::calendarMeetings: return QStringLiteral("Record calendar meetings");
    case AutoRecordSetting::always: return QStringLiteral("Always record");
    }
    return {};
}

QString MacRecordingSettingsModel::menuTitle(AutoRecordSetting setting)
{
    // Only this choice has a longer menu text; the others share the button's wording.
    if (setting == AutoRecordSetting::calendarMeetings)
        return QStringLiteral("Record meetings on my calendar, ask about the rest");
    return buttonTitle(setting);
}

QVariantList MacRecordingSettingsModel::choices() const
{
    QVariantList out;
    const AutoRecordSetting current = setting();
    for (AutoRecordSetting choice : AutoRecordSettings::allCases())
        out << QVariantMap{{QStringLiteral("id"), AutoRecordSettings::rawValue(choice)},
                           {QStringLiteral("buttonTitle"), buttonTitle(choice)},
                           {QStringLiteral("menuTitle"), menuTitle(choice)},
                           {QStringLiteral("isCurrent"), choice == current}};
    return out;
}

QVariantList MacRecordingSettingsModel::apps() const
{
    // The monitor stores what is ignored while the pane shows what is watched, so the flag is
    // inverted. With no monitor nothing is ignored and every application reads as watched.
    const QSet<QString> ignored = m_monitor ? m_monitor->ignoredApps() : QSet<QString>();
    QVariantList out;
    for (const MeetingApp &app : MeetingApps::all())
        out << QVariantMap{{QStringLiteral("id"), app.id},
                           {QStringLiteral("name"), app.name},
                           {QStringLiteral("watched"), !ignored.contains(app.id)}};
    return out;
}

void MacRecordingSettingsModel::choose(const QString &raw)
{
    // Text that matches no known setting gives no value, and the monitor is left as it was.
    const std::optional<AutoRecordSetting> choice = AutoRecordSettings::fromRawValue(raw);
    if (m_monitor && choice)
        m_monitor->setSetting(*choice);
}

QSet<QString> MacRecordingSettingsModel::ignoredAfter(QSet<QString> ignored, const QString &appId, bool watched)
{
    // With {a, b} ignored, watching a leaves {b}, and then unwatching c gives {b, c}. Repeating a
    // change alters nothing, as this is a set.
    if (watched)
        ignored.remove(appId);
    else
        ignored.insert(appId);
    return ignored;
}

void MacRecordingSettingsModel::setWatched(const QString &appId, bool watched)
{
    // Identifiers outside the known table are refused, so the switches cannot add them to the
    // ignored set.
    if (!m_monitor || !MeetingApps::app(appId))
        return;
    m_monitor->setIgnoredApps(ignoredAfter(m_monitor->ignoredApps(), appId, watched));
}

QString MacRecordingSettingsModel::loginDetail() const
{
    if (!m_loginError.isEmpty())
        return m_loginError;
    return QStringLiteral("Meetings are only noticed while Tovrin is running.");
}

void MacRecordingSettingsModel::readLoginStatus()
{
    m_opensAtLogin = m_loginItem.status() == LoginItem::Status::enabled;
}

void MacRecordingSettingsModel::setOpensAtLogin(bool on)
{
    // Registration reports failure by throwing a TovrinError, which is turned into text for the
    // row here; other exception types pass through to the caller.
    try {
        if (on)
            m_loginItem.registerItem();
        else
            m_loginItem.unregisterItem();
        // Reached only when the call did not throw, so an earlier error stays until a change
        // succeeds or a new error replaces it.
        m_loginError.clear();
    } catch (const TovrinError &error) {
        m_loginError = QStringLiteral("This could not be changed: ") + error.userMessage();
    }
    // The switch shows what the desktop holds, not what was asked for.
    readLoginStatus();
    // Sent after failures too, so that a switch the user has moved returns to the real status and
    // the error appears.
    emit loginChanged();
}

bool MacRecordingSettingsModel::lectureIncludesComputerAudio() const
{
    // Off until the user has stored a choice.
    return m_defaults.value(lectureAudioKey, false).toBool();
}

void MacRecordingSettingsModel::setLectureIncludesComputerAudio(bool on)
{
    m_defaults.setValue(lectureAudioKey, on);
    emit lectureAudioChanged();
}
