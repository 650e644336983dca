/*
 * Checks that KeyedListModel turns a new list into row removals, moves, inserts and data changes,
 * without ever resetting. The table test fills a model from a short text form, then attaches its
 * signal spies and persistent indexes, sets a second list, and compares both the final rows and
 * the number of signals of each kind. The spies have to come after the first fill, or its insert
 * would be counted too. Another test makes random edits from a fixed seed while Qt's model tester
 * checks the model's consistency.
 */
#include "platform/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Item
{
    QString id;
    QString text;
    // Compares both fields, so two records with the same id and different text are the same row
    // with changed content.
    bool operator==(const Item &) const = default;
};

class ItemModel : public KeyedListModel<Item>
{
public:
    // The first function gives a record's key. The roles are numbered from Qt::UserRole + 1 in the
    // order listed, so itemId is + 1 and text is + 2, the numbers used in the tests below.
    ItemModel()
        : KeyedListModel<Item>([](const Item &item) { return item.id; },
                               {{"itemId", [](const Item &item) { return QVariant(item.id); }},
                                {"text", [](const Item &item) { return QVariant(item.text); }}})
    {
    }
};

// "a b=2 c": ids a, b, c; b's text is "2", the others' "1".
QList<Item> items(const QString &spec)
{
    QList<Item> out;
    // Skipping empty parts makes an empty spec an empty list rather than one record with a blank
    // id.
    for (const QString &word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('='));
        out.append({parts.at(0), parts.size() > 1 ? parts.at(1) : QStringLiteral("1")});
    }
    return out;
}

// Counts the model's change signals by kind; a reset or a layout change is always a fault.
struct Recorder
{
    // Each spy connects as it is constructed, so it counts just the signals sent after that
    // moment.
    explicit Recorder(QAbstractItemModel *model)
        : removed(model, &QAbstractItemModel::rowsRemoved), moved(model, &QAbstractItemModel::rowsMoved),
          inserted(model, &QAbstractItemModel::rowsInserted), changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset), layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy removed, moved, inserted, changed, reset, layout;
};

} // namespace

class TestKeyedListModel : public QObject
{
    Q_OBJECT
private slots:
    void appliesDiff_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // the list the model ends with
        // These columns count signals and not rows: a run of adjacent rows handled together counts
        // as one.
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("changes");
        QTest::newRow("empty to empty") << "" << "" << "" << 0 << 0 << 0 << 0;
        QTest::newRow("fill empty: one insert") << "" << "a b c" << "a b c" << 0 << 0 << 1 << 0;
        QTest::newRow("clear: one removal") << "a b c" << "" << "" << 1 << 0 << 0 << 0;
        QTest::newRow("same list: nothing") << "a b c" << "a b c" << "a b c" << 0 << 0 << 0 << 0;
        QTest::newRow("one changed row") << "a b c" << "a b=2 c" << "a b=2 c" << 0 << 0 << 0 << 1;
        QTest::newRow("two adjacent changed rows: one signal") << "a b c d" << "a b=2 c=2 d" << "a b=2 c=2 d"
                                                                << 0 << 0 << 0 << 1;
        QTest::newRow("insert at top") << "b c" << "a b c" << "a b c" << 0 << 0 << 1 << 0;
        QTest::newRow("insert middle and end") << "a c" << "a b c d" << "a b c d" << 0 << 0 << 2 << 0;
        QTest::newRow("remove an adjacent pair") << "a b c d" << "a d" << "a d" << 1 << 0 << 0 << 0;
        // Rows a, c and e go, and none of them are neighbours, so three removals are needed.
        QTest::newRow("remove scattered rows") << "a b c d e" << "b d" << "b d" << 3 << 0 << 0 << 0;
        QTest::newRow("first to end: one move") << "a b c d" << "b c d a" << "b c d a" << 0 << 1 << 0 << 0;
        QTest::newRow("last to front: one move") << "a b c d" << "d a b c" << "d a b c" << 0 << 1 << 0 << 0;
        QTest::newRow("swap") << "a b" << "b a" << "b a" << 0 << 1 << 0 << 0;
        // One row can stay where it is while the other four move around it.
        QTest::newRow("reverse") << "a b c d e" << "e d c b a" << "e d c b a" << 0 << 4 << 0 << 0;
        QTest::newRow("moved and changed") << "a b c" << "c=2 a b" << "c=2 a b" << 0 << 1 << 0 << 1;
        // Removing a and c takes two signals and leaves b d e. Then e moves to the front, x is
        // inserted after it, and b gets its new text: one move, one insert, one change.
        QTest::newRow("mixed") << "a b c d e" << "e x b=2 d" << "e x b=2 d" << 2 << 1 << 1 << 1;
        QTest::newRow("everything replaced") << "a b" << "c d" << "c d" << 1 << 0 << 1 << 0;
        // The later a=2 is dropped, so a keeps its first text and a single insert covers both
        // rows.
        QTest::newRow("repeated id into an empty list") << "" << "a b a=2" << "a b" << 0 << 0 << 1 << 0;
        // The changed rows end up at 0 and 2 with the new row between them, so they can't share
        // one signal. The inserted row needs no change signal.
        QTest::newRow("changed rows beside an insert") << "a c" << "a=2 b c=2" << "a=2 b c=2" << 0 << 0 << 1 << 2;
        QTest::newRow("repeated id keeps its first row") << "a b" << "a b a=2 c b" << "a b c" << 0 << 0 << 1 << 0;
    }

    void appliesDiff()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QFETCH(int, removes);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, changes);

        ItemModel model;
        // The tester listens to the model's signals and fails the test when one does not fit the
        // row count or indexes.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(items(before));
        QList<QPersistentModelIndex> held;
        // Taken before the second list is set, so that the model has to carry them through its
        // removals, moves and inserts.
        for (int row = 0; row < model.rowCount(); ++row)
            held.append(QPersistentModelIndex(model.index(row)));

        Recorder recorder(&model);
        QSignalSpy count(&model, &KeyedListModelBase::countChanged);
        model.setRecords(items(after));

        QCOMPARE(model.records(), items(expected));
        QCOMPARE(recorder.removed.size(), removes);
        QCOMPARE(recorder.moved.size(), moves);
        QCOMPARE(recorder.inserted.size(), inserts);
        QCOMPARE(recorder.changed.size(), changes);
        QCOMPARE(recorder.reset.size(), 0);
        QCOMPARE(recorder.layout.size(), 0);
        // Just the sizes before and after matter. Replacing "a b" with "c d" removes and inserts
        // rows but ends at two again, so no signal is expected.
        QCOMPARE(count.size(), items(before).size() == items(expected).size() ? 0 : 1);
        // Rows a view holds on to follow their record.
        const QList<Item> old = items(before);
        for (qsizetype i = 0; i < held.size(); ++i) {
            // An index may become invalid only if its record is gone from the new list.
            if (!held.at(i).isValid()) {
                QVERIFY2(!expected.split(' ').contains(old.at(i).id), qPrintable(old.at(i).id));
                continue;
            }
            QCOMPARE(model.data(held.at(i), Qt::UserRole + 1).toString(), old.at(i).id);
        }
        // Reads the text through data() as a view would, in addition to the comparison of
        // records() above.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.data(model.index(row), Qt::UserRole + 2).toString(), items(expected).at(row).text);
    }

    void oneChangeInALargeListIsOneSignal()
    {
        ItemModel model;
        QList<Item> list;
        for (int i = 0; i < 1000; ++i)
            list.append({QStringLiteral("id-%1").arg(i), QStringLiteral("row %1").arg(i)});
        model.setRecords(list);
        list[617].text = QStringLiteral("changed");
        Recorder recorder(&model);
        model.setRecords(list);
        QCOMPARE(recorder.changed.size(), 1);
        // The first two arguments of dataChanged are the top-left and bottom-right index; both
        // must be row 617, so that the signal covers that row alone.
        const QList<QVariant> arguments = recorder.changed.first();
        QCOMPARE(arguments.at(0).toModelIndex().row(), 617);
        QCOMPARE(arguments.at(1).toModelIndex().row(), 617);
        QCOMPARE(recorder.removed.size() + recorder.moved.size() + recorder.inserted.size() + recorder.reset.size(), 0);
    }

    // Random edits against the model tester: whatever the edit, the model ends with the new list.
    void randomEditsEndInTheNewList()
    {
        ItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A fixed seed gives the same edits on every run, so a failure can be repeated.
        QRandomGenerator random(15);
        QList<Item> list;
        for (int round = 0; round < 200; ++round) {
            QList<Item> next;
            // Each row survives with a chance of four in five, and one survivor in six gets the
            // round number as its new text.
            for (const Item &item : std::as_const(list))
                if (random.bounded(5) != 0)
                    next.append({item.id, random.bounded(6) == 0 ? QString::number(round) : item.text});
            // Adds up to three rows anywhere, the end included. Round and counter make their ids
            // unique; a repeated id would be dropped by the model and the final comparison would
            // fail.
            for (int n = random.bounded(4); n > 0; --n)
                next.insert(random.bounded(next.size() + 1), {QStringLiteral("r%1-%2").arg(round).arg(n), {}});
            // Up to two moves, and only with at least two rows. Source and target may be the same,
            // which leaves the list as it is.
            for (int n = random.bounded(3); n > 0 && next.size() > 1; --n)
                next.move(random.bounded(next.size()), random.bounded(next.size()));
            Recorder recorder(&model);
            model.setRecords(next);
            QCOMPARE(model.records(), next);
            QCOMPARE(recorder.reset.size(), 0);
            list = next;
        }
    }

    void rolesByName()
    {
        ItemModel model;
        model.setRecords(items("a=x"));
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.value(Qt::UserRole + 1), QByteArray("itemId"));
        // Finds the role number by its name, as a delegate would, instead of relying on the
        // numbering.
        QCOMPARE(model.data(model.index(0), names.key("text")).toString(), QStringLiteral("x"));
        // Only the named roles are served; the standard display role yields an invalid value.
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(model.property("count").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"
