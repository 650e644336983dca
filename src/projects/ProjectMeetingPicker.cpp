/*
 * Turns the offered meetings into picker rows. rebuild() applies the search, the date text and the
 * ticks in one pass; setQuery() and toggle() change only their own state, so a new search or tick
 * reaches the rows at the next rebuild().
 */
#include "projects/ProjectMeetingPicker.h"

using namespace Qt::Literals::StringLiterals;

ProjectMeetingPicker::ProjectMeetingPicker(QObject *parent)
    : QObject(parent), m_rows([](const ProjectPickerMeeting &m) { return m.id; },
             {
                 {"sessionId", [](const ProjectPickerMeeting &m) { return QVariant(m.id); }},
                 {"title", [](const ProjectPickerMeeting &m) { return QVariant(m.title); }},
                 {"dateText", [](const ProjectPickerMeeting &m) { return QVariant(m.dateText); }},
                 {"ticked", [](const ProjectPickerMeeting &m) { return QVariant(m.ticked); }},
             })
{
}

void ProjectMeetingPicker::rebuild(const QList<NativeSessionRecord> &offered, const QDateTime &now,
                                   const ShortDate &shortDate)
{
    // Trimmed for matching only, so a search of spaces lists every offered meeting.
    const QString query = m_query.trimmed();
    QList<ProjectPickerMeeting> shown;
    for (const NativeSessionRecord &session : offered) {
        // Only the stored title is searched, not the placeholder shown for an empty one.
        if (!query.isEmpty() && !session.title.contains(query, Qt::CaseInsensitive))
            continue;
        ProjectPickerMeeting meeting;
        meeting.id = session.id;
        meeting.title = session.title.isEmpty() ? u"Untitled meeting"_s : session.title;
        // The time it took place wins; the creation time stands in when that is empty.
        const QString when = session.occurredAt.isEmpty() ? session.createdAt : session.occurredAt;
        meeting.dateText = shortDate(when, now);
        // Ticks are kept by id outside the rows, so a meeting the search hides keeps its tick and
        // shows it again when listed.
        meeting.ticked = m_selection.contains(session.id);
        shown.append(meeting);
    }
    m_rows.setRecords(std::move(shown));
}

void ProjectMeetingPicker::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
}

QString ProjectMeetingPicker::emptyText(bool loading) const
{
    if (m_rows.rowCount() > 0 || loading)
        return {};
    // The untrimmed search decides: a search of spaces is still a search.
    return m_query.isEmpty() ? u"No meetings to add"_s : u"No matches"_s;
}

void ProjectMeetingPicker::toggle(const QString &sessionId)
{
    if (m_selection.contains(sessionId))
        m_selection.remove(sessionId);
    else
        m_selection.insert(sessionId);
}
