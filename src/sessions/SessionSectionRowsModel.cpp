#include "sessions/SessionSectionRowsModel.h"

SessionSectionRowsModel::SessionSectionRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int SessionSectionRowsModel::rowsOf(int source) const
{
    return m_sources[source] ? m_sources[source]->rowCount() : 0;
}

int SessionSectionRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SessionSectionRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0)
        return {};
    const int today = rowsOf(0);
    const int source = index.row() < today ? 0 : 1;
    const int row = index.row() - offset(source);
    if (!m_sources[source] || row >= m_sources[source]->rowCount())
        return {};
    return m_sources[source]->data(m_sources[source]->index(row, 0), role);
}

QHash<int, QByteArray> SessionSectionRowsModel::roleNames() const
{
    for (const auto &source : m_sources)
        if (source)
            return source->roleNames();
    return {};
}

void SessionSectionRowsModel::setSource(int source, QAbstractItemModel *model)
{
    if (m_sources[source] == model)
        return;
    beginResetModel();
    for (const QMetaObject::Connection &link : std::as_const(m_links[source]))
        disconnect(link);
    m_links[source].clear();
    m_sources[source] = model;
    if (model) {
        // The offset of the "Earlier" rows is read before a change of "Today" lands, so the
        // begin calls see the counts as they were and the end calls as they are.
        QList<QMetaObject::Connection> &links = m_links[source];
        links << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                         [this, source](const QModelIndex &, int first, int last) {
                             beginInsertRows({}, offset(source) + first, offset(source) + last);
                         });
        links << connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            endInsertRows();
            emit countsChanged();
        });
        links << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                         [this, source](const QModelIndex &, int first, int last) {
                             beginRemoveRows({}, offset(source) + first, offset(source) + last);
                         });
        links << connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            endRemoveRows();
            emit countsChanged();
        });
        links << connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
                         [this, source](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                             const int at = offset(source);
                             beginMoveRows({}, at + first, at + last, {}, at + to);
                         });
        links << connect(model, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
        links << connect(model, &QAbstractItemModel::dataChanged, this,
                         [this, source](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                             const int at = offset(source);
                             emit dataChanged(index(at + from.row()), index(at + to.row()), roles);
                         });
        links << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        links << connect(model, &QAbstractItemModel::modelReset, this, [this] {
            endResetModel();
            emit countsChanged();
        });
        links << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
        links << connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            endResetModel();
            emit countsChanged();
        });
        links << connect(model, &QObject::destroyed, this, [this, source] {
            beginResetModel();
            m_links[source].clear();
            endResetModel();
            emit countsChanged();
        });
    }
    endResetModel();
    emit countsChanged();
    if (source == 0)
        emit todayChanged();
    else
        emit earlierChanged();
}
