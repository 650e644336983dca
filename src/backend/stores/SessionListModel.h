#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/KeyedListModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Clock;

// The rows of the session list, keyed by session id; follows the session store's sessions, so
// a reload that changes one session updates one row and a view keeps its scroll and selection.
// Roles: session (the NativeSessionRecord), row (its SessionRowData, labelled at read time),
// statusPill ("Draft", "Needs retry", "Processing" or empty).
class SessionListModel : public KeyedListModel<NativeSessionRecord>
{
    Q_OBJECT
    QML_ELEMENT
    // Said again here so the QML tools, which do not see the template base, know it.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(NativeSessionStore *store READ store WRITE setStore NOTIFY storeChanged)
public:
    // The clock labels the rows; the shared one when null.
    explicit SessionListModel(QObject *parent = nullptr) : SessionListModel(nullptr, nullptr, parent) {}
    SessionListModel(NativeSessionStore *store, const Clock *clock, QObject *parent = nullptr);

    NativeSessionStore *store() const { return m_store; }
    void setStore(NativeSessionStore *store);

signals:
    void storeChanged();

private:
    QPointer<NativeSessionStore> m_store;
    QMetaObject::Connection m_following;
};
