#pragma once

#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "platform/KeyedListModel.h"

#include <QObject>
#include <QQmlEngine>

class AccountStore;

// The blocked-people page: the list loads each time the page is shown; an unblock removes the
// person once the server agrees. A failure's text stays until a load succeeds. Nothing is kept
// beyond the page.
class AccountBlockedPeopleViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The account page's model makes the blocked people page's model.")
    Q_PROPERTY(QAbstractListModel *people READ peopleModel CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The line above the list: the failure, else "No one blocked" once an empty list loaded.
    Q_PROPERTY(QString messageLine READ messageLine NOTIFY changed)
public:
    using Person = TovrinNativeCaptureAPI::BlockedAuthor;

    // account: the store every action goes to; not null.
    explicit AccountBlockedPeopleViewModel(AccountStore *account, QObject *parent = nullptr);

    QAbstractListModel *peopleModel() { return &m_people; }
    const QList<Person> &people() const { return m_people.records(); }
    bool loaded() const { return m_loaded; }
    QString status() const { return m_status; }
    QString messageLine() const;

    QCoro::Task<> load();
    QCoro::Task<> unblock(QString userId);

    // The page is shown.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void startUnblock(const QString &userId);

signals:
    void changed();

private:
    AccountStore &account() const;
    QCoro::Task<QString> accessToken();

    AccountStore *m_account;
    KeyedListModel<Person> m_people;
    bool m_loaded = false;
    QString m_status;
};
