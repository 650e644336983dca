/*
 * Checks how backend settings are read and how requests are sent. The settings tests build a
 * BundleInfo from a temporary INI file and a made-up environment, then compare the URL or key that
 * comes out. The HTTP tests send requests to a FakeServer on this machine, and check both the
 * reply and what the server recorded. Sends are coroutines, so wait() runs each one to its end,
 * and a failure comes out of it as an exception. backendBaseURL() swaps the shared BundleInfo and
 * puts a default one back, while the other slots keep their state local.
 */
#include "backend/api/HTTPSend.h"
#include "backend/api/HTTPTransport.h"
#include "backend/NativeBackendConfiguration.h"
#include "backend/TovrinConfiguration.h"
#include "platform/BundleInfo.h"
#include "support/FakeServer.h"
#include "tst_authclient_fakes.h"

#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Builds a BundleInfo over an INI file of its own. The directory is static, so the path stays
// valid after the return, and the counter keeps calls apart: the first gets bundle1.ini, the next
// bundle2.ini, so no row sees the keys of an earlier one.
BundleInfo bundleWith(const QList<QPair<QString, QString>> &fileKeys, const QProcessEnvironment &env = {})
{
    static QTemporaryDir dir;
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("bundle%1.ini").arg(++serial));
    QFile f(path);
    // Creates the file even when fileKeys is empty, since QSettings writes nothing to disk when no
    // key was set.
    f.open(QIODevice::WriteOnly);
    f.close();
    {
        // The inner scope matters: QSettings may hold values in memory until it is destroyed, so
        // it has to end before BundleInfo is given the path.
        QSettings ini(path, QSettings::IniFormat);
        for (const auto &[k, v] : fileKeys)
            ini.setValue(k, v);
    }
    return BundleInfo(path, env);
}

// Runs a coroutine to its end and hands back its value. An exception from the task passes through
// to the caller, which the failure tests below rely on.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}

} // namespace

// QTest runs the private slots in order of declaration. A slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once for each row.
class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix these rules: https to a named host is accepted, http only to this machine, and
    // user information or a leftover "$(" is refused wherever it stands.
    void webURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("https with path and query kept") << "https://api.example.com:8443/v1?x=1"
                                                      << "https://api.example.com:8443/v1?x=1";
        // QUrl lower-cases the scheme, so the result differs from the text here; a case-sensitive
        // check of the raw text would refuse it.
        QTest::newRow("capital scheme accepted") << "HTTPS://api.example.com" << "https://api.example.com";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unexpanded build setting") << "https://$(BACKEND_HOST)/x" << "";
        // The opening "$(" alone is enough, without a closing bracket and outside the host.
        QTest::newRow("build setting at the end") << "https://ok.example/$(" << "";
        QTest::newRow("no scheme") << "api.example.com" << "";
        QTest::newRow("other scheme") << "ftp://api.example.com" << "";
        QTest::newRow("no host") << "https:///path" << "";
        QTest::newRow("not a URL") << "https://exa mple.com" << "";
        QTest::newRow("user name") << "https://user@api.example.com" << "";
        QTest::newRow("user and password") << "https://user:pw@api.example.com" << "";
        QTest::newRow("password only") << "https://:pw@api.example.com" << "";
        // QUrl reports an empty user name here, just as it does with no "@" at all, so testing for
        // a non-empty user name would let this row through.
        QTest::newRow("empty user information") << "https://@api.example.com" << "";
        QTest::newRow("plain http to a remote host") << "http://api.example.com" << "";
        QTest::newRow("plain http to localhost") << "http://localhost:8080" << "http://localhost:8080";
        QTest::newRow("plain http to 127.0.0.5") << "http://127.0.0.5:9/x" << "http://127.0.0.5:9/x";
        // QUrl::host() gives "::1" without the brackets, while toString() puts them back.
        QTest::newRow("plain http to ::1") << "http://[::1]:9" << "http://[::1]:9";
        // This is a DNS name that merely begins like a loopback address; a prefix test on the host
        // would accept it.
        QTest::newRow("plain http to a lookalike") << "http://127.0.0.1.example.com" << "";
    }
    void webURL()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto url = TovrinConfiguration::webURL(text);
        if (expected.isEmpty())
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        else {
            // Has to come before the dereference below: QVERIFY leaves the slot when the optional
            // is empty.
            QVERIFY(url);
            QCOMPARE(url->toString(), expected);
        }
    }

    void fromBundle_data()
    {
        // In the three input columns "-" leaves the variable unset, which is a different case from
        // a value that is empty or blank.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("supabase");
        QTest::addColumn<QString>("anonKey");
        QTest::addColumn<QString>("expectedBackend"); // "placeholder"
        QTest::addColumn<QString>("expectedSupabase"); // empty: absent
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<bool>("hasSupabase");
        QTest::newRow("nothing set") << "-" << "-" << "-" << "placeholder" << "" << "" << false;
        QTest::newRow("all set, trimmed") << "  https://api.example.com/base\n" << "\thttps://db.example.com "
                                          << " key \n" << "https://api.example.com/base"
                                          << "https://db.example.com" << "key" << true;
        // A refused backend URL ends the same way as an absent one, so backendURL always holds a
        // usable QUrl and callers need no null check.
        QTest::newRow("refused backend gives placeholder") << "https://$(HOST)" << "-" << "-" << "placeholder"
                                                           << "" << "" << false;
        // The two Supabase values are read independently: the key survives although its URL is
        // refused, and hasSupabase() needs both.
        QTest::newRow("refused database URL with a key") << "-" << "db.example.com" << "key" << "placeholder"
                                                         << "" << "key" << false;
        // Trimming leaves an empty key, so hasSupabase() is false even though the URL is good.
        QTest::newRow("key of spaces only") << "-" << "https://db.example.com" << "   " << "placeholder"
                                            << "https://db.example.com" << "" << false;
    }
    void fromBundle()
    {
        QFETCH(QString, backend);
        QFETCH(QString, supabase);
        QFETCH(QString, anonKey);
        QFETCH(QString, expectedBackend);
        QFETCH(QString, expectedSupabase);
        QFETCH(QString, expectedKey);
        QFETCH(bool, hasSupabase);
        QProcessEnvironment env;
        if (backend != "-")
            env.insert("TovrinBackendURL", backend);
        if (supabase != "-")
            env.insert("TovrinSupabaseURL", supabase);
        if (anonKey != "-")
            env.insert("TovrinSupabaseAnonKey", anonKey);
        // No fallback keys for this configuration.
        env.insert("TOVRIN_BACKEND_URL", "https://fallback.example.com");
        // Both fallback variables are set in every row, so a lookup that used them would show up:
        // "nothing set" would give the fallback host instead of the placeholder.
        env.insert("SUPABASE_URL", "https://fallback-db.example.com");
        const auto config = TovrinConfiguration::fromBundle(bundleWith({}, env));
        QCOMPARE(config.backendURL, expectedBackend == "placeholder" ? TovrinConfiguration::placeholderURL()
                                                                    : QUrl(expectedBackend));
        // Compares presence first, so the value is only dereferenced when there is one.
        QCOMPARE(config.supabaseURL.has_value(), !expectedSupabase.isEmpty());
        if (config.supabaseURL)
            QCOMPARE(*config.supabaseURL, QUrl(expectedSupabase));
        QCOMPARE(config.supabaseAnonKey, expectedKey);
        QCOMPARE(config.hasSupabase(), hasSupabase);
    }

    // The .invalid top-level domain is reserved and has no DNS entries, so a request made with the
    // placeholder fails instead of reaching some real host.
    void placeholderNeverResolves()
    {
        const QUrl url = TovrinConfiguration::placeholderURL();
        QCOMPARE(url.scheme(), "https");
        QVERIFY(url.host().endsWith(".invalid"));
        QVERIFY(url.path().isEmpty());
    }

    void equality()
    {
        const TovrinConfiguration a(QUrl("https://a.example"), std::nullopt, "k");
        QCOMPARE(a, TovrinConfiguration(QUrl("https://a.example"), std::nullopt, "k"));
        // Each unequal case changes a single field: here the database URL is added, and below the
        // key differs only in case, "k" against "K".
        QVERIFY(!(a == TovrinConfiguration(QUrl("https://a.example"), QUrl("https://db.example"), "k")));
        QVERIFY(!(a == TovrinConfiguration(QUrl("https://a.example"), std::nullopt, "K")));
    }

    // The file's key, its environment override and the fallback key of the product backend URL.
    void backendBaseURL_data()
    {
        QTest::addColumn<QString>("fileValue");  // "-": absent
        QTest::addColumn<QString>("envValue");   // "-": absent
        QTest::addColumn<QString>("fallback");   // TOVRIN_BACKEND_URL, "-": absent
        QTest::addColumn<QString>("expected");   // "placeholder"
        QTest::newRow("file") << "https://file.example" << "-" << "-" << "https://file.example";
        // Both sources use the same key name, and the environment's value takes the place of the
        // file's.
        QTest::newRow("environment beats file") << "https://file.example" << "https://env.example" << "-"
                                                << "https://env.example";
        QTest::newRow("fallback key when first is absent") << "-" << "-" << " https://fb.example/p "
                                                           << "https://fb.example/p";
        // Present but empty still counts as set. The lookup stops at the first key, finds no
        // usable URL there and ends at the placeholder, without trying the fallback.
        QTest::newRow("empty first key wins over fallback") << "-" << "" << "https://fb.example"
                                                            << "placeholder";
        // The choice of key comes before the check of its value: plain http to a remote host is
        // refused, yet the good fallback is not used in its stead.
        QTest::newRow("refused value") << "http://remote.example" << "-" << "https://fb.example"
                                       << "placeholder";
        QTest::newRow("nothing") << "-" << "-" << "-" << "placeholder";
    }
    void backendBaseURL()
    {
        QFETCH(QString, fileValue);
        QFETCH(QString, envValue);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QList<QPair<QString, QString>> file;
        if (fileValue != "-")
            file.append({"TovrinBackendURL", fileValue});
        QProcessEnvironment env;
        if (envValue != "-")
            env.insert("TovrinBackendURL", envValue);
        if (fallback != "-")
            env.insert("TOVRIN_BACKEND_URL", fallback);
        // baseURL() takes no argument and reads the shared BundleInfo, so the row's values have to
        // be installed before the call.
        BundleInfo::setShared(bundleWith(file, env));
        QCOMPARE(NativeBackendConfiguration::baseURL(),
                 expected == "placeholder" ? TovrinConfiguration::placeholderURL() : QUrl(expected));
        // Puts a default BundleInfo back, so that later slots do not see this row's keys.
        BundleInfo::setShared(BundleInfo());
    }

    // The rows ask for exactly one slash where base and path meet, however many either side
    // brings, and for a base path that is kept rather than replaced, as QUrl::resolved() would do
    // for a path with a leading slash.
    void join_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no base path, leading slash") << "https://h" << "/api/x" << "https://h/api/x";
        QTest::newRow("no base path, no slash") << "https://h" << "api/x" << "https://h/api/x";
        QTest::newRow("base path kept") << "https://h/prefix" << "/api/x" << "https://h/prefix/api/x";
        QTest::newRow("base path with slash") << "https://h/prefix/" << "api/x" << "https://h/prefix/api/x";
        QTest::newRow("doubled slashes collapse to one") << "https://h/prefix//" << "//api/x"
                                                        << "https://h/prefix/api/x";
        // The text after "?" has to become the URL's query; set as part of the path, the "?" would
        // be escaped to %3F. The %2B must survive too, since many servers read a bare "+" as a
        // space.
        QTest::newRow("query in the path") << "http://127.0.0.1:5/p" << "/api/s?limit=5&q=a%2Bb"
                                           << "http://127.0.0.1:5/p/api/s?limit=5&q=a%2Bb";
        // Decoding %2F would turn the one segment "a%2Fb%20c" into two, "a" and "b c", and so
        // address another resource.
        QTest::newRow("encoded segment stays encoded") << "https://h" << "/api/sessions/a%2Fb%20c"
                                                       << "https://h/api/sessions/a%2Fb%20c";
        QTest::newRow("supabase path") << "https://db.example" << "/auth/v1/token"
                                       << "https://db.example/auth/v1/token";
    }
    void join()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The fully encoded form is compared because the default one shows %20 as a space and
        // would hide a lost escape.
        QCOMPARE(NativeBackendConfiguration::join(QUrl(base), path).toString(QUrl::FullyEncoded), expected);
    }

    // An HTTP error status is an answer, not a failure: 404 and 500 come back as a reply with
    // their body, and an exception here would fail the test.
    void transportReturnsEveryStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void transportReturnsEveryStatus()
    {
        QFETCH(int, status);
        FakeServer server;
        // The route is registered by path alone, while the recorded target further down includes
        // the query "?a=1".
        server.on("POST", "/echo", FakeReply::withStatus(status, "body " + QByteArray::number(status))
                                       .header("X-Answer", "yes"));
        QNetworkAccessManager nam;
        URLSessionTransport transport(&nam);
        HTTPRequest request(server.url("/echo?a=1"), "POST");
        request.setHeader("Content-Type", "application/json");
        request.setHeader("X-Custom", "v");
        request.body = "{\"k\":1}";
        const HTTPReply reply = wait(transport.send(request));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, "body " + QByteArray::number(status));
        // Looked up in lower case although sent as "X-Answer", because HTTP header names ignore
        // case.
        QCOMPARE(reply.header("x-answer"), "yes");
        const RecordedRequest got = server.lastRequest();
        QCOMPARE(got.method, "POST");
        QCOMPARE(got.target, "/echo?a=1");
        QCOMPARE(got.header("X-Custom"), "v");
        QCOMPARE(got.body, "{\"k\":1}");
    }

    void transportFailures()
    {
        QNetworkAccessManager nam;
        URLSessionTransport transport(&nam);
        bool leaksAddress = false;
        // Returns the error code of a failed send, or nullopt if it succeeds, which then matches
        // none of the expected codes. It also notes, over all calls, whether a message shows a
        // server address or a file path; that is checked once at the end.
        auto kindOf = [&](HTTPRequest request) -> std::optional<NativeURLError::Code> {
            try {
                wait(transport.send(request));
            } catch (const NativeURLError &e) {
                leaksAddress = leaksAddress || e.userMessage().contains("127.0.0.1") || e.userMessage().contains("/tmp");
                return e.code();
            }
            return std::nullopt;
        };

        // Nothing listens on the port any more.
        QUrl closedURL;
        {
            // The server is destroyed at the closing brace while its URL is kept, so the
            // connection is refused.
            FakeServer gone;
            closedURL = gone.url("/x");
        }
        QCOMPARE(kindOf(HTTPRequest(closedURL)), NativeURLError::cannotConnectToHost);

        // A file URL answers, but not with HTTP.
        QTemporaryDir dir;
        QFile f(dir.filePath("a.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        QCOMPARE(kindOf(HTTPRequest(QUrl::fromLocalFile(f.fileName()))), NativeURLError::badServerResponse);

        // A server that never answers runs into the request's time-out.
        FakeServer slow;
        // The answer is due after 3 s and the request gives up after 300 ms, so only the time-out
        // can end this send.
        slow.on("GET", "/slow", FakeReply::withStatus(200, "late").after(3s));
        HTTPRequest timed(slow.url("/slow"));
        timed.timeoutMs = 300;
        QCOMPARE(kindOf(timed), NativeURLError::timedOut);
        QVERIFY2(!leaksAddress, "the sentence must not carry the URL");
    }

    // A credential is never carried to another origin by a redirect.
    void credentialsStayOnTheirOrigin()
    {
        // Both servers are alive at once on this machine and so differ in port, which already
        // makes them two origins.
        FakeServer other;
        other.on("GET", "/landing", FakeReply::withStatus(200, "other"));
        FakeServer server;
        server.on("GET", "/moved", FakeReply::withStatus(302).header("Location", other.url("/landing").toEncoded()));
        QNetworkAccessManager nam;
        URLSessionTransport transport(&nam);
        HTTPRequest request(server.url("/moved"));
        request.setHeader("Authorization", "Bearer secret");
        const HTTPReply reply = wait(transport.send(request));
        // With an Authorization header the 302 itself is the reply; the other server must not see
        // any request, with or without the header.
        QCOMPARE(reply.status, 302);
        QCOMPARE(other.requests().size(), 0);

        // The same redirect without a credential is followed to its end, which shows that the
        // header made the difference above.
        HTTPRequest plain(server.url("/moved"));
        const HTTPReply followed = wait(transport.send(plain));
        QCOMPARE(followed.status, 200);
        QCOMPARE(followed.body, "other");
    }

    // The send core: a file body goes out whole with its length and reports its progress.
    void fileBodyIsStreamedWithItsLength()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("audio.m4a"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A digit at every 97th byte breaks up the run of "a": offsets 0, 97 and 194 hold "0", "7"
        // and "4". A lost, repeated or swapped block would then usually alter the content and not
        // just its length.
        QByteArray content(300'000, 'a');
        for (int i = 0; i < content.size(); i += 97)
            content[i] = char('0' + i % 10);
        file.write(content);
        file.close();
        FakeServer server;
        server.on("PUT", "/upload", FakeReply::withStatus(201, "ok"));
        QNetworkAccessManager nam;
        QList<QPair<qint64, qint64>> progress;
        HTTPSend::Options options;
        options.bodyFile = file.fileName();
        // The callback holds a reference to progress, so the list has to outlive the send; wait()
        // guarantees that by returning only once the task is done.
        options.uploadProgress = [&](qint64 sent, qint64 total) { progress.append({sent, total}); };
        const HTTPReply reply = wait(HTTPSend::send(&nam, HTTPRequest(server.url("/upload"), "PUT"), options));
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.body, "ok");
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().header("Content-Length"), QByteArray::number(content.size()));
        QVERIFY(server.requests().first().body == content);
        // Qt may add a closing (0, 0) once the reply is done.
        QVERIFY(progress.contains(QPair<qint64, qint64>(content.size(), content.size())));

        // Reuses the same options with a file that does not exist. The send has to fail before
        // anything goes out, so the server's count stays at 1.
        options.bodyFile = dir.filePath("missing.m4a");
        bool refused = false;
        try {
            wait(HTTPSend::send(&nam, HTTPRequest(server.url("/upload"), "PUT"), options));
        } catch (const TovrinError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(server.requests().size(), 1);
    }

    // How a send ends: a time-out and an abandon both stop the reply, and are told apart; a body
    // shorter than announced is a dropped connection; a HEAD answer has no body to count.
    void sendEndings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("code"); // 0: an answer
        QTest::newRow("time-out") << "time-out" << int(NativeURLError::timedOut);
        QTest::newRow("abandoned") << "abandon" << int(NativeURLError::cancelled);
        QTest::newRow("body cut short") << "short" << int(NativeURLError::networkConnectionLost);
        QTest::newRow("HEAD with a length") << "head" << 0;
    }

    void sendEndings()
    {
        QFETCH(QString, ending);
        QFETCH(int, code);
        FakeServer server;
        server.on("GET", "/slow", FakeReply::withStatus(200, "late").after(5s));
        // Announces 4000 bytes and closes the connection after 1000.
        server.on("GET", "/short", FakeReply::withStatus(200, QByteArray(4000, 'x')).dropAfter(1000));
        // A HEAD reply may state the length a GET would have. Counting the body against it would
        // give 0 of 1234 and wrongly report a lost connection.
        server.on("HEAD", "/head", FakeReply::withStatus(200).header("Content-Length", "1234"));
        QNetworkAccessManager nam;
        HTTPRequest request(server.url(ending == "short" ? "/short" : ending == "head" ? "/head" : "/slow"));
        if (ending == "head")
            request.method = "HEAD";
        // The time-out row gives up after 200 ms, well before the 5 s answer. The others get 20 s,
        // longer than that answer, so "abandoned" cannot end through a time-out by mistake.
        request.timeoutMs = ending == "time-out" ? 200 : 20'000;
        HTTPSend::Options options;
        std::function<void()> abandon;
        // The send hands out a function that stops it. It has to arrive before the request reaches
        // the server, since the slot connected below calls it at that moment and an empty
        // std::function would throw.
        options.started = [&](std::function<void()> call) { abandon = std::move(call); };
        // Abandoned once the server holds the request.
        if (ending == "abandon")
            connect(&server, &FakeServer::requestReceived, this, [&] { abandon(); });
        // One of these two is filled, depending on whether the send returns or throws.
        std::optional<NativeURLError::Code> failure;
        std::optional<HTTPReply> reply;
        try {
            reply = wait(HTTPSend::send(&nam, request, options));
        } catch (const NativeURLError &e) {
            failure = e.code();
        }
        // Checked in every row: the stop function is handed out however the send ends.
        QVERIFY(abandon);
        if (code == 0) {
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
        } else {
            QVERIFY(failure);
            QCOMPARE(int(*failure), code);
        }
    }
};

QTEST_MAIN(TestConfig)
#include "tst_config.moc"
