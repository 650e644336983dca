#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// The signed-in account as stores and view models reach it: its tokens, who it is, and a
// signal when it changes. The account store is the one real implementation; tests install a
// settable fake. Main thread only.
class AccountSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The access token, renewed first when it is due; empty when signed out. May throw.
    virtual QCoro::Task<QString> currentAccessToken() = 0;
    // A renewed access token even when the current one looks valid (after an unauthorized
    // reply); empty without a refresh token. May throw.
    virtual QCoro::Task<QString> refreshedAccessToken() = 0;
    // Renews when due; throws the account's typed error when no session remains.
    virtual QCoro::Task<> requireSession() = 0;
    // The token held now, without the network; empty when none.
    virtual QString storedAccessToken() = 0;
    virtual bool isSignedIn() = 0;
    // Whether isSignedIn() answers without waiting: false at start-up while the stored token is
    // still being read on a worker thread. The profile's texts below always answer at once.
    virtual bool answersAtOnce() { return true; }
    // The account's one-time start-up refresh: the first call renews a due session and reads the
    // profile, settings and cloud counts; later calls do nothing. Nothing here by default.
    virtual QCoro::Task<> bootstrapIfNeeded() { co_return; }
    // Reads the profile, settings and cloud counts again. Nothing here by default.
    virtual QCoro::Task<> refreshAccount() { co_return; }
    // The signed-in profile; empty texts when there is none.
    virtual QString userId() const = 0;
    virtual QString userEmail() const = 0;
    virtual QString userDisplayName() const = 0;
    // A one-time tip of the account: none while it is not known which tips the user has seen,
    // else whether this one was seen or is hidden for now.
    virtual std::optional<bool> tipSeenState(const QString &tip) const
    {
        Q_UNUSED(tip);
        return std::nullopt;
    }
    // The tip's close button: hidden for a while, and the server told.
    virtual void dismissTip(const QString &tip) { Q_UNUSED(tip); }

    // The account's tokens for a task that may outlive its caller; empty once the account is gone.
    static QCoro::Task<QString> currentTokenOf(QPointer<AccountSession> account);
    static QCoro::Task<QString> refreshedTokenOf(QPointer<AccountSession> account);

    // The user a token was issued to (its "sub" claim); none for a token that is not a JWT.
    static std::optional<QString> tokenSubject(const QString &token);
    // The per-account key of a saved list: "<prefix>.<subject of the token>"; none when the
    // token names no user.
    static std::optional<QString> cacheKey(const QString &prefix, const QString &token);
    // Calls `forget` on `receiver` whenever the account changes and nobody is signed in any more.
    // What `receiver` had connected to `previous` is dropped first.
    static void forgetOnSignOut(AccountSession *previous, AccountSession *account, QObject *receiver,
                                std::function<void()> forget);
    // Calls `forget` on `receiver` whenever the account changes and the user whose data the
    // receiver holds is gone: nobody is signed in any more, or another user is (the user signed
    // in when this is called, then the one of each change). A renewal or a change that keeps
    // the same user forgets nothing. What `receiver` had connected to `previous` is dropped first.
    static void forgetOnUserChange(AccountSession *previous, AccountSession *account, QObject *receiver,
                                   std::function<void()> forget);

signals:
    // Sign-in, sign-out, an expired session or an adopted one: who is signed in may differ.
    // Per-account stores compare userId() with the account their data belongs to.
    void changed();
    // What tipSeenState answers may have changed.
    void tipsChanged();
};
