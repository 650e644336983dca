#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

// Holds a scripted step until the test opens it: a reply that arrives when the test says so.
class TestGate : public QObject
{
    Q_OBJECT
public:
    explicit TestGate(bool open = false) : isOpen(open) {}

    bool isOpen = false;
    void open()
    {
        isOpen = true;
        emit opened();
    }
    QCoro::Task<> wait()
    {
        if (!isOpen)
            co_await qCoro(this, &TestGate::opened);
    }

signals:
    void opened();
};
