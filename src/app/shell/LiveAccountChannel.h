#pragma once

#include "backend/api/TovrinNativeCaptureAPILive.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class AccountSession;
class NativeSessionStore;
class NotificationCenter;
class ProjectCloudStore;

// The account's live channel while the sidebar is shown: one long request over which the server
// announces changes; each announcement refreshes the matching store or posts a notice. It
// reconnects by itself, backs off after failures, and after a failure asks for a fresh start and
// reloads everything once the server confirms it. Beside the stream, the seen sessions are
// synchronised every 30 seconds. Main thread only.
class LiveAccountChannel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    using Listen = std::function<QCoro::Task<bool>(qint64 since, bool fresh,
                                                   TovrinNativeCaptureAPI::LiveStampHandler onStamp,
                                                   TovrinNativeCaptureAPI::AccountEventHandler onEvent,
                                                   QPointer<NativeCancellation> cancellation)>;
    // Waits the given seconds, or less when the cancellation fires.
    using Sleep = std::function<QCoro::Task<>(double seconds, QPointer<NativeCancellation> cancellation)>;

    // The other sidebar stores the channel drives; a missing one is skipped.
    struct Hooks
    {
        std::function<QCoro::Task<>()> syncSeen;
        std::function<QCoro::Task<>()> syncPins;
        std::function<QCoro::Task<>()> loadInbox;
        std::function<QCoro::Task<>(QList<ProjectRowData> projects)> refreshClasses;
        Listen listen;  // one connection; the account's change stream (current token) when empty
        Sleep sleep;    // a timer when empty
    };

    LiveAccountChannel(AccountSession &account, NativeSessionStore &sessions, ProjectCloudStore &projects,
                       NotificationCenter &notices, Hooks hooks, QObject *parent = nullptr);
    ~LiveAccountChannel() override;

    // Starts a run for the signed-in account, ending the one before; stop() ends it.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    bool isRunning() const { return m_current != nullptr; }
    // Keeps a run going for this profile id: a new id starts afresh, an empty one stops it.
    void follow(const QString &profileId);

    // The loop: runs until the cancellation fires; returns at once without a profile id.
    QCoro::Task<> keepSharesLive(QPointer<NativeCancellation> cancellation);
    // The full reload: sessions, then projects (both forced, with the token the account holds
    // then), the notice, then the classes.
    QCoro::Task<> accountChanged();

    // Seconds to wait after the n-th consecutive failure.
    static double backoffSeconds(int failures);

signals:
    void runningChanged();

private:
    struct Run;
    QCoro::Task<> seenLoop(QPointer<NativeCancellation> cancellation);
    QCoro::Task<> handle(QString type, std::shared_ptr<Run> run);
    QCoro::Task<> reloadWithCurrentToken();
    QCoro::Task<> step(const std::function<QCoro::Task<>()> &hook);

    AccountSession &m_account;
    NativeSessionStore &m_sessions;
    ProjectCloudStore &m_projects;
    NotificationCenter &m_notices;
    Hooks m_hooks;
    QPointer<NativeCancellation> m_current;
    QString m_followed;
};
