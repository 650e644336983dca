// A legal document in a real web engine, headless: the pane loads the embedded address and
// ends its loading state; a clicked link to another document of the same host stays in the
// view, one to any other page opens in the browser; a document that cannot be loaded hides the
// view and offers the public address.
#include "TovrinQmlPlugins.h"

#include "FakeServer.h"
#include "ScreenHarness.h"
#include "design/UrlOpener.h"
#include "platform/BundleInfo.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// Judges the pane from three sides: what the web view shows, which addresses landed in opened, and
// which requests the server recorded. initTestCase scripts the replies and sets both base
// addresses before a pane exists; each test then loads its own pane through screens, and cleanup
// takes it down and fails on warnings. opened is shared and is not emptied between tests.
class TestSettingsLegalView : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    FakeServer server;
    // A member, so that the object handed to setShared outlives initTestCase.
    std::unique_ptr<BundleInfo> bundle;
    ScreenHarness screens{QStringLiteral("settings")};
    QList<QUrl> opened;

    // Reaches the view through its loader's item property. Null while the loader is absent or
    // still empty, so a test waits for it before reading properties.
    QQuickItem *webView() const
    {
        QQuickItem *loader = screens.find(QStringLiteral("legalWebView"));
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    // Success means only that the call was accepted. The script runs asynchronously in the page,
    // so its effect has to be waited for.
    void run(const QString &script)
    {
        QVERIFY(QMetaObject::invokeMethod(webView(), "runJavaScript", Q_ARG(QString, script)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        const QByteArray page = "<!doctype html><html><body><h1>Privacy Policy</h1>"
                                "<a id=\"cookies\" href=\"/app/cookies?embed=1\">Cookies</a> "
                                "<a id=\"pricing\" href=\"/app/pricing\">Pricing</a></body></html>";
        server.on("GET", "/app/privacy", FakeReply::withStatus(200, page).header("Content-Type", "text/html"));
        server.on("GET", "/app/cookies", FakeReply::withStatus(200, "<!doctype html><h1>Cookie Policy</h1>")
                                             .header("Content-Type", "text/html"));
        // Closes the connection without a response, so the load itself fails instead of delivering
        // an error page.
        server.on("GET", "/app/terms", FakeReply::dropConnection());
        QProcessEnvironment keys;
        keys.insert(QStringLiteral("TovrinWebAppBaseURL"), server.baseUrl().toString() + QStringLiteral("/app/"));
        keys.insert(QStringLiteral("TovrinPublicSiteURL"), QStringLiteral("https://tovrin.example/site"));
        // Nothing writes none.ini into the temporary directory, so both addresses come from keys.
        bundle = std::make_unique<BundleInfo>(dir.filePath(QStringLiteral("none.ini")), keys);
        BundleInfo::setShared(*bundle);
        UrlOpener::setHandler([this](const QUrl &url) { opened << url; });
    }

    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the pane (listed above)");
    }

    void loadsAndKeepsToLegalDocuments()
    {
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("SettingsLegalPane"),
                             {{"pageId", QStringLiteral("privacy")}}, {640, 480}));
        QTRY_VERIFY_WITH_TIMEOUT(webView() && !screens.isShown(QStringLiteral("legalLoading")), hangGuardMs);
        QVERIFY(!screens.isShown(QStringLiteral("legalFailure")));
        QCOMPARE(webView()->property("url").toUrl().path(), QStringLiteral("/app/privacy"));
        // The path comparison above ignores the query, so embed=1 is checked on the request the
        // server received.
        QCOMPARE(server.requestsTo("GET", "/app/privacy").first().queryItem(QStringLiteral("embed")), QStringLiteral("1"));

        run(QStringLiteral("document.getElementById('pricing').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, hangGuardMs);
        QCOMPARE(opened.first().path(), QStringLiteral("/app/pricing"));
        // The navigation must be stopped before it reaches the network, not loaded and then
        // undone.
        QVERIFY(server.requestsTo("GET", "/app/pricing").isEmpty());

        run(QStringLiteral("document.getElementById('cookies').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(webView()->property("url").toUrl().path(), QStringLiteral("/app/cookies"), hangGuardMs);
        // Still the one entry from the pricing link; the cookies link added none.
        QCOMPARE(opened.size(), 1);
    }

    void failureOffersTheBrowser()
    {
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("SettingsLegalPane"),
                             {{"pageId", QStringLiteral("terms")}}, {640, 480}));
        QTRY_VERIFY_WITH_TIMEOUT(screens.isShown(QStringLiteral("legalFailure")), hangGuardMs);
        QCOMPARE(screens.find(QStringLiteral("legalWebView"))->opacity(), 0.0);
        QCOMPARE(screens.find(QStringLiteral("legalFailureText"))->property("text").toString(),
                 QStringLiteral("Couldn't load the Terms of Service."));
        // The list may still hold the pricing address, since Qt Test runs the slots in declaration
        // order in one object.
        opened.clear();
        QVERIFY(screens.click(screens.find(QStringLiteral("legalBrowserLink"))));
        // The public page of the document, not its embedded address.
        QTRY_COMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://tovrin.example/site/terms"))});
    }
};

int main(int argc, char **argv)
{
    // As the application does: the web engine comes later, with the web view module.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Must come before the first window starts its scene graph, just as the attribute above must
    // be set before the application object is constructed.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TestSettingsLegalView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingslegalview.moc"
