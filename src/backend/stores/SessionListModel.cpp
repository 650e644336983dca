#include "backend/stores/SessionListModel.h"

#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "platform/Clock.h"

namespace {

QDateTime now(const Clock *clock)
{
    return (clock ? *clock : Clock::shared()).now();
}

} // namespace

SessionListModel::SessionListModel(NativeSessionStore *store, const Clock *clock, QObject *parent)
    : KeyedListModel<NativeSessionRecord>(
          [](const NativeSessionRecord &r) { return r.id; },
          {{"session", [](const NativeSessionRecord &r) { return QVariant::fromValue(r); }},
           {"row", [clock](const NativeSessionRecord &r) { return QVariant::fromValue(r.rowData(now(clock))); }},
           {"statusPill",
            [clock](const NativeSessionRecord &r) { return QVariant(SessionRowData::statusPill(r.status(now(clock)))); }}},
          parent)
{
    setStore(store);
}

void SessionListModel::setStore(NativeSessionStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_following);
    m_store = store;
    if (store)
        m_following = connect(store, &NativeSessionStore::sessionsChanged, this, [this] { setRecords(m_store->sessions()); });
    setRecords(store ? store->sessions() : QList<NativeSessionRecord>());
    emit storeChanged();
}
