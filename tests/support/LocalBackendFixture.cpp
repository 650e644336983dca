/*
 * Runs a local backend process for tests and connects the app's configuration and a fake account
 * to it. start() launches the process, then builds the bundle override that points at its base
 * URL. The user helpers go over the running backend's sign-in and sign-up, so they need a
 * successful start() first, and the FakeAccount overloads pass the resulting id, token and email
 * on to the account.
 */
#include "LocalBackendFixture.h"

#include "FakeAccount.h"

#include <QDebug>

LocalBackendFixture::LocalBackendFixture(LocalBackendOptions options)
    : LocalBackendProcess(QString(), true)
    , m_options(std::move(options))
{
}

LocalBackendFixture::~LocalBackendFixture()
{
    stop();
}

bool LocalBackendFixture::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inserted after the inherited variables, so an option with the same name wins.
    for (auto it = m_options.processEnvironment.cbegin(); it != m_options.processEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    setProcessEnvironment(environment);
    if (!LocalBackendProcess::start()) {
        qWarning().noquote() << "the local backend did not start:\n" << output().join(QLatin1Char('\n'));
        return false;
    }
    QProcessEnvironment keys = m_options.systemEnvironment ? QProcessEnvironment::systemEnvironment() : QProcessEnvironment();
    keys.insert(QStringLiteral("TovrinBackendURL"), baseUrl.toString());
    if (m_options.databasePath) {
        keys.insert(QStringLiteral("TovrinSupabaseURL"), baseUrl.toString() + *m_options.databasePath);
        keys.insert(QStringLiteral("TovrinSupabaseAnonKey"), anonKey);
    }
    m_bundle.emplace(m_options.bundleFile, keys);
    return true;
}

void LocalBackendFixture::setBundleKey(const QString &key, const QString &value)
{
    // Works without start(), but a later start() replaces this bundle object, so set extra keys
    // after it.
    if (!m_bundle)
        m_bundle.emplace(m_options.bundleFile, QProcessEnvironment());
    m_bundle->set(key, value);
}

LocalBackendUser LocalBackendFixture::user(const QString &email)
{
    const QJsonObject reply = signInDirectly(email);
    const QJsonObject profile = reply.value(QStringLiteral("user")).toObject();
    LocalBackendUser user;
    user.accessToken = reply.value(QStringLiteral("access_token")).toString();
    user.refreshToken = reply.value(QStringLiteral("refresh_token")).toString();
    user.id = profile.value(QStringLiteral("id")).toString();
    user.email = profile.value(QStringLiteral("email")).toString();
    // Falls back to the requested address, or to demoEmail when none was requested.
    if (user.email.isEmpty())
        user.email = email.isEmpty() ? demoEmail : email;
    return user;
}

LocalBackendUser LocalBackendFixture::signUp(const QString &email)
{
    const QJsonObject form{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), QStringLiteral("password1")},
                           {QStringLiteral("birthDate"), QStringLiteral("1990-01-01")}};
    // Any status but 200 yields a default-constructed user, without trying to sign in.
    if (request("POST", QStringLiteral("/api/auth/signup"), QJsonDocument(form).toJson()).status != 200)
        return {};
    return user(email);
}

LocalBackendUser LocalBackendFixture::signUp(FakeAccount &account, const QString &email)
{
    const LocalBackendUser who = signUp(email);
    signIn(account, who);
    return who;
}

LocalBackendUser LocalBackendFixture::signIn(FakeAccount &account, const QString &email)
{
    const LocalBackendUser who = user(email);
    signIn(account, who);
    return who;
}

void LocalBackendFixture::signIn(FakeAccount &account, const LocalBackendUser &user)
{
    account.signIn(user.id, user.accessToken, user.email);
}
