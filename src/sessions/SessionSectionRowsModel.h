#pragma once

#include "backend/stores/SessionRowData.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// One listed row: made once per session by the sessions page and shared, never copied, by the
// lists that show it.
using SessionListedRow = std::shared_ptr<const SessionRowData>;

// The rows of the sessions page's two sections, "Today" then "Earlier", as one list, so that one
// list view makes a row only when it scrolls into view. setSections() applies both sections as
// one change: the rows that go are removed one contiguous run at a time, the rows that come
// (new, moved, or passed from one section to the other) are inserted the same way, and rows that
// show something new report dataChanged; when most rows change, the rows take the new sessions
// in place and only the rows past the shorter list are inserted or removed, in one run. The
// counts change once, after all of it; the list is never reset.
// Roles: sessionId, title, metaText, accessibilityLabel, glyph (a Glyph),
// glyphSymbol, pillText (empty for none), pillTone (a palette role name), isShared.
class SessionSectionRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sessions page.")
    // Rows of the first section: the list's index of the first "Earlier" row.
    Q_PROPERTY(int todayCount READ todayCount NOTIFY countsChanged)
    Q_PROPERTY(int count READ count NOTIFY countsChanged)
public:
    // The row's leading mark: shared with the user, a lecture, or a meeting.
    enum class Glyph { Shared, Lecture, Meeting };
    Q_ENUM(Glyph)

    explicit SessionSectionRowsModel(QObject *parent = nullptr);

    int todayCount() const { return m_todayCount; }
    int earlierCount() const { return int(m_rows.size()) - m_todayCount; }
    int count() const { return int(m_rows.size()); }
    const SessionRowData &at(int row) const { return *m_rows.at(row); }
    // Copies of one section's rows (checks and tests).
    QList<SessionRowData> today() const;
    QList<SessionRowData> earlier() const;

    void setSections(QList<SessionListedRow> today, QList<SessionListedRow> earlier);
    void clear() { setSections({}, {}); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static Glyph glyphOf(SessionRowData::Glyph glyph);

signals:
    void countsChanged();

private:
    void replaceInPlace(QList<SessionListedRow> incoming, int todayCount);

    QList<SessionListedRow> m_rows;
    int m_todayCount = 0;
};
