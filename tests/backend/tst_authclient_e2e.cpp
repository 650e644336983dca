// Sign-in, renewal, browser sign-in and sign-out against the real tovrin-localbackend.
#include "backend/api/HTTPTransport.h"
#include "backend/auth/SupabaseAuthClient.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "tst_authclient_fakes.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Reduces a task to its AuthError, or to nullopt when it succeeds. The value of a successful task
// is lost, so calls whose result matters go through runTask directly.
template<typename T>
std::optional<AuthError> failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AuthError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// Drives the client over real HTTP against a backend that is started once and shared by all the
// slots, including its accounts and its clock. The session store and the client's clock are set up
// anew before each slot. A slot that changes the server's clock must put it back, because the next
// slots run against the same server.
class TestAuthClientE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    // Member order matters: the transport is built with the address of the network manager and the
    // store with that of the secrets, and members are destroyed in reverse order.
    QNetworkAccessManager network;
    std::unique_ptr<URLSessionTransport> transport;
    MemorySecretStore secrets;
    std::unique_ptr<KeychainSessionStore> store;
    // The client's idea of the time, separate from the server's. Moving only this one provokes an
    // early renewal; moving only the server's provokes a refusal.
    ManualClock clock;

    // Clients made here share one store and one transport, so a second client can find the session
    // the first one saved. The clock is set before the client is handed out, ahead of any expiry
    // check.
    std::unique_ptr<SupabaseAuthClient> makeClient()
    {
        auto client = std::make_unique<SupabaseAuthClient>(backend.baseUrl, backend.anonKey, store.get(), transport.get());
        client->setClock(&clock);
        return client;
    }

    // The refresh grant sent by hand, to see whether the server still honours a token.
    int refreshStatus(const QString &refreshToken)
    {
        // A successful grant would spend the token, as a renewal does, so this is asked only about
        // tokens that should already be dead; both uses expect 400.
        return backend
            .request("POST", "/auth/v1/token?grant_type=refresh_token",
                     QJsonDocument(QJsonObject{{"refresh_token", refreshToken}}).toJson(),
                     {{"apikey", backend.anonKey.toUtf8()}})
            .status;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes QtTest skip the test functions, so none of them runs
        // without a backend.
        QVERIFY(backend.start());
        QVERIFY(!backend.demoPassword.isEmpty());
        transport = std::make_unique<URLSessionTransport>(&network);
    }

    void init()
    {
        store = std::make_unique<KeychainSessionStore>("tovrin.test.e2e", &secrets);
        // The new store sits on the same secrets object as the previous one, so a session left by
        // an earlier slot has to be removed explicitly.
        store->clear();
        // Brings the client's clock back to real time, since signInRenewAndSignOut leaves it
        // almost an hour ahead.
        clock.setNow(QDateTime::currentDateTimeUtc());
    }

    void signInRenewAndSignOut()
    {
        auto client = makeClient();
        QCOMPARE(failureOf(client->signIn(backend.demoEmail, "wrong password")),
                 AuthError::rejected("Wrong email or password."));
        QVERIFY(!store->load());

        // The address goes in with outer spaces and in capitals, and the profile must still come
        // back with the plain demo address.
        const AccountProfile profile = runTask(client->signIn(" " + backend.demoEmail.toUpper() + " ", backend.demoPassword));
        QVERIFY(!profile.id.isEmpty());
        QCOMPARE(profile.email, backend.demoEmail);
        QCOMPARE(profile.displayName, "Demo User");
        // Kept as a copy, so that the tokens can be compared after the renewal has replaced the
        // stored session.
        const StoredSession first = *store->load();
        const auto expiry = SupabaseAuthClient::expiryDate(first.accessToken);
        QVERIFY(expiry);
        // The expiry is read from the token itself and should lie 3600 s ahead. The tolerance of
        // 60 s absorbs the running time and small clock differences.
        QVERIFY(qAbs(clock.now().secsTo(*expiry) - 3600) < 60);

        // Fresh for an hour: no renewal.
        QCOMPARE(runTask(client->currentAccessToken()), first.accessToken);
        QCOMPARE(store->load()->refreshToken, first.refreshToken);

        // Within 90 s of the expiry the token is renewed and the refresh token rotates.
        clock.setNow(expiry->addSecs(-60));
        const QString second = runTask(client->currentAccessToken());
        QVERIFY(second != first.accessToken);
        const StoredSession renewed = *store->load();
        QVERIFY(renewed.refreshToken != first.refreshToken);
        QCOMPARE(renewed.profile.id, profile.id);
        QCOMPARE(refreshStatus(first.refreshToken), 400); // spent

        // The server accepts the renewed token.
        const QJsonObject user = runTask(client->request("/auth/v1/user", "GET", {}, std::nullopt, second));
        QCOMPARE(user.value("id").toString(), profile.id);

        // A session kept in the store is picked up by a new client.
        auto again = makeClient();
        QCOMPARE(again->profile(), client->profile());

        // Sign-out has to take effect in three places: the client's profile, the store and the
        // server's refresh token. The checks below take them in that order.
        runTask(client->signOut());
        QVERIFY(!client->profile());
        QVERIFY(!store->load());
        QCOMPARE(refreshStatus(renewed.refreshToken), 400); // the server ended it too
        QCOMPARE(failureOf(client->currentAccessToken()), AuthError::signedOut());
    }

    // A token the server refuses (expired on the server's clock) is renewed once, on demand.
    void renewalAfterRejection()
    {
        auto client = makeClient();
        runTask(client->signIn(backend.demoEmail, backend.demoPassword));
        const QString old = store->load()->accessToken;
        // Two hours exceed the token's life of 3600 s on the server, while the client's clock
        // stays put. The client can't see the expiry itself and learns of it only from the
        // refusal.
        QVERIFY(backend.control("clock", QJsonObject{{"advanceSeconds", 7200}}).status == 200);
        // A request with an explicit token reports the refusal and does not renew by itself; the
        // renewal is a separate call below.
        const auto refused = failureOf(client->request("/auth/v1/user", "GET", {}, std::nullopt, old));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), AuthError::Case::rejected);

        const QString renewed = runTask(client->refreshAfterRejection(old));
        QVERIFY(renewed != old);
        // The server's clock is still two hours ahead here, which shows that the new token is
        // valid by that clock.
        QCOMPARE(runTask(client->request("/auth/v1/user", "GET", {}, std::nullopt, renewed)).value("email").toString(),
                 backend.demoEmail);
        // Undoes the advance for the slots that follow, as they use the same backend.
        QVERIFY(backend.control("clock", QJsonObject{{"offsetSeconds", 0}}).status == 200);

        // A refresh token revoked behind the client's back ends the session.
        backend.request("POST", "/auth/v1/logout?scope=local", "{}",
                        {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + renewed.toUtf8()}});
        // The logout was sent by hand, so the client still holds its session. The failed renewal
        // must clear both the profile and the store, not just report an error.
        QCOMPARE(failureOf(client->refreshAfterRejection(renewed)), AuthError::sessionExpired());
        QVERIFY(!client->profile());
        QVERIFY(!store->load());
    }

    void browserSignIn()
    {
        auto client = makeClient();
        const auto providers = runTask(client->enabledProviders());
        QVERIFY(providers);
        QCOMPARE(providers->size(), 3);

        // Not started here: ignored.
        const QUrl forged("vantoq.native://auth/callback#access_token=a&refresh_token=b");
        // The address carries both tokens, but no sign-in is pending. It must give an empty result
        // and not an exception, which runTask would rethrow.
        QVERIFY(!runTask(client->completeOAuth(forged)));

        // Besides returning the address, this leaves a sign-in pending, without which the callback
        // would be ignored.
        const auto authorize = client->oauthURL(OAuthProvider::microsoft);
        QVERIFY(authorize);
        QCOMPARE(QUrlQuery(*authorize).queryItemValue("provider"), "azure");
        QCOMPARE(QUrlQuery(*authorize).queryItemValue("scopes"), "email");
        QVERIFY(client->hasPendingOAuth());

        // What the browser would be sent to.
        QNetworkRequest request(*authorize);
        // The test needs the 302 itself and its Location header, so the redirect must not be
        // followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(hangGuardMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        const QUrl callback = QUrl::fromEncoded(reply->rawHeader("Location"));
        reply->deleteLater();
        QCOMPARE(callback.scheme(), "vantoq.native");

        // A look-alike address is ignored even while the sign-in is pending.
        QUrl wrongPath = callback;
        wrongPath.setPath("/elsewhere");
        QVERIFY(!runTask(client->completeOAuth(wrongPath)));
        // A rejected address must not use up the pending sign-in, or the genuine callback below
        // would be ignored.
        QVERIFY(client->hasPendingOAuth());

        const auto profile = runTask(client->completeOAuth(callback));
        QVERIFY(profile);
        QCOMPARE(profile->email, backend.demoEmail);
        QCOMPARE(store->load()->profile, *profile);
        QVERIFY(!client->hasPendingOAuth());
        // One use.
        QVERIFY(!runTask(client->completeOAuth(callback)));
        runTask(client->signOut());
    }

    // The code exchange the account store's browser sign-in relies on: S256, one use.
    void localServicePkceExchange()
    {
        // 9 + 50 = 59 characters, within the 43 to 128 that PKCE allows for a verifier.
        const QString verifier = "verifier-" + QString(50, 'v');
        // S256 means the SHA-256 of the verifier in base64url without padding: 32 bytes become 43
        // characters.
        const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        // The redirect address is percent-encoded so that it stays a single query parameter
        // whatever characters it contains.
        auto authorize = [&](const QString &redirect) {
            return backend.request("GET", "/auth/v1/authorize?provider=google&redirect_to="
                                              + QString::fromLatin1(QUrl::toPercentEncoding(redirect))
                                              + "&code_challenge=" + challenge + "&code_challenge_method=s256");
        };
        // Callbacks go nowhere but to the application or a loopback page.
        QCOMPARE(authorize("https://evil.example/steal").status, 400);

        QNetworkRequest request(backend.url("/auth/v1/authorize?provider=google&redirect_to="
                                            + QString::fromLatin1(QUrl::toPercentEncoding("vantoq.native://auth/callback"))
                                            + "&code_challenge=" + challenge + "&code_challenge_method=s256"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(hangGuardMs));
        const QUrl callback = QUrl::fromEncoded(reply->rawHeader("Location"));
        reply->deleteLater();
        const QString code = QUrlQuery(callback).queryItemValue("code");
        QVERIFY(!code.isEmpty());
        // With a challenge the callback carries a code in its query and no fragment, so no token
        // passes through the address.
        QVERIFY(!callback.hasFragment());

        auto exchange = [&](const QString &codeText, const QString &verifierText) {
            return backend.request("POST", "/auth/v1/token?grant_type=pkce",
                                   QJsonDocument(QJsonObject{{"auth_code", codeText}, {"code_verifier", verifierText}}).toJson(),
                                   {{"apikey", backend.anonKey.toUtf8()}});
        };
        QCOMPARE(exchange(code, "wrong-verifier").status, 400);
        // The failed attempt spent the code.
        QCOMPARE(exchange(code, verifier).status, 400);

        // Sending the same request again yields a fresh code for the same challenge, so the
        // verifier stays valid.
        reply = network.get(request);
        // A spy is tied to one reply, so the second reply needs its own.
        QSignalSpy again(reply, &QNetworkReply::finished);
        QVERIFY(again.wait(hangGuardMs));
        const QString second = QUrlQuery(QUrl::fromEncoded(reply->rawHeader("Location"))).queryItemValue("code");
        reply->deleteLater();
        const auto answer = exchange(second, verifier);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json().value("user").toObject().value("email").toString(), backend.demoEmail);
        QVERIFY(SupabaseAuthClient::expiryDate(answer.json().value("access_token").toString()));
        // A successful exchange spends the code just as the failed one did.
        QCOMPARE(exchange(second, verifier).status, 400);
    }

    void signUpThroughTheService()
    {
        auto client = makeClient();
        const QDateTime now = QDateTime::currentDateTime();
        // The name comes back trimmed and with the inner run of spaces and tab reduced to one
        // space. Birth date and present moment derive from one now, so the age does not depend on
        // when the test runs.
        const SignUpOutcome outcome = runTask(
            client->signUp("new.person@example.com", "long enough", " New \t Person ", now.addYears(-20), now));
        QCOMPARE(outcome.kind, SignUpOutcome::Kind::signedIn);
        QCOMPARE(outcome.profile.displayName, "New Person");
        QCOMPARE(outcome.profile.email, "new.person@example.com");
        runTask(client->signOut());
        // Signing out ends the session but keeps the account, so the same address is now taken.
        QCOMPARE(failureOf(client->signUp("new.person@example.com", "long enough", "", now.addYears(-20), now)),
                 AuthError::rejected("An account with this email already exists. Sign in instead."));
    }
};

QTEST_GUILESS_MAIN(TestAuthClientE2E)
#include "tst_authclient_e2e.moc"
