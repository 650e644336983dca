// The in-memory sound server of the tests.
#include "platform/AudioFake.h"

#include <QTest>

class TestAudioFake : public QObject
{
    Q_OBJECT

private slots:
    // The recorder lets go of a capture only once a reconnect it cancelled has ended, which can
    // be after the test and its server ended: the capture then finds the server gone.
    void captureOutlivesItsServer()
    {
        auto backend = std::make_unique<FakeAudioBackend>();
        AudioCaptureOptions options;
        options.target = AudioTarget::DefaultSource;
        std::unique_ptr<AudioCaptureStream> capture = backend->createCapture(options);
        capture->start();
        QCOMPARE(backend->starts(AudioTarget::DefaultSource), 1);
        QCOMPARE(backend->running(AudioTarget::DefaultSource), capture.get());

        backend.reset();
        std::optional<AudioError::Kind> failure;
        try {
            capture->start();
        } catch (const AudioError &error) {
            failure = error.kind();
        }
        QCOMPARE(failure, std::optional(AudioError::Kind::ServerUnavailable));
        capture.reset();
    }
};

QTEST_GUILESS_MAIN(TestAudioFake)
#include "tst_audiofake.moc"
