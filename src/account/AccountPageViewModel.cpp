/*
 * Maps the account store's state to the texts, flags and calendar rows the account page shows, and
 * maps the page's actions to store calls. Texts and flags are read from the store at the moment of
 * the call; only the calendar rows, the links and the version text are held here. A store state
 * change rebuilds the rows and then emits changed(), so listeners find both up to date. Started
 * work reports back through the store's signals, while saveExport() also returns its result.
 */
#include "account/AccountPageViewModel.h"
#include "account/AccountCalendarConnections.h"
#include "account/AccountProfileSync.h"

#include "account/AccountBlockedPeopleViewModel.h"
#include "account/AccountCalendarRow.h"
#include "account/AccountNameEditViewModel.h"
#include "account/AccountStore.h"
#include "platform/BundleInfo.h"
#include "platform/FileChooser.h"
#include "platform/Tasks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>

// m_account must stay declared before m_links and m_versionLine, because both call account() when
// no bundle is given. The first lambda gives a row's key and the map one getter per role. A
// missing otherAccountText becomes an empty string, so the role holds a string in either case.
AccountPageViewModel::AccountPageViewModel(AccountStore *account, const BundleInfo *bundle, QObject *parent)
    : QObject(parent),
      m_account(account),
      m_links(bundle ? bundle : &this->account().bundle()),
      m_calendarRows([](const AccountCalendarRow &row) { return row.id(); },
                     {{"id", [](const AccountCalendarRow &r) { return QVariant(r.id()); }},
                      {"title", [](const AccountCalendarRow &r) { return QVariant(r.title()); }},
                      {"statusText", [](const AccountCalendarRow &r) { return QVariant(r.statusText()); }},
                      {"otherAccountText", [](const AccountCalendarRow &r) { return QVariant(r.otherAccountText().value_or(QString())); }},
                      {"buttonTitle", [](const AccountCalendarRow &r) { return QVariant(r.buttonTitle()); }},
                      {"buttonIsPrimary", [](const AccountCalendarRow &r) { return QVariant(r.buttonIsPrimary()); }},
                      {"busy", [](const AccountCalendarRow &r) { return QVariant(r.isBusy); }},
                      {"disabled", [](const AccountCalendarRow &r) { return QVariant(r.isDisabled); }},
                      {"showsDisconnectLink", [](const AccountCalendarRow &r) { return QVariant(r.showsDisconnectLink()); }},
                      {"statusIsGreen", [](const AccountCalendarRow &r) { return QVariant(r.statusIsGreen()); }}}),
      m_versionLine(versionLine(bundle ? *bundle : this->account().bundle()))
{
    // Filled once by hand, since stateChanged only reports later changes.
    m_calendarRows.setRecords(calendarRows());
    connect(&this->account(), &AccountStore::stateChanged, this, [this] {
        m_calendarRows.setRecords(calendarRows());
        emit changed();
    });
    // No calendar row is built from the message, so the rows are left as they are.
    connect(&this->account(), &AccountStore::messageChanged, this, &AccountPageViewModel::changed);
}

AccountStore &AccountPageViewModel::account() const
{
    Q_ASSERT(m_account);
    return *m_account;
}

QString AccountPageViewModel::versionLine(const BundleInfo &bundle)
{
    return QStringLiteral("Tovrin ") + bundle.appVersion();
}

QString AccountPageViewModel::resolvedName() const
{
    return account().profile().resolvedName();
}

QString AccountPageViewModel::nameLine() const
{
    const QString name = resolvedName();
    // Only this line gets the placeholder; resolvedName() still returns the empty string.
    return name.isEmpty() ? QStringLiteral("Your account") : name;
}

QString AccountPageViewModel::email() const
{
    return account().profile().email;
}

QString AccountPageViewModel::avatarInitial() const
{
    return account().avatarInitial();
}

bool AccountPageViewModel::notificationsOn() const
{
    return account().preferences().notifications;
}

QString AccountPageViewModel::preferencesFooter() const
{
    return account().isSavingSettings() ? QStringLiteral("Saving…") : QString();
}

QList<AccountCalendarRow> AccountPageViewModel::calendarRows() const
{
    QList<AccountCalendarRow> rows;
    // Each row is given the busy provider whichever row it is, so a row can take account of work
    // on the other one.
    for (NativeCalendarProvider provider : NativeCalendarProviders::allCases())
        rows << AccountCalendarRow::make(provider, account().calendars().calendarConnection(provider), email(),
                                         account().calendars().busyProvider());
    return rows;
}

bool AccountPageViewModel::isLoading() const
{
    return account().isLoading();
}

bool AccountPageViewModel::isDeletingAccount() const
{
    return account().isDeletingAccount();
}

QString AccountPageViewModel::message() const
{
    return account().message();
}

bool AccountPageViewModel::messageIsError() const
{
    return account().messageIsError();
}

void AccountPageViewModel::appear()
{
    Tasks::launch(account().bootstrapIfNeeded(), this);
}

void AccountPageViewModel::setNotifications(bool enabled)
{
    // setPreference() starts a save each time, so a switch that merely reports the stored value
    // back must stop here.
    if (enabled != notificationsOn())
        account().profileSync().setPreference(NativeAccountPreference::notifications, enabled);
}

void AccountPageViewModel::refresh()
{
    // A request made while a refresh runs is dropped, not queued.
    if (!account().isLoading())
        account().startRefreshAccount();
}

void AccountPageViewModel::calendarAction(const QString &providerId)
{
    const auto provider = NativeCalendarProviders::fromRaw(providerId);
    if (!provider)
        return;
    // A connection that is connected but has an empty lastSyncedAt goes to connect, so the button
    // retries it. calendarDisconnect() ends a connection without looking at that field.
    const NativeCalendarConnection connection = account().calendars().calendarConnection(*provider);
    if (connection.connected && !connection.lastSyncedAt.isEmpty())
        account().startDisconnectCalendar(providerId);
    else
        account().startConnectCalendar(providerId);
}

void AccountPageViewModel::calendarDisconnect(const QString &providerId)
{
    account().startDisconnectCalendar(providerId);
}

void AccountPageViewModel::signOut()
{
    account().signOut(true);
}

void AccountPageViewModel::deleteAccount()
{
    if (!account().isDeletingAccount())
        account().startDeleteAccount();
}

AccountNameEditViewModel *AccountPageViewModel::nameEditModel()
{
    // Each call makes a new model. Because it has a parent, the QML engine does not collect it,
    // and it lives until this page's model goes unless it is deleted earlier.
    return new AccountNameEditViewModel(&account(), this);
}

AccountBlockedPeopleViewModel *AccountPageViewModel::blockedPeopleModel()
{
    return new AccountBlockedPeopleViewModel(&account(), this);
}

QString AccountPageViewModel::exportSummary() const
{
    return account().accountExportSummary();
}

void AccountPageViewModel::copyExport() const
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(exportSummary());
}

void AccountPageViewModel::chooseExportFile()
{
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::SaveFile;
    request.title = QStringLiteral("Save account summary");
    request.nameFilters = {FileChooser::nameFilter(QStringLiteral("Text files"), {QStringLiteral("txt")})};
    // The answer can come after the page is gone, hence the guarded pointer. An empty list means
    // no file was chosen and ends without a message.
    QPointer<AccountPageViewModel> self = this;
    FileChooser::choose(request, [self](QList<QUrl> urls) {
        if (self && !urls.isEmpty())
            self->saveExport(urls.first());
    });
}

bool AccountPageViewModel::saveExport(const QUrl &file)
{
    if (!file.isLocalFile()) {
        account().showError(QStringLiteral("The account summary could not be saved."));
        return false;
    }
    QSaveFile out(file.toLocalFile());
    // QSaveFile replaces the target only in commit(), so a failure at any of the three steps
    // leaves an existing file as it was. The chain stops at the first failure.
    if (!out.open(QIODevice::WriteOnly) || out.write((exportSummary() + QLatin1Char('\n')).toUtf8()) < 0
        || !out.commit()) {
        account().showError(QStringLiteral("The account summary could not be saved."));
        return false;
    }
    return true;
}
