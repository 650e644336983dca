/*
 * Checks how legal, help and support addresses are worked out from bundle settings, without a
 * server. Each address row gives three raw settings and the four addresses expected from them. The
 * test turns the settings into a BundleInfo, asks the AccountLegalPage functions for the
 * addresses, then asks an AccountLegalLinks over the same bundle and compares. A setting that
 * can't be used must give an empty QUrl, which toString() turns into the empty string in the
 * expected columns.
 */
#include "account/AccountLegalPage.h"
#include "platform/BundleInfo.h"

#include <QTemporaryDir>
#include <QTest>

// The legal, help and support addresses over the bundle keys.
class TestAccountLegalPage : public QObject
{
    Q_OBJECT

    static BundleInfo bundleWith(const QMap<QString, QString> &keys)
    {
        // The keys go into an environment object of the test's own, not the process environment,
        // so one row's settings can't reach the next.
        QProcessEnvironment env;
        for (auto it = keys.begin(); it != keys.end(); ++it)
            env.insert(it.key(), it.value());
        return BundleInfo(QStringLiteral("/nonexistent/bundle.ini"), env);
    }

private slots:
    void pagesInOrder()
    {
        QStringList ids;
        for (auto page : AccountLegalPage::allCases())
            ids << AccountLegalPage::id(page);
        // The order matters beyond this test: addresses() below reads the cookies page as entry 2
        // of links.pages().
        QCOMPARE(ids, (QStringList{"terms", "privacy", "cookies", "refunds", "copyright", "accessibility"}));
        QCOMPARE(AccountLegalPage::fromId("terms"), std::optional(AccountLegalPage::terms));
        // Ids match by exact case, and an unknown or empty id gives no page instead of a default
        // one.
        QCOMPARE(AccountLegalPage::fromId("Terms"), std::nullopt);
        QCOMPARE(AccountLegalPage::fromId(""), std::nullopt);
        QCOMPARE(AccountLegalPage::title(AccountLegalPage::refunds), QStringLiteral("Refund Policy"));
        QCOMPARE(AccountLegalPage::icon(AccountLegalPage::copyright), QStringLiteral("c.circle"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("accessibilityPage");
        QTest::addColumn<QString>("helpPage");
        QTest::addColumn<QString>("cookiesEmbedded");
        QTest::addColumn<QString>("mail");

        QTest::newRow("plain") << "https://site.example" << "https://app.example/" << "help@site.example"
                               << "https://site.example/accessibility" << "https://site.example/support"
                               << "https://app.example/cookies?embed=1" << "mailto:help@site.example";
        // One base ends in a slash and the other doesn't, yet both join with a single slash. The
        // space and line break around the mail address are trimmed.
        QTest::newRow("paths, one slash between") << "https://site.example/en/" << "https://app.example/web" << " help@site.example\n"
                                                  << "https://site.example/en/accessibility" << "https://site.example/en/support"
                                                  << "https://app.example/web/cookies?embed=1" << "mailto:help@site.example";
        // Plain http is accepted for a loopback host; the next but one row has it refused for
        // site.example.
        QTest::newRow("loopback http") << "http://127.0.0.1:8123/site" << "http://localhost:8123/app/" << "support@localhost"
                                       << "http://127.0.0.1:8123/site/accessibility" << "http://127.0.0.1:8123/site/support"
                                       << "http://localhost:8123/app/cookies?embed=1" << "mailto:support@localhost";
        QTest::newRow("unset") << "" << "" << "" << "" << "" << "" << "";
        QTest::newRow("unusable") << "http://site.example" << "ftp://app.example/" << "two@a.example, b@c.example"
                                  << "" << "" << "" << "";
        // No scheme, a query in the base address, and a mail address with nothing after the @.
        QTest::newRow("not addresses") << "site.example/legal" << "https://app.example/?lang=en" << "help@"
                                       << "" << "" << "" << "";
        // White space inside the mail address spoils it, unlike the white space at its ends above.
        QTest::newRow("unexpanded setting") << "$(PUBLIC_SITE)" << "https://user@app.example/" << "a b@c.example"
                                            << "" << "" << "" << "";
    }

    void addresses()
    {
        QFETCH(QString, site);
        QFETCH(QString, base);
        QFETCH(QString, support);
        QMap<QString, QString> keys;
        // An empty column leaves its key out, so the "unset" row covers missing keys, not keys
        // with empty values.
        if (!site.isEmpty())
            keys.insert("TovrinPublicSiteURL", site);
        if (!base.isEmpty())
            keys.insert("TovrinWebAppBaseURL", base);
        if (!support.isEmpty())
            keys.insert("TovrinSupportEmail", support);
        const BundleInfo bundle = bundleWith(keys);

        QTEST(AccountLegalPage::publicURL(AccountLegalPage::accessibility, bundle).toString(), "accessibilityPage");
        QTEST(AccountLegalPage::publicPage(bundle, "support").toString(), "helpPage");
        QTEST(AccountLegalPage::embeddedURL(AccountLegalPage::cookies, bundle).toString(), "cookiesEmbedded");
        QTEST(AccountLegalPage::supportMailURL(bundle).toString(), "mail");

        // What the screens read: a page's address is disabled (empty) exactly when the site is.
        AccountLegalLinks links(&bundle);
        // Fetched by hand because the checks below need the value itself, where QTEST looks its
        // column up by name.
        QFETCH(QString, helpPage);
        QCOMPARE(links.helpURL().toString(), helpPage);
        QCOMPARE(links.publicURL("accessibility"), AccountLegalPage::publicURL(AccountLegalPage::accessibility, bundle));
        QCOMPARE(links.publicURL("Accessibility"), QUrl());
        QCOMPARE(links.pages().size(), 6);
        QCOMPARE(links.pages().at(2).toMap().value("embeddedURL").toUrl(),
                 AccountLegalPage::embeddedURL(AccountLegalPage::cookies, bundle));
        // The sign-up help address depends on the public site as the help page does: both are
        // there or both are empty.
        QCOMPARE(links.signupHelpURL().isEmpty(), helpPage.isEmpty());
        if (!helpPage.isEmpty())
            QVERIFY(links.signupHelpURL().toString().endsWith("/signup-help.html"));
    }
};

QTEST_GUILESS_MAIN(TestAccountLegalPage)
#include "tst_accountlegalpage.moc"
