// The sessions page's two sections as one list: every change of either section reaches the list
// at its place (inserts, removals, moves, changed rows, resets), checked by Qt's model tester.
#include "sessions/SessionSectionRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

class TestSessionSectionRows : public QObject
{
    Q_OBJECT

    static QStringList texts(const QAbstractItemModel &model)
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i, 0), Qt::DisplayRole).toString();
        return out;
    }

private slots:
    void changesOfEitherSectionPassThrough()
    {
        QStringListModel today({"t1", "t2"});
        QStringListModel earlier({"e1", "e2", "e3"});
        SessionSectionRowsModel rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setToday(&today);
        rows.setEarlier(&earlier);
        QCOMPARE(texts(rows), (QStringList{"t1", "t2", "e1", "e2", "e3"}));
        QCOMPARE(rows.todayCount(), 2);
        QCOMPARE(rows.roleNames(), today.roleNames());

        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        today.insertRows(2, 1);
        today.setData(today.index(2), "t3");
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(texts(rows), (QStringList{"t1", "t2", "t3", "e1", "e2", "e3"}));
        QCOMPARE(rows.todayCount(), 3);

        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        earlier.setData(earlier.index(1), "e2!");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 4);

        QSignalSpy moved(&rows, &QAbstractItemModel::rowsMoved);
        QVERIFY(earlier.moveRows({}, 2, 1, {}, 0));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().at(1).toInt(), 5);
        QCOMPARE(moved.first().at(4).toInt(), 3);
        QCOMPARE(texts(rows), (QStringList{"t1", "t2", "t3", "e3", "e1", "e2!"}));

        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        today.removeRows(0, 3);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(rows.todayCount(), 0);
        QCOMPARE(texts(rows), (QStringList{"e3", "e1", "e2!"}));

        earlier.setStringList({"x"});
        QCOMPARE(texts(rows), QStringList{"x"});
        rows.setEarlier(nullptr);
        QCOMPARE(rows.count(), 0);
        today.setStringList({"back"});
        QCOMPARE(texts(rows), QStringList{"back"});
    }
};

QTEST_GUILESS_MAIN(TestSessionSectionRows)
#include "tst_sessionsectionrows.moc"
