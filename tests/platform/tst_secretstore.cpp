#include "backend/auth/SessionStore.h"
#include "platform/SecretPrefetch.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <cstdio>

namespace {

const StoredSession ada{"access-1", "refresh-1", AccountProfile{"u1", "ada@example.com", "Ada"}};
const StoredSession grace{"access-2", "refresh-2", AccountProfile{"u2", "grace@example.com", "Grace"}};

bool haveSessionBus()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Run as a child with a session bus address that leads nowhere: print what a read gives.
int probeWithoutSecretService()
{
    // A read ahead that fails leaves the answer to the store's own read.
    SecretPrefetch::start("tovrin.test.absent", {"session"});
    const SecretLookup direct = SecretPrefetch::readDirect("tovrin.test.absent", "session");
    if (direct.status != SecretLookup::Status::Failed)
        return 2;
    KeychainSecretStore store;
    // A store that cannot be asked may hold anything: the read decides.
    if (!store.mayHold("tovrin.test.absent", "session"))
        return 3;
    const SecretLookup lookup = store.read("tovrin.test.absent", "session");
    const bool wrote = store.write("tovrin.test.absent", "session", "x");
    std::printf("%d %d\n", int(lookup.status), wrote ? 1 : 0);
    return 0;
}

// Run as a child whose helper (TOVRIN_SECRET_PROBE_HELPER) is broken: the read ahead and the
// direct calls give no answer, and the store reads and writes the items itself.
int probeBrokenHelper()
{
    const QString service = qEnvironmentVariable("TOVRIN_SECRET_PROBE_SERVICE");
    SecretPrefetch::setHelper(qEnvironmentVariable("TOVRIN_SECRET_PROBE_HELPER"),
                              qEnvironmentVariableIntValue("TOVRIN_SECRET_PROBE_BOUND_MS"));
    SecretPrefetch::start(service, {"access"});
    if (SecretPrefetch::take(service, "access"))
        return 2;
    if (SecretPrefetch::readDirect(service, "access").status != SecretLookup::Status::Failed)
        return 3;
    if (SecretPrefetch::writeDirect(service, "direct", "x", "Tovrin access token (ada@example.com)"))
        return 4;
    KeychainSecretStore store;
    const SecretLookup lookup = store.read(service, "access");
    const bool wrote = store.write(service, "labelled", "labelled-token", "Tovrin access token (ada@example.com)");
    std::printf("%d %s %d %s\n", int(lookup.status), lookup.data.constData(), wrote ? 1 : 0,
                store.read(service, "labelled").data.constData());
    return 0;
}

// Run as a child: reads ahead, reads and writes through the real helper only, then prints the
// Secret Service libraries this process has mapped ("none" when it has none).
int probeMappedLibraries()
{
    const QString service = qEnvironmentVariable("TOVRIN_SECRET_PROBE_SERVICE");
    SecretPrefetch::start(service, {"access", "absent"});
    const std::optional<SecretLookup> taken = SecretPrefetch::take(service, "access");
    if (!taken || taken->data != "mapped-token")
        return 2;
    if (SecretPrefetch::take(service, "absent"))
        return 3;
    if (SecretPrefetch::writeDirect(service, "labelled", "written", "Tovrin refresh token (ada@example.com)") != true)
        return 4;
    if (SecretPrefetch::readDirect(service, "labelled").data != "written")
        return 5;
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return 6;
    QStringList mapped;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        for (const char *library : {"libsecret-1.so", "libgio-2.0.so", "libgobject-2.0.so"}) {
            if (line.contains(library) && !mapped.contains(library))
                mapped.append(library);
        }
    }
    std::printf("%s\n", mapped.isEmpty() ? "none" : qPrintable(mapped.join(' ')));
    return 0;
}

// The labels of the Secret Service items with the keychain library's attributes for the item,
// as a keyring manager lists them.
QStringList secretServiceLabels(const QString &service, const QString &account)
{
    const QString bus = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage search = QDBusMessage::createMethodCall(bus, QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> attributes{{"user", account}, {"server", service}};
    search << QVariant::fromValue(attributes);
    const QDBusMessage found = QDBusConnection::sessionBus().call(search);
    QStringList labels;
    if (found.type() != QDBusMessage::ReplyMessage)
        return {QStringLiteral("search failed: ") + found.errorMessage()};
    for (const QVariant &part : found.arguments()) {
        for (const QDBusObjectPath &item : qdbus_cast<QList<QDBusObjectPath>>(part)) {
            QDBusMessage get = QDBusMessage::createMethodCall(bus, item.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Label");
            const QDBusMessage label = QDBusConnection::sessionBus().call(get);
            labels.append(qdbus_cast<QDBusVariant>(label.arguments().value(0)).variant().toString());
        }
    }
    return labels;
}

} // namespace

// The tests that speak to the Secret Service itself need one, and a desktop that uses it.
#define SKIP_WITHOUT_SECRET_SERVICE()                                                                \
    do {                                                                                           \
        if (!haveSessionBus())                                                                     \
            QSKIP("no session bus: run under scripts/with-test-services");                         \
        if (!SecretPrefetch::secretServiceIsTheBackend())                                          \
            QSKIP("this desktop keeps its secrets in KWallet");                                    \
    } while (false)

// A service name no other test run uses.
QString uniqueService()
{
    return "tovrin.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class TestSecretStore : public QObject
{
    Q_OBJECT
private slots:
    // Installed, the application is in bin/ and the helper in libexec/ beside it; in the build
    // folder the helper is beside the application. An installed helper must be executable.
    void helperOfTheProgramsFolder_data()
    {
        QTest::addColumn<QString>("installed"); // "": none in libexec/; "x": executable
        QTest::addColumn<QString>("expected");
        QTest::newRow("installed") << QStringLiteral("x") << QStringLiteral("bin/../libexec/tovrin-secrets");
        QTest::newRow("build folder") << QString() << QStringLiteral("bin/tovrin-secrets");
        QTest::newRow("installed, not executable") << QStringLiteral("-") << QStringLiteral("bin/tovrin-secrets");
    }
    void helperOfTheProgramsFolder()
    {
        QFETCH(QString, installed);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")) && QDir(prefix.path()).mkpath(QStringLiteral("libexec")));
        if (!installed.isEmpty()) {
            QFile helper(prefix.filePath(QStringLiteral("libexec/tovrin-secrets")));
            QVERIFY(helper.open(QIODevice::WriteOnly));
            helper.close();
            QVERIFY(helper.setPermissions(installed == QLatin1String("x") ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
        }
        const std::string folder = (prefix.path() + QStringLiteral("/bin/")).toStdString();
        QCOMPARE(QString::fromStdString(SecretPrefetch::helperIn(folder)), prefix.filePath(expected));
    }

    void memoryStoreTellsTheThreeStatesApart()
    {
        MemorySecretStore store;
        QCOMPARE(store.read("svc", "acct").status, SecretLookup::Status::NotFound);
        QVERIFY(store.write("svc", "acct", "secret"));
        const SecretLookup found = store.read("svc", "acct");
        QCOMPARE(found.status, SecretLookup::Status::Found);
        QCOMPARE(found.data, "secret");
        store.setFailing(true);
        QCOMPARE(store.read("svc", "acct").status, SecretLookup::Status::Failed);
        QVERIFY(!store.write("svc", "acct", "other"));
        QVERIFY(!store.remove("svc", "acct"));
        store.setFailing(false);
        QCOMPARE(store.read("svc", "acct").data, "secret");
        QVERIFY(store.remove("svc", "acct"));
        QVERIFY(store.remove("svc", "acct"));
        QCOMPARE(store.read("svc", "acct").status, SecretLookup::Status::NotFound);
    }

    void sessionJsonIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("loads");
        QTest::newRow("complete") << QByteArray(R"({"accessToken":"a","refreshToken":"r","profile":{"id":"i","email":"e","displayName":"d"}})") << true;
        QTest::newRow("extra keys") << QByteArray(R"({"accessToken":"a","refreshToken":"r","x":1,"profile":{"id":"i","email":"e","displayName":"d","y":[]}})") << true;
        QTest::newRow("not JSON") << QByteArray("access-token") << false;
        QTest::newRow("no refreshToken") << QByteArray(R"({"accessToken":"a","profile":{"id":"i","email":"e","displayName":"d"}})") << false;
        QTest::newRow("null refreshToken") << QByteArray(R"({"accessToken":"a","refreshToken":null,"profile":{"id":"i","email":"e","displayName":"d"}})") << false;
        QTest::newRow("profile without displayName") << QByteArray(R"({"accessToken":"a","refreshToken":"r","profile":{"id":"i","email":"e"}})") << false;
        QTest::newRow("number as token") << QByteArray(R"({"accessToken":1,"refreshToken":"r","profile":{"id":"i","email":"e","displayName":"d"}})") << false;
        QTest::newRow("a list") << QByteArray("[]") << false;
    }
    void sessionJsonIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, loads);
        MemorySecretStore secrets;
        secrets.write("svc", "session", json);
        KeychainSessionStore store("svc", &secrets);
        QCOMPARE(store.load().has_value(), loads);
        // A damaged item reads as no session, not as a failed store.
        QCOMPARE(store.lookup().state, loads ? KeychainSessionStore::Lookup::State::Session
                                             : KeychainSessionStore::Lookup::State::NoSession);
        if (!loads) {
            store.save(ada);
            QCOMPARE(*store.load(), ada);
        }
    }

    void keychainSessionStoreStates()
    {
        MemorySecretStore secrets;
        KeychainSessionStore store("vantoq.mac", &secrets);
        QCOMPARE(store.lookup().state, KeychainSessionStore::Lookup::State::NoSession);
        QVERIFY(!store.load());
        store.save(ada);
        QCOMPARE(*store.load(), ada);
        store.save(grace);
        QCOMPARE(secrets.itemCount(), 1);
        QCOMPARE(*store.load(), grace);
        QCOMPARE(StoredSession::decode(secrets.read("vantoq.mac", "session").data), grace);

        // Same service, same item; another service, another item.
        KeychainSessionStore twin("vantoq.mac", &secrets);
        QCOMPARE(*twin.load(), grace);
        KeychainSessionStore other("other.service", &secrets);
        QVERIFY(!other.load());

        secrets.setFailing(true);
        const auto failed = store.lookup();
        QCOMPARE(failed.state, KeychainSessionStore::Lookup::State::Failed);
        QVERIFY(!store.load());
        store.save(ada); // silent
        store.clear();   // silent
        secrets.setFailing(false);
        QCOMPARE(*store.load(), grace);

        store.clear();
        store.clear();
        QVERIFY(!store.load());
        QVERIFY(!twin.load());
    }

    void memorySessionStore()
    {
        MemorySessionStore store(ada);
        QCOMPARE(*store.load(), ada);
        QCOMPARE(*store.load(), ada);
        store.save(grace);
        QCOMPARE(*store.load(), grace);
        store.clear();
        QVERIFY(!store.load());
        QVERIFY(!MemorySessionStore().load());
    }

    // Against the real Secret Service (gnome-keyring on the private session bus of the test run).
    void realSecretService()
    {
        if (!haveSessionBus())
            QSKIP("no session bus: run under scripts/with-test-services");
        KeychainSecretStore secrets;
        const QString service = uniqueService();
        QCOMPARE(secrets.read(service, "session").status, SecretLookup::Status::NotFound);
        const QByteArray binary("\x00\x01{json}\xff", 9);
        QVERIFY(secrets.write(service, "session", binary));
        SecretLookup found = secrets.read(service, "session");
        QCOMPARE(found.status, SecretLookup::Status::Found);
        QCOMPARE(found.data, binary);
        QVERIFY(secrets.write(service, "session", "second"));
        QCOMPARE(secrets.read(service, "session").data, "second");
        QCOMPARE(secrets.read(service, "other-account").status, SecretLookup::Status::NotFound);

        KeychainSessionStore store(service, &secrets);
        store.save(ada);
        QCOMPARE(*KeychainSessionStore(service, &secrets).load(), ada);
        store.clear();
        QCOMPARE(store.lookup().state, KeychainSessionStore::Lookup::State::NoSession);
        QVERIFY(secrets.remove(service, "session")); // already gone: still fine
    }

    // The look that opens no session finds the library's items, labelled or not, and only them.
    void mayHoldFindsTheLibrarysItems()
    {
        SKIP_WITHOUT_SECRET_SERVICE();
        KeychainSecretStore secrets;
        const QString service = uniqueService();
        QVERIFY(!secrets.mayHold(service, "session"));
        QVERIFY(secrets.write(service, "session", "token"));
        QVERIFY(secrets.mayHold(service, "session"));
        QVERIFY(!secrets.mayHold(service, "other-account"));
        QVERIFY(!secrets.mayHold(service + ".other", "session"));
        QVERIFY(secrets.write(service, "labelled", "token", "Tovrin access token (ada@example.com)"));
        QVERIFY(secrets.mayHold(service, "labelled"));
        QVERIFY(secrets.remove(service, "session"));
        QVERIFY(secrets.remove(service, "labelled"));
        QVERIFY(!secrets.mayHold(service, "session"));
        QVERIFY(!secrets.mayHold(service, "labelled"));
    }

    // An item written with a label shows it in the keyring; its lookup attributes stay the
    // keychain library's, so the library, the read ahead and a later write find the same item.
    void labelledItemsKeepTheirLookup()
    {
        SKIP_WITHOUT_SECRET_SERVICE();
        KeychainSecretStore secrets;
        const QString service = uniqueService();
        // Written by the library first, as earlier versions did: one item labelled with the service.
        QVERIFY(secrets.write(service, "access", "old-token"));
        QCOMPARE(secretServiceLabels(service, "access"), QStringList{service});

        QVERIFY(secrets.write(service, "access", "new-token", "Tovrin access token (ada@example.com)"));
        QCOMPARE(secretServiceLabels(service, "access"), QStringList{"Tovrin access token (ada@example.com)"});
        QCOMPARE(secrets.read(service, "access").data, "new-token");
        QCOMPARE(SecretPrefetch::readDirect(service, "access").data, "new-token");
        const QByteArray binary("\x00\x01{json}\xff", 9);
        QVERIFY(secrets.write(service, "access", binary, "Tovrin access token (grace@example.com)"));
        QCOMPARE(secretServiceLabels(service, "access"), QStringList{"Tovrin access token (grace@example.com)"});
        QCOMPARE(secrets.read(service, "access").data, binary);
        QVERIFY(secrets.remove(service, "access"));
        QCOMPARE(secretServiceLabels(service, "access"), QStringList{});
    }

    // The start-up read ahead reads what the store's own jobs wrote, is taken once, and gives way
    // to the store after a write; items it cannot vouch for are read the ordinary way.
    void prefetchAgreesWithTheStore()
    {
        SKIP_WITHOUT_SECRET_SERVICE();
        KeychainSecretStore secrets;
        const QString service = uniqueService();
        const QByteArray token("eyJhbGciOi.\xc3\xa9t-token");
        const QByteArray binary("\x00\x01{json}\xff", 9);
        QVERIFY(secrets.write(service, "access", token));
        QVERIFY(secrets.write(service, "binary", binary));

        // Read directly: the same bytes, and absence told apart from failure.
        QCOMPARE(SecretPrefetch::readDirect(service, "access").data, token);
        QCOMPARE(SecretPrefetch::readDirect(service, "binary").data, binary);
        QCOMPARE(SecretPrefetch::readDirect(service, "absent").status, SecretLookup::Status::NotFound);

        SecretPrefetch::start(service, {"access", "binary", "absent", "rewritten"});
        QVERIFY(secrets.write(service, "rewritten", "after")); // written while the read ahead runs
        QVERIFY(!secrets.readWaits(service, "rewritten")); // dropped: the store reads it itself
        QVERIFY(!secrets.readWaits(service, "never-read-ahead"));
        // Taken from the read ahead once; the next read asks the store and agrees.
        const std::optional<SecretLookup> taken = SecretPrefetch::take(service, "access");
        QVERIFY(taken && taken->isFound());
        QCOMPARE(taken->data, token);
        QVERIFY(!SecretPrefetch::take(service, "access"));
        QVERIFY(!secrets.readWaits(service, "access"));
        SecretPrefetch::settle();
        QVERIFY(!secrets.readWaits(service, "binary")); // landed
        QCOMPARE(secrets.read(service, "access").data, token);
        QCOMPARE(secrets.read(service, "binary").data, binary);
        QCOMPARE(secrets.read(service, "absent").status, SecretLookup::Status::NotFound);
        QCOMPARE(secrets.read(service, "rewritten").data, "after");
        QVERIFY(!SecretPrefetch::take(service, "rewritten"));
        for (const char *account : {"access", "binary", "rewritten"})
            QVERIFY(secrets.remove(service, account));
    }

    // The helper does the Secret Service's work in its own process: this one maps none of the
    // libraries it uses.
    void helperKeepsTheLibrariesOutOfThisProcess()
    {
        SKIP_WITHOUT_SECRET_SERVICE();
        KeychainSecretStore secrets;
        const QString service = uniqueService();
        QVERIFY(secrets.write(service, "access", "mapped-token"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOVRIN_SECRET_PROBE", "maps");
        env.insert("TOVRIN_SECRET_PROBE_SERVICE", service);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60'000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), "none");
        QVERIFY2(child.readAllStandardError().isEmpty(), "the helper's answers were all taken");
        QCOMPARE(secrets.read(service, "labelled").data, "written");
        QCOMPARE(secretServiceLabels(service, "labelled"), QStringList{"Tovrin refresh token (ada@example.com)"});
        for (const char *account : {"access", "labelled"})
            QVERIFY(secrets.remove(service, account));
    }

    // A helper that is missing, crashes, hangs or answers out of form gives no answer (even one
    // that looks found), says why without the secret, and the store reads and writes itself.
    void brokenHelperFallsBackToTheStore_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no such program
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<int>("boundMs"); // 0: the default (30 s)
        QTest::newRow("missing") << QByteArray() << QByteArray("could not be started") << 0;
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << QByteArray("signal 11") << 0;
        QTest::newRow("hangs") << QByteArray("exec sleep 600") << QByteArray("no answer within 1.0 s") << 1000;
        QTest::newRow("hangs after closing its output") << QByteArray("exec >&-; exec sleep 600") << QByteArray("no answer within 1.0 s") << 1000;
        QTest::newRow("not an answer") << QByteArray("printf 'token please'") << QByteArray("not in the expected form") << 0;
        QTest::newRow("cut short") << QByteArray(R"(printf 'TVS1\000\000\000\000\020abc')") << QByteArray("not in the expected form") << 0;
        QTest::newRow("length past any token") << QByteArray(R"(printf 'TVS1\000\377\377\377\377abc')") << QByteArray("not in the expected form") << 0;
        QTest::newRow("no such status") << QByteArray(R"(printf 'TVS1\007\000\000\000\000')") << QByteArray("not in the expected form") << 0;
        QTest::newRow("no answers") << QByteArray("printf 'TVS1'") << QByteArray("after 0 of 1 answers") << 0;
        QTest::newRow("fails after answering") << QByteArray(R"(printf 'TVS1\000\000\000\000\003abc'; exit 3)") << QByteArray("status 3") << 0;
    }
    void brokenHelperFallsBackToTheStore()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, reason);
        QFETCH(int, boundMs);
        SKIP_WITHOUT_SECRET_SERVICE();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString helper = dir.filePath("tovrin-secrets");
        if (!script.isEmpty()) {
            QFile file(helper);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script + "\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        KeychainSecretStore secrets;
        const QString service = uniqueService();
        QVERIFY(secrets.write(service, "access", "stored-token"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOVRIN_SECRET_PROBE", "broken-helper");
        env.insert("TOVRIN_SECRET_PROBE_HELPER", helper);
        env.insert("TOVRIN_SECRET_PROBE_BOUND_MS", QString::number(boundMs));
        env.insert("TOVRIN_SECRET_PROBE_SERVICE", service);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray log = child.readAllStandardError();
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray::number(int(SecretLookup::Status::Found)) + " stored-token 1 labelled-token");
        QVERIFY2(log.contains("gave no answer") && log.contains(reason), log.constData());
        QVERIFY(!log.contains("stored-token") && !log.contains("labelled-token"));
        for (const char *account : {"access", "labelled"})
            QVERIFY(secrets.remove(service, account));
    }

    // Without any Secret Service a read fails instead of reading as "no item", and nothing is
    // written anywhere else.
    void missingSecretServiceIsAFailure()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovrin-test-bus");
        env.insert("TOVRIN_SECRET_PROBE", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray out = child.readAllStandardOutput().trimmed();
        QCOMPARE(out, QByteArray::number(int(SecretLookup::Status::Failed)) + " 0");
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The helper is found beside this program (tests/CMakeLists.txt), as beside bin/tovrin in the build folder.
    const QByteArray probe = qgetenv("TOVRIN_SECRET_PROBE");
    if (probe == "broken-helper")
        return probeBrokenHelper();
    if (probe == "maps")
        return probeMappedLibraries();
    if (!probe.isEmpty())
        return probeWithoutSecretService();
    TestSecretStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretstore.moc"
