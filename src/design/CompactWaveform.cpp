/*
 * Draws the strip as a short animation that each changed list of levels restarts. setLevels stores
 * the list and starts the clock and the frame timer, whose ticks request repaints until the
 * progress reaches 1. paint hands levels, size and progress to bars, which works from its
 * arguments alone.
 */
#include "CompactWaveform.h"

#include "TovrinColor.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

CompactWaveform::CompactWaveform(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setClip(true);
    m_color = paletteColor();
    connect(&TovrinColor::shared(), &TovrinColor::darkChanged, this, [this] {
        if (m_colorSet)
            return;
        m_color = paletteColor();
        emit geometryChanged();
        update();
    });
    m_frames.setInterval(1000 / 60);
    // The repaint is requested before the check, so the tick that finds the progress at 1 still
    // gets a settled frame drawn.
    connect(&m_frames, &QTimer::timeout, this, [this] {
        update();
        if (currentProgress() >= 1)
            m_frames.stop();
    });
}

qreal CompactWaveform::progress(bool hasSample, qreal elapsedSeconds, qreal sampleInterval)
{
    if (!hasSample)
        return 1;
    if (sampleInterval <= 0)
        return 1;
    return qBound<qreal>(0, elapsedSeconds / sampleInterval, 1);
}

QList<QRectF> CompactWaveform::bars(const QList<qreal> &levels, const Params &p, qreal u)
{
    QList<QRectF> out;
    const qreal step = p.barWidth + p.spacing;
    if (levels.isEmpty() || step <= 0 || p.width <= 0)
        return out;
    const qsizetype n = qsizetype(std::floor(p.width / step));
    // The two spare levels cover bars cut by or sliding past the left edge. With width 60, bar 3
    // and spacing 3, step is 6 and up to 12 levels are used; at u = 0.5, e is 0.75 and slide 1.5,
    // so the newest bar stands at 58.5 on its way to 57.
    const qsizetype count = qMin<qsizetype>(levels.size(), n + 2);
    const qsizetype first = levels.size() - count;
    const qreal e = 1 - (1 - u) * (1 - u);
    const qreal slide = (1 - e) * step;
    for (qsizetype i = 0; i < count; ++i) {
        const qreal x = (p.width - p.barWidth) - qreal(count - 1 - i) * step + slide;
        if (x + p.barWidth < 0 || x > p.width)
            continue;
        const qreal level = levels.at(first + i);
        qreal h = qMin(level * p.height, p.height);
        if (i == count - 1)
            h *= e;
        // Applied after the growth, so a silent level or a bar just starting to grow still shows
        // as a stub.
        h = qMax<qreal>(h, 3);
        out.append(QRectF(x, p.height / 2 - h / 2, p.barWidth, h));
    }
    return out;
}

QColor CompactWaveform::paletteColor()
{
    QColor c = TovrinColor::shared().text();
    c.setAlphaF(c.alphaF() * 0.88f);
    return c;
}

qreal CompactWaveform::currentProgress() const
{
    // elapsed() is undefined on a timer that was never started, hence the check.
    return progress(m_hasSample, m_hasSample ? m_sinceSample.elapsed() / 1000.0 : 0, m_sampleInterval);
}

void CompactWaveform::setLevels(const QList<qreal> &levels)
{
    if (m_levels == levels)
        return;
    m_levels = levels;
    m_hasSample = true;
    m_sinceSample.start();
    m_frames.start();
    emit levelsChanged();
    update();
}

void CompactWaveform::setBarWidth(qreal v)
{
    if (qFuzzyCompare(m_barWidth, v))
        return;
    m_barWidth = v;
    emit geometryChanged();
    update();
}

void CompactWaveform::setSpacing(qreal v)
{
    if (qFuzzyCompare(m_spacing, v))
        return;
    m_spacing = v;
    emit geometryChanged();
    update();
}

void CompactWaveform::setSampleInterval(qreal v)
{
    if (qFuzzyCompare(m_sampleInterval, v))
        return;
    m_sampleInterval = v;
    emit geometryChanged();
}

void CompactWaveform::setColor(const QColor &c)
{
    // Set before the comparison: even a colour equal to the present one stops the following of the
    // palette.
    m_colorSet = true;
    if (m_color == c)
        return;
    m_color = c;
    emit geometryChanged();
    update();
}

void CompactWaveform::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const auto rects = bars(m_levels, {width(), height(), m_barWidth, m_spacing}, currentProgress());
    for (const QRectF &r : rects) {
        QPainterPath path;
        path.addRoundedRect(r, m_barWidth / 2, m_barWidth / 2);
        painter->fillPath(path, m_color);
    }
}
