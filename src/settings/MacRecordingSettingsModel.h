#pragma once

#include "meetings/detection/MeetingMonitor.h"
#include "platform/LoginItem.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

class Defaults;

// The recording pane: what the meeting monitor does when it notices a call, which meeting
// applications it watches, whether the application opens at log-in, and whether lecture
// recordings take the computer's audio too. It owns no store: the monitor, the login item and
// the user defaults hold every value.
class MacRecordingSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings' services make the recording pane's model.")
    Q_PROPERTY(MeetingMonitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    // The monitor the application registered; none in a test that registered none.
    Q_PROPERTY(MeetingMonitor *applicationMonitor READ applicationMonitor CONSTANT)
    // The button text of the monitor's current choice.
    Q_PROPERTY(QString settingTitle READ settingTitle NOTIFY settingChanged)
    // Each choice: {id, buttonTitle, menuTitle, isCurrent}.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY settingChanged)
    // Each application: {id, name, watched}, in the known table's order.
    Q_PROPERTY(QVariantList apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(bool opensAtLogin READ opensAtLogin NOTIFY loginChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginChanged)
    // The log-in row's detail: the error when there is one, else the note.
    Q_PROPERTY(QString loginDetail READ loginDetail NOTIFY loginChanged)
    Q_PROPERTY(bool lectureIncludesComputerAudio READ lectureIncludesComputerAudio WRITE
                   setLectureIncludesComputerAudio NOTIFY lectureAudioChanged)
public:
    static inline const QString lectureAudioKey = QStringLiteral("lectureIncludesComputerAudio");

    MacRecordingSettingsModel(Defaults &defaults, LoginItem &loginItem, MeetingMonitor *applicationMonitor = nullptr,
                              QObject *parent = nullptr);

    MeetingMonitor *monitor() const { return m_monitor; }
    MeetingMonitor *applicationMonitor() const { return m_applicationMonitor; }
    void setMonitor(MeetingMonitor *monitor);

    AutoRecordSetting setting() const;
    QString settingTitle() const { return buttonTitle(setting()); }
    QVariantList choices() const;
    QVariantList apps() const;
    bool opensAtLogin() const { return m_opensAtLogin; }
    QString loginError() const { return m_loginError; }
    QString loginDetail() const;
    bool lectureIncludesComputerAudio() const;
    void setLectureIncludesComputerAudio(bool on);

    // Assigns the choice to the monitor, also when it is the current one.
    Q_INVOKABLE void choose(const QString &raw);
    Q_INVOKABLE void setWatched(const QString &appId, bool watched);
    // Registers or unregisters the login item, then shows what the desktop holds.
    Q_INVOKABLE void setOpensAtLogin(bool on);

    static QString buttonTitle(AutoRecordSetting setting);
    static QString menuTitle(AutoRecordSetting setting);
    // The ignored set after one application's switch moved; other identifiers stay untouched.
    static QSet<QString> ignoredAfter(QSet<QString> ignored, const QString &appId, bool watched);

signals:
    void monitorChanged();
    void settingChanged();
    void appsChanged();
    void loginChanged();
    void lectureAudioChanged();

private:
    void readLoginStatus();

    Defaults &m_defaults;
    LoginItem &m_loginItem;
    QPointer<MeetingMonitor> m_applicationMonitor;
    QPointer<MeetingMonitor> m_monitor;
    QMetaObject::Connection m_settingChanges;
    QMetaObject::Connection m_appsChanges;
    bool m_opensAtLogin = false;
    QString m_loginError;
};
