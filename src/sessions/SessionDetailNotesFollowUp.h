#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class NativeSessionStore;
class SessionsClient;

// The session screen following its server work: the meeting notes job as it runs, a reload of
// the open session or of the list, a retry of failed notes. The screen asks it and shows its
// state.
class SessionDetailNotesFollowUp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session screen's view model makes it.")

    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    Q_PROPERTY(QString refreshMessage READ refreshMessage NOTIFY refreshMessageChanged)

public:
    struct Dependencies
    {
        QPointer<AccountSession> account;
        SessionsClient *client = nullptr;
        QPointer<NativeSessionStore> sessions;
        std::function<QCoro::Task<std::optional<NativeSessionRecord>>(QString id)> loadSession;
        std::function<QCoro::Task<>(QString jobId)> retryJob;
        // Waits the given milliseconds; the time the waits are measured on.
        std::function<QCoro::Task<>(qint64 ms)> wait;
        std::function<qint64()> monotonicMs;
        // The screen's session as it stands, whether an account is signed in, and whether a
        // lecture is being made or saved (a reload then waits).
        std::function<std::optional<NativeSessionRecord>()> record;
        std::function<bool()> signedIn;
        std::function<bool()> lectureBusy;
    };

    explicit SessionDetailNotesFollowUp(Dependencies deps, QObject *parent = nullptr);

    bool retrying() const { return m_retrying; }
    // The line shown when the list could not be reloaded and saved material is shown.
    QString refreshMessage() const { return m_refreshMessage; }

    // Polls the open session while its notes are pending (and a short while after they settle
    // with summary changes pending); `stillCurrent` false ends it.
    QCoro::Task<> watchMeetingNotes(std::function<bool()> stillCurrent = {});
    QCoro::Task<> refreshOpenSession();
    QCoro::Task<> refreshSessionDetail();
    QCoro::Task<> retryMeetingNotes(NativeSessionRecord record);

signals:
    void retryingChanged();
    void refreshMessageChanged();
    // A retry ended: the screen polls the notes again.
    void retried();

private:
    Dependencies m_deps;
    bool m_retrying = false;
    QString m_refreshMessage;
};
