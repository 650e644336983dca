/*
 * Loads, saves and clears the messages of one Ask chat in one of three places: the class project's
 * chat, a private chat about a session someone else owns, or the user's own session. The three
 * operations test for these in the same order and must keep doing so, or a chat would be saved in
 * one place and loaded from another. Private chats also have a copy on this computer, which load()
 * merges with the account's. For an own session the local session store is updated after the
 * account has accepted the change.
 */
#include "chat/SessionAskHistory.h"

#include "backend/chat/ChatClient.h"
#include "backend/stores/NativeSessionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype deviceCopyLimit = 200;

// Keeps the end of the list, so the records must run from oldest to newest. With 250 records and a
// limit of 200, the first 50 are dropped.
QList<NativeChatMessageRecord> lastOf(QList<NativeChatMessageRecord> records, qsizetype limit)
{
    if (records.size() > limit)
        records = records.mid(records.size() - limit);
    return records;
}

} // namespace

SessionAskHistory::SessionAskHistory(QObject *owner, const SessionAskServices &services,
                                     NativeSessionStore *sessions, std::optional<DeviceListCache> deviceCache,
                                     const SessionRowData &session,
                                     const std::optional<NativeClassTutorContext> &classContext)
    : m_owner(owner), m_services(services), m_sessions(sessions), m_deviceCache(std::move(deviceCache)),
      m_session(session), m_classContext(classContext)
{
}

// Names the session's owner, not the reader, as in "shared-session:u1:s1"; the reader's id goes to
// the services as a separate argument.
QString SessionAskHistory::sharedChatScope() const
{
    const QString owner = m_session.nativeSession ? m_session.nativeSession->ownerUserId : QString();
    return u"shared-session:"_s + owner + u":"_s + m_session.id;
}

// Contains the user's id, so two accounts on one computer keep separate copies of their chat about
// the same session.
QString SessionAskHistory::deviceChatKey(const QString &userId) const
{
    return u"tovrin.sharedSessionChat."_s + userId + u"."_s + m_session.id;
}

// A missing record or an empty owner counts as the user's own session. A class chat never counts
// as someone else's, whoever owns the session.
bool SessionAskHistory::isSomeoneElsesSession(const QString &userId) const
{
    if (m_classContext || !m_session.nativeSession)
        return false;
    const QString owner = m_session.nativeSession->ownerUserId;
    return !owner.isEmpty() && owner != userId;
}

QCoro::Task<Tasks::Attempt<SessionAskHistory::Records>> SessionAskHistory::load(AccountGrant grant, QString userId)
{
    Tasks::Guard guard(m_owner.data());
    Tasks::Attempt<Records> loaded;
    if (m_classContext) {
        loaded = co_await guard(
            Tasks::attempt(m_services.loadProjectMessages(m_classContext->project.id, grant, userId)));
    } else if (isSomeoneElsesSession(userId)) {
        // loadPrivate() answers a failed request with the device copy, so this branch fills in a
        // value where the others pass on the attempt itself.
        loaded.value = co_await guard(loadPrivate(grant, userId));
    } else {
        const QString owner = m_session.nativeSession ? m_session.nativeSession->ownerUserId : QString();
        loaded = co_await guard(Tasks::attempt(m_services.loadSessionMessages(m_session.id, grant, owner)));
    }
    co_return loaded;
}

// The account's copy wins; messages only this computer holds are added in time order and sent up.
// Without the account's copy, this computer's is the conversation.
QCoro::Task<SessionAskHistory::Records> SessionAskHistory::loadPrivate(AccountGrant grant, QString userId)
{
    Tasks::Guard guard(m_owner.data());
    // Has to be read before keepOnDevice() below replaces it with the merged list.
    const Records device = readDeviceCopy(userId);
    const QString scope = sharedChatScope();
    auto server = co_await guard(Tasks::attempt(m_services.loadPrivateMessages(scope, grant, userId)));
    if (!server)
        co_return device;

    // Messages are matched by id alone; where both sides hold one, the account's version is used
    // even if the content differs.
    QSet<QString> serverIDs;
    for (const NativeChatMessageRecord &r : *server.value)
        serverIDs.insert(r.id);
    Records deviceOnly;
    for (const NativeChatMessageRecord &r : device)
        if (!serverIDs.contains(r.id))
            deviceOnly.append(r);

    Records result = *server.value + deviceOnly;
    // Dates are compared as text, which gives time order for ISO texts of one form. Account
    // messages at 10:00 and 10:02 and a device message at 10:01 end up as 10:00, 10:01, 10:02. The
    // stable sort keeps messages with equal dates in their existing order, the account's first.
    std::stable_sort(result.begin(), result.end(), [](const NativeChatMessageRecord &a, const NativeChatMessageRecord &b) {
        return a.createdAt < b.createdAt;
    });
    // Written before the upload, whose outcome is not examined. Messages that fail to go up remain
    // in the device copy and are found missing from the account again at the next load, as long as
    // they are among the newest 200.
    keepOnDevice(result, userId);
    if (!deviceOnly.isEmpty())
        co_await guard(Tasks::attempt(m_services.savePrivateMessages(deviceOnly, scope, grant, userId)));
    co_return result;
}

// Returns whether the account's save succeeded. `latest` supplies the messages as they stand after
// the wait, since the chat may have grown while `records` was being sent.
QCoro::Task<bool> SessionAskHistory::save(Records records, AccountGrant grant, QString userId,
                                          std::function<Records()> latest)
{
    Tasks::Guard guard(m_owner.data());
    Tasks::Attempt<void> saved;
    if (m_classContext) {
        // This service may be left unset. The class chat is then saved through ChatClient, with a
        // project carrying only its id and, for a cloud project, its workspace id.
        if (m_services.saveProjectMessages) {
            saved = co_await guard(
                Tasks::attempt(m_services.saveProjectMessages(records, m_classContext->project.id, grant, userId)));
        } else {
            NativeChatProject project;
            project.id = m_classContext->project.id;
            if (m_classContext->project.cloud)
                project.workspaceId = m_classContext->project.cloud->workspaceId;
            saved = co_await guard(Tasks::attempt(ChatClient::saveClassChat(records, project, grant, userId)));
        }
    } else if (isSomeoneElsesSession(userId)) {
        // Done before the request, so a failed save still leaves the messages here for
        // loadPrivate() to send up later.
        keepOnDevice(records, userId);
        saved = co_await guard(
            Tasks::attempt(m_services.savePrivateMessages(records, sharedChatScope(), grant, userId)));
    } else {
        saved = co_await guard(Tasks::attempt(m_services.saveSessionMessages(records, m_session.id, grant, userId)));
        if (saved && m_sessions) {
            // Looked up after the save, because the store can change during the wait and may not
            // hold the session at all.
            if (const NativeSessionRecord *record = m_sessions->session(m_session.id))
                m_sessions->upsert(record->withChat(latest()));
        }
    }
    co_return bool(saved);
}

QCoro::Task<bool> SessionAskHistory::clear(AccountGrant grant, QString userId)
{
    Tasks::Guard guard(m_owner.data());
    Tasks::Attempt<void> cleared;
    if (m_classContext) {
        cleared = co_await guard(
            Tasks::attempt(m_services.clearProjectMessages(m_classContext->project.id, grant, userId)));
    } else if (isSomeoneElsesSession(userId)) {
        // The device copy must be emptied too; otherwise the next load would treat its messages as
        // held only here and send them back to the account.
        keepOnDevice({}, userId);
        cleared = co_await guard(Tasks::attempt(m_services.clearPrivateMessages(sharedChatScope(), grant, userId)));
    } else {
        // An own session has no separate clear call: saving an empty list empties it.
        cleared = co_await guard(Tasks::attempt(m_services.saveSessionMessages({}, m_session.id, grant, userId)));
        if (cleared && m_sessions) {
            if (const NativeSessionRecord *record = m_sessions->session(m_session.id))
                m_sessions->upsert(record->withChat({}));
        }
    }
    co_return bool(cleared);
}

DeviceListCache SessionAskHistory::deviceCache() const
{
    return m_deviceCache ? *m_deviceCache : DeviceListCache::shared();
}

// Gives the complete copy or nothing: a single entry that cannot be read discards the whole list.
// A missing copy and one that is not an array also give an empty list.
SessionAskHistory::Records SessionAskHistory::readDeviceCopy(const QString &userId) const
{
    const auto bytes = deviceCache().read(deviceChatKey(userId));
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray())
        return {};
    Records records;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return {};
        auto record = NativeChatMessageRecord::fromStored(value.toObject());
        if (!record)
            return {};
        records.append(*record);
    }
    return records;
}

// Replaces the stored copy as a whole, so callers must pass the full conversation and not just new
// messages.
void SessionAskHistory::keepOnDevice(Records records, const QString &userId) const
{
    QJsonArray array;
    for (const NativeChatMessageRecord &r : lastOf(std::move(records), deviceCopyLimit))
        array.append(r.toStored());
    deviceCache().write(QJsonDocument(array).toJson(QJsonDocument::Compact), deviceChatKey(userId));
}
