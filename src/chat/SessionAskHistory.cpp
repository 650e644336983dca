// The session Ask's saved conversation: loading it (the account's copy, or this computer's for a
// chat about someone else's session), saving it after each answer, clearing it, and syncing again.
#include "chat/SessionAskViewModel.h"

#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/NativeChatAttachmentStore.h"
#include "chat/SessionAskContext.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype deviceCopyLimit = 200;

const QString savedElsewhere = u"Chat saved on this computer, but it could not sync. It will try again."_s;
const QString notCleared = u"Chat could not be cleared. Your saved conversation is still here."_s;
const QString loadFirst = u"Load saved chat before syncing this conversation."_s;

QList<NativeChatMessageRecord> lastOf(QList<NativeChatMessageRecord> records, qsizetype limit)
{
    if (records.size() > limit)
        records = records.mid(records.size() - limit);
    return records;
}

} // namespace

// ---- History ----------------------------------------------------------------------------------------

QCoro::Task<> SessionAskViewModel::startAsync()
{
    Tasks::Guard guard(this);
    // The token below must be the renewed session's when the app has not refreshed the account
    // yet (an Ask opened straight from a link); a failed refresh still lets the stored copy load.
    if (m_deps.account)
        co_await guard(Tasks::attempt(m_deps.account->bootstrapIfNeeded()));
    co_await guard(loadSavedHistoryAsync());
}

QCoro::Task<> SessionAskViewModel::loadSavedHistoryAsync()
{
    if (m_didLoadSavedHistory)
        co_return;
    Tasks::Guard guard(this);
    // A later loader joins the running load.
    if (m_chat.isLoading()) {
        co_await guard(m_chat.joinLoad());
        co_return;
    }
    m_loadGeneration = m_conversationGeneration;
    QCoro::Task<> loading = runLoad();
    co_await m_chat.runLoad(std::move(loading));
}

QCoro::Task<> SessionAskViewModel::runLoad()
{
    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    if (m_didLoadSavedHistory)
        co_return;
    if (grant.isEmpty()) {
        setSyncMessage(u"Sign in to load this chat."_s);
        co_return;
    }

    Tasks::Attempt<QList<NativeChatMessageRecord>> loaded;
    if (m_classContext) {
        loaded = co_await guard(
            Tasks::attempt(m_deps.services.loadProjectMessages(m_classContext->project.id, grant, userId)));
    } else if (isSomeoneElsesSession(userId)) {
        loaded.value = co_await guard(loadAccountChat(grant, userId));
    } else {
        const QString owner = m_session.nativeSession ? m_session.nativeSession->ownerUserId : QString();
        loaded = co_await guard(Tasks::attempt(m_deps.services.loadSessionMessages(m_session.id, grant, owner)));
    }
    if (!loaded) {
        setSyncMessage(u"Chat history could not load: "_s + TovrinNativeCaptureAPI::friendly(loaded.error));
        co_return;
    }

    m_didLoadSavedHistory = true;
    setSyncMessage(QString());
    QList<AskChatMessage> messages = messagesFrom(*loaded.value);
    if (m_loadGeneration != m_conversationGeneration) {
        // The conversation changed while the load ran: keep it, with stored messages it lacks first.
        QSet<QString> present;
        for (const AskChatMessage &m : std::as_const(m_chat.messages()))
            present.insert(m.id);
        QList<AskChatMessage> merged;
        for (const AskChatMessage &m : std::as_const(messages))
            if (!present.contains(m.id))
                merged.append(m);
        for (const AskChatMessage &m : std::as_const(m_chat.messages()))
            if (m.id != QLatin1String(greetingID))
                merged.append(m);
        messages = merged;
    }
    if (messages.isEmpty())
        messages = {greetingMessage()};
    m_chat.setMessages(std::move(messages));
}

DeviceListCache SessionAskViewModel::deviceCache() const
{
    return m_deps.deviceCache ? *m_deps.deviceCache : DeviceListCache::shared();
}

QList<NativeChatMessageRecord> SessionAskViewModel::loadDeviceChat(const QString &userId) const
{
    const auto bytes = deviceCache().read(deviceChatKey(userId));
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray())
        return {};
    QList<NativeChatMessageRecord> records;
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

void SessionAskViewModel::saveDeviceChat(QList<NativeChatMessageRecord> records, const QString &userId) const
{
    QJsonArray array;
    for (const NativeChatMessageRecord &r : lastOf(std::move(records), deviceCopyLimit))
        array.append(r.toStored());
    deviceCache().write(QJsonDocument(array).toJson(QJsonDocument::Compact), deviceChatKey(userId));
}

QCoro::Task<QList<NativeChatMessageRecord>> SessionAskViewModel::loadAccountChat(AccountGrant grant, QString userId)
{
    Tasks::Guard guard(this);
    const QList<NativeChatMessageRecord> device = loadDeviceChat(userId);
    const QString scope = sharedChatScope();
    auto server = co_await guard(Tasks::attempt(m_deps.services.loadPrivateMessages(scope, grant, userId)));
    if (!server)
        co_return device;

    QSet<QString> serverIDs;
    for (const NativeChatMessageRecord &r : *server.value)
        serverIDs.insert(r.id);
    QList<NativeChatMessageRecord> deviceOnly;
    for (const NativeChatMessageRecord &r : device)
        if (!serverIDs.contains(r.id))
            deviceOnly.append(r);

    QList<NativeChatMessageRecord> result = *server.value + deviceOnly;
    std::stable_sort(result.begin(), result.end(), [](const NativeChatMessageRecord &a, const NativeChatMessageRecord &b) {
        return a.createdAt < b.createdAt;
    });
    saveDeviceChat(result, userId);
    if (!deviceOnly.isEmpty())
        co_await guard(Tasks::attempt(m_deps.services.savePrivateMessages(deviceOnly, scope, grant, userId)));
    co_return result;
}

QCoro::Task<> SessionAskViewModel::saveHistory(AccountGrant grant, QString userId)
{
    if (!m_didLoadSavedHistory) {
        setSyncMessage(loadFirst);
        co_return;
    }
    Tasks::Guard guard(this);
    QList<NativeChatMessageRecord> records;
    for (const AskChatMessage &m : persistedMessages())
        records.append(m.record());

    Tasks::Attempt<void> saved;
    if (m_classContext) {
        if (m_deps.services.saveProjectMessages)
            saved = co_await guard(Tasks::attempt(
                m_deps.services.saveProjectMessages(records, m_classContext->project.id, grant, userId)));
        else
            saved = co_await guard(
                Tasks::attempt(ChatClient::saveClassChat(records, classProject(), grant, userId)));
    } else if (isSomeoneElsesSession(userId)) {
        saveDeviceChat(records, userId);
        saved = co_await guard(
            Tasks::attempt(m_deps.services.savePrivateMessages(records, sharedChatScope(), grant, userId)));
    } else {
        saved = co_await guard(Tasks::attempt(m_deps.services.saveSessionMessages(records, m_session.id, grant, userId)));
        if (saved && m_deps.sessions) {
            if (const NativeSessionRecord *record = m_deps.sessions->session(m_session.id)) {
                QList<NativeChatMessageRecord> now;
                for (const AskChatMessage &m : persistedMessages())
                    now.append(m.record());
                m_deps.sessions->upsert(record->withChat(now));
            }
        }
    }
    setSyncMessage(saved ? QString() : savedElsewhere);
}

QCoro::Task<> SessionAskViewModel::clearHistoryAsync()
{
    Tasks::Guard guard(this);
    // A load that runs ends first: it would otherwise bring the cleared conversation back.
    co_await guard(m_chat.joinLoad());
    if (m_isSending || m_isClearing || persistedMessages().isEmpty())
        co_return;
    setClearing(true);
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    co_await guard(clearHistory(grant, userId));
}

QCoro::Task<> SessionAskViewModel::clearHistory(AccountGrant grant, QString userId)
{
    Tasks::Guard guard(this);
    setClearing(true);
    setDraft(QString());
    const QList<AskChatMessage> setAside = m_chat.messages();
    ++m_conversationGeneration;
    m_chat.setMessages({greetingMessage()});

    const bool privateChat = !m_classContext && isSomeoneElsesSession(userId);
    Tasks::Attempt<void> cleared;
    if (m_classContext) {
        cleared = co_await guard(
            Tasks::attempt(m_deps.services.clearProjectMessages(m_classContext->project.id, grant, userId)));
    } else if (privateChat) {
        saveDeviceChat({}, userId);
        cleared = co_await guard(Tasks::attempt(m_deps.services.clearPrivateMessages(sharedChatScope(), grant, userId)));
    } else {
        cleared = co_await guard(Tasks::attempt(m_deps.services.saveSessionMessages({}, m_session.id, grant, userId)));
        if (cleared && m_deps.sessions) {
            if (const NativeSessionRecord *record = m_deps.sessions->session(m_session.id))
                m_deps.sessions->upsert(record->withChat({}));
        }
    }

    if (cleared) {
        co_await guard(m_deps.services.clearAttachments(attachmentScope(), attachmentScopeId(), grant));
        setRequestError(QString());
        setSyncMessage(QString());
        setFailedRequest(std::nullopt, std::nullopt);
        setClearing(false);
        co_return;
    }
    m_chat.setMessages(setAside);
    // The device copy was emptied first: the conversation comes back there too, or device-only
    // messages would be lost at the next load.
    if (privateChat) {
        QList<NativeChatMessageRecord> records;
        for (const AskChatMessage &m : persistedMessages())
            records.append(m.record());
        saveDeviceChat(records, userId);
    }
    setSyncMessage(notCleared);
    setClearing(false);
}

QCoro::Task<> SessionAskViewModel::retrySyncAsync()
{
    if (m_isSending || m_isClearing)
        co_return;
    if (!m_didLoadSavedHistory) {
        co_await loadSavedHistoryAsync();
        co_return;
    }
    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    co_await guard(saveHistory(grant, userId));
}

