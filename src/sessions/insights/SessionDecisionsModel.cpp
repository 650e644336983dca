/*
 * Feeds the decisions tab and its deadline checklist from one session, looked up by id. No derived
 * value is cached: a getter calls record(), which copies the store's current record, and works its
 * answer out from that copy. A new store, account or id, and the change signals of the store and
 * account, all lead to contentChanged, which tells bound readers to ask again.
 */
#include "sessions/insights/SessionDecisionsModel.h"

#include "backend/AccountSession.h"
#include "backend/models/NativeTranscriptSegment.h"
#include "backend/stores/NativeSessionStore.h"

namespace SessionDecisions {

QStringList rows(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        if (!text.trimmed().isEmpty())
            out.append(text);
    }
    return out;
}

bool canComplete(const std::optional<NativeSessionRecord> &record, const QString &profileId)
{
    // Without a record nobody may complete anything, whatever the profile id is.
    if (!record)
        return false;
    // The owner id is not empty here, so the empty profile id used for a missing account can't
    // match it.
    if (!record->ownerUserId.isEmpty())
        return record->ownerUserId == profileId;
    // With no owner id to compare, a single sign of sharing is enough to refuse.
    return !record->sharedSession && !record->sharedWithMe && record->shareStatus.isEmpty();
}

} // namespace SessionDecisions

namespace {

QStringList named(const QStringList &texts, const NativeSessionRecord &record)
{
    QStringList out;
    for (const QString &text : texts)
        out.append(nativeNamedSpeakers(text, record.speakerNames));
    return out;
}

} // namespace

SessionDecisionsModel::SessionDecisionsModel(QObject *parent) : QObject(parent) {}

SessionDecisionsModel::SessionDecisionsModel(NativeSessionStore *store, AccountSession *account, QString sessionId,
                                             QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId))
{
    // The setters make the signal connections, so the pointers must go through them and not
    // through the initializer list.
    setSessionStore(store);
    setAccount(account);
}

void SessionDecisionsModel::setSessionStore(NativeSessionStore *store)
{
    if (m_store == store)
        return;
    // Drops the links from the old store to this object; otherwise its changes would still trigger
    // contentChanged here.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &NativeSessionStore::sessionsChanged, this, &SessionDecisionsModel::contentChanged);
    emit sessionStoreChanged();
    emit contentChanged();
}

void SessionDecisionsModel::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (m_account)
        connect(m_account, &AccountSession::changed, this, &SessionDecisionsModel::contentChanged);
    emit accountChanged();
    emit contentChanged();
}

void SessionDecisionsModel::setSessionId(const QString &id)
{
    if (m_sessionId == id)
        return;
    m_sessionId = id;
    emit sessionIdChanged();
    emit contentChanged();
}

std::optional<NativeSessionRecord> SessionDecisionsModel::record() const
{
    if (!m_store || m_sessionId.isEmpty())
        return std::nullopt;
    // Copies the record out of the store, so callers don't hold a pointer into it.
    if (const NativeSessionRecord *record = m_store->session(m_sessionId))
        return *record;
    return std::nullopt;
}

QStringList SessionDecisionsModel::decisions() const
{
    const auto current = record();
    // Names go in first, so the blank check judges the text as it will be shown.
    return current ? SessionDecisions::rows(named(current->decisions, *current)) : QStringList();
}

QStringList SessionDecisionsModel::questions() const
{
    const auto current = record();
    return current ? SessionDecisions::rows(named(current->unresolvedQuestions, *current)) : QStringList();
}

QString SessionDecisionsModel::checklistSessionId() const
{
    // Gives the found record's id, not m_sessionId, which may name a session the store doesn't
    // have.
    const auto current = record();
    return current ? current->id : QString();
}

QString SessionDecisionsModel::sessionTitle() const
{
    const auto current = record();
    // The fallback covers only a missing record; a record with an empty title returns that empty
    // title.
    return current ? current->title : QStringLiteral("Session deadline");
}

QString SessionDecisionsModel::sessionDate() const
{
    const auto current = record();
    return current ? current->occurredAt : QString();
}

QStringList SessionDecisionsModel::deadlineRows() const
{
    const auto current = record();
    // Passed on as stored: unlike decisions, no names are put in and blank rows stay.
    return current ? current->deadlines : QStringList();
}

bool SessionDecisionsModel::canComplete() const
{
    return SessionDecisions::canComplete(record(), m_account ? m_account->userId() : QString());
}
