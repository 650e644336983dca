#pragma once

#include "recorder/RecordingNotices.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

class MacNotifications;

// The in-window recorder's notices, posted through the application's notice service while the
// user is in another application: the interference notice after a 2 second wait that a resume
// or a stop cancels, and the two limit notices. One notice task is scheduled at a time; a new
// one cancels the one before. Main thread only.
class NativeRecordingNotifier : public RecordingNotices
{
    Q_OBJECT
public:
    using Sleep = std::function<QCoro::Task<>(qint64 ms)>;

    struct Environment
    {
        QPointer<MacNotifications> notices;
        // Whether the application is the active one; the desktop's answer when empty.
        std::function<bool()> isAppActive;
        // Waits; a timer when empty.
        Sleep sleep;
    };

    static constexpr qint64 pausedDelayMs = 2000;
    static const QString pausedIdentifier;
    static const QString limitIdentifier;

    explicit NativeRecordingNotifier(Environment environment, QObject *parent = nullptr);

    void recordingPaused() override;
    void recordingAtLimit() override;
    void recordingStoppedAtLimit() override;
    void clear() override;

    // Whether a scheduled notice task has not finished yet.
    bool hasPendingPost() const { return m_pendingRunning; }

private:
    quint64 schedule();
    QCoro::Task<> pausedSteps(quint64 run);
    QCoro::Task<> atLimitSteps(quint64 run);
    void post(const QString &title, const QString &body, const QString &identifier);
    bool appIsActive() const;

    Environment m_env;
    quint64 m_pending = 0; // the run of the scheduled task; a cancelled run no longer matches
    bool m_pendingRunning = false;
};
