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
    // The fill may be translucent, so each channel is mixed as fill * a + page * (1 - a). Black at
    // alpha 0.5 over the page's red of 246 gives 123; an opaque fill comes through unchanged and
    // the page colour drops out.
    const QColor page(QStringLiteral("#f6f4ef"));
    const double a = fill.alphaF();
    const QColor expected = QColor::fromRgbF(fill.redF() * a + page.redF() * (1 - a),
                                             fill.greenF() * a + page.greenF() * (1 - a),
                                             fill.blueF() * a + page.blueF() * (1 - a));
    // Item coordinates become window coordinates and then image pixels. For a 440 wide window
    // grabbed at 880 pixels the factor is 2, so the point 30, 40 of an item placed at 20, 20 is
    // read at pixel 100, 120.
    const QPointF p = item->mapToScene(at) * (image.width() / item->window()->width());
    const QColor c = image.pixelColor(p.toPoint());
    // Each channel may be off by up to 11 of 255, which leaves room for rounding in the mix and in
    // the rendering. All three must be close, so a fill with only one wrong channel is still
    // refused.
    return qAbs(c.red() - expected.red()) < 12 && qAbs(c.green() - expected.green()) < 12
        && qAbs(c.blue() - expected.blue()) < 12;
}

} // namespace

// The home screen's cards and rows as they were built on a control's background and content
// item, which they no longer use: the reference their drawing is compared with.
const char *const kControlPartsReference = R"(
    component OldActionCard: PressableStyle {
        id: card
        property string title
        property string systemName
        property bool isPrimary: false
        readonly property color foreground: isPrimary ? TovrinColor.onPrimaryAction : TovrinColor.text
        implicitWidth: label.implicitWidth + 40
        implicitHeight: label.implicitHeight + 34
        topPadding: 17
        bottomPadding: 17
        focusRadius: 18
        background: Rectangle {
            radius: 18
            color: card.isPrimary ? TovrinColor.primaryAction : TovrinColor.card
            border.width: card.isPrimary ? 0 : 0.5
            border.color: TovrinColor.border
        }
        contentItem: Item {
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight
            Row {
                id: label
                anchors.centerIn: parent
                spacing: 10
                TovrinIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: card.systemName
                    color: card.foreground
                    visible: available
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.title
                    textFormat: Text.PlainText
                    font: TovrinFont.tovrinStyle(TovrinFont.Body, Font.DemiBold)
                    color: card.foreground
                }
            }
        }
    }
    component OldTutorButton: AbstractButton {
        implicitHeight: label.implicitHeight + 34
        padding: 0
        background: Rectangle {
            radius: 18
            color: TovrinColor.card
        }
        contentItem: Item {
            Row {
                id: label
                anchors.centerIn: parent
                spacing: 10
                TovrinIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: "sparkles"
                    color: TovrinColor.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Try Tutor"
                    textFormat: Text.PlainText
                    font: TovrinFont.tovrinStyle(TovrinFont.Body, Font.DemiBold)
                    color: TovrinColor.accent
                }
            }
        }
    }
    component OldTodayRow: AbstractButton {
        id: row
        property string kind: "session"
        property string title
        property string visitedText
        implicitHeight: 55
        padding: 0
        opacity: down ? 0.72 : 1
        contentItem: Item {
            Rectangle {
                id: badge
                width: 34
                height: 34
                anchors.verticalCenter: parent.verticalCenter
                radius: 13
                color: row.kind === "project" ? TovrinColor.paleLime : TovrinColor.paleLavender
                border.width: 0.65
                border.color: TovrinColor.sheen
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 19
                    height: 19
                    name: row.kind === "project" ? "brain" : "doc.text"
                    color: TovrinColor.text
                    opacity: 0.72
                }
            }
            Column {
                anchors.left: badge.right
                anchors.leftMargin: 16
                anchors.right: chevron.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15.8, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                }
                Text {
                    width: parent.width
                    text: "Visited " + row.visitedText
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13.1)
                    color: TovrinColor.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            TovrinIcon {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "chevron.right"
                color: TovrinColor.text
                opacity: 0.82
            }
        }
    }
    component OldGroupedRow: AbstractButton {
        id: row
        property string systemName
        property string title
        property string detail: ""
        property string count: ""
        property int cardCorner: 0
        readonly property color pill: TovrinColor.dark ? TovrinColor.softChip : TovrinColor.backgroundWarm
        readonly property color hover: TovrinColor.dark ? TovrinColor.cardRaised : TovrinColor.background
        implicitHeight: Math.max(44, texts.implicitHeight + 20)
        padding: 0
        hoverEnabled: true
        opacity: !enabled ? 0.42 : 1
        background: Item {
            visible: row.hovered
            Rectangle {
                anchors.fill: parent
                radius: row.cardCorner !== 0 ? 14 : 0
                color: row.hover
            }
            Rectangle {
                visible: row.cardCorner !== 0
                width: parent.width
                height: parent.height / 2
                y: row.cardCorner === Qt.AlignTop ? parent.height / 2 : 0
                color: row.hover
            }
        }
        contentItem: Item {
            Item {
                id: symbol
                x: 14
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    name: row.systemName
                    color: TovrinColor.text
                }
            }
            Column {
                id: texts
                anchors.left: symbol.right
                anchors.leftMargin: 12
                anchors.right: trailing.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    font: TovrinFont.font(14.5)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    visible: row.detail !== ""
                    text: row.detail
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12)
                    color: TovrinColor.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle {
                    visible: row.count !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(24, countText.implicitWidth + 16)
                    height: 20
                    radius: 10
                    color: row.pill
                    Text {
                        id: countText
                        anchors.centerIn: parent
                        text: row.count
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: TovrinColor.text
                        opacity: 0.72
                    }
                }
                Item {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    TovrinIcon {
                        anchors.fill: parent
                        name: "chevron.right"
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }
    }
)";

// The services are built once and shared by all tests, while each test loads its own QML.
// Recordings, sessions and switches on the fake audio therefore carry over, and a test that
// depends on a clean start has to make it itself.
class TestHomeCardScreens : public QObject
{
    Q_OBJECT

    TempFolders temp;
    ManualClock clock;
    // The initialisers run in the order of declaration, and several use earlier members: the paths
    // need temp, the session store needs the clock and these defaults, and the uploader needs the
    // server's address. Moving a member above one it uses would hand it an object that is not
    // built yet.
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    FakeServer server;
    // The uploader and, further down, the model get the address of the same fake server, so both
    // talk to one backend inside the test process.
    CaptureUploader uploader{server.baseUrl()};
    FakeAccount account;
    FakeAudioBackend audio;
    // No bus connection is registered under this name, so the inhibitor works on a disconnected
    // one and the recording made by the test does not keep the real desktop awake.
    AudioSleepInhibitor sleep{QDBusConnection(QStringLiteral("none"))};
    // These hold plain pointers to the members above and to each other, in this order: the model
    // uses the recorder, the recording object uses the model, and the services use all three.
    // Reverse destruction takes the users away first, starting with the screens.
    std::unique_ptr<RecorderController> recorder;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MacRecording> recording;
    std::unique_ptr<AppServices> services;
    ScreenHarness screens{QStringLiteral("app")};

    // The caller gives the state only; the prefix keeps these pictures apart from those of other
    // screen tests that use the same harness folder.
    void shot(const QString &state) { QVERIFY(screens.screenshot("homecards-" + state)); }

    // Puts a recording in the library and then reloads the model, since the library alone is
    // changed by create. The owner is the user signed in by initTestCase. The length of 754000 ms
    // is 12 minutes 34 seconds, and a new UUID keeps two recordings with the same title apart.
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
        // Finishes at once whatever time is asked for, so the recorder's pauses cost the tests no
        // real time.
        rd.sleeper = [](double) -> QCoro::Task<> { co_return; };
        recorder = std::make_unique<RecorderController>(rd);
        // The recorder must exist by now, because the model is given its address. The library,
        // clock and account are the same objects the recorder and the session store use, so all of
        // them see one state.
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.recorder = recorder.get();
        deps.clock = &clock;
        deps.backendURL = server.baseUrl();
        deps.account = &account;
        model = std::make_unique<AppModel>(deps);
        // Assigned after the model has been built, so this empty task replaces whatever handler
        // was there before. Progress of the test recording is then accepted and leads to nothing.
        recorder->onCaptureProgress = [](const RecordingManifest &, qint64, bool) -> QCoro::Task<> { co_return; };
        recording = std::make_unique<MacRecording>(model.get(), &defaults);
        services = std::make_unique<AppServices>(nullptr);
        services->setAccount(&account);
        services->setModel(model.get());
        services->setRecorder(recorder.get());
        services->setMacRecording(recording.get());
        services->setSessionStore(&sessions);
        // The QML in these tests passes no services to the cards, so this shared instance has to
        // be in place, and fully filled, before the first screen is loaded.
        AppServices::setShared(services.get());
    }

    // Runs after each test and takes its screen down. The result of reset is false when the QML
    // gave warnings, so a test whose own checks all passed still fails on a binding error.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)"); }

    void cleanupTestCase()
    {
        // The handler is emptied before the stop below, so that a recording ended during the
        // teardown starts no follow-up work.
        recorder->onFinished = {};
        // The controls test stops its own recording at the end, but a failed check leaves it
        // early. In that case the recording is still running here and has to be stopped before the
        // recorder is destroyed.
        if (recorder->phase() == RecorderController::Phase::Recording)
            QCoro::waitFor(recorder->stop());
        // The shared pointer does not own the services. Clearing it here keeps it from pointing at
        // them once the test object is gone.
        AppServices::setShared(nullptr);
    }

    // Idle, a refused start with its problem card, the retry taking it away, and the live card.
    void captureControls()
    {
        // The alias on the root gives the test a way to the controls object itself, whose signal
        // is watched below, while the cards inside it are looked up by object name.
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
        // There is only a QObject pointer to the controls here and no C++ member to name, so the
        // signal is given in the string form. The spy has to exist before the click, or it would
        // miss the signal.
        QSignalSpy uploads(controls, SIGNAL(upload()));
        QVERIFY(screens.click(screens.find(QStringLiteral("uploadAudioCard"))));
        QCOMPARE(uploads.count(), 1);

        // Without a monitor source the fake cannot supply the sound of the other people in the
        // call, so starting a meeting is refused. The switch must be set before the click, because
        // the click starts the recording.
        audio.hasMonitor = false;
        QVERIFY(screens.click(meeting));
        QTRY_VERIFY(screens.isShown(QStringLiteral("startProblemCard")));
        shot("controls-start-problem");

        // The problem is cleared directly first, and the card must be gone without any wait. The
        // retry then has to succeed while the monitor is still missing, which shows that it really
        // does without that source.
        recorder->clearStartProblem();
        QVERIFY(!screens.isShown(QStringLiteral("startProblemCard")));
        recording->retryWithMicrophoneOnly();
        QTRY_COMPARE(recorder->phase(), RecorderController::Phase::Recording);
        QQuickItem *card = nullptr;
        // The lookup is part of the polled condition because the card does not exist yet when the
        // wait begins; a pointer fetched once beforehand would stay null. Waiting for an opacity
        // of exactly 1 puts the screenshot after the fade-in.
        QTRY_VERIFY((card = screens.find(QStringLiteral("recordingCard"))) && card->opacity() == 1);
        QTRY_VERIFY(!screens.find(QStringLiteral("captureCards"))->isVisible());
        shot("controls-recording");
        // Runs the event loop until the stop is complete, so the checks below start from a
        // recorder that has ended its work and not from one that is still stopping.
        QCoro::waitFor(recorder->stop());
        // The fake audio is shared by the whole class, so the monitor is put back for the tests
        // that follow.
        audio.hasMonitor = true;
        QTRY_VERIFY(screens.find(QStringLiteral("captureCards"))->isVisible());
        // The live card is there only while a recording runs and while it fades out.
        QTRY_VERIFY(!screens.find(QStringLiteral("recordingCard")));
    }

    // The card shows nothing without unsaved recordings or failed sessions, then both kinds,
    // with "Offline" only while the model is offline.
    void unsavedCard()
    {
        // The library is shared, and the recording from the controls test can still be in it. The
        // card must start out hidden, so everything is removed first, and the reload makes the
        // model drop the deleted entries too.
        for (const RecordingManifest &m : model->recordings())
            library.deleteRecording(m.id);
        model->reloadRecordings();
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\nimport Tovrin.Design\n"
                                "Rectangle { width: 560; height: 320; color: TovrinColor.background\n"
                                "  MacUnsavedRecordingsCard { objectName: \"card\"; x: 20; y: 20; width: 520 } }"));
        // Checked without a wait: with nothing to show, the card has to be hidden from the moment
        // it is loaded and may not flash up first.
        QVERIFY(!screens.find(QStringLiteral("card"))->isVisible());

        // One recording of each kind: the ready one still has to be saved, the other is already
        // done. No check below looks at the saved one by name, so the screenshot is where its
        // absence can be seen.
        addRecording(RecordingState::ready, "Design review");
        addRecording(RecordingState::saved, "Saved already");
        // A failed session is an ordinary row with a failure text and a server capture id. It has
        // no pending capture id, so it is not a placeholder, and its owner is the signed-in user.
        // It goes straight into the store, with no request to the server.
        NativeSessionRecord failed;
        failed.id = QStringLiteral("s-failed");
        failed.title = QStringLiteral("Budget call");
        failed.ownerUserId = QStringLiteral("user-1");
        failed.createdAt = QStringLiteral("2027-01-15T09:30:00Z");
        failed.captureFailure = QStringLiteral("The audio could not be transcribed.");
        failed.serverCaptureId = QStringLiteral("cap-77");
        sessions.upsert(failed);
        QTRY_VERIFY(screens.find(QStringLiteral("card"))->isVisible());
        // Nothing in this test takes the model offline, so the label must stay hidden even though
        // the card around it is visible.
        QVERIFY(!screens.find(QStringLiteral("offlineLabel"))->isVisible());
        // The line is the fixed prefix followed by the failure text exactly as stored, with its
        // full stop, so a change to either part shows up here.
        QCOMPARE(screens.find(QStringLiteral("failureLine"))->property("text").toString(),
                 QStringLiteral("Not created: The audio could not be transcribed."));
        shot("unsaved-card");
    }

    // Primary and plain cards take their fills; the whole card is the clickable shape.
    void actionCards()
    {
        // The counter sits on the root, two parents above a card: first the layout, then the
        // rectangle. Only the primary card has a click handler, so the count belongs to that card
        // alone.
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
        // The expected colours come from the same palette object the QML uses, so the comparison
        // follows the palette and does not repeat its values here.
        const TovrinColor &palette = TovrinColor::shared();
        const QImage image = screens.grab();
        // Half the height keeps the sample away from the rounded corners, where the page would
        // show through. Both cards are read from the one image grabbed above, so they are compared
        // in the same frame.
        QVERIFY(colourNear(image, primary, {30, primary->height() / 2}, palette.primaryAction()));
        QVERIFY(colourNear(image, plain, {30, plain->height() / 2}, palette.card()));
        // Both cards contain an item called cardTitle, so the search is limited to one card by the
        // second argument. The text colour is read as a property, since a pixel of a thin letter
        // would be mixed with the fill.
        QCOMPARE(screens.find(QStringLiteral("cardTitle"), primary)->property("color").value<QColor>(),
                 palette.onPrimaryAction());
        QCOMPARE(screens.find(QStringLiteral("cardTitle"), plain)->property("color").value<QColor>(), palette.text());
        // A click on the empty part of the card, far from the label, runs the action.
        QTest::mouseClick(screens.window(), Qt::LeftButton, {},
                          primary->mapToScene({primary->width() - 12, primary->height() / 2}).toPoint());
        // Exactly one: a card that ignored clicks outside its label would leave 0, and one that
        // handled the same click twice would give 2.
        QCOMPARE(screens.rootObject()->property("clicks").toInt(), 1);
        shot("action-cards");
    }

    // The cards and rows draw as they did on a control's background and content item, at whole
    // and fractional widths and places: the new parts in the left half, the reference in the right.
    void partsDrawAsOnControlParts_data()
    {
        // Every width has to fit in its half of the picture, which is 500 wide with the column
        // starting at 20. The widest row ends at 20 + 0.5 + 401.25 = 421.75, so the new parts
        // cannot reach into the reference side.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("offset");
        QTest::newRow("whole") << 400.0 << 0.0;
        // A fractional width puts centred and right-aligned content between pixels, where a
        // different order of rounding in the two builds would move an icon or a letter by one
        // pixel.
        QTest::newRow("half a pixel wider") << 400.5 << 0.0;
        QTest::newRow("a quarter wider, half a pixel in") << 401.25 << 0.5;
        // In a reference row of 233 the badge, the chevron and two margins leave 233 - 34 - 16 -
        // 16 - 18 = 149 for the text, so long titles are put to the test of shrinking and eliding
        // as well.
        QTest::newRow("narrow, a third in") << 233.0 << 1.0 / 3;
    }
    void partsDrawAsOnControlParts()
    {
        // The names and types must match the columns added in the data function; the test runs
        // once for each row there.
        QFETCH(double, width);
        QFETCH(double, offset);
        // One template serves both halves, so the texts, sizes and spacing cannot drift apart. The
        // markers stand for the left edge, the width, the offset, the type prefix and an extra
        // property for the tutor button. The sums with the offset are left for QML to work out.
        const QString column = QStringLiteral(
            "  Column { x: %1 + %3; y: 20 + %3; width: %2; spacing: 10\n"
            "    %4ActionCard { width: parent.width; title: \"Record meeting\"; systemName: \"display\"; isPrimary: true }\n"
            "    %4ActionCard { width: parent.width; title: \"Record lecture\"; systemName: \"book\" }\n"
            "    %4TutorButton { width: parent.width%5 }\n"
            "    %4TodayRow { width: parent.width; title: \"Customer interview: Nordlicht\"; visitedText: \"10:00 AM\" }\n"
            "    %4TodayRow { width: parent.width; kind: \"project\"; title: \"Onboarding study\"; visitedText: \"9:41 AM\" }\n"
            "    %4GroupedRow { width: parent.width; systemName: \"calendar\"; title: \"Design review\";"
            "      detail: \"12:25 PM · Google Calendar\"; count: \"+2\" }\n"
            "    %4GroupedRow { width: parent.width; systemName: \"checkmark.circle\"; title: \"All caught up\" } }\n");
        // The reference components go inside the root's braces, ahead of the columns that use
        // them. Each arg call fills the lowest marker left, so their order is fixed. The new row
        // type has no Home prefix, so it is renamed in the first column only. Reduced motion keeps
        // the new tutor button still; the reference has no such property and gets an empty text.
        const QString qml = QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Tovrin.App\nimport Tovrin.Design\n"
                                           "Rectangle { width: 1000; height: 520; color: TovrinColor.background\n")
            + QString::fromUtf8(kControlPartsReference)
            + column.arg(20).arg(width).arg(offset).arg(QStringLiteral("Home")).arg(QStringLiteral("; reduceMotion: true"))
                  .replace(QStringLiteral("HomeTodayRow"), QStringLiteral("TodayRow"))
            + column.arg(520).arg(width).arg(offset).arg(QStringLiteral("Old")).arg(QString()) + QStringLiteral("}");
        QVERIFY(screens.loadQml(qml.toUtf8()));
        // Both halves come from a single grab, so they share the same frame, scale and palette.
        const QImage image = screens.grab();
        const qreal ratio = image.devicePixelRatio();
        // The cut is made in device pixels: at a ratio of 2 each half is 1000 pixels wide. The
        // second column starts at 520, which is 500 + 20, so at whole ratios both halves have the
        // same margin and the same fraction of a pixel.
        const QImage made = image.copy(QRectF(0, 0, 500 * ratio, image.height()).toRect());
        const QImage reference = image.copy(QRectF(500 * ratio, 0, 500 * ratio, image.height()).toRect());
        QVERIFY(made != QImage(made.size(), made.format()));
        // Unlike colourNear this allows no tolerance: a single pixel that differs in the two
        // halves fails the row.
        QCOMPARE(made, reference);
    }

    // The dot breathes in a window; with reduced motion it stays at full brightness.
    void newDot()
    {
        // The alias lets the test switch the motion of the second dot while it is on screen. The
        // first dot keeps its default setting throughout.
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\n"
                                "Rectangle { width: 120; height: 40; color: \"#f3efe6\"\n"
                                "  property alias reduced: steady.reduceMotion\n"
                                "  Row { anchors.centerIn: parent; spacing: 40\n"
                                "    MacNewDot { objectName: \"breathing\" }\n"
                                "    MacNewDot { id: steady; objectName: \"steady\"; reduceMotion: true } } }"));
        // The inner item has the same name in both dots, so each search starts from the outer
        // item; a search from the root could return the same one twice.
        auto *breathing = screens.find(QStringLiteral("breathingDot"), screens.find(QStringLiteral("breathing")));
        auto *steady = screens.find(QStringLiteral("breathingDot"), screens.find(QStringLiteral("steady")));
        QCOMPARE(steady->property("brightness").toReal(), 1.0);
        // Two separate waits, because the two values may be reached at different moments. A dot
        // stuck at 0 fails the first and a dot stuck at 1 fails the second.
        QTRY_VERIFY(breathing->property("brightness").toReal() > 0.05);
        QTRY_VERIFY(breathing->property("brightness").toReal() < 0.95);
        // Switching the setting off has to start the animation in a dot that stood still, which
        // takes some time to show, so this is a wait. Switching it on again is checked at once:
        // the brightness must be back at 1 when the property call returns, wherever the animation
        // had got to.
        screens.rootObject()->setProperty("reduced", false);
        QTRY_VERIFY(steady->property("brightness").toReal() < 1.0);
        screens.rootObject()->setProperty("reduced", true);
        QCOMPARE(steady->property("brightness").toReal(), 1.0);
        // The size is that of the outer item, which is what a row uses to place it, and it has to
        // hold whatever the brightness is.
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
        // The settings object is shared by the whole process, so the test first puts it in a state
        // that differs from the expected one: closed and on another page. Otherwise the checks
        // below could pass without the opener doing anything.
        MacSettings::shared().setOpen(false);
        MacSettings::shared().setPage(MacSettingsPage::notifications);
        QObject *opener = screens.rootObject()->property("opener").value<QObject *>();
        // The property works as a trigger and not as a state. It is already false again when the
        // call returns, so setting it to true a second time is a change once more and can open the
        // settings again.
        opener->setProperty("isPresented", true);
        QCOMPARE(opener->property("isPresented").toBool(), false);
        QVERIFY(MacSettings::shared().isOpen());
        QCOMPARE(MacSettings::shared().page(), MacSettingsPage::account);
        // Closed again, so that the shared settings are not left open for whatever runs next.
        MacSettings::shared().setOpen(false);

        auto *content = screens.find(QStringLiteral("content"));
        // The three positions fit max(0, 28 - containerTopInset): with 0 the content is at 28,
        // with 10 at 18, and with 40 at 0, not at -12. The position is read right after each
        // change, so the inset has to follow its property without a delay.
        QCOMPARE(content->mapToScene({0, 0}).y(), 28.0);
        screens.find(QStringLiteral("inset"))->setProperty("containerTopInset", 10);
        QCOMPARE(content->mapToScene({0, 0}).y(), 18.0);
        screens.find(QStringLiteral("inset"))->setProperty("containerTopInset", 40);
        QCOMPARE(content->mapToScene({0, 0}).y(), 0.0);
    }
};

// The class with Q_OBJECT stands in this source file, so the moc output must be included after it;
// without that the slots and their data functions would not be known to the test runner.
QTEST_MAIN(TestHomeCardScreens)
#include "tst_homecardscreens.moc"
