// A session row's own rules: its second line, its glyph, its pill (a capture still being
// created before any status) and what makes two rows the same row.
#include "backend/stores/SessionRowData.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using Status = SessionRowData::Status;
using Tone = SessionRowData::PillTone;

namespace {

// The purpose stays unset for a meeting and is set only for a lecture, so the tests built on this
// record also cover a session whose purpose was not recorded. Id, time and owner are fixed: two
// records made here differ only in what a test changes afterwards.
NativeSessionRecord record(bool lecture = false)
{
    NativeSessionRecord r;
    r.id = u"s1"_s;
    r.updatedAt = u"2026-03-04T09:00:00Z"_s;
    r.ownerUserId = u"me"_s;
    // Setting Meeting in the other case would hide whether an absent purpose counts as a meeting,
    // which equality() checks separately.
    if (lecture)
        r.capturePurpose = NativeCapturePurpose::Lecture;
    return r;
}

// The defaults, a ready summary that is not shared, give a row without a pill, so a pill seen in a
// test comes from what that test changed. Duration and time are left empty, and a test that reads
// the second line fills them itself.
SessionRowData row(std::optional<NativeSessionRecord> r, Status status = Status::SummaryReady, bool shared = false)
{
    SessionRowData d;
    d.id = u"s1"_s;
    d.title = u"Standup"_s;
    d.status = status;
    d.isShared = shared;
    d.nativeSession = std::move(r);
    return d;
}

} // namespace

class TestSessionRowData : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts fix the rule for the second line: the kind comes first, then duration and
    // time, each trimmed and joined with " · ", and a part that is blank after trimming takes its
    // separator with it. For " 05:00 " and "\nYesterday" that gives "Meeting · 05:00 · Yesterday".
    void metaText_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<bool>("lecture");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("meta");
        QTest::newRow("meeting, both") << true << false << u"12 min"_s << u"9:30"_s << u"Meeting · 12 min · 9:30"_s;
        QTest::newRow("lecture, no duration") << true << true << u""_s << u"9:30"_s << u"Lecture · 9:30"_s;
        // Both parts hold characters but trim to nothing, so a plain isEmpty() test on the
        // untrimmed text would leave "Meeting" followed by dangling separators.
        QTest::newRow("white space only") << true << false << u"  \n"_s << u" \t "_s << u"Meeting"_s;
        QTest::newRow("lecture, nothing") << true << true << u""_s << u""_s << u"Lecture"_s;
        QTest::newRow("trimmed parts") << true << false << u" 05:00 "_s << u"\nYesterday"_s << u"Meeting · 05:00 · Yesterday"_s;
        QTest::newRow("no record counts as meeting") << false << false << u"05:00"_s << u""_s << u"Meeting · 05:00"_s;
    }
    void metaText()
    {
        QFETCH(bool, hasRecord);
        QFETCH(bool, lecture);
        QFETCH(QString, duration);
        QFETCH(QString, time);
        SessionRowData d = row(hasRecord ? std::optional(record(lecture)) : std::nullopt);
        d.duration = duration;
        d.time = time;
        QTEST(d.metaText(), "meta");
    }

    // The label is the title, a full stop, the kind, a comma and then the whole of metaText(). As
    // metaText() itself starts with the kind, "Meeting" is expected twice; removing the repeat in
    // one place changes what is read out here.
    void accessibilityLabelNamesTheKindTwice()
    {
        SessionRowData d = row(record());
        d.duration = u"12 min"_s;
        d.time = u"9:30"_s;
        QCOMPARE(d.accessibilityLabel(), u"Standup. Meeting, Meeting · 12 min · 9:30"_s);
    }

    // Sharing outranks the kind: a shared lecture shows "person.2" and not "book", and a shared
    // row without a record does the same. The kind decides only when the row is not shared, with a
    // missing record read as a meeting.
    void glyph_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<bool>("lecture");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("meeting") << true << false << false << u"display"_s;
        QTest::newRow("lecture") << true << true << false << u"book"_s;
        QTest::newRow("shared lecture") << true << true << true << u"person.2"_s;
        QTest::newRow("no record") << false << false << false << u"display"_s;
        QTest::newRow("no record, shared") << false << false << true << u"person.2"_s;
    }
    void glyph()
    {
        QFETCH(bool, hasRecord);
        QFETCH(bool, lecture);
        QFETCH(bool, shared);
        const SessionRowData d = row(hasRecord ? std::optional(record(lecture)) : std::nullopt, Status::SummaryReady, shared);
        // The glyph goes through glyphSymbol(), so one comparison covers both the choice of glyph
        // and its mapping to a symbol name.
        QTEST(SessionRowData::glyphSymbol(d.glyph()), "symbol");
    }

    // The rows fix an order of precedence. A capture id, pending or on the server, outranks the
    // status; within it a failure turns "Creating…" into "Not created". Without a capture the
    // status speaks, and sharing shows only where the status has no pill of its own: the shared
    // draft still reads "Draft".
    void pill_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        // Stands for "no pill" in the tone column. pill() tests for tone >= 0, so this value must
        // stay below every real tone.
        const int none = -1;
        QTest::newRow("placeholder before its status") << int(Status::SummaryReady) << false << u"c1"_s << u""_s << u""_s
                                                       << u"Creating…"_s << int(Tone::paleYellow);
        // The reason "No audio" does not reach the pill, whose text is the fixed "Not created".
        // The Draft status, which alone would give "Draft", is overruled as well.
        QTest::newRow("placeholder failed") << int(Status::Draft) << false << u"c1"_s << u""_s << u"No audio"_s
                                            << u"Not created"_s << int(Tone::paleRose);
        QTest::newRow("server capture only") << int(Status::Processing) << false << u""_s << u"job"_s << u""_s
                                             << u"Creating…"_s << int(Tone::paleYellow);
        QTest::newRow("server capture failed") << int(Status::Processing) << false << u""_s << u"job"_s << u"x"_s
                                               << u"Not created"_s << int(Tone::paleRose);
        QTest::newRow("draft") << int(Status::Draft) << true << u""_s << u""_s << u""_s << u"Draft"_s << int(Tone::softChip);
        QTest::newRow("needs retry") << int(Status::NeedsRetry) << false << u""_s << u""_s << u""_s << u"Needs retry"_s
                                     << int(Tone::paleRose);
        QTest::newRow("processing") << int(Status::Processing) << false << u""_s << u""_s << u""_s << u"Processing"_s
                                    << int(Tone::paleYellow);
        // The same status appears with and without sharing: "Shared" in the first case, no pill in
        // the second. Sharing is therefore the only thing that makes this pill.
        QTest::newRow("shared action items") << int(Status::ActionItems) << true << u""_s << u""_s << u""_s
                                             << u"Shared"_s << int(Tone::paleLavender);
        QTest::newRow("unshared action items") << int(Status::ActionItems) << false << u""_s << u""_s << u""_s << u""_s
                                               << none;
        QTest::newRow("unshared summary") << int(Status::SummaryReady) << false << u""_s << u""_s << u""_s << u""_s
                                          << none;
    }
    void pill()
    {
        QFETCH(int, status);
        QFETCH(bool, shared);
        QFETCH(QString, pending);
        QFETCH(QString, server);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        QFETCH(int, tone);
        NativeSessionRecord r = record();
        // An empty column leaves the field as record() made it, so the row stands for a capture id
        // that is absent rather than one that is present but empty.
        if (!pending.isEmpty())
            r.pendingCaptureId = pending;
        if (!server.isEmpty())
            r.serverCaptureId = server;
        if (!failure.isEmpty())
            r.captureFailure = failure;
        const auto pill = row(r, Status(status), shared).pill();
        // Presence is compared first. With no pill expected and none returned the test ends here,
        // so the text and tone columns of such a row are not looked at.
        QCOMPARE(pill.has_value(), tone >= 0);
        if (pill) {
            QCOMPARE(pill->text, text);
            QCOMPARE(int(pill->tone), tone);
        }
    }

    // Without a record there is no capture id or failure to read, so pill() has to fall through to
    // the status without touching the record.
    void aRowWithoutRecordTakesItsPillFromTheStatus()
    {
        QCOMPARE(row(std::nullopt, Status::Processing).pill()->text, u"Processing"_s);
        QVERIFY(!row(std::nullopt, Status::SummaryReady).pill());
    }

    // Two rows are equal when what they show and the session's identity, owner and revision agree.
    // A field the row does not compare may change without the list seeing a change, so such
    // content needs a new updatedAt to be noticed.
    void equality()
    {
        const SessionRowData base = row(record());
        // Outside the compared fields: the same row, and the same hash.
        SessionRowData transcript = base;
        transcript.nativeSession->transcript = u"Something new"_s;
        transcript.nativeSession->summary = {u"A summary"_s};
        QCOMPARE(transcript, base);
        // Equal rows must hash alike, or a QSet would keep both. A field added to the hash but not
        // to the comparison breaks this line.
        QCOMPARE(qHash(transcript), qHash(base));
        SessionRowData meetingPurpose = base;
        meetingPurpose.nativeSession->capturePurpose = NativeCapturePurpose::Meeting; // absent and meeting alike
        QCOMPARE(meetingPurpose, base);

        // Each change is made on a fresh copy of base, so differences do not add up and every
        // field is tested alone. A failing QVERIFY2 returns from this lambda, not from the test,
        // so the later changes are still tried; the text names the one that failed.
        const auto differs = [&](const std::function<void(SessionRowData &)> &change, const char *what) {
            SessionRowData other = base;
            change(other);
            QVERIFY2(!(other == base), what);
        };
        differs([](SessionRowData &d) { d.nativeSession->updatedAt = u"2026-03-04T10:00:00Z"_s; }, "updatedAt");
        differs([](SessionRowData &d) { d.nativeSession->pendingCaptureId = u"c1"_s; }, "pendingCaptureId");
        differs([](SessionRowData &d) { d.nativeSession->capturePurpose = NativeCapturePurpose::Lecture; }, "lecture");
        differs([](SessionRowData &d) { d.nativeSession->ownerUserId = u"you"_s; }, "owner");
        // A row that loses its record differs from one that has it, even though id, title and
        // status stay the same.
        differs([](SessionRowData &d) { d.nativeSession.reset(); }, "record dropped");
        differs([](SessionRowData &d) { d.title = u"Other"_s; }, "title");
        differs([](SessionRowData &d) { d.time = u"9:30"_s; }, "time");
        differs([](SessionRowData &d) { d.status = Status::Draft; }, "status");
        differs([](SessionRowData &d) { d.isShared = true; }, "shared");

        // The two rows differ in transcript and summary only, so the set must fold them into one;
        // this needs the hash and the comparison to agree.
        QSet<SessionRowData> set{base, transcript};
        QCOMPARE(set.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionRowData)
#include "tst_sessionrowdata.moc"
