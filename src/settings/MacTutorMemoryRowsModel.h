#pragma once

#include "account/AccountRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class AccountStore;

// What the voice tutor remembers about the user, read when the rows appear and again whenever
// the account's sign-in state changes (a read begun under the old state is dropped), and
// wiped on request. Reads and wipes report through the row's detail: a failure's sentence,
// "Loading…", or the memory's summary.
class MacTutorMemoryRowsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings' services make the tutor memory's model.")
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool detailIsError READ detailIsError NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    // The details under the row, in order: {label, value}.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
public:
    // account: the store the memory is read through; not null.
    explicit MacTutorMemoryRowsModel(AccountStore *account, QObject *parent = nullptr);

    const NativeTutorMemory &memory() const { return m_memory; }
    QString error() const { return m_error; }
    QString detail() const;
    bool detailIsError() const { return !m_error.isEmpty(); }
    bool isLoading() const { return m_isLoading; }
    bool isClearing() const { return m_isClearing; }
    bool isEmpty() const { return m_memory.isEmpty(); }
    bool canClear() const { return !m_isLoading && !m_isClearing && !m_memory.isEmpty(); }
    QVariantList lines() const;

    QCoro::Task<> load();
    QCoro::Task<> clear();

    // The rows appeared.
    Q_INVOKABLE void appear();
    // The confirmation's "Clear".
    Q_INVOKABLE void startClear();

signals:
    void changed();

private:
    AccountStore &account() const;

    AccountStore *m_account;
    NativeTutorMemory m_memory;
    bool m_isLoading = false;
    bool m_isClearing = false;
    QString m_error;
    // Raised by every new read; an older read's result is dropped.
    quint64 m_loadGeneration = 0;
    bool m_appeared = false;
};
