/*
 * Turns the store's project rows into the filtered list on screen. The latest full list is kept
 * apart from the shown one, so a new search text, a new kind filter or a change in the store ends
 * in the same refilter, which rebuilds the shown rows from that full list. Each shown row derives
 * its second line and symbol through the static helpers here. The empty state's texts depend only
 * on the filter and on whether the search text is empty.
 */
#include "projects/ProjectsBrowserModel.h"

#include "backend/projects/ProjectCloudStore.h"

namespace {

// Case and accents folded away, as the standard localized search compares.
QString folded(const QString &text)
{
    // Form D splits an accented letter into its base and combining marks, so the loop can drop the
    // marks: "í" becomes "i" plus an accent, and only "i" is kept. Letters that have no such
    // decomposition, such as "ø", keep their shape.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    }
    return kept.toCaseFolded();
}

QString counted(qsizetype n, const QString &one, const QString &many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

} // namespace

ProjectBrowserRows::ProjectBrowserRows(QObject *parent)
    : KeyedListModel<ProjectRowData>(
          [](const ProjectRowData &p) { return p.id; },
          {{"project", [](const ProjectRowData &p) { return QVariant::fromValue(p); }},
           {"projectId", [](const ProjectRowData &p) { return QVariant(p.id); }},
           {"title", [](const ProjectRowData &p) { return QVariant(p.title); }},
           {"detail", [](const ProjectRowData &p) { return QVariant(ProjectsBrowserModel::detail(p)); }},
           {"symbol", [](const ProjectRowData &p) { return QVariant(ProjectsBrowserModel::displayIcon(p.icon)); }},
           {"isClass", [](const ProjectRowData &p) { return QVariant(p.isClass()); }}},
          parent)
{
}

ProjectsBrowserModel::ProjectsBrowserModel(ProjectCloudStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Without a store the model starts empty and shows only what setSourceRows() hands it. With
    // one, the current rows are copied here, since the signal reports later changes only.
    if (store) {
        connect(store, &ProjectCloudStore::projectsChanged, this, [this] {
            if (m_store)
                setSourceRows(m_store->projects());
        });
        m_source = store->projects();
    }
    refilter();
}

void ProjectsBrowserModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    const bool wasEmpty = m_query.isEmpty();
    m_query = query;
    emit queryChanged();
    // The empty state's texts look only at whether the query is empty, so going from "b" to "bi"
    // changes none of them, while going from "" to "b" does.
    if (wasEmpty != m_query.isEmpty())
        emit emptyStateChanged();
    refilter();
}

void ProjectsBrowserModel::setFilter(ProjectListFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    emit filterChanged();
    emit emptyStateChanged();
    refilter();
}

// Rows set by hand last until the store's next projectsChanged, which replaces them.
void ProjectsBrowserModel::setSourceRows(const QList<ProjectRowData> &rows)
{
    m_source = rows;
    refilter();
}

void ProjectsBrowserModel::refilter()
{
    // Starts from the full source each time, so rows hidden by an earlier query return when it is
    // widened. The source's order is kept.
    QList<ProjectRowData> kept;
    for (const ProjectRowData &row : std::as_const(m_source)) {
        if (matches(m_filter, row.isClass(), row.title, m_query))
            kept.append(row);
    }
    m_rows.setRecords(std::move(kept));
}

QString ProjectsBrowserModel::emptyTitle() const
{
    // The untrimmed query decides: spaces alone still read as a search.
    if (!m_query.isEmpty())
        return QStringLiteral("No matching projects");
    return m_filter == ProjectListFilter::Classes ? QStringLiteral("No classes yet") : QStringLiteral("No projects yet");
}

QStringList ProjectsBrowserModel::filterTitles()
{
    return {rawValue(ProjectListFilter::All), rawValue(ProjectListFilter::Projects), rawValue(ProjectListFilter::Classes)};
}

QString ProjectsBrowserModel::rawValue(ProjectListFilter filter)
{
    switch (filter) {
    case ProjectListFilter::All:
        return QStringLiteral("All");
    case ProjectListFilter::Projects:
        return QStringLiteral("Projects");
    case ProjectListFilter::Classes:
        return QStringLiteral("Classes");
    }
    return {};
}

bool ProjectsBrowserModel::matches(ProjectListFilter filter, bool isClassSeries, const QString &title, const QString &query)
{
    // The kind is tested first: a class under Projects is dropped even when its title matches. All
    // passes both kinds on to the title test.
    if ((filter == ProjectListFilter::Projects && isClassSeries) || (filter == ProjectListFilter::Classes && !isClassSeries))
        return false;
    const QString q = query.trimmed();
    return q.isEmpty() || standardContains(title, q);
}

bool ProjectsBrowserModel::standardContains(const QString &text, const QString &query)
{
    return folded(text).contains(folded(query));
}

QString ProjectsBrowserModel::detail(const ProjectRowData &row)
{
    if (!row.cloud)
        return row.subtitle;
    const ProjectCloudSnapshot &cloud = *row.cloud;
    // A class shows its lecture count alone, even at zero ("0 lectures"); files and members are
    // left out.
    if (row.isClass())
        return counted(cloud.sessions.size(), QStringLiteral("lecture"), QStringLiteral("lectures"));
    QStringList parts;
    if (!cloud.sessions.isEmpty())
        parts << counted(cloud.sessions.size(), QStringLiteral("session"), QStringLiteral("sessions"));
    if (!cloud.files.isEmpty())
        parts << counted(cloud.files.size(), QStringLiteral("file"), QStringLiteral("files"));
    // A sole member goes unmentioned, so the fixed plural fits. Three sessions, one file and two
    // members give "3 sessions · 1 file · 2 members"; no sessions but two files give just "2
    // files".
    if (cloud.members.size() > 1)
        parts << QString::number(cloud.members.size()) + QStringLiteral(" members");
    return parts.isEmpty() ? QStringLiteral("No sessions yet") : parts.join(QStringLiteral(" \u00B7 "));
}

QString ProjectsBrowserModel::displayIcon(const QString &icon)
{
    return icon == QLatin1String("rocket") ? QStringLiteral("paperplane") : icon;
}
