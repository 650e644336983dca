// The recorder's screens: their rules as tables, and each screen shown offscreen through the
// screen harness against a recorder over an in-memory sound server.


#include "ScreenHarness.h"

#include "backend/models/NativeSessionRecord.h"
#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "recorder/MacFailedSessionRowModel.h"
#include "recorder/RecorderController.h"
#include "recorder/RecorderViewRules.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/SaveFailureText.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id is the same for every manifest made here. Tests can therefore compare against a fresh
// recording(...).id, but a test that lists two recordings has to give one of them another id. The
// time is fixed and in UTC, so nothing depends on the day of the run.
RecordingManifest recording(RecordingState state, RecordingMode mode = RecordingMode::onlineMeeting)
{
    RecordingManifest m(QStringLiteral("0c2f8a4e-1d7b-4e55-9a3e-2f61c0b9d7aa"), mode, false, QString(),
                        QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc()), QStringLiteral("u"),
                        QStringLiteral("u@example.com"));
    m.state = state;
    // 125000 ms is 2 minutes 5 seconds.
    m.durationMs = 125000;
    return m;
}

// Visible items of that name in the visual tree (delegates of a Repeater included).
int visibleNamed(QQuickItem *item, const QString &name)
{
    // isVisible() on a QQuickItem is the effective visibility, so an item below a hidden ancestor
    // is not counted even when its own flag is set. The item must not be null, as it is read at
    // once.
    int count = item->objectName() == name && item->isVisible() ? 1 : 0;
    // childItems() follows visual parents. A QObject search with findChild can miss Repeater
    // delegates, because their visual parent need not be their QObject parent.
    for (QQuickItem *child : item->childItems())
        count += visibleNamed(child, name);
    return count;
}

// The application model a recordings list reads and calls.
class ListAppModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList visibleRecordings MEMBER visibleRecordings CONSTANT)
    Q_PROPERTY(QVariantMap uploadStatus MEMBER uploadStatus CONSTANT)
public:
    // CONSTANT means there is no change signal, so QML bindings do not follow a later assignment.
    // Fill this before the screen is loaded.
    QVariantList visibleRecordings;
    QVariantMap uploadStatus;
    // Ids are kept in call order, so a comparison with a one-element list also proves that the
    // call came only once.
    QStringList deleted;
    QStringList revealed;
    Q_INVOKABLE void deleteRecording(const QString &id) { deleted.append(id); }
    Q_INVOKABLE void revealAudio(const QString &id) { revealed.append(id); }
    // This and saveNow do nothing, but they must exist as invokables so that QML calling them
    // finds a method.
    Q_INVOKABLE void openSession(const QVariant &) {}
    Q_INVOKABLE void saveNow(const QString &) {}
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row. The slots share no members: each builds its
// own fixtures, so they can run alone or in any order.
class TestControllerScreens : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix an order of precedence: the finishing phase wins over a notice, a notice over
    // paused, and paused over the text built from the mode.
    void statusText_data()
    {
        // Column names and types must match the QFETCH lines of the test, since a mismatch shows
        // up only at run time.
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("expected");
        const int recording = int(RecorderController::Phase::Recording);
        const int finishing = int(RecorderController::Phase::Finishing);
        QTest::newRow("microphone only") << recording << "" << false << "microphone" << false
                                         << "Recording microphone \u00b7 mic";
        // The system flag changes only the part after the dot, from "mic" to "mic and computer
        // audio".
        QTest::newRow("meeting with computer audio") << recording << "" << false << "onlineMeeting" << true
                                                     << "Recording meeting \u00b7 mic and computer audio";
        QTest::newRow("lecture") << recording << "" << false << "lecture" << false << "Recording lecture \u00b7 mic";
        QTest::newRow("paused") << recording << "" << true << "lecture" << false << "Paused";
        // Both the notice and the pause are set here, so the row fails if the two checks are
        // swapped.
        QTest::newRow("notice over paused") << recording << "Nothing was recorded." << true << "lecture" << false
                                            << "Nothing was recorded.";
        QTest::newRow("finishing over notice") << finishing << "A notice" << false << "lecture" << false
                                               << "Finishing the audio\u2026";
    }
    void statusText()
    {
        QFETCH(int, phase);
        QFETCH(QString, notice);
        QFETCH(bool, paused);
        QFETCH(QString, mode);
        QFETCH(bool, system);
        QFETCH(QString, expected);
        QCOMPARE(RecorderViewRules::statusText(phase, notice, paused, mode, system), expected);
    }

    void cardLabelAndProblems()
    {
        // The card label has no wording of its own for the microphone mode: it says "meeting",
        // while the status line for the same mode says "microphone".
        QCOMPARE(RecorderViewRules::cardAccessibilityLabel(QStringLiteral("microphone")), QStringLiteral("Recording meeting"));
        QCOMPARE(RecorderViewRules::cardAccessibilityLabel(QStringLiteral("lecture")), QStringLiteral("Recording lecture"));
        // A plain failure offers no buttons and shows the message it was given word for word. The
        // start problem card further down relies on both.
        QCOMPARE(RecorderViewRules::problemButtons(QStringLiteral("failed")), QStringList());
        QCOMPARE(RecorderViewRules::problemExplanation(QStringLiteral("failed"), QStringLiteral("Disk full.")),
                 QStringLiteral("Disk full."));
        QCOMPARE(RecorderViewRules::problemTitle(QStringLiteral("failed")), QStringLiteral("Recording could not start"));
        QCOMPARE(RecorderViewRules::problemButtons(QStringLiteral("microphoneDenied")).size(), 1);
        // The order of the buttons matters: going on without computer audio is the last choice.
        // last() needs a non-empty list.
        QCOMPARE(RecorderViewRules::problemButtons(QStringLiteral("screenRecordingNeeded")).last(),
                 QStringLiteral("Microphone only"));
    }

    void recordingRow_data()
    {
        QTest::addColumn<RecordingManifest>("manifest");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QString>("statusLine");

        RecordingManifest saved = recording(RecordingState::saved);
        // "Saved. " is taken out wherever it stands, not only at the front: "Saved. Notes are
        // ready. Saved. " becomes "Notes are ready. ", with the final space kept.
        saved.savedNote = QStringLiteral("Saved. Notes are ready. Saved. ");
        QTest::newRow("saved") << saved << false << "open" << "Notes are ready. ";
        // A note of nothing but "Saved. " leaves an empty line.
        RecordingManifest savedOnly = recording(RecordingState::saved);
        savedOnly.savedNote = QStringLiteral("Saved. ");
        QTest::newRow("saved note only") << savedOnly << false << "open" << "";
        // A running upload status takes over the row: the trailing control is "status" and the
        // line is empty, even though this manifest has a note.
        QTest::newRow("saved, saving") << saved << true << "status" << "";
        QTest::newRow("ready, saving") << recording(RecordingState::ready) << true << "status" << "";
        QTest::newRow("ready") << recording(RecordingState::ready) << false << "save" << "Not saved yet.";
        // Waiting for the automatic save turns "save" into "saveAgain". The interruption adds its
        // sentence before "Not saved yet." and does not replace it.
        RecordingManifest auto_ = recording(RecordingState::ready);
        auto_.awaitingAutoSave = true;
        auto_.wasInterrupted = true;
        QTest::newRow("ready, waiting to save") << auto_ << false << "saveAgain"
                                                << "Recovered after an interruption. Not saved yet.";
        // An error alone also leads to "saveAgain". The technical tail in brackets is cut, so
        // "(HTTP 413)" does not reach the user.
        RecordingManifest failed = recording(RecordingState::ready);
        failed.lastError = QStringLiteral("Upload rejected by storage (HTTP 413)");
        QTest::newRow("failed") << failed << false << "saveAgain" << "Could not be saved: Upload rejected by storage";
        // The offline message is recognised and replaced as a whole. Comparing with the constant
        // leaves the wording in one place, and the waiting flag adds nothing to the line.
        RecordingManifest offline = recording(RecordingState::ready);
        offline.lastError = QStringLiteral("The Internet connection appears to be offline.");
        offline.awaitingAutoSave = true;
        QTest::newRow("offline, retrying") << offline << false << "saveAgain" << SaveFailureText::offline;
    }
    void recordingRow()
    {
        QFETCH(RecordingManifest, manifest);
        QFETCH(bool, hasStatus);
        QFETCH(QString, trailing);
        QFETCH(QString, statusLine);
        // Both rules get the same manifest and flag, so each row also checks that the control and
        // the text beside it agree.
        QCOMPARE(RecorderViewRules::trailingControl(manifest, hasStatus), trailing);
        QCOMPARE(RecorderViewRules::recordingStatusLine(manifest, hasStatus), statusLine);
    }

    void recordingRowTexts()
    {
        const RecordingManifest lecture = recording(RecordingState::ready, RecordingMode::lecture);
        QCOMPARE(lecture.displayTitle(), QStringLiteral("Lecture"));
        QCOMPARE(RecorderViewRules::recordingGlyph(lecture.modeId()), QStringLiteral("graduationcap"));
        QCOMPARE(RecorderViewRules::recordingGlyph(QStringLiteral("microphone")), QStringLiteral("mic"));
        QCOMPARE(RecorderViewRules::recordingGlyph(QStringLiteral("onlineMeeting")), QStringLiteral("waveform"));
        // Only the end is compared; the text before the bullet is left open. The next check makes
        // sure that an unsaved recording does not get the word.
        QVERIFY(RecorderViewRules::recordingMetaText(recording(RecordingState::saved)).endsWith(QStringLiteral("  \u2022  Saved")));
        QVERIFY(!RecorderViewRules::recordingMetaText(lecture).contains(QStringLiteral("Saved")));
        QCOMPARE(RecorderViewRules::deleteButton(true), QStringLiteral("Remove"));
        QCOMPARE(RecorderViewRules::deleteButton(false), QStringLiteral("Delete recording"));
        QCOMPARE(RecorderViewRules::menuEntry(lecture), QStringLiteral("Show audio in file manager"));
        // One saved and one unsaved recording: the flag set to true leaves one of them, false
        // leaves both.
        const QVariantList all{QVariant::fromValue(recording(RecordingState::saved)), QVariant::fromValue(lecture)};
        QCOMPARE(RecorderViewRules::listedRecordings(all, true).size(), 1);
        QCOMPARE(RecorderViewRules::listedRecordings(all, false).size(), 2);
    }

    void failedRow_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("line");
        // A readable sentence is added after a colon. Technical text and an empty string both give
        // the bare "Not created", with no colon left hanging.
        QTest::newRow("plain sentence") << "The audio could not be transcribed." << "Not created: The audio could not be transcribed.";
        QTest::newRow("technical") << "TypeError: fetch failed" << "Not created";
        QTest::newRow("absent") << "" << "Not created";
    }
    void failedRow()
    {
        QFETCH(QString, failure);
        QFETCH(QString, line);
        QCOMPARE(RecorderViewRules::failureLine(failure), line);
    }

    void failedRowMeta()
    {
        // An unreadable date and a zero length give an empty string, not a lone separator or "0
        // min".
        QCOMPARE(RecorderViewRules::failedMetaText(QString(), QStringLiteral("not a date"), 0), QString());
        // 90000 ms is one and a half minutes and reads "1 min": minutes are cut, not rounded up.
        QCOMPARE(RecorderViewRules::failedMetaText(QString(), QString(), 90000), QStringLiteral("1 min"));
        QVERIFY(RecorderViewRules::failedMetaText(QStringLiteral("2027-01-15T09:30:00Z"), QString(), 90000)
                    .endsWith(QStringLiteral("  \u2022  1 min")));
    }

    // Retry runs only for a failed server job that is not in flight; while it runs a second one
    // does nothing; a failure shows its sentence until the next retry begins.
    void failedRowRetry()
    {
        MacFailedSessionRowModel row;
        // The lambda below captures the locals by reference, and its captures live in the function
        // object held by the row. Row and locals must therefore outlast every retry, which is why
        // the test waits for each one to end.
        int calls = 0;
        const QString sentence = QStringLiteral("Could not reach Tovrin. Try again.");
        bool fail = true;
        // The id is taken by value because the coroutine suspends: a reference parameter could
        // dangle by the time it resumes.
        row.retryCaptureJob = [&](QString id) -> QCoro::Task<std::optional<QString>> {
            ++calls;
            // QCOMPARE contains a plain return, which is not allowed in a coroutine, so it sits in
            // a small lambda of its own. A mismatch still marks the test as failed, but the
            // coroutine runs on.
            [&] { QCOMPARE(id, QStringLiteral("job-7")); }();
            // The pause keeps the job in flight long enough to be observed. Without it the retry
            // could finish inside startRetry() and retrying() would already be false.
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
            // The flag is read after the pause, so it must not change while a call is running.
            if (fail)
                co_return sentence;
            // No value means success; a string is the sentence to show.
            co_return std::nullopt;
        };
        NativeSessionRecord session;
        session.id = QStringLiteral("s1");
        // The job must be called with this id and not with the session's own "s1".
        session.serverCaptureId = QStringLiteral("job-7");
        row.setSession(session);
        QCoro::waitFor(row.retry()); // no failure recorded
        QCOMPARE(calls, 0);
        session.captureFailure = QStringLiteral("failed");
        // The failure is now recorded, but a pending capture still blocks the retry.
        session.pendingCaptureId = QStringLiteral("c1");
        row.setSession(session);
        QCoro::waitFor(row.retry()); // still in flight
        QCOMPARE(calls, 0);
        session.pendingCaptureId.reset();
        row.setSession(session);

        // startRetry() returns without waiting for the job, so the running state can be checked on
        // the next line.
        row.startRetry();
        QVERIFY(row.retrying());
        QCoro::waitFor(row.retry()); // returns at once
        QCOMPARE(calls, 1);
        // The job's pause ends only through the event loop, which QTRY_VERIFY keeps running while
        // it polls.
        QTRY_VERIFY(!row.retrying());
        QCOMPARE(row.retryError(), sentence);
        fail = false;
        // The old sentence has to go at once, before the second answer arrives, so this is checked
        // without waiting.
        row.startRetry();
        QCOMPARE(row.retryError(), QString()); // cleared as the retry begins
        QTRY_VERIFY(!row.retrying());
        QCOMPARE(row.retryError(), QString());
        // One failed and one successful run; the blocked attempts added none.
        QCOMPARE(calls, 2);
    }

    // Every screen, through the screen harness: it loads without a QML warning, draws the
    // controller's state, and leaves a PNG of each state under <build>/screenshots/.
    void screens()
    {
        // Locals are destroyed in reverse order. The controller holds plain pointers to the
        // library, audio, clock and sleep objects, so they are declared before it, and the harness
        // showing the controller comes last.
        QTemporaryDir root;
        RecordingLibrary library(root.path());
        FakeAudioBackend audio;
        ManualClock clock;
        // These 100 seconds pass before the recording starts and must not appear in its elapsed
        // time.
        clock.advance(100'000);
        // No connection is registered under this name, so the inhibitor gets a disconnected bus
        // and the test needs no D-Bus.
        AudioSleepInhibitor sleep(QDBusConnection(QStringLiteral("none")));
        RecorderController::Dependencies deps;
        deps.library = &library;
        deps.audio = &audio;
        deps.clock = &clock;
        deps.sleep = &sleep;
        // With the timer off, time moves only when the test advances the clock and calls tick().
        deps.timer = false;
        RecorderController controller(deps);
        // waitFor() runs the event loop until the coroutine ends. The screens below need a
        // recording that has really started.
        QVERIFY(QCoro::waitFor(controller.start(RecordingMode::microphone, false, QString(),
                                                RecorderController::Owner{QStringLiteral("u"), QStringLiteral("e")})));

        ScreenHarness screens(QStringLiteral("recorder"));
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Recorder\nMacRecordingCard { width: 480 }",
                                {{"controller", QVariant::fromValue(&controller)}}));
        // The same item is read again after the pause, which proves that the binding follows the
        // controller without a reload.
        auto *status = screens.find(QStringLiteral("statusLine"));
        QVERIFY(status);
        QCOMPARE(status->property("text").toString(), QStringLiteral("Recording microphone \u00b7 mic"));
        // 3,600,000 ms is exactly one hour. The clock moves first and tick() then makes the
        // controller take the new reading.
        clock.advance(3'600'000);
        controller.tick();
        QCOMPARE(screens.find(QStringLiteral("clock"))->property("text").toString(), QStringLiteral("1:00:00"));
        QVERIFY(screens.screenshot(QStringLiteral("card-recording")));
        controller.togglePause();
        QCOMPARE(status->property("text").toString(), QStringLiteral("Paused"));
        QVERIFY(screens.find(QStringLiteral("pauseButton"))->isVisible());
        QVERIFY(screens.screenshot(QStringLiteral("card-paused")));
        QCoro::waitFor(controller.stop());
        QVERIFY(!screens.find(QStringLiteral("stopButton"))->isVisible() || controller.phase() == RecorderController::Phase::Idle);

        // Another screen is loaded, so items are looked up afresh from here on.
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Recorder\nStartProblemCard { width: 420 }",
                                {{"problem", QStringLiteral("failed")}, {"message", QStringLiteral("The disk is full.")}}));
        QCOMPARE(screens.find(QStringLiteral("problemExplanation"))->property("text").toString(),
                 QStringLiteral("The disk is full."));
        // The "failed" problem has an empty button list, so the whole button area must be hidden.
        QVERIFY(!screens.find(QStringLiteral("problemButtons"))->isVisible());
        QVERIFY(screens.screenshot(QStringLiteral("problem-failed")));
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Recorder\nStartProblemCard { width: 420 }",
                                {{"problem", QStringLiteral("screenRecordingNeeded")}}));
        QVERIFY(screens.find(QStringLiteral("problemButtons"))->isVisible());
        QVERIFY(screens.screenshot(QStringLiteral("problem-computer-audio")));

        RecordingManifest ready = recording(RecordingState::ready);
        // The only recording is already saved and the list shows unsaved ones only, so nothing is
        // left to list and the empty card appears.
        QVariantMap model{{"visibleRecordings", QVariantList{QVariant::fromValue(recording(RecordingState::saved))}},
                          {"uploadStatus", QVariantMap{}}};
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Recorder\n"
                                "MacLocalRecordingsList { width: 520; inCard: true; unsavedOnly: true }",
                                {{"appModel", model}}));
        QVERIFY(screens.find(QStringLiteral("emptyCard"))->isVisible());
        QVERIFY(screens.screenshot(QStringLiteral("list-empty")));
        // QVariantMap is a value: changing it here does not reach the loaded screen until the
        // property is set again below.
        model[QStringLiteral("visibleRecordings")] = QVariantList{QVariant::fromValue(ready)};
        NativeSessionRecord failed;
        failed.id = QStringLiteral("s9");
        failed.captureFailure = QStringLiteral("The audio could not be transcribed.");
        QObject *list = screens.rootObject();
        list->setProperty("appModel", model);
        list->setProperty("failedSessions", QVariantList{QVariant::fromValue(failed)});
        QVERIFY(!screens.find(QStringLiteral("emptyCard"))->isVisible());
        // One recording and one failed session make two rows, so there is one separator between
        // them and none at the outer edges.
        QCOMPARE(visibleNamed(screens.root(), QStringLiteral("separator")), 1);
        QCOMPARE(screens.find(QStringLiteral("failureLine"))->property("text").toString(),
                 QStringLiteral("Not created: The audio could not be transcribed."));
        auto *save = screens.find(QStringLiteral("saveButton"));
        QVERIFY(save && save->isVisible());
        QCOMPARE(save->property("title").toString(), QStringLiteral("Save"));
        QVERIFY(screens.screenshot(QStringLiteral("list-rows")));
        // This stays at the end so that warnings from every screen above count.
        QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)");
    }

    // A recording leaves the list in the same turn as the list's container is resized (a saved
    // recording leaves the home screen's unsaved card while the screen lays out): the list lays
    // out without the removed row.
    void rowLeavesWhileTheListIsResized()
    {
        ScreenHarness screens(QStringLiteral("recorder"));
        RecordingManifest first = recording(RecordingState::ready);
        RecordingManifest second = recording(RecordingState::ready);
        // The helper gives both manifests the same id, so the second needs its own for the list to
        // hold two distinct recordings.
        second.id = QStringLiteral("5b0e4c2a-7f1d-4a9e-8c3b-6d2f1e0a9b77");
        QVariantMap model{{"visibleRecordings", QVariantList{QVariant::fromValue(first), QVariant::fromValue(second)}},
                          {"uploadStatus", QVariantMap{}}};
        // The list sits in a layout and fills its width, so resizing the root resizes the list
        // through the layout, as on a real screen.
        QVERIFY(screens.loadQml("import QtQuick\nimport QtQuick.Layouts\nimport Tovrin.Recorder\n"
                                "ColumnLayout { width: 520\n"
                                "  MacLocalRecordingsList { objectName: \"list\"; Layout.fillWidth: true; inCard: true; unsavedOnly: true }\n"
                                "}"));
        QObject *list = screens.find(QStringLiteral("list"));
        list->setProperty("appModel", model);
        // Grabbing an image forces a frame, so the rows are laid out before they are counted.
        QVERIFY(!screens.grab().isNull());
        QCOMPARE(visibleNamed(screens.root(), QStringLiteral("saveButton")), 2);

        model[QStringLiteral("visibleRecordings")] = QVariantList{QVariant::fromValue(first)};
        list->setProperty("appModel", model);
        // The removed row is gone before the next frame lays the list out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Going from 520 to 480 gives the list a new width with no return to the event loop since
        // the model changed. The deferred deletions were delivered by hand just before, so the
        // layout meets only the remaining row.
        screens.root()->setWidth(480);
        QVERIFY(!screens.grab().isNull());
        QCOMPARE(visibleNamed(screens.root(), QStringLiteral("saveButton")), 1);
        // The last one leaves: the list shows its empty card.
        model[QStringLiteral("visibleRecordings")] = QVariantList{};
        list->setProperty("appModel", model);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The width differs from the previous 480, since setting an equal width would cause no new
        // layout.
        screens.root()->setWidth(500);
        QVERIFY(!screens.grab().isNull());
        QCOMPARE(visibleNamed(screens.root(), QStringLiteral("saveButton")), 0);
        QVERIFY(screens.find(QStringLiteral("emptyCard"))->isVisible());
        QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)");
    }

    // A row's "…" menu and its delete confirmation are made when first opened; the menu's entry
    // asks for the confirmation, whose destructive button deletes the recording.
    void recordingRowMenuAndDelete()
    {
        ScreenHarness screens(QStringLiteral("recorder"));
        ListAppModel model;
        model.visibleRecordings = {QVariant::fromValue(recording(RecordingState::ready))};
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Recorder\n"
                                "MacLocalRecordingsList { width: 520; height: 300; inCard: true; unsavedOnly: true }",
                                {{"appModel", QVariant::fromValue<QObject *>(&model)}}));
        // The button's parent is taken as the row because the menu and the dialog are searched for
        // beneath it.
        auto *row = screens.find(QStringLiteral("menuButton"))->parentItem();
        QVERIFY(row);
        QVERIFY(!row->findChild<QObject *>(QStringLiteral("deleteEntry")));
        QVERIFY(!row->findChild<QObject *>(QStringLiteral("deleteDialog")));

        QVERIFY(screens.click(screens.find(QStringLiteral("menuButton"))));
        // The property is read only after the click, because the menu does not exist before it.
        auto *menu = row->property("menu").value<QObject *>();
        QVERIFY(menu);
        // Opening can take several turns of the event loop, so the state is polled and not read
        // once.
        QTRY_VERIFY(menu->property("opened").toBool());
        auto *entry = menu->findChild<QObject *>(QStringLiteral("deleteEntry"));
        QVERIFY(entry);
        QTRY_VERIFY(entry->property("visible").toBool());
        // Invoking the signal runs the entry's handlers directly, without depending on where the
        // menu is drawn.
        QMetaObject::invokeMethod(entry, "triggered");

        auto *dialog = row->findChild<QObject *>(QStringLiteral("deleteDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Delete this recording?"));
        QVERIFY(screens.screenshot(QStringLiteral("row-delete-confirmation")));
        // The button is looked up inside the dialog, so one of the same name elsewhere cannot be
        // picked up.
        auto *destructive = dialog->findChild<QQuickItem *>(QStringLiteral("destructiveButton"));
        QVERIFY(destructive);
        QCOMPARE(destructive->property("text").toString(), QStringLiteral("Delete recording"));
        QMetaObject::invokeMethod(destructive, "clicked");
        // The deletion must have been requested by the time the signal call returns. The fixed id
        // of the helper makes the comparison possible, and a second request would make the lists
        // differ.
        QCOMPARE(model.deleted, QStringList{recording(RecordingState::ready).id});
        // The dialog may take a moment to close, so its disappearance is awaited before the
        // warnings are checked.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)");
    }
};

// The macro supplies main() with an application object and an event loop, which the screens and
// coroutines need. The moc include after it is required because the Q_OBJECT classes are defined
// in a .cpp file.
QTEST_MAIN(TestControllerScreens)
#include "tst_controllerscreens.moc"
