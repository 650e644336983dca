/*
 * Answers token requests from fields or from a replacing hook, counting the call first so that a
 * throwing hook is counted too. Signing in or out updates the fields before changed(), so
 * listeners read the new state.
 */
#include "FakeAccount.h"

#include "platform/TovrinError.h"

QCoro::Task<QString> FakeAccount::currentAccessToken()
{
    ++currentCalls;
    if (onCurrent)
        co_return co_await onCurrent();
    co_return QString(accessToken);
}

QCoro::Task<QString> FakeAccount::refreshedAccessToken()
{
    ++refreshCalls;
    if (onRefreshed)
        co_return co_await onRefreshed();
    co_return QString(refreshedToken);
}

QCoro::Task<> FakeAccount::requireSession()
{
    if (!isSignedIn())
        throw TovrinError(QStringLiteral("Sign in to sync your workspace."));
    co_return;
}

void FakeAccount::signIn(const QString &userId, const QString &token, const QString &mail)
{
    id = userId;
    accessToken = token;
    email = mail;
    // Drops a forced answer, so isSignedIn() follows the token again.
    signedIn.reset();
    emit changed();
}

void FakeAccount::signOut()
{
    id.clear();
    email.clear();
    displayName.clear();
    accessToken.clear();
    signedIn.reset();
    emit changed();
}
