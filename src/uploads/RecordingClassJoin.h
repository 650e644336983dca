#pragma once

#include "backend/api/AccountCalls.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

class AccountSession;
class RecordingLibrary;

// A saved recording's session joining the class it was recorded for. The class waits in the
// recording's manifest until the server confirms the join, so a join that fails is tried again
// (at the next automatic save); one join per recording runs at a time. Main thread only.
class RecordingClassJoin : public QObject
{
public:
    // Attaches saved sessions to a class with the account's stored token; throws unless every
    // id is confirmed.
    using Attach = std::function<QCoro::Task<>(QStringList sessionIds, QString projectId, QString ownerUserId,
                                               AccountGrant grant)>;
    using Moved = std::function<void(const QSet<QString> &sessionIds, const QString &classId)>;

    // isCurrentUser: whether the signed-in account is the recording's owner.
    RecordingClassJoin(RecordingLibrary *library, AccountSession *account,
                       std::function<bool(const QString &ownerUserId)> isCurrentUser, QObject *parent = nullptr);

    void setCalls(Attach attach, Moved moved);
    // Keeps the class in the manifest, and joins at once when the recording is saved already.
    void joinWhenSaved(const QString &recordingId, const QString &projectId, const QString &ownerUserId);
    // True when nothing is left to join (joined now, or no class waits); false while the
    // recording is unsaved, another account's, joining already, or when the join failed.
    QCoro::Task<bool> joinIfPending(QString recordingId);
    // The recordings' joins one after the other.
    QCoro::Task<> joinAll(QStringList recordingIds);

private:
    RecordingLibrary *m_library;
    AccountSession *m_account;
    std::function<bool(const QString &)> m_isCurrentUser;
    Attach m_attach;
    Moved m_moved;
    QSet<QString> m_joining;
};
