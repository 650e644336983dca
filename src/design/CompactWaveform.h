#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The live level strip of a running recording: one rounded bar per level, newest at the right
// edge; a new level grows out of a stub while the strip glides one step to the left.
class CompactWaveform : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CompactWaveformCanvas)
    Q_PROPERTY(QList<qreal> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY geometryChanged)
    Q_PROPERTY(qreal sampleInterval READ sampleInterval WRITE setSampleInterval NOTIFY geometryChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY geometryChanged)

public:
    explicit CompactWaveform(QQuickItem *parent = nullptr);

    struct Params {
        qreal width = 0, height = 0, barWidth = 3, spacing = 3;
    };
    // The bars to draw; `u` is the newest level's progress (1 when settled).
    static QList<QRectF> bars(const QList<qreal> &levels, const Params &params, qreal u);
    // Progress of the newest level: 1 before any change, else elapsed / interval in 0...1.
    static qreal progress(bool hasSample, qreal elapsedSeconds, qreal sampleInterval);

    QList<qreal> levels() const { return m_levels; }
    void setLevels(const QList<qreal> &levels);
    qreal barWidth() const { return m_barWidth; }
    void setBarWidth(qreal v);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal v);
    qreal sampleInterval() const { return m_sampleInterval; }
    void setSampleInterval(qreal v);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);

    void paint(QPainter *painter) override;

signals:
    void levelsChanged();
    void geometryChanged();

private:
    qreal currentProgress() const;
    static QColor paletteColor();

    QList<qreal> m_levels;
    qreal m_barWidth = 3;
    qreal m_spacing = 3;
    qreal m_sampleInterval = 0.1;
    QColor m_color;
    bool m_colorSet = false; // until set, the colour follows the palette's text colour
    bool m_hasSample = false; // false: the last sample is "the distant past"
    QElapsedTimer m_sinceSample;
    QTimer m_frames;
};
