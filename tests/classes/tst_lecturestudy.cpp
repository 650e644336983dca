// The study material's readers, the source lookup and the study page's rules.
#include "FakeAccount.h"
#include "backend/classes/ClassesClient.h"
#include "classes/LectureNotesModel.h"
#include "classes/LectureNotesProgressRules.h"
#include "classes/LectureResourcesModel.h"
#include "classes/LectureStudyViewModel.h"
#include "backend/classes/NativeLectureMaterial.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "services/TutorStudyRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Card = LectureStudyViewModel::CardKind;
using Line = LectureStudyViewModel::ActionLine;
using Step = LectureNotesProgressRules::StepState;

namespace {

// Leaves all other fields at their defaults. An empty speaker stands for a segment nobody is named
// for, an empty text for one without words.
NativeTranscriptSegment segment(const QString &speaker, const QString &text)
{
    NativeTranscriptSegment s;
    s.speaker = speaker;
    s.text = text;
    return s;
}

// Has no owner, no study material and no segments, so each test adds just the part it is about.
// The default transcript is not blank, which matters because a blank one changes what the
// generation card offers.
NativeSessionRecord lecture(const QString &transcript = u"One two three four five."_s)
{
    NativeSessionRecord r;
    r.id = u"lec"_s;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.transcript = transcript;
    return r;
}

LectureStudyViewModel::Inputs withMaterialInputs(LectureStudyViewModel::Inputs in, const QJsonObject &rows);

// The smallest material with something on two tabs: one section and one task, "a1". Passing the
// record's own transcript makes it current, passing any other makes it stale.
QByteArray materialBytes(const QString &transcript)
{
    return QJsonDocument(QJsonObject{{u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(transcript)},
                                     {u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"A"_s}}}},
                                     {u"actions"_s, QJsonArray{QJsonObject{{u"id"_s, u"a1"_s}}}}})
        .toJson(QJsonDocument::Compact);
}

// `checking` marks a topic whose text is still a draft. Leaving it out gives a finished topic, so
// two calls with different text, the first with `checking` set, play out a correction.
QJsonObject section(const QString &title, const QString &explanation = {}, bool checking = false)
{
    return {{u"title"_s, title}, {u"explanation"_s, explanation}, {u"checking"_s, checking}};
}

// Saved material for the record's own transcript, made at `generatedAt`, with these rows.
NativeSessionRecord withMaterial(NativeSessionRecord r, const QString &generatedAt, QJsonObject rows)
{
    // `rows` is a copy, so the caller's object stays as it was. The two keys are inserted last and
    // replace values of the same name in `rows`. Material made here is therefore current until the
    // transcript is changed afterwards, and `generatedAt` is what tells one generation from the
    // next.
    rows.insert(u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(r.transcript));
    rows.insert(u"generatedAt"_s, generatedAt);
    r.studyMaterialData = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    return r;
}

// A study page whose deferred work waits in a list until the test runs it.
struct Page
{
    // The page under test. Tests change `in` and then call show(), or drive the model directly for
    // what a user would do on the page.
    LectureStudyViewModel model;
    // Work the model wanted to run later, in the order it asked. Nothing in here runs by itself: a
    // test calls an entry to let its time pass, and takes it out if it should not run again.
    QList<std::function<void()>> scheduled;
    // The delay asked for with each piece of work. It is not shortened when a test takes entries
    // out of `scheduled`, so the two lists match by index only until then.
    QList<qint64> delays;
    LectureStudyViewModel::Inputs in;

    Page()
    {
        // The callback holds this object's address, so a Page has to stay where it was built and
        // must not be copied or moved.
        model.setScheduler([this](qint64 ms, std::function<void()> run) {
            delays.append(ms);
            scheduled.append(std::move(run));
        });
        in.record = lecture();
        in.canEdit = true;
    }
    // Changes to `in` reach the model only through this call. Calling it again with nothing
    // changed is a case of its own: the host repeating the same state.
    void show() { model.setInputs(in); }
    // Leaves `in.isGenerating` set and replaces the earlier sections as a whole, so each call
    // passes all topics that have arrived so far, not just the new ones.
    void showPartial(const QJsonArray &sections)
    {
        in.isGenerating = true;
        in.notesSoFar = QJsonObject{{u"sections"_s, sections}};
        show();
    }
};

LectureStudyViewModel::Inputs withMaterialInputs(LectureStudyViewModel::Inputs in, const QJsonObject &rows)
{
    // The record is dereferenced, so `in` must already hold one. "t9" differs from the "t1" used
    // by the tests, which makes this count as newly generated material.
    in.record = withMaterial(*in.record, u"t9"_s, rows);
    return in;
}

} // namespace

// Checks the logic below the study page without drawing anything. Readers and text rules are
// called directly with odd input; the view model is fed Inputs and asked what it would show, and
// spies catch what it hands to its host. Where view state has to survive or be dropped, a Page is
// shown repeatedly with small changes, and time passes only when a test sets a clock or runs a
// scheduled entry.
class TestLectureStudy : public QObject
{
    Q_OBJECT
private slots:
    // The notes progress card: the bar starts at 0.6 and stops at 0.94; parts past the total
    // count as the total; without a total there is no parts text and the row is "in progress".
    void notesProgressCard_data()
    {
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("bar");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("label");
        QTest::newRow("no total") << 0 << 0 << 0.6 << QString() << u"Writing study notes: in progress"_s;
        QTest::newRow("parts but no total") << 3 << 0 << 0.6 << QString() << u"Writing study notes: in progress"_s;
        // The written share is spread over the 0.34 between the two ends: 3 of 7 gives 0.6 + 0.34
        // * 3 / 7, about 0.746.
        QTest::newRow("three of seven") << 3 << 7 << 0.6 + 0.34 * 3 / 7 << u"3 of 7"_s << u"Writing study notes: 3 of 7 parts"_s;
        QTest::newRow("all written") << 7 << 7 << 0.94 << u"7 of 7"_s << u"Writing study notes: 7 of 7 parts"_s;
        // 9 written of 7 is cut to 7 in the text as well as in the bar, so neither goes past its
        // end when the two counts disagree for a moment.
        QTest::newRow("more than the total") << 9 << 7 << 0.94 << u"7 of 7"_s << u"Writing study notes: 7 of 7 parts"_s;
    }
    void notesProgressCard()
    {
        QFETCH(int, completed);
        QFETCH(int, total);
        QFETCH(double, bar);
        QFETCH(QString, parts);
        QFETCH(QString, label);
        // The comparison is relative, which works here because the expected values stay well away
        // from zero.
        QVERIFY(qFuzzyCompare(LectureNotesProgressRules::barFraction(completed, total), bar));
        QCOMPARE(LectureNotesProgressRules::partsText(completed, total), parts);
        // The label takes the parts text rather than the counts. An empty one means that no total
        // is known and turns the ending into "in progress".
        QCOMPARE(LectureNotesProgressRules::stepLabel(u"Writing study notes"_s, Step::Active, parts), label);
    }
    void notesProgressSteps()
    {
        QCOMPARE(LectureNotesProgressRules::stepLabel(u"Audio uploaded"_s, Step::Done, {}), u"Audio uploaded: done"_s);
        QCOMPARE(LectureNotesProgressRules::stepLabel(u"Saving to Sessions"_s, Step::Waiting, {}), u"Saving to Sessions: waiting"_s);
        // A fixed moment, passed in as the current time, so the edges can be tested to the second.
        const QDateTime now = QDateTime::fromString(u"2026-03-04T10:00:00Z"_s, Qt::ISODate);
        QVERIFY(LectureNotesProgressRules::paused(now.addSecs(40), now));
        // The resume time itself no longer counts as paused; it has to lie strictly ahead. An
        // invalid time, meaning that no resume is planned, never pauses.
        QVERIFY(!LectureNotesProgressRules::paused(now, now));
        QVERIFY(!LectureNotesProgressRules::paused(now.addSecs(-1), now));
        QVERIFY(!LectureNotesProgressRules::paused(QDateTime(), now));
    }

    void rowsAndTexts()
    {
        // One object with many kinds of bad value: padded text, a fractional number, strings where
        // a boolean or a number belongs, a number where text belongs, a repeated id and a missing
        // one. Reading it must drop or blank the bad part and keep the rest.
        const NativeLectureMaterial m{QJsonObject{
            {u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"  First  "_s}, {u"part"_s, 2.9}, {u"checking"_s, u"yes"_s}},
                                       QJsonObject{{u"title"_s, 7}, {u"part"_s, u"2"_s}}}},
            {u"actions"_s, QJsonArray{QJsonObject{{u"id"_s, u" a1 "_s}, {u"title"_s, u"first"_s}, {u"done"_s, true}},
                                      QJsonObject{{u"id"_s, u"a1"_s}, {u"title"_s, u"repeat"_s}},
                                      QJsonObject{{u"title"_s, u"no id"_s}},
                                      QJsonObject{{u"id"_s, u"a2"_s}, {u"done"_s, u"true"_s}}}}}};
        const auto sections = m.sections();
        QCOMPARE(sections.size(), 2);
        // Sections have no id of their own in this material, so one is made from the position.
        // Open topics are remembered under these names.
        QCOMPARE(sections.at(0).id, u"section-0"_s);
        QCOMPARE(sections.at(0).title, u"First"_s);
        // 2.9 is cut down to 2, not rounded up. The second section's "2" is a string and gives no
        // part at all.
        QCOMPARE(sections.at(0).part, std::optional<qint64>(2));
        // A string is not taken for a boolean, whatever it says. The same holds for the task whose
        // `done` is the text "true".
        QVERIFY(!sections.at(0).checking);
        QCOMPARE(sections.at(1).title, QString()); // numbers are never text
        QVERIFY(!sections.at(1).part);

        const auto actions = m.actions();
        // Four rows leave two tasks. " a1 " is trimmed first, so the following "a1" is a repeat
        // and the earlier row wins; the row without an id is dropped, since it could not be named
        // in a check-off.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).id, u"a1"_s);
        QCOMPARE(actions.at(0).title, u"first"_s);
        QVERIFY(actions.at(0).done);
        QCOMPARE(actions.at(1).id, u"a2"_s);
        QVERIFY(!actions.at(1).done);

        // One row that is not an object empties the list; unreadable bytes give no material.
        const NativeLectureMaterial mixed{QJsonObject{{u"sections"_s, QJsonArray{QJsonObject{}, u"text"_s}}}};
        QVERIFY(mixed.sections().isEmpty());
        // Valid JSON whose top level is an array is treated like unreadable bytes, and a missing
        // value like both: the readers then return empty lists, so callers need no check of their
        // own.
        QVERIFY(NativeLectureMaterial::fromData(QByteArray("[1,2]")).raw.isEmpty());
        QVERIFY(NativeLectureMaterial::fromData(std::nullopt).actions().isEmpty());
    }

    void sourceQuery_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("expected");
        // The snippet differs from the segment in case, in spacing and by its missing full stop,
        // and still has to find it.
        QTest::newRow("case, accents and blanks") << u"  the CAFÉ   opens at nine "_s << u"The café opens at nine."_s;
        // Matching works in both directions: the segment may contain the snippet, or the snippet
        // may span more than the segment.
        QTest::newRow("snippet holds a whole segment") << u"Before. The café opens at nine. After."_s
                                                       << u"The café opens at nine."_s;
        QTest::newRow("no match gives the trimmed snippet") << u"  never said  "_s << u"never said"_s;
        QTest::newRow("blank snippet") << u"   "_s << QString();
    }

    void sourceQuery()
    {
        QFETCH(QString, snippet);
        QFETCH(QString, expected);
        NativeSessionRecord r = lecture();
        // The blank segment comes first on purpose. Empty text is contained in any snippet, so
        // without passing over blank segments every lookup would end there. The last segment says
        // the same without the accent and would match too; the earlier one has to win.
        r.transcriptSegments = {segment(u"S1"_s, u"   "_s), segment(u"S1"_s, u"The café opens at nine."_s),
                                segment(u"S2"_s, u"the cafe opens at nine"_s)};
        // The result is the segment's own text with its accents and capitals, not the snippet, so
        // that it can be found again in the transcript as it is written there.
        QCOMPARE(lectureSourceQuery(r, snippet), expected);
    }

    void transcriptFacts()
    {
        // The grouping comma in the count depends on the locale, so it is fixed here instead of
        // taken from the machine.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        NativeSessionRecord r = lecture(QString(u"word "_s).repeated(12345));
        QCOMPARE(LectureStudyViewModel::transcriptFacts(r, english), u"12,345 words"_s);
        // Speakers are counted by distinct names: A, B, A and an unnamed one make 2. The segments
        // hold no text, yet the word count stays the same, so it comes from the transcript.
        r.transcriptSegments = {segment(u"A"_s, {}), segment(u"B"_s, {}), segment(u"A"_s, {}), segment({}, {})};
        QCOMPARE(LectureStudyViewModel::transcriptFacts(r, english), u"12,345 words · 2 speakers"_s);
        // A transcript of blanks gives no line at all instead of "0 words".
        QCOMPARE(LectureStudyViewModel::transcriptFacts(lecture(u" \n "_s), english), QString());
    }

    // Which generation card shows and what its action line offers.
    void generationCard_data()
    {
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("generating");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("card");
        QTest::addColumn<LectureStudyViewModel::CardKind>("kind");
        QTest::addColumn<LectureStudyViewModel::ActionLine>("actionLine");
        QTest::addColumn<QString>("button");

        const NativeSessionRecord plain = lecture();
        NativeSessionRecord current = plain;
        // `current` and `stale` differ only in the transcript their fingerprint is taken from; the
        // record's own transcript is the same in both.
        current.studyMaterialData = materialBytes(plain.transcript);
        NativeSessionRecord stale = plain;
        stale.studyMaterialData = materialBytes(u"before the edit"_s);
        NativeSessionRecord verdict = plain;
        verdict.studyMaterialError = u"No teaching here."_s;
        // The code is what sets a verdict apart from an ordinary failure. `failed` has an error
        // text and no code, and it gets the prepare card with its button; this one gets the card
        // that says there are no notes.
        verdict.studyMaterialErrorCode = u"LECTURE_EVIDENCE"_s;
        NativeSessionRecord failed = plain;
        failed.studyMaterialError = u"It failed."_s;
        const NativeSessionRecord silent = lecture(u"  "_s);

        // The kind, the action line and the title are still worked out when the card is hidden.
        // Existing material turns the title from "Generate" into "Update", whether it is current
        // or not.
        QTest::newRow("current material: no card") << current << true << false << QString() << false << Card::Prepare
                                                    << Line::Generate << u"Update study material"_s;
        QTest::newRow("stale material: update") << stale << true << false << QString() << true << Card::Prepare
                                                << Line::Generate << u"Update study material"_s;
        // With no notes, no message and no stored error, an editor is taken to be waiting for a
        // run that is about to start. The next two rows show what ends that assumption.
        QTest::newRow("editor before a run sees progress") << plain << true << false << QString() << true
                                                           << Card::Progress << Line::Generate
                                                           << u"Generate study material"_s;
        QTest::newRow("a message brings back the button")
            << plain << true << false << u"Stopped."_s << true << Card::Prepare << Line::Generate
            << u"Generate study material"_s;
        QTest::newRow("a stored failure brings back the button")
            << failed << true << false << QString() << true << Card::Prepare << Line::Generate
            << u"Generate study material"_s;
        QTest::newRow("read-only") << plain << false << false << QString() << true << Card::Prepare << Line::ReadOnly
                                   << u"Generate study material"_s;
        QTest::newRow("verdict") << verdict << true << false << QString() << true << Card::NoNotes << Line::Generate
                                 << u"Generate study material"_s;
        // A running generation overrules the stored verdict, which belongs to the last attempt.
        // The title is the general one because this row has no progress text.
        QTest::newRow("generating over a verdict") << verdict << true << true << QString() << true << Card::Prepare
                                                   << Line::Generate << u"Creating study material…"_s;
        // Blanks do not count as a transcript, so the action line asks for one although the person
        // may edit.
        QTest::newRow("no transcript") << silent << true << false << QString() << true << Card::Prepare
                                       << Line::NeedsTranscript << u"Generate study material"_s;
    }

    void generationCard()
    {
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, canEdit);
        QFETCH(bool, generating);
        QFETCH(QString, message);
        QFETCH(bool, card);
        QFETCH(LectureStudyViewModel::CardKind, kind);
        QFETCH(LectureStudyViewModel::ActionLine, actionLine);
        QFETCH(QString, button);
        // A new model for each row, so no state is carried from one combination to the next.
        LectureStudyViewModel m;
        LectureStudyViewModel::Inputs in;
        in.record = record;
        in.canEdit = canEdit;
        in.isGenerating = generating;
        in.message = message;
        m.setInputs(in);
        QCOMPARE(m.showsGenerationCard(), card);
        QCOMPARE(m.cardKind(), kind);
        QCOMPARE(m.actionLine(), actionLine);
        QCOMPARE(m.generateTitle(), button);
    }

    void contentAndButtons()
    {
        LectureStudyViewModel m;
        LectureStudyViewModel::Inputs in;
        in.record = lecture();
        in.canEdit = true;
        in.isGenerating = true;
        in.progress = u"1 of 3 parts ready"_s;
        in.notesSoFar = QJsonObject{{u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"Draft"_s}}}}};
        m.setInputs(in);
        // While generating, the host's progress text takes the place of the button's title, and
        // the button is disabled.
        QCOMPARE(m.generateTitle(), u"1 of 3 parts ready"_s);
        QVERIFY(!m.generateEnabled());
        QCOMPARE(m.contentKind(), LectureStudyViewModel::ContentKind::PartialNotes);
        QCOMPARE(m.sectionsModel()->rowCount(), 1);
        // Changing the tab alone has to refresh the content; no new inputs are passed. The partial
        // notes hold sections only, so another tab has nothing to show and the section list is
        // emptied too.
        m.setTab(u"Exam hints"_s);
        QCOMPARE(m.contentKind(), LectureStudyViewModel::ContentKind::NoContent);
        QCOMPARE(m.sectionsModel()->rowCount(), 0);

        // Saved material: tasks on their tab; a task being saved disables every check-off.
        in.isGenerating = false;
        in.record->studyMaterialData = materialBytes(in.record->transcript);
        in.savingActionID = u"a1"_s;
        m.setTab(u"Actions"_s);
        m.setInputs(in);
        QCOMPARE(m.contentKind(), LectureStudyViewModel::ContentKind::Actions);
        QCOMPARE(m.actionsModel()->rowCount(), 1);
        QSignalSpy toggles(&m, &LectureStudyViewModel::toggleRequested);
        QSignalSpy generates(&m, &LectureStudyViewModel::generateRequested);
        // Both calls go past the disabled controls straight to the model, which has to refuse them
        // itself while a task is being saved.
        m.toggle(u"a1"_s);
        m.generate();
        QCOMPARE(toggles.size(), 0);
        QCOMPARE(generates.size(), 0);
        in.savingActionID.clear();
        m.setInputs(in);
        m.toggle(u"a1"_s);
        // An id that is not in the material is ignored, so the count below stays at the one
        // request for "a1".
        m.toggle(u"unknown"_s);
        QCOMPARE(toggles.size(), 1);
    }
    // The notes tab's materials bar: shown with saved notes only, who manages the materials, the
    // lecture's one materials model and the request it posts for its own lecture.
    void materialsBar_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("manages");
        QTest::newRow("own lecture") << "me" << false << true << true;
        // Without an owner on the record, sharing decides: a lecture that was not shared with this
        // person is taken as their own, a shared one is not. With an owner, the id has to match
        // the profile, and `canEdit` is needed on top.
        QTest::newRow("no owner, not shared") << "" << false << true << true;
        QTest::newRow("no owner, shared") << "" << true << true << false;
        QTest::newRow("someone else's") << "ann" << false << true << false;
        QTest::newRow("no edit right") << "me" << false << false << false;
    }
    void materialsBar()
    {
        QFETCH(QString, owner);
        QFETCH(bool, shared);
        QFETCH(bool, canEdit);
        QFETCH(bool, manages);
        // The objects the model points to are declared before it, and the client before the
        // registry that uses it. They are destroyed in the opposite order, so none of them goes
        // while something still refers to it.
        NotificationCenter notices;
        QSignalSpy posted(&notices, &NotificationCenter::showLectureMaterials);
        FakeAccount account;
        ClassesClient client(&account);
        LectureResourcesRegistry registry(&client);
        LectureStudyViewModel m;
        m.setNotices(&notices);
        m.setResourcesRegistry(&registry);
        LectureStudyViewModel::Inputs in;
        in.record = lecture();
        in.record->ownerUserId = owner;
        in.record->sharedWithMe = shared;
        in.canEdit = canEdit;
        in.profileId = u"me"_s;
        m.setInputs(in);
        QVERIFY(!m.showsMaterialsBar()); // no saved notes yet

        // Material without any rows is enough: the bar depends on saved notes being there, not on
        // what they contain.
        in.record = withMaterial(*in.record, u"t1"_s, {});
        m.setInputs(in);
        QVERIFY(m.showsMaterialsBar());
        QCOMPARE(m.canManageMaterials(), manages);
        // The bar, the notes and the side panel share the lecture's one model.
        QCOMPARE(m.resources(), registry.existing(u"lec"_s));
        // The comparison above would also hold for two null pointers, so this makes sure that
        // there is a model to share.
        QVERIFY(m.resources());
        QCOMPARE(m.notes()->resources(), m.resources());
        QCOMPARE(m.materialsLoadKey(), LectureResourcesModel::loadKey(*in.record));
        // The generation time is part of the key, so newly generated notes change it even when the
        // transcript is the same.
        QVERIFY(m.materialsLoadKey().endsWith(u"t1"_s));
        m.setTab(u"Actions"_s);
        QVERIFY(!m.showsMaterialsBar());

        m.showMaterials();
        // The notice carries the lecture's id, so a listener can tell which lecture's materials
        // are meant.
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), u"lec"_s);
    }

    // The page's view state belongs to the lecture and the tab: another of either starts it
    // afresh, new inputs for the same page keep it.
    void identityPerTab()
    {
        Page page;
        page.in.record = withMaterial(lecture(), u"t1"_s,
                                      {{u"sections"_s, QJsonArray{section(u"A"_s), section(u"B"_s)}}});
        page.show();
        LectureNotesModel *notes = page.model.notes();
        // The first topic is open from the start. This default is what the later checks for a
        // fresh page look for.
        QCOMPARE(notes->expandedTopics(), QStringList{u"section-0"_s});
        // These three steps move the page away from its defaults. Without them a kept state and a
        // fresh one would look the same.
        page.model.toggleSource(u"a1"_s);
        notes->setTopicSearch(u"mean"_s);
        notes->toggleTopic(u"section-1"_s);

        page.in.isGenerating = true; // the host's state changes, the page stays
        page.show();
        QCOMPARE(page.model.notes(), notes);
        QCOMPARE(page.model.openSources(), QStringList{u"a1"_s});
        QCOMPARE(notes->topicSearch(), u"mean"_s);

        // Asks for the notes model again on every call, since another page may bring another
        // object and an earlier pointer should not be used after the change. A failed check leaves
        // only this lambda, not the test, but is still recorded as a failure.
        const auto freshPage = [&page](const char *what) {
            LectureNotesModel *now = page.model.notes();
            QVERIFY2(now, what);
            QVERIFY2(page.model.openSources().isEmpty(), what);
            QVERIFY2(now->topicSearch().isEmpty(), what);
            QCOMPARE(now->expandedTopics(), QStringList{u"section-0"_s});
        };
        QSignalSpy notesChanged(&page.model, &LectureStudyViewModel::notesChanged);
        page.model.setTab(u"Exam hints"_s);
        // The identity joins the lecture's id and the tab's name. When it changes, the view state
        // starts over.
        QCOMPARE(page.model.identity(), u"lec-Exam hints"_s);
        QCOMPARE(notesChanged.size(), 1);
        freshPage("another tab");

        // Makes the page differ from its defaults once more, so that the check after the change of
        // lecture proves something.
        page.model.toggleSource(u"exam-hint-0"_s);
        page.model.notes()->setTopicSearch(u"x"_s);
        page.in.record->id = u"other"_s;
        page.show();
        QCOMPARE(page.model.identity(), u"other-Exam hints"_s);
        freshPage("another lecture");
    }

    // New material and the first partial topics: what opens and what closes.
    void freshnessAndFirstTopics()
    {
        Page page;
        const QJsonArray two{section(u"A"_s), section(u"B"_s)};
        page.in.record = withMaterial(lecture(), u"t1"_s, {{u"sections"_s, two}});
        page.show();
        // The key is the transcript's fingerprint followed by the generation time. A new value of
        // either counts as new material.
        QCOMPARE(page.model.freshnessKey(), NativeSessionRecord::lectureTranscriptFingerprint(page.in.record->transcript) + u"t1"_s);
        QCOMPARE(page.model.notesVersion(), page.model.freshnessKey());
        LectureNotesModel *notes = page.model.notes();
        // Opens the second topic and closes the first, the reverse of the default, so a reset is
        // visible in the list of open topics.
        notes->toggleTopic(u"section-1"_s);
        notes->toggleTopic(u"section-0"_s);
        page.model.toggleSource(u"a1"_s);
        notes->toggleSource(u"section-1"_s);
        notes->setTopicSearch(u"B"_s);

        // The same material saved again changes nothing; a new one resets sources and topics.
        page.show();
        QCOMPARE(notes->expandedTopics(), QStringList{u"section-1"_s});
        // Same transcript and same topics; the generation time alone goes from "t1" to "t2", and
        // that is enough for a reset.
        page.in.record = withMaterial(lecture(), u"t2"_s, {{u"sections"_s, two}});
        page.show();
        QCOMPARE(page.model.notes(), notes);
        QVERIFY(page.model.openSources().isEmpty());
        QVERIFY(notes->openSources().isEmpty());
        QCOMPARE(notes->expandedTopics(), QStringList{u"section-0"_s});
        QCOMPARE(notes->topicSearch(), u"B"_s); // the search stays

        // Partial notes: the first topic to arrive opens by itself, once.
        Page partial;
        // Generation has begun and no topic is there yet. Starting from the empty list makes the
        // next call the arrival of the first topics.
        partial.showPartial({});
        QVERIFY(partial.model.notes()->expandedTopics().isEmpty());
        // Notes still being written have no version, as they come without a generation time.
        QVERIFY(partial.model.notesVersion().isEmpty());
        partial.showPartial({section(u"A"_s), section(u"B"_s)});
        QCOMPARE(partial.model.notes()->expandedTopics(), QStringList{u"section-0"_s});
        // The reader closes the topic that opened by itself. A third topic arriving must not open
        // it again, or the page would undo the reader's choice with each new part.
        partial.model.notes()->toggleTopic(u"section-0"_s);
        partial.showPartial({section(u"A"_s), section(u"B"_s), section(u"C"_s)});
        QVERIFY(partial.model.notes()->expandedTopics().isEmpty());
    }

    // A topic whose text changed while the server checked it is marked for a while.
    void correctedTopics()
    {
        Page page;
        page.showPartial({});
        // Both topics arrive as drafts, and the model has to remember their texts: whether a topic
        // was corrected can only be told by comparing with the draft once the check has ended.
        page.showPartial({section(u"A"_s, u"draft"_s, true), section(u"B"_s, u"same"_s, true)});
        QCOMPARE(page.model.draftTopics().size(), 2);
        // Both checks end here. A's text went from "draft" to "checked text" and gets the mark;
        // B's stayed "same" and does not.
        page.showPartial({section(u"A"_s, u"checked text"_s), section(u"B"_s, u"same"_s)});
        QCOMPARE(page.model.correctedTopics(), QStringList{u"section-0"_s});
        QCOMPARE(page.model.notes()->correctedTopics(), QStringList{u"section-0"_s});
        QVERIFY(page.model.draftTopics().isEmpty());
        QCOMPARE(page.delays, QList<qint64>{LectureStudyViewModel::correctedMarkMs});

        // Checked and changed again before the mark ends: the first removal still ends it.
        page.showPartial({section(u"A"_s, u"checked text"_s, true), section(u"B"_s, u"same"_s)});
        page.showPartial({section(u"A"_s, u"checked again"_s), section(u"B"_s, u"same"_s)});
        // Each correction schedules a removal of its own, even when the topic is already marked.
        QCOMPARE(page.scheduled.size(), 2);
        // Runs the older removal and takes it out of the list, which leaves one entry. The
        // positions used further down depend on that.
        page.scheduled.takeFirst()();
        QVERIFY(page.model.correctedTopics().isEmpty());
        QVERIFY(page.model.notes()->correctedTopics().isEmpty());

        // A mark of the last page never touches a new one.
        page.showPartial({section(u"A"_s, u"x"_s, true), section(u"B"_s, u"same"_s)});
        page.showPartial({section(u"A"_s, u"y"_s), section(u"B"_s, u"same"_s)});
        // Going to another tab and back starts a new page state, although the lecture and its
        // sections are the same.
        page.model.setTab(u"Actions"_s);
        page.model.setTab(u"Study notes"_s);
        page.showPartial({section(u"A"_s, u"z"_s, true), section(u"B"_s, u"same"_s)});
        page.showPartial({section(u"A"_s, u"w"_s), section(u"B"_s, u"same"_s)});
        QCOMPARE(page.model.correctedTopics(), QStringList{u"section-0"_s});
        // One entry was left from before, and the corrections to "y" and "w" added one each.
        // Entries 0 and 1 belong to the page before the tab change; the last one belongs to the
        // page now shown.
        QCOMPARE(page.scheduled.size(), 3);
        page.scheduled.at(0)(); // the old page's marks
        page.scheduled.at(1)();
        // The topic has the same id on both pages, so an old removal that went by the id alone
        // would have wiped this mark early.
        QCOMPARE(page.model.correctedTopics(), QStringList{u"section-0"_s});
        page.scheduled.last()();
        QVERIFY(page.model.correctedTopics().isEmpty());
    }

    // The tasks tab: counts, deadlines, chips and who may check a task off.
    void tasks()
    {
        // Declared before the page, whose model keeps a pointer to it. A set time keeps the
        // deadline texts the same on any day the test runs.
        ManualClock clock;
        clock.setNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc()));
        Page page;
        page.model.setClock(&clock);
        page.model.setTab(u"Actions"_s);
        // The rows cover a full date with a time, a date that cannot be read, a finished task
        // without a deadline, and a repeat of id "a". The repeat is dropped, which leaves three
        // rows: two open and one completed.
        page.in.record = withMaterial(
            lecture(), u"t1"_s,
            {{u"actions"_s,
              QJsonArray{
                  QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u"PS 2"_s}, {u"kind"_s, u"homework assignment"_s},
                              {u"dueDate"_s, u"2025-03-14"_s}, {u"dueTime"_s, u"09:05"_s},
                              {u"dueText"_s, u"next Friday"_s}, {u"dueConflict"_s, true}},
                  QJsonObject{{u"id"_s, u"b"_s}, {u"title"_s, u"Read"_s}, {u"dueDate"_s, u"soon"_s},
                              {u"dueText"_s, u"next Friday"_s}, {u"dueConflict"_s, true}},
                  QJsonObject{{u"id"_s, u"c"_s}, {u"title"_s, u"Sign up"_s}, {u"done"_s, true}},
                  QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u"repeat"_s}}}}});
        page.show();
        QCOMPARE(page.model.actionsCountLine(), u"2 open · 1 completed"_s);
        QAbstractItemModel *rows = page.model.actionsModel();
        QCOMPARE(rows->rowCount(), 3);
        // Looks a role up by the name that QML uses. An unknown name would give role 0, the
        // display role, instead of an error, so a misspelt name shows up only as a wrong value.
        const auto role = [rows](int row, const char *name) {
            return rows->data(rows->index(row, 0), rows->roleNames().key(name));
        };
        // A readable date wins over the words said in class, and the time is joined to it. The
        // second row's "soon" is no date, so its words are shown instead.
        QCOMPARE(role(0, "dueLine").toString(), u"Fri, Mar 14, 2025 · 9:05 AM"_s);
        QCOMPARE(role(0, "conflictLine").toString(), u"Said in class: “next Friday”. Check the day."_s);
        QCOMPARE(role(0, "kind").toString(), u"Homework Assignment"_s);
        QCOMPARE(role(1, "dueLine").toString(), u"next Friday"_s);
        // This row is marked as a conflict too, but its deadline line already consists of the
        // spoken words. With no date beside them there is nothing to compare.
        QCOMPARE(role(1, "conflictLine").toString(), QString());
        QCOMPARE(role(2, "dueLine").toString(), u"No deadline stated"_s);
        // The name says what a click would do, so a finished task offers to be marked incomplete.
        QCOMPARE(role(2, "accessibleName").toString(), u"Mark incomplete: Sign up"_s);
        QCOMPARE(role(0, "accessibleName").toString(), u"Complete: PS 2"_s);
        QVERIFY(role(0, "toggleEnabled").toBool());

        // Every check-off is off while any of these holds.
        const auto allOff = [&](const char *what) {
            // The rows are checked first, then the model is called directly, because a disabled
            // control alone would not stop another caller. The spy is created after the page is
            // shown, so it sees this one attempt.
            page.show();
            for (int r = 0; r < rows->rowCount(); ++r)
                QVERIFY2(!role(r, "toggleEnabled").toBool(), what);
            QSignalSpy toggles(&page.model, &LectureStudyViewModel::toggleRequested);
            page.model.toggle(u"a"_s);
            QVERIFY2(toggles.isEmpty(), what);
        };
        // Each case starts again from this copy, so a check-off is held back by the one condition
        // named and not by one left over.
        const LectureStudyViewModel::Inputs base = page.in;
        page.in.materialIsStale = true;
        allOff("stale");
        page.in = base;
        // The stored fingerprint still belongs to the shorter transcript, so the material is no
        // longer current even though the host has not called it stale.
        page.in.record->transcript = page.in.record->transcript.toString() + u" More."_s;
        allOff("not current");
        page.in = base;
        page.in.isGenerating = true;
        allOff("generating");
        page.in = base;
        // This id is none of the listed tasks. It still blocks every check-off, while no row may
        // show itself as being saved.
        page.in.savingActionID = u"class-sync"_s;
        allOff("saving another");
        QVERIFY(!role(0, "saving").toBool());
        page.in.savingActionID = u"a"_s;
        allOff("saving this one");
        QVERIFY(role(0, "saving").toBool());
        page.in = base;
        page.in.canEdit = false;
        allOff("read-only");

        // Capitals inside a word are lowered, and a hyphen starts a new word just as a blank does.
        QCOMPARE(LectureStudyViewModel::capitalizedKind(u"READING quiz-prep"_s), u"Reading Quiz-Prep"_s);
        // Without tasks the count line is empty rather than "0 open", and rows from the earlier
        // material are gone.
        page.in = withMaterialInputs(base, {});
        page.show();
        QCOMPARE(page.model.actionsCountLine(), QString());
        QCOMPARE(rows->rowCount(), 0);
    }

    // The exam hints tab: which hints show where, and its texts.
    void examHints_data()
    {
        QTest::addColumn<QJsonArray>("hints");
        QTest::addColumn<bool>("stressed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("reviewTitle");
        QTest::addColumn<QString>("reviewText");

        // `detail` starts with a label that sorts the hint into a category; the review flag is
        // separate from it, so an explicit hint can need review as well.
        const auto hint = [](const QString &detail, bool review = false) {
            QJsonObject row{{u"detail"_s, detail}, {u"evidence"_s, u"He said it."_s}};
            if (review)
                row.insert(u"verification"_s, u"needs_review"_s);
            return row;
        };
        const QString explicitHint = u"Explicit exam hint: Know the CLT."_s;
        const QString rest = u" mention the exam but couldn’t be summarized reliably. Read the professor’s words below."_s;
        QTest::newRow("nothing") << QJsonArray{} << false << QStringList{} << QString() << true << QString()
                                 << QString();
        QTest::newRow("stressed only") << QJsonArray{} << true << QStringList{} << QString() << true << QString()
                                       << QString();
        // The label is matched whatever its case. The first and third hints are equal and both
        // stay, since hints are told apart by position and not by text.
        QTest::newRow("three explicit, one in capitals")
            << QJsonArray{hint(explicitHint), hint(u"EXPLICIT EXAM HINT: Proofs."_s), hint(explicitHint)} << false
            << QStringList{u"exam-hint-0"_s, u"exam-hint-1"_s, u"exam-hint-2"_s} << u"3 hints"_s << false
            << QString() << QString();
        QTest::newRow("other categories are not shown")
            << QJsonArray{hint(u"Study support: Office hours."_s), hint(u"No label at all."_s)} << false
            << QStringList{} << QString() << true << QString() << QString();
        // The review flag goes before the label: the explicit hint is not listed, and both hints
        // count towards the passages. With something to review the tab is not empty, although no
        // hint is shown.
        QTest::newRow("two need review, none explicit")
            << QJsonArray{hint(explicitHint, true), hint(u"Exam topic: Sums."_s, true)} << false << QStringList{}
            << QString() << false << u"Exam hints aren’t ready yet"_s << u"2 lecture passages"_s + rest;
        // The id comes from the position in the full list, not among the hints shown. The study
        // support hint takes 0, so the one listed is "exam-hint-1". This keeps an id valid for
        // finding the hint in the material.
        QTest::newRow("one explicit, one needs review")
            << QJsonArray{hint(u"Study support: x"_s), hint(explicitHint), hint(explicitHint, true)} << false
            << QStringList{u"exam-hint-1"_s} << u"1 hint"_s << false << u"More instructions detected"_s
            << u"1 lecture passage"_s + rest;
    }
    void examHints()
    {
        QFETCH(QJsonArray, hints);
        QFETCH(bool, stressed);
        QFETCH(QStringList, shown);
        QFETCH(QString, countLine);
        QFETCH(bool, empty);
        QFETCH(QString, reviewTitle);
        QFETCH(QString, reviewText);
        Page page;
        page.model.setTab(u"Exam hints"_s);
        QJsonObject rows{{u"examHints"_s, hints}};
        // Both topics have the id "t" on purpose; unlike tasks, topics with a repeated id are
        // kept.
        if (stressed)
            rows.insert(u"stressedTopics"_s, QJsonArray{QJsonObject{{u"id"_s, u"t"_s}, {u"title"_s, u"Sums"_s},
                                                                    {u"quote"_s, u"Know this."_s}},
                                                        QJsonObject{{u"id"_s, u"t"_s}, {u"title"_s, u"Again"_s}}});
        page.in.record = withMaterial(lecture(), u"t1"_s, rows);
        page.show();
        QStringList ids;
        QAbstractItemModel *listed = page.model.examHintsModel();
        for (int r = 0; r < listed->rowCount(); ++r)
            ids << listed->data(listed->index(r, 0), listed->roleNames().key("hintId")).toString();
        QCOMPARE(ids, shown);
        QCOMPARE(page.model.hintsCountLine(), countLine);
        QCOMPARE(page.model.showsHintsEmpty(), empty);
        QCOMPARE(page.model.reviewText(), reviewText);
        // The title has a meaning only beside a review text, so it is left unchecked in rows
        // without one.
        if (!reviewText.isEmpty())
            QCOMPARE(page.model.reviewTitle(), reviewTitle);
        QCOMPARE(page.model.hasStressedTopics(), stressed);
        // Topics with one id are still two cards; quotes come in curly quotation marks.
        QAbstractItemModel *topics = page.model.stressedTopicsModel();
        QCOMPARE(topics->rowCount(), stressed ? 2 : 0);
        if (stressed)
            QCOMPARE(topics->data(topics->index(0, 0), topics->roleNames().key("quote")).toString(),
                     u"“Know this.”"_s);
    }

    // The tutor buttons: a fresh request for the lecture, starting at the hint or the topic.
    void tutorRequests()
    {
        // Declared before the page, so the router is still there when the page's model is
        // destroyed.
        TutorStudyRouter router(nullptr);
        Page page;
        page.model.setTutorRouter(&router);
        page.model.setTab(u"Exam hints"_s);
        NativeSessionRecord r = lecture();
        r.id = u"L1"_s;
        r.ownerUserId = u"owner-9"_s;
        r.title = u"Limits"_s;
        page.in.record = withMaterial(r, u"t1"_s, {});
        page.show();

        // The material has no hints at all. The position is read from the id itself, so
        // "exam-hint-4" in lecture "L1" becomes "hint:L1:4" without a lookup.
        page.model.practiceHint(u"exam-hint-4"_s);
        QVERIFY(router.request());
        // A copy, because the next request takes this one's place in the router and its id is
        // still needed for comparison.
        const TutorStudyRequest first = *router.request();
        QCOMPARE(first.kind, TutorStudyRequest::Kind::lecture);
        QCOMPARE(first.targetID, u"L1"_s);
        QCOMPARE(first.ownerID, u"owner-9"_s);
        QCOMPARE(first.title, u"Limits"_s);
        QCOMPARE(first.mode, TutorStudyRequest::Mode::learn);
        QCOMPARE(first.start, u"hint:L1:4"_s);
        page.model.practiceHint(u"exam-hint-4"_s);
        // Asking for the same hint twice gives two requests with different ids, so a listener can
        // tell a repeated click from a request it has already handled.
        QVERIFY(router.request()->id != first.id);
        page.model.learnStressedTopic(u"t2"_s);
        QCOMPARE(router.request()->start, u"stressed:L1:t2"_s);
    }

    // Source blocks: one set of open ids; two blocks of one id open and close together; the
    // transcript gets the source text.
    void sources()
    {
        Page page;
        page.in.record = withMaterial(lecture(), u"t1"_s, {});
        page.show();
        QSignalSpy asked(&page.model, &LectureStudyViewModel::sourceRequested);
        page.model.toggleSource(u"exam-hint-0"_s);
        page.model.toggleSource(u"a1"_s);
        // The list comes out in sorted order and not in the order of opening: "exam-hint-0" was
        // opened first and stands last. That makes it steady to compare.
        QCOMPARE(page.model.openSources(), (QStringList{u"a1"_s, u"exam-hint-0"_s}));
        page.model.toggleSource(u"exam-hint-0"_s);
        QCOMPARE(page.model.openSources(), QStringList{u"a1"_s});
        // The text is passed on as it is. Finding the matching place in the transcript is left to
        // the receiver; lectureSourceQuery() is the lookup for that.
        page.model.source(u"the evidence"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), u"the evidence"_s);
        // The notes tab's source blocks go the same way.
        page.model.notes()->showSource(u"note evidence"_s);
        QCOMPARE(asked.size(), 2);
    }
};

// Needs an event loop but no window, so the application is created without a GUI and the test runs
// where there is no display.
QTEST_GUILESS_MAIN(TestLectureStudy)
#include "tst_lecturestudy.moc"
