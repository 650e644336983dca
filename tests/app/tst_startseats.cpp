// The real program started as a user starts it, against the local backend: signed in to the
// demo account (its e-mail and password, the tokens in the Secret Service as a sign-in leaves
// them) or signed out. On a Wayland compositor with no seat at all (headless weston: no keyboard,
// no pointer, as in a kiosk or a remote session), and at every scale factor from 1 to 3 in
// quarter steps on the software renderer. Each start must draw its content frame with the
// screen it should, run the work that waits for that frame (the app's tooltip made among it),
// keep drawing once the backend's data arrive, and end cleanly on SIGTERM: a crash anywhere in
// there fails it.
#include "account/AccountRecords.h"
#include "account/AccountStore.h"
#include "platform/SecretStore.h"
#include "support/HeadlessWeston.h"
#include "support/LocalBackendProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>
#include <memory>

namespace {

// A fresh home for one start, signed in or out.
struct Home
{
    QTemporaryDir root;
    QString path(const char *sub) const { return root.path() + QLatin1Char('/') + QLatin1String(sub); }

    bool make() const
    {
        for (const char *sub : {"data", "config/app.tovrin.Tovrin", "cache", "runtime"})
            if (!QDir().mkpath(path(sub)))
                return false;
        return QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The defaults a finished set-up leaves, and a sign-in's profile and consent.
    void writeDefaults(const QJsonObject &user) const
    {
        QSettings ini(path("config/app.tovrin.Tovrin/defaults.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("didFinishPermissionSetup"), true);
        if (!user.isEmpty()) {
            NativeAccountProfile profile;
            profile.id = user.value(QStringLiteral("id")).toString();
            profile.email = user.value(QStringLiteral("email")).toString();
            profile.displayName = QStringLiteral("Demo");
            ini.setValue(QStringLiteral("vantoq.native.account.profile"),
                         QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
            ini.setValue(QStringLiteral("vantoq.native.aiConsentAccounts"), QStringList{profile.id});
        }
        ini.sync();
    }
};

// One run of the program, its standard output gathered line by line.
class Run
{
public:
    QProcess process;
    QByteArray output;
    QByteArray errors;

    // Waits until a line starting with `start` was printed; false when the process ended first
    // or the guard passed.
    bool waitForLine(const QByteArray &start)
    {
        QElapsedTimer guard;
        guard.start();
        while (!hasLine(start)) {
            if (process.state() == QProcess::NotRunning || guard.elapsed() > 2 * hangGuardMs)
                return false;
            process.waitForReadyRead(1000);
            output += process.readAllStandardOutput();
            errors += process.readAllStandardError();
        }
        return true;
    }

    QByteArray line(const QByteArray &start) const
    {
        for (const QByteArray &l : output.split('\n'))
            if (l.startsWith(start))
                return l;
        return {};
    }
    bool hasLine(const QByteArray &start) const { return !line(start).isEmpty(); }

    // SIGTERM takes the program's quit road: it must end by itself, with status 0.
    QString quit()
    {
        if (process.state() == QProcess::NotRunning)
            return ended();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(2 * hangGuardMs)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("did not end on SIGTERM");
        }
        errors += process.readAllStandardError();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return ended();
        return {};
    }

    QString ended() const
    {
        return QStringLiteral("ended (%1, status %2); its output:\n%3\n%4")
            .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exited"))
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(output.right(2000)), QString::fromLocal8Bit(errors.right(4000)));
    }
};

// A private X server (Xvfb) of a laptop's screen, on a display number it picks itself.
class PrivateX
{
public:
    ~PrivateX()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(hangGuardMs))
                m_server.kill();
        }
    }

    // Waits for the server to say which display it opened; false when it did not.
    bool start()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        m_server.setChildProcessModifier([fd = ready[1]] { ::dup2(fd, 3); });
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        ::close(ready[1]);
        QByteArray number;
        if (m_server.waitForStarted(hangGuardMs)) {
            // The server writes its display number once it accepts clients.
            char c = 0;
            while (::read(ready[0], &c, 1) == 1 && c != '\n')
                number += c;
        }
        ::close(ready[0]);
        if (number.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace

class TestStartSeats : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalBackendProcess> m_backend;
    QJsonObject m_session; // the demo account's sign-in: tokens and user

    // A fresh local backend for each start (its demo meetings still processing, so the sidebar
    // shows them turning), and the demo account's sign-in, with its e-mail and password.
    bool startBackend()
    {
        m_backend = std::make_unique<LocalBackendProcess>();
        if (!m_backend->start())
            return false;
        const LocalBackendProcess::Answer signIn = m_backend->request(
            "POST", QStringLiteral("/auth/v1/token?grant_type=password"),
            QJsonDocument(QJsonObject{{"email", m_backend->demoEmail}, {"password", m_backend->demoPassword}}).toJson(),
            {{"apikey", m_backend->anonKey.toUtf8()}});
        m_session = signIn.json();
        return signIn.status == 200 && !m_session.value(QStringLiteral("access_token")).toString().isEmpty();
    }

    // How often the program has asked for the session list so far.
    int listRequests()
    {
        const QJsonDocument log = QJsonDocument::fromJson(m_backend->request("GET", QStringLiteral("/__control/requests")).body);
        const QJsonArray requests = log.isArray() ? log.array() : log.object().value(QStringLiteral("requests")).toArray();
        int count = 0;
        for (const QJsonValue &r : requests)
            count += r.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/api/cloud-rows");
        return count;
    }

    // Starts the program in `home` with `variables` on top of this process's environment.
    std::unique_ptr<Run> start(const Home &home, const QProcessEnvironment &variables)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.root.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path("runtime"));
        const QString url = m_backend->baseUrl.toString();
        env.insert(QStringLiteral("TovrinBackendURL"), url);
        env.insert(QStringLiteral("TovrinSupabaseURL"), url);
        env.insert(QStringLiteral("TovrinSupabaseAnonKey"), m_backend->anonKey);
        env.insert(QStringLiteral("TOVRIN_REPORT_START"), QStringLiteral("1"));
        env.remove(QStringLiteral("TOVRIN_EXIT_AFTER_FIRST_FRAME"));
        // The renderer of a machine without a graphics device.
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        for (const QString &key : variables.keys()) {
            if (variables.value(key).isEmpty())
                env.remove(key);
            else
                env.insert(key, variables.value(key));
        }
        auto run = std::make_unique<Run>();
        run->process.setProcessEnvironment(env);
        run->process.start(QStringLiteral(TOVRIN_APP), {});
        if (!run->process.waitForStarted(hangGuardMs))
            return {};
        return run;
    }

    // A fresh home, signed in to the demo account (tokens stored again for each start) or out.
    bool prepare(Home &home, bool signedIn)
    {
        if (!home.make())
            return false;
        home.writeDefaults(signedIn ? m_session.value(QStringLiteral("user")).toObject() : QJsonObject());
        KeychainSecretStore keychain;
        if (!signedIn)
            return keychain.remove(AccountStore::keychainService, AccountStore::accessTokenAccount)
                && keychain.remove(AccountStore::keychainService, AccountStore::refreshTokenAccount);
        return keychain.write(AccountStore::keychainService, AccountStore::accessTokenAccount,
                              m_session.value(QStringLiteral("access_token")).toString().toUtf8())
            && keychain.write(AccountStore::keychainService, AccountStore::refreshTokenAccount,
                              m_session.value(QStringLiteral("refresh_token")).toString().toUtf8());
    }

    // The run reaches its content frame with `screen` and runs its deferred work; signed in, it
    // then draws the backend's list (its processing meetings turning) until it reloads it, and
    // quits cleanly.
    void expectStart(Run &run, const QByteArray &screen)
    {
        QVERIFY2(run.waitForLine("content frame"), qPrintable(QStringLiteral("no content frame: ") + run.ended()));
        QCOMPARE(run.line("content frame").split(' ').value(3), screen);
        QVERIFY2(run.waitForLine("deferred work done"), qPrintable(QStringLiteral("no deferred work: ") + run.ended()));
        if (screen == "home") {
            QTRY_VERIFY2(listRequests() >= 2 || run.process.state() == QProcess::NotRunning,
                         "the session list was not reloaded");
            QVERIFY2(run.process.state() == QProcess::Running, qPrintable(run.ended()));
        }
        const QString quit = run.quit();
        QVERIFY2(quit.isEmpty(), qPrintable(quit));
    }

private slots:
    void initTestCase()
    {
        if (!KeychainSecretStore().write(QStringLiteral("tovrin.test.startseats"), QStringLiteral("probe"), "x"))
            QSKIP("No Secret Service; run under scripts/with-test-services.");
    }

    void cleanupTestCase()
    {
        KeychainSecretStore keychain;
        keychain.remove(QStringLiteral("tovrin.test.startseats"), QStringLiteral("probe"));
        keychain.remove(AccountStore::keychainService, AccountStore::accessTokenAccount);
        keychain.remove(AccountStore::keychainService, AccountStore::refreshTokenAccount);
    }

    // Signed out, the sign-in page lays out and focuses its fields; signed in, the home shows
    // and the app's tooltip is made after it.
    void startsOnWaylandWithoutASeat_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("screen");
        QTest::newRow("signed in") << true << QByteArray("home");
        QTest::newRow("signed out") << false << QByteArray("signIn");
    }

    void startsOnWaylandWithoutASeat()
    {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, screen);
        HeadlessWeston weston;
        if (!weston.start())
            QSKIP("weston is not installed (scripts/install-deps installs it)");
        QVERIFY(startBackend());
        Home home;
        QVERIFY(prepare(home, signedIn));
        QProcessEnvironment wayland;
        wayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromStdString(weston.socket()));
        wayland.insert(QStringLiteral("DISPLAY"), QString());
        wayland.insert(QStringLiteral("QT_IM_MODULE"), QString());
        const std::unique_ptr<Run> run = start(home, wayland);
        QVERIFY(run);
        expectStart(*run, screen);
    }

    void startsSignedInAtEveryScale_data()
    {
        QTest::addColumn<QString>("factor");
        for (const char *factor : {"1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "3"})
            QTest::newRow(factor) << QString::fromLatin1(factor);
    }

    void startsSignedInAtEveryScale()
    {
        QFETCH(QString, factor);
        PrivateX x;
        if (!x.start())
            QSKIP("Xvfb did not start (scripts/install-deps installs it)");
        QVERIFY(startBackend());
        Home home;
        QVERIFY(prepare(home, true));
        QProcessEnvironment scaled;
        scaled.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        scaled.insert(QStringLiteral("DISPLAY"), x.display());
        scaled.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        const std::unique_ptr<Run> run = start(home, scaled);
        QVERIFY(run);
        expectStart(*run, "home");
    }
};

QTEST_GUILESS_MAIN(TestStartSeats)
#include "tst_startseats.moc"
