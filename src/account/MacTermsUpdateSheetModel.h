#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <functional>

#include "account/AccountStore.h"

// The terms-update sheet's state: the texts of the pending update, and one acceptance at a time.
class MacTermsUpdateSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(AccountStore *account READ accountStore WRITE setAccount NOTIFY changed)
public:
    explicit MacTermsUpdateSheetModel(QObject *parent = nullptr);
    // Whose terms update this is; without an account there is none to show or accept.
    AccountStore *accountStore() const { return m_account; }
    void setAccount(AccountStore *account);

    QString title() const;
    QString text() const;
    QUrl termsURL() const;
    bool saving() const { return m_saving; }
    bool failed() const { return m_failed; }

    Q_INVOKABLE void agree();
    Q_INVOKABLE void notNow();
    Q_INVOKABLE void readTerms();

    std::function<bool(const QUrl &)> openURL;

signals:
    void changed();

private:
    QPointer<AccountStore> m_account;
    bool m_saving = false;
    bool m_failed = false;
};
