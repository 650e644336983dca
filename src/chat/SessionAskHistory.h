#pragma once

#include "backend/stores/DeviceListCache.h"
#include "backend/stores/SessionRowData.h"
#include "chat/NativeClassTutorContext.h"
#include "chat/SessionAskServices.h"
#include "platform/Tasks.h"

#include <QPointer>
#include <functional>
#include <optional>

class NativeSessionStore;

// Where the session Ask keeps its conversation, and the loads, saves and clears that reach it:
// the class's chat for a class tutor, the private chat of someone else's session (merged with
// this computer's copy), or the session's own chat (which the session list then holds too).
// It reads the session and the class context of the chat that owns it; every step ends when
// that owner is gone. Main thread only.
class SessionAskHistory
{
public:
    using Records = QList<NativeChatMessageRecord>;

    SessionAskHistory(QObject *owner, const SessionAskServices &services, NativeSessionStore *sessions,
                      std::optional<DeviceListCache> deviceCache, const SessionRowData &session,
                      const std::optional<NativeClassTutorContext> &classContext);

    // The private scope of someone else's session: "shared-session:<owner>:<session>".
    QString sharedChatScope() const;
    // The device copy's key: "tovrin.sharedSessionChat.<user>.<session>".
    QString deviceChatKey(const QString &userId) const;
    bool isSomeoneElsesSession(const QString &userId) const;

    QCoro::Task<Tasks::Attempt<Records>> load(AccountGrant grant, QString userId);
    // Whether the records were stored. The session list takes `latest()` once its own chat is.
    QCoro::Task<bool> save(Records records, AccountGrant grant, QString userId, std::function<Records()> latest);
    // Whether the stored conversation was cleared; a private chat's device copy is emptied first.
    QCoro::Task<bool> clear(AccountGrant grant, QString userId);
    // This computer's copy of a private chat: its newest records.
    void keepOnDevice(Records records, const QString &userId) const;

private:
    QCoro::Task<Records> loadPrivate(AccountGrant grant, QString userId);
    Records readDeviceCopy(const QString &userId) const;
    DeviceListCache deviceCache() const;

    QPointer<QObject> m_owner;
    const SessionAskServices &m_services;
    QPointer<NativeSessionStore> m_sessions;
    std::optional<DeviceListCache> m_deviceCache;
    const SessionRowData &m_session;
    const std::optional<NativeClassTutorContext> &m_classContext;
};
