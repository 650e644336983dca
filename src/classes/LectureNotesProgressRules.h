#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The lecture-notes progress card's rules: the bar, the parts text, paused and each step row's
// spoken label. The card is redrawn from its inputs; these read nothing else.
class LectureNotesProgressRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Where one step row stands.
    enum class StepState { Done, Active, Waiting };
    Q_ENUM(StepState)

    using QObject::QObject;

    // 0.6 (upload and transcription are behind) up to 0.94 when every part is written; parts
    // beyond the total count as the total, and no total leaves the bar at 0.6.
    Q_INVOKABLE static double barFraction(int completed, int total);
    // "3 of 7", the finished parts capped at the total; "" without a total.
    Q_INVOKABLE static QString partsText(int completed, int total);
    // The job waits for a retry: a resume time later than now.
    Q_INVOKABLE static bool paused(const QDateTime &resumeAt, const QDateTime &now);
    // A step row as a screen reader says it.
    Q_INVOKABLE static QString stepLabel(const QString &title, StepState state, const QString &detail);
};
