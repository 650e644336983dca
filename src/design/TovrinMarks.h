#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The geometry and motion of the five-bar brand mark.
class TovrinMarks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList bands READ bands CONSTANT)
    Q_PROPERTY(qreal aspect READ aspect CONSTANT)

public:
    struct Band { qreal top, bottom, anchorX, anchorY; };
    struct Pose {
        qreal dx = 0;
        qreal scaleX = 1;
        qreal opacity = 1;
        bool operator==(const Pose &) const = default;
    };

    static TovrinMarks *create(QQmlEngine *, QJSEngine *);

    static const Band &band(int i);
    static constexpr qreal kAspect = 474.0 / 530.0;
    static constexpr qreal kCycleSeconds = 2.8;

    // Where a bar of the entrance animation starts (unplaced) or ends (placed).
    static Pose logoPose(int bar, bool placed);
    // The bars of the working wave at phase t in [0, 1).
    static Pose workingPose(int bar, qreal t);
    static qreal workingPhase(qint64 msecsSinceEpoch);

    QVariantList bands() const;
    qreal aspect() const { return kAspect; }
    Q_INVOKABLE QVariantMap logo(int bar, bool placed) const { return toMap(logoPose(bar, placed)); }
    Q_INVOKABLE QVariantList working(qreal t) const;
    Q_INVOKABLE qreal phaseNow() const;

    static QVariantMap toMap(const Pose &pose);

private:
    using QObject::QObject;
};
