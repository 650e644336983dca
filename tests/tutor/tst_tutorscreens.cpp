// The tutor page offscreen, without a web engine: waiting for the token, loading, failed with
// "Try again". Screenshots go to <build>/screenshots/tutor-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "Gate.h"
#include "design/TovrinColor.h"
#include "tutor/MacTutorPageModel.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTutorScreens : public QObject
{
    Q_OBJECT

    FakeAccount account;
    ScreenHarness screens{u"tutor"_s};
    std::unique_ptr<MacTutorPageModel> model;

    bool show()
    {
        MacTutorPageModel::Dependencies deps;
        deps.account = &account;
        deps.baseURL = [] { return QUrl(u"https://tutor.example.com"_s); };
        model = std::make_unique<MacTutorPageModel>(deps, std::nullopt, std::nullopt);
        return screens.load(u"Tovrin.Tutor"_s, u"MacTutorPage"_s, {{u"model"_s, QVariant::fromValue(model.get())}},
                            {900, 640});
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        account.signIn(u"user-1"_s, u"tok-1"_s);
    }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
        account.onCurrent = nullptr;
    }

    // No web view until the token is known; the spinner shows meanwhile.
    void waitingForTheToken()
    {
        TestGate gate;
        account.onCurrent = [&gate]() -> QCoro::Task<QString> {
            co_await gate.wait();
            co_return u"tok-1"_s;
        };
        QVERIFY(show());
        model->start();
        QTRY_VERIFY(screens.isShown(u"tutorLoading"_s));
        QVERIFY(screens.isShown(u"tutorTitle"_s));
        QVERIFY(!screens.isShown(u"tutorWebView"_s));
        QVERIFY(!screens.isShown(u"tutorFailed"_s));
        QVERIFY(screens.screenshot(u"loading"_s));
        gate.open();
        QTRY_VERIFY(model->coordinator());
        QVERIFY(screens.isShown(u"tutorLoading"_s));
        model->coordinator()->loadFinished(true);
        QTRY_VERIFY(!screens.isShown(u"tutorLoading"_s));
    }

    void failedThenTryAgain()
    {
        QVERIFY(show());
        model->start();
        QTRY_VERIFY(model->coordinator());
        model->coordinator()->loadFinished(false);
        QTRY_VERIFY(screens.isShown(u"tutorFailed"_s));
        QVERIFY(!screens.isShown(u"tutorLoading"_s));
        QVERIFY(screens.screenshot(u"failed"_s));

        MacTutorWebCoordinator *old = model->coordinator();
        QVERIFY(screens.click(screens.find(u"tutorTryAgain"_s)));
        QTRY_VERIFY(!screens.isShown(u"tutorFailed"_s));
        QVERIFY(screens.isShown(u"tutorLoading"_s));
        QCOMPARE(model->reloadEpoch(), 1);
        QVERIFY(model->coordinator() != old);
    }

    // The page, drawn for a light desktop, lies in dark on a light panel of its own that keeps
    // it off the panel's edges; in light it lies on the window's page as it is. A page that
    // could not load leaves no panel behind the failure line, whose words are the window's.
    void darkPanelWithMargins()
    {
        QVERIFY(show());
        model->start();
        QTRY_VERIFY(model->coordinator());
        model->coordinator()->loadFinished(true);
        QTRY_VERIFY(!screens.isShown(u"tutorLoading"_s));
        QQuickItem *view = screens.find(u"tutorWebView"_s);
        QQuickItem *panel = screens.find(u"tutorPanel"_s);
        QVERIFY(view && panel);
        const auto place = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QVERIFY(!panel->isVisible());
        const QRectF light = place(view);

        const auto lightAgain = qScopeGuard([] { TovrinColor::shared().setDark(false); });
        TovrinColor::shared().setDark(true);
        QTRY_VERIFY(panel->isVisible());
        const QRectF around = place(panel);
        const QRectF inside = place(view);
        QCOMPARE(around, light);
        for (const qreal margin : {inside.left() - around.left(), around.right() - inside.right(), inside.top() - around.top(),
                                   around.bottom() - inside.bottom()})
            QVERIFY2(margin >= 12, qPrintable(QString::number(margin)));
        QCOMPARE(panel->property("color").value<QColor>(), TovrinColor::shared().embeddedPageBackdrop());
        QVERIFY(panel->property("radius").toReal() > 0);
        // The panel shows round the page: its colour at the panel's edge, the page's dark around it.
        const QImage shot = screens.grab();
        const qreal scale = shot.devicePixelRatio();
        QCOMPARE(QColor(shot.pixel(((around.left() + inside.left()) / 2 * scale), (around.center().y() * scale))).rgb(),
                 TovrinColor::shared().embeddedPageBackdrop().rgb());
        QCOMPARE(QColor(shot.pixel(((around.left() - 6) * scale), (around.center().y() * scale))).rgb(),
                 TovrinColor::shared().background().rgb());
        TovrinColor::shared().setDark(false);
        QVERIFY(screens.screenshot(u"page"_s));

        model->coordinator()->loadFinished(false);
        TovrinColor::shared().setDark(true);
        QTRY_VERIFY(screens.isShown(u"tutorFailed"_s));
        QVERIFY(!panel->isVisible());
        TovrinColor::shared().setDark(false);
    }

    // The capsule that offers the tutor: its title, its tip, and a click that runs its action.
    void learnWithTovrinButton()
    {
        QVERIFY(screens.loadQml("import QtQuick\n"
                                "import Tovrin.Design\n"
                                "import Tovrin.Services\n"
                                "Rectangle {\n"
                                "    property int clicks: 0\n"
                                "    width: 360; height: 80\n"
                                "    color: TovrinColor.background\n"
                                "    LearnWithTovrinButton {\n"
                                "        objectName: 'learn'\n"
                                "        anchors.centerIn: parent\n"
                                "        title: 'Learn with Tovrin'\n"
                                "        help: 'Learn this lecture\\'s exam hints and what the professor stressed with Tovrin'\n"
                                "        onActivated: parent.clicks += 1\n"
                                "    }\n"
                                "}\n"));
        QQuickItem *button = screens.find(u"learn"_s);
        QVERIFY(button);
        QCOMPARE(button->height(), 28.0);
        QVERIFY(screens.screenshot(u"learn-button"_s));
        QVERIFY(screens.click(button));
        QTRY_COMPARE(screens.rootObject()->property("clicks").toInt(), 1);
    }
};

QTEST_MAIN(TestTutorScreens)
#include "tst_tutorscreens.moc"
