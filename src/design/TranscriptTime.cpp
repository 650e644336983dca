/*
 * Turns a value from QML into a typed target, taking either the type itself, unchanged, or an
 * object's properties.
 */
#include "TranscriptTime.h"

#include <QJSValue>
#include <QVariantMap>
#include <cmath>

std::optional<TranscriptTimeTarget> TranscriptTimeTarget::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<TranscriptTimeTarget>())
        return value.value<TranscriptTimeTarget>();
    QVariant plain = value;
    // A JavaScript object may arrive wrapped; unwrapped it becomes a map, while null or undefined
    // fails the check below.
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    TranscriptTimeTarget target;
    target.sessionId = map.value(QStringLiteral("sessionId")).toString();
    target.durationSeconds = map.value(QStringLiteral("durationSeconds")).toDouble();
    if (target.sessionId.isEmpty())
        return std::nullopt;
    // An unusable length does not reject the target: NaN, infinity or -5 becomes 0, 90.5 stays.
    if (!std::isfinite(target.durationSeconds) || target.durationSeconds < 0)
        target.durationSeconds = 0;
    return target;
}
