/*
 * Exercises the account store and its parts (requests, tokens, browser sign-in, password sign-up
 * and sign-in, profile sync, gates, deletion) with Qt Test. Tests that need replies script a
 * FakeServer by method and path, build an AccountFixture on its base URL, run a coroutine to its
 * end with waitTask, and then compare store state, secrets, defaults and the recorded requests. A
 * fixture given one URL talks to the backend alone; a second URL and a key add the database
 * service, which changes where renewals go and whether a token can be due. Times that matter are
 * read against the fixture's manual clock, and delayed replies create the overlaps that the
 * renewal, save and sign-out tests depend on.
 */
#include "AccountTestFixture.h"
#include "account/AccountBrowserSignIn.h"
#include "account/AccountDeletion.h"
#include "account/AccountGates.h"
#include "account/AccountProfileSync.h"
#include "account/AccountRequests.h"
#include "account/AccountSignIn.h"
#include "account/AccountTokens.h"
#include "support/FakeServer.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeCaptureError.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {
// Flattens a thrown error into two strings, so that a data table can state the expected result as
// plain text.
struct Outcome
{
    QString error; // "" when it succeeded; else "http 401", "server", "json", ...
    // The sentence a user would read. Stays empty on success and for JSON errors, so a "json" row
    // expects "" here.
    QString text;
};

// Runs the task to its end and drops the JSON it returns. The two native error types become an
// Outcome; another exception type passes through to the caller.
Outcome outcomeOf(QCoro::Task<QJsonObject> task)
{
    try {
        // QCoro tasks can be moved but not copied, so the parameter has to be handed on with
        // std::move.
        waitTask(std::move(task));
        return {};
    } catch (const NativeAccountError &e) {
        // The status goes into the string for the http kind alone: a 401 gives "http 401", while a
        // server error gives plain "server".
        const QString kind = e.kind() == NativeAccountError::Kind::http ? QStringLiteral("http %1").arg(e.status())
                           : e.kind() == NativeAccountError::Kind::server ? QStringLiteral("server")
                                                                         : QStringLiteral("other");
        return {kind, TovrinNativeCaptureAPI::sentenceFor(e)};
    } catch (const NativeJSONError &e) {
        return {QStringLiteral("json"), {}};
    }
}
} // namespace

// Private slots are the tests. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row. Every test builds its own fixture, so nothing carries over
// between tests or rows.
class TestAccountStore : public QObject
{
    Q_OBJECT

private slots:
    // Rows pair a reply with the error and sentence it must produce. The text is looked for in the
    // order error_description, msg, message, error, and "Request failed with N." is the fallback
    // when none of them gives a usable string.
    void requestLayer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        // The password path has its own sentences for 429 and 502, so the same replies are tried
        // on an ordinary path too.
        const QString pw = QStringLiteral("/api/auth/password");
        const QString other = QStringLiteral("/api/user-profile");
        // An empty body on a 2xx status counts as success and must not be reported as broken JSON.
        QTest::newRow("204 empty") << other << 204 << QByteArray() << "" << "";
        QTest::newRow("401 empty") << other << 401 << QByteArray() << "http 401" << "Request failed with 401.";
        QTest::newRow("403 empty") << other << 403 << QByteArray() << "http 403" << "Request failed with 403.";
        QTest::newRow("description first") << other << 400 << QByteArray(R"({"error":"e","error_description":"d"})") << "http 400" << "d";
        // An empty error_description is skipped rather than shown, so the lookup moves on to msg
        // and gives "m".
        QTest::newRow("msg next") << other << 400 << QByteArray(R"({"error_description":"","msg":"m","error":"e"})") << "http 400" << "m";
        QTest::newRow("message before error") << other << 400 << QByteArray(R"({"message":"x","error":"e"})") << "http 400" << "x";
        // error may be an object instead of a string; its inner message is then the text.
        QTest::newRow("error object") << other << 422 << QByteArray(R"({"error":{"message":"inner"}})") << "http 422" << "inner";
        QTest::newRow("error null") << other << 418 << QByteArray(R"({"error":null})") << "http 418" << "Request failed with 418.";
        // On an ordinary path an unreadable body wins over the status: the result is a JSON error
        // and the 502 is not reported.
        QTest::newRow("html 502") << other << 502 << QByteArray("<html>bad</html>") << "json" << "";
        // On the password path the same HTML reply keeps its status and gets a fixed sentence, so
        // a proxy's error page does not surface as a JSON error.
        QTest::newRow("password html 502") << pw << 502 << QByteArray("<html>bad</html>") << "http 502"
                                           << "Sign-in is temporarily unavailable. Please try again shortly.";
        // A 401 on the password path still shows the server's own words; the fixed sentences do
        // not replace them.
        QTest::newRow("password 401 server text") << pw << 401 << QByteArray(R"({"error":"Invalid login"})") << "http 401" << "Invalid login";
        QTest::newRow("429 elsewhere") << other << 429 << QByteArray() << "http 429" << "Request failed with 429.";
        QTest::newRow("password 429") << pw << 429 << QByteArray() << "http 429"
                                      << "Too many sign-in attempts. Please wait a moment before trying again.";
    }
    // The token argument is empty and the body is an empty object, so the scripted reply alone
    // decides the outcome.
    void requestLayer()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, text);
        FakeServer server;
        server.on("*", path, FakeReply::withStatus(status, body, "application/json"));
        AccountFixture f(server.baseUrl());
        const Outcome o = outcomeOf(f.store->requests().requestJSON(path, QStringLiteral("POST"), QJsonObject(), QString()));
        QCOMPARE(o.error, error);
        QCOMPARE(o.text, text);
        // Only a refused password sign-in moves the gate.
        QCOMPARE(f.store->requests().passwordSignInRetryAt().has_value(), path.endsWith(QLatin1String("password")) && status == 429);
    }

    // The wait is held between 10 and 3600 seconds, and a header that is missing or not a number
    // gives the lower limit of 10.
    void retryAfter_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("seconds");
        QTest::newRow("120") << QByteArray("120") << 120;
        QTest::newRow("raised to 10") << QByteArray("5") << 10;
        QTest::newRow("capped at 3600") << QByteArray("86400") << 3600;
        // Fractions are cut, not rounded: 12.5 becomes 12.
        QTest::newRow("fraction") << QByteArray("12.5") << 12;
        // The value is read as a floating-point number, so 1e2 means 100 rather than failing or
        // stopping at 1.
        QTest::newRow("exponent") << QByteArray("1e2") << 100;
        QTest::newRow("missing") << QByteArray() << 10;
        // The date form of the header is not turned into a wait; it counts as unreadable and gives
        // 10.
        QTest::newRow("http date") << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << 10;
        // Blanks around a header value are not part of it: HTTP strips them before the reader sees it.
        QTest::newRow("leading blank") << QByteArray(" 30") << 30;
    }
    void retryAfter()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, seconds);
        FakeServer server;
        FakeReply reply = FakeReply::withStatus(429);
        // An empty value in the table means that no header is sent at all, which is different from
        // sending an empty one.
        if (!header.isEmpty())
            reply.header("Retry-After", header);
        server.on("POST", "/api/auth/password", reply);
        AccountFixture f(server.baseUrl());
        // The 429 makes the request throw. outcomeOf catches that, and its result is dropped
        // because the stored retry time is what matters here.
        outcomeOf(f.store->requests().requestJSON(QStringLiteral("/api/auth/password"), QStringLiteral("POST"), QJsonObject(), QString()));
        // Has to come before the dereference below: QVERIFY leaves the test when the optional is
        // empty.
        QVERIFY(f.store->requests().passwordSignInRetryAt());
        // Measured from the manual clock, so the difference is an exact number of seconds: a
        // header of 5 must give 10.
        QCOMPARE(f.manualClock.now().secsTo(*f.store->requests().passwordSignInRetryAt()), seconds);
    }

    // Checks which headers the two kinds of request carry when no access token is passed, and
    // which JSON shapes they accept as a reply.
    void requestHeaders()
    {
        FakeServer server;
        server.on("GET", "/api/x", FakeReply::json(QJsonObject()));
        server.on("POST", "/rest/v1/t", FakeReply::json(QJsonArray{}));
        AccountFixture f(server.baseUrl(), server.baseUrl(), QStringLiteral("anon"));
        waitTask(f.store->requests().requestJSON(QStringLiteral("/api/x"), QStringLiteral("GET"), std::nullopt, QString()));
        // With an empty token a backend call leaves the Authorization header out instead of
        // sending an empty bearer.
        QVERIFY(!server.lastRequest().hasHeader("Authorization"));
        QCOMPARE(server.lastRequest().header("Accept"), QByteArray("application/json"));
        // The caller asks for text/plain on purpose: the checks below show that the request
        // layer's own JSON content type replaces it.
        const QJsonValue rows = waitTask(f.store->requests().requestSupabaseValue(
            QStringLiteral("/rest/v1/t"), QStringLiteral("POST"), QJsonValue(QJsonArray{1}), QString(),
            {{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}}));
        QVERIFY(rows.isArray()); // an array is handed back as it came
        // Kept as a copy, so the header checks below all look at this one request.
        const RecordedRequest r = server.lastRequest();
        QCOMPARE(r.header("apikey"), QByteArray("anon"));
        // With no user token the database service still gets a bearer, which is the same key as in
        // apikey.
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer anon"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // An array reply to a backend call is refused.
        server.on("GET", "/api/x", FakeReply::json(QJsonArray{}));
        QCOMPARE(outcomeOf(f.store->requests().requestJSON(QStringLiteral("/api/x"), QStringLiteral("GET"), std::nullopt, QString())).text,
                 QStringLiteral("Tovrin sent an unexpected reply. Try again."));
    }

    // A token is due when fewer than 90 seconds remain: 60 ahead is due, while 90 and 120 are not.
    // A token whose expiry cannot be read counts as due, so it gets renewed rather than trusted.
    void tokenExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("due");
        // Has to equal the time on the fixture's clock, otherwise the 90-second row no longer sits
        // exactly on the limit.
        const qint64 now = 1'800'000'000;
        QTest::newRow("120 s ahead") << jwtExpiringAt(double(now + 120)) << false;
        QTest::newRow("60 s ahead") << jwtExpiringAt(double(now + 60)) << true;
        QTest::newRow("exactly 90 s") << jwtExpiringAt(double(now + 90)) << false;
        QTest::newRow("expired") << jwtExpiringAt(double(now - 1)) << true;
        // The exp claim may arrive as a string of digits; it is read like a number, and 600
        // seconds ahead is not due.
        QTest::newRow("exp as digits") << jwtExpiringAt(QString::number(now + 600)) << false;
        QTest::newRow("no dot") << QStringLiteral("opaque") << true;
        QTest::newRow("payload not JSON") << QStringLiteral("a.bm9wZQ.c") << true;
    }
    void tokenExpiry()
    {
        QFETCH(QString, token);
        QFETCH(bool, due);
        // accessTokenNeedsRefresh answers at once from the token already held, so no server is
        // started for this test.
        AccountFixture f(QUrl(QStringLiteral("http://127.0.0.1:9")), QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("k"));
        f.signIn(token, QStringLiteral("r"));
        QCOMPARE(f.store->tokens().accessTokenNeedsRefresh(), due);
        // Without the database service a token is never due.
        AccountFixture plain(QUrl(QStringLiteral("http://127.0.0.1:9")));
        // Goes through the same rows, so even expired and unreadable tokens must come out as not
        // due on a store without that service.
        plain.signIn(token, QStringLiteral("r"));
        QVERIFY(!plain.store->tokens().accessTokenNeedsRefresh());
    }

    // Five callers with a due token share one renewal and all get the new token.
    void concurrentCallersShareOneRenewal()
    {
        FakeServer server;
        // One hour past 1'800'000'000, the time the expiry rows count from, so the new token is
        // not due itself.
        const QString fresh = jwtExpiringAt(double(1'800'003'600));
        // The 200 ms delay keeps the renewal open while the other callers arrive; an instant reply
        // might finish before they could join it.
        server.on("POST", "/auth/v1/token",
                  FakeReply::json(QJsonObject{{"access_token", fresh}, {"refresh_token", "r2"}}).after(200ms));
        AccountFixture f(server.baseUrl(), server.baseUrl(), QStringLiteral("anon"));
        // Thirty seconds remain, which is under the 90-second limit, so currentAccessToken has to
        // renew.
        f.signIn(jwtExpiringAt(double(1'800'000'030)), QStringLiteral("r1"));
        const int version = f.store->authStateVersion();

        QList<QString> tokens;
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame.
        // caller and all are named variables here so that they outlive the tasks they start.
        auto caller = [&]() -> QCoro::Task<> { tokens << co_await f.store->currentAccessToken(); };
        auto all = [&]() -> QCoro::Task<> {
            // QCoro tasks start running when they are created. All four callers are therefore
            // already waiting before the first co_await below, which is what makes them
            // concurrent.
            auto a = caller(), b = caller(), c = caller(), d = caller();
            auto forced = [&]() -> QCoro::Task<> { tokens << co_await f.store->refreshedAccessToken(); };
            auto e = forced(); // a forced call joins the running renewal
            // Awaiting every task here keeps forced, a local of this coroutine, alive until the
            // task it started has finished.
            co_await a; co_await b; co_await c; co_await d; co_await e;
        };
        waitTask(all());
        QCOMPARE(server.requestsTo("POST", "/auth/v1/token").size(), 1);
        // The one request must carry the old refresh token; r2 exists only once the reply is in.
        QCOMPARE(server.lastRequest().json().object().value("refresh_token").toString(), QStringLiteral("r1"));
        QCOMPARE(tokens, QList<QString>(5, fresh));
        // The reply also replaces the refresh token. Both the token holder and the secret store
        // must have r2, or the next renewal would send the used r1.
        QCOMPARE(f.store->tokens().storedRefreshToken(), QStringLiteral("r2"));
        QCOMPARE(f.secrets.read(AccountStore::keychainService, AccountStore::refreshTokenAccount).data, QByteArray("r2"));
        QCOMPARE(f.store->authStateVersion(), version); // a renewal is not a new sign-in
    }

    // A 400 with invalid_grant is final: the caller gets the exception, and the store also signs
    // out and erases both tokens.
    void renewalRefusedSignsOut()
    {
        FakeServer server;
        server.on("POST", "/auth/v1/token", FakeReply::json(QJsonObject{{"error", "invalid_grant"}}, 400));
        AccountFixture f(server.baseUrl(), server.baseUrl(), QStringLiteral("anon"));
        // Ten seconds remain, so asking for the current token triggers the renewal that gets
        // refused.
        f.signIn(jwtExpiringAt(double(1'800'000'010)), QStringLiteral("r1"));
        QVERIFY_THROWS_EXCEPTION(NativeAccountError, waitTask(f.store->currentAccessToken()));
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(f.store->message(), QStringLiteral("Your session expired. Sign in again."));
        // An expired session is reported as a notice rather than an error, and the email stays
        // filled in for the next sign-in.
        QVERIFY(!f.store->messageIsError());
        QCOMPARE(f.store->email(), QStringLiteral("ann@example.com"));
        QCOMPARE(f.secrets.itemCount(), 0);
    }

    // A 503 says nothing about the session, so the caller sees the error but the user stays signed
    // in with the old token, in contrast to the invalid_grant case above.
    void renewalBusyKeepsTokens()
    {
        FakeServer server;
        server.on("POST", "/api/auth/refresh", FakeReply::withStatus(503));
        // With the backend URL alone, renewals go to /api/auth/refresh instead of the database
        // service's /auth/v1/token.
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a1"), QStringLiteral("r1"));
        // refreshedAccessToken renews whether or not the token is due, so a token like a1, which
        // has no readable expiry, still causes a request.
        QVERIFY_THROWS_EXCEPTION(NativeAccountError, waitTask(f.store->refreshedAccessToken()));
        QVERIFY(f.store->isSignedIn());
        QCOMPARE(f.store->storedAccessToken(), QStringLiteral("a1"));
        // Without the database service the current token is handed out as it is.
        QCOMPARE(waitTask(f.store->currentAccessToken()), QStringLiteral("a1"));
        // The one request is the failed renewal; currentAccessToken above must not have sent a
        // second one.
        QCOMPARE(server.requests().size(), 1);
    }

    // A renewal that ends after the user signed out stores nothing.
    void lateRenewalAfterSignOutIsDropped()
    {
        FakeServer server;
        server.on("POST", "/api/auth/refresh",
                  FakeReply::json(QJsonObject{{"access_token", "a2"}, {"refresh_token", "r2"}}).after(200ms));
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a1"), QStringLiteral("r1"));
        auto run = [&]() -> QCoro::Task<> {
            // The task starts at once, so the request is already under way when signOut runs on
            // the next line; the 200 ms delay keeps the reply out until afterwards.
            auto renewal = f.store->refreshedAccessToken();
            f.store->signOut(false);
            // Nothing here catches, so the dropped renewal has to end without an exception as well
            // as without storing a2 or r2.
            co_await renewal;
        };
        waitTask(run());
        QCOMPARE(f.store->storedAccessToken(), QString());
        QCOMPARE(f.secrets.itemCount(), 0);
    }

    void pkce()
    {
        // A known verifier and challenge pair from the PKCE standard (RFC 7636), which pins the
        // exact transformation: SHA-256, then base64url without padding.
        QCOMPARE(AccountBrowserSignIn::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        // The service URL has a path of its own. The check on google->path() shows that it is
        // replaced by /auth/v1/authorize, not extended.
        AccountFixture f(QUrl(QStringLiteral("http://127.0.0.1:9")), QUrl(QStringLiteral("http://127.0.0.1:9/base/path")),
                         QStringLiteral("k"));
        const auto google = f.store->oauthURL("google", NativeCalendarProviders::scopes(NativeCalendarProvider::google), true);
        QVERIFY(google);
        QCOMPARE(google->path(), QStringLiteral("/auth/v1/authorize"));
        // Building the URL also stores the verifier in the browser part, where it is needed later
        // to redeem the code that comes back.
        const QString verifier = f.store->browser().codeVerifier();
        // 32 bytes in unpadded base64url take 43 characters, which is also the shortest verifier
        // PKCE allows.
        QCOMPARE(verifier.size(), 43);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(verifier).hasMatch());
        const QUrlQuery q(*google);
        QStringList names;
        for (const auto &item : q.queryItems(QUrl::FullyDecoded))
            names << item.first;
        // QUrlQuery keeps the order of its items, so this compares the order of the parameters as
        // well as their names.
        QCOMPARE(names, (QStringList{"provider", "redirect_to", "code_challenge", "code_challenge_method", "scopes", "prompt", "access_type"}));
        QCOMPARE(q.queryItemValue("redirect_to", QUrl::FullyDecoded), QStringLiteral("vantoq.native://auth/callback"));
        // Ties the URL to the stored verifier: if the two came from different attempts, the code
        // exchange would fail.
        QCOMPARE(q.queryItemValue("code_challenge"), AccountBrowserSignIn::codeChallenge(verifier));
        QCOMPARE(q.queryItemValue("code_challenge_method"), QStringLiteral("s256"));

        const auto outlook = f.store->oauthURL("azure", NativeCalendarProviders::scopes(NativeCalendarProvider::outlook), true);
        QCOMPARE(QUrlQuery(*outlook).queryItemValue("scopes", QUrl::FullyDecoded),
                 QStringLiteral("openid email profile offline_access User.Read Calendars.Read"));
        // access_type is a parameter for Google and must not be sent to the other provider.
        QVERIFY(!QUrlQuery(*outlook).hasQueryItem("access_type"));
        // Another call makes a new verifier and replaces the held one, so just the most recently
        // built URL matches it.
        QVERIFY(f.store->browser().codeVerifier() != verifier);
        // With no scopes and no prompt four items remain: provider, redirect_to, code_challenge
        // and code_challenge_method.
        QCOMPARE(QUrlQuery(*f.store->oauthURL("apple", {}, false)).queryItems().size(), 4);
    }

    void callbackValues()
    {
        // Providers may answer in the query or in the fragment. Both are read, and the fragment
        // wins for a repeated name: code is "f", not "q".
        auto values = AccountBrowserSignIn::values(QUrl(QStringLiteral("vantoq.native://auth/callback?code=q&x#code=f")));
        QCOMPARE(values.value("code"), QStringLiteral("f"));
        QCOMPARE(values.value("x"), QString());
        // A name without "=" is kept with an empty value, so contains has to be asked to tell it
        // from a missing one.
        QVERIFY(values.contains("x"));
        values = AccountBrowserSignIn::values(QUrl(QStringLiteral("vantoq.native://auth/callback?error=access_denied&error_description=The+user+refused")));
        // A plus sign stays as it is at this level; browserWait shows it becoming a space once the
        // text is put into a sentence.
        QCOMPARE(values.value("error_description"), QStringLiteral("The+user+refused"));
    }

    // The browser wait: provider errors, a stray callback, cancel, and the time-out.
    void browserWait()
    {
        AccountFixture f(QUrl(QStringLiteral("http://127.0.0.1:9")), QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("k"));
        QString failure;
        // Runs one sign-in attempt and leaves its error sentence in failure. It reaches the store
        // through f, so it keeps working after f.store is replaced further down.
        auto attempt = [&](std::function<void()> deliver) {
            failure.clear();
            auto run = [&]() -> QCoro::Task<> {
                try {
                    co_await f.store->signInFlow().openOAuthSession(QUrl(QStringLiteral("https://example.com/authorize")));
                } catch (const std::exception &e) {
                    failure = TovrinNativeCaptureAPI::sentenceFor(e);
                }
            };
            // Queued before waitTask and run once the event loop turns. By then openOAuthSession
            // is already waiting, so the callback does not arrive too early.
            QTimer::singleShot(0, deliver);
            waitTask(run());
        };
        // A browser that opens; the test delivers the callback itself.
        f.store.reset();
        // The dependencies are plain pointers into the fixture, so the fixture has to stay alive
        // as long as a store built from them.
        AccountStoreDependencies deps;
        deps.bundle = &f.bundle;
        deps.secrets = &f.secrets;
        deps.defaults = f.defaults.get();
        // Returning true reports that a browser was opened, which lets the attempt go on to the
        // waiting stage without starting one.
        deps.openURL = [](const QUrl &) { return true; };
        f.store = std::make_unique<AccountStore>(deps);

        attempt([&] {
            f.store->browser().finish(QUrl(QStringLiteral("https://evil.example/callback?code=x"))); // ignored
            // The wait must still be open after the foreign address above; this second callback
            // ends it and supplies the sentence that is compared.
            f.store->browser().finish(QUrl(QStringLiteral("vantoq.native://auth/callback?error=access_denied&error_description=The+user+refused")));
        });
        QCOMPARE(failure, QStringLiteral("The user refused"));
        // The address is right but carries neither a code nor an error, so the attempt ends with a
        // general sentence.
        attempt([&] { f.store->browser().finish(QUrl(QStringLiteral("vantoq.native://auth/callback"))); });
        QCOMPARE(failure, QStringLiteral("Sign-in didn't finish. Try again."));
        attempt([&] { f.store->browser().cancel(); });
        QCOMPARE(failure, NativeURLError::sentence(NativeURLError::cancelled));
        QVERIFY(!f.store->browser().isWaiting());
        // Nothing is delivered in the next attempt, so the 50 ms limit has to end it. A time-out
        // reads the same as a cancel.
        f.store->browser().setTimeoutMs(50);
        attempt([] {});
        QCOMPARE(failure, NativeURLError::sentence(NativeURLError::cancelled));

        // When the opener reports failure the attempt has to end by itself, since no callback is
        // delivered and the wait would have nothing to finish it.
        deps.openURL = [](const QUrl &) { return false; };
        f.store = std::make_unique<AccountStore>(deps);
        attempt([] {});
        QCOMPARE(failure, QStringLiteral("Could not open your browser."));
    }

    // A store made at start-up while its token is still read ahead on a worker: it says so until
    // it holds the token, and a store that keeps no profile answers at once.
    void answersAtOnceUnlessTheTokenIsStillRead()
    {
        // A memory store with a switch that makes reads look as if they would still have to wait
        // for the worker.
        struct ReadingAhead : MemorySecretStore
        {
            bool waits = true;
            bool readWaits(const QString &, const QString &) override { return waits; }
        };
        AccountFixture f(QUrl(QStringLiteral("http://127.0.0.1:9")));
        QVERIFY(f.store->answersAtOnce()); // nobody stored
        // Writes the tokens and the account details that the second store will find, as if left
        // over from an earlier run.
        f.signIn(QStringLiteral("a1"), QStringLiteral("r1"));
        f.store.reset();

        ReadingAhead secrets;
        // The tokens are copied because the restarted store gets this secret store in place of the
        // fixture's, while it shares the same defaults.
        for (const QString &account : {AccountStore::accessTokenAccount, AccountStore::refreshTokenAccount})
            secrets.write(AccountStore::keychainService, account, f.secrets.read(AccountStore::keychainService, account).data);
        AccountStoreDependencies deps;
        deps.bundle = &f.bundle;
        deps.secrets = &secrets;
        deps.defaults = f.defaults.get();
        AccountStore restarted(deps);
        // A stored profile exists but its token has not been read yet, so the store must say that
        // an answer could take time.
        QVERIFY(!restarted.answersAtOnce());
        secrets.waits = false;
        QVERIFY(restarted.answersAtOnce());
        // Switched back on so that the last answersAtOnce can be true only because the token is
        // held, not because reads have become quick.
        secrets.waits = true;
        // Asking whether someone is signed in is what makes the store fetch the token.
        QVERIFY(restarted.isSignedIn()); // the token is held from here on
        QVERIFY(restarted.answersAtOnce());
        // Just the two tokens were copied, so the user id has to come from the defaults that both
        // stores share.
        QCOMPARE(restarted.userId(), QStringLiteral("user-1"));
    }

    // Rows follow the order of the checks: empty fields, password length, matching passwords,
    // birth date, age. A row is valid up to the check it is meant to fail. Only the two age
    // refusals leave a lasting block.
    void signUpChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("yearsOld"); // -1: no date; -2: tomorrow
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("blocks");
        const QString refusal = NativeAgeGate::refusalMessage();
        const QString eightEmoji = QString::fromUtf8("😀😀😀😀😀😀😀😀");
        // Blanks and line breaks are trimmed first, so this email counts as empty.
        QTest::newRow("empty email") << " \n" << "password1" << "password1" << 30 << "Enter your email and password." << false;
        QTest::newRow("seven characters") << "a@b.c" << "1234567" << "1234567" << 30 << "Use a password with at least 8 characters." << false;
        // One of these emoji takes two UTF-16 units, so left(14) keeps seven. Counting units would
        // see 14 and accept the password; the check has to count characters.
        QTest::newRow("seven emoji") << "a@b.c" << eightEmoji.left(14) << eightEmoji.left(14) << 30 << "Use a password with at least 8 characters." << false;
        // Eight emoji are long enough, so the row gets past the length check and fails on the
        // comparison.
        QTest::newRow("mismatch") << "a@b.c" << eightEmoji << "other" << 30 << "Passwords do not match." << false;
        QTest::newRow("no birth date") << "a@b.c" << "password1" << "password1" << -1 << "Enter your date of birth." << false;
        QTest::newRow("twelve") << "a@b.c" << "password1" << "password1" << 12 << refusal << true;
        // A birth date in the future is refused like an age that is too low, and it blocks as
        // well.
        QTest::newRow("born tomorrow") << "a@b.c" << "password1" << "password1" << -2 << refusal << true;
    }
    void signUpChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(int, yearsOld);
        QFETCH(QString, message);
        QFETCH(bool, blocks);
        FakeServer server;
        AccountFixture f(server.baseUrl(), {}, {}, false);
        f.store->setEmail(email);
        f.store->setPassword(password);
        const QDate today = QDate::currentDate();
        // Turns the table's number into a date: 12 means born twelve years ago today, -2 means
        // tomorrow, and -1 passes no date at all.
        const std::optional<QDate> born = yearsOld == -1 ? std::nullopt
                                        : yearsOld == -2 ? std::optional(today.addDays(1))
                                                         : std::optional(today.addYears(-yearsOld));
        QCOMPARE(waitTask(f.store->signInFlow().createAccount(confirm, born)), AccountStore::AccountCreationResult::notCreated);
        QCOMPARE(f.store->message(), message);
        QVERIFY(f.store->messageIsError());
        // These checks happen before anything is sent, so a refused sign-up must leave no request
        // behind.
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(f.defaults->contains(NativeAgeGate::blockedUntilKey), blocks);
        if (blocks) {
            // The block refuses the next attempt before any field is looked at.
            f.store->setEmail(QString());
            waitTask(f.store->signInFlow().createAccount(QString(), std::nullopt));
            QCOMPARE(f.store->message(), message);
        }
    }

    void signUpAwaitingConfirmation()
    {
        FakeServer server;
        // The reply names a user but holds no tokens, which the store takes as an account that
        // still has to be confirmed.
        server.on("POST", "/api/auth/signup", FakeReply::json(QJsonObject{{"id", "new-user"}}));
        AccountFixture f(server.baseUrl(), {}, {}, false);
        f.store->setEmail(QStringLiteral(" new@example.com\n"));
        f.store->setPassword(QStringLiteral("password1"));
        QCOMPARE(waitTask(f.store->signInFlow().createAccount(QStringLiteral("password1"), QDate(1990, 1, 2))),
                 AccountStore::AccountCreationResult::awaitingConfirmation);
        const QJsonObject sent = server.lastRequest().json().object();
        // The trimmed email is what goes out, not the text with blanks that was set.
        QCOMPARE(sent.value("email").toString(), QStringLiteral("new@example.com"));
        QCOMPARE(sent.value("birthDate").toString(), QStringLiteral("1990-01-02"));
        QCOMPARE(sent.value("data").toObject().value("age_minimum").toInt(), 13);
        // No name was entered, so the key is left out instead of being sent empty.
        QVERIFY(!sent.contains("displayName"));
        QCOMPARE(f.store->message(), QStringLiteral("Account created. Check your email to confirm it, then sign in."));
        // The password is cleared once the account exists, although the user is not signed in yet.
        QCOMPARE(f.store->password(), QString());
        QVERIFY(!f.store->isSignedIn());
    }

    void passwordSignInGate()
    {
        FakeServer server;
        // The two replies are used in turn: the 503 answers the first request that arrives and the
        // 400 the second.
        server.on("POST", "/api/auth/password").reply(FakeReply::withStatus(503)).reply(FakeReply::json(QJsonObject{{"error", "Invalid login credentials"}}, 400));
        AccountFixture f(server.baseUrl());
        f.store->setEmail(QStringLiteral("ann@example.com"));
        f.store->setPassword(QStringLiteral("secret"));
        waitTask(f.store->signInFlow().signIn());
        QCOMPARE(f.store->message(), QStringLiteral("Sign-in is temporarily unavailable. Please try again shortly."));
        QVERIFY(f.store->messageIsError());
        // No time has passed on the manual clock, so this attempt is turned away locally; the
        // request count of 1 below confirms it.
        waitTask(f.store->signInFlow().signIn());
        QCOMPARE(f.store->message(), QStringLiteral("Please wait a moment before trying to sign in again."));
        QCOMPARE(server.requests().size(), 1);
        // 10'000 ms is the 10-second minimum wait, so the next attempt may go out and reaches the
        // second reply.
        f.manualClock.advance(10'000);
        waitTask(f.store->signInFlow().signIn());
        QCOMPARE(f.store->message(), QStringLiteral("Invalid login credentials"));
        QVERIFY(!f.store->isSigningIn());
    }

    // Sign-out: the token is read first, the push device is withdrawn with it, the server
    // session ends only when allowed, and nothing is left in the secret store.
    void signOut_data()
    {
        QTest::addColumn<bool>("endOnServer");
        QTest::addColumn<bool>("sendingAudio");
        // How many logout requests the server should see: one when ending on the server is asked
        // for and no audio is being sent, otherwise none.
        QTest::addColumn<int>("logouts");
        QTest::newRow("ends on server") << true << false << 1;
        QTest::newRow("audio still sending") << true << true << 0;
        QTest::newRow("local only") << false << false << 0;
    }
    void signOut()
    {
        QFETCH(bool, endOnServer);
        QFETCH(bool, sendingAudio);
        QFETCH(int, logouts);
        FakeServer server;
        server.on("POST", "/auth/v1/logout", FakeReply::withStatus(204));
        AccountFixture f(server.baseUrl(), server.baseUrl(), QStringLiteral("anon"));
        // An hour of validity remains, so signing out needs no renewal and the token seen by the
        // hook and the server is exactly this one.
        f.signIn(jwtExpiringAt(double(1'800'003'600)), QStringLiteral("r1"));
        QStringList forgotten;
        bool endedAccount = false;
        AccountStoreHooks hooks;
        hooks.isSendingAudio = [=] { return sendingAudio; };
        // The hook gets a grant instead of asking the store, because the store no longer holds a
        // token by the time the hook may run.
        hooks.forgetPushDevice = [&](AccountGrant grant) -> QCoro::Task<> {
            forgotten << AccountCalls::tokenOf(grant);
            co_return;
        };
        hooks.endAccount = [&] { endedAccount = true; };
        f.store->setHooks(hooks);
        // Moves one preference away from its default, so that the later comparison with fresh
        // preferences proves a reset.
        f.store->profileSync().setPreference(NativeAccountPreference::mobileSync, false);
        const int version = f.store->authStateVersion();
        QSignalSpy changed(f.store.get(), &AccountStore::authStateChanged);
        // What per-account stores hear, once the store reads as signed out.
        bool signedOutWhenHeard = false;
        QSignalSpy seam(f.store.get(), &AccountSession::changed);
        // Reads the store from inside the signal: listeners must already find it signed out and
        // without a user id, or they would act for the old account.
        connect(f.store.get(), &AccountSession::changed, this,
                [&] { signedOutWhenHeard = !f.store->isSignedIn() && f.store->userId().isEmpty(); });

        // The local part finishes within this call, so the checks up to the message need no
        // waiting. The push hook and the logout request may complete later, hence QTRY_COMPARE.
        f.store->signOut(endOnServer);
        QCOMPARE(seam.size(), 1);
        QVERIFY(signedOutWhenHeard);
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(f.secrets.itemCount(), 0);
        QCOMPARE(f.store->authStateVersion(), version + 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(endedAccount);
        QCOMPARE(f.store->profile(), NativeAccountProfile());
        QCOMPARE(f.store->preferences(), NativeAccountPreferences());
        QCOMPARE(f.store->message(), QStringLiteral("Signed out on this device."));
        QTRY_COMPARE(forgotten, QStringList{jwtExpiringAt(double(1'800'003'600))});
        if (logouts) {
            QTRY_COMPARE(server.requestsTo("POST", "/auth/v1/logout").size(), logouts);
        } else {
            // An absence cannot be polled for, so the test gives a stray request 200 ms to show up
            // before counting.
            QTest::qWait(200); // nothing is on its way
            QCOMPARE(server.requestsTo("POST", "/auth/v1/logout").size(), 0);
        }
        if (logouts)
            QCOMPARE(server.lastRequest().header("Authorization"), "Bearer " + jwtExpiringAt(double(1'800'003'600)).toUtf8());
    }

    void preferenceFamilies()
    {
        AccountFixture f(QUrl(QStringLiteral("http://127.0.0.1:9")));
        // Turning meetingAi off takes chatClearing with it; turning it on again leaves
        // chatClearing off, so the link works in one direction.
        f.store->profileSync().setPreference(NativeAccountPreference::meetingAi, false);
        QVERIFY(!f.store->preferences().chatClearing);
        f.store->profileSync().setPreference(NativeAccountPreference::meetingAi, true);
        QVERIFY(!f.store->preferences().chatClearing);
        // The main notifications switch clears the individual ones below it.
        f.store->profileSync().setPreference(NativeAccountPreference::notifications, false);
        QVERIFY(!f.store->preferences().meetingNotifications && !f.store->preferences().projectTaskNotifications);
        // It also works upwards: one individual switch turned on brings the main one back, and
        // turning the last one off drops it again.
        f.store->profileSync().setPreference(NativeAccountPreference::taskDeadlineNotifications, true);
        QVERIFY(f.store->preferences().notifications);
        f.store->profileSync().setPreference(NativeAccountPreference::taskDeadlineNotifications, false);
        QVERIFY(!f.store->preferences().notifications);
    }

    // Settings saves: one in flight; a change meanwhile goes next with the latest state.
    void oneSettingsSaveInFlight()
    {
        FakeServer server;
        int saves = 0;
        // Echoes the preferences it was sent, so the store's state after a save is what it last
        // posted. The 100 ms delay keeps the first save open while the next changes are made.
        server.on("PATCH", "/api/user-settings").handle([&](const RecordedRequest &r) {
            ++saves;
            return FakeReply::json(QJsonObject{{"settings", QJsonObject{{"preferences", r.json().object().value("preferences")}}}})
                .after(100ms);
        });
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a"), QStringLiteral("r"));
        // Starts the first save. The two changes after it fall within its 100 ms and are combined
        // into one follow-up, so three changes give two requests.
        f.store->profileSync().setPreference(NativeAccountPreference::mobileSync, false);
        f.store->profileSync().setPreference(NativeAccountPreference::projectMemory, false);
        // Language codes are stored and sent in lower case: "DE" becomes "de".
        f.store->profileSync().setContentLanguage(QStringLiteral("DE"));
        QTRY_VERIFY(!f.store->isSavingSettings());
        QCOMPARE(saves, 2);
        const QJsonObject last = server.lastRequest().json().object().value("preferences").toObject();
        QCOMPARE(last.value("contentLanguage").toString(), QStringLiteral("de"));
        // The follow-up sends the whole current state, so projectMemory, changed before the
        // language, must be in it too.
        QVERIFY(!last.value("projectMemory").toBool());
        QCOMPARE(f.store->message(), QStringLiteral("Settings saved."));
        QCOMPARE(f.store->preferences().contentLanguage, QStringLiteral("de"));
    }

    // Three of the four parts succeed and one fails. The good parts must still be applied, while
    // the message names the part that did not load.
    void refreshReportsFailedParts()
    {
        FakeServer server;
        server.on("GET", "/api/user-profile", FakeReply::json(QJsonObject{
            {"profile", QJsonObject{{"id", "user-1"}, {"email", "ann@example.com"}, {"displayName", "Ann"}}},
            {"seenTips", QJsonArray{"project-agent"}}}));
        server.on("GET", "/api/account/terms", FakeReply::json(QJsonObject{{"termsVersion", "v2"}, {"needsAcceptance", true}}));
        // Here the preferences sit at the top level, while the save reply in the test above nests
        // them under settings.
        server.on("GET", "/api/user-settings", FakeReply::json(QJsonObject{{"preferences", QJsonObject{{"appearanceMode", "Dark"}, {"mobileSync", false}}}}));
        server.on("GET", "/api/cloud-rows", FakeReply::withStatus(500));
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a"), QStringLiteral("r"));
        waitTask(f.store->refreshAccount());
        // The message reports the failed cloud rows but still says "Signed in", because a 500 on
        // one part does not end the session.
        QCOMPARE(f.store->message(), QStringLiteral("Signed in. Could not refresh cloud data."));
        QVERIFY(!f.store->isLoading());
        QCOMPARE(f.store->profile().displayName, QStringLiteral("Ann"));
        // The profile reply has no account type, so this is the default text.
        QCOMPARE(f.store->profile().accountType, QStringLiteral("Personal account"));
        // The reply says "Dark", yet the mode ends up as "system", while mobileSync from the same
        // object is taken over.
        QCOMPARE(f.store->preferences().appearanceMode, QStringLiteral("system"));
        QVERIFY(!f.store->preferences().mobileSync);
        QVERIFY(f.store->gates().tipSeen(QStringLiteral("project-agent")));
        QVERIFY(f.store->gates().termsUpdate());
        QCOMPARE(f.store->gates().termsUpdate()->title, QStringLiteral("We updated our Terms"));
        QCOMPARE(f.store->gates().termsUpdate()->url, QUrl()); // no public site configured: no address
        // Hiding is tied to the version: the next refresh reports v2 as needing acceptance again,
        // and the notice must not return.
        f.store->gates().hideTermsUpdate();
        waitTask(f.store->refreshAccount());
        QVERIFY(!f.store->gates().termsUpdate()); // the same version stays hidden
        // Records whose preferences are kept in the defaults, which lets them be told apart from
        // another account's.
        QCOMPARE(f.defaults->value(QStringLiteral("vantoq.native.account.preferencesOwner")).toString(), QStringLiteral("user-1"));
    }

    void refreshStopsWhenSessionEnds()
    {
        FakeServer server;
        // Answers after 150 ms, well past the sign-out at 50 ms, so the profile arrives for a
        // session that has ended.
        server.on("GET", "/api/user-profile", FakeReply::json(QJsonObject{{"profile", QJsonObject{{"displayName", "Late"}}}}).after(150ms));
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a"), QStringLiteral("r"));
        auto run = [&]() -> QCoro::Task<> {
            auto refresh = f.store->refreshAccount();
            // Tied to the store as context object, so the timer is dropped if the store goes away
            // first.
            QTimer::singleShot(50, f.store.get(), [&] { f.store->signOut(false); });
            co_await refresh;
        };
        waitTask(run());
        QCOMPARE(f.store->profile().displayName, QString());
        QCOMPARE(f.store->message(), QStringLiteral("Signed out on this device."));
        // The refresh must also stop asking: after the late profile no request for the settings
        // goes out.
        QCOMPARE(server.requestsTo("GET", "/api/user-settings").size(), 0);
    }

    void deletionRemovesLocalData()
    {
        FakeServer server;
        server.on("DELETE", "/api/account", FakeReply::json(QJsonObject{{"ok", true}}));
        AccountFixture f(server.baseUrl());
        // An id of its own is needed here because the clean-up finds keys by the id they contain.
        f.signIn(QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("ann@example.com"), QStringLiteral("uid-42"));
        f.store->gates().acceptAIConsent();
        f.defaults->setValue(QStringLiteral("vantoq.native.sessions.other"), 1);
        f.defaults->setValue(QStringLiteral("cache.uid-42.list"), 1);
        // "uid-4" is the beginning of "uid-42", which tests that another account's similar id is
        // left alone.
        f.defaults->setValue(QStringLiteral("cache.uid-4.list"), 1);
        QString removedFor;
        AccountStoreHooks hooks;
        // Receives the id of the deleted account, which has to be remembered because the store is
        // signed out by the end.
        hooks.removeLibraryRecordings = [&](const QString &id) { removedFor = id; };
        f.store->setHooks(hooks);
        waitTask(f.store->deletion().deleteAccount());
        QCOMPARE(f.store->message(), QStringLiteral("Account deleted."));
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(removedFor, QStringLiteral("uid-42"));
        // This key does not contain the user id; it goes because of its name, unlike the cache key
        // checked next.
        QVERIFY(!f.defaults->contains(QStringLiteral("vantoq.native.sessions.other")));
        QVERIFY(!f.defaults->contains(QStringLiteral("cache.uid-42.list")));
        // "cache.uid-4.list" does not contain "uid-42", so it must survive the deletion.
        QVERIFY(f.defaults->contains(QStringLiteral("cache.uid-4.list")));
        QCOMPARE(f.defaults->value(QStringLiteral("vantoq.native.aiConsentAccounts")).toStringList(), QStringList());
        // The deletion request has to go out while the token is still held; signing out first
        // would leave it without authorization.
        QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer a"));
    }
};

// Runs the tests on a QCoreApplication, which gives timers and sockets an event loop without
// needing a display. The moc include after it is needed because a Q_OBJECT class is defined in
// this .cpp.
QTEST_GUILESS_MAIN(TestAccountStore)
#include "tst_accountstore.moc"
