#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "backend/models/NativeSessionRecord.h"

#include <QList>
#include <QString>

// The class page's sheet of saved lectures to add: whether it shows, its search, the error of its
// last load, and which of the account's sessions it offers.
class ClassSeriesWorkspaceLibrary
{
public:
    bool shown() const { return m_shown; }
    // Each setter says whether the value changed.
    bool setShown(bool shown);
    QString query() const { return m_query; }
    bool setQuery(const QString &query);
    QString error() const { return m_error; }
    void setError(const QString &error) { m_error = error; }
    void reset();

    // The signed-in user's own lecture sessions, not shared and not in the class yet, whose
    // title holds the search.
    QList<NativeSessionRecord> candidates(const QList<NativeSessionRecord> &sessions,
                                          const NativeClassSeriesResponse *shownClass, const QString &userId) const;
    QString emptyText() const;

private:
    bool m_shown = false;
    QString m_query;
    QString m_error;
};
