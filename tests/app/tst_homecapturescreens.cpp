// The home screen's capture dialogs, shown offscreen through the screen harness over one
// HomeCapture: the purpose sheet for a recording and for an upload, its answers, and the
// sign-in-required alert. Each state goes to <build>/screenshots/app-homecapture-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "app/home/HomeCapture.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

// HomeCapture gets only an account and a microphone answer. With no session store, capture client
// or recorder behind it, the tests stay with the dialogs and the state they leave.
class TestHomeCaptureScreens : public QObject
{
    Q_OBJECT

    FakeAccount account;
    std::unique_ptr<HomeCapture> capture;
    ScreenHarness screens{QStringLiteral("app")};

    // A failed QVERIFY in a helper marks the test as failed but returns only from the helper, so
    // the calling test goes on to its next step.
    void shot(const QString &state) { QVERIFY(screens.screenshot("homecapture-" + state)); }

    // A missing item gives an empty string, so the comparison in the test fails with a readable
    // message and there is no null access.
    QString textOf(const QString &name)
    {
        QQuickItem *item = screens.find(name);
        return item ? item->property("text").toString() : QString();
    }

private slots:
    // Runs before each test. Signing in again here undoes the sign-out of the alert test, and a
    // new HomeCapture starts without the purpose chosen in an earlier one.
    void init()
    {
        account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        HomeCapture::Dependencies deps;
        deps.account = &account;
        deps.microphoneAllows = []() -> QCoro::Task<bool> { co_return false; };
        capture = std::make_unique<HomeCapture>(deps);
        // The capture is a required property, so it is passed when the root is created and is
        // there before the dialogs' binding to parent.capture is evaluated.
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\n"
                                "Rectangle { width: 720; height: 560; color: \"#f6f4ef\"\n"
                                "  required property HomeCapture capture\n"
                                "  HomeCaptureDialogs { capture: parent.capture } }",
                                {{QStringLiteral("capture"), QVariant::fromValue(capture.get())}}));
    }

    void cleanup()
    {
        QVERIFY2(screens.noWarnings(), qPrintable(screens.warnings().join(QLatin1Char('\n'))));
        // The screen goes before the HomeCapture its bindings read; the other way round the live
        // dialogs would be left with a null capture.
        screens.reset();
        capture.reset();
    }

    void purposeSheet()
    {
        QVERIFY(!screens.isShown(QStringLiteral("capturePurposeSheet")));
        capture->beginCapture(NativeCaptureAction::record);
        QTRY_VERIFY(screens.isShown(QStringLiteral("capturePurposeSheet")));
        QCOMPARE(textOf(QStringLiteral("capturePurposeHeading")), QStringLiteral("What are you recording?"));
        QVERIFY(screens.isShown(QStringLiteral("capture-purpose-meeting")));
        QVERIFY(screens.isShown(QStringLiteral("capture-purpose-lecture")));
        shot(QStringLiteral("purpose-record"));

        // The chevron side of the card chooses as well as its title.
        QQuickItem *lecture = screens.find(QStringLiteral("capture-purpose-lecture"));
        // The click takes window coordinates, so the point is mapped from the card. It lies 12
        // pixels in from the right edge at half height: on a card 300 wide, at x = 288.
        QTest::mouseClick(screens.window(), Qt::LeftButton, {},
                          lecture->mapToScene(QPointF(lecture->width() - 12, lecture->height() / 2)).toPoint());
        QTRY_VERIFY(!screens.isShown(QStringLiteral("capturePurposeSheet")));
        // The answer outlives the sheet, while the pending action and the confirmed action are
        // both empty again once the dismissal has been handled.
        QCOMPARE(capture->capturePurposeText(), QStringLiteral("lecture"));
        QCOMPARE(capture->captureActionText(), QString());
        QCOMPARE(capture->confirmedCaptureActionText(), QString()); // taken by the dismissal

        capture->beginCapture(NativeCaptureAction::upload);
        QTRY_VERIFY(screens.isShown(QStringLiteral("capturePurposeSheet")));
        QCOMPARE(textOf(QStringLiteral("capturePurposeHeading")), QStringLiteral("What are you uploading?"));
        shot(QStringLiteral("purpose-upload"));
        // Cancel closes with no answer: the purpose stays, no importer comes.
        QVERIFY(screens.click(screens.find(QStringLiteral("capturePurposeCancel"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("capturePurposeSheet")));
        QCOMPARE(capture->capturePurposeText(), QStringLiteral("lecture"));
        // An importer would open only after the sheet has closed. Without a short run of the event
        // loop, the check for its absence could pass before it had a chance to appear.
        QTest::qWait(20);
        QVERIFY(!capture->showFileImporter());

        // Escape is a dismissal without an answer too.
        capture->beginCapture(NativeCaptureAction::upload);
        QTRY_VERIFY(screens.isShown(QStringLiteral("capturePurposeSheet")));
        QTest::keyClick(screens.window(), Qt::Key_Escape);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("capturePurposeSheet")));
        QCOMPARE(capture->captureActionText(), QString());
        QTest::qWait(20);
        QVERIFY(!capture->showFileImporter());
    }

    void signInRequiredAlert()
    {
        account.signOut();
        // This spy hides the member of the same name for the rest of the function, so the sign-out
        // has to come before it.
        QSignalSpy account(capture.get(), &HomeCapture::showAccountRequested);
        capture->requestUpload();
        QTRY_VERIFY(screens.isShown(QStringLiteral("signInRequiredMessage")));
        QCOMPARE(textOf(QStringLiteral("signInRequiredMessage")), QStringLiteral("Sign in before uploading audio."));
        shot(QStringLiteral("signin-required"));
        QVERIFY(screens.click(screens.find(QStringLiteral("signInRequiredCancel"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("signInRequiredMessage")));
        QVERIFY(!capture->showSignInRequired());
        QCOMPARE(account.size(), 0);

        // Asking again after a cancel must bring the alert back, so the cancel may not leave its
        // flag set.
        capture->requestUpload();
        QTRY_VERIFY(screens.isShown(QStringLiteral("signInRequiredMessage")));
        QVERIFY(screens.click(screens.find(QStringLiteral("signInRequiredSignIn"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("signInRequiredMessage")));
        // The spy is not cleared in between: the cancel added 0 and the sign-in button 1, so the
        // total also shows that the cancel sent no late request.
        QCOMPARE(account.size(), 1);
    }
};

QTEST_MAIN(TestHomeCaptureScreens)
#include "tst_homecapturescreens.moc"
