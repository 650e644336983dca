#pragma once

#include "backend/sessions/SessionsClient.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AccountSession;
class Clock;
class Defaults;

// Which sessions the signed-in user has opened, per account on this computer and merged with the
// backend's list, so a session opened elsewhere stops being new here. Only sessions that arrive
// after the account was first tracked on this computer can be new. Main thread only.
class MacSeenSessions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the composition root")

public:
    static inline const QString seenKeyPrefix = QStringLiteral("macSeenSessionIDs.");
    static inline const QString sinceKeyPrefix = QStringLiteral("macNewSessionsSince.");
    static constexpr int batchSize = 200;

    MacSeenSessions(AccountSession &account, Defaults &defaults, Clock &clock, QObject *parent = nullptr);

    const QSet<QString> &seenIDs() const { return m_seenIDs; }
    std::optional<QDateTime> since() const { return m_since; }
    QString account() const { return m_account; }
    bool syncing() const { return m_syncing; }

    void track(const QString &account);
    bool isNew(const QString &id, const std::optional<QDateTime> &arrived) const;
    Q_INVOKABLE void markSeen(const QString &id);
    // Merges with the backend: one run at a time; a call during a run asks for one more pass.
    QCoro::Task<> sync();

signals:
    void seenChanged();
    // A run of sync() has ended, however it ended.
    void syncEnded();

private:
    void storeSeen(const QString &account);
    bool stillFor(const QString &account) const;

    AccountSession &m_session;
    SessionsClient m_client;
    Defaults &m_defaults;
    Clock &m_clock;
    QSet<QString> m_seenIDs;
    std::optional<QDateTime> m_since;
    QString m_account;
    bool m_syncing = false;
    bool m_syncAgain = false;
};
