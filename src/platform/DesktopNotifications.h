#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Shows the application's own notifications on the desktop and reports clicks and actions.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString identifier; // the poster's id; a newer post with the same id replaces the shown one
        QString title;
        QString body;
        bool sound = false;
        QString category;      // "MEETING_SOON" offers the "RECORD" action
        QVariantMap userInfo;  // "link", "notificationId" of a server notice
        QStringList actions;   // further buttons: an action id and its label, in turn
    };

    // What a click carries back: the action ("default" for a plain click) and the request.
    struct Response
    {
        QString action;
        Request request;
    };

    using QObject::QObject;

    // True when the notification service answers.
    virtual QCoro::Task<bool> available() = 0;
    // Shows the request; an empty string when it was accepted, else the service's error text.
    virtual QCoro::Task<QString> show(Request request) = 0;
    // Closes everything this process has shown.
    virtual void closeAll() = 0;
    // Closes the shown notification with this identifier, if there is one.
    virtual void withdraw(const QString &identifier) = 0;

    static constexpr const char *DefaultAction = "default";

signals:
    void responded(const DesktopNotifications::Response &response);
};

// The freedesktop notification service (org.freedesktop.Notifications) on the session bus.
class DBusDesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    explicit DBusDesktopNotifications(QObject *parent = nullptr);

    QCoro::Task<bool> available() override;
    QCoro::Task<QString> show(Request request) override;
    void closeAll() override;
    void withdraw(const QString &identifier) override;

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QHash<uint, Request> m_shown;         // server id → request
    QHash<QString, uint> m_byIdentifier;  // identifier → server id
};

// Records every request; tests answer, refuse and click.
class FakeDesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    using DesktopNotifications::DesktopNotifications;

    QCoro::Task<bool> available() override { co_return serviceUp; }
    QCoro::Task<QString> show(Request request) override
    {
        if (!refusal.isEmpty())
            co_return refusal;
        shown.append(request);
        co_return QString();
    }
    void closeAll() override
    {
        ++closeAllCount;
        shown.clear();
    }
    void withdraw(const QString &identifier) override
    {
        withdrawn.append(identifier);
        shown.removeIf([&](const Request &r) { return r.identifier == identifier; });
    }
    void click(const Request &request, const QString &action = DefaultAction) { emit responded({action, request}); }

    bool serviceUp = true;
    QString refusal; // non-empty: the next shows fail with this text
    QList<Request> shown;
    int closeAllCount = 0;
    QStringList withdrawn;
};
