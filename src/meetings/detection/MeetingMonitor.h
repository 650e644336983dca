#pragma once

#include "meetings/detection/MeetingDetection.h"
#include "uploads/AppModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MeetingsClient;
class Clock;
class Defaults;
class MeetingNoticePanel;
class MeetingProbes;
class RecorderController;

// What the monitor needs of the recorder; the desktop recorder in the application, a fake in tests.
class MeetingRecorder
{
public:
    enum class Phase { idle, starting, recording, finishing };
    virtual ~MeetingRecorder() = default;
    virtual Phase phase() const = 0;
    virtual std::optional<QString> startedForApp() const = 0;
    virtual void clearStartedForApp() = 0;
    virtual std::optional<QString> manifestId() const = 0;
    // An online-meeting recording with computer audio; true when it runs.
    virtual QCoro::Task<bool> start(QString title, AccountProfile owner, QString forApp) = 0;
    virtual QCoro::Task<> stop() = 0;

    static std::unique_ptr<MeetingRecorder> over(RecorderController *recorder);
};

// The application's call watcher: a one-second timer moves the notice's countdown and, every
// second firing, gathers one observation for the detector and acts on its answer. It keeps the
// user's calendar meetings of the coming day and the two detection settings. Main thread only.
class MeetingMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the meeting monitor.")
    Q_PROPERTY(QString setting READ settingText WRITE setSettingText NOTIFY settingChanged)
    Q_PROPERTY(QStringList ignoredApps READ ignoredAppsList WRITE setIgnoredAppsList NOTIFY ignoredAppsChanged)
    // {title, detail}; empty when no notice is shown.
    Q_PROPERTY(QVariantMap notice READ noticeVariant NOTIFY noticeChanged)
    Q_PROPERTY(NoticeKind noticeKind READ noticeKind NOTIFY noticeChanged)
public:
    // Which notice shows: none, the question whether to record, or a countdown to the
    // recording's start or its save.
    enum class NoticeKind { NoNotice, Ask, StartingIn, EndingIn };
    Q_ENUM(NoticeKind)

    struct Dependencies
    {
        // The signed-in user; none when signed out.
        std::function<std::optional<AccountProfile>()> profile;
        MeetingRecorder *recorder = nullptr;
        // The calendar reader; none without a database service.
        std::function<MeetingsClient *()> calendar;
        MeetingProbes *probes = nullptr;
        Defaults *defaults = nullptr;
        const Clock *clock = nullptr;
        // Shows (true) or hides the floating notice; the notice panel in the application.
        std::function<void(bool)> showPanel;
    };

    // The monitor of the application: the recorder, profile and calendar of its model.
    static Dependencies over(AppModel &model, MeetingRecorder &recorder, MeetingProbes &probes, Defaults &defaults,
                             const Clock &clock);

    explicit MeetingMonitor(Dependencies dependencies, QObject *parent = nullptr);
    ~MeetingMonitor() override;

    static constexpr int countdownSeconds = 5;
    static constexpr int savingSeconds = 10;
    static constexpr qint64 calendarReloadSeconds = 600;

    // Starts the one-second timer; a second call does nothing.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    // One firing of the timer (tests drive it by hand).
    void tick();

    AutoRecordSetting setting() const { return m_setting; }
    void setSetting(AutoRecordSetting setting);
    QSet<QString> ignoredApps() const { return m_ignoredApps; }
    void setIgnoredApps(const QSet<QString> &apps);
    std::optional<MeetingNotice> notice() const { return m_notice; }
    NoticeKind noticeKind() const;
    const QList<CalendarMeeting> &calendarMeetings() const { return m_calendar; }
    QDateTime calendarLoadedAt() const { return m_calendarLoadedAt; }
    const MeetingDetector &detector() const { return m_detector; }

    void setShowPanel(std::function<void(bool)> showPanel) { m_deps.showPanel = std::move(showPanel); }

    // Run when a recording the monitor tried to start did not start.
    std::function<void()> onNeedsAttention;

    // The notice's buttons.
    void record(const MeetingCandidate &candidate);
    Q_INVOKABLE void recordNotice();
    Q_INVOKABLE void dismissNotice();

    // The notice's two lines and buttons, as the panel shows them.
    static QString titleText(const std::optional<MeetingNotice> &notice);
    static QString detailText(const std::optional<MeetingNotice> &notice);

    QString settingText() const { return AutoRecordSettings::rawValue(m_setting); }
    void setSettingText(const QString &raw);
    QStringList ignoredAppsList() const;
    void setIgnoredAppsList(const QStringList &apps);
    QVariantMap noticeVariant() const;

signals:
    void settingChanged();
    void ignoredAppsChanged();
    void noticeChanged();
    // A calendar load ended (tests wait on it).
    void calendarLoaded();

private:
    void setNotice(std::optional<MeetingNotice> notice);
    void advanceCountdown();
    void observe();
    void refreshCalendarIfNeeded(const AccountProfile &profile);
    QCoro::Task<> loadCalendar(MeetingsClient *client, AccountProfile profile);
    QCoro::Task<> startRecording(MeetingCandidate candidate, AccountProfile profile);
    QCoro::Task<> stopRecording();

    Dependencies m_deps;
    AutoRecordSetting m_setting = AutoRecordSetting::ask;
    QSet<QString> m_ignoredApps;
    MeetingDetector m_detector;
    std::optional<MeetingNotice> m_notice;
    QTimer *m_timer = nullptr;
    qint64 m_ticks = 0;
    std::optional<QString> m_endingRecordingID;
    QList<CalendarMeeting> m_calendar;
    // Whose list m_calendar is: another account's meetings are never offered.
    QString m_calendarOwner;
    QDateTime m_calendarLoadedAt;
    quint64 m_calendarEpoch = 0;
};
