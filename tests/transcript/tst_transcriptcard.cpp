// The transcript card's state machine: search, filter and their texts, follow mode during
// playback, the return button's direction from laid-out rows, jumps to a time, quoted texts,
// and saving speaker names through the sheet.
#include "FakeAccount.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptCardModel.h"

#include <QSignalSpy>
#include <QTest>

using Names = QMap<QString, QString>;
using Dir = TranscriptReturnDirection;

namespace {

NativeTranscriptSegment seg(const QString &speaker, double start, double end, const QString &text)
{
    NativeTranscriptSegment s;
    s.speaker = speaker;
    s.start = start;
    s.end = end;
    s.text = text;
    return s;
}

// Four rows of ten seconds: 0 Speaker 1, 10 Speaker 2, 20 Speaker 1, 30 Speaker 2.
NativeSessionRecord meeting()
{
    NativeSessionRecord r;
    r.id = "s1";
    r.ownerUserId = "me";
    r.transcriptSegments = {seg("Speaker 1", 0, 10, "Welcome to the budget review"),
                            seg("Section 1, Speaker 2", 10, 20, "The plan is ready"),
                            seg("Speaker 1", 20, 30, "Then we ship"), seg("Speaker 2", 30, 40, "Budget is fine")};
    return r;
}

QVariantMap frame(const QString &id, double top, double bottom)
{
    return {{"id", id}, {"top", top}, {"bottom", bottom}};
}

} // namespace

class TestTranscriptCard : public QObject
{
    Q_OBJECT

    std::optional<NativeSessionRecord> record;
    SessionPlaybackCoordinator *playback = nullptr;
    FakeAccount account;
    std::unique_ptr<TranscriptCardModel> card;
    std::unique_ptr<SessionPlaybackCoordinator> ownPlayback;
    QList<std::pair<Names, QString>> sent;
    std::optional<QString> refuse;

    void make(bool offThread = false)
    {
        ownPlayback = std::make_unique<SessionPlaybackCoordinator>();
        playback = ownPlayback.get();
        TranscriptCardModel::Dependencies deps;
        deps.record = [this] { return record; };
        deps.playback = playback;
        deps.account = &account;
        deps.saveSpeakerNames = [this](NativeSessionRecord saved, Names names) -> QCoro::Task<Names> {
            sent.append({names, saved.id}); // the account's token is the client's to add
            if (refuse)
                throw NativeCaptureError::server(*refuse);
            Names kept = names; // what the server answers
            co_return kept;
        };
        deps.buildOffThread = offThread;
        card = std::make_unique<TranscriptCardModel>(std::move(deps));
        card->setViewportHeight(400);
    }
    QString rowId(int i) const { return card->allRows().at(i).id; }

private slots:
    void init()
    {
        record = meeting();
        account.signIn("me", "token-me", "me@example.com");
        sent.clear();
        refuse.reset();
        make();
    }

    void searchFilterAndTheirTexts()
    {
        QCOMPARE(card->visibleRows().size(), 4);
        QCOMPARE(card->emptyText(), QString());
        QCOMPARE(card->matchCountText(), QString());
        QCOMPARE(card->speakerFilterNames(), (QStringList{"Speaker 1", "Speaker 2"}));
        card->setSearchText("budget");
        QCOMPARE(card->matchCountText(), QStringLiteral("2 matches"));
        card->setSearchText("plan ready");
        QCOMPARE(card->matchCountText(), QStringLiteral("1 match"));
        card->setSearchText("  zebra ");
        QCOMPARE(card->matchCountText(), QStringLiteral("No matches"));
        QCOMPARE(card->emptyText(), QStringLiteral("No transcript matches \"zebra\"."));
        card->clearSearch();
        card->setSelectedSpeaker("Nobody");
        QCOMPARE(card->emptyText(), QStringLiteral("No transcript matches \"\"."));
        card->setSelectedSpeaker("Speaker 2");
        QCOMPARE(card->visibleRows().size(), 2);
        QCOMPARE(card->rowsModel()->rowCount(), 2);

        // Names sort by plain character codes; one name offers no filter; no rows: the empty text.
        record->speakerNames = Names{{"Speaker 1", "ann"}, {"Speaker 2", "Zed"}};
        card->refresh();
        QCOMPARE(card->speakerFilterNames(), (QStringList{"Zed", "ann"}));
        record->transcriptSegments = {seg("Speaker 1", 0, 1, "alone")};
        card->refresh();
        QCOMPARE(card->speakerFilterNames(), QStringList());
        record.reset();
        card->refresh();
        QVERIFY(!card->hasRows());
        QCOMPARE(card->emptyText(), QStringLiteral("No transcript has been saved for this session yet."));
    }

    // Built off the main thread, the rows land on a later turn: meanwhile nothing is listed and
    // no empty sentence shows; a jump asked for before they land is revealed when they do; a
    // change during a build leaves only the later build's rows; the same rows again change no
    // listed row; a quoted text is searched once they land.
    void rowsBuiltOffThread()
    {
        make(true);
        QVERIFY(card->isBuilding());
        QVERIFY(!card->hasRows());
        QCOMPARE(card->emptyText(), QString());
        QCOMPARE(card->rowsModel()->rowCount(), 0);
        QSignalSpy scrolls(card.get(), &TranscriptCardModel::scrollRequested);
        card->setJump(TranscriptJump::make("s1", 21));
        QVERIFY(card->foundRowId().isEmpty());
        QTRY_VERIFY(!card->isBuilding());
        QCOMPARE(card->rowsModel()->rowCount(), 4);
        QCOMPARE(card->foundRowId(), rowId(2));
        QTRY_COMPARE(scrolls.size(), 1);
        QCOMPARE(scrolls.first().at(1).toString(), rowId(2));

        QSignalSpy resets(card->rowsModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removals(card->rowsModel(), &QAbstractItemModel::rowsRemoved);
        record->transcriptSegments.removeLast();
        card->refresh();
        record->transcriptSegments.removeLast();
        card->refresh();
        QVERIFY(card->isBuilding());
        QCOMPARE(card->allRows().size(), 4); // the shown rows stay until the new ones land
        QTRY_VERIFY(!card->isBuilding());
        QCOMPARE(card->allRows().size(), 2);
        QCOMPARE(resets.size(), 0);
        QVERIFY(removals.size() >= 1);

        QSignalSpy changes(card->rowsModel(), &QAbstractItemModel::dataChanged);
        card->refresh();
        QTRY_VERIFY(!card->isBuilding());
        QCOMPARE(card->allRows().size(), 2);
        QCOMPARE(changes.size(), 0);

        record.reset();
        card->refresh();
        QTRY_VERIFY(!card->isBuilding());
        QCOMPARE(card->emptyText(), QStringLiteral("No transcript has been saved for this session yet."));

        // A quoted text given before the rows land is searched and its first match brought up.
        record = meeting();
        make(true);
        QSignalSpy quoted(card.get(), &TranscriptCardModel::scrollRequested);
        card->setSourceQuery(QStringLiteral("plan"));
        QCOMPARE(quoted.size(), 0);
        QTRY_VERIFY(!card->isBuilding());
        QCOMPARE(card->matchCountText(), QStringLiteral("1 match"));
        QCOMPARE(quoted.size(), 1);
        QCOMPARE(quoted.first().at(1).toString(), rowId(1));
    }

    void returnDirections_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<double>("height");
        QTest::addColumn<QVariantList>("frames");
        QTest::addColumn<bool>("overlayShown");
        QTest::addColumn<int>("direction"); // -1 none, 0 up, 1 down
        // Visible rows a, b, c, d in order; "x" is filtered out.
        const QVariantList inView{frame("b", 100, 200)};
        QTest::newRow("no active row") << "" << 400.0 << inView << false << -1;
        QTest::newRow("filtered out") << "x" << 400.0 << inView << false << 1;
        QTest::newRow("no height, hidden") << "b" << 0.0 << inView << false << -1;
        QTest::newRow("no height, shown") << "b" << 0.0 << inView << true << 0;
        QTest::newRow("own bottom at the margin") << "b" << 400.0 << QVariantList{frame("b", -50, 28)} << false << 0;
        QTest::newRow("own top at the margin") << "b" << 400.0 << QVariantList{frame("b", 372, 450)} << false << 1;
        QTest::newRow("own frame in view") << "b" << 400.0 << QVariantList{frame("b", 29, 371)} << false << -1;
        QTest::newRow("before the laid out") << "a" << 400.0 << QVariantList{frame("c", 100, 200)} << false << 0;
        QTest::newRow("after the laid out") << "d" << 400.0 << QVariantList{frame("b", 100, 200)} << false << 1;
        QTest::newRow("between") << "c" << 400.0 << QVariantList{frame("b", 50, 100), frame("d", 200, 300)} << false << -1;
        QTest::newRow("only outside the band") << "d" << 400.0 << QVariantList{frame("b", -100, 20)} << true << 0;
        QTest::newRow("frames of gone rows") << "d" << 400.0 << QVariantList{frame("x", 100, 200)} << false << -1;
    }
    void returnDirections()
    {
        QFETCH(QString, active);
        QFETCH(double, height);
        QFETCH(QVariantList, frames);
        QFETCH(bool, overlayShown);
        QFETCH(int, direction);
        TranscriptCardModel::Frames f;
        for (const QVariant &v : frames) {
            const QVariantMap m = v.toMap();
            f.insert(m["id"].toString(), {m["top"].toDouble(), m["bottom"].toDouble()});
        }
        const QStringList order{"a", "b", "c", "d"};
        const auto got = TranscriptCardModel::returnDirection(
            active, [&](const QString &id) { return int(order.indexOf(id)); }, height, f, {overlayShown, Dir::up});
        QCOMPARE(got ? int(*got) : -1, direction);
    }

    void followModeDuringPlayback()
    {
        QSignalSpy scrolls(card.get(), &TranscriptCardModel::scrollRequested);
        QVERIFY(card->autoFollow());
        playback->setCurrentTime(12);
        playback->setPlaying(true);
        QCOMPARE(card->activeRow()->id, rowId(1));
        QVERIFY(!scrolls.isEmpty());
        QCOMPARE(scrolls.last().at(1).toString(), rowId(1)); // starting to play centres the current row

        // Follow mode keeps the button away; a drag turns it off and the button shows the way.
        card->setRowFrames({frame(rowId(0), 0, 100), frame(rowId(1), 380, 480)});
        QVERIFY(!card->followOverlay().isVisible);
        card->userDragged();
        QVERIFY(!card->autoFollow());
        QCOMPARE(card->followOverlay(), (TranscriptFollowOverlayState{true, Dir::down}));
        card->setRowFrames({frame(rowId(1), -80, 20), frame(rowId(2), 20, 200)});
        QCOMPARE(card->followOverlay(), (TranscriptFollowOverlayState{true, Dir::up}));
        card->setRowFrames({frame(rowId(1), 100, 200)});
        QVERIFY(!card->followOverlay().isVisible);

        // A search hides the playing row: the button points down; returning clears it all.
        card->setSelectedSpeaker("Speaker 1");
        QCOMPARE(card->followOverlay(), (TranscriptFollowOverlayState{true, Dir::down}));
        card->setSearchText("ship");
        scrolls.clear();
        card->requestReturn();
        QVERIFY(card->searchText().isEmpty());
        QVERIFY(card->selectedSpeaker().isEmpty());
        QVERIFY(card->autoFollow());
        QVERIFY(!card->followOverlay().isVisible);
        QTRY_COMPARE(scrolls.size(), 2); // next turn, then once more 50 ms later
        QCOMPARE(scrolls.at(0).at(1).toString(), rowId(1));
        QCOMPARE(scrolls.at(1).at(1).toString(), rowId(1));

        // Stopping hides the button at once; leaving the tab too.
        card->userDragged();
        card->setRowFrames({frame(rowId(1), 390, 480)});
        QVERIFY(card->followOverlay().isVisible);
        playback->stop();
        QVERIFY(!card->followOverlay().isVisible);
        playback->setPlaying(true);
        playback->setCurrentTime(12);
        card->userDragged();
        QVERIFY(card->followOverlay().isVisible);
        card->disappeared();
        QVERIFY(!card->followOverlay().isVisible);
    }

    void pausedDragsChangeNothing()
    {
        playback->setCurrentTime(12);
        card->setRowFrames({frame(rowId(1), 390, 480)});
        card->userDragged();
        QVERIFY(card->autoFollow());
        QVERIFY(!card->followOverlay().isVisible);
        // A search turns follow off, emptying it while playing turns it on again.
        card->setSearchText("plan");
        QVERIFY(!card->autoFollow());
        playback->setPlaying(true);
        QVERIFY(!card->autoFollow()); // a search is set
        card->clearSearch();
        QVERIFY(card->autoFollow());
        // No current row (paused past the end): a return changes nothing.
        playback->stop();
        playback->setCurrentTime(45);
        card->setSearchText("plan");
        card->requestReturn();
        QCOMPARE(card->searchText(), QStringLiteral("plan"));
    }

    void jumps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("row");
        QTest::newRow("within half a second before") << 12.0 << 1;
        QTest::newRow("next starts within half a second") << 12.25 << 2;
        QTest::newRow("before the first") << -5.0 << 0;
        QTest::newRow("after the last") << 500.0 << 3;
    }
    void jumps()
    {
        QFETCH(double, seconds);
        QFETCH(int, row);
        record->transcriptSegments = {seg("Speaker 1", 0, 11, "a"), seg("Speaker 1", 11.5, 12.5, "b"),
                                      seg("Speaker 2", 12.75, 20, "c"), seg("Speaker 2", 30, 40, "d")};
        card->refresh();
        card->setSearchText("b");
        card->setSelectedSpeaker("Speaker 1");
        QSignalSpy scrolls(card.get(), &TranscriptCardModel::scrollRequested);
        card->setJump(TranscriptJump::make("s1", seconds));
        QCOMPARE(card->foundRowId(), rowId(row)); // at once
        QVERIFY(card->searchText().isEmpty());
        QVERIFY(card->selectedSpeaker().isEmpty());
        QVERIFY(!card->autoFollow());
        QVERIFY(scrolls.wait());                  // the scroll comes a little later
        QCOMPARE(scrolls.last().at(1).toString(), rowId(row));
        QCOMPARE(scrolls.last().at(0).toInt(), row);
    }

    void jumpsAndQuotes()
    {
        // Each jump is new, even to the same second; a quote given twice starts nothing.
        QSignalSpy found(card.get(), &TranscriptCardModel::foundRowIdChanged);
        card->setJump(TranscriptJump::make("s1", 31));
        card->setSearchText("plan");
        card->setJump(TranscriptJump::make("s1", 31));
        QVERIFY(card->searchText().isEmpty());
        card->setSourceQuery(QStringLiteral("the plan "));
        QCOMPARE(card->searchText(), QStringLiteral("the plan "));
        QVERIFY(!card->autoFollow());
        card->clearSearch();
        card->setSourceQuery(QStringLiteral("the plan "));
        QVERIFY(card->searchText().isEmpty());

        // No rows: a jump finds nothing and scrolls nowhere.
        record.reset();
        make();
        QSignalSpy scrolls(card.get(), &TranscriptCardModel::scrollRequested);
        card->setJump(TranscriptJump::make("s1", 3));
        QVERIFY(card->foundRowId().isEmpty());
        QVERIFY(!scrolls.wait(300));
        QVERIFY(!card->followOverlay().isVisible);
    }

    void namingSavesTheWholeMap()
    {
        record->speakerNames = Names{{"Speaker 1", "Ann"}, {"Speaker 9", "From another take"}};
        card->refresh();
        QVERIFY(card->canNameSpeakers());
        QCOMPARE(card->namingButtonTitle(), QStringLiteral("Edit speaker names"));
        card->openSpeakerNames();
        TranscriptSpeakerNamesSheetModel *sheet = card->namesSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->draft(), (Names{{"Speaker 1", "Ann"}}));
        QCOMPARE(sheet->setName("Speaker 1", ""), QString());
        QCOMPARE(sheet->setName("Speaker 2", QString(75, QLatin1Char('b')) ), QString(60, QLatin1Char('b')));
        sheet->setName("Speaker 2", "  Bo   Lee ");

        // A refusal keeps the sheet open with the server's sentence; nothing changes.
        refuse = "Only the owner can name speakers.";
        waitTask(sheet->save());
        QCOMPARE(sheet->message(), QStringLiteral("Only the owner can name speakers."));
        QVERIFY(!sheet->isSaving());
        QCOMPARE(card->namesSheet(), sheet);
        QCOMPARE(card->allRows().at(1).name, QStringLiteral("Speaker 2"));

        refuse.reset();
        QSignalSpy closed(card.get(), &TranscriptCardModel::namesSheetChanged);
        waitTask(sheet->save());
        // Speaker 1 was erased, Speaker 9 was not listed and stays.
        QCOMPARE(sent.last().first, (Names{{"Speaker 2", "Bo Lee"}, {"Speaker 9", "From another take"}}));
        QCOMPARE(sent.last().second, record->id);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!card->namesSheet());
        QCOMPARE(card->allRows().at(0).name, QStringLiteral("Speaker 1"));
        QCOMPARE(card->allRows().at(1).name, QStringLiteral("Bo Lee"));
        QCOMPARE(card->namesInForce(), sent.last().first);

        // Another owner, or nobody to name, offers nothing.
        record->ownerUserId = "ann";
        card->refresh();
        QVERIFY(!card->canNameSpeakers());
        record->ownerUserId = "me";
        record->transcriptSegments = {seg("Host", 0, 1, "a")};
        card->refresh();
        QVERIFY(!card->canNameSpeakers());
    }
};

QTEST_GUILESS_MAIN(TestTranscriptCard)
#include "tst_transcriptcard.moc"
