// The study material's readers, the source lookup and the study page's rules.
#include "classes/LectureStudyViewModel.h"
#include "classes/NativeLectureMaterial.h"
#include "design/NotificationCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

NativeTranscriptSegment segment(const QString &speaker, const QString &text)
{
    NativeTranscriptSegment s;
    s.speaker = speaker;
    s.text = text;
    return s;
}

NativeSessionRecord lecture(const QString &transcript = u"One two three four five."_s)
{
    NativeSessionRecord r;
    r.id = u"lec"_s;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.transcript = transcript;
    return r;
}

QByteArray materialBytes(const QString &transcript)
{
    return QJsonDocument(QJsonObject{{u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(transcript)},
                                     {u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"A"_s}}}},
                                     {u"actions"_s, QJsonArray{QJsonObject{{u"id"_s, u"a1"_s}}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestLectureStudy : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndTexts()
    {
        const NativeLectureMaterial m{QJsonObject{
            {u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"  First  "_s}, {u"part"_s, 2.9}, {u"checking"_s, u"yes"_s}},
                                       QJsonObject{{u"title"_s, 7}, {u"part"_s, u"2"_s}}}},
            {u"actions"_s, QJsonArray{QJsonObject{{u"id"_s, u" a1 "_s}, {u"title"_s, u"first"_s}, {u"done"_s, true}},
                                      QJsonObject{{u"id"_s, u"a1"_s}, {u"title"_s, u"repeat"_s}},
                                      QJsonObject{{u"title"_s, u"no id"_s}},
                                      QJsonObject{{u"id"_s, u"a2"_s}, {u"done"_s, u"true"_s}}}}}};
        const auto sections = m.sections();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0).id, u"section-0"_s);
        QCOMPARE(sections.at(0).title, u"First"_s);
        QCOMPARE(sections.at(0).part, std::optional<qint64>(2));
        QVERIFY(!sections.at(0).checking);
        QCOMPARE(sections.at(1).title, QString()); // numbers are never text
        QVERIFY(!sections.at(1).part);

        const auto actions = m.actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).id, u"a1"_s);
        QCOMPARE(actions.at(0).title, u"first"_s);
        QVERIFY(actions.at(0).done);
        QCOMPARE(actions.at(1).id, u"a2"_s);
        QVERIFY(!actions.at(1).done);

        // One row that is not an object empties the list; unreadable bytes give no material.
        const NativeLectureMaterial mixed{QJsonObject{{u"sections"_s, QJsonArray{QJsonObject{}, u"text"_s}}}};
        QVERIFY(mixed.sections().isEmpty());
        QVERIFY(NativeLectureMaterial::fromData(QByteArray("[1,2]")).raw.isEmpty());
        QVERIFY(NativeLectureMaterial::fromData(std::nullopt).actions().isEmpty());
    }

    void sourceQuery_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("case, accents and blanks") << u"  the CAFÉ   opens at nine "_s << u"The café opens at nine."_s;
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
        r.transcriptSegments = {segment(u"S1"_s, u"   "_s), segment(u"S1"_s, u"The café opens at nine."_s),
                                segment(u"S2"_s, u"the cafe opens at nine"_s)};
        QCOMPARE(lectureSourceQuery(r, snippet), expected);
    }

    void transcriptFacts()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        NativeSessionRecord r = lecture(QString(u"word "_s).repeated(12345));
        QCOMPARE(LectureStudyViewModel::transcriptFacts(r, english), u"12,345 words"_s);
        r.transcriptSegments = {segment(u"A"_s, {}), segment(u"B"_s, {}), segment(u"A"_s, {}), segment({}, {})};
        QCOMPARE(LectureStudyViewModel::transcriptFacts(r, english), u"12,345 words · 2 speakers"_s);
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
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("actionLine");
        QTest::addColumn<QString>("button");

        const NativeSessionRecord plain = lecture();
        NativeSessionRecord current = plain;
        current.studyMaterialData = materialBytes(plain.transcript);
        NativeSessionRecord stale = plain;
        stale.studyMaterialData = materialBytes(u"before the edit"_s);
        NativeSessionRecord verdict = plain;
        verdict.studyMaterialError = u"No teaching here."_s;
        verdict.studyMaterialErrorCode = u"LECTURE_EVIDENCE"_s;
        NativeSessionRecord failed = plain;
        failed.studyMaterialError = u"It failed."_s;
        const NativeSessionRecord silent = lecture(u"  "_s);

        QTest::newRow("current material: no card") << current << true << false << QString() << false << u"prepare"_s
                                                    << u"generate"_s << u"Update study material"_s;
        QTest::newRow("stale material: update") << stale << true << false << QString() << true << u"prepare"_s
                                                << u"generate"_s << u"Update study material"_s;
        QTest::newRow("editor before a run sees progress") << plain << true << false << QString() << true
                                                           << u"progress"_s << u"generate"_s
                                                           << u"Generate study material"_s;
        QTest::newRow("a message brings back the button")
            << plain << true << false << u"Stopped."_s << true << u"prepare"_s << u"generate"_s
            << u"Generate study material"_s;
        QTest::newRow("a stored failure brings back the button")
            << failed << true << false << QString() << true << u"prepare"_s << u"generate"_s
            << u"Generate study material"_s;
        QTest::newRow("read-only") << plain << false << false << QString() << true << u"prepare"_s << u"readOnly"_s
                                   << u"Generate study material"_s;
        QTest::newRow("verdict") << verdict << true << false << QString() << true << u"noNotes"_s << u"generate"_s
                                 << u"Generate study material"_s;
        QTest::newRow("generating over a verdict") << verdict << true << true << QString() << true << u"prepare"_s
                                                   << u"generate"_s << u"Creating study material…"_s;
        QTest::newRow("no transcript") << silent << true << false << QString() << true << u"prepare"_s
                                       << u"needsTranscript"_s << u"Generate study material"_s;
    }

    void generationCard()
    {
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, canEdit);
        QFETCH(bool, generating);
        QFETCH(QString, message);
        QFETCH(bool, card);
        QFETCH(QString, kind);
        QFETCH(QString, actionLine);
        QFETCH(QString, button);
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
        QCOMPARE(m.generateTitle(), u"1 of 3 parts ready"_s);
        QVERIFY(!m.generateEnabled());
        QCOMPARE(m.contentKind(), u"partialNotes"_s);
        QCOMPARE(m.sectionsModel()->rowCount(), 1);
        m.setTab(u"Exam hints"_s);
        QCOMPARE(m.contentKind(), QString());
        QCOMPARE(m.sectionsModel()->rowCount(), 0);

        // Saved material: tasks on their tab; a task being saved disables every check-off.
        in.isGenerating = false;
        in.record->studyMaterialData = materialBytes(in.record->transcript);
        in.savingActionID = u"a1"_s;
        m.setTab(u"Actions"_s);
        m.setInputs(in);
        QCOMPARE(m.contentKind(), u"actions"_s);
        QCOMPARE(m.actionsModel()->rowCount(), 1);
        QSignalSpy toggles(&m, &LectureStudyViewModel::toggleRequested);
        QSignalSpy generates(&m, &LectureStudyViewModel::generateRequested);
        m.toggle(u"a1"_s);
        m.generate();
        QCOMPARE(toggles.size(), 0);
        QCOMPARE(generates.size(), 0);
        in.savingActionID.clear();
        m.setInputs(in);
        m.toggle(u"a1"_s);
        m.toggle(u"unknown"_s);
        QCOMPARE(toggles.size(), 1);
    }
    // The notes tab's materials bar: shown with saved notes only, its texts, who manages the
    // materials, and the request it posts for its own lecture.
    void materialsBar_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("manages");
        QTest::newRow("own lecture") << "me" << false << true << true;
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
        NotificationCenter notices;
        QSignalSpy posted(&notices, &NotificationCenter::showLectureMaterials);
        LectureStudyViewModel m;
        m.setNotices(&notices);
        LectureStudyViewModel::Inputs in;
        in.record = lecture();
        in.record->ownerUserId = owner;
        in.record->sharedWithMe = shared;
        in.canEdit = canEdit;
        in.profileId = u"me"_s;
        m.setInputs(in);
        QVERIFY(!m.showsMaterialsBar()); // no saved notes yet

        in.record->studyMaterialData = materialBytes(in.record->transcript);
        m.setInputs(in);
        QVERIFY(m.showsMaterialsBar());
        QCOMPARE(m.canManageMaterials(), manages);
        QCOMPARE(m.materialsSubtitle(), u"Slides and class notes"_s);
        QCOMPARE(m.materialsButtonTitle(), manages ? u"Add slides / PDF"_s : u"View materials"_s);
        m.setTab(u"Actions"_s);
        QVERIFY(!m.showsMaterialsBar());

        m.showMaterials();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), u"lec"_s);
    }

    void materialsTexts()
    {
        QCOMPARE(LectureStudyViewModel::materialsSubtitle(0), u"Slides and class notes"_s);
        QCOMPARE(LectureStudyViewModel::materialsSubtitle(1), u"1 file"_s);
        QCOMPARE(LectureStudyViewModel::materialsSubtitle(2), u"2 files"_s);
        QCOMPARE(LectureStudyViewModel::materialsButtonTitle(0, true), u"Add slides / PDF"_s);
        QCOMPARE(LectureStudyViewModel::materialsButtonTitle(0, false), u"View materials"_s);
        QCOMPARE(LectureStudyViewModel::materialsButtonTitle(3, true), u"View materials"_s);
    }
};

QTEST_GUILESS_MAIN(TestLectureStudy)
#include "tst_lecturestudy.moc"
