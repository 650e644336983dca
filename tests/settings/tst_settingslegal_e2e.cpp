// The settings panel's legal pane in a real web engine, headless, against the local backend's
// legal documents: the privacy document loads; a link clicked to another host goes to the
// browser while the document stays on show; a link to another legal document of the same host
// stays in the view; and with the server gone a fresh pane shows the failure with the document's
// public address in the browser.

#include "design/UrlOpener.h"
#include "design/SceneGraphStart.h"
#include "LocalBackendFixture.h"
#include "settings/MacLegalPageModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSettingsLegalEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    std::unique_ptr<QQuickView> view;
    QStringList warnings;
    QList<QUrl> opened;

    // A fresh pane for one document, as the panel makes one whenever it changes page.
    void show(const QString &page)
    {
        view = std::make_unique<QQuickView>();
        // The web view module loads with the first legal document shown, as in the application.
        view->engine()->addImportPath(TOVRIN_ONDEMAND_QML_DIR);
        view->engine()->addImportPath(u"qrc:/"_s);
        connect(view->engine(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &list) {
            for (const auto &w : list)
                warnings << w.toString();
        });
        view->setInitialProperties({{u"pageId"_s, page}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(720, 560);
        view->setSource(QUrl(u"qrc:/Tovrin/Settings/MacLegalPage.qml"_s));
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), hangGuardMs));
    }

    MacLegalPageModel *model() const
    {
        return view->rootObject()->property("model").value<MacLegalPageModel *>();
    }
    QQuickItem *item(const QString &name) const { return view->rootObject()->findChild<QQuickItem *>(name); }
    QQuickItem *webView() const
    {
        QQuickItem *loader = item(u"legalWebView"_s);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    QString title() const { return webView() ? webView()->property("title").toString() : QString(); }
    QUrl address() const { return webView() ? webView()->property("url").toUrl() : QUrl(); }
    bool webLoading() const { return webView() && webView()->property("loading").toBool(); }

    void run(const QString &script)
    {
        QVERIFY(webView());
        QVERIFY(QMetaObject::invokeMethod(webView(), "runJavaScript", Q_ARG(QString, script)));
    }
    // Clicks the link `selector` names with the mouse, where the page lays it out. The page
    // hands its box over through the document's title, then gets its own title back.
    void clickLink(const QString &selector)
    {
        const QString before = title();
        // Scrolled to first, as a user would: the link may lie below the panel's fold.
        run(u"(function () { const e = document.querySelector('%1'); e.scrollIntoView({ block: 'center' });"
            " const r = e.getBoundingClientRect();"
            " document.title = 'box:' + [r.x, r.y, r.width, r.height].join(','); })();"_s.arg(selector));
        QTRY_VERIFY(title().startsWith(u"box:"_s));
        const QStringList box = title().mid(4).split(u',');
        QCOMPARE(box.size(), 4);
        const QPointF centre(box[0].toDouble() + box[2].toDouble() / 2, box[1].toDouble() + box[3].toDouble() / 2);
        run(u"document.title = '%1';"_s.arg(before));
        QTRY_COMPARE(title(), before);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, webView()->mapToScene(centre).toPoint());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.setBundleKey(u"TovrinWebAppBaseURL"_s, backend.url(u"/app/"_s));
        backend.setBundleKey(u"TovrinPublicSiteURL"_s, backend.url(u"/site"_s));
        UrlOpener::setHandler([this](const QUrl &url) { opened << url; });
    }

    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }

    void cleanupTestCase()
    {
        view.reset();
        UrlOpener::setHandler({});
    }

    void linksLeaveOrStayByTheirTarget()
    {
        show(u"privacy"_s);
        const QUrl privacy = backend.url(u"/app/privacy?embed=1"_s);
        QCOMPARE(model()->url(), privacy);
        QTRY_VERIFY(!model()->loading());
        QVERIFY(!model()->failed());
        QTRY_COMPARE(title(), u"Privacy Policy"_s);
        QCOMPARE(address(), privacy);
        QVERIFY(item(u"legalWebView"_s)->opacity() == 1);
        QVERIFY(!item(u"legalLoading"_s)->isVisible());
        QVERIFY(!item(u"legalFailure"_s)->isVisible());
        QDir().mkpath(TOVRIN_BINARY_DIR "/screenshots");
        QVERIFY(view->grabWindow().save(TOVRIN_BINARY_DIR "/screenshots/settings-legal-shown.png"));

        // Another host: the browser is asked, and the view stays on the privacy document.
        QSignalSpy loads(webView(), SIGNAL(loadingChanged(QWebEngineLoadingInfo)));
        clickLink(u"a[href^=\"https:\"]"_s);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), QUrl(u"https://tovrin.example/contact"_s));
        // The turned-away navigation has ended (started, then stopped without a page).
        QTRY_VERIFY(loads.size() >= 2 && !webLoading());
        QVERIFY(!model()->failed());
        QVERIFY(!model()->loading());
        QCOMPARE(address(), privacy);
        QCOMPARE(title(), u"Privacy Policy"_s);
        QVERIFY(item(u"legalWebView"_s)->opacity() == 1);
        QVERIFY(!item(u"legalFailure"_s)->isVisible());

        // Another legal document of the same host stays in the view.
        clickLink(u"a[href=\"cookies\"]"_s);
        QTRY_COMPARE(title(), u"Cookie Policy"_s);
        QCOMPARE(address(), backend.url(u"/app/cookies"_s));
        QTRY_VERIFY(!webLoading());
        QVERIFY(!model()->failed());
        QVERIFY(!model()->loading());
        QCOMPARE(opened.size(), 1);
    }

    void unreachableServerShowsTheFailure()
    {
        backend.stop();
        opened.clear();
        show(u"terms"_s);
        QTRY_VERIFY(model()->failed());
        QVERIFY(!model()->loading());
        QTRY_VERIFY(item(u"legalFailure"_s)->isVisible());
        QCOMPARE(item(u"legalWebView"_s)->opacity(), 0.0);
        QVERIFY(!item(u"legalLoading"_s)->isVisible());
        QCOMPARE(item(u"legalFailureText"_s)->property("text").toString(), u"Couldn't load the Terms of Service."_s);

        // The way out is the public site's address of the document, not the embedded one.
        QQuickItem *link = item(u"legalBrowserLink"_s);
        QVERIFY(link && link->isEnabled());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), backend.url(u"/site/terms"_s));
    }
};

int main(int argc, char **argv)
{
    // As the application starts: the renderer this system calls for (the software one under
    // the suite's QT_QUICK_BACKEND); the web engine comes later, with the web view module.
    startSceneGraph();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    TestSettingsLegalEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingslegal_e2e.moc"
