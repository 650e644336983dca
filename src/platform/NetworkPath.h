#pragma once

#include <QObject>

#include <functional>

// Whether the computer has a usable network path. Reports changes on the main thread.
class NetworkPath : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~NetworkPath() override = default;
    virtual bool isOnline() const = 0;
    // Starts watching; every later change is reported through changed(). May be called once.
    virtual void start() = 0;

    // The system's network path: NetworkManager where it is on the system bus, else the kernel's
    // routing table; online while neither can tell. With `defer`, start() hands the start of the
    // watch to it (to run later on this thread) and the path counts as online until then.
    using Defer = std::function<void(std::function<void()> load)>;
    static NetworkPath *createSystem(QObject *parent = nullptr, Defer defer = {});

signals:
    void changed(bool online);
};

// A path the test sets by hand.
class FakeNetworkPath : public NetworkPath
{
    Q_OBJECT
public:
    using NetworkPath::NetworkPath;
    bool isOnline() const override { return m_online; }
    void start() override { m_started = true; }
    bool started() const { return m_started; }
    void setOnline(bool online)
    {
        m_online = online;
        if (m_started)
            emit changed(online);
    }

private:
    bool m_online = true;
    bool m_started = false;
};
