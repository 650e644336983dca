#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The rows of the sessions page's two sections, "Today" then "Earlier", as one list, so that one
// list view makes a row only when it scrolls into view. Inserts, removals, moves and changes
// of either section pass through as they happen (moves stay within their section); the roles
// are the sections' own.
class SessionSectionRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *today READ today WRITE setToday NOTIFY todayChanged)
    Q_PROPERTY(QAbstractItemModel *earlier READ earlier WRITE setEarlier NOTIFY earlierChanged)
    // Rows of the first section: the list's index of the first "Earlier" row.
    Q_PROPERTY(int todayCount READ todayCount NOTIFY countsChanged)
    Q_PROPERTY(int count READ count NOTIFY countsChanged)
public:
    explicit SessionSectionRowsModel(QObject *parent = nullptr);

    QAbstractItemModel *today() const { return m_sources[0]; }
    void setToday(QAbstractItemModel *model) { setSource(0, model); }
    QAbstractItemModel *earlier() const { return m_sources[1]; }
    void setEarlier(QAbstractItemModel *model) { setSource(1, model); }
    int todayCount() const { return rowsOf(0); }
    int count() const { return rowsOf(0) + rowsOf(1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void todayChanged();
    void earlierChanged();
    void countsChanged();

private:
    int rowsOf(int source) const;
    int offset(int source) const { return source == 0 ? 0 : rowsOf(0); }
    void setSource(int source, QAbstractItemModel *model);

    QPointer<QAbstractItemModel> m_sources[2];
    QList<QMetaObject::Connection> m_links[2];
};
