#pragma once

#include "backend/AccountSession.h"
#include "backend/api/HTTPSend.h"

#include <QCoroTask>
#include <optional>
#include <QPointer>
#include <QString>

// A token taken once for a run of calls that must all carry that same one (a save, the job it
// starts, the stream it seals). Code above the clients holds it and hands it on but cannot read
// it: only AccountCalls puts it on a request or gives it to an endpoint function.
class AccountGrant
{
public:
    AccountGrant() = default;
    bool isEmpty() const { return m_token.isEmpty(); }
    // Empty or only blanks.
    bool isBlank() const { return m_token.trimmed().isEmpty(); }
    void clear() { m_token.clear(); }
    // Without the blanks around the token.
    AccountGrant trimmed() const { return AccountGrant(m_token.trimmed()); }

private:
    friend class AccountCalls;
    explicit AccountGrant(QString token) : m_token(std::move(token)) {}
    QString m_token;
};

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

    // The same tokens, sealed for code that must carry one across several calls.
    QCoro::Task<AccountGrant> grant(Token kind = Token::Current) const;
    QCoro::Task<AccountGrant> renewedGrant() const;
    // For the endpoint functions of src/backend only: the token a grant holds, a grant made from
    // a token (and tests' grants), and a request carrying "Authorization: Bearer <token>".
    static QString tokenOf(const AccountGrant &grant) { return grant.m_token; }
    static AccountGrant grantOf(QString token) { return AccountGrant(std::move(token)); }
    static void authorize(HTTPRequest &request, const AccountGrant &grant);
    // The stored token's grant, read at once (no renewal, no network).
    AccountGrant storedGrant() const;
    // "<prefix>.<subject>" for the user a grant's token names; none when it names no user.
    static std::optional<QString> cacheKey(const QString &prefix, const AccountGrant &grant);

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
