/*
 * Holds the state of the assign-work sheet and runs its save. Edits to the title, search or
 * selection update a field and emit the one changed() signal, on which the derived texts and
 * canSave() are read again. The search also refills the list model through refreshShown(). save()
 * passes copies to the given operation and uses m_busy to keep a second save out until the first
 * ends.
 */
#include "projects/NativeContributionComposerModel.h"

#include "backend/models/NativeLenientReaders.h"
#include "platform/Tasks.h"

NativeContributionComposerModel::NativeContributionComposerModel(QString title, std::optional<ProjectCloudMember> member,
                                                                 std::optional<ProjectCloudTask> existing,
                                                                 QList<ProjectCloudMember> members, SaveOperation onSave,
                                                                 QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_selected(std::move(member))
    , m_existing(std::move(existing))
    , m_members(std::move(members))
    , m_onSave(std::move(onSave))
    , m_shown([](const ProjectCloudMember &m) { return m.id; },
              {{"memberId", [](const ProjectCloudMember &m) { return m.id; }},
               {"name", [](const ProjectCloudMember &m) { return m.name; }},
               {"email", [](const ProjectCloudMember &m) { return m.email; }}},
              this)
{
    // The list model gets its records only through refreshShown(), so without this the sheet would
    // open empty.
    refreshShown();
}

void NativeContributionComposerModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void NativeContributionComposerModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    refreshShown();
    emit changed();
}

QString NativeContributionComposerModel::sheetTitle() const
{
    return isEdit() ? QStringLiteral("Edit contribution") : QStringLiteral("Assign work");
}

QString NativeContributionComposerModel::saveTitle() const
{
    if (m_busy)
        return QStringLiteral("Saving\u2026");
    return isEdit() ? QStringLiteral("Save") : QStringLiteral("Assign");
}

QString NativeContributionComposerModel::emptyText() const
{
    if (!filtered().isEmpty())
        return {};
    return m_members.isEmpty() ? QStringLiteral("No members yet") : QStringLiteral("No matches");
}

QList<ProjectCloudMember> NativeContributionComposerModel::filtered() const
{
    if (m_search.isEmpty())
        return m_members;
    QList<ProjectCloudMember> out;
    for (const ProjectCloudMember &member : m_members) {
        // Joining name and email with a space lets a search run across the end of one and the
        // start of the other.
        if ((member.name + QLatin1Char(' ') + member.email).contains(m_search, Qt::CaseInsensitive))
            out.append(member);
    }
    return out;
}

bool NativeContributionComposerModel::canSave() const
{
    // Blankness is judged on the trimmed title but length on the full one: 1999 letters and two
    // trailing spaces count 2001 and are refused.
    return !m_busy && m_selected && !m_title.trimmed().isEmpty() && nativeGraphemeCount(m_title) <= maxTitleLength;
}

void NativeContributionComposerModel::select(const QString &memberId)
{
    // An unknown id keeps the current selection and emits nothing. It searches all members, not
    // just those the search shows.
    for (const ProjectCloudMember &member : m_members) {
        if (member.id == memberId) {
            m_selected = member;
            emit changed();
            return;
        }
    }
}

void NativeContributionComposerModel::save()
{
    if (!m_selected || !canSave() || !m_onSave)
        return;
    // Set before the launch, so an operation that ends at once still has the last word on m_busy.
    m_busy = true;
    m_error.clear();
    emit changed();
    // The save goes on when the sheet closes; the tab hears its end, this model only if alive.
    Tasks::launch(
        m_onSave(m_title.trimmed(), *m_selected), this,
        [this] {
            m_busy = false;
            emit changed();
        },
        [this](const QString &message) {
            // The title and selection stay as they were, so the user can try again; the message
            // remains until the next save clears it.
            m_error = message;
            m_busy = false;
            emit changed();
        });
}

void NativeContributionComposerModel::refreshShown()
{
    m_shown.setRecords(filtered());
}
