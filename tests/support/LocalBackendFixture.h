#pragma once

// The end-to-end tests' one way to a running server: starts the real tovrin-localbackend on a
// free port (it answers once start() returns true), points the bundle keys at it, and hands out
// signed-in users: tokens for a FakeAccount, or for a real account store to adopt. Stops the
// process and puts the bundle keys back as they were when it goes.
//
//   LocalBackendFixture backend;                     // demo data seeded
//   LocalBackendFixture backend{{.database = ""}};   // the database service at its root too
//   QVERIFY(backend.start());
//   backend.signIn(account);                         // the demo account
//   const LocalBackendUser sam = backend.user("sam@example.com");

#include "localbackend/LocalBackendProcess.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <optional>

class BundleInfo;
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

class LocalBackendFixture : public LocalBackendProcess
{
public:
    struct Options
    {
        // The demo account and its workspace.
        bool seedDemo = true;
        // Also point the database service (TovrinSupabaseURL and its anon key) at the backend,
        // at this path under its address ("" for the address itself). Unset: backend only.
        std::optional<QString> database;
        // Variables for the backend process alone (its TOVRIN_LOCALBACKEND_* knobs).
        QMap<QString, QString> processEnvironment;
        // The bundle file read beneath the keys; none by default.
        QString bundleFile = QStringLiteral("/nonexistent/bundle.ini");
        // The keys start from this process's environment rather than from nothing.
        bool systemEnvironment = false;
    };

    LocalBackendFixture() : LocalBackendFixture(Options{}) {}
    explicit LocalBackendFixture(Options options);
    ~LocalBackendFixture();

    // Starts the process, waits for it to listen, then points the bundle keys at it. False (with
    // the process's output in the test log) when it did not start.
    bool start();

    // Adds a bundle key, e.g. an address under the backend: setBundleKey(key, url("/site")).
    void setBundleKey(const QString &key, const QString &value);
    void setBundleKey(const QString &key, const QUrl &value) { setBundleKey(key, value.toString()); }

    // Signs in directly as e-mail (the demo account when empty); an invalid user on failure.
    LocalBackendUser user(const QString &email = {});
    // A new account for e-mail (signed up as the app does, with a password and a birth date),
    // then signed in directly; an invalid user when the sign-up was refused.
    LocalBackendUser signUp(const QString &email);
    // The same as user(), and the account switched to that user, as a sign-in does.
    LocalBackendUser signIn(FakeAccount &account, const QString &email = {});

private:
    void applyBundle();

    Options m_options;
    QProcessEnvironment m_keys;
    // The keys as they were before start(), put back when the fixture goes.
    std::unique_ptr<BundleInfo> m_before;
};
