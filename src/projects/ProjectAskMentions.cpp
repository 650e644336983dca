/*
 * Works out which teammates a draft's leading "@" offers, and keeps the highlighted row and the
 * open picker. The list is not stored with the index: each query calls options() afresh with the
 * draft it is given, so the answers follow both the text and the currently askable members. The
 * arrow-key methods only compute a target, which the caller applies through setIndex(). The picker
 * is separate state, replaced as a whole by setPicker().
 */
#include "projects/ProjectAskMentions.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString initialOf(const QString &name)
{
    // Trimmed first, so "  mara" gives "M"; a blank name gives "?".
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

} // namespace

ProjectAskMentions::ProjectAskMentions(std::function<QList<ProjectChatMember>()> askable, QObject *parent)
    : QObject(parent), m_askable(std::move(askable))
{
}

QList<ProjectChatMember> ProjectAskMentions::options(const QString &draft) const
{
    // The "@" must be the very first character: "@ma" can match, " @ma" gives no options and
    // m_askable is not called.
    if (!draft.startsWith(u'@'))
        return {};
    return ProjectChatRules::mentionOptions(draft, m_askable());
}

QVariantList ProjectAskMentions::maps(const QList<ProjectChatMember> &members)
{
    QVariantList list;
    for (const ProjectChatMember &m : members)
        list.append(QVariantMap{{u"name"_s, m.name}, {u"email"_s, m.email}, {u"initial"_s, initialOf(m.name)}});
    return list;
}

bool ProjectAskMentions::setIndex(int index)
{
    if (m_index == index)
        return false;
    m_index = index;
    emit indexChanged();
    return true;
}

std::optional<int> ProjectAskMentions::below(const QString &draft) const
{
    const int count = int(options(draft).size());
    if (count == 0)
        return std::nullopt;
    // Returns the new row without moving m_index.
    return ProjectChatRules::nextIndex(m_index, count);
}

std::optional<int> ProjectAskMentions::above(const QString &draft) const
{
    const int count = int(options(draft).size());
    if (count == 0)
        return std::nullopt;
    return ProjectChatRules::previousIndex(m_index, count);
}

int ProjectAskMentions::highlighted(const QString &draft) const
{
    // m_index may date from a longer list, since typing narrows the options without resetting it,
    // so it is fitted to the present count.
    return ProjectChatRules::clampedIndex(m_index, int(options(draft).size()));
}

int ProjectAskMentions::rowOf(const QString &draft, const QString &memberId) const
{
    const QList<ProjectChatMember> list = options(draft);
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id() == memberId)
            return int(i);
    return -1;
}

void ProjectAskMentions::setPicker(std::optional<ProjectChatRoute> picker)
{
    m_picker = std::move(picker);
    // The rows are replaced before pickerChanged(), so a handler reading either form sees the same
    // candidates. Passing no picker empties them.
    m_pickerRows.setRecords(m_picker ? m_picker->candidates : QList<ProjectChatMember>());
    emit pickerChanged();
}

QVariantMap ProjectAskMentions::pickerMap() const
{
    if (!m_picker)
        return {};
    // A label "Design" gives the title "Who is @Design?"; an empty label gives "Who should
    // reply?".
    return {{u"label"_s, m_picker->label},
            {u"title"_s, m_picker->label.isEmpty() ? u"Who should reply?"_s : u"Who is @"_s + m_picker->label + u"?"_s},
            {u"note"_s, m_picker->note},
            {u"candidates"_s, maps(m_picker->candidates)}};
}

int ProjectAskMentions::candidateOf(const QString &memberId) const
{
    if (!m_picker)
        return -1;
    for (qsizetype i = 0; i < m_picker->candidates.size(); ++i)
        if (m_picker->candidates.at(i).id() == memberId)
            return int(i);
    return -1;
}
