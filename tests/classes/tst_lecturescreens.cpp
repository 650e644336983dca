// A lecture's study page and side panel, shown offscreen through the screen harness: notes,
// tasks, the prepare card with its button, read-only, generating with the progress card; the
// side panel's tutor and materials faces. Each state goes to
// <build>/screenshots/classes-<state>.png.
#include "TovrinQmlPlugins.h"

#include "ScreenHarness.h"
#include "classes/LectureStudyViewModel.h"
#include "classes/MacLecturePanelTab.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString transcript = u"A sample is the part of a population we measure. The mean adds every value and divides "
                           u"by how many there are; the median is the middle value once sorted."_s;

QJsonObject material(const QString &forTranscript)
{
    auto section = [](const QString &title, const QString &text) {
        return QJsonObject{{u"title"_s, title}, {u"explanation"_s, text}, {u"evidence"_s, text}};
    };
    auto task = [](const QString &id, const QString &title, const QString &instructions, bool done) {
        return QJsonObject{{u"id"_s, id}, {u"title"_s, title}, {u"instructions"_s, instructions},
                           {u"dueText"_s, u"Monday"_s}, {u"done"_s, done}};
    };
    return {{u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(forTranscript)},
            {u"sections"_s,
             QJsonArray{section(u"Samples and populations"_s, u"A sample is the part of a population we measure."_s),
                        section(u"Mean and median"_s,
                                u"The mean adds every value and divides by how many there are; the median is the "
                                u"middle value once sorted."_s)}},
            {u"actions"_s, QJsonArray{task(u"ps2"_s, u"Work through problem set two"_s, u"All questions."_s, false),
                                      task(u"read"_s, u"Read the chapter on variance"_s, u"On the midterm."_s, false),
                                      task(u"group"_s, u"Sign up for a tutorial group"_s, {}, true)}}};
}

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

class TestLectureScreens : public QObject
{
    Q_OBJECT

    LectureStudyViewModel model;
    ScreenHarness screens{u"classes"_s};

    bool showStudy(const LectureStudyViewModel::Inputs &inputs, const QString &tab)
    {
        model.setTab(tab);
        model.setInputs(inputs);
        return screens.load(u"Tovrin.Classes"_s, u"LectureStudyView"_s, {{u"model"_s, QVariant::fromValue(&model)}},
                            {720, 640});
    }

    LectureStudyViewModel::Inputs owner()
    {
        LectureStudyViewModel::Inputs in;
        in.record = lecture();
        in.canEdit = true;
        in.readOnlyMessage = u"Only the lecture owner can generate or update its study material."_s;
        return in;
    }

private slots:
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)"); }

    void notesOfSavedMaterial()
    {
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(transcript)).toJson(QJsonDocument::Compact);
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(!screens.isShown(u"lecture-generate"_s));
        QVERIFY(screens.screenshot(u"study-notes"_s));
    }

    void tasksWhileOneIsSaving()
    {
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(transcript)).toJson(QJsonDocument::Compact);
        in.savingActionID = u"read"_s;
        QVERIFY(showStudy(in, u"Actions"_s));
        QVERIFY(screens.screenshot(u"study-tasks-saving"_s));
    }

    void updateButtonOfStaleMaterial()
    {
        auto in = owner();
        in.record->studyMaterialData = QJsonDocument(material(u"an older transcript"_s)).toJson(QJsonDocument::Compact);
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.isShown(u"lecture-generate"_s));
        QSignalSpy generate(&model, &LectureStudyViewModel::generateRequested);
        QVERIFY(screens.click(screens.find(u"lecture-generate"_s)));
        QCOMPARE(generate.size(), 1);
        QVERIFY(screens.screenshot(u"study-update"_s));
    }

    void generateButtonAfterAMessage()
    {
        auto in = owner();
        in.message = u"The transcript changed. Refresh the lecture before updating its notes."_s;
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.isShown(u"lecture-generate"_s));
        QVERIFY(screens.isShown(u"lectureStatusLine"_s));
        QVERIFY(screens.screenshot(u"study-generate"_s));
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
        in.notesState.heartbeatAt = QDateTime::currentDateTimeUtc().addSecs(-3);
        in.notesSoFar = QJsonObject{{u"sections"_s, material(transcript).value(u"sections"_s)}};
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.isShown(u"lecture-notes-progress"_s));
        QVERIFY(screens.screenshot(u"study-generating"_s));

        // Waiting to try again.
        in.notesState.resumeAt = QDateTime::currentDateTimeUtc().addSecs(20);
        QVERIFY(showStudy(in, u"Study notes"_s));
        QVERIFY(screens.screenshot(u"study-generating-waiting"_s));
    }

    void sidePanelFaces_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("state");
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
        QCOMPARE(screens.find(u"lectureTutorFace"_s)->opacity(), tutor ? 1.0 : 0.0);
        QCOMPARE(screens.find(u"lectureMaterialsFace"_s)->opacity(), tutor ? 0.0 : 1.0);
        QCOMPARE(screens.find(u"lectureTutorFace"_s)->isEnabled(), tutor);
        QVERIFY(screens.screenshot(state));
    }
};

QTEST_MAIN(TestLectureScreens)
#include "tst_lecturescreens.moc"
