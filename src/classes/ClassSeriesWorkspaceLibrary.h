#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ClassSeriesWorkspaceActivity;
class ClassSeriesWorkspaceCommands;
class NativeSessionStore;

// The class page's sheet of saved lectures to add: whether it shows, its search, the load of the
// account's sessions behind it and that load's error, which sessions it offers and what covers its
// list meanwhile. Main thread only.
class ClassSeriesWorkspaceLibrary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its library.")

    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY pageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY pageChanged)
    Q_PROPERTY(QString error READ error NOTIFY pageChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY pageChanged)

public:
    // What covers the list: nothing, its loading, its error, its emptiness.
    enum class Overlay { NoOverlay, LibraryLoading, LibraryError, LibraryEmpty };
    // Throws unless the account has a session.
    using RequireSession = std::function<QCoro::Task<>()>;

    ClassSeriesWorkspaceLibrary(const ClassSeriesWorkspaceCommands &commands,
                                const ClassSeriesWorkspaceActivity &activity, NativeSessionStore *sessions,
                                RequireSession requireSession, QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    // Each setter tells `changed` when the value changed; showing the sheet loads its sessions.
    void setShown(bool shown);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString error() const { return m_error; }
    void setError(const QString &error) { m_error = error; }
    void reset();

    // Reloads the account's sessions once it has a session; `changed` with the error it ended
    // with. Nothing is written when the page moved on meanwhile.
    QCoro::Task<> load();

    // The signed-in user's own lecture sessions, not shared and not in the class yet, whose
    // title holds the search.
    QList<NativeSessionRecord> candidates(const NativeClassSeriesResponse *shownClass, const QString &userId) const;
    // Over a list that shows `rowCount` rows.
    Overlay overlay(int rowCount) const;
    QString emptyText() const;

signals:
    void changed();
    // The page changed (this part with it or not): what QML reads here is read again.
    void pageChanged();

private:
    const ClassSeriesWorkspaceCommands &m_commands;
    const ClassSeriesWorkspaceActivity &m_activity;
    QPointer<NativeSessionStore> m_sessions;
    RequireSession m_requireSession;
    bool m_shown = false;
    QString m_query;
    QString m_error;
};
