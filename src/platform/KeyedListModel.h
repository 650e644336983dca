#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>

// The part of every keyed list model that needs signals: its row count for QML.
class KeyedListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    // Rows of the longest run of ascending values, as a mask: the rows a reorder leaves in place.
    static QList<bool> longestAscendingRun(const QList<int> &values);
};

// A list model over records keyed by a text id. setRecords() applies a new list as a diff:
// rows whose id is gone are removed, rows out of order are moved, new ids are inserted and
// only rows whose record changed report dataChanged, so a view keeps its delegates, scroll
// position and selection. Records need operator==; ids must be unique (a repeated id keeps
// its first row).
template<typename Record>
class KeyedListModel : public KeyedListModelBase
{
public:
    struct Role
    {
        QByteArray name;
        std::function<QVariant(const Record &)> value;
    };

    KeyedListModel(std::function<QString(const Record &)> key, QList<Role> roles, QObject *parent = nullptr)
        : KeyedListModelBase(parent), m_key(std::move(key)), m_roles(std::move(roles))
    {
    }

    const QList<Record> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_records.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const qsizetype r = role - Qt::UserRole - 1;
        if (r < 0 || r >= m_roles.size())
            return {};
        return m_roles.at(r).value(m_records.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            names.insert(Qt::UserRole + 1 + int(i), m_roles.at(i).name);
        return names;
    }

    void setRecords(QList<Record> incoming)
    {
        const int countBefore = rowCount();

        // Target row of each id; a repeated id keeps its first row.
        QHash<QString, int> target;
        target.reserve(incoming.size());
        {
            QList<Record> unique;
            bool repeated = false;
            for (qsizetype i = 0; i < incoming.size(); ++i) {
                const QString key = m_key(incoming.at(i));
                if (target.contains(key)) {
                    if (!repeated) {
                        unique = incoming.mid(0, i);
                        repeated = true;
                    }
                    continue;
                }
                target.insert(key, int(target.size()));
                if (repeated)
                    unique.append(incoming.at(i));
            }
            if (repeated)
                incoming = std::move(unique);
        }

        // Removals, one signal per run of adjacent rows, from the end so rows above keep
        // their numbers. positions[i] is the target row of the record now at row i.
        QList<int> positions(m_records.size(), -1);
        for (qsizetype i = m_records.size() - 1; i >= 0;) {
            const auto found = target.constFind(m_key(m_records.at(i)));
            if (found != target.cend()) {
                positions[i] = found.value();
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !target.contains(m_key(m_records.at(first - 1))))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(i));
            m_records.remove(first, i - first + 1);
            positions.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }

        // Nothing kept: every row is new, inserted as one run with nothing to compare.
        if (m_records.isEmpty()) {
            if (!incoming.isEmpty()) {
                beginInsertRows(QModelIndex(), 0, int(incoming.size() - 1));
                m_records = std::move(incoming);
                endInsertRows();
            }
            if (rowCount() != countBefore)
                emit countChanged();
            return;
        }

        // The longest run of kept rows already in order stays put; every other kept row moves
        // once and every new row is inserted, each straight after the row that precedes it in
        // the new list. Rows of lower target are then always in order, so the list ends in it.
        QList<bool> staying(incoming.size(), false);
        {
            const QList<bool> inRun = longestAscendingRun(positions);
            for (qsizetype i = 0; i < positions.size(); ++i)
                staying[positions.at(i)] = inRun.at(i);
        }
        QList<bool> present(incoming.size(), false);
        for (int p : std::as_const(positions))
            present[p] = true;
        qsizetype hint = 0;
        // The row of the record with this target (searched near the last one placed).
        const auto rowOf = [&](int t) {
            if (hint < positions.size() && positions.at(hint) == t)
                return hint;
            if (hint + 1 < positions.size() && positions.at(hint + 1) == t)
                return ++hint;
            hint = positions.indexOf(t);
            return hint;
        };
        for (int t = 0; t < int(incoming.size());) {
            if (staying.at(t)) {
                ++t;
                continue;
            }
            const qsizetype destination = t == 0 ? 0 : rowOf(t - 1) + 1;
            if (!present.at(t)) {
                int last = t;
                while (last + 1 < int(incoming.size()) && !present.at(last + 1))
                    ++last;
                beginInsertRows(QModelIndex(), int(destination), int(destination + last - t));
                for (int n = t; n <= last; ++n) {
                    m_records.insert(destination + n - t, incoming.at(n));
                    positions.insert(destination + n - t, n);
                }
                endInsertRows();
                hint = destination + last - t;
                t = last + 1;
                continue;
            }
            const qsizetype from = rowOf(t);
            if (from != destination && from + 1 != destination) {
                beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(destination));
                const qsizetype to = from < destination ? destination - 1 : destination;
                m_records.move(from, to);
                positions.move(from, to);
                endMoveRows();
                hint = to;
            }
            ++t;
        }

        // Now in the new order: take the new records, reporting each run of changed rows. A row
        // inserted above is already its new record.
        for (qsizetype i = 0; i < incoming.size();) {
            if (!present.at(i) || m_records.at(i) == incoming.at(i)) {
                ++i;
                continue;
            }
            qsizetype last = i;
            m_records[i] = incoming.at(i);
            while (last + 1 < incoming.size() && present.at(last + 1) && !(m_records.at(last + 1) == incoming.at(last + 1))) {
                ++last;
                m_records[last] = incoming.at(last);
            }
            emit dataChanged(index(int(i)), index(int(last)));
            i = last + 1;
        }

        if (rowCount() != countBefore)
            emit countChanged();
    }

    // Replaces the record of one row in place (same id), telling views only of that row and,
    // when given, only of those roles: a streamed text grows without the list being compared.
    void setRecordAt(qsizetype row, Record record, const QList<int> &roles = {})
    {
        if (row < 0 || row >= m_records.size())
            return;
        m_records[row] = std::move(record);
        emit dataChanged(index(int(row)), index(int(row)), roles);
    }

    // The role number of a role name, -1 when there is none.
    int roleNumber(const QByteArray &name) const
    {
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            if (m_roles.at(i).name == name)
                return Qt::UserRole + 1 + int(i);
        return -1;
    }

private:
    std::function<QString(const Record &)> m_key;
    QList<Role> m_roles;
    QList<Record> m_records;
};
