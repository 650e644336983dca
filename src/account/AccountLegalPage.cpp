/*
 * Builds the addresses of the legal and help pages from the bundle's configured site, web app base
 * and support e-mail. AccountLegalPage does the work as functions over a bundle, and
 * AccountLegalLinks offers the results to QML. A missing or unusable setting yields an empty URL
 * or text rather than an error, so callers must check for empty before opening or showing one.
 */
#include "account/AccountLegalPage.h"

#include "backend/TovrinConfiguration.h"
#include "design/TovrinColor.h"
#include "platform/BundleInfo.h"

#include <QRegularExpression>

namespace {

// A configured site or base is used only as a plain address: no query or fragment to append
// path components after.
std::optional<QUrl> siteURL(const BundleInfo &bundle, const QString &key)
{
    // Surrounding spaces in the setting are dropped, but an address with a query or fragment is
    // refused outright, not trimmed down to its plain part.
    const auto url = TovrinConfiguration::webURL(bundle.value(key).trimmed());
    if (!url || url->hasQuery() || url->hasFragment())
        return std::nullopt;
    return url;
}

} // namespace

const QList<AccountLegalPage::Page> &AccountLegalPage::allCases()
{
    // This order is the order of pages(), and fromId searches only this list, so a new page must
    // be added here as well as in the three switches.
    static const QList<Page> pages{terms, privacy, cookies, refunds, copyright, accessibility};
    return pages;
}

// The id is both the lookup key and the last part of the page's address, so changing one changes
// the links.
QString AccountLegalPage::id(Page page)
{
    switch (page) {
    case terms: return QStringLiteral("terms");
    case privacy: return QStringLiteral("privacy");
    case cookies: return QStringLiteral("cookies");
    case refunds: return QStringLiteral("refunds");
    case copyright: return QStringLiteral("copyright");
    case accessibility: return QStringLiteral("accessibility");
    }
    return {};
}

QString AccountLegalPage::title(Page page)
{
    switch (page) {
    case terms: return QStringLiteral("Terms of Service");
    case privacy: return QStringLiteral("Privacy Policy");
    case cookies: return QStringLiteral("Cookie Policy");
    case refunds: return QStringLiteral("Refund Policy");
    case copyright: return QStringLiteral("Copyright Policy");
    case accessibility: return QStringLiteral("Accessibility");
    }
    return {};
}

QString AccountLegalPage::icon(Page page)
{
    switch (page) {
    case terms: return QStringLiteral("doc.text");
    case privacy: return QStringLiteral("hand.raised");
    case cookies: return QStringLiteral("list.bullet.rectangle");
    case refunds: return QStringLiteral("arrow.uturn.backward.circle");
    case copyright: return QStringLiteral("c.circle");
    case accessibility: return QStringLiteral("accessibility");
    }
    return {};
}

std::optional<AccountLegalPage::Page> AccountLegalPage::fromId(const QString &text)
{
    for (Page page : allCases()) {
        // The match is exact: "terms" finds the page, "Terms" does not.
        if (id(page) == text)
            return page;
    }
    return std::nullopt;
}

QUrl AccountLegalPage::publicSite(const BundleInfo &bundle)
{
    return siteURL(bundle, QStringLiteral("TovrinPublicSiteURL")).value_or(QUrl());
}

QUrl AccountLegalPage::webAppBase(const BundleInfo &bundle)
{
    auto base = siteURL(bundle, QStringLiteral("TovrinWebAppBaseURL"));
    if (!base)
        return {};
    // The embeddable address is the base's text followed directly by the page's id.
    if (!base->path().endsWith(QLatin1Char('/')))
        base->setPath(base->path() + QLatin1Char('/'));
    return *base;
}

QString AccountLegalPage::supportAddress(const BundleInfo &bundle)
{
    // The pattern is anchored at both ends, so the whole text must be one address; spaces and
    // question marks are not accepted. A domain without a dot passes, since the dotted part may
    // occur zero times.
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=^_`{|}~-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\z"));
    const QString text = bundle.value(QStringLiteral("TovrinSupportEmail")).trimmed();
    return address.match(text).hasMatch() ? text : QString();
}

QUrl AccountLegalPage::publicPage(const BundleInfo &bundle, const QString &component)
{
    QUrl site = publicSite(bundle);
    if (site.isEmpty())
        return {};
    QString path = site.path();
    // Exactly one slash joins the two parts: a site path of "/en" or "/en/" gives "/en/terms", and
    // an empty path gives "/terms".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    site.setPath(path + component);
    return site;
}

QUrl AccountLegalPage::publicURL(Page page, const BundleInfo &bundle)
{
    return publicPage(bundle, id(page));
}

QUrl AccountLegalPage::embeddedURL(Page page, const BundleInfo &bundle)
{
    const QUrl base = webAppBase(bundle);
    if (base.isEmpty())
        return {};
    // webAppBase has ensured the closing slash and the absence of a query, so plain joining works:
    // a base path of "/app" becomes "/app/terms?embed=1".
    return QUrl(base.toString() + id(page) + QStringLiteral("?embed=1"));
}

QUrl AccountLegalPage::supportMailURL(const BundleInfo &bundle)
{
    const QString address = supportAddress(bundle);
    if (address.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // A mailto URL has no host; the address is its path. setPath takes it as plain text, so a
    // percent sign in it is encoded, not read as an escape.
    url.setPath(address);
    return url;
}

QColor AccountLegalPage::accountLegalBlue()
{
    return TovrinColor::resolve(TovrinColor::LegalLink, false);
}

AccountLegalLinks::AccountLegalLinks(const BundleInfo *bundle, QObject *parent) : QObject(parent), m_bundle(bundle)
{
}

AccountLegalLinks *AccountLegalLinks::create(QQmlEngine *engine, QJSEngine *)
{
    // One per engine, over the process's bundle keys.
    return new AccountLegalLinks(nullptr, engine);
}

const BundleInfo &AccountLegalLinks::bundle() const
{
    // A bundle passed in is only pointed to, so it must outlive this object; null selects the
    // shared one.
    return m_bundle ? *m_bundle : BundleInfo::shared();
}

QVariantList AccountLegalLinks::pages() const
{
    // All pages are listed even when nothing is configured; their URLs are then empty.
    QVariantList list;
    for (AccountLegalPage::Page page : AccountLegalPage::allCases()) {
        list << QVariantMap{{QStringLiteral("id"), AccountLegalPage::id(page)},
                            {QStringLiteral("title"), AccountLegalPage::title(page)},
                            {QStringLiteral("icon"), AccountLegalPage::icon(page)},
                            {QStringLiteral("publicURL"), AccountLegalPage::publicURL(page, bundle())},
                            {QStringLiteral("embeddedURL"), AccountLegalPage::embeddedURL(page, bundle())}};
    }
    return list;
}

QUrl AccountLegalLinks::helpURL() const
{
    // The two help pages are not legal pages: they are absent from pages(), and fromId does not
    // know them.
    return AccountLegalPage::publicPage(bundle(), QStringLiteral("support"));
}

QUrl AccountLegalLinks::signupHelpURL() const
{
    return AccountLegalPage::publicPage(bundle(), QStringLiteral("signup-help.html"));
}

QString AccountLegalLinks::supportAddress() const
{
    return AccountLegalPage::supportAddress(bundle());
}

QUrl AccountLegalLinks::supportMailURL() const
{
    return AccountLegalPage::supportMailURL(bundle());
}

QUrl AccountLegalLinks::publicURL(const QString &id) const
{
    const auto page = AccountLegalPage::fromId(id);
    // An unknown id gives an empty URL, the same result as a site that is not configured.
    return page ? AccountLegalPage::publicURL(*page, bundle()) : QUrl();
}

QUrl AccountLegalLinks::embeddedURL(const QString &id) const
{
    const auto page = AccountLegalPage::fromId(id);
    return page ? AccountLegalPage::embeddedURL(*page, bundle()) : QUrl();
}
