#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class AccountSession;
class NativeSessionStore;
class SessionsClient;

// The session screen's sharing: the people a session is shared with, inviting one by address
// (the owner's own checks first), and stopping a share. The screen asks it and shows its state.
class SessionDetailSharing : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        QPointer<AccountSession> account;
        SessionsClient *client = nullptr;
        QPointer<NativeSessionStore> sessions;
        std::function<QCoro::Task<QStringList>(NativeSessionRecord record)> shareRecipients;
        std::function<QCoro::Task<QString>(NativeSessionRecord record, QString email)> shareSession;
        std::function<QCoro::Task<>(NativeSessionRecord record, QString email)> stopSharing;
        // The screen's session as it stands, whether its viewer may share it, whether an
        // account is signed in, and whether it is a lecture.
        std::function<std::optional<NativeSessionRecord>()> record;
        std::function<bool(const NativeSessionRecord &record)> canManage;
        std::function<bool()> signedIn;
        std::function<bool()> isLecture;
    };

    explicit SessionDetailSharing(Dependencies deps, QObject *parent = nullptr);

    bool showInvite() const { return m_showInvite; }
    QString inviteEmail() const { return m_inviteEmail; }
    void setInviteEmail(const QString &email);
    QString message() const { return m_message; }
    bool isInviting() const { return m_isInviting; }
    QStringList people() const { return m_people; }
    bool peopleLoaded() const { return m_peopleLoaded; }
    QString peopleError() const { return m_peopleError; }
    QString removingEmail() const { return m_removingEmail; }
    // Most people a session may be shared with; -1 for no limit (a meeting of a project).
    int inviteLimit() const;

    void beginInvite();
    void submitInvite();
    void removeShare(const QString &email);
    void cancelInvite();
    QCoro::Task<> loadPeople();
    QCoro::Task<> sendInvite();
    QCoro::Task<> stopSharing(QString email);

signals:
    void showInviteChanged();
    void inviteEmailChanged();
    // The people, the message, an invitation or removal under way.
    void changed();

private:
    void setMessage(const QString &message);
    void setInviting(bool inviting);

    Dependencies m_deps;
    bool m_showInvite = false;
    QString m_inviteEmail;
    QString m_message;
    bool m_isInviting = false;
    QStringList m_people;
    bool m_peopleLoaded = false;
    QString m_peopleError;
    QString m_removingEmail;
    // Only the newest load's reply may set the list.
    quint64 m_loadSerial = 0;
};
