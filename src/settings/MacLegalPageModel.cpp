/*
 * Turns a page id into a title and addresses, follows the load of the document and rules on each
 * navigation. The model starts out loading; started() arms the time limit, and finished(),
 * failedToLoad() or stopped() disarms it. Once m_loading is false it stays false, and a failure is
 * never taken back.
 */
#include "settings/MacLegalPageModel.h"

#include "design/UrlOpener.h"
#include "platform/BundleInfo.h"

MacLegalPageModel::MacLegalPageModel(QObject *parent) : MacLegalPageModel(nullptr, parent) {}

MacLegalPageModel::MacLegalPageModel(const BundleInfo *bundle, QObject *parent) : QObject(parent), m_bundle(bundle)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &MacLegalPageModel::timedOut);
}

const BundleInfo &MacLegalPageModel::bundle() const
{
    return m_bundle ? *m_bundle : BundleInfo::shared();
}

void MacLegalPageModel::setPage(const QString &page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QString MacLegalPageModel::title() const
{
    const auto page = AccountLegalPage::fromId(m_page);
    return page ? AccountLegalPage::title(*page) : QString();
}

QUrl MacLegalPageModel::url() const
{
    const auto page = AccountLegalPage::fromId(m_page);
    return page ? AccountLegalPage::embeddedURL(*page, bundle()) : QUrl();
}

QUrl MacLegalPageModel::browserURL() const
{
    const auto page = AccountLegalPage::fromId(m_page);
    return page ? AccountLegalPage::publicURL(*page, bundle()) : QUrl();
}

MacLegalPageModel::Decision MacLegalPageModel::decide(const QUrl &pageURL, const QUrl &target, bool clickedLink)
{
    // Checked first, because a clicked link with an empty target would otherwise count as one for
    // the browser.
    if (target.isEmpty())
        return Decision::cancel;
    // A missing host differs from a present one; two missing hosts are equal.
    const bool sameHost = target.host().isEmpty() == pageURL.host().isEmpty()
                          && target.host().compare(pageURL.host(), Qt::CaseInsensitive) == 0;
    // The last path segment is looked up as a document id: "/legal/privacy" gives "privacy".
    const QString last = target.path().section(u'/', -1);
    const bool legalDocument = sameHost && AccountLegalPage::fromId(last).has_value();
    // Only clicks are sent away; redirects and the first load pass whatever their host.
    if (clickedLink && !legalDocument)
        return Decision::openInBrowser;
    return Decision::allow;
}

void MacLegalPageModel::openInBrowser() const
{
    const QUrl address = browserURL();
    if (!address.isEmpty())
        UrlOpener::open(address);
}

bool MacLegalPageModel::allowNavigation(const QUrl &target, bool clickedLink)
{
    switch (decide(url(), target, clickedLink)) {
    case Decision::allow: return true;
    case Decision::openInBrowser: UrlOpener::open(target); return false;
    case Decision::cancel: return false;
    }
    return false;
}

void MacLegalPageModel::started()
{
    // After a failure a new start arms no timer, since the outcome is settled.
    if (!m_failed)
        m_timeout.start();
}

void MacLegalPageModel::finished()
{
    m_timeout.stop();
    if (!m_loading)
        return;
    m_loading = false;
    emit stateChanged();
}

void MacLegalPageModel::failedToLoad()
{
    m_timeout.stop();
    // A repeated failure is silent, but one that follows a finished load still switches to failed.
    if (!m_loading && m_failed)
        return;
    m_loading = false;
    m_failed = true;
    emit stateChanged();
}

void MacLegalPageModel::stopped()
{
    m_timeout.stop();
    if (m_loading)
        failedToLoad();
}

void MacLegalPageModel::timedOut()
{
    if (!m_loading)
        return;
    // If the view answers this at once by calling stopped(), the failure is already recorded and
    // the call below returns without a second signal.
    emit stopRequested();
    failedToLoad();
}
