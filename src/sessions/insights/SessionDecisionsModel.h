#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"

// The rules of a meeting's decisions tab. Pure.
namespace SessionDecisions {

// The texts with characters beyond white space, untrimmed, repeats kept.
QStringList rows(const QStringList &texts);
// Whether the signed-in user manages the session: its owner, or, for a record without an owner
// id, a session nobody shared.
bool canComplete(const std::optional<NativeSessionRecord> &record, const QString &profileId);

} // namespace SessionDecisions

// The decisions tab of one session, over the live record found in the session store by id. It
// also hands the deadline checklist its inputs. Without a record the checklist gets no session
// id, so nothing it saves can land under a session that does not exist.
class SessionDecisionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NativeSessionStore *sessionStore READ sessionStore WRITE setSessionStore NOTIFY sessionStoreChanged)
    Q_PROPERTY(AccountSession *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY contentChanged)
    Q_PROPERTY(QStringList decisions READ decisions NOTIFY contentChanged)
    Q_PROPERTY(QStringList questions READ questions NOTIFY contentChanged)
    // The checklist's inputs.
    Q_PROPERTY(QString checklistSessionId READ checklistSessionId NOTIFY contentChanged)
    Q_PROPERTY(QString sessionTitle READ sessionTitle NOTIFY contentChanged)
    Q_PROPERTY(QString sessionDate READ sessionDate NOTIFY contentChanged)
    Q_PROPERTY(QStringList deadlineRows READ deadlineRows NOTIFY contentChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY contentChanged)
public:
    explicit SessionDecisionsModel(QObject *parent = nullptr);
    SessionDecisionsModel(NativeSessionStore *store, AccountSession *account, QString sessionId,
                          QObject *parent = nullptr);

    NativeSessionStore *sessionStore() const { return m_store; }
    void setSessionStore(NativeSessionStore *store);
    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account);
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);

    std::optional<NativeSessionRecord> record() const;
    bool hasRecord() const { return record().has_value(); }
    QStringList decisions() const;
    QStringList questions() const;
    QString checklistSessionId() const;
    QString sessionTitle() const;
    QString sessionDate() const;
    QStringList deadlineRows() const;
    bool canComplete() const;

signals:
    void sessionStoreChanged();
    void accountChanged();
    void sessionIdChanged();
    void contentChanged();

private:
    QPointer<NativeSessionStore> m_store;
    QPointer<AccountSession> m_account;
    QString m_sessionId;
};
