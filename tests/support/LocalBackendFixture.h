#pragma once

// The end-to-end tests' one way to a running server: starts the real tovrin-localbackend on a
// free port with its demo accounts and workspace (it answers once start() returns true), points
// the bundle keys at it, and hands out signed-in users: tokens for a FakeAccount, or for a real
// account store to adopt. Stops the process and puts the bundle keys back as they were when it
// goes. (A test of the server itself that wants it empty uses LocalBackendProcess.)
//
//   LocalBackendFixture backend;                                   // the backend alone
//   LocalBackendFixture backend{LocalBackendOptions().database()}; // the database service too
//   QVERIFY(backend.start());
//   backend.signIn(account);                                       // the demo account
//   const LocalBackendUser sam = backend.user("sam@example.com");

#include "BundleKeys.h"
#include "LocalBackendProcess.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <optional>

class FakeAccount;

// Who a direct sign-in made: the tokens and profile a sign-in leaves.
struct LocalBackendUser
{
    QString accessToken;
    QString refreshToken;
    QString id;
    QString email;
    bool isValid() const { return !accessToken.isEmpty() && !id.isEmpty(); }
};

// What a fixture sets up beyond its default (the backend's address as the only bundle key), as a
// chain: LocalBackendOptions().database().variable(name, value).
struct LocalBackendOptions
{
    // The database service too (TovrinSupabaseURL and its anon key), at path under the backend's
    // address (the address itself when empty).
    LocalBackendOptions &database(const QString &path = {})
    {
        databasePath = path;
        return *this;
    }
    // A variable for the backend process alone (its TOVRIN_LOCALBACKEND_* knobs).
    LocalBackendOptions &variable(const QString &name, const QString &value)
    {
        processEnvironment.insert(name, value);
        return *this;
    }
    // The keys read as the application reads them: this bundle file, this process's environment,
    // and the fixture's keys on top.
    LocalBackendOptions &bundle(const QString &file)
    {
        bundleFile = file;
        systemEnvironment = true;
        return *this;
    }

    std::optional<QString> databasePath;
    QMap<QString, QString> processEnvironment;
    QString bundleFile = QStringLiteral("/nonexistent/bundle.ini");
    bool systemEnvironment = false;
};

class LocalBackendFixture : public LocalBackendProcess
{
public:
    explicit LocalBackendFixture(LocalBackendOptions options = {});
    ~LocalBackendFixture();

    // Starts the process, waits for it to listen, then points the bundle keys at it. False (with
    // the process's output in the test log) when it did not start.
    bool start();

    // Adds a bundle key, e.g. an address under the backend: setBundleKey(key, url("/site")).
    void setBundleKey(const QString &key, const QString &value);
    void setBundleKey(const QString &key, const QUrl &value) { setBundleKey(key, value.toString()); }

    // Signs in directly as e-mail (the demo account when empty); an invalid user on failure.
    LocalBackendUser user(const QString &email = {});
    // A new account for e-mail, signed up as the app does (a password and a birth date), then
    // signed in directly; an invalid user when the sign-up was refused.
    LocalBackendUser signUp(const QString &email);
    // As user() and signUp(), and the account switched to that user, as a sign-in does.
    LocalBackendUser signIn(FakeAccount &account, const QString &email = {});
    LocalBackendUser signUp(FakeAccount &account, const QString &email);
    static void signIn(FakeAccount &account, const LocalBackendUser &user);

private:
    LocalBackendOptions m_options;
    // The keys pointed at the process; the ones before start() come back when the fixture goes.
    std::optional<BundleKeys> m_bundle;
};
