/*
 * Turns the store's sessions into small comparable rows and hands them to the keyed base model.
 * Each sessionsChanged signal leads to setSessions, which keeps the full records beside an id
 * index and then passes the new rows on. The roles look the record up by id when they are read, so
 * labels and status follow the clock at that moment and not the time the row was built.
 */
#include "backend/stores/SessionListModel.h"

#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"

namespace {

QDateTime now(const Clock *clock)
{
    return (clock ? *clock : Clock::shared()).now();
}

} // namespace

SessionListRow SessionListRow::of(const NativeSessionRecord &s, const QDateTime &now)
{
    SessionListRow row;
    row.id = s.id;
    row.title = s.title;
    row.lecture = s.isLecture();
    row.durationMs = s.displayDurationMs();
    row.time = s.occurredAt.isEmpty() ? s.createdAt : s.occurredAt;
    row.status = s.status(now);
    row.isShared = s.sharedSession || s.sharedWithMe || !s.shareStatus.isEmpty();
    row.revision = s.updatedAt;
    return row;
}

SessionListModel::SessionListModel(NativeSessionStore *store, const Clock *clock, QObject *parent)
    : KeyedListModel<SessionListRow>(
          [](const SessionListRow &r) { return r.id; },
          {{"session",
            [this](const SessionListRow &r) {
                const NativeSessionRecord *s = find(r.id);
                return s ? QVariant::fromValue(*s) : QVariant();
            }},
           {"row",
            [this](const SessionListRow &r) {
                const NativeSessionRecord *s = find(r.id);
                return s ? QVariant::fromValue(s->rowData(now(m_clock))) : QVariant();
            }},
           {"statusPill",
            [this](const SessionListRow &r) {
                // The status kept in the row stands in when its id has no session in the index.
                const NativeSessionRecord *s = find(r.id);
                return QVariant(SessionRowData::statusPill(s ? s->status(now(m_clock)) : r.status));
            }}},
          parent)
    , m_clock(clock)
{
    setStore(store);
}

void SessionListModel::setStore(NativeSessionStore *store)
{
    if (m_store == store)
        return;
    // The old store's signal must not refill the list once another store is followed.
    disconnect(m_following);
    m_store = store;
    if (store)
        m_following = connect(store, &NativeSessionStore::sessionsChanged, this, [this] { setSessions(m_store->sessions()); });
    // Without a store the list is emptied rather than left with the old store's rows.
    setSessions(store ? store->sessions() : QList<NativeSessionRecord>());
    emit storeChanged();
}

void SessionListModel::setSessions(const QList<NativeSessionRecord> &sessions)
{
    // One instant serves the whole list, so statuses within it are judged against the same time.
    const QDateTime at = now(m_clock);
    QList<SessionListRow> rows;
    rows.reserve(sessions.size());
    QHash<QString, qsizetype> index;
    index.reserve(sessions.size());
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const NativeSessionRecord &s = sessions.at(i);
        rows.append(SessionListRow::of(s, at));
        if (!index.contains(s.id)) // a repeated id keeps its first row, as the model does
            index.insert(s.id, i);
    }
    // The rows' roles read the new sessions from here on, also while the diff reports them.
    m_sessions = sessions;
    // The index holds positions in m_sessions, so the two are replaced together before the rows
    // are handed on.
    m_index = std::move(index);
    setRecords(std::move(rows));
}

const NativeSessionRecord *SessionListModel::find(const QString &id) const
{
    const auto found = m_index.constFind(id);
    // The pointer leads into m_sessions and holds only until the next setSessions; session() gives
    // out a copy instead.
    return found == m_index.cend() ? nullptr : &m_sessions.at(found.value());
}

std::optional<NativeSessionRecord> SessionListModel::session(const QString &id) const
{
    if (const NativeSessionRecord *s = find(id))
        return *s;
    return std::nullopt;
}
