// The sign-in screens through the screen harness: the controls, each state of the sign-in flow,
// the age gate and the AI-data notice, rendered offscreen without a QML warning and saved as
// PNGs under <build>/screenshots/ for a person to look at.

#include "AccountTestFixture.h"
#include "account/AccountBrowserSignIn.h"
#include "ScreenHarness.h"
#include "account/AIDataConsentViewModel.h"
#include "account/AccountAgeGateViewModel.h"
#include "account/AccountAuthFlowModel.h"
#include "backend/auth/NativeAgeGate.h"
#include "design/TovrinMotion.h"

#include <QAccessible>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

class TestAccountScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("account")};
    int openCount = 0;
    std::unique_ptr<AccountFixture> fixture;
    std::unique_ptr<QObject> shownModel; // outlives the screen showing it
    AccountStore &store() { return *fixture->store; }
    template<typename M>
    M &keep(M *model)
    {
        shownModel.reset(model);
        return *model;
    }

    static QVariant object(QObject *o) { return QVariant::fromValue(o); }
    // An item of the flow's current step (each step has its own status line, links, ...).
    QQuickItem *inStep(const QString &name)
    {
        const auto *model = qobject_cast<AccountAuthFlowModel *>(shownModel.get());
        QQuickItem *step = model ? screens.find(model->stepName() + QStringLiteral("Step")) : nullptr;
        return screens.find(name, step);
    }
    bool shownInStep(const QString &name)
    {
        QQuickItem *item = inStep(name);
        return item && item->isVisible();
    }
    QString textOf(const QString &name)
    {
        QQuickItem *item = shownModel && qobject_cast<AccountAuthFlowModel *>(shownModel.get()) ? inStep(name) : screens.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    bool showFlow(AccountAuthFlowModel *model)
    {
        return screens.load(QStringLiteral("Tovrin.Account"), QStringLiteral("AccountAuthFlow"),
                            {{QStringLiteral("model"), object(model)}}, QSize(620, 860));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // The legal and help links need the public site.
        qputenv("TovrinPublicSiteURL", "https://tovrin.example/");
    }
    void init()
    {
        openCount = 0;
        fixture = std::make_unique<AccountFixture>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                   QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                                                   true, [this](const QUrl &) { ++openCount; return true; });
    }
    void cleanup()
    {
        store().browser().cancel();
        TovrinMotion::shared().setReduceMotion(false);
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        shownModel.reset();
        fixture.reset();
    }

    // The controls side by side, and what they do.
    void controls()
    {
        QVERIFY(screens.loadUrl(QUrl::fromLocalFile(TOVRIN_SOURCE_DIR "/tests/account/qml/AuthControls.qml")));
        QVERIFY(screens.screenshot(QStringLiteral("controls")));

        // A title that fits is drawn at its own size; one that does not shrinks, then is cut.
        const auto titlePixels = [&](const QString &button) {
            QQuickItem *title = screens.find(QStringLiteral("authButtonTitle"), screens.find(button));
            return title ? title->property("fontInfo").value<QJSValue>().property(QStringLiteral("pixelSize")).toInt() : 0;
        };
        for (const char *button : {"busyButton", "logInButton"})
            QCOMPARE(titlePixels(QLatin1String(button)), 16);
        QCOMPARE(titlePixels(QStringLiteral("longButton")), 13);
        QVERIFY(screens.find(QStringLiteral("authButtonTitle"), screens.find(QStringLiteral("longButton")))->property("truncated").toBool());

        // A busy button keeps its title and still reports presses.
        QQuickItem *busy = screens.find(QStringLiteral("busyButton"));
        QVERIFY(busy);
        QSignalSpy pressed(busy, SIGNAL(clicked()));
        QVERIFY(screens.click(busy));
        QCOMPARE(pressed.size(), 1);
        QVERIFY(screens.find(QStringLiteral("authButtonSpinner"), busy)->isVisible());
        // As a button of the controls: a click leaves focus where it was, Space presses it once
        // it has focus, and a screen reader finds a named button it can press.
        QVERIFY(!busy->hasActiveFocus());
        QVERIFY(!screens.find(QStringLiteral("focusRing"), busy));
        busy->forceActiveFocus(Qt::TabFocusReason);
        // Focus from the keyboard shows its ring, along the capsule's edge.
        QQuickItem *ring = screens.find(QStringLiteral("focusRing"), busy);
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->size(), busy->size());
        QCOMPARE(ring->property("radius").toReal(), busy->height() / 2);
        QTest::keyClick(screens.window(), Qt::Key_Space);
        QCOMPARE(pressed.size(), 2);
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(busy);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Waiting for Google"));
        QVERIFY(button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.size(), 3);

        // The eye shows the password and names what it will do next.
        QQuickItem *password = screens.find(QStringLiteral("passwordField"));
        QQuickItem *input = screens.find(QStringLiteral("authFieldInput"), password);
        QQuickItem *eye = screens.find(QStringLiteral("revealButton"), password);
        QVERIFY(input && eye);
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        // Hidden, Qt names no password edit: the field's group carries the label and the entry
        // describes itself by it.
        QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(input);
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(password);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Password"));
        QCOMPARE(entry->text(QAccessible::Description), QStringLiteral("Password"));
        QVERIFY(entry->state().passwordEdit);
        QCOMPARE(eye->property("text").toString(), QStringLiteral("Show password"));
        QVERIFY(screens.click(eye));
        QCOMPARE(input->property("echoMode").toInt(), 0);
        QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("Password")); // shown, it is named
        QCOMPARE(eye->property("text").toString(), QStringLiteral("Hide password"));
        QVERIFY(!screens.find(QStringLiteral("revealButton"), screens.find(QStringLiteral("emailField")))->isVisible());

        // A click on the field's padding focuses its entry and raises the label.
        QQuickItem *email = screens.find(QStringLiteral("emailField"));
        QVERIFY(!email->property("raised").toBool());
        QTest::mouseClick(screens.window(), Qt::LeftButton, {},
                          email->mapToScene(QPointF(6, email->height() - 6)).toPoint());
        QTRY_VERIFY(screens.find(QStringLiteral("authFieldInput"), email)->hasActiveFocus());
        QVERIFY(email->property("raised").toBool());
        QVERIFY(!ring->isVisible()); // the button's ring went with its focus
    }

    // The marks drawn from shapes: each colour where the design puts it, the gap left open.
    void providerMarks()
    {
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Account
            Rectangle {
                width: 260; height: 120; color: "white"
                AccountGoogleMark { x: 10; y: 10; width: 100; height: 100 }
                AccountMicrosoftMark { x: 140; y: 10; width: 100; height: 100 }
            })"));
        const QImage shot = screens.grab().scaled(260, 120);
        auto near = [](QRgb a, QColor b) {
            return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
        };
        const QColor blue(66, 133, 244), green(52, 168, 83), yellow(251, 188, 5), red(234, 67, 53);
        // The ring's middle line has radius (100 - 22) / 2 = 39 around (60, 60).
        auto ring = [&](double turn) {
            const double a = turn * 2 * M_PI; // clockwise from the rightmost point
            return shot.pixel(qRound(60 + 39 * std::cos(a)), qRound(60 + 39 * std::sin(a)));
        };
        QVERIFY(near(ring(0.06), blue));
        QVERIFY(near(ring(0.25), green));
        QVERIFY(near(ring(0.48), yellow));
        QVERIFY(near(ring(0.72), red));
        QVERIFY(near(ring(0.94), Qt::white)); // the opening
        QVERIFY(near(shot.pixel(85, 60), blue)); // the bar
        QVERIFY(near(shot.pixel(60, 60), Qt::white) || near(shot.pixel(60, 60), blue));
        const QColor msRed(242, 80, 34), msGreen(127, 186, 0), msBlue(0, 164, 239), msYellow(255, 185, 0);
        QVERIFY(near(shot.pixel(165, 35), msRed));
        QVERIFY(near(shot.pixel(215, 35), msGreen));
        QVERIFY(near(shot.pixel(165, 85), msBlue));
        QVERIFY(near(shot.pixel(215, 85), msYellow));
        // The 1.5 pt gap between the columns stays light (its edge pixels are blended).
        QVERIFY(qGray(shot.pixel(189, 35)) > 200 && qGray(shot.pixel(190, 35)) > 200);
    }

    void welcome()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        QVERIFY(showFlow(&model));
        QTRY_COMPARE(inStep(QStringLiteral("providerButtons"))->opacity(), 1.0); // the entrance plays once
        QVERIFY(screens.screenshot(QStringLiteral("flow-welcome")));
        QQuickItem *topBar = screens.find(QStringLiteral("topBarButton"));
        QCOMPARE(topBar->opacity(), 0.0);
        QVERIFY(!topBar->isEnabled());
        QCOMPARE(topBar->property("text").toString(), QStringLiteral("Close"));
        QVERIFY(!shownInStep(QStringLiteral("cancelButton")));
        QVERIFY(!shownInStep(QStringLiteral("contactSupportLink")));

        // The legal line's words "Terms" and "Privacy Policy" are links to their pages, and
        // nothing else in it is.
        QQuickItem *legal = inStep(QStringLiteral("termsLink"))->parentItem();
        const QString terms = legal->property("termsURL").toUrl().toString();
        const QString privacy = legal->property("privacyURL").toUrl().toString();
        QVERIFY(!terms.isEmpty() && !privacy.isEmpty());
        QSet<QString> links;
        int plain = 0;
        for (qreal y = 1; y < legal->height(); y += 2) {
            for (qreal x = 1; x < legal->width(); x += 2) {
                QString link;
                QVERIFY(QMetaObject::invokeMethod(legal, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y)));
                link.isEmpty() ? ++plain : (links.insert(link), 0);
            }
        }
        QCOMPARE(links, (QSet<QString>{terms, privacy}));
        QVERIFY(plain > 0);

        // Until a sign-in shows them, Cancel, the status line and the support link are not made
        // at all; the first line to come still fades in, under the buttons.
        for (const char *hidden : {"cancelButton", "statusLine", "contactSupportLink"})
            QVERIFY2(!inStep(QString::fromLatin1(hidden)), hidden);
        store().showError(QStringLiteral("Enter your e-mail address."));
        QQuickItem *status = inStep(QStringLiteral("statusLine"));
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->opacity(), 0.0);
        QTRY_COMPARE(status->opacity(), 1.0);
        QCOMPARE(textOf(QStringLiteral("statusLine")), QStringLiteral("Enter your e-mail address."));
        const qreal statusBottom = status->mapToScene(QPointF(0, status->height())).y();
        QVERIFY(statusBottom > inStep(QStringLiteral("providerButtons"))->mapToScene(QPointF()).y());
        QVERIFY(statusBottom <= legal->mapToScene(QPointF()).y());
    }

    // Until the window's first frame is shown the welcome step makes its logo, heading and
    // buttons only; the top bar and the legal line are made right after it, in the place and
    // height the step kept for them: nothing else on the page moves or changes a pixel. At the
    // column's full width (the window is never narrower than that) and at a narrower one.
    void partsAfterTheFirstFrameComeWithoutAMove_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(620, 860);
        QTest::newRow("narrow") << QSize(330, 700);
    }
    void partsAfterTheFirstFrameComeWithoutAMove()
    {
        QFETCH(QSize, size);
        TovrinMotion::shared().setReduceMotion(true); // the entrance in place at once
        auto &model = keep(new AccountAuthFlowModel(store()));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Account"), QStringLiteral("AccountAuthFlow"),
                             {{QStringLiteral("model"), object(&model)}, {QStringLiteral("firstFramePending"), true}},
                             size));
        QVERIFY(!screens.find(QStringLiteral("topBarButton")));
        QVERIFY(!inStep(QStringLiteral("termsLink")));
        const auto place = [this](const QString &name) {
            QQuickItem *item = inStep(name);
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        const QImage before = screens.grab();
        const QRectF title = place(QStringLiteral("welcomeTitle"));
        const QRectF buttons = place(QStringLiteral("providerButtons"));
        const QRectF slot = place(QStringLiteral("legalLineSlot"));
        const QRectF logo = logoRect();
        QVERIFY(slot.height() > 0);

        screens.root()->setProperty("firstFramePending", false);
        QVERIFY(screens.find(QStringLiteral("topBarButton")));
        QQuickItem *terms = inStep(QStringLiteral("termsLink"));
        QVERIFY(terms);
        const QImage after = screens.grab();
        QVERIFY2(sameRect(place(QStringLiteral("legalLineSlot")), slot),
                 qPrintable(QStringLiteral("kept %1 at %2, took %3 at %4").arg(slot.height()).arg(slot.y())
                            .arg(place(QStringLiteral("legalLineSlot")).height()).arg(place(QStringLiteral("legalLineSlot")).y())));
        QVERIFY(sameRect(place(QStringLiteral("welcomeTitle")), title));
        QVERIFY(sameRect(place(QStringLiteral("providerButtons")), buttons));
        QVERIFY(sameRect(logoRect(), logo));
        QCOMPARE(terms->parentItem()->height(), slot.height());
        // The legal line's own pixels are the only ones that changed.
        QCOMPARE(after.size(), before.size());
        const qreal ratio = screens.window()->devicePixelRatio();
        const QRect line = QRectF(slot.topLeft() * ratio, slot.size() * ratio).toAlignedRect();
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += !line.contains(x, y) && after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        QCOMPARE(changed, 0);
        QVERIFY(after.copy(line) != before.copy(line));
    }

    // The logo's rectangle in the window, and that of the place it stands at on a step.
    QRectF logoRect() const
    {
        QQuickItem *logo = screens.find(QStringLiteral("authLogo"));
        return logo ? logo->mapRectToScene(QRectF(0, 0, logo->width(), logo->height())) : QRectF();
    }
    QRectF placeRect(const QString &step)
    {
        QQuickItem *place = screens.find(QStringLiteral("logoPlace"), screens.find(step + QStringLiteral("Step")));
        return place ? place->mapRectToScene(QRectF(0, 0, place->width(), place->height())) : QRectF();
    }
    static bool sameRect(const QRectF &a, const QRectF &b)
    {
        return qAbs(a.x() - b.x()) < 0.5 && qAbs(a.y() - b.y()) < 0.5 && qAbs(a.width() - b.width()) < 0.5
            && qAbs(a.height() - b.height()) < 0.5;
    }

    // A step change plays on one spring: both steps show while it runs, the one logo travels
    // from the welcome place (59 wide) to the form's (31 wide), and at its end only the new step
    // shows, whole, with the logo at its place. Back plays it the other way.
    void stepChangeMovesTheOneLogo()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        QVERIFY(showFlow(&model));
        QQuickItem *host = screens.find(QStringLiteral("authStep"));
        QTRY_COMPARE(inStep(QStringLiteral("providerButtons"))->opacity(), 1.0);
        QCOMPARE(screens.findAll(QStringLiteral("authLogo")).size(), 1);
        QVERIFY(sameRect(logoRect(), placeRect(QStringLiteral("welcome"))));
        QCOMPARE(logoRect().width(), 59.0);

        QVERIFY(screens.click(inStep(QStringLiteral("logInButton"))));
        QCOMPARE(model.stepName(), QStringLiteral("signIn"));
        QVERIFY(!host->property("settled").toBool());
        QVERIFY(screens.find(QStringLiteral("welcomeStep"))->isVisible()); // leaving, still drawn
        QVERIFY(screens.find(QStringLiteral("signInStep"))->opacity() < 1.0);
        QTRY_VERIFY(host->property("settled").toBool()); // the spring's own end
        QVERIFY(!screens.find(QStringLiteral("welcomeStep"))->isVisible());
        QCOMPARE(screens.find(QStringLiteral("signInStep"))->opacity(), 1.0);
        QCOMPARE(screens.find(QStringLiteral("signInStep"))->scale(), 1.0);
        QVERIFY(sameRect(logoRect(), placeRect(QStringLiteral("signIn"))));
        QCOMPARE(logoRect().width(), 31.0);
        QCOMPARE(screens.findAll(QStringLiteral("authLogo")).size(), 1);

        QVERIFY(screens.click(screens.find(QStringLiteral("topBarButton"))));
        QVERIFY(!host->property("settled").toBool());
        QTRY_VERIFY(host->property("settled").toBool());
        QVERIFY(!screens.find(QStringLiteral("signInStep"))->isVisible());
        QVERIFY(sameRect(logoRect(), placeRect(QStringLiteral("welcome"))));
        // Back on the welcome step the entrance does not play again.
        QCOMPARE(inStep(QStringLiteral("providerButtons"))->opacity(), 1.0);
    }

    // With reduced motion nothing moves: the entrance, the step change and the hints' fades
    // all land at their end at once.
    void reducedMotionSkipsTheAnimations()
    {
        TovrinMotion::shared().setReduceMotion(true);
        auto &model = keep(new AccountAuthFlowModel(store()));
        QVERIFY(showFlow(&model));
        QCOMPARE(inStep(QStringLiteral("providerButtons"))->opacity(), 1.0);
        QCOMPARE(inStep(QStringLiteral("welcomeTitle"))->opacity(), 1.0);

        model.goTo(QStringLiteral("create"));
        QQuickItem *host = screens.find(QStringLiteral("authStep"));
        QVERIFY(host->property("settled").toBool());
        QVERIFY(!screens.find(QStringLiteral("welcomeStep"))->isVisible());
        QCOMPARE(screens.find(QStringLiteral("createStep"))->opacity(), 1.0);
        QTRY_VERIFY(placeRect(QStringLiteral("create")).width() > 0); // the form is laid out
        QVERIFY(sameRect(logoRect(), placeRect(QStringLiteral("create"))));

        // The mismatch hint comes and goes without a fade.
        store().setPassword(QStringLiteral("longenough"));
        model.setConfirmPassword(QStringLiteral("different!"));
        QQuickItem *hint = inStep(QStringLiteral("mismatchHint"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->opacity(), 1.0);
        model.setConfirmPassword(QStringLiteral("longenough"));
        QVERIFY(!hint->isVisible());
    }

    // Without reduced motion a hidden hint fades out before it goes, and a status line keeps
    // its words while it fades.
    void hintsAndStatusFade()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        model.goTo(QStringLiteral("create"));
        store().setPassword(QStringLiteral("longenough"));
        model.setConfirmPassword(QStringLiteral("different!"));
        store().showError(QStringLiteral("Enter your date of birth."));
        QVERIFY(showFlow(&model));
        QQuickItem *hint = inStep(QStringLiteral("mismatchHint"));
        QQuickItem *status = inStep(QStringLiteral("statusLine"));
        QTRY_COMPARE(hint->opacity(), 1.0);
        QTRY_COMPARE(status->opacity(), 1.0);

        model.setConfirmPassword(QStringLiteral("longenough"));
        store().clearMessage();
        QVERIFY(hint->isVisible()); // fading out
        QVERIFY(!status->property("shown").toBool());
        QCOMPARE(status->property("text").toString(), QStringLiteral("Enter your date of birth."));
        QTRY_VERIFY(!hint->isVisible());
        QTRY_VERIFY(!status->isVisible());
        QCOMPARE(hint->opacity(), 0.0);
    }

    void waitingForProvider()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        QVERIFY(showFlow(&model));
        QTRY_COMPARE(inStep(QStringLiteral("providerButtons"))->opacity(), 1.0);
        QVERIFY(screens.click(inStep(QStringLiteral("outlookButton"))));
        QTRY_COMPARE(openCount, 1);
        QTRY_VERIFY(shownInStep(QStringLiteral("cancelButton")));
        QCOMPARE(inStep(QStringLiteral("outlookButton"))->property("title").toString(),
                 QStringLiteral("Waiting for Microsoft"));
        QCOMPARE(inStep(QStringLiteral("googleButton"))->property("title").toString(),
                 QStringLiteral("Continue with Google"));
        QVERIFY(!inStep(QStringLiteral("providerButtons"))->isEnabled());
        QVERIFY(!shownInStep(QStringLiteral("statusLine")));
        QVERIFY(screens.screenshot(QStringLiteral("flow-waiting")));

        QVERIFY(screens.click(inStep(QStringLiteral("cancelButton"))));
        QTRY_VERIFY(!shownInStep(QStringLiteral("cancelButton")));
        QCOMPARE(textOf(QStringLiteral("statusLine")), QStringLiteral("Outlook sign-in canceled."));
        QVERIFY(inStep(QStringLiteral("providerButtons"))->isEnabled());
    }

    void signInForm()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        store().setEmail(QStringLiteral("ann@example.com"));
        model.goTo(QStringLiteral("signIn"));
        QVERIFY(showFlow(&model));
        QCOMPARE(screens.find(QStringLiteral("topBarButton"))->property("text").toString(), QStringLiteral("Back"));
        QVERIFY(shownInStep(QStringLiteral("forgotButton")));
        QVERIFY(!shownInStep(QStringLiteral("confirmField")));
        QVERIFY(screens.screenshot(QStringLiteral("flow-signin")));
        // Tab walks the form: from the e-mail to the password, where what is typed lands.
        QQuickItem *emailEntry = screens.find(QStringLiteral("authFieldInput"), inStep(QStringLiteral("emailField")));
        QQuickItem *passwordEntry = screens.find(QStringLiteral("authFieldInput"), inStep(QStringLiteral("passwordField")));
        QVERIFY(emailEntry && passwordEntry);
        QVERIFY(screens.click(emailEntry));
        QTRY_VERIFY(emailEntry->hasActiveFocus());
        QTest::keyClick(screens.window(), Qt::Key_Tab);
        QTRY_VERIFY(passwordEntry->hasActiveFocus());
        QTest::keyClick(screens.window(), Qt::Key_P);
        QTest::keyClick(screens.window(), Qt::Key_W);
        QCOMPARE(inStep(QStringLiteral("passwordField"))->property("text").toString(), QStringLiteral("pw"));
        QTest::keyClick(screens.window(), Qt::Key_Backtab);
        QTRY_VERIFY(emailEntry->hasActiveFocus());
        QCOMPARE(model.focusField(), std::optional(AccountAuthField::Email)); // the form holds it
        // Return on the e-mail moves the form's focus on to the password, and the keyboard with it.
        QTest::keyClick(screens.window(), Qt::Key_Return);
        QTRY_VERIFY(passwordEntry->hasActiveFocus());
        QCOMPARE(model.focusField(), std::optional(AccountAuthField::Password));
        // "Forgot password?" keeps the e-mail; Back from the reset form returns here.
        QVERIFY(screens.click(inStep(QStringLiteral("forgotButton"))));
        QTRY_COMPARE(model.stepName(), QStringLiteral("forgot"));
        QTRY_COMPARE(inStep(QStringLiteral("emailField"))->property("text").toString(),
                     QStringLiteral("ann@example.com"));
        QVERIFY(screens.click(screens.find(QStringLiteral("topBarButton"))));
        QTRY_COMPARE(model.stepName(), QStringLiteral("signIn"));
    }

    void signUpWithErrorHints()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        model.goTo(QStringLiteral("create"));
        store().setEmail(QStringLiteral("ann@example.com"));
        store().setPassword(QStringLiteral("short"));
        model.setConfirmPassword(QStringLiteral("shorter"));
        QVERIFY(showFlow(&model));
        QVERIFY(!inStep(QStringLiteral("passwordHint"))->property("isError").toBool());
        QVERIFY(screens.click(inStep(QStringLiteral("submitButton"))));
        QTRY_VERIFY(inStep(QStringLiteral("passwordHint"))->property("isError").toBool());
        QVERIFY(shownInStep(QStringLiteral("mismatchHint")));
        QVERIFY(!shownInStep(QStringLiteral("statusLine")));
        QVERIFY(screens.screenshot(QStringLiteral("flow-signup-hints")));
    }

    void refusalWithContactSupport()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        model.goTo(QStringLiteral("create"));
        store().showError(NativeAgeGate::refusalMessage());
        QVERIFY(showFlow(&model));
        QVERIFY(shownInStep(QStringLiteral("contactSupportLink")));
        QCOMPARE(textOf(QStringLiteral("statusLine")), NativeAgeGate::refusalMessage());
        QVERIFY(screens.screenshot(QStringLiteral("flow-refusal")));
    }

    void reset()
    {
        auto &model = keep(new AccountAuthFlowModel(store()));
        model.goTo(QStringLiteral("signIn"));
        model.goTo(QStringLiteral("forgot"));
        store().setEmail(QStringLiteral("ann@example.com"));
        store().clearMessage();
        QVERIFY(showFlow(&model));
        QVERIFY(shownInStep(QStringLiteral("resetButton")));
        QVERIFY(screens.screenshot(QStringLiteral("flow-reset")));
    }

    void ageGate()
    {
        fixture->signIn(QStringLiteral("access"), QStringLiteral("refresh"));
        auto &model = keep(new AccountAgeGateViewModel(store()));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Account"), QStringLiteral("AccountAgeGateView"),
                             {{QStringLiteral("model"), object(&model)}}, QSize(520, 640)));
        // Typing rewrites the text and settles the date into the model.
        QQuickItem *input = screens.find(QStringLiteral("birthDateInput"));
        input->forceActiveFocus();
        for (const char key : QByteArrayLiteral("0704x1990"))
            QTest::keyClick(screens.window(), key);
        QCOMPARE(input->property("text").toString(), QStringLiteral("07/04/1990"));
        QVERIFY(model.birthDateChosen());
        QCOMPARE(model.birthDate(), QDate(1990, 7, 4));
        QTest::keyClick(screens.window(), Qt::Key_Backspace);
        QCOMPARE(input->property("text").toString(), QStringLiteral("07/04/199"));
        QVERIFY(!model.birthDateChosen());
        QVERIFY(screens.click(screens.find(QStringLiteral("continueButton"))));
        QTRY_COMPARE(textOf(QStringLiteral("statusLine")), QStringLiteral("Enter your date of birth."));
        QVERIFY(screens.screenshot(QStringLiteral("age-gate")));
    }

    // In a window of the smallest size the consent's buttons lie below its edge: a scroll bar
    // shows, and scrolling reaches both.
    void consentScrollsToItsButtons()
    {
        fixture->signIn(QStringLiteral("access"), QStringLiteral("refresh"));
        auto &model = keep(new AIDataConsentViewModel(store()));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Account"), QStringLiteral("AIDataConsentView"),
                             {{QStringLiteral("model"), object(&model)}}, QSize(960, 640)));
        QQuickItem *scroller = screens.find(QStringLiteral("consentScroller"));
        QQuickItem *agree = screens.find(QStringLiteral("agreeButton"));
        QQuickItem *signOut = screens.find(QStringLiteral("signOutButton"));
        QVERIFY(scroller && agree && signOut);
        QTRY_VERIFY(scroller->property("contentHeight").toReal() > scroller->height());
        QVERIFY(signOut->mapToScene(QPointF(0, signOut->height())).y() > 640);
        QQuickItem *bar = nullptr;
        for (QQuickItem *child : scroller->childItems())
            if (child->inherits("QQuickScrollBar"))
                bar = child;
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible() && bar->opacity() > 0.5 && bar->width() > 0);
        QVERIFY(screens.screenshot(QStringLiteral("consent-small-window")));
        ScreenHarness::scrollIntoView(signOut);
        for (QQuickItem *button : {agree, signOut}) {
            const QRectF at = button->mapRectToScene(QRectF(QPointF(), button->size()));
            QVERIFY(QRectF(0, 0, 960, 640).contains(at));
        }
        QVERIFY(screens.screenshot(QStringLiteral("consent-small-window-scrolled")));
    }

    void consent()
    {
        fixture->signIn(QStringLiteral("access"), QStringLiteral("refresh"));
        QVERIFY(store().needsAIConsent());
        auto &model = keep(new AIDataConsentViewModel(store()));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Account"), QStringLiteral("AIDataConsentView"),
                             {{QStringLiteral("model"), object(&model)}}, QSize(520, 900)));
        QVERIFY(screens.screenshot(QStringLiteral("consent")));
        QStringList symbols;
        for (int i = 0; i < 7; ++i)
            QVERIFY(screens.find(QStringLiteral("consentRow%1").arg(i)));
        for (const auto &row : AIDataConsentViewModel::allRows())
            symbols << row.symbol;
        QCOMPARE(symbols, QStringList({"waveform", "sparkles", "lock", "person.wave.2", "cpu", "exclamationmark.bubble",
                                       "person.2"}));
        QVERIFY(screens.click(screens.find(QStringLiteral("agreeButton"))));
        QVERIFY(!store().needsAIConsent());
        QCOMPARE(fixture->defaults->value(QStringLiteral("vantoq.native.aiConsentAccounts")).toStringList(),
                 QStringList{QStringLiteral("user-1")});
    }
};

QTEST_MAIN(TestAccountScreens)
#include "tst_accountscreens.moc"
