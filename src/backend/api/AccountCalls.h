#pragma once

#include "backend/AccountSession.h"
#include "backend/api/HTTPSend.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

// How a feature's client speaks for the signed-in account. Every client holds one; it is the
// one place a token is taken and put on a request, so nothing above the clients ever sees one.
//
//   class ProjectsClient {
//       AccountCalls m_calls;
//   public:
//       QCoro::Task<ProjectRowsByTable> rows() {
//           return m_calls.withToken([](QString token) { return ProjectCloudAPI::backendRows(token); });
//       }
//   };
class AccountCalls
{
public:
    // Which token a call takes.
    enum class Token {
        Current, // renewed first when it is due: what a call made on the user's behalf takes
        Stored,  // the one held now, without the network: calls that must not wait on a renewal
    };
    // Whether a refused token is renewed and the call made once more. Only the calls whose
    // server-side contract says so (the capture completion, job polling) renew; nothing else does.
    enum class Renewal {
        None,
        Once, // an answer of 401: a forced renewal, then the same call once more
    };

    explicit AccountCalls(AccountSession *account = nullptr) : m_account(account) {}

    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account) { m_account = account; }
    bool isSignedIn() const { return m_account && m_account->isSignedIn(); }
    QString userId() const { return m_account ? m_account->userId() : QString(); }

    // The token a call takes; empty when signed out or once the account is gone. May throw
    // what the account's renewal throws.
    QCoro::Task<QString> token(Token kind = Token::Current) const;
    // A renewed token even when the current one looks valid; empty without a session.
    QCoro::Task<QString> renewedToken() const;

    // Runs `call(token)` with the token of `kind`. The account may go while the call runs; the
    // call gets the token by value.
    template <typename Call>
    auto withToken(Call call, Token kind = Token::Current) const -> decltype(call(QString()))
    {
        const QString accessToken = co_await token(kind);
        co_return co_await call(accessToken);
    }

    // Sends `request` with "Authorization: Bearer <token>" through the send core. With
    // Renewal::Once an answer of 401 is followed by one forced renewal and the same request
    // again; when no renewed token comes, the first answer stands.
    QCoro::Task<HTTPReply> send(HTTPRequest request, Renewal renewal = Renewal::None, Token kind = Token::Current,
                                HTTPSend::Options options = {}) const;

private:
    QPointer<AccountSession> m_account;
};
