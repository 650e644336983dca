#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

class BundleInfo;

// The one source of the service's legal, help and support addresses. The public web site, the
// web application's base and the support e-mail address are bundle keys with no built-in value;
// a key that is unset or unusable gives no address, and the links that need it are disabled.
class AccountLegalPage
{
    Q_GADGET
public:
    enum Page { terms, privacy, cookies, refunds, copyright, accessibility };
    Q_ENUM(Page)

    // The six pages in the order they are listed.
    static const QList<Page> &allCases();
    static QString id(Page page);
    static QString title(Page page);
    // The symbol of the page's row.
    static QString icon(Page page);
    // Case-sensitive: "terms" gives terms, "Terms" or "" gives none.
    static std::optional<Page> fromId(const QString &id);

    // The public web site (TovrinPublicSiteURL); empty when unset or not an absolute http(s)
    // address with a host (plain http only for loopback hosts).
    static QUrl publicSite(const BundleInfo &bundle);
    // The web application's base (TovrinWebAppBaseURL), ending with "/"; empty when unusable.
    static QUrl webAppBase(const BundleInfo &bundle);
    // The support e-mail address (TovrinSupportEmail), trimmed; empty when it is not one address.
    static QString supportAddress(const BundleInfo &bundle);

    // The public site with one path component appended ("terms", "support", ...); empty
    // without a usable site.
    static QUrl publicPage(const BundleInfo &bundle, const QString &component);
    static QUrl publicURL(Page page, const BundleInfo &bundle);
    // The web application's base, the page's id, then "?embed=1"; empty without a usable base.
    static QUrl embeddedURL(Page page, const BundleInfo &bundle);
    // "mailto:" and the support address; empty without one.
    static QUrl supportMailURL(const BundleInfo &bundle);

    // Legal links: sRGB 10, 102, 216.
    static QColor accountLegalBlue();
};

// What the screens read of the legal and help addresses: the pages with their titles, icons
// and public addresses, the help page, the sign-up help page and the support address. Each
// address is empty (and its link disabled) when the bundle key it needs is unset or unusable.
class AccountLegalLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each entry: {id, title, icon, publicURL, embeddedURL}.
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    Q_PROPERTY(QUrl helpURL READ helpURL CONSTANT)
    Q_PROPERTY(QUrl signupHelpURL READ signupHelpURL CONSTANT)
    Q_PROPERTY(QString supportAddress READ supportAddress CONSTANT)
    Q_PROPERTY(QUrl supportMailURL READ supportMailURL CONSTANT)
    Q_PROPERTY(QColor legalBlue READ legalBlue CONSTANT)
public:
    // bundle: nullptr for the process's bundle keys.
    explicit AccountLegalLinks(const BundleInfo *bundle, QObject *parent = nullptr);
    static AccountLegalLinks *create(QQmlEngine *, QJSEngine *);

    QVariantList pages() const;
    QUrl helpURL() const;
    QUrl signupHelpURL() const;
    QString supportAddress() const;
    QUrl supportMailURL() const;
    QColor legalBlue() const { return AccountLegalPage::accountLegalBlue(); }

    // The public address of the page with that id; empty for an unknown id or without a site.
    Q_INVOKABLE QUrl publicURL(const QString &id) const;
    Q_INVOKABLE QUrl embeddedURL(const QString &id) const;

private:
    const BundleInfo &bundle() const;
    const BundleInfo *m_bundle;
};
