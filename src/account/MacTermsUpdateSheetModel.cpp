/*
 * Feeds the terms sheet from the account's gates: the texts are read afresh on each call, and
 * changed tells the view to ask again. agree starts the acceptance as a task whose result comes
 * back through two callbacks, while m_saving blocks a second start.
 */
#include "account/MacTermsUpdateSheetModel.h"
#include "account/AccountGates.h"

#include "account/AccountLegalPage.h"
#include "account/AccountStore.h"
#include "platform/Tasks.h"

#include <QDesktopServices>
#include <QPointer>

MacTermsUpdateSheetModel::MacTermsUpdateSheetModel(QObject *parent) : QObject(parent)
{
    // Being a public member, the opener can be swapped by the owner.
    openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void MacTermsUpdateSheetModel::setAccount(AccountStore *account)
{
    if (m_account == account)
        return;
    // Otherwise the former account would still raise changed here.
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (m_account)
        connect(m_account, &AccountStore::stateChanged, this, &MacTermsUpdateSheetModel::changed);
    emit changed();
}

QString MacTermsUpdateSheetModel::title() const
{
    const auto update = m_account ? m_account->gates().termsUpdate() : std::nullopt;
    return update ? update->title : QStringLiteral("We updated our Terms");
}

QString MacTermsUpdateSheetModel::text() const
{
    const auto update = m_account ? m_account->gates().termsUpdate() : std::nullopt;
    return (update ? update->note : QString()) + QStringLiteral(" Please read them and agree to keep using Tovrin.");
}

QUrl MacTermsUpdateSheetModel::termsURL() const
{
    if (const auto update = m_account ? m_account->gates().termsUpdate() : std::nullopt)
        return update->url;
    // Without a site address there is no page to open; the button then does nothing.
    if (!m_account)
        return {};
    return AccountLegalPage::publicURL(AccountLegalPage::terms, m_account->bundle());
}

void MacTermsUpdateSheetModel::agree()
{
    if (m_saving || !m_account)
        return;
    m_saving = true;
    m_failed = false;
    emit changed();
    // The callbacks may run after the model is gone; the guarded pointer turns them into no-ops.
    QPointer<MacTermsUpdateSheetModel> self(this);
    Tasks::launch<bool>(m_account->gates().agreeToTermsUpdate(), this, [self](bool stored) {
        if (!self)
            return;
        self->m_failed = !stored;
        self->m_saving = false;
        emit self->changed();
    }, [self](const QString &) {
        if (!self)
            return;
        // An error ends like an acceptance that was not stored: failed is set and saving cleared,
        // so agree can be called again.
        self->m_failed = true;
        self->m_saving = false;
        emit self->changed();
    });
}

void MacTermsUpdateSheetModel::notNow()
{
    if (m_account)
        m_account->gates().hideTermsUpdate();
}

void MacTermsUpdateSheetModel::readTerms()
{
    const QUrl url = termsURL();
    // Web addresses only: a URL with a file or custom scheme is ignored, as is an empty one.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        openURL(url);
}
