// The Ask screen's rules without a window: the chat panel's width and its drag, cleaning an
// answer for display, the composer's send and Return rules, following the newest text and the
// texts chosen by the kind of session.
#include "chat/SessionAskRules.h"
#include "chat/TovrinChatPanelModel.h"
#include "platform/Defaults.h"
#include "support/TempFolders.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

// An optional column tells "nothing stored" apart from every real width.
Q_DECLARE_METATYPE(std::optional<qreal>)

class TestAskRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    // Declared after the folders so that it is destroyed before the directory holding its file.
    // Both are replaced before each data row, so a width stored by one row cannot reach the next.
    std::unique_ptr<Defaults> defaults;

private slots:
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->root() + QStringLiteral("/defaults.ini"));
    }

    void panelWidth_data()
    {
        QTest::addColumn<qreal>("area");
        QTest::addColumn<std::optional<qreal>>("stored");
        QTest::addColumn<qreal>("limit");
        QTest::addColumn<qreal>("width");

        // The rows fit one rule: the limit is the area less 460, kept between 340 and 720, and the
        // width is the stored one, or 420 without one, kept between 340 and that limit. Here 1000
        // - 460 = 540, and the default 420 fits under it.
        QTest::newRow("1000 wide, default") << 1000.0 << std::optional<qreal>() << 540.0 << 420.0;
        // 700 - 460 = 240 is raised to the minimum 340, so limit and minimum meet and the stored
        // width no longer matters.
        QTest::newRow("700 wide, any stored width") << 700.0 << std::optional<qreal>(600) << 340.0 << 340.0;
        QTest::newRow("900 wide, stored 600") << 900.0 << std::optional<qreal>(600) << 440.0 << 440.0;
        // 2000 - 460 = 1540 is cut to 720, and the stored 900 is cut with it.
        QTest::newRow("wide window, capped at 720") << 2000.0 << std::optional<qreal>(900) << 720.0 << 720.0;
        QTest::newRow("stored under the minimum") << 1400.0 << std::optional<qreal>(200) << 720.0 << 340.0;
        // With an area of 0 the limit falls back to the minimum, which also pulls the default 420
        // down to 340.
        QTest::newRow("before layout") << 0.0 << std::optional<qreal>() << 340.0 << 340.0;
    }
    void panelWidth()
    {
        QFETCH(qreal, area);
        QFETCH(std::optional<qreal>, stored);
        QFETCH(qreal, limit);
        QFETCH(qreal, width);
        if (stored)
            defaults->setValue(QStringLiteral("macChatPanelWidth"), *stored);
        TovrinChatPanelModel panel(*defaults);
        panel.setAvailableWidth(area);
        QCOMPARE(panel.limit(), limit);
        // Holds both ways: a key that was there stays, and a missing one is not created just
        // because a default width was shown.
        QCOMPARE(panel.panelWidth(), width);
        // Layout never writes the stored value.
        QCOMPARE(defaults->contains(QStringLiteral("macChatPanelWidth")), stored.has_value());
    }

    void drag_data()
    {
        QTest::addColumn<qreal>("area");
        QTest::addColumn<QList<qreal>>("moves");
        QTest::addColumn<qreal>("during");
        QTest::addColumn<qreal>("storedAfter");

        // Leftwards widens the panel; each move counts from where the drag began.
        QTest::newRow("widen") << 1200.0 << QList<qreal>{-30, -80} << 500.0 << 500.0;
        // Moving right by 40 takes 420 down to 380. In the row above, the moves -30 and -80 give
        // 420 + 80 = 500 and not 530, because the second replaces the first instead of adding to
        // it.
        QTest::newRow("narrow") << 1200.0 << QList<qreal>{40} << 380.0 << 380.0;
        QTest::newRow("stops at the minimum") << 1200.0 << QList<qreal>{300} << 340.0 << 340.0;
        // 420 + 500 = 920 passes the limit of 540 for this area, and the limited value is what
        // gets stored, not the raw one.
        QTest::newRow("stops at the limit") << 1000.0 << QList<qreal>{-500} << 540.0 << 540.0;
        // A click without movement stores the width shown.
        QTest::newRow("click") << 1000.0 << QList<qreal>{0} << 420.0 << 420.0;
    }
    void drag()
    {
        QFETCH(qreal, area);
        QFETCH(QList<qreal>, moves);
        QFETCH(qreal, during);
        QFETCH(qreal, storedAfter);
        TovrinChatPanelModel panel(*defaults);
        panel.setAvailableWidth(area);
        // All moves belong to a single drag; the first dragChanged() starts it, as there is no
        // separate call for the beginning.
        for (qreal move : moves)
            panel.dragChanged(move);
        QCOMPARE(panel.panelWidth(), during);
        QVERIFY(panel.dragging());
        // Moving only changes the shown width. The stored value is written by dragEnded(), once
        // per drag.
        QVERIFY(!defaults->contains(QStringLiteral("macChatPanelWidth")));
        panel.dragEnded();
        QVERIFY(!panel.dragging());
        QCOMPARE(defaults->value(QStringLiteral("macChatPanelWidth")).toDouble(), storedAfter);
        QCOMPARE(panel.panelWidth(), storedAfter);
    }

    void narrowerWindowKeepsStoredWidth()
    {
        TovrinChatPanelModel panel(*defaults);
        panel.setAvailableWidth(1400);
        // From the default 420, 180 to the left gives 600, which fits under the limit of 720 at
        // this area.
        panel.dragChanged(-180);
        panel.dragEnded();
        QCOMPARE(panel.panelWidth(), 600.0);
        // Attached after the drag so that only the change caused by the resize is counted.
        QSignalSpy changed(&panel, &TovrinChatPanelModel::widthChanged);
        panel.setAvailableWidth(900);
        QCOMPARE(changed.count(), 1);
        // 900 - 460 = 440 limits what is shown, while the stored 600 must survive for the next
        // wide window.
        QCOMPARE(panel.panelWidth(), 440.0);
        QCOMPARE(defaults->value(QStringLiteral("macChatPanelWidth")).toDouble(), 600.0);
        // A second panel (another screen) starts from the same stored width.
        TovrinChatPanelModel other(*defaults);
        other.setAvailableWidth(1400);
        QCOMPARE(other.panelWidth(), 600.0);
        // An ended drag without a move stores nothing new.
        other.dragEnded();
        QCOMPARE(defaults->value(QStringLiteral("macChatPanelWidth")).toDouble(), 600.0);
    }

    void cleaned_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");

        // A line of nothing but heading marks loses its marks, but the line itself stays as a
        // blank one.
        QTest::newRow("empty heading line") << "First\n###\nThird" << "First\n\nThird";
        // Emptying the ## line would leave three blank lines in a row; they are folded into one.
        QTest::newRow("blank, ##, blank") << "One\n\n##\n\nTwo" << "One\n\nTwo";
        // Markdown headings have at most six marks, so seven are ordinary text.
        QTest::newRow("seven marks stay") << "A\n#######\nB" << "A\n#######\nB";
        QTest::newRow("heading with text stays") << "## Next steps\nShip it" << "## Next steps\nShip it";
        // The break and the space after it become one space, because a number follows the word.
        QTest::newRow("Figure then 3b") << "see Figure\n 3b for it" << "see Figure 3b for it";
        QTest::newRow("Table, two breaks, 12") << "Table\n\n12 lists" << "Table 12 lists";
        // Without a digit after the break the word may simply end its line, so nothing is joined.
        QTest::newRow("Figure then a letter") << "Figure\nA shows" << "Figure\nA shows";
        // The match is case-sensitive: only the capitalised word counts as a label.
        QTest::newRow("lower-case figure") << "figure\n3 shows" << "figure\n3 shows";
        QTest::newRow("number with capital letter") << "Figure\n4B" << "Figure 4B";
        QTest::newRow("nothing to clean") << "Plain answer." << "Plain answer.";
    }
    void cleaned()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QCOMPARE(SessionAskRules::cleaned(answer), shown);
    }

    void composer_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("files");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<bool>("returnSends");

        // While an answer is being sent the button means Stop, so it is enabled whatever the text,
        // files or adding state.
        QTest::newRow("sending: Stop is enabled, Return does nothing") << true << false << false << "" << true << false;
        QTest::newRow("sending while adding files") << true << true << true << "q" << true << false;
        // Files still being added hold back both the button and Return, even when there is text to
        // send.
        QTest::newRow("adding files with text") << false << true << false << "Why?" << false << false;
        QTest::newRow("adding files with other files") << false << true << true << "" << false << false;
        // The two results differ here: returnSends() is given only the sending and adding states,
        // so it says yes for a blank text, while the button also looks at the text and stays off.
        QTest::newRow("blank text, no files") << false << false << false << " \n\t " << false << true;
        // Files alone are enough to send; the text may be blank.
        QTest::newRow("blank text with files") << false << false << true << "  " << true << true;
        QTest::newRow("text") << false << false << false << "What changed?" << true << true;
    }
    void composer()
    {
        QFETCH(bool, sending);
        QFETCH(bool, adding);
        QFETCH(bool, files);
        QFETCH(QString, text);
        QFETCH(bool, buttonEnabled);
        QFETCH(bool, returnSends);
        QCOMPARE(SessionAskRules::sendEnabled(sending, adding, files, text), buttonEnabled);
        QCOMPARE(SessionAskRules::returnSends(sending, adding), returnSends);
    }

    void scaleAndFollowing()
    {
        QCOMPARE(SessionAskRules::widthScale(500), 1.0);
        QCOMPARE(SessionAskRules::widthScale(430), 1.0);
        // The scale is the width over 430, never above 1 and never below 0.88: 400 gives about
        // 0.93, while 300 would give about 0.70 and is held at 0.88.
        QCOMPARE(SessionAskRules::widthScale(400), 400.0 / 430);
        QCOMPARE(SessionAskRules::widthScale(300), 0.88);
        // Content 1000 high, 400 visible: the bottom is 100 away at y 500.
        QVERIFY(SessionAskRules::followsLatest(1000, 600, 400));
        // 1000 - 501 - 400 leaves 99 below the view, just inside the margin. The next check leaves
        // exactly 100, which no longer follows.
        QVERIFY(SessionAskRules::followsLatest(1000, 501, 400));
        QVERIFY(!SessionAskRules::followsLatest(1000, 500, 400));
        QVERIFY(SessionAskRules::followsLatest(200, 0, 400)); // shorter than the view
    }

    void kindTexts()
    {
        // The argument says whether the session is a lecture; false gives the meeting texts.
        QCOMPARE(SessionAskRules::prompts(false),
                 QStringList({"What changed?", "What deadline?", "Next steps"}));
        QCOMPARE(SessionAskRules::prompts(true),
                 QStringList({"Explain the main ideas", "Quiz me one question at a time", "Help with a practice question"}));
        QCOMPARE(SessionAskRules::placeholder(false), QStringLiteral("Ask about this conversation…"));
        QCOMPARE(SessionAskRules::placeholder(true), QStringLiteral("Ask about this lecture…"));
        // A class tutor chat without a lecture record: meeting prompts and placeholder, but
        // lecture sources and the smaller photos.
        QCOMPARE(SessionAskRules::sourcesTitle(true, false), QStringLiteral("Lecture sources"));
        // Either flag alone is enough for the lecture title, and the photo size below follows the
        // same rule.
        QCOMPARE(SessionAskRules::sourcesTitle(false, true), QStringLiteral("Lecture sources"));
        QCOMPARE(SessionAskRules::sourcesTitle(false, false), QStringLiteral("Meeting sources"));
        QCOMPARE(SessionAskRules::imageMaxSide(true, false), 1600);
        QCOMPARE(SessionAskRules::imageMaxSide(false, true), 1600);
        QCOMPARE(SessionAskRules::imageMaxSide(false, false), 2048);
        // The argument is the number of files already there, so names start at 1.
        QCOMPARE(SessionAskRules::photoName(0), QStringLiteral("Photo 1.jpg"));
        QCOMPARE(SessionAskRules::photoName(1), QStringLiteral("Photo 2.jpg"));
        // An empty title falls back to the general one.
        QCOMPARE(SessionAskRules::headerTitle(QString()), QStringLiteral("Ask Tovrin"));
        QCOMPARE(SessionAskRules::headerTitle(QStringLiteral("Tutor")), QStringLiteral("Tutor"));
    }
};

QTEST_MAIN(TestAskRules)
#include "tst_askrules.moc"
