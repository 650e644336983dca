#pragma once

#include "account/AccountCalendarRow.h"
#include "account/AccountLegalPage.h"
#include "platform/KeyedListModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>

class AccountBlockedPeopleViewModel;
class AccountNameEditViewModel;
class AccountStore;
class BundleInfo;

// The signed-in account page's rules. Every action goes to the account store and every busy
// state, result and failure is read back from it; the page adds no network work of its own.
class AccountPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made over the account store by AccountPages or the settings.")
    Q_PROPERTY(QString nameLine READ nameLine NOTIFY changed)
    Q_PROPERTY(QString resolvedName READ resolvedName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY changed)
    Q_PROPERTY(bool notificationsOn READ notificationsOn NOTIFY changed)
    Q_PROPERTY(QString preferencesFooter READ preferencesFooter NOTIFY changed)
    // One row per calendar provider, google then outlook; roles id, title, statusText,
    // otherAccountText, buttonTitle, buttonIsPrimary, busy, disabled, showsDisconnectLink,
    // statusIsGreen.
    Q_PROPERTY(QAbstractListModel *calendarRows READ calendarRowsModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isDeletingAccount READ isDeletingAccount NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(AccountLegalLinks *links READ links CONSTANT)
public:
    // account: the store every action goes to, not null; bundle: nullptr for the store's bundle keys.
    explicit AccountPageViewModel(AccountStore *account, const BundleInfo *bundle = nullptr, QObject *parent = nullptr);

    // "Tovrin " and the bundle's version: short version (else "1.0"), then " (build)" when
    // there is a build.
    static QString versionLine(const BundleInfo &bundle);

    QString nameLine() const;
    QString resolvedName() const;
    QString email() const;
    QString avatarInitial() const;
    bool notificationsOn() const;
    QString preferencesFooter() const;
    QList<AccountCalendarRow> calendarRows() const;
    QAbstractListModel *calendarRowsModel() { return &m_calendarRows; }
    bool isLoading() const;
    bool isDeletingAccount() const;
    QString message() const;
    bool messageIsError() const;
    QString versionLine() const { return m_versionLine; }
    AccountLegalLinks *links() { return &m_links; }

    // The page appeared: the store's start-up, once per session whichever screen runs it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void setNotifications(bool enabled);
    Q_INVOKABLE void refresh();
    // A calendar row's main button: reads the provider's connection now; a connected and
    // synced one is disconnected, anything else (re)connected.
    Q_INVOKABLE void calendarAction(const QString &providerId);
    Q_INVOKABLE void calendarDisconnect(const QString &providerId);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void deleteAccount();
    // The sub-pages' models, over the same store; owned by this page.
    Q_INVOKABLE AccountNameEditViewModel *nameEditModel();
    Q_INVOKABLE AccountBlockedPeopleViewModel *blockedPeopleModel();
    // The account summary, as it reads now.
    Q_INVOKABLE QString exportSummary() const;
    Q_INVOKABLE void copyExport() const;
    // Writes the summary to a local file; a failure goes to the store's status line.
    Q_INVOKABLE bool saveExport(const QUrl &file);
    // "Save as…": asks where (a text file), then saveExport.
    Q_INVOKABLE void chooseExportFile();

signals:
    void changed();

private:
    AccountStore &account() const;
    AccountStore *m_account;
    AccountLegalLinks m_links;
    KeyedListModel<AccountCalendarRow> m_calendarRows;
    QString m_versionLine;
};
