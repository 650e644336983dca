// A lecture's study page and side panel, shown offscreen through the screen harness: notes,
// tasks, the prepare card with its button, read-only, generating with the progress card; the
// side panel's tutor and materials faces. Each state goes to
// <build>/screenshots/classes-<state>.png.

#include "FakeAccount.h"
#include "Gate.h"
#include "ScreenHarness.h"
#include "backend/NativeCaptureError.h"
#include "classes/LectureResourcesModel.h"
#include "classes/LectureStudyViewModel.h"
#include "classes/MacLecturePanelTab.h"
#include "services/TutorStudyRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the record's transcript and as the text behind the material's fingerprint. A test
// that builds its material from this constant gets current notes; a test that builds it from other
// words gets stale ones.
const QString transcript = u"A sample is the part of a population we measure. The mean adds every value and divides "
                           u"by how many there are; the median is the middle value once sorted."_s;

// Builds saved study material as the JSON a record stores. `forTranscript` goes into the
// fingerprint and nothing else, so the same notes, tasks and hints can be made current or out of
// date for the record that lecture() returns.
QJsonObject material(const QString &forTranscript)
{
    auto section = [](const QString &title, const QString &text) {
        return QJsonObject{{u"title"_s, title}, {u"explanation"_s, text}, {u"evidence"_s, text}};
    };
    // Tasks share one deadline text and one evidence sentence. tasksTab() compares the requested
    // source with that sentence, so the two have to change together.
    auto task = [](const QString &id, const QString &title, const QString &instructions, bool done) {
        return QJsonObject{{u"id"_s, id},         {u"title"_s, title}, {u"instructions"_s, instructions},
                           {u"dueText"_s, u"Monday"_s}, {u"done"_s, done}, {u"kind"_s, u"homework"_s},
                           {u"evidence"_s, u"Problem set two is due Monday."_s}};
    };
    // A hint that needs review carries an extra `verification` key; for an ordinary hint the key
    // is absent rather than false. The hint's own quote is kept apart from the evidence, which is
    // the same for both hints.
    auto hint = [](const QString &detail, const QString &quote, bool review) {
        QJsonObject row{{u"detail"_s, detail}, {u"evidence"_s, u"This will be on the exam, so know the median."_s},
                        {u"assessmentQuote"_s, quote}, {u"sourceSection"_s, u"Part 2"_s}};
        if (review)
            row.insert(u"verification"_s, u"needs_review"_s);
        return row;
    };
    // The ids and positions below are what the tests look for: the explicit hint is at index 0 and
    // becomes "hint:lec-1:0" in a tutor request, the topic "t1" becomes "stressed:lec-1:t1", and
    // "ps2" is the task whose check-off and source are clicked. The second hint is marked for
    // review, so the exam hints tab has both kinds to show.
    return {{u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(forTranscript)},
            {u"examHints"_s,
             QJsonArray{hint(u"Explicit exam hint: Mean versus median\nThe professor said the midterm asks when the "
                             u"median beats the mean.\nPossible question: When is the median the better summary?\n"
                             u"Prepare: Compute both for a skewed sample."_s,
                             u"This will be on the exam."_s, false),
                        hint(u"Exam topic: Sampling"_s, u"Sampling comes up on the quiz, I think."_s, true)}},
            {u"stressedTopics"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"t1"_s},
                                    {u"title"_s, u"Samples are not populations"_s},
                                    {u"point"_s, u"Every statistic describes the sample it came from."_s},
                                    {u"quote"_s, u"Never confuse the two."_s},
                                    {u"section"_s, u"Part 1"_s}}}},
            {u"sections"_s,
             QJsonArray{section(u"Samples and populations"_s, u"A sample is the part of a population we measure."_s),
                        section(u"Mean and median"_s,
                                u"The mean adds every value and divides by how many there are; the median is the "
                                u"middle value once sorted."_s)}},
            {u"actions"_s, QJsonArray{task(u"ps2"_s, u"Work through problem set two"_s, u"All questions."_s, false),
                                      task(u"read"_s, u"Read the chapter on variance"_s, u"On the midterm."_s, false),
                                      task(u"group"_s, u"Sign up for a tutorial group"_s, {}, true)}}};
}

// A lecture without study material, which each test adds when it needs it. The owner "u1" is also
// the user that materials() signs in, and "lec-1" is the id given to the materials model.
NativeSessionRecord lecture()
{
    NativeSessionRecord r;
    r.id = u"lec-1"_s;
    r.title = u"Introduction to statistics"_s;
    r.ownerUserId = u"u1"_s;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.transcript = transcript;
    return r;
}

} // namespace

// Each test builds its inputs from owner(), shows them through showStudy() or loads a component
// directly, then finds items by object name, clicks them and reads the result from the model's
// signals and state. The study page's model is a member, so it outlives a single test, while the
// screen is taken down after each one by cleanup().
class TestLectureScreens : public QObject
{
    Q_OBJECT

    // A lecture's materials model with `documents` files; its preparation held on `held`, failing,
    // or answering at once.
    static std::unique_ptr<LectureResourcesModel> materials(FakeAccount *account, int documents,
                                                            const QString &prepare, TestGate *held)
    {
        // The signed-in user has to be the same "u1" that is passed to the model at the end of
        // this function.
        account->signIn(u"u1"_s, u"token-1"_s);
        NativeLectureResources listed;
        listed.revision = 1;
        // Ids count from 0 and names from 1: two documents give "d0" with "Week 1.pdf" and "d1"
        // with "Week 2.pdf".
        for (int i = 0; i < documents; ++i) {
            NativeLectureDocument d;
            d.id = u"d"_s + QString::number(i);
            d.name = u"Week "_s + QString::number(i + 1) + u".pdf"_s;
            d.format = u"pdf"_s;
            listed.documents.append(d);
        }
        LectureResourcesModel::Services services;
        // A coroutine lambda reads its captures from the closure object, not from its own frame,
        // so the closure has to stay alive as long as a call is suspended. `listed` is captured by
        // value because this function has returned by the time the model asks.
        services.list = [listed](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources(listed);
        };
        // The throw happens inside the coroutine, so the model meets it when it awaits the task,
        // as it would a server's refusal. Any value other than "fail" waits on the gate, so such a
        // preparation ends only once the test has opened `held`; the gate is held by pointer and
        // must outlive the model.
        services.prepare = [listed, prepare, held](QString, QString, QString, std::optional<QString>, bool) -> QCoro::Task<NativeLectureResources> {
            if (prepare == u"fail"_s)
                throw NativeCaptureError::server(u"The slides could not be read."_s);
            co_await held->wait();
            co_return NativeLectureResources(listed);
        };
        services.progress = [](QString, QString, qint64) -> QCoro::Task<NativeLectureResourceUpdate> {
            co_return NativeLectureResourceUpdate{};
        };
        return std::make_unique<LectureResourcesModel>(u"lec-1"_s, u"u1"_s, account, services);
    }

    // Qt Test runs the whole class on one object, so the open source blocks and the tutor router
    // set by one test are still there for the next. Tests that change them put them back at their
    // end.
    LectureStudyViewModel model;
    ScreenHarness screens{u"classes"_s};

    // Puts the model in its final state before the view is loaded, so the view's first bindings
    // already see the tab and inputs under test. The result is false when loading fails, which is
    // why callers wrap it in QVERIFY.
    bool showStudy(const LectureStudyViewModel::Inputs &inputs, const QString &tab)
    {
        model.setTab(tab);
        model.setInputs(inputs);
        return screens.load(u"Tovrin.Classes"_s, u"LectureStudyView"_s, {{u"model"_s, QVariant::fromValue(&model)}},
                            {720, 640});
    }

    // The starting point of the study page tests: someone who may edit a lecture that has no notes
    // yet. The read-only message is filled in here too, so readOnly() has to change just
    // `canEdit`.
    LectureStudyViewModel::Inputs owner()
    {
        LectureStudyViewModel::Inputs in;
        in.record = lecture();
        in.canEdit = true;
        in.readOnlyMessage = u"Only the lecture owner can generate or update its study material."_s;
        return in;
    }

private slots:
    // Runs after every test function and after every data row. A test whose own checks have passed
    // can therefore still fail here, when the screen logged a warning.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)"); }

    void notesOfSavedMaterial()
    {
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(transcript)).toJson(QJsonDocument::Compact);
        QVERIFY(showStudy(in, u"Study notes"_s));
        // The fingerprint matches the record's transcript, so there is nothing to update and the
        // button stays away. updateButtonOfStaleMaterial() is the opposite case.
        QVERIFY(!screens.isShown(u"lecture-generate"_s));
        QVERIFY(screens.screenshot(u"study-notes"_s));
    }

    void tasksWhileOneIsSaving()
    {
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(transcript)).toJson(QJsonDocument::Compact);
        // Names one of the three tasks in the material, so the picture has a row being saved next
        // to rows that are merely held back by it.
        in.savingActionID = u"read"_s;
        QVERIFY(showStudy(in, u"Actions"_s));
        QVERIFY(screens.screenshot(u"study-tasks-saving"_s));
    }

    void updateButtonOfStaleMaterial()
    {
        auto in = owner();
        // The record keeps its usual transcript while the fingerprint is taken from other words.
        // The mismatch is what makes the notes stale and brings the button up.
        in.record->studyMaterialData = QJsonDocument(material(u"an older transcript"_s)).toJson(QJsonDocument::Compact);
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.isShown(u"lecture-generate"_s));
        // A spy records from its construction on, so it has to be in place before the click.
        QSignalSpy generate(&model, &LectureStudyViewModel::generateRequested);
        QVERIFY(screens.click(screens.find(u"lecture-generate"_s)));
        QCOMPARE(generate.size(), 1);
        QVERIFY(screens.screenshot(u"study-update"_s));
    }

    void generateButtonAfterAMessage()
    {
        auto in = owner();
        // The message matters for the button as well as for the status line: an editor with
        // neither notes nor a message gets the progress card instead of the prepare card, as
        // generationCard_data() in tst_lecturestudy.cpp spells out.
        in.message = u"The transcript changed. Refresh the lecture before updating its notes."_s;
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.isShown(u"lecture-generate"_s));
        QVERIFY(screens.isShown(u"lectureStatusLine"_s));
        QVERIFY(screens.screenshot(u"study-generate"_s));
    }

    // The tasks tab: count line, a source block opened, a check-off handed to the host.
    void tasksTab()
    {
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(transcript)).toJson(QJsonDocument::Compact);
        QVERIFY(showStudy(in, u"Actions"_s));
        QVERIFY(screens.isShown(u"lecture-actions"_s));
        QSignalSpy toggles(&model, &LectureStudyViewModel::toggleRequested);
        QVERIFY(screens.click(screens.find(u"lecture-action-ps2"_s)));
        QCOMPARE(toggles.size(), 1);
        // The signal carries the whole task, not just its id, so the argument is unpacked as an
        // Action before the id is compared.
        QCOMPARE(toggles.first().first().value<NativeLectureMaterial::Action>().id, u"ps2"_s);

        QVERIFY(!screens.isShown(u"lecture-source-open"_s));
        // Several tasks have a source block with this object name. The open id checked next shows
        // that the one found belongs to "ps2", the first task.
        QVERIFY(screens.click(screens.find(u"lecture-source-toggle"_s)));
        QCOMPARE(model.openSources(), QStringList{u"ps2"_s});
        // The block's content may appear a few event loop turns after the click, so this waits
        // instead of checking once.
        QTRY_VERIFY(screens.isShown(u"lecture-source-open"_s));
        QSignalSpy sources(&model, &LectureStudyViewModel::sourceRequested);
        QVERIFY(screens.click(screens.find(u"lecture-source-open"_s)));
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources.first().first().toString(), u"Problem set two is due Monday."_s);
        QVERIFY(screens.screenshot(u"study-tasks"_s));
        // Closes the block again, because the model and its set of open sources are shared with
        // the tests that follow.
        model.toggleSource(u"ps2"_s);
    }

    // The exam hints tab: an explicit hint with its practice box, a stressed topic and the
    // passages that need review; the tutor buttons ask the router.
    void examHintsTab()
    {
        TutorStudyRouter router(nullptr);
        // The model gets a plain pointer to a router that lives in this function, so the pointer
        // is taken back at the end, before the router is destroyed.
        model.setTutorRouter(&router);
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(transcript)).toJson(QJsonDocument::Compact);
        QVERIFY(showStudy(in, u"Exam hints"_s));
        QVERIFY(screens.isShown(u"lecture-exam-hint"_s));
        QVERIFY(screens.isShown(u"lecture-stressed-topic"_s));
        QVERIFY(screens.isShown(u"lecture-hints-review"_s));
        QVERIFY(screens.click(screens.find(u"lecture-practice-hint"_s)));
        QVERIFY(router.request());
        // Made of the lecture's id and the hint's position in the material, here 0. The stressed
        // topic below is named by its own id "t1" instead of a position.
        QCOMPARE(router.request()->start, u"hint:lec-1:0"_s);
        QVERIFY(screens.click(screens.find(u"lecture-learn-topic"_s)));
        QCOMPARE(router.request()->start, u"stressed:lec-1:t1"_s);
        QVERIFY(screens.click(screens.find(u"lecture-source-toggle"_s)));
        QTRY_VERIFY(screens.isShown(u"lecture-source-open"_s));
        QVERIFY(screens.screenshot(u"study-exam-hints"_s));
        // A hint's source block is kept under "exam-hint-" and its index, which is the name needed
        // to close it again.
        model.toggleSource(u"exam-hint-0"_s);
        model.setTutorRouter(nullptr);
    }

    void readOnly()
    {
        auto in = owner();
        in.canEdit = false;
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(!screens.isShown(u"lecture-generate"_s));
        QVERIFY(screens.screenshot(u"study-readonly"_s));
    }

    void generatingWithTheProgressCard()
    {
        auto in = owner();
        in.isGenerating = true;
        in.progress = u"2 of 4 parts ready"_s;
        in.notesState.completed = 2;
        in.notesState.total = 4;
        // The times are relative to the moment of the run, so the heartbeat is always three
        // seconds old and the picture does not depend on the date.
        in.notesState.heartbeatAt = QDateTime::currentDateTimeUtc().addSecs(-3);
        // Only the sections are handed over, as notes that are still being written; the material's
        // tasks and hints are left out.
        in.notesSoFar = QJsonObject{{u"sections"_s, material(transcript).value(u"sections"_s)}};
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.isShown(u"lecture-notes-progress"_s));
        QVERIFY(screens.screenshot(u"study-generating"_s));

        // Waiting to try again.
        in.notesState.resumeAt = QDateTime::currentDateTimeUtc().addSecs(20);
        // A resume time still ahead is what counts as waiting. Twenty seconds leave enough room to
        // load the view and take the picture before the wait would be over.
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.screenshot(u"study-generating-waiting"_s));
    }

    // The materials bar over a lecture's materials model: its texts, the preparation's status
    // line, the failure with "Retry" for managers only, and the open request.
    void materialsBar_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<QString>("prepare"); // "", "hold" or "fail"
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("line"); // the object shown under the card, or ""
        // Without files the subtitle describes what belongs here, and the button depends on the
        // right to manage: a manager is offered to add, a viewer to look. Once there are files,
        // the subtitle counts them and the button reads the same for both.
        QTest::newRow("empty, manager") << 0 << true << QString() << u"Slides and class notes"_s
                                        << u"Add slides / PDF"_s << QString();
        QTest::newRow("empty, viewer") << 0 << false << QString() << u"Slides and class notes"_s
                                       << u"View materials"_s << QString();
        QTest::newRow("two files") << 2 << false << QString() << u"2 files"_s << u"View materials"_s << QString();
        QTest::newRow("preparing") << 1 << true << u"hold"_s << u"1 file"_s << u"View materials"_s
                                   << u"lecture-materials-status"_s;
        QTest::newRow("failed") << 1 << true << u"fail"_s << u"1 file"_s << u"View materials"_s
                                << u"lecture-materials-failure"_s;
    }
    void materialsBar()
    {
        QFETCH(int, documents);
        QFETCH(bool, canManage);
        QFETCH(QString, prepare);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        QFETCH(QString, line);
        FakeAccount account;
        TestGate held;
        // The account and the gate are declared before the model, so they are destroyed after it.
        // The model and its services keep pointers to both.
        auto resources = materials(&account, documents, prepare, &held);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacLectureMaterialsBar"_s,
                             {{u"resources"_s, QVariant::fromValue(resources.get())},
                              {u"canManage"_s, canManage},
                              {u"loadKey"_s, u"lec-1|fp"_s}},
                             {640, 160}));
        // The test never starts a load itself; showing the bar with a model and a load key is what
        // sets it off.
        QTRY_VERIFY(resources->loaded());
        if (!line.isEmpty())
            QTRY_VERIFY(screens.isShown(line));
        QCOMPARE(screens.find(u"lectureMaterialsSubtitle"_s)->property("text").toString(), subtitle);
        QCOMPARE(screens.root()->property("buttonTitle").toString(), button);
        // At most one of the two lines may show. In rows where `line` is empty both have to be
        // hidden.
        for (const QString &other : {u"lecture-materials-status"_s, u"lecture-materials-failure"_s})
            QCOMPARE(screens.isShown(other), other == line);
        if (line == u"lecture-materials-failure"_s)
            QVERIFY(screens.isShown(u"lecture-materials-retry"_s));
        // The signal is declared in QML and has no C++ member to point to, so the spy takes its
        // signature as a string.
        QSignalSpy opened(screens.root(), SIGNAL(openRequested()));
        QVERIFY(screens.click(screens.find(u"lecture-materials-open"_s)));
        QCOMPARE(opened.size(), 1);
        // The row's tag becomes part of the file name: blanks turn into hyphens and commas go, so
        // "empty, manager" gives "materials-bar-empty-manager".
        QVERIFY(screens.screenshot(u"materials-bar-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));
        // As narrow as a small window's notes column: the texts keep their words and the
        // button, under them, stays inside the card.
        screens.root()->setWidth(280);
        screens.window()->resize(280, 160);
        QQuickItem *openButton = screens.find(u"lecture-materials-open"_s);
        // The button's right edge is mapped into the bar's coordinates and must leave a margin of
        // 16: at a width of 280 it may reach 264 at most. Layout follows the resize later, hence
        // the wait.
        QTRY_VERIFY(openButton->mapToItem(screens.root(), QPointF(openButton->width(), 0)).x() <= 280 - 16);
        for (const QString &text : {u"lectureMaterialsTitle"_s, u"lectureMaterialsSubtitle"_s})
            QTRY_VERIFY2(!screens.find(text)->property("truncated").toBool(), qPrintable(text));
        QVERIFY(screens.screenshot(u"materials-bar-narrow-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));
        if (prepare == u"hold"_s) {
            // The bar goes away while the preparation runs: the preparation still ends as the
            // model's own work, without a cancellation taken for a failure.
            QVERIFY(screens.reset());
            held.open();
            QTRY_VERIFY(!resources->busy());
            QCOMPARE(resources->error(), QString());
            return;
        }
        // Lets go of any preparation still waiting on the gate before the model and the gate are
        // destroyed.
        held.open();
        QVERIFY(screens.reset());
        if (line != u"lecture-materials-failure"_s)
            return;

        // Someone who cannot manage sees a failure (here of a preparation a manager started
        // elsewhere) without "Retry"; the viewer's own load starts none.
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacLectureMaterialsBar"_s,
                             {{u"resources"_s, QVariant::fromValue(resources.get())},
                              {u"canManage"_s, false},
                              {u"loadKey"_s, u"lec-1|fp"_s}},
                             {640, 160}));
        QTRY_VERIFY(!resources->loading());
        QVERIFY(!screens.isShown(u"lecture-materials-failure"_s));
        // A viewer has no button for this, so the model is asked directly. Its service still
        // throws, which produces the failure that the viewer should see without "Retry".
        resources->retryPreparation();
        QTRY_VERIFY(screens.isShown(u"lecture-materials-failure"_s));
        QVERIFY(!screens.isShown(u"lecture-materials-retry"_s));
        QVERIFY(screens.screenshot(u"materials-bar-failed-viewer"_s));
    }

    void sidePanelFaces_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("state");
        // The enum goes through the table as an int because the scene below declares its `tab`
        // property as one.
        QTest::newRow("tutor") << int(MacLecturePanelTab::Tutor) << u"sidepanel-tutor"_s;
        QTest::newRow("materials") << int(MacLecturePanelTab::Materials) << u"sidepanel-materials"_s;
    }

    void sidePanelFaces()
    {
        QFETCH(int, tab);
        QFETCH(QString, state);
        const QByteArray scene = R"(
import QtQuick
import Tovrin.Design
import Tovrin.Classes
Rectangle {
    id: host
    property int tab
    color: TovrinColor.background
    MacLectureSidePanel {
        objectName: "panel"
        anchors.fill: parent
        sessionId: "lec-1"
        tab: host.tab
        onTabChosen: (value) => host.tab = value
        tutor: Component {
            Item {
                objectName: "tutorStandIn"
                property MacLectureSidePanel panelTabs
                MacPanelTabs {
                    x: 16
                    tab: parent.panelTabs ? parent.panelTabs.tab : MacLecturePanel.Tutor
                    tutorTitle: "Ask Tovrin"
                    onChosen: (value) => parent.panelTabs.tabChosen(value)
                }
            }
        }
    }
}
)";
        QVERIFY(screens.loadQml(scene, {{u"tab"_s, tab}}, {420, 560}));
        const bool tutor = tab == int(MacLecturePanelTab::Tutor);
        // Both faces exist at the same time and are switched by opacity, so the hidden one must
        // also be disabled or it could still take clicks and focus.
        QCOMPARE(screens.find(u"lectureTutorFace"_s)->opacity(), tutor ? 1.0 : 0.0);
        QCOMPARE(screens.find(u"lectureMaterialsFace"_s)->opacity(), tutor ? 0.0 : 1.0);
        QCOMPARE(screens.find(u"lectureTutorFace"_s)->isEnabled(), tutor);
        QVERIFY(screens.screenshot(state));
    }
};

// The screens need a GUI application, which this macro creates. The include after it brings in the
// meta-object code that a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TestLectureScreens)
#include "tst_lecturescreens.moc"
