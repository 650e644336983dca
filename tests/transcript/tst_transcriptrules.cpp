// The transcript's pure rules as tables: rows from segments and plain text, display names,
// tints, the current row, clock texts, search folding, tokens, matches and marks, the speakers
// offered for naming and the save merge; the playback coordinator and its copies' clean-up.
#include "support/TempFolders.h"

#include "backend/sessions/SessionAudioPlaybackAPI.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptRows.h"
#include "transcript/TranscriptSearch.h"
#include "transcript/TranscriptSpeakerNames.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace TranscriptRules;
using Names = QMap<QString, QString>;

namespace {

// Checks free functions by handing them small hand-built values and comparing whole results, so a
// changed rule fails with the input that broke it. The helpers below build segments, records and
// rows; the record helper feeds both the row builder and the speaker naming tests, while search
// and current-row tests fill rows directly. Cases that differ only in data sit in a slot ending in
// _data, which Qt Test runs before the slot of the same name. Only the last two tests touch state:
// one drives a playback object and counts its signals, the other works on real files in a
// temporary folder.
NativeTranscriptSegment seg(const QString &speaker, double start, double end, const QString &text,
                            QList<NativeTranscriptWord> words = {})
{
    NativeTranscriptSegment s;
    s.speaker = speaker;
    s.start = start;
    s.end = end;
    s.text = text;
    s.words = std::move(words);
    return s;
}

// The owner is fixed to "me", which the naming permission test relies on when it passes the same
// id as the profile. Either source of rows can be left out: segments, plain text or both.
NativeSessionRecord recordWith(QList<NativeTranscriptSegment> segments, QString plain = {})
{
    NativeSessionRecord r;
    r.id = "s1";
    r.ownerUserId = "me";
    r.transcriptSegments = std::move(segments);
    r.transcript = std::move(plain);
    return r;
}

// Without an id the start time becomes one, so rows in one list need different starts to stay
// distinct. The end is taken as given; the 0.4 s minimum that rows() applies is not added here.
TranscriptRow timedRow(double start, double end, QString id = {})
{
    TranscriptRow r;
    r.id = id.isEmpty() ? QString::number(start) : id;
    r.start = start;
    r.end = end;
    return r;
}

// Opening for writing creates the file or empties an existing one, and the QFile destructor closes
// it. The result is false when the parent folder does not exist, so callers create folders first
// and verify the result.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// The marked texts, in order, "*" before a current word.
QStringList marked(const QString &text, const QList<TranscriptMark> &marks)
{
    QStringList out;
    // The + binds tighter than <<, so the star and the cut text form one list entry for each mark.
    for (const TranscriptMark &m : marks)
        out << (m.kind == TranscriptMark::Kind::CurrentWord ? "*" : "") + text.mid(m.start, m.length);
    return out;
}

} // namespace

// Qt Test finds the private slots through the meta-object, so a test must be declared in that
// section to run. No slot leaves anything behind for another, hence no init or cleanup.
class TestTranscriptRules : public QObject
{
    Q_OBJECT

private slots:
    // ---- Rows -------------------------------------------------------------------------------

    void segmentRows()
    {
        const auto record = recordWith({seg("Section 1, Speaker 1", 0, 0, ""), seg("Speaker 1", 12.5, 12.8, "hi"),
                                        seg("Host", 20, 30, "yes"), seg("speaker_2", 31, 40, "b"),
                                        seg("Guest", 41, 42, "c")},
                                       "Plain: ignored");
        // The record also carries plain text, yet all five rows come from the segments: plain
        // lines count only when there are no segments.
        const QList<TranscriptRow> r = rows(record, {});
        QCOMPARE(r.size(), 5);
        // The id joins the position and the start written by decimalText, so a start of 0 reads
        // "0.0". Keeping the position in it separates two segments that start at the same time.
        QCOMPARE(r[0].id, QStringLiteral("segment-0-0.0"));
        QCOMPARE(r[1].id, QStringLiteral("segment-1-12.5"));
        QCOMPARE(r[0].end, 0.4);          // an end not after the start
        QCOMPARE(r[1].end, 12.5 + 0.4);   // only 0.3 after it
        QCOMPARE(r[2].end, 30.0);
        QCOMPARE(r[0].text, QString());   // empty texts still make rows
        // One name, one number: the section prefix does not make another speaker.
        QCOMPARE(r[0].name, QStringLiteral("Speaker 1"));
        QCOMPARE(r[1].badge, QStringLiteral("S1"));
        // Numbers are given out at the first appearance of a shown name. "Host" is the second new
        // name and gets S2, although its label holds no number.
        QCOMPARE(r[2].badge, QStringLiteral("S2"));
        QCOMPARE(r[3].name, QStringLiteral("Speaker 2"));
        // The badge is not the number in the label: Speaker 2 is the third new name after Speaker
        // 1 and Host, so it shows S3.
        QCOMPARE(r[3].badge, QStringLiteral("S3"));
        QCOMPARE(r[4].badge, QStringLiteral("S4"));
        QCOMPARE(tintIndex(r[4].speakerNumber), 0); // the fourth tint is the first again
    }

    void plainRows()
    {
        // The blank second line makes no row and takes no number, so Guest is "plain-1" rather
        // than "plain-2". The padding around its label and text is trimmed.
        const auto record = recordWith({}, "Host: Hi\n\n  Guest:  Yo \nno colon here\n");
        const QList<TranscriptRow> r = rows(record, {});
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].id, QStringLiteral("plain-0"));
        QCOMPARE(r[0].name, QStringLiteral("Host"));
        QCOMPARE(r[0].text, QStringLiteral("Hi"));
        QCOMPARE(r[1].id, QStringLiteral("plain-1"));
        QCOMPARE(r[1].name, QStringLiteral("Guest"));
        QCOMPARE(r[1].text, QStringLiteral("Yo"));
        QCOMPARE(r[1].badge, QStringLiteral("S2"));
        // A line without a colon keeps its whole text under the fallback name, and that name
        // counts as a speaker of its own, here the third.
        QCOMPARE(r[2].name, QStringLiteral("Speaker"));
        QCOMPARE(r[2].text, QStringLiteral("no colon here"));
        QCOMPARE(r[2].badge, QStringLiteral("S3"));
        // Plain text has no times, so both stay zero. Such rows must not be looked up by time, or
        // the first would seem to start with the audio.
        QCOMPARE(r[2].start, 0.0);
        QCOMPARE(r[2].end, 0.0);

        QVERIFY(rows(recordWith({}, " \n\t\n"), {}).isEmpty());
        QVERIFY(rows(std::nullopt, {}).isEmpty());
        QVERIFY(rows(recordWith({}, {}), {}).isEmpty());
    }

    void labelSplits_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Host: hello" << "Host" << "hello";
        // A label needs text after its colon. Otherwise the whole line, colon included, stays as
        // the text under the fallback name.
        QTest::newRow("nothing after") << "Host:" << "Speaker" << "Host:";
        QTest::newRow("nothing before") << ":hello" << "Speaker" << ":hello";
        // The split is at the first colon only; the second one stays in the text.
        QTest::newRow("double colon") << "a::b" << "a" << ":b";
        // Any text before the colon counts as a label, even digits, so a line opening with a clock
        // time is cut at "12".
        QTest::newRow("clock") << "12:30 start" << "12" << "30 start";
    }
    void labelSplits()
    {
        QFETCH(QString, line);
        QFETCH(QString, label);
        QFETCH(QString, text);
        // The expected label is used as the key of a saved name. Had the line been split
        // elsewhere, the lookup would miss and the row would show its own label instead of "N".
        const QList<TranscriptRow> r = rows(recordWith({}, line), {{label, "N"}});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].name, QStringLiteral("N")); // the label found the name saved for it
        QCOMPARE(r[0].text, text);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("label");
        // Qt Test checks that each cell has the type of its column, so rows without saved names
        // pass an empty Names() rather than a bare pair of braces.
        QTest::addColumn<Names>("names");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << Names() << "Speaker";
        QTest::newRow("blanks") << "  " << Names() << "Speaker";
        QTest::newRow("underscore") << "speaker_7" << Names() << "Speaker 7";
        // The digits are carried over as text, not parsed as a number, so the leading zero
        // survives while the word itself is recased.
        QTest::newRow("zeros kept") << "SPEAKER 07" << Names() << "Speaker 07";
        QTest::newRow("joined") << "SPEAKER1" << Names() << "Speaker 1";
        QTest::newRow("bare") << "Speaker" << Names() << "Speaker";
        QTest::newRow("other word") << "Transcript" << Names() << "Transcript";
        QTest::newRow("runs") << "Host  Two" << Names() << "Host Two";
        QTest::newRow("section") << "Section 2, Speaker 3" << Names() << "Speaker 3";
        // A name saved for the bare label serves that speaker in any section: "Section 4, Speaker
        // 1" is not a key, so "Speaker 1" is tried and its value trimmed to "Lead".
        QTest::newRow("base name") << "Section 4, Speaker 1" << Names{{"Speaker 1", "  Lead "}} << "Lead";
        // A saved name of blanks counts as none, so the label without its section is shown instead
        // of an empty name.
        QTest::newRow("blank name") << "Section 4, Speaker 1" << Names{{"Speaker 1", "   "}} << "Speaker 1";
        // The exact label is looked up before the one without its section, so a name given for one
        // section overrides the general one.
        QTest::newRow("full wins") << "Section 2, Speaker 3"
                                   << Names{{"Speaker 3", "Base"}, {"Section 2, Speaker 3", "Full"}} << "Full";
    }
    void displayNames()
    {
        QFETCH(QString, label);
        QFETCH(Names, names);
        QFETCH(QString, shown);
        QCOMPARE(displayName(label, names), shown);
    }

    void tints()
    {
        // Numbers start at 1 and wrap after three tints. Zero, a number no speaker is given, must
        // still yield a valid index, so it shares the first.
        QCOMPARE(tintIndex(0), 0);
        QCOMPARE(tintIndex(1), 0);
        QCOMPARE(tintIndex(2), 1);
        QCOMPARE(tintIndex(3), 2);
        QCOMPARE(tintIndex(4), 0);
    }

    void currentRow_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("row");
        // Rows: [0, 5), [5, 5.4) for a segment ending at its start, then a gap, [10, 12).
        QTest::newRow("inside") << 1.0 << false << 0;
        QTest::newRow("end is not inside") << 5.0 << false << 1;
        QTest::newRow("short row kept 0.4") << 5.3 << false << 1;
        QTest::newRow("gap, paused") << 7.0 << false << -1;
        // While playing, the row that started last stays current through a pause in speech, so the
        // highlight does not flicker off. At 7.0 that is row 1, which ended at 5.4.
        QTest::newRow("gap, playing") << 7.0 << true << 1;
        // Playing does not help here: no row has started yet, so there is none to hold on to.
        QTest::newRow("before the first") << -1.0 << true << -1;
        QTest::newRow("after the last, playing") << 20.0 << true << 2;
    }
    void currentRow()
    {
        QFETCH(double, time);
        QFETCH(bool, playing);
        QFETCH(int, row);
        // The second row already carries the lengthened end, 5 + 0.4, because that rule belongs to
        // rows(); activeRow only compares times.
        const QList<TranscriptRow> r{timedRow(0, 5), timedRow(5, 5.4), timedRow(10, 12)};
        QCOMPARE(activeRow(r, true, time, playing), row);
        QCOMPARE(activeRow(r, false, time, playing), -1); // plain rows are never current
    }

    void clockTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "00:00";
        // Fractions are cut, not rounded; rounding would give "01:00" a moment too early.
        QTest::newRow("59.99") << 59.99 << "00:59";
        QTest::newRow("600") << 600.0 << "10:00";
        QTest::newRow("6000") << 6000.0 << "100:00";
        // Minutes run on past 59 and no hour field appears: 62 × 60 = 3720 leaves 5.9, shown as
        // 05.
        QTest::newRow("3725.9") << 3725.9 << "62:05";
        QTest::newRow("negative") << -3.0 << "00:00";
        // NaN compares false with everything, so a test for negative values alone would not catch
        // it; it needs its own check before any conversion to an integer.
        QTest::newRow("not a number") << qQNaN() << "00:00";
        QTest::newRow("infinite") << qInf() << "00:00";
    }
    void clockTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatTimestamp(seconds), text);
    }

    void decimalTexts()
    {
        // A whole number keeps one decimal and other values their short form. Row ids contain this
        // text, so another format would change the ids.
        QCOMPARE(decimalText(0), QStringLiteral("0.0"));
        QCOMPARE(decimalText(12.5), QStringLiteral("12.5"));
        QCOMPARE(decimalText(0.1), QStringLiteral("0.1"));
        QCOMPARE(decimalText(3600), QStringLiteral("3600.0"));
    }

    // ---- Search -----------------------------------------------------------------------------

    void folding()
    {
        // Trims the ends, turns runs of blanks and tabs into one space, lowers the case and drops
        // accents, so query and transcript can be compared in one form.
        QCOMPARE(TranscriptSearch::fold(QStringLiteral("  Résumé\t ÉTÉ  ")), QStringLiteral("resume ete"));
        QCOMPARE(TranscriptSearch::tokens(QStringLiteral("Café budget, Q3-plan")),
                 (QStringList{"cafe", "budget", "q3", "plan"}));
        // A query of punctuation alone yields no tokens. The matching table shows it is then
        // compared as literal text instead of matching every row.
        QCOMPARE(TranscriptSearch::tokens(QStringLiteral("?!")), QStringList());
        // Symbols such as + and $ belong to a token, whereas the apostrophe splits one like the
        // comma and hyphen above.
        QCOMPARE(TranscriptSearch::tokens(QStringLiteral("a+b $5 it's")), (QStringList{"a+b", "$5", "it", "s"}));
    }

    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // Row: name "Maya", text "Budget for the Résumé plan?!", words "extra".
        QTest::newRow("empty") << "" << true;
        QTest::newRow("prefix") << "bud" << true;
        QTest::newRow("any order") << "plan budget" << true;
        QTest::newRow("diacritics") << "resume" << true;
        QTest::newRow("upper diacritics") << "RÉSUMÉ" << true;
        QTest::newRow("speaker name") << "maya" << true;
        QTest::newRow("words") << "extra" << true;
        QTest::newRow("punctuation literal") << "?!" << true;
        // Both marks occur in the row, but the query is taken as one piece: "plan?!" contains "?!"
        // and not "!?".
        QTest::newRow("punctuation absent") << "!?" << false;
        // Every token has to be found, so "budget" alone does not keep the row when "cake" is
        // missing.
        QTest::newRow("one token missing") << "budget cake" << false;
    }
    void matching()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        TranscriptRow row;
        row.name = "Maya";
        row.text = QStringLiteral("Budget for the Résumé plan?!");
        // "extra" stands neither in the name nor in the text, so the case that looks for it proves
        // the timed words are searched too.
        row.words = {{"extra", 0, 1}};
        QCOMPARE(TranscriptSearch::matchesSearch(row, query), matches);
    }

    void searchMarks()
    {
        TranscriptRow row;
        row.text = QStringLiteral("The Résumé plan: a planned résumé.");
        // Tokens in order, left to right, without overlap within a token; different tokens may overlap.
        QCOMPARE(marked(row.text, TranscriptSearch::marks(row, TranscriptSearch::tokens("resume plan lan"), false, 0)),
                 (QStringList{"Résumé", "résumé", "plan", "plan", "lan", "lan"}));
        // Positions refer to the text as shown, not to its folded form: "The " takes 4 places and
        // "Résumé " 7, so "plan" starts at 11.
        QCOMPARE(TranscriptSearch::marks(row, TranscriptSearch::tokens("plan"), false, 0).first(),
                 (TranscriptMark{11, 4, TranscriptMark::Kind::Match}));
        QVERIFY(TranscriptSearch::marks(row, {}, false, 0).isEmpty());
        // Decomposed accents stay with their letter.
        row.text = QStringLiteral("Re\u0301sume\u0301 now");
        // The token has six letters, but the mark covers eight code units, since both combining
        // accents lie inside it. Positions found in folded text must be mapped back for this.
        QCOMPARE(marked(row.text, TranscriptSearch::marks(row, {"resume"}, false, 0)),
                 QStringList{QStringLiteral("Re\u0301sume\u0301")});
    }

    void currentWordMarks()
    {
        TranscriptRow row;
        row.text = "so so what now";
        // Each word is text, start and end. The list holds a repeated word, one absent from the
        // text, a blank one, a very short one and one of no length.
        row.words = {{"so", 0, 1}, {"missing", 1, 1.5}, {"so", 1.5, 2}, {" ", 2, 2}, {"what", 2, 2.1}, {"now", 3, 3}};
        const auto at = [&](double t) { return marked(row.text, TranscriptSearch::marks(row, {}, true, t)); };
        QCOMPARE(at(0.5), QStringList{"*so"});
        // A word that is not found leaves the cursor; the next "so" is its own later one.
        QCOMPARE(TranscriptSearch::marks(row, {}, true, 1.7).first().start, 3);
        // The first word's span excludes its end. From 1.0 to 1.5 the time belongs to "missing",
        // which has no place in the text to mark.
        QCOMPARE(at(1.0), QStringList());        // at the end of the first word, before the third
        // "what" ends at 2.1 but counts until 2 + 0.18 = 2.18, so 2.15 still marks it and 2.2 on
        // the next line does not.
        QCOMPARE(at(2.15), QStringList{"*what"}); // 0.18 s at least
        QCOMPARE(at(2.2), QStringList());
        QCOMPARE(at(3.1), QStringList{"*now"});   // an end equal to the start still counts 0.18 s
        QVERIFY(TranscriptSearch::marks(row, {}, false, 0.5).isEmpty());
        // The word mark comes after the search marks, so it wins where they overlap.
        const auto both = TranscriptSearch::marks(row, {"so"}, true, 0.5);
        QCOMPARE(both.last().kind, TranscriptMark::Kind::CurrentWord);
        // Two search marks for the two "so", plus the current word lying on the first of them.
        QCOMPARE(both.size(), 3);
        // A row without text shows and marks its words.
        TranscriptRow wordsOnly;
        wordsOnly.words = {{"alpha", 0, 1}, {"beta", 1, 2}};
        QCOMPARE(TranscriptSearch::baseText(wordsOnly), QStringLiteral("alpha beta"));
        // The positions refer to the joined words, so "beta" starts at 6, and the search mark
        // "bet" and the word mark share that start.
        QCOMPARE(marked("alpha beta", TranscriptSearch::marks(wordsOnly, {"bet"}, true, 1.5)),
                 (QStringList{"bet", "*beta"}));
    }

    // ---- Naming -----------------------------------------------------------------------------

    void speakersOffered()
    {
        const auto record = recordWith({seg("Speaker 10", 0, 1, "ten"), seg("Section 1, Speaker 2", 1, 2, "  first two "),
                                        seg("Speaker 2", 2, 3, "later two"), seg("speaker 1", 3, 4, "lower"),
                                        seg("Speaker  1", 4, 5, "two blanks"), seg("Host", 5, 6, "host")});
        const auto items = TranscriptSpeakerNames::speakersToName(record);
        // Six segments give two speakers. "Section 1, Speaker 2" and "Speaker 2" merge into one,
        // while the lower-case label, the one with two blanks and "Host" are not offered.
        QCOMPARE(items.size(), 2);
        // The sample is the first text of the merged speaker, trimmed; "later two" does not
        // replace it.
        QCOMPARE(items[0], (TranscriptSpeakerToName{"Speaker 2", "Speaker 2", "first two"}));
        // Sorting is by number. Speaker 10 comes first in the record and would also come first in
        // text order, so either of those orders fails here.
        QCOMPARE(items[1].label, QStringLiteral("Speaker 10"));
        QVERIFY(TranscriptSpeakerNames::speakersToName(recordWith({seg("Host", 0, 1, "a"), seg("speaker 1", 1, 2, "b")}))
                    .isEmpty());
        // Plain text: only lines with a label and a text, untrimmed lines.
        const auto plain = TranscriptSpeakerNames::speakersToName(
            recordWith({}, "Speaker 3: \nSpeaker 3: later\n Section 2, Speaker 1:hi\nSpeaker 4:"));
        // "Speaker 4:" has nothing after its colon and is left out, whereas "Speaker 3: " has a
        // blank there and counts, with an empty sample.
        QCOMPARE(plain.size(), 2);
        QCOMPARE(plain[0], (TranscriptSpeakerToName{"Speaker 1", "Speaker 1", "hi"}));
        QCOMPARE(plain[1].sample, QString()); // the first line decides, even empty
    }

    void samplesAndNamesCountCharacters()
    {
        const QString ninety(90, QLatin1Char('a'));
        const QString ninetyOne = QString(90, QLatin1Char('a')) + QStringLiteral("e\u0301"); // 91 characters
        // Goes through speakersToName so that the shortening is tested where it is used. The label
        // must be one that is offered, because first() on an empty list is not allowed.
        auto item = [](const QString &text) {
            return TranscriptSpeakerNames::speakersToName(recordWith({seg("Speaker 1", 0, 1, text)})).first().sample;
        };
        QCOMPARE(item(ninety), ninety);
        // Ninety characters fit unchanged; one more cuts the sample to 88 letters and an ellipsis.
        // The letter with its combining accent counts once, although the string has 92 code units.
        QCOMPARE(item(ninetyOne), QString(88, QLatin1Char('a')) + QChar(0x2026));
        const QString flags = QString(70, QLatin1Char('x')).replace("x", QStringLiteral("\U0001F1E9\U0001F1EA"));
        // Each flag is one character made of two code points, or four UTF-16 units. Sixty flags
        // take 240 units; a cut after 60 units would leave only 15.
        QCOMPARE(TranscriptSpeakerNames::characterCount(TranscriptSpeakerNames::firstCharacters(flags, 60)), 60);
        QCOMPARE(TranscriptSpeakerNames::firstCharacters("short", 60), QStringLiteral("short"));
    }

    void sheetDraftAndWhoNames()
    {
        const QList<TranscriptSpeakerToName> items{{"Speaker 1", "Speaker 1", ""}, {"Speaker 3", "Speaker 3", ""},
                                                   {"Speaker 4", "Speaker 4", ""}};
        // The draft is keyed by the offered labels. " Ann " keeps its blanks, the name saved for a
        // section form fills Speaker 3, Speaker 4 gets no entry, and Speaker 9 is not offered and
        // drops out.
        const Names draft = TranscriptSpeakerNames::namesForSheet(
            items, {{"Speaker 1", " Ann "}, {"Section 2, Speaker 3", "Bo"}, {"Speaker 9", "Gone"}});
        QCOMPARE(draft, (Names{{"Speaker 1", " Ann "}, {"Speaker 3", "Bo"}}));

        auto record = recordWith({seg("Speaker 1", 0, 1, "a")});
        const auto speakers = TranscriptSpeakerNames::speakersToName(record);
        // The one case in which all conditions hold; each check below breaks a single one, so a
        // failure points to its condition.
        QVERIFY(TranscriptSpeakerNames::canNameSpeakers(true, record, "me", speakers));
        QVERIFY(!TranscriptSpeakerNames::canNameSpeakers(false, record, "me", speakers));
        QVERIFY(!TranscriptSpeakerNames::canNameSpeakers(true, record, "ann", speakers));
        QVERIFY(!TranscriptSpeakerNames::canNameSpeakers(true, std::nullopt, "me", speakers));
        QVERIFY(!TranscriptSpeakerNames::canNameSpeakers(true, record, "me", {}));
        // The owner id still equals the profile id here, so the shared flag must refuse on its
        // own.
        record.sharedWithMe = true;
        QVERIFY(!TranscriptSpeakerNames::canNameSpeakers(true, record, "me", speakers));
        record.sharedWithMe = false;
        record.ownerUserId.clear(); // an empty owner never names, even for an empty profile id
        QVERIFY(!TranscriptSpeakerNames::canNameSpeakers(true, record, "", speakers));
    }

    void saveMerge()
    {
        // Tidying happens at this step and not in the draft: ends trimmed, inner runs reduced to
        // one blank, and names with nothing left removed.
        QCOMPARE(TranscriptSpeakerNames::cleaned({{"Speaker 1", " Lead   Host "}, {"Speaker 2", " \t "}}),
                 (Names{{"Speaker 1", "Lead Host"}}));
        // Listed speakers come only from the sheet (an erased one goes, in every section form);
        // names of unlisted speakers stay.
        const Names inForce{{"Speaker 1", "Old"}, {"Section 2, Speaker 1", "Old too"}, {"Speaker 7", "Kept"},
                            {"Speaker 2", "Two"}};
        // Arguments are the names in force, the labels listed in the sheet and the sheet's names.
        // Both forms of Speaker 1 go because the sheet has no name for it, "Two" becomes "New",
        // and the unlisted Speaker 7 stays.
        QCOMPARE(TranscriptSpeakerNames::merged(inForce, {"Speaker 1", "Speaker 2"}, {{"Speaker 2", "New"}}),
                 (Names{{"Speaker 7", "Kept"}, {"Speaker 2", "New"}}));
    }

    // ---- Playback -----------------------------------------------------------------------------

    void playbackStops()
    {
        SessionPlaybackCoordinator playback;
        QCOMPARE(playback.currentTime(), 0.0);
        QCOMPARE(playback.duration(), 0.0);
        QVERIFY(!playback.isPlaying());
        QVERIFY(!playback.isLoadingAudio());
        QVERIFY(playback.message().isEmpty());
        QSignalSpy playing(&playback, &SessionPlaybackCoordinator::isPlayingChanged);
        QSignalSpy time(&playback, &SessionPlaybackCoordinator::currentTimeChanged);
        playback.stop(); // nothing loaded: both values are announced all the same
        QCOMPARE(playing.size(), 1);
        QCOMPARE(time.size(), 1);
        playback.setDuration(90);
        playback.setMessage("Loading");
        playback.setPlaying(true);
        playback.setCurrentTime(12);
        // Stopping resets only the playing flag and the time. Duration and message describe the
        // loaded audio, so they remain.
        playback.stop();
        QVERIFY(!playback.isPlaying());
        QCOMPARE(playback.currentTime(), 0.0);
        QCOMPARE(playback.duration(), 90.0);
        QCOMPARE(playback.message(), QStringLiteral("Loading"));
    }

    void playbackCopiesGo()
    {
        TempFolders folders;
        const QString tmp = folders.path("tmp");
        const QString outside = folders.path("outside");
        QVERIFY(QDir().mkpath(tmp) && QDir().mkpath(outside + "/inner"));
        QVERIFY(touch(outside + "/inner/keep.m4a"));
        // Only the first name goes: it starts with "tovrin-" and has "-recording." further on. The
        // others break the ending, the start or the case of the first letter.
        for (const char *name : {"tovrin-abc-recording.m4a", "tovrin-recording-abc.m4a", "other-abc-recording.m4a",
                                 "Tovrin-abc-recording.m4a"})
            QVERIFY(touch(tmp + "/" + name));
        // A folder with a matching name goes together with its contents, which is why a link is
        // placed deep inside it below.
        QVERIFY(QDir().mkpath(tmp + "/tovrin-dir-recording.d/sub"));
        QVERIFY(QDir().mkpath(tmp + "/nested"));
        // The name matches but lies one level down. Only direct entries of the given folder are
        // compared, so it stays.
        QVERIFY(touch(tmp + "/nested/tovrin-deep-recording.m4a"));
        // A link to a folder outside: the link goes, never what it points at.
        QVERIFY(QFile::link(outside, tmp + "/tovrin-link-recording.x"));
        // A recursive delete that followed this link would empty the outside folder; the check on
        // keep.m4a at the end would show it.
        QVERIFY(QFile::link(outside + "/inner", tmp + "/tovrin-dir-recording.d/sub/link"));

        SessionAudioPlaybackAPI::clearPlaybackCopies(tmp);
        // QDir::System also lists links whose target is gone, so a leftover broken link would
        // appear. Upper case sorts first, hence "Tovrin" before "nested".
        QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"Tovrin-abc-recording.m4a", "nested", "other-abc-recording.m4a", "tovrin-recording-abc.m4a"}));
        QVERIFY(QFile::exists(tmp + "/nested/tovrin-deep-recording.m4a"));
        QVERIFY(QFile::exists(outside + "/inner/keep.m4a"));

        // An empty or missing folder: nothing happens.
        SessionAudioPlaybackAPI::clearPlaybackCopies(folders.path("missing"));
        // QDir reads an empty path as the current folder, so this call must return before listing
        // anything. Neither call has a result to check.
        SessionAudioPlaybackAPI::clearPlaybackCopies(QString());
    }
};

// Nothing here draws, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestTranscriptRules)
#include "tst_transcriptrules.moc"
