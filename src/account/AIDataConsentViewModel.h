#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include "account/AccountStore.h"

// The AI-data notice: its rows, the agreement (kept on this computer per account) and sign-out.
class AIDataConsentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountStore *account READ account WRITE setAccount NOTIFY accountChanged)
    // Each entry: {symbol, text}, in the order shown.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    struct Row
    {
        QString symbol;
        QString text;
    };
    static const QList<Row> &allRows();

    // The QML constructor: the screen sets `account`.
    explicit AIDataConsentViewModel(QObject *parent = nullptr);
    explicit AIDataConsentViewModel(AccountStore &account, QObject *parent = nullptr);

    AccountStore *account() const { return m_account; }
    void setAccount(AccountStore *account);
    QVariantList rows() const;

    Q_INVOKABLE void agree();
    Q_INVOKABLE void signOut();

signals:
    void accountChanged();

private:
    QPointer<AccountStore> m_account;
};
