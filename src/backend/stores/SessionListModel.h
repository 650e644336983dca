#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "platform/KeyedListModel.h"

#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Clock;

// What the session list compares to tell a changed row: what the row shows (before its texts
// are made) and the session's revision, never the transcript or the rest of the session.
struct SessionListRow
{
    QString id;
    QString title;
    bool lecture = false; // names an untitled row
    std::optional<qint64> durationMs;
    QString time; // the time text the row's label is made from
    SessionRowStatus status = SessionRowStatus::Draft;
    bool isShared = false;
    QString revision; // the session's updatedAt

    static SessionListRow of(const NativeSessionRecord &session, const QDateTime &now);
    bool operator==(const SessionListRow &) const = default;
};

// The rows of the session list, keyed by session id; follows the session store's sessions, so
// a reload that changes one session updates one row and a view keeps its scroll and selection.
// A row changes when what it shows or the session's revision does.
// Roles: session (the NativeSessionRecord), row (its SessionRowData, labelled at read time),
// statusPill ("Draft", "Needs retry", "Processing" or empty).
class SessionListModel : public KeyedListModel<SessionListRow>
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

    // Shows this list (the store's, when following one).
    void setSessions(const QList<NativeSessionRecord> &sessions);
    // The whole session of a row, as the list last received it.
    std::optional<NativeSessionRecord> session(const QString &id) const;

signals:
    void storeChanged();

private:
    const NativeSessionRecord *find(const QString &id) const;

    const Clock *m_clock = nullptr;
    QPointer<NativeSessionStore> m_store;
    QMetaObject::Connection m_following;
    QList<NativeSessionRecord> m_sessions;
    QHash<QString, qsizetype> m_index;
};
