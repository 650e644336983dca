// The click's sound output, loaded by TovrinClick with the first click.
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtGlobal>

#include <memory>

namespace {

// One sink over the samples, restarted on every play.
class ClickSound
{
public:
    ClickSound(const QByteArray &samples, int sampleRate, double volume)
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        m_samples.setData(samples);
        m_samples.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setVolume(volume);
    }

    // Stopped before it goes: a sink destroyed while playing hands its queued refill to the
    // event loop after it has closed its stream, and the refill then asks the sound library
    // about a stream that is gone, which ends the process.
    ~ClickSound()
    {
        if (m_sink)
            m_sink->stop();
    }

    void play()
    {
        if (!m_sink)
            return;
        m_sink->stop();
        m_samples.seek(0);
        m_sink->start(&m_samples);
    }

private:
    QBuffer m_samples;
    std::unique_ptr<QAudioSink> m_sink;
};

ClickSound *sound = nullptr;

} // namespace

// Plays the mono signed 16-bit samples; the first call makes the sink, kept until the release
// (later calls play those first samples). Always called on the same thread, which runs an event
// loop: the sink lives there.
extern "C" Q_DECL_EXPORT void tovrin_click_sound_play(const char *samples, qsizetype size, int sampleRate,
                                                      double volume)
{
    if (!sound)
        sound = new ClickSound(QByteArray(samples, size), sampleRate, volume);
    sound->play();
}

// Closes the sink, on the thread that plays, before Qt Multimedia's sound engine is torn down at
// exit: a stream still open then has the sound library assert on its own thread.
extern "C" Q_DECL_EXPORT void tovrin_click_sound_release()
{
    delete sound;
    sound = nullptr;
}
