// The home screen's capture pieces and the shell's small views, shown offscreen through the
// screen harness over the application's services: the capture controls idle, with a start
// problem and recording; the "Not saved yet" card; the action cards; the new-session dot.
// Each state goes to <build>/screenshots/app-homecards-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "app/AppServices.h"
#include "services/MacRecording.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/TovrinColor.h"
#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "services/MacSettings.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureUploader.h"

#include <QDBusConnection>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

// Is the colour of the pixel at the item's point (in item coordinates) close to `fill` laid
// over the page colour behind it?
bool colourNear(const QImage &image, QQuickItem *item, QPointF at, const QColor &fill)
{
    const QColor page(QStringLiteral("#f6f4ef"));
    const double a = fill.alphaF();
    const QColor expected = QColor::fromRgbF(fill.redF() * a + page.redF() * (1 - a),
                                             fill.greenF() * a + page.greenF() * (1 - a),
                                             fill.blueF() * a + page.blueF() * (1 - a));
    const QPointF p = item->mapToScene(at) * (image.width() / item->window()->width());
    const QColor c = image.pixelColor(p.toPoint());
    return qAbs(c.red() - expected.red()) < 12 && qAbs(c.green() - expected.green()) < 12
        && qAbs(c.blue() - expected.blue()) < 12;
}

} // namespace

class TestHomeCardScreens : public QObject
{
    Q_OBJECT

    TempFolders temp;
    ManualClock clock;
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    FakeServer server;
    CaptureUploader uploader{server.baseUrl()};
    FakeAccount account;
    FakeAudioBackend audio;
    AudioSleepInhibitor sleep{QDBusConnection(QStringLiteral("none"))};
    std::unique_ptr<RecorderController> recorder;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MacRecording> recording;
    std::unique_ptr<AppServices> services;
    ScreenHarness screens{QStringLiteral("app")};

    void shot(const QString &state) { QVERIFY(screens.screenshot("homecards-" + state)); }

    RecordingManifest addRecording(RecordingState state, const QString &title)
    {
        RecordingManifest m(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::onlineMeeting, false,
                            title, clock.now(), "user-1", "a@example.com");
        m.state = state;
        m.durationMs = 754000;
        library.create(m);
        model->reloadRecordings();
        return m;
    }

private slots:
    void initTestCase()
    {
        clock.advance(1'000'000);
        account.signIn("user-1", "tok", "a@example.com");
        sessions.setAccount(&account);
        RecorderController::Dependencies rd;
        rd.library = &library;
        rd.audio = &audio;
        rd.clock = &clock;
        rd.sleep = &sleep;
        rd.timer = false;
        rd.sleeper = [](double) -> QCoro::Task<> { co_return; };
        recorder = std::make_unique<RecorderController>(rd);
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.recorder = recorder.get();
        deps.clock = &clock;
        deps.backendURL = server.baseUrl();
        deps.account = &account;
        model = std::make_unique<AppModel>(deps);
        recorder->onCaptureProgress = [](const RecordingManifest &, qint64, bool) -> QCoro::Task<> { co_return; };
        recording = std::make_unique<MacRecording>(model.get(), &defaults);
        services = std::make_unique<AppServices>(nullptr);
        services->setAccount(&account);
        services->setModel(model.get());
        services->setRecorder(recorder.get());
        services->setMacRecording(recording.get());
        services->setSessionStore(&sessions);
        AppServices::setShared(services.get());
    }

    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)"); }

    void cleanupTestCase()
    {
        recorder->onFinished = {};
        if (recorder->phase() == RecorderController::Phase::Recording)
            QCoro::waitFor(recorder->stop());
        AppServices::setShared(nullptr);
    }

    // Idle, a refused start with its problem card, the retry taking it away, and the live card.
    void captureControls()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\nimport Tovrin.Design\n"
                                "Rectangle { width: 520; height: 520; color: TovrinColor.background\n"
                                "  property alias controls: controls\n"
                                "  MacHomeCaptureControls { id: controls; x: 20; y: 20; width: 480 } }"));
        auto *meeting = screens.find(QStringLiteral("recordMeetingCard"));
        QVERIFY(meeting && meeting->isVisible());
        QCOMPARE(meeting->property("title").toString(), QStringLiteral("Record meeting"));
        // What the idle controls do not show is not made.
        QVERIFY(!screens.find(QStringLiteral("startProblemCard")));
        QVERIFY(!screens.find(QStringLiteral("recordingCard")));
        shot("controls-idle");

        // The upload card is the host's: the controls only say so.
        QObject *controls = screens.rootObject()->property("controls").value<QObject *>();
        QSignalSpy uploads(controls, SIGNAL(upload()));
        QVERIFY(screens.click(screens.find(QStringLiteral("uploadAudioCard"))));
        QCOMPARE(uploads.count(), 1);

        audio.hasMonitor = false;
        QVERIFY(screens.click(meeting));
        QTRY_VERIFY(screens.isShown(QStringLiteral("startProblemCard")));
        shot("controls-start-problem");

        recorder->clearStartProblem();
        QVERIFY(!screens.isShown(QStringLiteral("startProblemCard")));
        recording->retryWithMicrophoneOnly();
        QTRY_COMPARE(recorder->phase(), RecorderController::Phase::Recording);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = screens.find(QStringLiteral("recordingCard"))) && card->opacity() == 1);
        QTRY_VERIFY(!screens.find(QStringLiteral("captureCards"))->isVisible());
        shot("controls-recording");
        QCoro::waitFor(recorder->stop());
        audio.hasMonitor = true;
        QTRY_VERIFY(screens.find(QStringLiteral("captureCards"))->isVisible());
        // The live card is there only while a recording runs and while it fades out.
        QTRY_VERIFY(!screens.find(QStringLiteral("recordingCard")));
    }

    // The card shows nothing without unsaved recordings or failed sessions, then both kinds,
    // with "Offline" only while the model is offline.
    void unsavedCard()
    {
        for (const RecordingManifest &m : model->recordings())
            library.deleteRecording(m.id);
        model->reloadRecordings();
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\nimport Tovrin.Design\n"
                                "Rectangle { width: 560; height: 320; color: TovrinColor.background\n"
                                "  MacUnsavedRecordingsCard { objectName: \"card\"; x: 20; y: 20; width: 520 } }"));
        QVERIFY(!screens.find(QStringLiteral("card"))->isVisible());

        addRecording(RecordingState::ready, "Design review");
        addRecording(RecordingState::saved, "Saved already");
        NativeSessionRecord failed;
        failed.id = QStringLiteral("s-failed");
        failed.title = QStringLiteral("Budget call");
        failed.ownerUserId = QStringLiteral("user-1");
        failed.createdAt = QStringLiteral("2027-01-15T09:30:00Z");
        failed.captureFailure = QStringLiteral("The audio could not be transcribed.");
        failed.serverCaptureId = QStringLiteral("cap-77");
        sessions.upsert(failed);
        QTRY_VERIFY(screens.find(QStringLiteral("card"))->isVisible());
        QVERIFY(!screens.find(QStringLiteral("offlineLabel"))->isVisible());
        QCOMPARE(screens.find(QStringLiteral("failureLine"))->property("text").toString(),
                 QStringLiteral("Not created: The audio could not be transcribed."));
        shot("unsaved-card");
    }

    // Primary and plain cards take their fills; the whole card is the clickable shape.
    void actionCards()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport QtQuick.Layouts\nimport Tovrin.App\nimport Tovrin.Design\n"
                                "Rectangle { width: 440; height: 160; color: TovrinColor.background\n"
                                "  property int clicks: 0\n"
                                "  ColumnLayout { x: 20; y: 20; width: 400; spacing: 10\n"
                                "    HomeActionCard { objectName: \"primary\"; Layout.fillWidth: true; title: \"Record meeting\";"
                                "      subtitle: \"Your microphone and the other people in the call\"; systemName: \"display\";"
                                "      isPrimary: true; onClicked: parent.parent.clicks++ }\n"
                                "    HomeActionCard { objectName: \"plain\"; Layout.fillWidth: true; title: \"Record lecture\";"
                                "      subtitle: \"Turns into study notes\"; systemName: \"book\" } } }"));
        auto *primary = screens.find(QStringLiteral("primary"));
        auto *plain = screens.find(QStringLiteral("plain"));
        const TovrinColor &palette = TovrinColor::shared();
        const QImage image = screens.grab();
        QVERIFY(colourNear(image, primary, {30, primary->height() / 2}, palette.primaryAction()));
        QVERIFY(colourNear(image, plain, {30, plain->height() / 2}, palette.card()));
        QCOMPARE(screens.find(QStringLiteral("cardTitle"), primary)->property("color").value<QColor>(),
                 palette.onPrimaryAction());
        QCOMPARE(screens.find(QStringLiteral("cardTitle"), plain)->property("color").value<QColor>(), palette.text());
        // A click on the empty part of the card, far from the label, runs the action.
        QTest::mouseClick(screens.window(), Qt::LeftButton, {},
                          primary->mapToScene({primary->width() - 12, primary->height() / 2}).toPoint());
        QCOMPARE(screens.rootObject()->property("clicks").toInt(), 1);
        shot("action-cards");
    }

    // The dot breathes in a window; with reduced motion it stays at full brightness.
    void newDot()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\n"
                                "Rectangle { width: 120; height: 40; color: \"#f3efe6\"\n"
                                "  property alias reduced: steady.reduceMotion\n"
                                "  Row { anchors.centerIn: parent; spacing: 40\n"
                                "    MacNewDot { objectName: \"breathing\" }\n"
                                "    MacNewDot { id: steady; objectName: \"steady\"; reduceMotion: true } } }"));
        auto *breathing = screens.find(QStringLiteral("breathingDot"), screens.find(QStringLiteral("breathing")));
        auto *steady = screens.find(QStringLiteral("breathingDot"), screens.find(QStringLiteral("steady")));
        QCOMPARE(steady->property("brightness").toReal(), 1.0);
        QTRY_VERIFY(breathing->property("brightness").toReal() > 0.05);
        QTRY_VERIFY(breathing->property("brightness").toReal() < 0.95);
        screens.rootObject()->setProperty("reduced", false);
        QTRY_VERIFY(steady->property("brightness").toReal() < 1.0);
        screens.rootObject()->setProperty("reduced", true);
        QCOMPARE(steady->property("brightness").toReal(), 1.0);
        QCOMPARE(screens.find(QStringLiteral("steady"))->property("implicitWidth").toReal(), 16.0);
        shot("new-dot");
    }

    // The settings opener resets its trigger and opens the account page; the inset keeps the
    // content 28 pixels down unless the container already gives some.
    void openerAndInset()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\n"
                                "Item { width: 200; height: 100\n"
                                "  property alias opener: opener\n"
                                "  MacSettingsOpener { id: opener }\n"
                                "  MacTitleBarInset { objectName: \"inset\"; anchors.fill: parent\n"
                                "    Rectangle { objectName: \"content\"; width: 10; height: 10 } } }"));
        MacSettings::shared().setOpen(false);
        MacSettings::shared().setPage(MacSettingsPage::notifications);
        QObject *opener = screens.rootObject()->property("opener").value<QObject *>();
        opener->setProperty("isPresented", true);
        QCOMPARE(opener->property("isPresented").toBool(), false);
        QVERIFY(MacSettings::shared().isOpen());
        QCOMPARE(MacSettings::shared().page(), MacSettingsPage::account);
        MacSettings::shared().setOpen(false);

        auto *content = screens.find(QStringLiteral("content"));
        QCOMPARE(content->mapToScene({0, 0}).y(), 28.0);
        screens.find(QStringLiteral("inset"))->setProperty("containerTopInset", 10);
        QCOMPARE(content->mapToScene({0, 0}).y(), 18.0);
        screens.find(QStringLiteral("inset"))->setProperty("containerTopInset", 40);
        QCOMPARE(content->mapToScene({0, 0}).y(), 0.0);
    }
};

QTEST_MAIN(TestHomeCardScreens)
#include "tst_homecardscreens.moc"
