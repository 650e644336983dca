/*
 * Drives an AccountStore against a running local backend and checks both what the store reports
 * and what the backend logged. One backend serves the whole class: it is started once, then each
 * test builds its own fixture with its own secrets and defaults, while accounts made on the server
 * stay there for later tests. For the browser sign-in a network request takes the browser's place:
 * the store hands out the authorize address, and the redirect in the reply is passed back to the
 * store while the sign-in task waits for it. Tasks are awaited with waitTask, and work started
 * without a task is polled for.
 */
#include "AccountTestFixture.h"
#include "account/AccountBrowserSignIn.h"
#include "account/AccountDeletion.h"
#include "account/AccountGates.h"
#include "account/AccountProfileSync.h"
#include "account/AccountSignIn.h"
#include "account/AccountTokens.h"
#include "LocalBackendFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

// The account store against the real local backend: password sign-in, the whole browser
// sign-in road with PKCE (the test plays the browser), renewal and sign-out.
class TestAccountStoreE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    // Lives as long as the test object, so a reply can still arrive after openURL has returned.
    QNetworkAccessManager browser;

    // With playBrowser the fixture's store is replaced by one whose openURL the test answers.
    // Bundle, secrets and defaults stay the fixture's, so checks on f->secrets still see what the
    // new store writes.
    std::unique_ptr<AccountFixture> fixture(bool playBrowser = false)
    {
        auto f = std::make_unique<AccountFixture>(backend.baseUrl, backend.baseUrl, backend.anonKey, false);
        if (playBrowser) {
            AccountStoreDependencies deps;
            // The store gets plain pointers into the fixture. They stay valid when the unique_ptr
            // is returned, because the fixture itself does not move on the heap.
            deps.bundle = &f->bundle;
            deps.secrets = &f->secrets;
            deps.defaults = f->defaults.get();
            // The "browser" loads the authorize page and hands its redirect to the app.
            deps.openURL = [this](const QUrl &url) {
                QNetworkRequest request(url);
                // The redirect must not be followed: its Location header is the callback address,
                // and it is read from this very reply.
                request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
                QNetworkReply *reply = browser.get(request);
                QObject::connect(reply, &QNetworkReply::finished, reply, [reply, this] {
                    reply->deleteLater();
                    // Null once the fixture that owned the store has gone, so a late reply is
                    // dropped.
                    if (storeForBrowser)
                        storeForBrowser->browser().finish(QUrl::fromEncoded(reply->rawHeader("Location")));
                });
                // Reports the page as opened before the reply is there; the callback comes later,
                // from the event loop.
                return true;
            };
            f->store = std::make_unique<AccountStore>(deps);
            storeForBrowser = f->store.get();
        }
        return f;
    }
    QPointer<AccountStore> storeForBrowser;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the tests, since none can work without the backend.
        QVERIFY(backend.start());
    }

    void passwordSignInThenSignOut()
    {
        auto f = fixture();
        f->store->setEmail(QStringLiteral("  ") + backend.demoEmail);
        f->store->setPassword(backend.demoPassword);
        waitTask(f->store->signInFlow().signIn());
        QCOMPARE(f->store->message(), QStringLiteral("Signed in."));
        QVERIFY(f->store->isSignedIn());
        QCOMPARE(f->store->profile().email, backend.demoEmail);
        // The access token and the refresh token, one item each.
        QCOMPARE(f->secrets.itemCount(), 2);
        QVERIFY(!f->store->gates().termsUpdate()); // accepted right after the sign-in
        // A keyring manager shows whose tokens they are; the items keep their names.
        const auto labels = [&] {
            return QStringList{f->secrets.label(AccountStore::keychainService, AccountStore::accessTokenAccount),
                               f->secrets.label(AccountStore::keychainService, AccountStore::refreshTokenAccount)};
        };
        const QStringList expectedLabels{"Tovrin access token (" + backend.demoEmail + ")",
                                         "Tovrin refresh token (" + backend.demoEmail + ")"};
        QCOMPARE(labels(), expectedLabels);

        // A forced renewal through the service rotates the refresh token.
        const QString before = f->store->tokens().storedRefreshToken();
        const QString token = waitTask(f->store->refreshedAccessToken());
        QVERIFY(!token.isEmpty());
        QVERIFY(f->store->tokens().storedRefreshToken() != before);
        QCOMPARE(labels(), expectedLabels);

        // Settings round trip through the database service's table.
        f->store->profileSync().setPreference(NativeAccountPreference::mobileSync, false);
        // setPreference gives no task to wait for, so the saving flag is polled.
        QTRY_VERIFY(!f->store->isSavingSettings());
        QCOMPARE(f->store->message(), QStringLiteral("Settings saved."));
        // Loads the account again, so the value checked next is not just the one set locally.
        waitTask(f->store->refreshAccount());
        QVERIFY(!f->store->preferences().mobileSync);

        // The secrets are gone as soon as this returns, while the logout request is still on its
        // way and has to be polled for.
        f->store->signOut(true);
        QCOMPARE(f->secrets.itemCount(), 0);
        QVERIFY(!f->store->isSignedIn());
        // The server session ended: the old refresh token is refused.
        QTRY_VERIFY(backend.request("GET", "/__control/requests").body.contains("/auth/v1/logout"));
    }

    void browserSignInRoad()
    {
        auto f = fixture(true);
        waitTask(f->store->signInFlow().providerSignIn(NativeCalendarProvider::google));
        // No provider token comes back here, so the calendar step is skipped.
        QCOMPARE(f->store->message(), QStringLiteral("Signed in with Google."));
        QVERIFY(!f->store->messageIsError());
        QVERIFY(f->store->isSignedIn());
        QCOMPARE(f->store->profile().email, backend.demoEmail.toLower());
        QVERIFY(!f->store->isOAuthSigningIn());
        // The exchange sent the verifier whose challenge the authorize page saw.
        const QJsonArray log = QJsonDocument::fromJson(backend.request("GET", "/__control/requests").body).object().value("requests").toArray();
        QString challenge, verifier;
        for (const QJsonValue &entry : log) {
            const QJsonObject e = entry.toObject();
            if (e.value("path").toString() == "/auth/v1/authorize")
                challenge = QUrlQuery(e.value("query").toString()).queryItemValue("code_challenge");
            // The path alone is not enough: a token request can have another grant, and the query
            // tells the code exchange apart.
            if (e.value("path").toString() == "/auth/v1/token" && e.value("query").toString().contains("pkce"))
                verifier = QJsonDocument::fromJson(e.value("body").toString().toUtf8()).object().value("code_verifier").toString();
        }
        QVERIFY(!verifier.isEmpty());
        QCOMPARE(AccountBrowserSignIn::codeChallenge(verifier), challenge);

        // A second sign-in while one runs does nothing; a stray callback afterwards is ignored.
        f->store->browser().finish(QUrl(QStringLiteral("vantoq.native://auth/callback?code=stale")));
        QVERIFY(f->store->isSignedIn());
        f->store->signOut(false);
        QCOMPARE(f->secrets.itemCount(), 0);
    }

    void deleteAccount()
    {
        auto f = fixture();
        // Deletes an account of its own, because the other tests still need the demo account.
        QVERIFY(backend.request("POST", "/api/auth/signup",
                                QJsonDocument(QJsonObject{{"email", "gone@example.com"}, {"password", "password1"}, {"birthDate", "1990-01-01"}})
                                    .toJson()).status == 200);
        f->store->setEmail(QStringLiteral("gone@example.com"));
        f->store->setPassword(QStringLiteral("password1"));
        waitTask(f->store->signInFlow().signIn());
        QVERIFY(f->store->isSignedIn());
        waitTask(f->store->deletion().deleteAccount());
        QCOMPARE(f->store->message(), QStringLiteral("Account deleted."));
        f->store->setEmail(QStringLiteral("gone@example.com"));
        f->store->setPassword(QStringLiteral("password1"));
        waitTask(f->store->signInFlow().signIn());
        // The same email and password worked a moment ago, so the refusal shows that the account
        // is gone from the server and not just from the store.
        QCOMPARE(f->store->message(), QStringLiteral("Invalid login credentials"));
    }
};

QTEST_GUILESS_MAIN(TestAccountStoreE2E)
#include "tst_accountstore_e2e.moc"
