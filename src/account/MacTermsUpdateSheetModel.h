#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <functional>

class AccountStore;

// The terms-update sheet's state: the texts of the pending update, and one acceptance at a time.
class MacTermsUpdateSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    explicit MacTermsUpdateSheetModel(QObject *parent = nullptr);
    // account: nullptr for the shared store.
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
    AccountStore &account() const;
    AccountStore *m_account = nullptr;
    bool m_saving = false;
    bool m_failed = false;
};

// The age and AI-data gates the account store asks for, reachable from the sheet.
class AccountGateActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE void acceptAIConsent();
};
