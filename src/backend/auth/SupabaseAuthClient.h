#pragma once

#include "backend/auth/AuthError.h"
#include "backend/auth/SessionStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <memory>
#include <optional>

class Clock;
class HTTPTransport;
class SupabaseAuthRefresh;

// The identity providers of the browser sign-in.
enum class OAuthProvider { apple, google, microsoft };

namespace OAuthProviders {
QList<OAuthProvider> allCases();
QString rawValue(OAuthProvider provider); // "apple", "google", "azure"
QString title(OAuthProvider provider);
QString scopes(OAuthProvider provider);
std::optional<OAuthProvider> fromRawValue(const QString &raw);
} // namespace OAuthProviders

inline size_t qHash(OAuthProvider provider, size_t seed = 0) noexcept
{
    return ::qHash(int(provider), seed);
}

// The answer of a sign-up.
struct SignUpOutcome
{
    enum class Kind { signedIn, confirmationRequired };
    Kind kind = Kind::confirmationRequired;
    AccountProfile profile; // signedIn
    QString email;          // confirmationRequired

    static SignUpOutcome signedIn(const AccountProfile &profile) { return {Kind::signedIn, profile, {}}; }
    static SignUpOutcome confirmationRequired(const QString &email) { return {Kind::confirmationRequired, {}, email}; }
    bool operator==(const SignUpOutcome &) const = default;
};

// The core client of the database service's authentication endpoints ("/auth/v1/...") with the
// product backend's sign-up and password reset beside it. It keeps one session, persisted in a
// SessionStore, and hands out access tokens renewed when they expire within 90 seconds; one
// renewal runs at a time and every caller joins it. Lives on one thread; its coroutines
// interleave only at their network waits, and a generation counter voids late results.
//
// Browser sign-in: oauthURL() opens a pending sign-in; completeOAuth() accepts only the
// callback "vantoq.native://auth/callback" while one is pending and ignores anything else.
class SupabaseAuthClient : public QObject
{
    Q_OBJECT
public:
    using QueryItems = QList<QPair<QString, QString>>;

    SupabaseAuthClient(QUrl supabaseURL, QString anonKey, SessionStore *store, HTTPTransport *transport,
                       std::optional<QUrl> backendURL = std::nullopt, QObject *parent = nullptr);
    ~SupabaseAuthClient() override;

    static inline const QString oauthCallbackScheme = QStringLiteral("vantoq.native");
    static QUrl oauthCallbackURL();

    std::optional<AccountProfile> profile() const;
    std::optional<StoredSession> session() const { return m_session; }
    qint64 generation() const { return m_generation; }

    QCoro::Task<AccountProfile> signIn(QString email, QString password);
    QCoro::Task<SignUpOutcome> signUp(QString email, QString password, QString displayName, QDateTime birthDate,
                                      QDateTime now);
    QCoro::Task<QString> currentAccessToken();
    QCoro::Task<QString> refreshAfterRejection(QString refusedToken);
    QCoro::Task<> signOut();
    QCoro::Task<QString> requestPasswordReset(QString email);

    // Browser sign-in.
    std::optional<QUrl> oauthURL(OAuthProvider provider);
    QCoro::Task<std::optional<QSet<OAuthProvider>>> enabledProviders();
    // The profile of the new session, or nothing when the address is not the callback of a
    // pending sign-in (it is then ignored).
    QCoro::Task<std::optional<AccountProfile>> completeOAuth(QUrl callbackURL);
    bool hasPendingOAuth() const { return m_oauthPending; }
    static QHash<QString, QString> oauthValues(const QUrl &url);

    // The wire layer.
    QCoro::Task<QJsonObject> request(QString path, QByteArray method, QueryItems query,
                                     std::optional<QJsonObject> body, std::optional<QString> bearer);
    static QString message(const QJsonObject &reply, int status);
    static std::optional<StoredSession> sessionFrom(const QJsonObject &reply, const QString &fallbackEmail,
                                                    const QString &fallbackName);
    static AccountProfile profileFrom(const QJsonObject &user, const QString &fallbackEmail,
                                      const QString &fallbackName);
    static std::optional<QDateTime> expiryDate(const QString &accessToken);

    // Tests move time.
    void setClock(Clock *clock) { m_clock = clock; }

private:
    QCoro::Task<QJsonObject> backendSignUp(QUrl backendURL, QJsonObject body);
    AccountProfile adopt(const StoredSession &session);
    void endSession();
    QCoro::Task<StoredSession> freshSession(bool force);
    QCoro::Task<StoredSession> performRefresh(StoredSession spending, qint64 generation);
    QDateTime now() const;

    QUrl m_baseURL;
    std::optional<QUrl> m_backendURL;
    QString m_anonKey;
    SessionStore *m_store;
    HTTPTransport *m_transport;
    std::optional<StoredSession> m_session;
    std::shared_ptr<SupabaseAuthRefresh> m_refreshTask;
    qint64 m_generation = 0;
    bool m_oauthPending = false;
    Clock *m_clock = nullptr;
};
