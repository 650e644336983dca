#pragma once

#include "chat/DiscussionThreadModel.h"

#include <QtQml/qqmlregistration.h>

// The thread of one shared session, read and written by its owner and the people it is shared
// with. A switch to another session clears the picked mentions (the draft stays).
class SessionDiscussionViewModel : public DiscussionThreadModel
{
    Q_OBJECT
    QML_ELEMENT
    // The session: its id is the thread's id; its owner's user id goes with every request.
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(QString ownerUserId READ ownerUserId WRITE setOwnerUserId NOTIFY ownerUserIdChanged)

public:
    // For QML: the screen sets the account and the session.
    explicit SessionDiscussionViewModel(QObject *parent = nullptr);
    SessionDiscussionViewModel(Dependencies deps, QObject *parent = nullptr);

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);
    QString ownerUserId() const override { return m_ownerUserId; }
    void setOwnerUserId(const QString &ownerUserId);
    QString surface() const override;

signals:
    void sessionIdChanged();
    void ownerUserIdChanged();

protected:
    void clearOnSwitch() override;

private:
    void fillDefaults();

    QString m_sessionId;
    QString m_ownerUserId;
};
