// The click's real sound output, on the test sound server: the process must end cleanly
// however soon after a click it quits, the sound still playing included, and a sound server
// that does not answer must not hold up the window's thread.
#include "design/TovrinClick.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// The child's part: one click, then quit after `afterMs`, the application object going as main
// returns.
int clickAndQuit(int argc, char **argv, int afterMs)
{
    QGuiApplication app(argc, argv);
    TovrinClick::play();
    QTimer::singleShot(afterMs, &app, [] {
        std::puts("quitting");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace

class ClickSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void quitsCleanlyWhilePlaying_data()
    {
        QTest::addColumn<int>("afterMs");
        // 20 ms is the sink's refill period: quitting in the same turn of the loop as a refill
        // leaves the next one queued.
        for (int ms : {0, 10, 20, 30, 60, 200})
            QTest::addRow("%d ms", ms) << ms;
    }

    void quitsCleanlyWhilePlaying()
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("no sound output (run under scripts/with-test-services)");
        QFETCH(int, afterMs);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--click-and-quit"), QString::number(afterMs)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // A sound server that takes the connection and never answers: the click waits on it on its
    // own thread, and the window's thread goes on, its quit on time. (Qt Multimedia's own exit
    // then waits for the sound library to give up on the server, 30 s later: the child is ended
    // here once it has quit.)
    void clickDoesNotWaitForAHungSoundServer()
    {
        QTemporaryDir dir;
        QLocalServer silent;
        // Never accepted: the connection waits in the socket's queue, unanswered.
        QVERIFY(silent.listen(dir.filePath(QStringLiteral("native"))));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + silent.fullServerName());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--click-and-quit"), QStringLiteral("100")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("quitting") && clock.elapsed() < 10000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        child.kill();
        child.waitForFinished();
        QVERIFY2(out.contains("quitting"), "the window's thread waited on the sound server");
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--click-and-quit") == 0)
        return clickAndQuit(argc, argv, QByteArray(argv[2]).toInt());
    QGuiApplication app(argc, argv);
    ClickSoundTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clicksound.moc"
