/*
 * Presents calendar providers as rows for QML and starts connecting or disconnecting them through
 * the account store. Rows are rebuilt from the store on each read, and its state and message
 * signals are relayed as changed so that QML reads again. Both button handlers check the pressed
 * id against fresh rows before acting, then set the flag that lets the store's message replace the
 * default note.
 */
#include "settings/MacCalendarSettingsModel.h"
#include "account/AccountCalendarConnections.h"

MacCalendarSettingsModel::MacCalendarSettingsModel(QObject *parent) : QObject(parent) {}

void MacCalendarSettingsModel::setAccount(AccountStore *account)
{
    // Setting the same account again emits nothing and keeps the existing connections.
    if (m_account == account)
        return;
    // Only these two stored connections are cut. On the first call the handles are still empty,
    // and disconnecting an empty handle does nothing.
    QObject::disconnect(m_stateChanges);
    QObject::disconnect(m_messageChanges);
    m_account = account;
    if (account) {
        m_stateChanges = connect(account, &AccountStore::stateChanged, this, &MacCalendarSettingsModel::changed);
        m_messageChanges = connect(account, &AccountStore::messageChanged, this, &MacCalendarSettingsModel::changed);
    }
    emit accountChanged();
    emit changed();
}

QList<AccountCalendarRow> MacCalendarSettingsModel::rows() const
{
    QList<AccountCalendarRow> out;
    for (NativeCalendarProvider provider : NativeCalendarProviders::allCases()) {
        // Without an account a default connection and no busy provider are used, so the pane still
        // gets its full set of rows.
        const NativeCalendarConnection connection =
            m_account ? m_account->calendars().calendarConnection(provider) : NativeCalendarConnection{};
        const QString busy = m_account ? m_account->calendars().busyProvider() : QString();
        out << AccountCalendarRow::make(provider, connection, QString(), busy);
    }
    return out;
}

QVariantMap MacCalendarSettingsModel::rowVariant(const AccountCalendarRow &row)
{
    return {
        {QStringLiteral("id"), row.id()},
        {QStringLiteral("title"), row.title()},
        {QStringLiteral("statusText"), row.statusText()},
        {QStringLiteral("statusIsGreen"), row.statusIsGreen()},
        {QStringLiteral("buttonTitle"), row.buttonTitle()},
        {QStringLiteral("buttonIsPrimary"), row.buttonIsPrimary()},
        {QStringLiteral("busy"), row.isBusy},
        {QStringLiteral("buttonEnabled"), row.buttonEnabled()},
        {QStringLiteral("showsDisconnect"), row.showsDisconnectLink()},
        {QStringLiteral("disconnectEnabled"), !row.isDisabled},
    };
}

QVariantList MacCalendarSettingsModel::rowsVariant() const
{
    QVariantList out;
    for (const AccountCalendarRow &row : rows())
        out << rowVariant(row);
    return out;
}

QString MacCalendarSettingsModel::noteText(bool acted, const QString &message)
{
    // An empty message falls back to the default note even after a press, so the line under the
    // rows is never blank.
    if (acted && !message.isEmpty())
        return message;
    return QStringLiteral("Upcoming meetings show on Home.");
}

void MacCalendarSettingsModel::press(const QString &providerId)
{
    if (!m_account)
        return;
    for (const AccountCalendarRow &row : rows()) {
        // An unknown id or a disabled button matches no row, so the call ends without starting
        // anything or setting the flag.
        if (row.id() != providerId || !row.buttonEnabled())
            continue;
        // The note switches over before the store is called, so messages from the operation can
        // show at once.
        m_acted = true;
        emit changed();
        // The row is a snapshot taken before changed was emitted, so the choice rests on the state
        // that was checked above.
        if (row.state() == AccountCalendarRow::State::connected)
            m_account->startDisconnectCalendar(providerId);
        else
            m_account->startConnectCalendar(providerId);
        return;
    }
}

void MacCalendarSettingsModel::disconnectProvider(const QString &providerId)
{
    if (!m_account)
        return;
    for (const AccountCalendarRow &row : rows()) {
        // The link must be both shown and enabled; this is the same pair of conditions QML
        // receives as showsDisconnect and disconnectEnabled.
        if (row.id() != providerId || !row.showsDisconnectLink() || row.isDisabled)
            continue;
        m_acted = true;
        emit changed();
        m_account->startDisconnectCalendar(providerId);
        return;
    }
}
