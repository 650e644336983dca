/*
 * Converts sessions and their profiles to and from JSON, and keeps one session either in the
 * secret store or in memory. On the secret store path, save() encodes the session into a single
 * item, and lookup() reads that item and decodes it strictly. load() is the same lookup reduced to
 * its session.
 */
#include "backend/auth/SessionStore.h"

#include "platform/SecretStore.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace {

std::optional<QString> strictText(const QJsonObject &object, const QString &key)
{
    // An absent key yields an undefined value, so a missing key and a wrong type fail alike. An
    // empty string is still text and passes.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QJsonObject AccountProfile::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("displayName"), displayName}};
}

std::optional<AccountProfile> AccountProfile::fromJson(const QJsonObject &object)
{
    const auto id = strictText(object, QStringLiteral("id"));
    const auto email = strictText(object, QStringLiteral("email"));
    const auto displayName = strictText(object, QStringLiteral("displayName"));
    if (!id || !email || !displayName)
        return std::nullopt;
    return AccountProfile{*id, *email, *displayName};
}

QJsonObject StoredSession::toJson() const
{
    return QJsonObject{{QStringLiteral("accessToken"), accessToken},
                       {QStringLiteral("refreshToken"), refreshToken},
                       {QStringLiteral("profile"), profile.toJson()}};
}

QByteArray StoredSession::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<StoredSession> StoredSession::fromJson(const QJsonObject &object)
{
    const auto access = strictText(object, QStringLiteral("accessToken"));
    const auto refresh = strictText(object, QStringLiteral("refreshToken"));
    const QJsonValue profileValue = object.value(QStringLiteral("profile"));
    if (!access || !refresh || !profileValue.isObject())
        return std::nullopt;
    // A profile that lacks one key fails the whole session, so a caller gets tokens and account
    // together or nothing.
    const auto profile = AccountProfile::fromJson(profileValue.toObject());
    if (!profile)
        return std::nullopt;
    return StoredSession{*access, *refresh, *profile};
}

std::optional<StoredSession> StoredSession::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

KeychainSessionStore::KeychainSessionStore(QString service, SecretStore *secrets)
    : m_service(std::move(service))
    , m_secrets(secrets)
{
}

SecretStore &KeychainSessionStore::secrets() const
{
    // A store given to the constructor is not owned here and must outlive this object; a null one
    // selects the shared store at each call.
    return m_secrets ? *m_secrets : SecretStore::shared();
}

KeychainSessionStore::Lookup KeychainSessionStore::lookup()
{
    // The same service and account pair is used by save() and clear(); changing either would leave
    // stored sessions out of reach.
    const SecretLookup found = secrets().read(m_service, account);
    switch (found.status) {
    case SecretLookup::Status::Failed:
        return {Lookup::State::Failed, std::nullopt};
    case SecretLookup::Status::NotFound:
        return {Lookup::State::NoSession, std::nullopt};
    case SecretLookup::Status::Found:
        break;
    }
    // A damaged item reads as no session; the next save replaces it.
    auto session = StoredSession::decode(found.data);
    if (!session)
        return {Lookup::State::NoSession, std::nullopt};
    return {Lookup::State::Session, std::move(session)};
}

std::optional<StoredSession> KeychainSessionStore::load()
{
    // Drops the state, so a failed store and an absent session look the same here. Callers that
    // must tell them apart use lookup().
    return lookup().session;
}

void KeychainSessionStore::save(const StoredSession &session)
{
    // The label only names the item. Lookups go by service and account, so a changed email still
    // replaces the same item.
    const QString label = session.profile.email.isEmpty() ? QStringLiteral("Tovrin session")
                                                          : QStringLiteral("Tovrin session (%1)").arg(session.profile.email);
    secrets().write(m_service, account, session.encoded(), label);
}

void KeychainSessionStore::clear()
{
    secrets().remove(m_service, account);
}

MemorySessionStore::MemorySessionStore(std::optional<StoredSession> session)
    : m_session(std::move(session))
{
}

std::optional<StoredSession> MemorySessionStore::load()
{
    // The lock is held until the returned copy has been made, so a save() on another thread cannot
    // change the session halfway through.
    QMutexLocker lock(&m_lock);
    return m_session;
}

void MemorySessionStore::save(const StoredSession &session)
{
    QMutexLocker lock(&m_lock);
    m_session = session;
}

void MemorySessionStore::clear()
{
    QMutexLocker lock(&m_lock);
    m_session.reset();
}
