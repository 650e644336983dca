#pragma once

#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ProjectCloudStore;

// The list rows the projects browser shows, keyed by project id. Roles: project, projectId,
// title, detail, symbol (the icon drawn), isClass.
class ProjectBrowserRows : public KeyedListModel<ProjectRowData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects browser fills it.")
public:
    explicit ProjectBrowserRows(QObject *parent = nullptr);
};

// The projects browser: the search text, the kind filter and the rows of the store that match
// both, with the empty state's texts. Search and filtering are local and immediate. Main thread.
class ProjectsBrowserModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects page makes it.")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(ProjectListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QStringList filterTitles READ filterTitles CONSTANT)
    Q_PROPERTY(ProjectBrowserRows *rows READ rows CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyActionTitle READ emptyActionTitle NOTIFY emptyStateChanged)
    Q_PROPERTY(bool emptyActionClearsSearch READ emptyActionClearsSearch NOTIFY emptyStateChanged)

public:
    // The kind chips, in the order they are shown; each chip's title is its raw value.
    enum class ProjectListFilter { All, Projects, Classes };
    Q_ENUM(ProjectListFilter)

    explicit ProjectsBrowserModel(ProjectCloudStore *store = nullptr, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    ProjectListFilter filter() const { return m_filter; }
    void setFilter(ProjectListFilter filter);
    // The rows shown when no status replaces them (the store's, or those set by hand).
    void setSourceRows(const QList<ProjectRowData> &rows);
    ProjectBrowserRows *rows() { return &m_rows; }
    QList<ProjectRowData> filteredRows() const { return m_rows.records(); }

    QString emptyTitle() const;
    QString emptyIcon() const { return m_query.isEmpty() ? QStringLiteral("folder") : QStringLiteral("magnifyingglass"); }
    QString emptyActionTitle() const
    {
        return m_query.isEmpty() ? QStringLiteral("Create project") : QStringLiteral("Clear search");
    }
    bool emptyActionClearsSearch() const { return !m_query.isEmpty(); }
    Q_INVOKABLE void clearQuery() { setQuery({}); }

    static QStringList filterTitles();
    static QString rawValue(ProjectListFilter filter);
    // Whether a row of this kind and title stays under the filter and the query: the query,
    // trimmed, is looked for in the title alone, ignoring case and accents.
    static bool matches(ProjectListFilter filter, bool isClassSeries, const QString &title, const QString &query);
    // Containment that ignores letter case and diacritics ("bio" in "Microbiología").
    static bool standardContains(const QString &text, const QString &query);
    // The row's second line: counts from its content, else its stored subtitle.
    static QString detail(const ProjectRowData &row);
    // The symbol drawn for a row's icon name ("rocket" is drawn as "paperplane").
    static QString displayIcon(const QString &icon);

signals:
    void queryChanged();
    void filterChanged();
    void emptyStateChanged();

private:
    void refilter();

    QPointer<ProjectCloudStore> m_store;
    QList<ProjectRowData> m_source;
    QString m_query;
    ProjectListFilter m_filter = ProjectListFilter::All;
    ProjectBrowserRows m_rows;
};
