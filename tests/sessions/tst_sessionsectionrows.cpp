// The sessions page's two sections as one list: a new pair of sections reaches the list as one
// change (one removal or insertion per contiguous run, or the rows taking the new sessions in
// place when most change; never a reset), the counts told once, checked by Qt's model tester.
#include "sessions/SessionSectionRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestSessionSectionRows : public QObject
{
    Q_OBJECT

    static SessionListedRow row(const QString &id, const QString &title = {})
    {
        SessionRowData r;
        r.id = id;
        r.title = title.isEmpty() ? id : title;
        return std::make_shared<const SessionRowData>(std::move(r));
    }
    static QList<SessionListedRow> rows(const QStringList &ids)
    {
        QList<SessionListedRow> out;
        for (const QString &id : ids)
            out << row(id);
        return out;
    }
    static QStringList ids(const SessionSectionRowsModel &model)
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i, 0), Qt::UserRole + 1).toString();
        return out;
    }
    static QStringList numbered(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << u"s%1"_s.arg(i);
        return out;
    }

    struct Spies
    {
        explicit Spies(SessionSectionRowsModel *m)
            : removed(m, &QAbstractItemModel::rowsRemoved), inserted(m, &QAbstractItemModel::rowsInserted),
              changed(m, &QAbstractItemModel::dataChanged), reset(m, &QAbstractItemModel::modelReset),
              moved(m, &QAbstractItemModel::rowsMoved), counts(m, &SessionSectionRowsModel::countsChanged)
        {
        }
        QSignalSpy removed, inserted, changed, reset, moved, counts;
    };

private slots:
    void runsOfRemovedAndInsertedRowsArriveOneSignalEach()
    {
        SessionSectionRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList all = numbered(20);
        model.setSections(rows(all.mid(0, 5)), rows(all.mid(5)));
        QCOMPARE(ids(model), all);
        QCOMPARE(model.todayCount(), 5);
        QCOMPARE(model.earlierCount(), 15);

        // Two runs go: s1..s2 in "Today" and s10..s12 in "Earlier".
        {
            Spies spies(&model);
            QStringList today = all.mid(0, 5), earlier = all.mid(5);
            today.remove(1, 2);
            earlier.remove(5, 3);
            model.setSections(rows(today), rows(earlier));
            QCOMPARE(spies.removed.size(), 2);
            QCOMPARE(spies.removed.at(0).at(1).toInt(), 10);
            QCOMPARE(spies.removed.at(0).at(2).toInt(), 12);
            QCOMPARE(spies.removed.at(1).at(1).toInt(), 1);
            QCOMPARE(spies.removed.at(1).at(2).toInt(), 2);
            QCOMPARE(spies.inserted.size(), 0);
            QCOMPARE(spies.reset.size(), 0);
            QCOMPARE(spies.counts.size(), 1);
            QCOMPARE(model.todayCount(), 3);
            QCOMPARE(ids(model), today + earlier);
        }
        // They come back: two insertions at their places.
        {
            Spies spies(&model);
            model.setSections(rows(all.mid(0, 5)), rows(all.mid(5)));
            QCOMPARE(spies.inserted.size(), 2);
            QCOMPARE(spies.inserted.at(0).at(1).toInt(), 1);
            QCOMPARE(spies.inserted.at(0).at(2).toInt(), 2);
            QCOMPARE(spies.inserted.at(1).at(1).toInt(), 10);
            QCOMPARE(spies.inserted.at(1).at(2).toInt(), 12);
            QCOMPARE(spies.removed.size(), 0);
            QCOMPARE(spies.counts.size(), 1);
            QCOMPARE(ids(model), all);
        }
    }

    void changedRowsSayWhatChangedAndSameRowsSayNothing()
    {
        SessionSectionRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSections(rows({"a", "b", "c"}), rows({"d"}));
        Spies spies(&model);
        // New objects that show the same are the same rows; a new title is a change.
        model.setSections({row("a"), row("b", "Renamed"), row("c")}, rows({"d"}));
        QCOMPARE(spies.changed.size(), 1);
        QCOMPARE(spies.changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.at(1).title, u"Renamed"_s);
        QCOMPARE(spies.counts.size(), 0);
        QCOMPARE(spies.removed.size() + spies.inserted.size() + spies.reset.size(), 0);
    }

    void aMoveOrAPassageBetweenSectionsIsARemovalAndAnInsertion()
    {
        SessionSectionRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSections(rows(numbered(4)), rows({"e0", "e1", "e2", "e3"}));
        Spies spies(&model);
        // s3 moves to the top of "Today"; s0 passes to "Earlier" (midnight).
        model.setSections(rows({"s3", "s1", "s2"}), rows({"s0", "e0", "e1", "e2", "e3"}));
        QCOMPARE(ids(model), (QStringList{"s3", "s1", "s2", "s0", "e0", "e1", "e2", "e3"}));
        QCOMPARE(model.todayCount(), 3);
        QCOMPARE(spies.reset.size(), 0);
        QCOMPARE(spies.moved.size(), 0);
        QCOMPARE(spies.removed.size(), 2);
        QCOMPARE(spies.inserted.size(), 2);
        QCOMPARE(spies.counts.size(), 1);
    }

    void mostRowsChangingTakeTheRowsInPlaceNeverAReset()
    {
        // A reset would send the view back to the top and drop the rows it keeps for reuse.
        SessionSectionRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList all = numbered(200);
        model.setSections({}, rows(all));
        QStringList kept;
        for (int i = 0; i < all.size(); ++i)
            if (i % 4 != 0)
                kept << all.at(i);
        {
            Spies spies(&model);
            model.setSections({}, rows(kept));
            QCOMPARE(spies.removed.size(), 50);
            QCOMPARE(spies.reset.size(), 0);
            QCOMPARE(spies.counts.size(), 1);
            QCOMPARE(ids(model), kept);
        }
        // Down to three rows: most change, so the first rows take them in place and the rest go
        // in one run; back to all, the rows past the third come in one run.
        {
            Spies spies(&model);
            model.setSections(rows({"s1"}), rows({"s2", "s150"}));
            QCOMPARE(spies.reset.size(), 0);
            QCOMPARE(spies.removed.size(), 1);
            QCOMPARE(spies.removed.first().at(1).toInt(), 3);
            QCOMPARE(spies.changed.size(), 1);
            QCOMPARE(spies.counts.size(), 1);
            QCOMPARE(ids(model), (QStringList{"s1", "s2", "s150"}));
            QCOMPARE(model.todayCount(), 1);
        }
        {
            Spies spies(&model);
            model.setSections({}, rows(all));
            QCOMPARE(spies.reset.size(), 0);
            QCOMPARE(spies.removed.size(), 0);
            QCOMPARE(spies.inserted.size(), 1);
            QCOMPARE(spies.inserted.first().at(1).toInt(), 3);
            QCOMPARE(spies.counts.size(), 1);
            QCOMPARE(ids(model), all);
            QCOMPARE(model.todayCount(), 0);
        }
        // A repeated id keeps its first row; clearing empties both sections.
        model.setSections(rows({"a", "b", "a"}), rows({"c", "c"}));
        QCOMPARE(ids(model), (QStringList{"a", "b", "c"}));
        QCOMPARE(model.todayCount(), 2);
        model.clear();
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.todayCount(), 0);
    }

    void rolesReadTheRow()
    {
        SessionSectionRowsModel model;
        SessionRowData r;
        r.id = u"x"_s;
        r.title = u"Weekly sync"_s;
        r.isShared = true;
        model.setSections({std::make_shared<const SessionRowData>(r)}, {});
        const QHash<int, QByteArray> names = model.roleNames();
        const auto value = [&](const QByteArray &name) { return model.data(model.index(0, 0), names.key(name)); };
        QCOMPARE(value("title").toString(), u"Weekly sync"_s);
        QCOMPARE(value("isShared").toBool(), true);
        QCOMPARE(value("glyph").toInt(), int(SessionSectionRowsModel::Glyph::Shared));
        QCOMPARE(value("metaText").toString(), r.metaText());
        QCOMPARE(value("pillText").toString(), r.pill() ? r.pill()->text : QString());
    }
};

QTEST_GUILESS_MAIN(TestSessionSectionRows)
#include "tst_sessionsectionrows.moc"
