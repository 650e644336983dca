// Naming speakers against the real local backend: the demo meeting's names are saved, come back
// with the reloaded session list and rename the rows; someone who does not own the session is
// refused and the sheet shows why.
#include "FakeAccount.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptCardModel.h"

#include <QJsonDocument>
#include <QTest>

using Names = QMap<QString, QString>;

// The two tests share one backend and two accounts, and Qt Test runs them in the order declared.
// That order matters: the first test replaces the demo meeting's names with Speaker 1 as Jonas,
// and the second expects to find exactly that map after its refused save. Run alone or first, the
// second would not find it.
class TestTranscriptEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    FakeAccount demo;
    FakeAccount ann;
    ManualClock clock;
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;

    // Looks the meeting up by its title and returns a copy, so changes to the result never reach
    // the list it came from. No match gives an empty optional.
    static std::optional<NativeSessionRecord> readout(const QList<NativeSessionRecord> &sessions)
    {
        for (const NativeSessionRecord &r : sessions) {
            if (r.title == QLatin1String("Search research readout"))
                return r;
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        // A failed check in this function makes Qt Test skip the test functions, so they can count
        // on a running backend and both accounts.
        QVERIFY(backend.start());
        backend.signIn(demo);
        QVERIFY(backend.signUp(ann, "ann@example.com").isValid());
        folders = std::make_unique<TempFolders>();
        // The folder must exist first because the settings path comes from it. Members are
        // destroyed in reverse order, so the settings go before their folder.
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
    }

    void namesAreSavedAndComeBack()
    {
        std::unique_ptr<NativeSessionStore> owned(
            NativeSessionStore::forApplication(clock, *defaults, folders->path("ListCache")));
        NativeSessionStore &store = *owned;
        store.setAccount(&demo);
        waitTask(store.reload(demo.accessToken, true));
        const auto first = readout(store.sessions());
        QVERIFY2(first, "the demo account has no transcript demo");
        QCOMPARE(first->speakerNames.value_or(Names()), (Names{{"Speaker 2", "Maya"}}));
        QVERIFY(!first->transcriptSegments.first().words.isEmpty());

        SessionPlaybackCoordinator playback;
        TranscriptCardModel::Dependencies deps;
        // Looks in the store on each call. A record copied here would still say Maya after the
        // save.
        deps.record = [&store] { return readout(store.sessions()); };
        deps.playback = &playback;
        deps.account = &demo;
        deps.sessions = &store;
        TranscriptCardModel card(deps);
        QCOMPARE(card.allRows().at(1).name, QStringLiteral("Maya"));
        QVERIFY(card.canNameSpeakers());
        card.openSpeakerNames();
        TranscriptSpeakerNamesSheetModel *sheet = card.namesSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->items().size(), 3);
        // The draft starts as Speaker 2 = Maya. The padded name is saved trimmed and the empty one
        // drops its entry, leaving only Speaker 1 = Jonas, so row 1 shows its plain label again.
        sheet->setName("Speaker 1", "  Jonas ");
        sheet->setName("Speaker 2", "");
        waitTask(sheet->save());
        QVERIFY2(sheet->message().isEmpty() || !card.namesSheet(), qPrintable(sheet->message()));
        QVERIFY(!card.namesSheet());

        // The server keeps the map, the list reload brings it back on the record.
        const auto saved = readout(store.sessions());
        QCOMPARE(saved->speakerNames.value_or(Names()), (Names{{"Speaker 1", "Jonas"}}));
        QCOMPARE(card.allRows().at(0).name, QStringLiteral("Jonas"));
        QCOMPARE(card.allRows().at(1).name, QStringLiteral("Speaker 2"));
        // Asks the server directly, so a name changed only in the store's own list would not pass.
        const auto fresh = readout(waitTask(TovrinNativeCaptureAPI::loadSessions(demo.accessToken)));
        QCOMPARE(fresh->speakerNames.value_or(Names()), (Names{{"Speaker 1", "Jonas"}}));
    }

    void anotherAccountIsRefused()
    {
        auto record = readout(waitTask(TovrinNativeCaptureAPI::loadSessions(demo.accessToken)));
        QVERIFY(record);
        // Even a client that offers the sheet to the wrong person cannot save through it.
        record->ownerUserId = ann.userId();
        SessionPlaybackCoordinator playback;
        TranscriptCardModel::Dependencies deps;
        // Captures the altered copy by value, so the card keeps seeing ann as owner and offers the
        // sheet.
        deps.record = [record] { return record; };
        deps.playback = &playback;
        deps.account = &ann;
        TranscriptCardModel card(deps);
        QVERIFY(card.canNameSpeakers());
        card.openSpeakerNames();
        card.namesSheet()->setName("Speaker 1", "Mallory");
        waitTask(card.namesSheet()->save());
        QVERIFY(card.namesSheet());
        QCOMPARE(card.namesSheet()->message(), QStringLiteral("Session not found."));
        // Read back with the owner's token: Speaker 1 must still be Jonas, not Mallory.
        const auto unchanged = readout(waitTask(TovrinNativeCaptureAPI::loadSessions(demo.accessToken)));
        QCOMPARE(unchanged->speakerNames.value_or(Names()), (Names{{"Speaker 1", "Jonas"}}));
    }
};

QTEST_GUILESS_MAIN(TestTranscriptEndToEnd)
#include "tst_transcript_e2e.moc"
