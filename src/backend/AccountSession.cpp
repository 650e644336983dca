/*
 * Derives per-user keys from tokens, fetches tokens for tasks that may outlive the account, and
 * clears a receiver's data when its user goes. The forget helpers hang on the changed signal with
 * the receiver as context, so destroying either object ends the callbacks.
 */
#include "backend/AccountSession.h"

#include "backend/auth/JwtPayload.h"
#include "backend/models/NativeLenientReaders.h"

#include <memory>

std::optional<QString> AccountSession::tokenSubject(const QString &token)
{
    const auto claims = jwtPayload(token);
    if (!claims)
        return std::nullopt;
    return nativeString(claims->value(QLatin1String("sub")));
}

std::optional<QString> AccountSession::cacheKey(const QString &prefix, const QString &token)
{
    const auto subject = tokenSubject(token);
    // An empty subject would give different accounts the same key, "prefix.".
    if (!subject || subject->isEmpty())
        return std::nullopt;
    return prefix + QLatin1Char('.') + *subject;
}

QCoro::Task<QString> AccountSession::currentTokenOf(QPointer<AccountSession> account)
{
    if (!account)
        co_return QString();
    co_return co_await account->currentAccessToken();
}

QCoro::Task<QString> AccountSession::refreshedTokenOf(QPointer<AccountSession> account)
{
    if (!account)
        co_return QString();
    co_return co_await account->refreshedAccessToken();
}

void AccountSession::forgetOnUserChange(AccountSession *previous, AccountSession *account, QObject *receiver,
                                        std::function<void()> forget)
{
    // Drops every connection from previous to receiver, so the receiver must make its own
    // connections after this call.
    if (previous)
        QObject::disconnect(previous, nullptr, receiver, nullptr);
    if (!account)
        return;
    // Empty while the stored token is still being read, so the first user to appear is adopted
    // without forgetting.
    auto owner = std::make_shared<QString>(account->answersAtOnce() && account->isSignedIn() ? account->userId() : QString());
    QObject::connect(account, &AccountSession::changed, receiver, [account, owner, forget = std::move(forget)] {
        const QString now = account->isSignedIn() ? account->userId() : QString();
        // With owner "a", "a" keeps the data while "b" or empty forgets it; with an empty owner,
        // "b" keeps it.
        const bool gone = now.isEmpty() || (!owner->isEmpty() && now != *owner);
        *owner = now;
        if (gone)
            forget();
    });
}

void AccountSession::forgetOnSignOut(AccountSession *previous, AccountSession *account, QObject *receiver,
                                     std::function<void()> forget)
{
    if (previous)
        QObject::disconnect(previous, nullptr, receiver, nullptr);
    if (!account)
        return;
    QObject::connect(account, &AccountSession::changed, receiver, [account, forget = std::move(forget)] {
        // Runs on each change while signed out, so forget must bear repeated calls.
        if (!account->isSignedIn())
            forget();
    });
}
