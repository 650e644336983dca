#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class NativeSessionStore;
class SessionsClient;

// The session screen's sharing: the people a session is shared with, inviting one by address
// (the owner's own checks first), and stopping a share. The screen shows its state and its
// sheet calls it.
class SessionDetailSharing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session screen's view model makes it.")

    Q_PROPERTY(bool showInvite READ showInvite NOTIFY showInviteChanged)
    Q_PROPERTY(QString inviteEmail READ inviteEmail WRITE setInviteEmail NOTIFY inviteEmailChanged)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool isInviting READ isInviting NOTIFY changed)
    Q_PROPERTY(QStringList people READ people NOTIFY changed)
    Q_PROPERTY(bool peopleLoaded READ peopleLoaded NOTIFY changed)
    Q_PROPERTY(QString peopleError READ peopleError NOTIFY changed)
    Q_PROPERTY(QString removingEmail READ removingEmail NOTIFY changed)
    Q_PROPERTY(int inviteLimit READ inviteLimit NOTIFY inviteLimitChanged)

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

    Q_INVOKABLE void beginInvite();
    Q_INVOKABLE void submitInvite();
    Q_INVOKABLE void removeShare(const QString &email);
    Q_INVOKABLE void cancelInvite();
    QCoro::Task<> loadPeople();
    QCoro::Task<> sendInvite();
    QCoro::Task<> stopSharing(QString email);

signals:
    void showInviteChanged();
    void inviteEmailChanged();
    // The people, the message, an invitation or removal under way.
    void changed();
    // The screen's record changed (the screen emits it): the limit may have.
    void inviteLimitChanged();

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
