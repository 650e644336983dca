// Idle CPU of the real application: tovrin-localbackend with its demo data, the demo account
// signed in (its tokens in the Secret Service, as after a sign-in), and the tovrin binary left
// alone. It samples the process's user + system time (/proc/<pid>/stat) over two windows: while
// the demo's meeting is still processing in the sidebar (its job runs about a minute from its
// first poll), and after that, with nothing new arriving. Run it by hand on a display:
//   scripts/with-test-services xvfb-run -a -s '-screen 0 1920x1080x24' <build>/bench/bench_idle
//     [--app <tovrin binary>] [--seconds N] [--shot <png of the display at the end>]
#include "account/AccountRecords.h"
#include "account/AccountStore.h"
#include "platform/SecretStore.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <unistd.h>

namespace {

// utime + stime of a process, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    return (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Cores used over `seconds` seconds from now.
double cores(qint64 pid, int seconds)
{
    const double before = cpuSeconds(pid);
    waitMs(seconds * 1000);
    const double after = cpuSeconds(pid);
    return before < 0 || after < 0 ? -1 : (after - before) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString program = QStringLiteral(TOVRIN_APP);
    int seconds = 60;
    QString shot;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--app"))
            program = args[i + 1];
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        if (args[i] == QLatin1String("--shot"))
            shot = args[i + 1];
    }

    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/data"), config = home.path() + QStringLiteral("/config");
    const QString state = home.path() + QStringLiteral("/backend");
    for (const QString &d : {data, config, state, home.path() + QStringLiteral("/runtime")})
        QDir().mkpath(d);
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess backend;
    backend.setProgram(QStringLiteral(TOVRIN_LOCALBACKEND));
    backend.setArguments({"--port", "0", "--state", state, "--seed-demo"});
    backend.start();
    QByteArray out;
    const auto field = [&out](const char *label) {
        const qsizetype at = out.indexOf(label);
        return at < 0 ? QString() : QString::fromUtf8(out.mid(at + qstrlen(label)).split('\n').first()).trimmed();
    };
    while (field("listening on").isEmpty() && backend.waitForReadyRead(30000))
        out += backend.readAllStandardOutput();
    const QString url = field("listening on"), anon = field("anon key:");
    if (url.isEmpty()) {
        std::fprintf(stderr, "tovrin-localbackend did not start\n");
        return 1;
    }

    // The demo account's tokens, as a sign-in leaves them.
    QNetworkAccessManager net;
    QUrl tokenUrl = QUrl(url).resolved(QUrl(QStringLiteral("/auth/v1/token")));
    tokenUrl.setQuery(QStringLiteral("grant_type=password"));
    QNetworkRequest request(tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", anon.toUtf8());
    QNetworkReply *reply = net.post(request, QJsonDocument(QJsonObject{{"email", field("demo e-mail:")},
                                                                      {"password", field("demo password:")}})
                                                 .toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    const QJsonObject session = QJsonDocument::fromJson(answer).object();
    const QString access = session.value(QStringLiteral("access_token")).toString();
    KeychainSecretStore keychain;
    if (access.isEmpty()
        || !keychain.write(AccountStore::keychainService, AccountStore::accessTokenAccount, access.toUtf8())
        || !keychain.write(AccountStore::keychainService, AccountStore::refreshTokenAccount,
                           session.value(QStringLiteral("refresh_token")).toString().toUtf8())) {
        std::fprintf(stderr, "no sign-in (run under scripts/with-test-services): %s %s\n",
                     qPrintable(tokenUrl.toString()), answer.left(300).constData());
        backend.kill();
        backend.waitForFinished();
        return 1;
    }
    QSettings ini(config + QStringLiteral("/Tovrin/Tovrin/defaults.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("didFinishPermissionSetup"), true);
    // The profile and consent a sign-in leaves.
    const QJsonObject user = session.value(QStringLiteral("user")).toObject();
    NativeAccountProfile profile;
    profile.id = user.value(QStringLiteral("id")).toString();
    profile.email = user.value(QStringLiteral("email")).toString();
    profile.displayName = QStringLiteral("Demo");
    ini.setValue(QStringLiteral("vantoq.native.account.profile"),
                 QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
    ini.setValue(QStringLiteral("vantoq.native.aiConsentAccounts"), QStringList{profile.id});
    ini.sync();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TovrinBackendURL"), url);
    env.insert(QStringLiteral("TovrinSupabaseURL"), url);
    env.insert(QStringLiteral("TovrinSupabaseAnonKey"), anon);
    QProcess tovrin;
    tovrin.setProcessEnvironment(env);
    tovrin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tovrin.setStandardOutputFile(QProcess::nullDevice());
    tovrin.start(program, {});
    if (!tovrin.waitForStarted()) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return 1;
    }
    const qint64 pid = tovrin.processId();
    // Start-up and the first list load settle.
    waitMs(10000);
    if (!shot.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot + QStringLiteral(".start.png"));
    const double processing = cores(pid, 30);
    // The demo's job has ended by now; what it brought in has settled.
    waitMs(std::max(0, 75000 - 40000));
    const double quiet = cores(pid, seconds);
    std::printf("%s\n", qPrintable(program));
    std::printf("10-40 s after start, the demo meeting processing: %.3f cores\n", processing);
    std::printf("%d s from 75 s after start, nothing new: %.3f cores (%.1f s of CPU)\n", seconds, quiet,
                quiet * seconds);
    // What was on the display while it was measured.
    if (!shot.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
    tovrin.terminate();
    if (!tovrin.waitForFinished(10000))
        tovrin.kill();
    backend.terminate();
    backend.waitForFinished(5000);
    return tovrin.state() == QProcess::NotRunning && processing >= 0 && quiet >= 0 ? 0 : 1;
}
