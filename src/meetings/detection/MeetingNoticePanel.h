#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class MeetingMonitor;
class QQmlEngine;

// The monitor's floating notice window: made at the first notice, hidden (not closed) between
// notices, placed in the top-right corner of the primary screen only when it was hidden, so a
// notice that changes never jumps.
class MeetingNoticePanel : public QObject
{
    Q_OBJECT
public:
    MeetingNoticePanel(QQmlEngine *engine, MeetingMonitor *monitor, QObject *parent = nullptr);
    ~MeetingNoticePanel() override;

    void show(bool visible);
    QQuickWindow *window() const { return m_window; }

private:
    QQmlEngine *m_engine;
    MeetingMonitor *m_monitor;
    QPointer<QQuickWindow> m_window;
};
