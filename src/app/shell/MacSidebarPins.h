#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class Clock;
class Defaults;

// The sessions and projects the signed-in user pinned to the top of the sidebar lists. Kept per
// account on this computer and on the backend; a change shows at once and is undone, with the
// alert sound, when the backend refuses it. Main thread only.
class MacSidebarPins : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the sidebar")
    Q_PROPERTY(QVariantMap pins READ pinsVariant NOTIFY pinsChanged)

public:
    static inline const QString keyPrefix = QStringLiteral("macSidebarPins.");

    MacSidebarPins(AccountSession &account, Defaults &defaults, Clock &clock, QObject *parent = nullptr);

    // Played when the backend refuses a change; the desktop's alert sound unless a test sets it.
    std::function<void()> alert;

    // Item id -> when it was pinned (ISO-8601 text, as set here or as the backend returned it).
    const QMap<QString, QString> &pins() const { return m_pins; }
    QVariantMap pinsVariant() const;
    QString account() const { return m_account; }
    Q_INVOKABLE bool isPinned(const QString &id) const { return m_pins.contains(id); }

    void track(const QString &account);
    Q_INVOKABLE void setPinned(const QString &id, bool pinned);
    // Reads the backend's pins for the signed-in account; failures keep the local ones.
    QCoro::Task<> sync();
    // Pending and running writes; 0 when the chain is idle.
    int writesInFlight() const { return int(m_queue.size()) + (m_writing ? 1 : 0); }

    // The items whose id is pinned, in their order, then the others, in theirs.
    template<typename Item>
    QList<Item> pinnedFirst(const QList<Item> &items) const
    {
        QList<Item> pinned, rest;
        for (const Item &item : items)
            (m_pins.contains(item.id) ? pinned : rest).append(item);
        return pinned + rest;
    }

signals:
    void pinsChanged();
    // The chain of writes has ended (every queued write answered or failed).
    void writesSettled();

private:
    struct Write
    {
        QString account;
        QString id;
        bool pinned = false;
        std::optional<QString> remembered;
    };
    void store(const QMap<QString, QString> &map, const QString &account);
    QCoro::Task<> drainWrites();

    AccountSession &m_session;
    Defaults &m_defaults;
    Clock &m_clock;
    QMap<QString, QString> m_pins;
    QString m_account;
    QList<Write> m_queue;
    bool m_writing = false;
};
