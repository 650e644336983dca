#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A clock for indicators that may run for minutes (spinners, breathing dots, working marks):
// while running it steps every 110 ms, and every running clock in the process steps on the same
// tick, so any number of them together cost under ten frames a second. `now` is the
// wall-clock time of the last step (milliseconds since the epoch), `startedAt` the time it last
// started, `step` counts the steps.
// A stopped clock holds still and costs nothing.
class TovrinStepClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double now READ now NOTIFY stepped)
    Q_PROPERTY(int step READ step NOTIFY stepped)
    Q_PROPERTY(double startedAt READ startedAt NOTIFY runningChanged)

public:
    static constexpr int kIntervalMs = 110;

    explicit TovrinStepClock(QObject *parent = nullptr);
    ~TovrinStepClock() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    double now() const { return m_now; }
    int step() const { return m_step; }
    double startedAt() const { return m_startedAt; }

    // How many clocks are running in this process (the shared timer runs while any is).
    static int runningCount();

signals:
    void runningChanged();
    void stepped();

private:
    friend class TovrinStepDriver;
    void advance(double now);

    bool m_running = false;
    double m_now = 0;
    double m_startedAt = 0;
    int m_step = 0;
};
