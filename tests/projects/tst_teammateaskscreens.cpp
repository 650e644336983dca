// The ask views drawn offscreen: pill tones, the intro card, the mention list and the picker,
// and, over a scripted asks server, the bubble in each state, the result view, the pinned list,
// the detail, edit and reply sheets. Each state goes to <build>/screenshots/asks-<state>.png.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "ScreenHarness.h"

#include "backend/projects/ProjectAsksStore.h"
#include "projects/ProjectAskBubbleModel.h"
#include "projects/ProjectScreenContext.h"

#include <QJsonArray>

#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

namespace {

// A QML fragment that has to be pasted inside a root item, where other elements refer to it as
// people. Two members share the first name Mara, which is what makes "@Mara" unclear. Teo has no
// e-mail, so his name serves as his memberId.
const QByteArray membersModel = R"(
    ListModel {
        id: people
        ListElement { memberId: "mquill@example.com"; name: "Mara Quill"; email: "mquill@example.com" }
        ListElement { memberId: "mara.ostin@example.com"; name: "Mara Ostin"; email: "mara.ostin@example.com" }
        ListElement { memberId: "Teo Brand"; name: "Teo Brand"; email: "" }
    }
)";

} // namespace

// The tests load a piece of QML into the shared harness, look up items by objectName and then read
// properties, click or take a screenshot. Since the harness is shared, a scene has to be reset
// before the next one, which cleanup does after each test.
class TestTeammateAskScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("asks")};

    QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }
    // Counts what a user would see: an item that is in the tree but hidden, itself or through a
    // parent, is left out.
    QList<QQuickItem *> visible(const QString &name)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : screens.findAll(name)) {
            if (item->isVisible())
                out.append(item);
        }
        return out;
    }

private slots:
    // The style has to be chosen before the first Qt Quick Controls import loads, so it is set
    // once ahead of the tests.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    // Runs after each test function and data row, so a QML warning such as a broken binding fails
    // a test even when its own checks passed.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the view (listed above)"); }

    // Two of the four pills have an objectName because only those are measured; the others are
    // there for the screenshot.
    void pills()
    {
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Design
            import Tovrin.Projects
            Rectangle {
                width: 420; height: 60
                color: TovrinColor.background
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    ProjectAskPill { objectName: "needs"; label: "Needs you"; tone: "needs" }
                    ProjectAskPill { objectName: "waiting"; label: "Waiting on Teo Brand"; tone: "waiting" }
                    ProjectAskPill { label: "Teo replied"; tone: "answered" }
                    ProjectAskPill { label: "Draft"; tone: "draft" }
                }
            })"));
        QCOMPARE(screens.find("needs")->height(), 22.0);
        // Colours are compared by value and not through the design tokens, so a change to the
        // palette has to be repeated here.
        QCOMPARE(screens.find("needs")->property("color").value<QColor>(), QColor::fromRgbF(0.98, 0.93, 0.87));
        QCOMPARE(screens.find("waiting")->property("textColor").value<QColor>(), QColor::fromRgbF(0.23, 0.29, 0.39));
        QVERIFY(screens.screenshot("pills"));
    }

    // The card is 288 wide, the 320 of the scene less a margin of 16 on both sides.
    void introCard()
    {
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Design
            import Tovrin.Projects
            Rectangle {
                width: 320; height: 420
                color: TovrinColor.backgroundWarm
                ProjectAgentIntroCard { x: 16; y: 16; width: 288 }
            })"));
        QQuickItem *card = screens.find("askIntroCard");
        QVERIFY(card);
        // The signals are declared in QML and have no C++ member to point to, so the spies name
        // them as strings.
        QSignalSpy tries(card, SIGNAL(tryIt()));
        QSignalSpy closes(card, SIGNAL(close()));
        // The example wraps inside a narrow card instead of being cut.
        QVERIFY(card->height() > 250);
        // The upper bound keeps the card within the 420 high scene: it starts at 16 and so ends
        // before 416.
        QVERIFY(card->height() < 400);
        QVERIFY(screens.screenshot("intro"));
        QVERIFY(screens.click(screens.find("askIntroTry")));
        // Both spies are checked after both clicks, so a button that also sets off the other's
        // signal is caught.
        QCOMPARE(tries.size(), 1);
        QCOMPARE(closes.size(), 0);
        QVERIFY(screens.click(screens.find("askIntroClose")));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(tries.size(), 1);
        QVERIFY(card->isVisible()); // the host hides it
    }

    // Covers the two sources of the highlight, the selected index and the hovered member, and
    // which of them wins.
    void mentionList()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\nimport Tovrin.Projects\n"
                                "Rectangle { width: 420; height: 160; color: TovrinColor.backgroundWarm\n"
                                + membersModel +
                                "ProjectAskMentionList { x: 10; y: 10; width: 400; options: people; selected: 2 } }"));
        // Rows come in the order of the model, counted from 0, so the list's selected: 2 is the
        // third row, Teo Brand.
        const QList<QQuickItem *> rows = visible("askMentionRow");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->height(), 32.0);
        QVERIFY(!rows.at(0)->property("highlighted").toBool());
        QVERIFY(rows.at(2)->property("highlighted").toBool()); // the keyboard's row
        QVERIFY(screens.screenshot("mentions"));

        // The pointer takes the highlight over, and gives it back when it leaves.
        QQuickItem *list = screens.find("askMentionList");
        // Hovering is set directly on the list instead of moving a pointer. The property holds a
        // memberId, not an index.
        list->setProperty("hovered", "mquill@example.com");
        QVERIFY(rows.at(0)->property("highlighted").toBool());
        QVERIFY(!rows.at(2)->property("highlighted").toBool());
        // An empty id means that nothing is hovered, and the selected row is highlighted again.
        list->setProperty("hovered", "");
        QVERIFY(rows.at(2)->property("highlighted").toBool());

        QSignalSpy picks(list, SIGNAL(pick(QString)));
        QVERIFY(screens.click(rows.at(1)));
        QCOMPARE(picks.size(), 1);
        // The pick carries the memberId, which is the e-mail for this member, and not the name
        // shown in the row.
        QCOMPARE(picks.first().first().toString(), QString("mara.ostin@example.com"));
    }

    // The label decides the sheet's title: "Mara" is quoted back as "@Mara", and an empty label
    // gives the general question.
    void picker_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("a label") << "Mara" << "Who is @Mara?";
        QTest::newRow("no label") << "" << "Who should reply?";
    }
    void picker()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        // The label is pasted into the QML source as a string literal, so a data row with a quote
        // or a backslash in it would need escaping first.
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\nimport Tovrin.Projects\n"
                                "Item { width: 400; height: 246\n" + membersModel +
                                "ProjectAskPickerSheet { anchors.fill: parent; candidates: people; label: \""
                                + label.toUtf8() + "\" } }"));
        QQuickItem *sheet = screens.find("askPickerSheet");
        QCOMPARE(sheet->property("title").toString(), title);
        // 120 for the fixed parts and 42 for each of the 3 rows give 246, the height of the item
        // around the sheet.
        QCOMPARE(sheet->implicitHeight(), 120 + 42 * 3.0);
        QCOMPARE(visible("askPickerRow").size(), 3);
        // Both data rows would write the same picture name, so only the one without a label does.
        if (label.isEmpty())
            QVERIFY(screens.screenshot("picker"));

        // The sheet only sends signals and stays open after a pick, which is why one sheet can
        // take all three clicks in turn.
        QSignalSpy picks(sheet, SIGNAL(pick(QString)));
        QSignalSpy tovrin(sheet, SIGNAL(askTovrin()));
        QSignalSpy closes(sheet, SIGNAL(close()));
        QVERIFY(screens.click(visible("askPickerRow").at(2)));
        // Teo has no e-mail, so his memberId, the name, is what arrives.
        QCOMPARE(picks.first().first().toString(), QString("Teo Brand"));
        QVERIFY(screens.click(screens.find("askTovrinInstead")));
        QCOMPARE(tovrin.size(), 1);
        QVERIFY(screens.click(screens.find("sheetCloseButton")));
        QCOMPARE(closes.size(), 1);
    }

    // Loads three asks through a real store from a scripted server and then shows them in two
    // scenes. The signed-in account "me" is the requester of all three: a1 is a draft, a2 is
    // waiting and a3 is answered.
    void bubblesAndSheets()
    {
        FakeServer server;
        // Points the app's backend address at the fake server, so it has to be in place before the
        // store sends its first request.
        const BundleKeys keys(server.baseUrl());
        FakeAccount account;
        account.signIn("me", "token-1", "ines@example.com");
        ProjectAsksStore::Dependencies deps;
        deps.account = &account;
        ProjectAsksStore store(deps);
        const QJsonObject from{{"id", "me"}, {"name", "Ines Varga"}, {"email", "ines@example.com"}};
        const QJsonObject to{{"id", "teo"}, {"name", "Teo Brand"}, {"email", "teo@example.com"}};
        // Builds an ask as the server would send it. Pinned is the opposite of draft, so a2 and a3
        // are pinned and a1 is not.
        auto ask = [&](const QString &id, const QString &status, bool draft) {
            return QJsonObject{{"id", id}, {"status", status}, {"requester_id", "me"}, {"recipient_id", "teo"},
                               {"draft", draft}, {"pinned", !draft},
                               {"packet", QJsonObject{{"from", from}, {"to", to}, {"title", "Pricing slide"},
                                                      {"request", "Update the pricing slide with the new plans"},
                                                      {"deliverable", "The updated deck"}, {"ask", "pricing slide"}}}};
        };
        // The answer fills the parts of the result view. It has one web link and one ftp link, and
        // an open question whose next owner is Mara, not the viewer, which is what a follow-up
        // needs.
        QJsonObject answered = ask("a3", "completed", false);
        answered.insert("result", QJsonObject{{"summary", "Pricing slide updated to the $12 / $29 plans."},
                                              {"changes", QJsonArray{"New prices", "Footnote on annual billing"}},
                                              {"links", QJsonArray{"https://docs.example/deck", "ftp://old.example/x"}},
                                              {"files", QJsonArray{QJsonObject{{"path", "p/deck.pdf"}, {"name", "Deck v2.pdf"}, {"byteCount", 250000}}}},
                                              {"nextMove", "Send it to the client"},
                                              {"remainingQuestion", "Which logo?"},
                                              {"nextOwner", QJsonObject{{"id", "mara"}, {"name", "Mara Quill"}}}});
        server.on("GET", "/api/project-handoffs")
            .reply(FakeReply::json(QJsonObject{{"handoffs", QJsonArray{ask("a1", "open", true), ask("a2", "open", false), answered}}}));
        ProjectRowData project;
        project.id = "p1";
        // Set up before the reload so that the change is not missed; the reply can arrive only
        // once wait runs the event loop.
        QSignalSpy loaded(&store, &ProjectAsksStore::rowsChanged);
        store.reload(project);
        QVERIFY(loaded.wait(5000));

        // The views shown here need just the account and the asks store, so the other parts stay
        // null.
        ProjectScreenContext context({&account, nullptr, nullptr, nullptr, &store, nullptr});
        // The scenes declare context as a required property, so it must be passed in when they are
        // created and can't be set later.
        const QVariantMap props{{"context", QVariant::fromValue(&context)}};
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import QtQuick.Layouts
            import Tovrin.Design
            import Tovrin.Projects
            Rectangle {
                id: scene
                required property ProjectScreenContext context
                width: 1000; height: 560
                color: TovrinColor.background
                Column {
                    x: 16; y: 16; width: 440; spacing: 24
                    ProjectAskBubble { objectName: "draftBubble"; width: 440; context: scene.context; projectId: "p1"; askId: "a1" }
                    ProjectAskBubble { objectName: "waitingBubble"; width: 440; context: scene.context; projectId: "p1"; askId: "a2" }
                    ProjectAskBubble { objectName: "answeredBubble"; width: 440; context: scene.context; projectId: "p1"; askId: "a3"; offersFollowUp: true }
                }
                ProjectAskPinnedList { x: 480; y: 16; context: scene.context; projectId: "p1" }
            })", props));
        const QObject *draft = screens.find("draftBubble")->property("model").value<QObject *>();
        // The ask is a draft and the viewer is its requester, so the bubble shows the draft
        // section.
        QCOMPARE(draft->property("section").value<ProjectAskBubbleModel::Section>(), ProjectAskBubbleModel::Section::Draft);
        // Only the answered bubble sets offersFollowUp, and its ask has an open question for
        // someone else.
        QCOMPARE(visible("askFollowUp").size(), 1);
        QCOMPARE(visible("askResultLink").size(), 1); // only the web link
        // Both asks that are not drafts, a2 and a3.
        QCOMPARE(visible("askPinnedRow").size(), 2);
        QVERIFY(screens.screenshot("bubbles"));
        // Clears the first scene before the second is loaded and checks it for warnings on its
        // own.
        QVERIFY(screens.reset());

        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Projects
            Row {
                id: scene
                required property ProjectScreenContext context
                ProjectAskEditSheet { width: 500; height: 520; context: scene.context; projectId: "p1"; askId: "a1" }
                ProjectAskReplySheet { width: 560; height: 640; context: scene.context; projectId: "p1"; askId: "a2" }
            })", props));
        // The draft already has a recipient and a request, so it can be sent as it is, while Save
        // stays off on a sheet that was just opened.
        QCOMPARE(screens.find("askEditSend")->property("enabled").toBool(), true);
        QCOMPARE(screens.find("askEditSave")->property("enabled").toBool(), false);
        // An empty reply can't be sent.
        QCOMPARE(screens.find("askReplySend")->property("enabled").toBool(), false);
        QVERIFY(screens.screenshot("sheets"));
    }

    // Eight rows would need 120 + 42 * 8 = 456, which is more than the limit of 420; seven rows,
    // at 414, would still fit. The model is filled by a loop once the scene is complete, so the
    // height also has to follow rows that are added later.
    void pickerHeightIsCapped()
    {
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Projects
            Item {
                width: 400; height: 420
                ListModel { id: many }
                Component.onCompleted: { for (let i = 0; i < 8; ++i) many.append({memberId: "m" + i, name: "Member " + i, email: ""}) }
                ProjectAskPickerSheet { objectName: "sheet8"; anchors.fill: parent; candidates: many }
            })"));
        QCOMPARE(screens.find("sheet8")->implicitHeight(), 420.0);
    }
};

// Qt Quick scenes need a GUI application, even when they are drawn offscreen.
QTEST_MAIN(TestTeammateAskScreens)
#include "tst_teammateaskscreens.moc"
