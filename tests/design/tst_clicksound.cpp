// The click's real sound output, on the test sound server: the process must end cleanly
// however soon after a click it quits, the sound still playing included.
#include "design/TovrinClick.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// The child's part: one click, then quit after `afterMs`, the application object going as main
// returns.
int clickAndQuit(int argc, char **argv, int afterMs)
{
    QGuiApplication app(argc, argv);
    TovrinClick::play();
    QTimer::singleShot(afterMs, &app, &QCoreApplication::quit);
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
