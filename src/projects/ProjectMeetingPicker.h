#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "platform/KeyedListModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// One meeting the picker offers, with its tick and its short date.
struct ProjectPickerMeeting
{
    QString id;
    QString title;
    QString dateText;
    bool ticked = false;

    bool operator==(const ProjectPickerMeeting &) const = default;
};

// The meeting picker of a project's tabs: the offered meetings the search lists, the search and
// the ticks. Its owner says which meetings can be added and rebuilds the rows when the search
// changes.
class ProjectMeetingPicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project tabs' model makes it.")

    // The offered meetings the search lists (roles sessionId, title, dateText, ticked).
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)

public:
    // A backend time's compact text seen at a moment.
    using ShortDate = std::function<QString(const QString &isoText, const QDateTime &now)>;

    explicit ProjectMeetingPicker(QObject *parent = nullptr);

    QAbstractItemModel *rows() { return &m_rows; }
    const QList<ProjectPickerMeeting> &meetings() const { return m_rows.records(); }
    // Rows for the meetings the search finds among these, in their order.
    void rebuild(const QList<NativeSessionRecord> &offered, const QDateTime &now, const ShortDate &shortDate);

    QString query() const { return m_query; }
    // The rows follow at the next rebuild.
    void setQuery(const QString &query);
    // Nothing to say while rows show or meetings load.
    QString emptyText(bool loading) const;

    const QSet<QString> &selection() const { return m_selection; }
    void toggle(const QString &sessionId);
    void clearSelection() { m_selection.clear(); }

signals:
    void queryChanged();

private:
    KeyedListModel<ProjectPickerMeeting> m_rows;
    QString m_query;
    QSet<QString> m_selection;
};
