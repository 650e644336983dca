#include "backend/AccountSession.h"

#include "backend/auth/JwtPayload.h"
#include "backend/models/NativeLenientReaders.h"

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

void AccountSession::forgetOnSignOut(AccountSession *previous, AccountSession *account, QObject *receiver,
                                     std::function<void()> forget)
{
    if (previous)
        QObject::disconnect(previous, nullptr, receiver, nullptr);
    if (!account)
        return;
    QObject::connect(account, &AccountSession::changed, receiver, [account, forget = std::move(forget)] {
        if (!account->isSignedIn())
            forget();
    });
}

void AccountSession::forgetOnUserChange(AccountSession *previous, AccountSession *account, QObject *receiver,
                                        std::function<void()> forget)
{
    if (previous)
        QObject::disconnect(previous, nullptr, receiver, nullptr);
    if (!account)
        return;
    QObject::connect(account, &AccountSession::changed, receiver,
                     [account, held = account->userId(), forget = std::move(forget)]() mutable {
                         const QString user = account->userId();
                         if (user == held)
                             return;
                         held = user;
                         forget();
                     });
}
