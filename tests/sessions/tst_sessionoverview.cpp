// The overview and decisions tabs: which state shows, how the summary splits into takeaways and
// changes, speaker names on every text, the topic split, and the decisions tab's rows and owner.
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/insights/SessionDecisionsModel.h"
#include "sessions/insights/SessionOverviewModel.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"

#include <QTemporaryDir>
#include <QTest>

using namespace SessionOverview;

namespace {

// The default id is the one the model tests below open, so a record made without arguments is
// found by them.
NativeSessionRecord meeting(const QString &id = QStringLiteral("s1"))
{
    NativeSessionRecord record;
    record.id = id;
    record.title = QStringLiteral("Weekly sync");
    return record;
}

// Only "Speaker 1" has a name, which lets a test show that an unmapped "Speaker 2" is left as it
// stands.
const QMap<QString, QString> names{{QStringLiteral("Speaker 1"), QStringLiteral("Ann")}};

} // namespace

class TestSessionOverview : public QObject
{
    Q_OBJECT
private slots:
    // Each row with a record also gets one deadline in the test body, so the rows show what counts
    // as content besides deadlines. Layouts travel as int because the column is declared as int.
    void stateChoice_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("decisions");
        QTest::addColumn<bool>("sections");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("isError");
        QTest::newRow("no record") << false << false << "" << QStringList() << false << int(Layout::recap) << false;
        // A deadline alone does not end the waiting state: pending with no decisions still shows
        // the status.
        QTest::newRow("pending, only deadlines") << true << true << "" << QStringList() << false << int(Layout::status)
                                                 << false;
        // The row has sections as well, so it shows the error winning over both the pending flag
        // and content that could be laid out.
        QTest::newRow("error wins over pending") << true << true << "boom" << QStringList() << true
                                                 << int(Layout::status) << true;
        // One decision is enough to leave the status layout while the insights are still pending.
        QTest::newRow("pending with one decision") << true << true << "" << QStringList{"Ship"} << false
                                                   << int(Layout::recap) << false;
        // Differs from the row above only in having sections, which turns recap into sections.
        QTest::newRow("pending with a decision, sectioned")
            << true << true << "" << QStringList{"Ship"} << true << int(Layout::sections) << false;
        QTest::newRow("done, nothing pending") << true << false << "" << QStringList() << false << int(Layout::recap)
                                               << false;
    }
    void stateChoice()
    {
        QFETCH(bool, hasRecord);
        QFETCH(bool, pending);
        QFETCH(QString, error);
        QFETCH(QStringList, decisions);
        QFETCH(bool, sections);
        QFETCH(int, layout);
        QFETCH(bool, isError);
        // Stays empty for the "no record" row, so the layout function is also asked about a
        // missing record.
        std::optional<NativeSessionRecord> record;
        if (hasRecord) {
            record = meeting();
            record->deadlines = {QStringLiteral("Send it by Friday")};
            record->pendingLiveInsights = pending;
            record->insightError = error;
            record->decisions = decisions;
            // The sections object is default-constructed: its presence alone selects the sectioned
            // layout, whatever it holds.
            if (sections)
                record->overviewSections = NativeOverviewSections{};
        }
        QCOMPARE(int(SessionOverview::layout(record)), layout);
        // The `&&` stops before the dereference when there is no record, and the expected value is
        // then false.
        QCOMPARE(record && statusIsError(*record), isError);
    }

    void recapText_data()
    {
        QTest::addColumn<QString>("startHere");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start here") << "Speaker 1 opened" << "preview" << "Ann opened";
        // Only an empty `startHere` falls through to the preview. A single space counts as text
        // and is returned untrimmed.
        QTest::newRow("one space hides the preview") << " " << "preview" << " ";
        QTest::newRow("preview") << "" << "Speaker 1 previewed" << "Ann previewed";
        QTest::newRow("neither") << "" << "" << "No recap yet";
    }
    void recapText()
    {
        QFETCH(QString, startHere);
        QFETCH(QString, preview);
        NativeSessionRecord record = meeting();
        record.startHere = startHere;
        record.preview = preview;
        record.speakerNames = names;
        // `QTEST` compares with the named column of the current row, which is why "shown" is not
        // fetched above.
        QTEST(SessionOverview::recapText(record), "shown");
        QCOMPARE(SessionOverview::recapText(std::nullopt), "No recap yet");
    }

    // Changes keep their stored order, each line shows in exactly one place, an index outside the
    // summary is ignored, and speaker names reach every text.
    void takeawaysAndChanges()
    {
        NativeSessionRecord record = meeting();
        record.summary = {QStringLiteral("Budget: Speaker 1 cut it"), QStringLiteral("Speaker 2 keeps the plan"),
                          QStringLiteral("Launch: moved to May")};
        // The summary has indexes 0 to 2. Index 2 gives the "Launch" row first, 7 lies outside and
        // is dropped, and 0 gives the "Budget" row second. Index 1 is named by no change, so that
        // line is the one takeaway.
        record.summaryChanges = QList<NativeSummaryChange>{{2, QStringLiteral("Added")},
                                                           {7, QStringLiteral("Added")},
                                                           {0, QStringLiteral("New direction")}};
        record.speakerNames = names;
        const Split result = split(record);
        QCOMPARE(result.takeaways, QStringList{"Speaker 2 keeps the plan"});
        QCOMPARE(result.changes, (QList<ChangeRow>{{"Launch: moved to May", "Added"},
                                                   {"Budget: Ann cut it", "New direction"}}));
        // The label splits the text at its topic colon, so "Budget: Ann cut it" is read as
        // "Budget", then "Ann cut it", then the kind of change, joined by full stops. Without a
        // topic only the line and the kind remain.
        QCOMPARE(changeLabel(result.changes.at(1)), "Budget. Ann cut it. New direction");
        QCOMPARE(changeLabel({"no topic here", "Added"}), "no topic here. Added");

        QVERIFY(split(std::nullopt).takeaways.isEmpty());
        // With no changes set, every summary line is a takeaway, in its stored order.
        NativeSessionRecord plain = meeting();
        plain.summary = {QStringLiteral("one"), QStringLiteral("two")};
        QCOMPARE(split(plain).takeaways, (QStringList{"one", "two"}));
        QVERIFY(split(plain).changes.isEmpty());
    }

    void namedActionsAndDetails()
    {
        NativeSessionRecord record = meeting();
        record.speakerNames = names;
        NativeInsightAction action;
        action.title = QStringLiteral("Speaker 1 sends the deck");
        action.nextStep = QStringLiteral("Ask Speaker 1");
        action.owner = QStringLiteral("Speaker 1");
        action.evidence = QStringLiteral("Speaker 1 said so");
        // The priority holds a speaker label on purpose: it shows that names are replaced in
        // chosen fields and not across the whole action.
        action.priority = QStringLiteral("Speaker 1");
        record.actions = {action};
        const auto actions = namedActions(record);
        QVERIFY(actions);
        QCOMPARE(actions->first().title, "Ann sends the deck");
        QCOMPARE(actions->first().evidence, "Ann said so");
        QCOMPARE(actions->first().priority, "Speaker 1"); // not a text shown
        QCOMPARE(actionDetail(actions->first()), "Ask Ann");
        // A missing record gives no list at all, which callers can tell apart from a record with
        // an empty list.
        QVERIFY(!namedActions(std::nullopt));

        NativeInsightAction spaced;
        // The blank summary is picked over the filled `why`, so the choice tests for empty text
        // and not for blank text. An action with nothing set gives an empty detail.
        spaced.summary = QStringLiteral(" ");
        spaced.why = QStringLiteral("because");
        QCOMPARE(actionDetail(spaced), " ");
        QCOMPARE(actionDetail(NativeInsightAction{}), "");
    }

    // A line splits at its first colon when the trimmed topic has 1 to 60 characters and no full
    // stop, question mark or exclamation mark, and the change is not blank. Otherwise the topic is
    // empty and the change is the whole line, untouched.
    void topicSplit_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("change");
        const QString sixty(60, u'a');
        QTest::newRow("topic and change") << " Budget :\tcut by 10%  " << "Budget" << "cut by 10%";
        // Later colons belong to the change, so the time 10:30 survives.
        QTest::newRow("only the first colon") << "Time: 10:30 now" << "Time" << "10:30 now";
        QTest::newRow("sixty characters") << sixty + ": yes" << sixty << "yes";
        // One character more than the row above crosses the limit, and the full line comes back as
        // the change.
        QTest::newRow("sixty-one characters") << sixty + "a: yes" << "" << sixty + "a: yes";
        const QString accented = QStringLiteral("e\u0301").repeated(60); // 120 code units, 60 characters
        // Counting code units would see 120 here and refuse the topic; counting whole characters
        // sees 60 and accepts it.
        QTest::newRow("sixty combined letters count once each") << accented + ": yes" << accented << "yes";
        // The outer spaces stay, because trimming applies only to a line that does split.
        QTest::newRow("no colon") << "  nothing here " << "" << "  nothing here ";
        QTest::newRow("empty topic") << " : change" << "" << " : change";
        QTest::newRow("period") << "v1.2: out" << "" << "v1.2: out";
        QTest::newRow("question mark") << "Why?: because" << "" << "Why?: because";
        QTest::newRow("exclamation") << "Wow!: yes" << "" << "Wow!: yes";
        QTest::newRow("blank change") << "Topic:   " << "" << "Topic:   ";
        // Spaces and tabs around the change are trimmed, but a line break is not, so it stays at
        // the front of the change.
        QTest::newRow("line break kept") << "Topic:\nchange" << "Topic" << "\nchange";
    }
    void topicSplit()
    {
        QFETCH(QString, line);
        const Parts result = parts(line);
        QTEST(result.topic, "topic");
        QTEST(result.change, "change");
    }

    // Entries that are empty, or hold only spaces or a line break, are dropped. The others keep
    // their outer spaces, so the trimming serves the test for blankness and not the result.
    void resolvedBulletsKeepSpaces()
    {
        QCOMPARE(resolvedBullets({QStringLiteral("  a  "), QStringLiteral("   "), QStringLiteral("\n"),
                                  QStringLiteral(""), QStringLiteral("b")}),
                 (QStringList{"  a  ", "b"}));
    }

    // The model follows the store: a record found by id, its change redraws, none found is none.
    void modelsFollowTheStore()
    {
        // The folder, clock, defaults and account are declared before the store that is given
        // them, so they are destroyed after it.
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        FakeAccount account;
        account.signIn(QStringLiteral("user-1"), QStringLiteral("tok"), QStringLiteral("a@example.com"));
        NativeSessionStore store(clock, defaults, dir.filePath("ListCache"));
        store.setAccount(&account);
        QList<NativeSessionRecord> records;
        // The loader captures the list by reference, so assigning `records` changes what the next
        // reload brings in.
        store.services().loadSessions = [&records](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            co_return records;
        };

        NativeSessionRecord record = meeting();
        record.pendingLiveInsights = true;
        records = {record};
        waitTask(store.reload(QStringLiteral("tok"), true));
        // The model is built once and kept across the second reload. It is told nothing about the
        // new record, so the later checks show that it reads the store's current state.
        SessionOverviewModel overview(&store, QStringLiteral("s1"));
        QCOMPARE(overview.layoutKind(), SessionOverviewModel::Layout::Status);

        record.pendingLiveInsights = false;
        record.summary = {QStringLiteral("Decided")};
        // The list holds a copy, so a change to `record` reaches the loader only after this
        // assignment.
        records = {record};
        waitTask(store.reload(QStringLiteral("tok"), true));
        QCOMPARE(overview.layoutKind(), SessionOverviewModel::Layout::Recap);
        QCOMPARE(overview.takeaways(), QStringList{"Decided"});

        // No stored session has this id. The model must let go of the earlier record and fall back
        // to the text for an absent recap.
        overview.setSessionId(QStringLiteral("missing"));
        QVERIFY(!overview.hasRecord());
        QCOMPARE(overview.recapText(), "No recap yet");
    }

    // ---- Decisions tab

    void decisionRows()
    {
        // Blank rows are dropped, outer spaces stay and duplicates are kept: two equal "Ship"
        // decisions remain two rows.
        QCOMPARE(SessionDecisions::rows({QStringLiteral(" Ship it "), QStringLiteral("  "), QStringLiteral("Ship"),
                                         QStringLiteral("Ship")}),
                 (QStringList{" Ship it ", "Ship", "Ship"}));
    }

    // A stored owner settles the matter: "me" may complete even with both sharing marks set, while
    // another owner may not. Without an owner, either mark is enough to refuse, and only an
    // unmarked record passes.
    void canComplete_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("sharedWithMe");
        QTest::addColumn<QString>("shareStatus");
        QTest::addColumn<bool>("result");
        QTest::newRow("own, shared out") << "me" << true << "shared" << true;
        QTest::newRow("someone else's") << "other" << false << "" << false;
        QTest::newRow("no owner, shared with me") << "" << true << "" << false;
        QTest::newRow("no owner, share status") << "" << false << "pending" << false;
        QTest::newRow("no owner, private") << "" << false << "" << true;
    }
    void canComplete()
    {
        QFETCH(QString, owner);
        QFETCH(bool, sharedWithMe);
        QFETCH(QString, shareStatus);
        NativeSessionRecord record = meeting();
        record.ownerUserId = owner;
        record.sharedWithMe = sharedWithMe;
        record.shareStatus = shareStatus;
        QTEST(SessionDecisions::canComplete(record, QStringLiteral("me")), "result");
        // With no record there is nothing to complete, whatever the user id.
        QVERIFY(!SessionDecisions::canComplete(std::nullopt, QStringLiteral("me")));
    }

    // Speaker names reach decisions and questions but not the deadline texts; with no record the
    // checklist gets no session id, so nothing can be saved under a session that does not exist.
    void decisionsModel()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        FakeAccount account;
        account.signIn(QStringLiteral("me"), QStringLiteral("tok"), QStringLiteral("a@example.com"));
        NativeSessionStore store(clock, defaults, dir.filePath("ListCache"));
        store.setAccount(&account);
        NativeSessionRecord record = meeting();
        record.ownerUserId = QStringLiteral("me");
        record.occurredAt = QStringLiteral("2025-03-03T10:00:00Z");
        record.speakerNames = names;
        // The second decision is blank and must not become a row, so one decision is expected
        // below.
        record.decisions = {QStringLiteral("Speaker 1 owns it"), QStringLiteral(" ")};
        record.unresolvedQuestions = {QStringLiteral("Does Speaker 1 agree?")};
        record.deadlines = {QStringLiteral("Speaker 1 sends it Friday")};
        // This loader captures the record by value, so its fields have to be set before this line.
        store.services().loadSessions = [record](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            co_return QList<NativeSessionRecord>{record};
        };
        waitTask(store.reload(QStringLiteral("tok"), true));

        // The account's user id equals the record's owner, which is what makes `canComplete` true
        // below.
        SessionDecisionsModel model(&store, &account, QStringLiteral("s1"));
        QCOMPARE(model.decisions(), QStringList{"Ann owns it"});
        QCOMPARE(model.questions(), QStringList{"Does Ann agree?"});
        // The deadline keeps "Speaker 1" although the record maps that label to "Ann".
        QCOMPARE(model.deadlineRows(), QStringList{"Speaker 1 sends it Friday"});
        QCOMPARE(model.checklistSessionId(), "s1");
        QCOMPARE(model.sessionDate(), "2025-03-03T10:00:00Z");
        QVERIFY(model.canComplete());

        model.setSessionId(QStringLiteral("gone"));
        QVERIFY(model.decisions().isEmpty());
        QCOMPARE(model.checklistSessionId(), "");
        // Unlike the other values, the title does not go empty without a record but falls back to
        // a fixed text.
        QCOMPARE(model.sessionTitle(), "Session deadline");
        QVERIFY(model.deadlineRows().isEmpty());
        QVERIFY(!model.canComplete());
    }
};

// The models are exercised without any view, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSessionOverview)
#include "tst_sessionoverview.moc"
