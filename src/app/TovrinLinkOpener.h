#pragma once

#include "app/TovrinLink.h"
#include "backend/AccountSession.h"
#include "backend/sessions/SessionsClient.h"
#include "navigation/Navigator.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>
#include <chrono>
#include <functional>

class NativeSessionStore;
class ProjectCloudStore;

// Opens the link the link inbox holds: once the account is ready it reloads the session or
// project list, finds the item and opens it through the navigator; when the item
// cannot be found it leaves the reason in the inbox's notice. One task per link identity: a
// link to another item cancels it, a second link to the same item does not restart it.
class TovrinLinkOpener : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator)

public:
    struct Dependencies
    {
        TovrinLinkInbox *links = nullptr;
        // Where the found session or project opens.
        Navigator *navigator = nullptr;
        // Prepares the account once per sign-in (session renewal when due, then the account).
        std::function<QCoro::Task<>()> prepareAccount;
        // Whose lists the link is looked up in, and whom an invitation is compared with.
        QPointer<AccountSession> account;
        NativeSessionStore *sessions = nullptr;
        ProjectCloudStore *projects = nullptr;
        // Whom the link's invitation was meant for; empty when unknown. Never fails.
        std::function<QCoro::Task<QString>(TovrinLinkTarget)> invitedEmail;
        // Removes a notification from the server inbox.
        std::function<QCoro::Task<>(QString notificationId)> removeNotification;
        // The wait before the list is read a second time.
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    };

    static inline const QString signedOutNotice =
        QStringLiteral("Sign in with the email it was shared with, then open the link again.");
    static inline const QString goneNotice = QStringLiteral("This was deleted, or it's no longer shared with you.");
    static constexpr std::chrono::milliseconds secondReadDelay{2000};

    // Over the process's shared inbox, account and stores (the home screen's opener).
    explicit TovrinLinkOpener(QObject *parent = nullptr);
    TovrinLinkOpener(Dependencies dependencies, QObject *parent = nullptr);

    static Dependencies sharedDependencies();

    // The opener is shown: follow the inbox from now on.
    void start();

    // The backend's answer to whom the link's invitation was meant for (empty when unknown),
    // asked through the client's account: what invitedEmail is set to.
    static std::function<QCoro::Task<QString>(TovrinLinkTarget)> invitedEmailOf(SessionsClient client);
    // "This invite is for ..." with both addresses.
    static QString inviteNotice(const QString &invitedEmail, const QString &signedInEmail);

    void classBegin() override {}
    void componentComplete() override { start(); }

    Navigator *navigator() const { return m_deps.navigator; }
    void setNavigator(Navigator *navigator) { m_deps.navigator = navigator; }

private:
    void followTarget();
    QCoro::Task<> run(quint64 generation, TovrinLinkTarget target);
    QCoro::Task<> reloadList(const TovrinLinkTarget &target);
    bool tryOpen(const TovrinLinkTarget &target);
    void clearTargetIf(const TovrinLinkTarget &target);

    Dependencies m_deps;
    bool m_usesShared = false;
    bool m_started = false;
    std::optional<QString> m_identity; // of the target the running task was started for
    quint64 m_generation = 0;
};
