/*
 * Keeps the session's access and refresh tokens in memory, backed by the secret store, and trades
 * the refresh token for a new pair. Reads go through storedToken, which fills the memory copy on
 * the first success. renewIfNeeded decides whether a renewal is due and publishes one
 * AccountWaitable in m_renewal; runTokenRefresh settles it, so joined callers resume with the same
 * result or exception. The session generation and spent token are captured before the request and
 * compared after it, so a late reply is dropped once the session has changed.
 */
#include "account/AccountTokens.h"
#include "account/AccountStorePrivate.h"

#include "account/AccountWaitable.h"
#include "backend/auth/JwtPayload.h"
#include "backend/NativeCaptureError.h"
#include "platform/SecretStore.h"
#include "platform/Tasks.h"

#include <cmath>
#include <QCoroSignal>
#include <QTimeZone>

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
const QString expiredText = L("Your session expired. Sign in again.");
} // namespace

AccountTokens::AccountTokens(AccountStore &store, AccountStorePrivate &state, SecretStore &secrets)
    : m_store(store), m_d(state), m_secrets(secrets)
{
}

AccountTokens::~AccountTokens() = default;

// Gives a token, an empty string when none is usable, or nullopt when the store could not answer.
// Only nullopt leaves the question open for a later read.
std::optional<QString> AccountTokens::keychainRead(const QString &account)
{
    const SecretLookup lookup = m_secrets.read(AccountStore::keychainService, account);
    if (lookup.status == SecretLookup::Status::NotFound)
        return QString();
    if (lookup.status == SecretLookup::Status::Failed)
        return std::nullopt;
    // Bytes that are not UTF-8 read as no token.
    const QString text = QString::fromUtf8(lookup.data);
    if (text.toUtf8() != lookup.data)
        return QString();
    return text;
}

void AccountTokens::keychainWrite(const QString &value, const QString &account, const QString &label)
{
    if (value.isEmpty())
        m_secrets.remove(AccountStore::keychainService, account);
    else
        m_secrets.write(AccountStore::keychainService, account, value.toUtf8(), label);
}

QString AccountTokens::keychainLabel(const QString &account, const QString &email)
{
    // What a keyring manager shows for the item; the lookup attributes stay as they were.
    const QString what = account == AccountStore::refreshTokenAccount ? L("Tovrin refresh token") : L("Tovrin access token");
    return email.isEmpty() ? what : what + L(" (") + email + u')';
}

QString AccountTokens::storedToken(std::optional<QString> &cache, const QString &account)
{
    if (cache)
        return *cache;
    const auto read = keychainRead(account);
    // A failed read is not cached, so the next call asks the store again; an absent token is
    // cached as an empty string and not looked up twice.
    if (!read)
        return {};
    cache = *read;
    return *read;
}

QString AccountTokens::storedAccessToken()
{
    return storedToken(m_access, AccountStore::accessTokenAccount);
}

QString AccountTokens::storedRefreshToken()
{
    return storedToken(m_refresh, AccountStore::refreshTokenAccount);
}

void AccountTokens::setTokens(const QString &access, const QString &refresh, const QString &email)
{
    // Memory is set even for an empty token: a set but empty optional means known to be absent, so
    // later reads do not go back to the store.
    m_access = access;
    keychainWrite(access, AccountStore::accessTokenAccount, keychainLabel(AccountStore::accessTokenAccount, email));
    m_refresh = refresh;
    keychainWrite(refresh, AccountStore::refreshTokenAccount, keychainLabel(AccountStore::refreshTokenAccount, email));
}

bool AccountTokens::readsAtOnce()
{
    return m_access || !m_secrets.readWaits(AccountStore::keychainService, AccountStore::accessTokenAccount);
}

void AccountTokens::readMissing()
{
    if (!m_access) {
        if (const auto read = keychainRead(AccountStore::accessTokenAccount))
            m_access = *read;
    }
    if (!m_refresh) {
        if (const auto read = keychainRead(AccountStore::refreshTokenAccount))
            m_refresh = *read;
    }
}

std::optional<QDateTime> AccountTokens::jwtExpiryDate(const QString &token)
{
    const auto claims = jwtPayload(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(L("exp"));
    double seconds = 0;
    if (exp.isDouble()) {
        seconds = exp.toDouble();
    } else if (exp.isString()) {
        bool ok = false;
        const QString text = exp.toString();
        if (text != text.trimmed())
            return std::nullopt;
        seconds = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(seconds))
        return std::nullopt;
    // exp counts seconds: 1700000000.5 becomes 1700000000500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), QTimeZone::utc());
}

bool AccountTokens::accessTokenNeedsRefresh()
{
    if (!m_store.hasSupabaseConfig())
        return false;
    const auto expiry = jwtExpiryDate(storedAccessToken());
    if (!expiry)
        return true;
    // A token with 60 s left gives 60000 and is due, one with exactly 90 s is not; an expired one
    // gives a negative number and is due.
    return m_d.now().msecsTo(*expiry) < 90'000;
}

QCoro::Task<> AccountTokens::renewIfNeeded(bool force)
{
    if (m_renewal) {
        // The local pointer keeps the waitable alive if forgetRenewal drops m_renewal during the
        // wait. A joining caller takes this outcome whatever its force flag says.
        const QSharedPointer<AccountWaitable> run = m_renewal;
        if (!run->done())
            co_await qCoro(run.data(), &AccountWaitable::finished);
        if (run->error())
            std::rethrow_exception(run->error());
        co_return;
    }
    if (storedRefreshToken().isEmpty())
        co_return;
    if (!force && !accessTokenNeedsRefresh())
        co_return;
    const qint64 generation = m_d.sessionGeneration;
    const QString spent = storedRefreshToken();
    const auto run = QSharedPointer<AccountWaitable>::create();
    m_renewal = run;
    // The renewal is a task of its own: a caller that goes away does not cancel it.
    Tasks::launch(runTokenRefresh(run, spent, generation));
    // A run settled before this point has already emitted finished, and awaiting the signal then
    // would never resume.
    if (!run->done())
        co_await qCoro(run.data(), &AccountWaitable::finished);
    // During the wait forgetRenewal may have cleared the slot and another renewal taken it, so
    // only this run's own entry is removed.
    if (m_renewal == run)
        m_renewal.reset();
    if (run->error())
        std::rethrow_exception(run->error());
}

// Exceptions end here and become the waitable's outcome, which renewIfNeeded rethrows to its
// waiters.
QCoro::Task<> AccountTokens::runTokenRefresh(QSharedPointer<AccountWaitable> run, QString spent, qint64 generation)
{
    try {
        co_await performTokenRefresh(spent, generation);
        run->succeed();
    } catch (...) {
        run->fail(std::current_exception());
    }
}

QCoro::Task<> AccountTokens::performTokenRefresh(QString spent, qint64 generation)
{
    QJsonObject reply;
    try {
        reply = co_await refreshSessionPayload(spent);
    } catch (const NativeAccountError &error) {
        // Only 400 and 401 are taken as the server refusing the token. Other failures, such as a
        // 503, pass through without ending the session, so a later call can try again.
        const bool refused = error.kind() == NativeAccountError::Kind::http
            && (error.status() == 400 || error.status() == 401);
        if (!refused)
            throw;
        // The refusal concerns a token no longer in use, so the present session must not be ended
        // for it; the run then counts as succeeded.
        if (m_d.sessionGeneration != generation || storedRefreshToken() != spent)
            co_return;
        m_d.expireSession();
        throw NativeAccountError::server(expiredText);
    }
    if (m_d.sessionGeneration != generation || storedRefreshToken() != spent)
        co_return;
    if (!m_store.applyAuthPayload(reply, m_d.profile.email, m_d.profile.displayName, true)) {
        m_d.expireSession();
        throw NativeAccountError::server(expiredText);
    }
}

QCoro::Task<QJsonObject> AccountTokens::refreshSessionPayload(QString refreshToken)
{
    if (m_store.hasSupabaseConfig()) {
        QJsonObject body;
        body.insert(L("refresh_token"), refreshToken);
        const QJsonValue value = co_await m_d.requests.requestSupabaseValue(L("/auth/v1/token?grant_type=refresh_token"),
                                                               L("POST"), QJsonValue(body), QString());
        if (!value.isObject())
            throw NativeAccountError::invalidResponse();
        co_return value.toObject();
    }
    QJsonObject body;
    body.insert(L("refreshToken"), refreshToken);
    co_return co_await m_d.requests.requestJSON(L("/api/auth/refresh"), L("POST"), body, QString());
}
