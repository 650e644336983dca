// The spoken label of an icon-only button: the table first, then the first word of the name
// that is not "fill", "circle" or "square".
#include "design/TovrinIconLabel.h"

#include <QTest>

// Feeds dotted symbol names to tovrinIconLabel and compares the result with the expected label. Qt
// Test calls label() once for each row that label_data() adds, so a new case needs only a new row.
class TestIconLabels : public QObject
{
    Q_OBJECT

private slots:
    void label_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("table, filled") << "xmark.circle.fill" << "Close";
        QTest::newRow("table, account") << "person.crop.circle" << "Account";
        QTest::newRow("table, gear") << "gearshape" << "Settings";
        // The word rule alone would give "Sidebar", so this row passes only when the table is
        // consulted first.
        QTest::newRow("table, two words") << "sidebar.left" << "Show sidebar";
        QTest::newRow("rule: trash.fill") << "trash.fill" << "Trash";
        QTest::newRow("rule: doc.text") << "doc.text" << "Doc";
        QTest::newRow("rule: leading fill dropped") << "fill.circle.calendar" << "Calendar";
        QTest::newRow("rule: rest kept as is") << "arrow.up.doc" << "Arrow";
        // The outer dots leave empty pieces around "bolt"; none of them may count as the first
        // word.
        QTest::newRow("rule: empty pieces") << "..bolt.." << "Bolt";
        QTest::newRow("nothing left: circle.fill") << "circle.fill" << "Button";
        QTest::newRow("nothing left: square.fill") << "square.fill" << "Button";
        QTest::newRow("empty") << "" << "Button";
        QTest::newRow("case counts") << "Trash" << "Trash";
        QTest::newRow("not the table's: trash.circle") << "trash.circle" << "Trash";
    }
    void label()
    {
        QFETCH(QString, name);
        // QTEST fetches the expected "label" column itself, so only the input needs QFETCH.
        QTEST(tovrinIconLabel(name), "label");
    }
};

QTEST_GUILESS_MAIN(TestIconLabels)
#include "tst_iconlabels.moc"
