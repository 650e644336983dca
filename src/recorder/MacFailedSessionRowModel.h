#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/NativeSessionStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The state of one failed-session row: its retry of the server job and the sentence it got back.
class MacFailedSessionRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NativeSessionRecord session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(NativeSessionStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString title READ title NOTIFY sessionChanged)
    Q_PROPERTY(QString metaText READ metaText NOTIFY sessionChanged)
    Q_PROPERTY(QString failureLine READ failureLine NOTIFY sessionChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    Q_PROPERTY(QString retryError READ retryError NOTIFY retryErrorChanged)
public:
    explicit MacFailedSessionRowModel(QObject *parent = nullptr);

    NativeSessionRecord session() const { return m_session; }
    void setSession(const NativeSessionRecord &session);
    QString title() const;
    QString metaText() const;
    QString failureLine() const;
    // What the row's open action hands on.
    Q_INVOKABLE QVariant rowData() const;
    bool retrying() const { return m_retrying; }
    QString retryError() const { return m_retryError; }

    // Runs the retry in a task bound to this row.
    Q_INVOKABLE void startRetry();
    // Asks the backend to run the failed job again; the sentence it returns is kept.
    QCoro::Task<> retry();

    // The session list the retry goes through.
    NativeSessionStore *store() const { return m_store; }
    void setStore(NativeSessionStore *store);

    // The retry itself; the store's unless a test sets another.
    std::function<QCoro::Task<std::optional<QString>>(QString serverCaptureId)> retryCaptureJob;

signals:
    void sessionChanged();
    void storeChanged();
    void retryingChanged();
    void retryErrorChanged();

private:
    NativeSessionRecord m_session;
    QPointer<NativeSessionStore> m_store;
    bool m_retrying = false;
    QString m_retryError;
};
