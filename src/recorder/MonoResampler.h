#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Resamples one channel of float samples from one rate to another with a polyphase Kaiser-windowed
// sinc (beta 9, some 32 zero crossings of the narrower of the two bands, cut off at 0.97 of the
// lower Nyquist frequency): the filter and the lengths that libswresample's defaults give, so
// that a track is as long, sample for sample, as it was with the library.
//
// Output k is centred on input position k * inRate / outRate, an exact fraction: the phases are
// the outRate / gcd distinct offsets, each a row of taps made once. (Past 1024 phases, an odd rate
// pair, rows are made for 1024 phases and the two next to the position are interpolated.) The
// start of the input is mirrored about its first sample (x[-n] = x[n]) and, at finish(), the end
// about its last (up to half a filter of it), so no time is lost or added at either end.
//
// Each output is made as soon as the input under its whole filter is in; a NaN or an infinity
// spoils only the outputs whose filter covers it.
class MonoResampler
{
public:
    // Rates in Hz, both above 0.
    MonoResampler(int inRate, int outRate);

    // Appends to out what the samples complete; returns how many.
    size_t process(const float *samples, size_t count, std::vector<float> &out);
    // Appends what is left once the input has ended; returns how many. Later calls add nothing.
    size_t finish(std::vector<float> &out);

    int filterLength() const { return m_taps; }
    int phaseCount() const { return m_phases; }

private:
    void start();
    size_t produce(std::vector<float> &out);
    void buildFilter(double factor, int rows);
    const float *row(int phase) const { return m_bank.data() + size_t(phase) * size_t(m_stride); }

    int64_t m_step = 0;   // input rate / gcd: what the phase advances by for each output
    int m_phases = 1;     // output rate / gcd: phases per input sample
    int m_taps = 0;       // filter length, even
    int m_stride = 0;     // taps rounded up to whole vectors
    int m_center = 0;     // tap over the output's own position
    int m_rows = 0;       // rows of taps made: m_phases, or 1024 when there are more
    std::vector<float> m_bank; // m_rows + 1 rows (the last is the first shifted by one tap)

    // Input from the next output's first tap on; m_count of them are real, the rest zero padding
    // that the vector loads may touch.
    std::vector<float> m_history;
    size_t m_count = 0;
    int64_t m_phase = 0;  // the next output's phase, 0 <= m_phase < m_phases
    bool m_started = false;
    bool m_finished = false;
};
