/*
 * Drives the auth client through scripted HTTP replies and checks what it returns, which requests
 * it sends and what it leaves in the session store. A test builds a client with makeClient, sets
 * transport.script, runs the coroutine with run or failureOf, then looks at transport.requests and
 * the store. Clock, transport and store are members of one test object and so are shared by the
 * tests; init resets the transport, and makeClient replaces the store. Expiry times are computed
 * from the manual clock, which keeps the seconds left exact.
 */
#include "backend/auth/SupabaseAuthClient.h"
#include "platform/Clock.h"
#include "tst_authclient_fakes.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

namespace {

const QUrl supabase("https://db.example.com");

template<typename T>
T run(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}
// A task without a result picks this overload, because a plain function wins over a template that
// fits equally well.
inline void run(QCoro::Task<> task)
{
    runTask(std::move(task));
}

// Turns an expected AuthError into a value that can be compared. An empty result means the call
// succeeded, so comparing it with an error then fails. Another exception type passes through and
// fails the test by itself.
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

// An empty user leaves the "user" key out altogether, so the same helper also builds the refresh
// reply that has to fall back on the profile already held.
QJsonObject tokenReply(const QString &access, const QString &refresh, const QJsonObject &user = {})
{
    QJsonObject reply{{"access_token", access}, {"refresh_token", refresh}};
    if (!user.isEmpty())
        reply.insert("user", user);
    return reply;
}

// The default refresh token is the one the renewal test expects to find in the request body.
StoredSession sessionWithToken(const QString &access, const QString &refresh = "refresh-1")
{
    return StoredSession{access, refresh, AccountProfile{"user-1", "ada@example.com", "Ada"}};
}

// A body that is not a JSON object gives an empty object, so a comparison with expected fields
// fails instead of crashing.
QJsonObject bodyOf(const HTTPRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Qt Test runs each private slot as a test and uses a slot ending in _data to supply rows to its
// namesake. makeClient is declared outside the slots section, so it is not run as a test.
class TestAuthClient : public QObject
{
    Q_OBJECT

    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc())};
    ScriptedTransport transport;
    // The client receives a bare pointer to this store, so the fixture has to own it for as long
    // as the client is in use.
    std::unique_ptr<MemorySessionStore> store;

    // Without a stored session the client starts signed out; without a backend, sign-up goes to
    // the database service and password reset is unavailable. A second call in one test destroys
    // the earlier store, so finish with the first client before making another.
    std::unique_ptr<SupabaseAuthClient> makeClient(std::optional<StoredSession> stored = std::nullopt,
                                                   std::optional<QUrl> backend = std::nullopt)
    {
        store = std::make_unique<MemorySessionStore>(stored);
        auto client = std::make_unique<SupabaseAuthClient>(supabase, "anon-key", store.get(), &transport, backend);
        // The clock must be set before the first token call, or the expiry check would not measure
        // against the time the test tokens are built from.
        client->setClock(&clock);
        return client;
    }

private slots:
    // Runs before each test and each data row. Tests count requests from zero, and scripts often
    // capture locals of the test by reference, so a leftover script would refer to variables that
    // no longer exist.
    void init()
    {
        transport.requests.clear();
        transport.script = {};
    }

    void requestHeadersAndBody()
    {
        auto client = makeClient();
        transport.script = [](const HTTPRequest &) { return ScriptedAnswer::json({{"ok", true}}); };
        // No body at all means a null body and no Content-Type, and the given user token becomes
        // the bearer.
        run(client->request("/auth/v1/user", "GET", {}, std::nullopt, QString("user-token")));
        HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.toString(), "https://db.example.com/auth/v1/user");
        QVERIFY(!sent.url.hasQuery());
        QCOMPARE(sent.header("apikey"), "anon-key");
        QCOMPARE(sent.header("Authorization"), "Bearer user-token");
        QCOMPARE(sent.header("Accept"), "application/json");
        QVERIFY(!sent.hasHeader("Content-Type"));
        QVERIFY(sent.body.isNull());
        QCOMPARE(sent.timeoutMs, 25'000);

        // An empty object is still a body: it is sent as "{}" with a Content-Type. With no token
        // passed, the anon key serves as the bearer as well.
        run(client->request("/auth/v1/logout", "POST", {{"scope", "local"}, {"x", "a+b c"}}, QJsonObject(), std::nullopt));
        sent = transport.requests.last();
        QCOMPARE(sent.header("Authorization"), "Bearer anon-key");
        QCOMPARE(sent.header("Content-Type"), "application/json");
        QCOMPARE(sent.body, "{}");
        // The plus sign has to be percent-encoded, since form decoding on a server would read a
        // bare one as a space. So "a+b c" travels as "a%2Bb%20c".
        QCOMPARE(sent.url.query(QUrl::FullyEncoded), "scope=local&x=a%2Bb%20c");
    }

    // The rows pin down how a reply becomes an error: 5xx is unavailable with a fixed text, and
    // the other statuses listed here are rejected. For those, a recognised code or message picks
    // the wording first, then the reply's own text is used, and last a sentence with the status
    // number.
    void replyStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedCase");
        QTest::addColumn<QString>("expectedText");
        const int rejected = int(AuthError::Case::rejected), unavailable = int(AuthError::Case::unavailable);
        const QString wrong = "Wrong email or password.";
        const QString server = AuthError::serverFailureText();
        QTest::newRow("302") << 302 << QByteArray("{\"msg\":\"moved\"}") << rejected << "moved";
        QTest::newRow("150") << 150 << QByteArray() << rejected << "The request was not accepted (HTTP 150).";
        QTest::newRow("500 whatever the body") << 500 << QByteArray("{\"msg\":\"boom\"}") << unavailable << server;
        QTest::newRow("503") << 503 << QByteArray() << unavailable << server;
        QTest::newRow("invalid_credentials") << 400 << QByteArray("{\"error_code\":\"invalid_credentials\"}") << rejected << wrong;
        QTest::newRow("refused refresh") << 400 << QByteArray("{\"error\":\"invalid_grant\"}") << rejected << wrong;
        // Known messages are matched without regard to case, even when the reply carries no error
        // code.
        QTest::newRow("msg in capitals") << 400 << QByteArray("{\"msg\":\"INVALID Login Credentials\"}") << rejected << wrong;
        QTest::newRow("not confirmed") << 400 << QByteArray("{\"msg\":\"Email not confirmed\"}") << rejected
                                       << "Confirm your email first: open the link Tovrin sent you, then sign in.";
        QTest::newRow("already registered") << 422 << QByteArray("{\"error_code\":\"user_already_exists\"}") << rejected
                                            << "An account with this email already exists. Sign in instead.";
        QTest::newRow("429 empty") << 429 << QByteArray() << rejected << "Too many attempts. Wait a minute and try again.";
        // The code alone is enough for the rate limit text; the status here is 400, not 429.
        QTest::newRow("rate_limit code") << 400 << QByteArray("{\"error_code\":\"over_email_send_rate_limit\"}") << rejected
                                         << "Too many attempts. Wait a minute and try again.";
        // Two rules apply to this reply, and the credentials code wins over the status.
        QTest::newRow("429 with invalid_grant") << 429 << QByteArray("{\"error\":\"invalid_grant\"}") << rejected << wrong;
        // Text that matches no known case reaches the user as it came, outer spaces and capitals
        // included.
        QTest::newRow("422 sentence unchanged") << 422 << QByteArray("{\"msg\":\"  Password is too Weak \"}") << rejected
                                                << "  Password is too Weak ";
        // With both fields present, error_description is taken before message.
        QTest::newRow("detail order") << 400 << QByteArray("{\"message\":\"third\",\"error_description\":\"second\"}")
                                      << rejected << "second";
        QTest::newRow("404 empty") << 404 << QByteArray() << rejected << "The request was not accepted (HTTP 404).";
        QTest::newRow("body not JSON") << 401 << QByteArray("<html>") << rejected << "The request was not accepted (HTTP 401).";
        // A number is not accepted as an error code, so the reader moves on to "error" and finds
        // invalid_grant there.
        QTest::newRow("numeric error_code falls back to error") << 400
                                                               << QByteArray("{\"error_code\":400,\"error\":\"invalid_grant\"}")
                                                               << rejected << wrong;
    }
    void replyStatuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedCase);
        QFETCH(QString, expectedText);
        auto client = makeClient();
        transport.script = [&](const HTTPRequest &) { return ScriptedAnswer{status, body, false, 0}; };
        const auto error = failureOf(client->request("/auth/v1/token", "POST", {}, QJsonObject(), std::nullopt));
        // Returns from the test when nothing was thrown, so the lines below do not read an empty
        // optional.
        QVERIFY(error);
        QCOMPARE(int(error->kind()), expectedCase);
        QCOMPARE(error->userMessage(), expectedText);
    }

    // No reply at all gives the same kind as a 5xx but a different text, which is why the whole
    // error is compared and not just its kind.
    void unreachableServiceIsUnavailable()
    {
        auto client = makeClient();
        transport.script = [](const HTTPRequest &) { return ScriptedAnswer::offline(); };
        const auto error = failureOf(client->request("/auth/v1/user", "GET", {}, std::nullopt, std::nullopt));
        QVERIFY(error);
        QCOMPARE(*error, AuthError::unavailable(AuthError::unreachableText()));
    }

    void sessionReader()
    {
        // Tokens only inside "session", user there too.
        QJsonObject nested{{"session", QJsonObject{{"access_token", "a"}, {"refresh_token", "r"},
                                                   {"user", QJsonObject{{"id", "u1"}, {"email", "x@y.z"}}}}}};
        auto s = SupabaseAuthClient::sessionFrom(nested, "fb@example.com", "Fallback");
        QVERIFY(s);
        // Id and email come from the nested user. The user has no name, so the fallback fills that
        // field, while the fallback address is ignored.
        QCOMPARE(*s, (StoredSession{"a", "r", AccountProfile{"u1", "x@y.z", "Fallback"}}));
        // An empty top-level token hides the nested one.
        nested.insert("access_token", "");
        // An empty string is still text, so it is chosen over the nested "a" and then refused as a
        // token.
        QVERIFY(!SupabaseAuthClient::sessionFrom(nested, {}, {}));
        // A non-text top-level token falls through to the nested one.
        nested.insert("access_token", 5);
        QVERIFY(SupabaseAuthClient::sessionFrom(nested, {}, {}));
        // An access token without a refresh token makes no session, because it could not be
        // renewed later.
        QVERIFY(!SupabaseAuthClient::sessionFrom(QJsonObject{{"access_token", "a"}}, {}, {}));
    }

    void profileReader()
    {
        // Blank values count as missing: the empty email gives way to the fallback, and the
        // full_name of three spaces gives way to "name", which is trimmed.
        const QJsonObject user{{"id", "u1"},
                               {"email", ""},
                               {"user_metadata", QJsonObject{{"full_name", "   "}, {"name", "  Grace Hopper \n"}}}};
        QCOMPARE(SupabaseAuthClient::profileFrom(user, "fb@example.com", "FB"),
                 (AccountProfile{"u1", "fb@example.com", "Grace Hopper"}));
        // Wrong types are treated as absent rather than as errors: a numeric id becomes an empty
        // string, and metadata that is not an object leaves the fallback name in place.
        const QJsonObject bare{{"id", 7}, {"email", "a@b.c"}, {"user_metadata", "nope"}};
        QCOMPARE(SupabaseAuthClient::profileFrom(bare, "fb", "FB"), (AccountProfile{"", "a@b.c", "FB"}));
    }

    void expiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expectedMs"); // -1: none
        const QString header = base64Url("{}");
        QTest::newRow("url-safe, unpadded") << makeJwt(QDateTime::fromSecsSinceEpoch(1'900'000'000)) << qint64(1'900'000'000'000);
        // The fraction survives the change to milliseconds: 1000.5 s becomes 1,000,500 ms.
        QTest::newRow("fractional exp") << header + "." + base64Url("{\"exp\":1000.5}") + ".s" << qint64(1'000'500);
        // The URL-safe alphabet's "-" and "_" stand for "+" and "/".
        const QString urlSafe = base64Url("{\"exp\":1,\"x\":\"?\?\?>>>~~~\"}");
        // Without both characters in the encoded payload the next row would pass without testing
        // the URL-safe alphabet.
        QVERIFY(urlSafe.contains('-') && urlSafe.contains('_'));
        QTest::newRow("url-safe characters") << header + "." + urlSafe + ".s" << qint64(1000);
        QTest::newRow("two pieces") << header + "." + base64Url("{\"exp\":1}") << qint64(-1);
        // The text splits into four parts, one of them empty. Once that is dropped three remain
        // and the payload is second, so the token is readable, unlike the two-piece one above.
        QTest::newRow("empty pieces dropped") << header + ".." + base64Url("{\"exp\":1}") + ".s" << qint64(1000);
        QTest::newRow("not base64") << header + ".***.s" << qint64(-1);
        QTest::newRow("not an object") << header + "." + base64Url("[1]") + ".s" << qint64(-1);
        // The expiry has to be a JSON number; the same digits as text count as no expiry.
        QTest::newRow("exp as text") << header + "." + base64Url("{\"exp\":\"1\"}") + ".s" << qint64(-1);
        QTest::newRow("opaque token") << "opaque" << qint64(-1);
    }
    void expiry()
    {
        QFETCH(QString, token);
        QFETCH(qint64, expectedMs);
        const auto expiry = SupabaseAuthClient::expiryDate(token);
        if (expectedMs < 0)
            QVERIFY(!expiry);
        else {
            QVERIFY(expiry);
            QCOMPARE(expiry->toMSecsSinceEpoch(), expectedMs);
        }
    }

    void signInAdoptsAndStores()
    {
        auto client = makeClient();
        // The address is trimmed before the check, so two spaces count as empty. Both refusals
        // come before any request is made.
        QVERIFY(failureOf(client->signIn("  ", "pw")) == AuthError::rejected("Enter your email and password."));
        QVERIFY(failureOf(client->signIn("a@b.c", "")) == AuthError::rejected("Enter your email and password."));
        QCOMPARE(transport.requests.size(), 0);

        transport.script = [](const HTTPRequest &) {
            return ScriptedAnswer::json(tokenReply("acc", "ref", QJsonObject{{"id", "u9"}}));
        };
        // Outer white space is cut from the address but kept in the password, where it may be part
        // of the secret.
        const AccountProfile profile = run(client->signIn("  ada@example.com \n", " secret "));
        // The reply's user holds just an id, so the email is the trimmed address that was typed,
        // and the name stays empty.
        QCOMPARE(profile, (AccountProfile{"u9", "ada@example.com", ""}));
        const HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.path(), "/auth/v1/token");
        QCOMPARE(QUrlQuery(sent.url).queryItemValue("grant_type"), "password");
        QCOMPARE(bodyOf(sent), (QJsonObject{{"email", "ada@example.com"}, {"password", " secret "}}));
        QVERIFY(!sent.header("Authorization").contains("acc"));
        QCOMPARE(store->load()->accessToken, "acc");
        // Two refused attempts and one adopted session leave the generation at 1.
        QCOMPARE(client->generation(), 1);

        // An accepted reply without tokens is reported as unavailable, not as a rejection of the
        // credentials.
        transport.script = [](const HTTPRequest &) { return ScriptedAnswer::json({{"user", QJsonObject()}}); };
        QCOMPARE(failureOf(client->signIn("a@b.c", "pw")), AuthError::unavailable("Sign-in did not finish. Try again."));
    }

    // The stored session is used without a request while it has 90 s or more left.
    void renewalIsDueUnder90Seconds_data()
    {
        QTest::addColumn<int>("secondsLeft"); // INT_MIN: no expiry in the token
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("120 s left") << 120 << false;
        // The limit itself still counts as enough time: 90 s sends nothing, 89 s renews.
        QTest::newRow("exactly 90 s left") << 90 << false;
        QTest::newRow("89 s left") << 89 << true;
        QTest::newRow("60 s left") << 60 << true;
        QTest::newRow("expired yesterday") << -86'400 << true;
        // A token whose expiry cannot be read is treated as due, not as valid without end.
        QTest::newRow("no readable expiry") << INT_MIN << true;
    }
    void renewalIsDueUnder90Seconds()
    {
        QFETCH(int, secondsLeft);
        QFETCH(bool, refreshes);
        // INT_MIN is just a marker and must not reach addSecs; it selects a token that has no
        // expiry.
        const QString token = secondsLeft == INT_MIN ? QString("opaque") : makeJwt(clock.now().addSecs(secondsLeft));
        auto client = makeClient(sessionWithToken(token));
        const QString renewed = makeJwt(clock.now().addSecs(3600));
        transport.script = [&](const HTTPRequest &) { return ScriptedAnswer::json(tokenReply(renewed, "refresh-2")); };
        const QString got = run(client->currentAccessToken());
        QCOMPARE(transport.requests.size(), refreshes ? 1 : 0);
        QCOMPARE(got, refreshes ? renewed : token);
        if (refreshes) {
            const HTTPRequest sent = transport.requests.last();
            QCOMPARE(QUrlQuery(sent.url).queryItemValue("grant_type"), "refresh_token");
            QCOMPARE(bodyOf(sent), (QJsonObject{{"refresh_token", "refresh-1"}}));
            // The reply had no user: the spent session's profile stays.
            QCOMPARE(*store->load(), (StoredSession{renewed, "refresh-2", AccountProfile{"", "ada@example.com", "Ada"}}));
        }
    }

    void opaqueTokenRefreshesEveryCall()
    {
        auto client = makeClient(sessionWithToken("opaque"));
        // The renewed token has no readable expiry either, so the second call finds renewal due
        // again and sends its own request.
        transport.script = [](const HTTPRequest &) { return ScriptedAnswer::json(tokenReply("still-opaque", "r")); };
        run(client->currentAccessToken());
        run(client->currentAccessToken());
        QCOMPARE(transport.countTo("/auth/v1/token"), 2);
    }

    void concurrentCallersShareOneRefresh()
    {
        auto client = makeClient(sessionWithToken(makeJwt(clock.now().addSecs(10))));
        const QString renewed = makeJwt(clock.now().addSecs(3600));
        // The delay keeps the first refresh in flight while the other two callers arrive.
        // Coroutines of this library start running when called, so all three are under way before
        // the first wait.
        transport.script = [&](const HTTPRequest &) { return ScriptedAnswer::json(tokenReply(renewed, "r2")).after(100); };
        auto first = client->currentAccessToken();
        auto second = client->currentAccessToken();
        // The rejected token has to be the one held now; an older one would be answered from the
        // held session and would not join the refresh.
        auto third = client->refreshAfterRejection(client->session()->accessToken);
        QCOMPARE(run(std::move(first)), renewed);
        QCOMPARE(run(std::move(second)), renewed);
        QCOMPARE(run(std::move(third)), renewed);
        QCOMPARE(transport.countTo("/auth/v1/token"), 1);
        // Finished and cleared: the next forced renewal sends again.
        run(client->refreshAfterRejection(renewed));
        QCOMPARE(transport.countTo("/auth/v1/token"), 2);
    }

    void staleRejectionSendsNothing()
    {
        const QString current = makeJwt(clock.now().addSecs(3600));
        auto client = makeClient(sessionWithToken(current));
        // The rejected token differs from the one held, so somebody has renewed since, and the
        // caller simply gets the current token.
        QCOMPARE(run(client->refreshAfterRejection("an-older-token")), current);
        QCOMPARE(transport.requests.size(), 0);
        auto signedOut = makeClient();
        QCOMPARE(failureOf(signedOut->refreshAfterRejection("x")), AuthError::signedOut());
        QCOMPARE(failureOf(signedOut->currentAccessToken()), AuthError::signedOut());
    }

    // A refusal ends the session, 429 included, and so does a success reply without tokens. A 5xx
    // or no connection says nothing about the refresh token, so the session is kept for a later
    // try.
    void refusedRefreshEndsTheSession_data()
    {
        QTest::addColumn<int>("status"); // 0: unreachable
        QTest::addColumn<bool>("signsOut");
        QTest::addColumn<int>("expectedCase");
        QTest::newRow("400") << 400 << true << int(AuthError::Case::sessionExpired);
        QTest::newRow("401") << 401 << true << int(AuthError::Case::sessionExpired);
        QTest::newRow("429") << 429 << true << int(AuthError::Case::sessionExpired);
        QTest::newRow("200 without tokens") << 200 << true << int(AuthError::Case::sessionExpired);
        QTest::newRow("503") << 503 << false << int(AuthError::Case::unavailable);
        QTest::newRow("unreachable") << 0 << false << int(AuthError::Case::unavailable);
    }
    void refusedRefreshEndsTheSession()
    {
        QFETCH(int, status);
        QFETCH(bool, signsOut);
        QFETCH(int, expectedCase);
        // With 30 s left the token is still valid but already due for renewal. When the service is
        // down the caller gets the error, not the remaining 30 s.
        const auto stored = sessionWithToken(makeJwt(clock.now().addSecs(30)));
        auto client = makeClient(stored);
        transport.script = [&](const HTTPRequest &) {
            return status == 0 ? ScriptedAnswer::offline() : ScriptedAnswer::json({{"error", "invalid_grant"}}, status);
        };
        const auto error = failureOf(client->currentAccessToken());
        QVERIFY(error);
        QCOMPARE(int(error->kind()), expectedCase);
        // Memory and store have to agree: both are cleared or both are kept.
        QCOMPARE(client->session().has_value(), !signsOut);
        QCOMPARE(store->load().has_value(), !signsOut);
        if (!signsOut)
            QCOMPARE(*store->load(), stored);
    }

    // A sign-in while the old session's refresh is in flight wins: the refresh writes nothing.
    void adoptionDuringRefreshWins()
    {
        auto client = makeClient(sessionWithToken(makeJwt(clock.now().addSecs(10))));
        const QString newcomer = makeJwt(clock.now().addSecs(7200), "user-2");
        // Sign-in and refresh use the same path, so the script tells them apart by grant type. The
        // refresh takes 150 ms and the sign-in has no delay, which makes the sign-in finish first.
        transport.script = [&](const HTTPRequest &request) {
            if (QUrlQuery(request.url).queryItemValue("grant_type") == "refresh_token")
                return ScriptedAnswer::json(tokenReply("refreshed-old", "r-old")).after(150);
            return ScriptedAnswer::json(tokenReply(newcomer, "r-new", QJsonObject{{"id", "user-2"}}));
        };
        auto waiting = client->currentAccessToken();
        run(client->signIn("grace@example.com", "password"));
        // The caller who waited on the old session's refresh receives the new session's token, not
        // "refreshed-old".
        QCOMPARE(run(std::move(waiting)), newcomer);
        QCOMPARE(store->load()->accessToken, newcomer);
        const auto held = client->session();
        QVERIFY(held);
        QCOMPARE(held->accessToken, newcomer);

        // A refusal arriving after a sign-in reports the expiry but keeps the new session.
        auto client2 = makeClient(sessionWithToken(makeJwt(clock.now().addSecs(10))));
        transport.script = [&](const HTTPRequest &request) {
            if (QUrlQuery(request.url).queryItemValue("grant_type") == "refresh_token")
                return ScriptedAnswer::json({{"error", "invalid_grant"}}, 400).after(150);
            return ScriptedAnswer::json(tokenReply(newcomer, "r-new", QJsonObject{{"id", "user-2"}}));
        };
        auto refused = client2->currentAccessToken();
        run(client2->signIn("grace@example.com", "password"));
        // The waiting caller still learns that its own session ended, while the store keeps the
        // new one.
        QCOMPARE(failureOf(std::move(refused)), AuthError::sessionExpired());
        QCOMPARE(store->load()->accessToken, newcomer);
    }

    void signOutEndsLocallyFirst()
    {
        const QString token = makeJwt(clock.now().addSecs(3600));
        auto client = makeClient(sessionWithToken(token));
        transport.script = [](const HTTPRequest &) { return ScriptedAnswer::offline(); };
        // The logout request fails here, yet the call returns normally and the local session is
        // gone, so signing out does not depend on the network.
        run(client->signOut());
        QVERIFY(!client->session());
        QVERIFY(!store->load());
        const HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.toString(), "https://db.example.com/auth/v1/logout?scope=local");
        // The request needs the user's own token to name the session to end, although that session
        // is no longer held by the time the call returns.
        QCOMPARE(sent.header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(sent.body, "{}");
        // Signed out already: no request.
        run(client->signOut());
        QCOMPARE(transport.requests.size(), 1);
    }

    void signUpChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QDate>("birthDate");
        QTest::addColumn<QString>("expected");
        const QString refusal = "We can't continue with this registration. If you believe this is a mistake, contact support for help.";
        // On 1 March 2026 someone born on 2 March 2013 is still 12. Email and password are empty
        // too, so the refusal shows that age is checked first.
        QTest::newRow("one day short of 13, even without an address") << "" << "" << QDate(2013, 3, 2) << refusal;
        QTest::newRow("born in the future") << "a@b.c" << "password1" << QDate(2027, 1, 1) << refusal;
        // Born on 1 March 2013, the user turns 13 that very day and passes the age check; the
        // blank address is what stops the call.
        QTest::newRow("13th birthday goes on to the address check") << " " << "password1" << QDate(2013, 3, 1)
                                                                    << "Enter your email and password.";
        QTest::newRow("short password") << "a@b.c" << "1234567" << QDate(1990, 1, 1)
                                        << "Use a password with at least 8 characters.";
        // The text has seven letters and takes 14 bytes in UTF-8. It is refused, so length is
        // counted in characters and not in bytes.
        QTest::newRow("eight characters of several bytes") << "a@b.c" << "ééééééé" << QDate(1990, 1, 1)
                                                           << "Use a password with at least 8 characters.";
    }
    void signUpChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QDate, birthDate);
        QFETCH(QString, expected);
        auto client = makeClient();
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::systemTimeZone());
        // The birth time of 23:30 is later in the day than the noon of now, yet the 13th birthday
        // counts, so age goes by calendar dates alone.
        const QDateTime born(birthDate, QTime(23, 30), QTimeZone::systemTimeZone());
        QCOMPARE(failureOf(client->signUp(email, password, "", born, now)), AuthError::rejected(expected));
        QCOMPARE(transport.requests.size(), 0);
    }

    void signUpRoads()
    {
        const QDateTime now(QDate(2026, 3, 1), QTime(9, 5, 7), QTimeZone::utc());
        const QDateTime born(QDate(2001, 3, 5), QTime(8, 0), QTimeZone::systemTimeZone());
        QJsonObject answer{{"id", "new-user"}};
        // The answer is captured by reference, so assigning to it later changes the reply without
        // a new script.
        transport.script = [&](const HTTPRequest &) { return ScriptedAnswer::json(answer); };

        // Without a backend: the database service with the age metadata and the cleaned name.
        auto client = makeClient();
        auto outcome = run(client->signUp(" new@example.com ", "password1", "  Ada \n  Lovelace  ", born, now));
        // A reply with an id but no tokens means the account awaits confirmation; the outcome
        // carries the trimmed address.
        QCOMPARE(outcome, SignUpOutcome::confirmationRequired("new@example.com"));
        HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.toString(), "https://db.example.com/auth/v1/signup");
        QJsonObject data = bodyOf(sent).value("data").toObject();
        QCOMPARE(data.value("age_confirmed_at").toString(), "2026-03-01T09:05:07Z");
        QCOMPARE(data.value("age_minimum").toInt(), 13);
        // Outer spaces go and inner runs, line breaks included, shrink to one space. The same
        // result is stored under three keys.
        QCOMPARE(data.value("name").toString(), "Ada Lovelace");
        QCOMPARE(data.value("full_name").toString(), "Ada Lovelace");
        QCOMPARE(data.value("display_name").toString(), "Ada Lovelace");
        QVERIFY(!bodyOf(sent).contains("birthDate"));

        // A name of spaces adds no name keys.
        run(client->signUp("new@example.com", "password1", "   ", born, now));
        data = bodyOf(transport.requests.last()).value("data").toObject();
        QVERIFY(!data.contains("name"));

        // With a backend: its sign-up with the birth date, no "data", no key headers.
        auto withBackend = makeClient(std::nullopt, QUrl("https://api.example.com/base"));
        answer = tokenReply("acc", "ref", QJsonObject{{"id", "u5"}});
        // The name of 100 letters is cut to 80 before it is sent, and the cut form also fills the
        // profile, since the reply's user has no name.
        outcome = run(withBackend->signUp("new@example.com", "password1", QString(100, 'x'), born, now));
        QCOMPARE(outcome, SignUpOutcome::signedIn(AccountProfile{"u5", "new@example.com", QString(80, 'x')}));
        sent = transport.requests.last();
        // The sign-up path is appended to the backend's own path, so "/base" is kept.
        QCOMPARE(sent.url.toString(), "https://api.example.com/base/api/auth/signup");
        QCOMPARE(bodyOf(sent).value("birthDate").toString(), "2001-03-05");
        QCOMPARE(bodyOf(sent).value("displayName").toString(), QString(80, 'x'));
        QVERIFY(!bodyOf(sent).contains("data"));
        // The anon key belongs to the database service and must not go to the backend.
        QVERIFY(!sent.hasHeader("apikey") && !sent.hasHeader("Authorization"));
        QCOMPARE(sent.timeoutMs, 30'000);
        QCOMPARE(store->load()->accessToken, "acc");

        // No tokens and no identities: the account exists.
        answer = QJsonObject{{"identities", QJsonArray()}};
        QCOMPARE(failureOf(withBackend->signUp("new@example.com", "password1", "", born, now)),
                 AuthError::rejected("An account with this email already exists. Sign in instead."));
    }

    void backendSignUpRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isRejected");
        QTest::addColumn<QString>("text");
        // An error that is text is passed on even when empty; the standard sentence appears when
        // there is no text, as with null below.
        QTest::newRow("error text, even empty") << 400 << QByteArray("{\"error\":\"\"}") << true << "";
        QTest::newRow("error object") << 409 << QByteArray("{\"error\":{\"message\":\"Taken.\"}}") << true << "Taken.";
        QTest::newRow("no error text") << 400 << QByteArray("{\"error\":null}") << true
                                       << "Could not create an account with those details.";
        // For a 5xx the body's own error is ignored in favour of the fixed text.
        QTest::newRow("server failure") << 502 << QByteArray("{\"error\":\"x\"}") << false
                                        << AuthError::serverFailureText();
    }
    void backendSignUpRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, isRejected);
        QFETCH(QString, text);
        const AuthError expected = isRejected ? AuthError::rejected(text) : AuthError::unavailable(text);
        auto client = makeClient(std::nullopt, QUrl("https://api.example.com"));
        transport.script = [&](const HTTPRequest &) { return ScriptedAnswer{status, body, false, 0}; };
        // The real time is used here. Thirty years of age passes the check, so the request is sent
        // and the reply decides the result.
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(failureOf(client->signUp("a@b.c", "password1", "", now.addYears(-30), now)), expected);
    }

    void passwordReset()
    {
        auto noBackend = makeClient();
        // The missing backend is reported before the address is looked at, so even an empty
        // address gives this error.
        QCOMPARE(failureOf(noBackend->requestPasswordReset("")),
                 AuthError::unavailable("Password reset is not available right now."));
        auto client = makeClient(std::nullopt, QUrl("https://api.example.com"));
        QCOMPARE(failureOf(client->requestPasswordReset("  ")), AuthError::rejected("Enter your email address."));

        // A row without an error expects success and compares the text; in the other rows the text
        // is not read.
        struct Row { int status; QByteArray body; std::optional<AuthError> error; QString text; };
        // Unlike sign-up, a 5xx here shows the reply's error text when there is one, as the 503
        // row has it; the fixed text is for replies without it.
        const QList<Row> rows{
            {200, "{}", std::nullopt, "If an account uses that email, a link to reset the password is on its way."},
            {200, "{\"message\":\"Sent.\"}", std::nullopt, "Sent."},
            {400, "{}", AuthError::rejected("Could not send the reset email. Please try again."), {}},
            {404, "{\"error\":\"No way.\"}", AuthError::rejected("No way."), {}},
            {500, "{}", AuthError::unavailable(AuthError::serverFailureText()), {}},
            {503, "{\"error\":\"Down.\"}", AuthError::unavailable("Down."), {}},
        };
        for (const Row &row : rows) {
            transport.script = [&](const HTTPRequest &) { return ScriptedAnswer{row.status, row.body, false, 0}; };
            if (row.error) {
                QCOMPARE(failureOf(client->requestPasswordReset("a@b.c")), *row.error);
            } else {
                QCOMPARE(run(client->requestPasswordReset(" a@b.c ")), row.text);
                QCOMPARE(transport.requests.last().url.toString(), "https://api.example.com/api/auth/recover");
                QCOMPARE(bodyOf(transport.requests.last()), (QJsonObject{{"email", "a@b.c"}}));
            }
        }
        transport.script = [](const HTTPRequest &) { return ScriptedAnswer::offline(); };
        QCOMPARE(failureOf(client->requestPasswordReset("a@b.c")), AuthError::unavailable(AuthError::unreachableText()));
    }
};

// The main function creates a core application without a GUI, enough for the event loop the
// coroutines wait on. The moc file must be included because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestAuthClient)
#include "tst_authclient.moc"
