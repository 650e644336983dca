// The tutor page in a real web engine, headless, against the local backend's tutor page: the
// token reaches only the tutor's own origin, a sub-frame of another host gets nothing of the
// bridge, the microphone is relayed from the test sound server until the page stops it, and
// the page's end reaches the host.

#include "design/SceneGraphStart.h"
#include "design/TovrinColor.h"
#include "FakeAccount.h"
#include "LocalBackendFixture.h"
#include "platform/AudioCapture.h"
#include "recorder/CaptureTestAudio.h"
#include "tutor/MacTutorPageModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTutorPageEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    FakeAccount account;
    QTemporaryDir dir;
    std::unique_ptr<MacTutorPageModel> model;
    std::unique_ptr<QQuickView> view;
    QList<QUrl> opened;
    int permissionAsks = 0;
    QStringList warnings;

    QString tutorOrigin() const { return MacTutorWebCoordinator::originOf(backend.baseUrl); }
    // The same server under another host name: another origin.
    QString otherOrigin() const { return u"http://localhost:"_s + QString::number(backend.baseUrl.port()); }

    QJsonArray reports() { return backend.request("GET", "/__control/tutor-report").json().value("reports").toArray(); }
    // The reports of one event whose members include all of `match`.
    QList<QJsonObject> reportsOf(const QString &event, const QJsonObject &match = {})
    {
        QList<QJsonObject> out;
        for (const QJsonValue &value : reports()) {
            const QJsonObject report = value.toObject();
            if (report.value("event").toString() != event)
                continue;
            bool all = true;
            for (auto it = match.begin(); it != match.end(); ++it)
                all = all && report.value(it.key()) == it.value();
            if (all)
                out << report;
        }
        return out;
    }

    QObject *webView() const
    {
        QObject *loader = view->rootObject()->findChild<QObject *>(u"tutorWebView"_s);
        QObject *item = loader ? loader->property("item").value<QObject *>() : nullptr;
        return item ? item->findChild<QObject *>(u"tutorWebEngineView"_s) : nullptr;
    }
    void run(const QString &script)
    {
        QVERIFY(webView());
        QVERIFY(QMetaObject::invokeMethod(webView(), "runJavaScript", Q_ARG(QString, script)));
    }
    // Waits until the page has posted a marker report, so what it did before has arrived.
    void roundTrip(const QString &name)
    {
        run(u"fetch('/__control/tutor-report', { method: 'POST', headers: { 'Content-Type': 'application/json' },"
            " body: JSON.stringify({ event: 'marker', name: '%1' }) });"_s.arg(name));
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"marker"_s, {{"name", name}}).isEmpty(), hangGuardMs);
    }
    // The main frame to another address, as the view itself would go there.
    void navigate(const QString &address)
    {
        QVERIFY(webView());
        webView()->setProperty("url", QUrl(address));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(backend.start());
        const QString token = backend.signIn(account).accessToken;
        QVERIFY(!token.isEmpty());
        account.refreshedToken = token;

        MacTutorPageModel::Dependencies deps = MacTutorPageModel::Dependencies::standard(&account);
        auto ask = deps.web.askMicrophone;
        deps.web.askMicrophone = [this, ask](std::function<void(bool)> answer) {
            ++permissionAsks;
            ask(std::move(answer));
        };
        deps.web.openExternally = [this](const QUrl &url) { opened << url; };
        model = std::make_unique<MacTutorPageModel>(deps, std::nullopt, std::nullopt);

        view = std::make_unique<QQuickView>();
        // The web view module loads with the first tutor shown, as in the application.
        view->engine()->addImportPath(TOVRIN_ONDEMAND_QML_DIR);
        view->engine()->addImportPath(u"qrc:/"_s);
        connect(view->engine(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &list) {
            for (const auto &w : list)
                warnings << w.toString();
        });
        view->setInitialProperties({{u"model"_s, QVariant::fromValue(model.get())}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(900, 640);
        view->setSource(QUrl(u"qrc:/Tovrin/Tutor/MacTutorPage.qml"_s));
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), hangGuardMs);
        QVERIFY(!model->failed());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void cleanupTestCase()
    {
        view.reset();
        model.reset();
    }

    void tokenOnlyOnItsOwnOrigin()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"loaded"_s, {{"origin", tutorOrigin()}}).isEmpty(), hangGuardMs);
        const QJsonObject loaded = reportsOf(u"loaded"_s, {{"origin", tutorOrigin()}}).first();
        QCOMPARE(loaded.value("frame").toString(), u"main"_s);
        // The view fills the item the page shows it in.
        auto *shown = qobject_cast<QQuickItem *>(webView());
        QVERIFY(shown && shown->isVisible());
        QVERIFY(shown->width() > 800 && shown->height() > 400);
        QCOMPARE(loaded.value("injected").toString(), u"token"_s);
        QCOMPARE(loaded.value("who").toString(), backend.demoEmail);
        QVERIFY(loaded.value("shim").toBool());
        QVERIFY(loaded.value("mic").toBool());

        // The page asks: a renewed token is handed over.
        run(u"document.getElementById('ask').click();"_s);
        QTRY_VERIFY_WITH_TIMEOUT(reportsOf(u"token"_s).size() == 1, hangGuardMs);
        QCOMPARE(reportsOf(u"token"_s).first().value("who").toString(), backend.demoEmail);
        QCOMPARE(account.refreshCalls, 1);
        QDir().mkpath(TOVRIN_BINARY_DIR "/screenshots");
        QVERIFY(view->grabWindow().save(TOVRIN_BINARY_DIR "/screenshots/tutor-web-signed-in.png"));

        // In dark the page, drawn light, lies on its light panel with room round its words: the
        // panel's light shows between the page's place and the panel's edge, the window's black
        // outside it.
        {
            const auto lightAgain = qScopeGuard([] { TovrinColor::shared().setDark(false); });
            TovrinColor::shared().setDark(true);
            QQuickItem *panel = view->rootObject()->findChild<QQuickItem *>(u"tutorPanel"_s);
            QVERIFY(panel);
            QTRY_VERIFY(panel->isVisible());
            const QRectF around = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            const QRectF page = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            QVERIFY2(page.left() - around.left() >= 12 && around.bottom() - page.bottom() >= 12, "no margin round the page");
            // The margins left, right and below (the page's own header and composer reach its
            // edges), once the page is laid out again in its smaller place.
            const QList<QPoint> margins{{int(around.left() + page.left()) / 2, int(around.center().y())},
                                        {int(around.right() + page.right()) / 2, int(around.center().y())},
                                        {int(around.right() + page.right()) / 2, int(page.top() + 40)},
                                        {int(around.center().x()), int(around.bottom() + page.bottom()) / 2}};
            const QPoint outside(around.left() - 6, around.center().y());
            QImage picture;
            const auto onPanel = [&] {
                picture = view->grabWindow();
                const qreal scale = picture.devicePixelRatio();
                return std::all_of(margins.begin(), margins.end(), [&](const QPoint &p) {
                    return QColor(picture.pixel(p * scale)).rgb() == TovrinColor::shared().embeddedPageBackdrop().rgb();
                });
            };
            QTRY_VERIFY_WITH_TIMEOUT(onPanel(), hangGuardMs);
            QCOMPARE(QColor(picture.pixel(outside * picture.devicePixelRatio())).rgb(), TovrinColor::shared().background().rgb());
            QVERIFY(picture.save(TOVRIN_BINARY_DIR "/screenshots/tutor-web-signed-in-dark.png"));
        }

        // The same server under another host name: the injected global is empty and its asks
        // go unanswered.
        navigate(otherOrigin() + u"/tutor-embed.html"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"loaded"_s, {{"origin", otherOrigin()}}).isEmpty(), hangGuardMs);
        const QJsonObject other = reportsOf(u"loaded"_s, {{"origin", otherOrigin()}}).first();
        QCOMPARE(other.value("injected").toString(), u"empty"_s);
        QCOMPARE(other.value("who").toString(), QString());
        run(u"document.getElementById('ask').click(); document.getElementById('start').click();"_s);
        roundTrip(u"other-origin"_s);
        QCOMPARE(account.refreshCalls, 1);
        QCOMPARE(permissionAsks, 0);
        QCOMPARE(reportsOf(u"token"_s).size(), 1);
        // The view's own navigations are not links the user clicked: nothing went to the browser.
        QVERIFY(opened.isEmpty());
    }

    void subFrameOfAnotherHostGetsNothing()
    {
        const QString frame = otherOrigin() + u"/tutor-embed.html?role=frame"_s;
        navigate(tutorOrigin() + u"/tutor-embed.html?frame="_s + QString::fromLatin1(QUrl::toPercentEncoding(frame)));
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"frameTried"_s, {{"frame", "sub"}}).isEmpty(), hangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"loaded"_s, {{"frame", "sub"}}).isEmpty(), hangGuardMs);
        const QJsonObject loaded = reportsOf(u"loaded"_s, {{"frame", "sub"}}).first();
        QCOMPARE(loaded.value("origin").toString(), otherOrigin());
        QCOMPARE(loaded.value("injected").toString(), u"none"_s);
        QVERIFY(!loaded.value("shim").toBool());
        qInfo() << "web channel transport in the sub-frame:" << loaded.value("transport").toBool();
        roundTrip(u"sub-frame"_s);
        QCOMPARE(account.refreshCalls, 1);
        QCOMPARE(permissionAsks, 0);

        // The main frame on the tutor's origin is still heard.
        run(u"document.getElementById('ask').click();"_s);
        QTRY_VERIFY_WITH_TIMEOUT(reportsOf(u"token"_s).size() == 2, hangGuardMs);
        QCOMPARE(account.refreshCalls, 2);
    }

    void relaysTheMicrophoneUntilStopped()
    {
        if (!AudioBackend::shared().microphoneAvailable())
            QSKIP("No sound server; run under scripts/with-test-services.");
        MacTutorWebCoordinator *coordinator = model->coordinator();
        run(u"document.getElementById('start').click();"_s);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->relaying(), hangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"micState"_s, {{"state", "started"}}).isEmpty(), hangGuardMs);

        QProcess player;
        CaptureTestAudio::play(player, u"micsink"_s, CaptureTestAudio::toneFile(dir.path(), 440, 1.5));
        auto heard = [this] {
            for (const QJsonObject &r : reportsOf(u"chunks"_s))
                if (r.value("peak").toDouble() > 0.05)
                    return r;
            return QJsonObject();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!heard().isEmpty(), hangGuardMs);
        const QJsonObject chunks = heard();
        QCOMPARE(chunks.value("badSize").toInt(), 0);
        QCOMPARE(chunks.value("bytes").toInt(), chunks.value("chunks").toInt() * 1600);
        QVERIFY(player.waitForFinished(hangGuardMs));

        // The page stops it: no "stopped" report.
        run(u"document.getElementById('stop').click();"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator->relaying(), hangGuardMs);
        roundTrip(u"stopped"_s);
        QVERIFY(reportsOf(u"micState"_s, {{"state", "stopped"}}).isEmpty());

        // Relaying again, then the main frame goes to another origin: the microphone stops.
        run(u"document.getElementById('start').click();"_s);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator->relaying(), hangGuardMs);
        navigate(otherOrigin() + u"/tutor-embed.html?again=1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator->relaying(), hangGuardMs);
        QVERIFY(reportsOf(u"micState"_s, {{"state", "stopped"}}).isEmpty());
    }

    void endReachesTheHost()
    {
        navigate(tutorOrigin() + u"/tutor-embed.html?last=1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"loaded"_s, {{"study", "?last=1"}}).isEmpty(), hangGuardMs);
        QSignalSpy ended(model.get(), &MacTutorPageModel::ended);
        run(u"document.getElementById('end').click();"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, hangGuardMs);
        // Leaving the page tells it so, although its view goes at once.
        model->tryAgain();
        QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(u"leave"_s).isEmpty(), hangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), hangGuardMs);
        QVERIFY(!model->failed());

        // The host leaves the page altogether: the page hears it too.
        QVERIFY(reportsOf(u"leave"_s).size() == 1);
        view->setSource(QUrl());
        model.reset();
        QTRY_VERIFY_WITH_TIMEOUT(reportsOf(u"leave"_s).size() == 2, hangGuardMs);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

int main(int argc, char **argv)
{
    // As the application starts: the renderer this system calls for (the software one under
    // the suite's QT_QUICK_BACKEND); the web engine comes later, with the web view module.
    startSceneGraph();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    TestTutorPageEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tutorpage_e2e.moc"
