/*
 * Computes where each bar of the mark stands during its entrance and its working wave. The static
 * pose functions depend on their arguments alone; the methods for QML wrap the results in maps,
 * and phaseNow() feeds the wall clock to workingPhase(), so marks asking at the same moment get
 * the same phase.
 */
#include "TovrinMarks.h"

#include <QDateTime>
#include <QQmlEngine>
#include <cmath>

namespace {
const TovrinMarks::Band kBands[5] = {
    {0, 0.1816, 0.6609, 0.0802},
    {0.1816, 0.3882, 0.4563, 0.2826},
    {0.3882, 0.6071, 0.3492, 0.4986},
    {0.6071, 0.8118, 0.4547, 0.7113},
    {0.8118, 1.0, 0.6519, 0.9151},
};
} // namespace

TovrinMarks *TovrinMarks::create(QQmlEngine *engine, QJSEngine *)
{
    return new TovrinMarks(engine);
}

const TovrinMarks::Band &TovrinMarks::band(int i)
{
    // An index outside 0 to 4 takes the nearest end bar.
    return kBands[qBound(0, i, 4)];
}

TovrinMarks::Pose TovrinMarks::logoPose(int bar, bool placed)
{
    if (placed)
        return {};
    return {0.5 - band(bar).anchorX, 0.7, 0};
}

TovrinMarks::Pose TovrinMarks::workingPose(int bar, qreal t)
{
    // Each bar moves for 0.36 of the cycle, 0.08 after the previous one: bar 4 runs from 0.32 to
    // 0.68, then all rest.
    const qreal a = (t - 0.08 * bar) / 0.36;
    if (a > 0 && a < 1) {
        const qreal s = std::sin(a * M_PI);
        return {(0.5 - band(bar).anchorX) * 0.6 * s, 1 - 0.12 * s, 1};
    }
    return {};
}

qreal TovrinMarks::workingPhase(qint64 msecsSinceEpoch)
{
    const qreal seconds = msecsSinceEpoch / 1000.0;
    return std::fmod(seconds, kCycleSeconds) / kCycleSeconds;
}

QVariantList TovrinMarks::bands() const
{
    QVariantList list;
    for (const Band &b : kBands)
        list.append(QVariantMap{{"top", b.top}, {"bottom", b.bottom}, {"anchorX", b.anchorX}, {"anchorY", b.anchorY}});
    return list;
}

QVariantList TovrinMarks::working(qreal t) const
{
    QVariantList list;
    for (int i = 0; i < 5; ++i)
        list.append(toMap(workingPose(i, t)));
    return list;
}

qreal TovrinMarks::phaseNow() const
{
    return workingPhase(QDateTime::currentMSecsSinceEpoch());
}

QVariantMap TovrinMarks::toMap(const Pose &pose)
{
    return {{"dx", pose.dx}, {"scaleX", pose.scaleX}, {"opacity", pose.opacity}};
}
