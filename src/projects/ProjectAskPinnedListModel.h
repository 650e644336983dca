#pragma once

#include "platform/KeyedListModel.h"
#include "projects/TeammateAskViewBase.h"

// One pinned ask as its row shows it.
struct ProjectAskPinnedRow
{
    QString askId;
    QString label;
    QString tone;
    QString title;
    QString subtitle;
    bool operator==(const ProjectAskPinnedRow &) const = default;
};

// The project's pinned asks (the store's selection, in its order) and unpinning one: the row
// leaves at once (the store clears the flag first) and comes back with the error when the
// request fails. One unpin at a time.
class ProjectAskPinnedListModel : public TeammateAskViewBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString unpinning READ unpinning NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    explicit ProjectAskPinnedListModel(QObject *parent = nullptr);

    QAbstractListModel *rows() { return &m_rows; }
    const QList<ProjectAskPinnedRow> &rowRecords() const { return m_rows.records(); }
    QString unpinning() const { return m_unpinning; }
    QString error() const { return m_error; }

    static ProjectAskPinnedRow rowFor(const ProjectAsk &ask, const QString &viewerId);

    Q_INVOKABLE void unpin(const QString &askId);

signals:
    void stateChanged();

protected:
    void refresh() override;

private:
    KeyedListModel<ProjectAskPinnedRow> m_rows;
    QString m_unpinning;
    QString m_error;
};
