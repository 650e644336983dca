#pragma once

#include <QObject>
#include <QQmlEngine>

class AccountPageViewModel;
class AccountStore;

// Makes the account page's model over the store a screen was handed, for the page QML loads by
// address. Holds nothing of its own.
class AccountPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("account/AccountPageViewModel.h")
    Q_MOC_INCLUDE("account/AccountStore.h")
public:
    explicit AccountPages(QObject *parent = nullptr) : QObject(parent) {}

    // The page's model over `account`, owned by `owner`; none without an account.
    Q_INVOKABLE AccountPageViewModel *page(AccountStore *account, QObject *owner) const;
};
