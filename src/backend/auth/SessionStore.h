#pragma once

#include "backend/auth/AccountProfile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <optional>

class SecretStore;

// Both session tokens with the account they belong to.
struct StoredSession
{
    QString accessToken;
    QString refreshToken;
    AccountProfile profile;

    QJsonObject toJson() const;
    QByteArray encoded() const; // compact JSON
    // Strict: every key present with the right type; unknown keys are ignored.
    static std::optional<StoredSession> fromJson(const QJsonObject &object);
    static std::optional<StoredSession> decode(const QByteArray &json);
    bool operator==(const StoredSession &) const = default;
};

// Where a session is kept. None of the operations fails: a store that cannot be read reads as
// no session, and a failed write leaves the previous item.
// Holds the sign-in tokens only; the list of meetings is NativeSessionStore.
class SessionStore
{
public:
    virtual ~SessionStore() = default;
    virtual std::optional<StoredSession> load() = 0;
    virtual void save(const StoredSession &session) = 0;
    virtual void clear() = 0;
};

// One Secret Service item (service as given, account "session") holding the session's JSON.
class KeychainSessionStore : public SessionStore
{
public:
    // The three answers of a lookup: a session, no session stored (or a damaged item), or a
    // secret store that failed (try again later; do not take it for a signed-out state).
    struct Lookup
    {
        enum class State { Session, NoSession, Failed };
        State state = State::NoSession;
        std::optional<StoredSession> session;
    };

    explicit KeychainSessionStore(QString service, SecretStore *secrets = nullptr);

    Lookup lookup();
    std::optional<StoredSession> load() override;
    void save(const StoredSession &session) override;
    void clear() override;

    static inline const QString account = QStringLiteral("session");

private:
    SecretStore &secrets() const;
    QString m_service;
    SecretStore *m_secrets;
};

// A session held in memory only, safe to use from any thread.
class MemorySessionStore : public SessionStore
{
public:
    explicit MemorySessionStore(std::optional<StoredSession> session = std::nullopt);
    std::optional<StoredSession> load() override;
    void save(const StoredSession &session) override;
    void clear() override;

private:
    QMutex m_lock;
    std::optional<StoredSession> m_session;
};
