// The card of unsaved in-window recordings: its rows and texts as tables, a save from the card
// over a scripted completion (signed out, held elsewhere, twice at once, saved, not fully saved,
// offline, failed), the deleted-capture mark lifted, the delete confirmation, and the card shown.
#include "Gate.h"

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "uploads/UnsavedRecordingsCardModel.h"

#include <QCoroSignal>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Makes a list entry by hand, with no file behind it, for the static functions rowsFor and
// subtitleFor. The state and creation time are fixed, so entries differ by name, purpose, length
// and the interrupted flag. Leaving that flag out gives nullopt, which is not the same as passing
// false.
NativeStoredRecording stored(const QString &name, NativeCapturePurpose purpose, double seconds,
                             std::optional<bool> interrupted = std::nullopt)
{
    NativeStoredRecording r;
    r.fileName = name;
    r.purpose = purpose;
    r.durationSeconds = seconds;
    r.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc());
    r.state = NativeStoredRecording::State::finished;
    r.interrupted = interrupted;
    return r;
}

} // namespace

// Checks the card's model in two ways. The static functions that make the rows, title and subtitle
// are fed hand-made lists. Saves and deletes go through a Fixture, which keeps an inbox and a
// session store in temporary folders and hands the card a completion that waits at a gate and then
// gives the test's answer. A save thus goes from save() to the completion and comes back as a
// message, an onSaved call or a removed row, and workEnded tells the test when to look.
class TestUnsavedCard : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared first and so destroyed last, as the stores below keep their files in it. The
        // card comes after the account, sessions and inbox it points to, so it goes before them.
        TempFolders temp;
        FakeAccount account;
        ManualClock clock;
        Defaults defaults{temp.path("defaults.ini")};
        NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
        NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
        TestGate gate{true};
        QList<QString> sent; // file names handed to the completion
        // Called after the gate, so it can be set while a save waits there. It must be set before
        // a save gets past, because calling an empty std::function throws std::bad_function_call.
        std::function<NativeCaptureResult()> answer;
        std::unique_ptr<UnsavedRecordingsCardModel> card;
        QList<NativeCaptureResult> saved;

        Fixture()
        {
            account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
            sessions.setAccount(&account);
            UnsavedRecordingsCardModel::Dependencies d;
            d.inbox = &inbox;
            d.account = &account;
            d.sessions = &sessions;
            d.complete = [this](bool requireSignedIn, QString, QString fileName, QString,
                                qint64, QString, NativeCapturePurpose,
                                NativeAudioOrigin) -> QCoro::Task<NativeCaptureResult> {
                if (!requireSignedIn)
                    throw NativeCaptureError::server(QStringLiteral("the card always requires the sign-in"));
                // Noted before the gate, so a test can see that the save got this far while it is
                // still held. What answer() throws afterwards leaves through the task, which is
                // how the card meets a failed save.
                sent.append(fileName);
                co_await gate.wait();
                co_return answer();
            };
            card = std::make_unique<UnsavedRecordingsCardModel>(d);
            card->onSaved = [this](const NativeCaptureResult &r) { saved.append(r); };
        }

        // A finished recording kept in the inbox.
        QString keep(NativeCapturePurpose purpose = NativeCapturePurpose::Meeting, double seconds = 12.7)
        {
            const QString path = inbox.makeRecordingURL(NativeRecordingInbox::Kind::recording, QStringLiteral("m4a"));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Filler, not playable audio: the length comes from the seconds passed on below. The
            // size matters too, as it is part of the capture id.
            file.write(QByteArray(2048, 'a'));
            file.close();
            // Tracked, finished, then released, in that order. Until the release the inbox holds
            // the name, and a save from the card would do nothing.
            inbox.track(path, purpose);
            inbox.markFinished(NativeAudioRecording::at(path, seconds), purpose);
            const QString name = QFileInfo(path).fileName();
            inbox.release(name);
            return name;
        }

        // False if the save has not ended within the spy's default five seconds. The spy is made
        // before the call because workEnded may come inside save() itself; wait() notices only
        // later signals, hence the look at the size first.
        bool saveAndWait(const QString &name)
        {
            QSignalSpy ended(card.get(), &UnsavedRecordingsCardModel::workEnded);
            card->save(name);
            return ended.size() > 0 || ended.wait();
        }
    };

private slots:
    // 12.7 seconds reads 00:12, cut and not rounded; 3725 = 3600 + 2 * 60 + 5 reads 1:02:05. The
    // interrupted note appears with a length of 0 and gives way to the length when there is one.
    void rowTexts_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<QString>("line");
        QTest::newRow("interrupted, no length") << 0 << 0.0 << true << "Meeting \u00b7 Interrupted, may not play";
        QTest::newRow("interrupted with a length") << 0 << 12.7 << true << "Meeting \u00b7 00:12";
        QTest::newRow("lecture over an hour") << 1 << 3725.0 << false << "Lecture \u00b7 1:02:05";
    }
    void rowTexts()
    {
        QFETCH(int, purpose);
        QFETCH(double, seconds);
        QFETCH(bool, interrupted);
        QFETCH(QString, line);
        // The two empty arguments mean no upload status and no save under way, so the row must
        // offer both the button and the menu.
        const auto rows = UnsavedRecordingsCardModel::rowsFor(
            {stored(QStringLiteral("a.m4a"), purpose ? NativeCapturePurpose::Lecture : NativeCapturePurpose::Meeting,
                    seconds, interrupted)},
            {}, {});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().line, line);
        QVERIFY(rows.first().showsSave);
        QVERIFY(rows.first().showsMenu);
        QVERIFY(!rows.first().dateText.isEmpty());
    }

    void statusesAndHeader()
    {
        const QList<NativeStoredRecording> two{stored(QStringLiteral("a.m4a"), NativeCapturePurpose::Meeting, 5),
                                               stored(QStringLiteral("b.m4a"), NativeCapturePurpose::Meeting, 5)};
        // Keyed by file name. b.m4a has no status yet; it is named instead in the third argument
        // of rowsFor, the set of recordings the card itself is saving.
        QMap<QString, NativeCaptureUploadStatus> statuses{{QStringLiteral("a.m4a"), NativeCaptureUploadStatus::waitingForNetwork()}};
        const auto rows = UnsavedRecordingsCardModel::rowsFor(two, statuses, {QStringLiteral("b.m4a")});
        QCOMPARE(rows.at(0).statusTitle, QStringLiteral("Waiting for internet"));
        QCOMPARE(rows.at(0).statusSymbol, QStringLiteral("wifi.slash"));
        QVERIFY(rows.at(0).statusWarns);
        QCOMPARE(rows.at(0).statusSpoken, QStringLiteral("Waiting for internet. Uploads automatically when you're online."));
        // A waiting recording goes up by itself, so it has no "Save" button, but its menu stays.
        QVERIFY(!rows.at(0).showsSpinner && !rows.at(0).showsSave && rows.at(0).showsMenu);
        // The card's own save: a spinner, no button, no menu.
        QVERIFY(rows.at(1).showsSpinner && !rows.at(1).showsSave && !rows.at(1).showsMenu);

        // b.m4a has no status and still needs a save, which outweighs the waiting a.m4a in the
        // subtitle.
        QCOMPARE(UnsavedRecordingsCardModel::subtitleFor(two, statuses, true),
                 QStringLiteral("Only on this device until you save."));
        // Now both have a status. With the same map, the last argument alone picks the text: false
        // gives the waiting one, true the uploading one.
        statuses.insert(QStringLiteral("b.m4a"), NativeCaptureUploadStatus::uploading(0.42));
        QCOMPARE(UnsavedRecordingsCardModel::subtitleFor(two, statuses, false),
                 QStringLiteral("Uploads automatically when you're online."));
        QCOMPARE(UnsavedRecordingsCardModel::subtitleFor(two, statuses, true),
                 QStringLiteral("Uploading. You can leave Tovrin."));
        // No name is in the saving set this time, so the spinner comes from the upload status
        // alone.
        const auto uploading = UnsavedRecordingsCardModel::rowsFor(two, statuses, {});
        QCOMPARE(uploading.at(1).statusTitle, QStringLiteral("Uploading 42%"));
        QVERIFY(uploading.at(1).showsSpinner);
        QCOMPARE(UnsavedRecordingsCardModel::titleFor(1), QStringLiteral("Unsaved recording"));
        QCOMPARE(UnsavedRecordingsCardModel::titleFor(3), QStringLiteral("3 unsaved recordings"));
    }

    // One recording goes through the outcomes in turn. The last step removes its file, so it has
    // to stay at the end.
    void saveFromTheCard()
    {
        Fixture f;
        const QString name = f.keep();
        QCOMPARE(f.card->rows()->rowCount(), 1);

        // Signed out: only the message.
        f.account.signOut();
        // answer is still unset here: a signed-out save has to end before it reaches the
        // completion.
        QVERIFY(f.saveAndWait(name));
        QCOMPARE(f.card->message(), QStringLiteral("Sign in to save this recording."));
        QVERIFY(f.sent.isEmpty());
        f.account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));

        // Held by a recorder: nothing at all.
        f.inbox.markFinished(NativeAudioRecording::at(f.inbox.directory() + QLatin1Char('/') + name, 12.7),
                             NativeCapturePurpose::Meeting);
        // markFinished without a release holds the name again. The result is left unchecked; what
        // counts is that the completion was not reached.
        f.saveAndWait(name);
        QVERIFY(f.sent.isEmpty());
        // Given back, or the saves below would be turned away as well.
        f.inbox.release(name);

        // A failure: the message, the row back with "Save"; the deleted-capture mark is lifted first.
        const QString path = f.inbox.directory() + QLatin1Char('/') + name;
        // The id is derived from path, size and purpose. All three must match the recording made
        // by keep(), or the mark set below would belong to another capture and stay.
        const QString captureId = NativeCaptureUploadJob::captureIdFor(path, QFileInfo(path).size(),
                                                                       NativeCapturePurpose::Meeting);
        f.sessions.setDeletedCaptureIds({captureId, QStringLiteral("other")});
        f.answer = []() -> NativeCaptureResult { throw NativeCaptureError::server(QStringLiteral("Server is busy.")); };
        // Closed so that the first save is still running when the second press comes.
        f.gate.isOpen = false;
        QSignalSpy ended(f.card.get(), &UnsavedRecordingsCardModel::workEnded);
        f.card->save(name);
        f.card->save(name); // a second press while the first runs
        QTRY_COMPARE(f.sent.size(), 1);
        // The sign-in message from the first step has to be gone while the save runs.
        QCOMPARE(f.card->message(), QString());
        f.gate.open();
        // Two presses, two ends: the second press emits workEnded too, though it starts no
        // completion, as the unchanged size of sent shows.
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sessions.deletedCaptureIds(), QSet<QString>{QStringLiteral("other")});
        QCOMPARE(f.card->message(), QStringLiteral("Server is busy."));
        QCOMPARE(f.card->rows()->rowCount(), 1);
        // The role is given by number, so this line has to follow if the row model's roles are
        // renumbered.
        QVERIFY(f.card->rows()->data(f.card->rows()->index(0), Qt::UserRole + 10).toBool()); // showsSave

        // Offline: the message cleared as the save began, none added; still listed.
        f.answer = []() -> NativeCaptureResult { throw NativeCaptureError::queuedForUpload(); };
        // Being queued arrives as an exception too, but the card must not report it as a failure.
        QVERIFY(f.saveAndWait(name));
        QCOMPARE(f.card->message(), QString());
        QCOMPARE(f.card->rows()->rowCount(), 1);

        // Saved without its audio: listed still, the host hears of it.
        f.answer = [] {
            // savedToCloud and audioSaved keep their defaults, so the card has to hold on to the
            // file although a session was made.
            NativeCaptureResult r;
            r.session.id = QStringLiteral("s-1");
            return r;
        };
        QVERIFY(f.saveAndWait(name));
        QCOMPARE(f.saved.size(), 1);
        QCOMPARE(f.card->rows()->rowCount(), 1);

        // Saved with its audio: the row and the file go.
        f.answer = [] {
            NativeCaptureResult r;
            r.session.id = QStringLiteral("s-2");
            r.savedToCloud = true;
            r.audioSaved = true;
            return r;
        };
        QVERIFY(f.saveAndWait(name));
        QCOMPARE(f.saved.size(), 2);
        QCOMPARE(f.card->rows()->rowCount(), 0);
        QVERIFY(!f.card->shows());
        QVERIFY(!QFile::exists(path));
    }

    // askDelete just remembers the name; the file goes with confirmDelete. Dismissing forgets the
    // name, so it has to be asked again before the confirmation.
    void deleteAsksFirst()
    {
        Fixture f;
        const QString name = f.keep(NativeCapturePurpose::Lecture, 3725);
        f.card->askDelete(name);
        QCOMPARE(f.card->pendingDelete(), name);
        f.card->dismissDelete();
        QVERIFY(f.card->pendingDelete().isEmpty());
        QCOMPARE(f.card->rows()->rowCount(), 1);
        f.card->askDelete(name);
        QSignalSpy ended(f.card.get(), &UnsavedRecordingsCardModel::workEnded);
        f.card->confirmDelete();
        QVERIFY(ended.size() > 0 || ended.wait());
        QCOMPARE(f.card->rows()->rowCount(), 0);
        QVERIFY(QDir(f.inbox.directory()).entryList(QDir::Files).isEmpty());
    }

    void cardShown()
    {
        // Declared before the harness, so the card outlives the screen that uses it as its model.
        Fixture f;
        ScreenHarness screens(QStringLiteral("uploads"));
        // Nothing kept: no space taken.
        QVERIFY(screens.load(QStringLiteral("Tovrin.Uploads"), QStringLiteral("UnsavedRecordingsCard"),
                             {{QStringLiteral("model"), QVariant::fromValue(f.card.get())},
                              {QStringLiteral("bottomPadding"), 12}},
                             {460, 100}));
        // Even with a bottom padding of 12 passed in, an empty card must have no height, or it
        // would leave a gap.
        QCOMPARE(screens.root()->implicitHeight(), 0.0);
        QVERIFY(!screens.root()->isVisible());
        QVERIFY2(screens.reset(), "warnings while showing the card (listed above)");

        f.keep(NativeCapturePurpose::Meeting, 12.7);
        const QString lecture = f.keep(NativeCapturePurpose::Lecture, 3725);
        f.keep(NativeCapturePurpose::Meeting, 0);
        f.gate.isOpen = false;
        // Needed by the time the gate opens at the end, when the lecture's save goes on to call
        // it.
        f.answer = [] { return NativeCaptureResult(); };
        f.card->save(lecture);
        QTRY_COMPARE(f.sent.size(), 1);
        // A name the inbox doesn't hold must not disturb the card: the title below still counts
        // three.
        f.card->save(QStringLiteral("nothing-here.m4a"));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Uploads"), QStringLiteral("UnsavedRecordingsCard"),
                             {{QStringLiteral("model"), QVariant::fromValue(f.card.get())}}, {460, 420}));
        QCOMPARE(screens.find(QStringLiteral("unsavedTitle"))->property("text").toString(),
                 QStringLiteral("3 unsaved recordings"));
        QCOMPARE(screens.find(QStringLiteral("unsavedSubtitle"))->property("text").toString(),
                 QStringLiteral("Only on this device until you save."));
        QVERIFY(screens.screenshot(QStringLiteral("unsaved-card")));
        f.card->askDelete(f.inbox.unsaved().last().fileName);
        QTRY_VERIFY(screens.isShown(QStringLiteral("recordingConfirmTitle")));
        QVERIFY(screens.screenshot(QStringLiteral("unsaved-card-delete")));
        f.card->dismissDelete();
        // Lets the held save go on before the screen and the fixture are torn down.
        f.gate.open();
        QVERIFY2(screens.reset(), "warnings while showing the card (listed above)");
    }
};

QTEST_MAIN(TestUnsavedCard)
#include "tst_unsavedcard.moc"
