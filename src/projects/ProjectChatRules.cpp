/*
 * Decides what the project chat links, offers and opens, from its arguments alone. An answer's
 * source labels are cut down to titles and compared with the transcribed sessions of the project's
 * timeline to find the session its times belong to. In the composer, mentionOptions filters
 * teammates while a name is typed, the index functions move the highlight, and route turns a send
 * into a question, an ask or a picker. sheetFor weighs an ask's status against the viewer's part
 * in it.
 */
#include "projects/ProjectChatRules.h"

#include <QRegularExpression>
#include <QSet>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace ProjectChatRules {

namespace {

const QString charactersMark = u" · characters "_s;

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

qint64 sessionDate(const NativeSessionRecord &s)
{
    // The first of the three that parses wins. A session with no readable date gets the lowest
    // value and so loses to any dated one.
    for (const QString &text : {s.updatedAt, s.occurredAt, s.createdAt})
        if (const auto ms = NativeSessionRecord::dateMs(text))
            return *ms;
    return std::numeric_limits<qint64>::min();
}

TranscriptTimeTarget targetFor(const NativeSessionRecord &s)
{
    // Milliseconds become seconds: 90500 gives 90.5, while a missing, zero or negative duration
    // gives 0.
    const auto ms = s.displayDurationMs();
    return {s.id, ms && *ms > 0 ? double(*ms) / 1000.0 : 0.0};
}

} // namespace

QString sourceLabel(const QString &label)
{
    const qsizetype at = label.indexOf(charactersMark);
    return at < 0 ? label : label.left(at);
}

QString cleanedSourceTitle(const QString &label)
{
    static const QRegularExpression kind(u" · (meeting|file|session|lecture)$"_s);
    static const QRegularExpression date(uR"( \(\d{4}-\d{2}-\d{2}\)$)"_s);
    // Cuts from the outside in, because both patterns are tied to the end of the text. "Kickoff
    // (date) · meeting · characters 1-900" loses the characters part, then " · meeting", then the
    // date, and leaves "Kickoff"; in another order the inner parts would stay.
    QString title = sourceLabel(label);
    // "$" alone would also match before a final line break.
    if (const auto m = kind.match(title); m.hasMatch() && m.capturedEnd() == title.size())
        title.truncate(m.capturedStart());
    if (const auto m = date.match(title); m.hasMatch() && m.capturedEnd() == title.size())
        title.truncate(m.capturedStart());
    return trimSpacesAndTabs(title);
}

std::optional<TranscriptTimeTarget> timeTarget(const AskChatMessage &message, const ProjectRowData *project,
                                               const QList<NativeSessionRecord> &sessions)
{
    if (message.role != AskChatMessage::Role::assistant || !project)
        return std::nullopt;
    // Without cloud data this set stays empty, so no session qualifies and the result is none.
    QSet<QString> projectSessions;
    if (project->cloud)
        for (const ProjectCloudTimelineItem &item : project->cloud->timelineItems())
            if (!item.sessionId.isEmpty())
                projectSessions.insert(item.sessionId);
    QList<const NativeSessionRecord *> candidates;
    for (const NativeSessionRecord &s : sessions)
        if (projectSessions.contains(s.id) && !s.transcript.isEmpty())
            candidates.append(&s);

    // Source order outranks dates: a session named by any source wins over a newer one that none
    // names. Titles are compared case-sensitively, and of two sessions sharing a title the earlier
    // in the list is taken.
    for (const NativeChatSource &source : message.sources) {
        const QString title = cleanedSourceTitle(source.label);
        for (const NativeSessionRecord *s : std::as_const(candidates))
            if (trimSpacesAndTabs(s->title) == title)
                return targetFor(*s);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    const NativeSessionRecord *latest = candidates.first();
    qint64 latestDate = sessionDate(*latest);
    for (const NativeSessionRecord *s : std::as_const(candidates)) {
        const qint64 d = sessionDate(*s);
        // Strictly later, so among equal dates the first in the list stays.
        if (d > latestDate) {
            latest = s;
            latestDate = d;
        }
    }
    return targetFor(*latest);
}

QList<ProjectChatMember> mentionOptions(const QString &draft, const QList<ProjectChatMember> &members)
{
    // Anchored at both ends of the whole text: a draft ending in a line break offers nothing.
    static const QRegularExpression typing(QRegularExpression::anchoredPattern(uR"(@([^\s@]*))"_s));
    const auto match = typing.match(draft);
    if (!match.hasMatch())
        return {};
    // A lone "@" gives an empty query, which every text starts with, so all teammates but the
    // viewer fit.
    const QString query = match.captured(1).toLower();
    QList<ProjectChatMember> options;
    for (const ProjectChatMember &m : members) {
        if (m.isYou)
            continue;
        // Each word of the name is tried as well as the whole: "@li" finds "Ann Li" through the
        // second word.
        QStringList texts{m.name};
        texts += m.name.split(u' ', Qt::SkipEmptyParts);
        texts.append(m.email);
        const bool fits = std::any_of(texts.cbegin(), texts.cend(),
                                      [&query](const QString &t) { return t.toLower().startsWith(query); });
        if (fits)
            options.append(m);
    }
    if (options.size() > mentionLimit)
        options.resize(mentionLimit);
    return options;
}

int clampedIndex(int index, int count)
{
    return count <= 0 ? -1 : std::min(count - 1, std::max(0, index));
}

int nextIndex(int index, int count)
{
    // An index left over from a longer list is clamped first: with 3 rows, 7 counts as 2 and moves
    // on to 0.
    return count <= 0 ? index : (clampedIndex(index, count) + 1) % count;
}

int previousIndex(int index, int count)
{
    // The count is added before the modulo because C++ keeps the sign: from row 0 of 3, -1 + 3
    // gives 2, whereas -1 % 3 would stay -1.
    return count <= 0 ? index : (clampedIndex(index, count) - 1 + count) % count;
}

QString chosenMentionDraft(const ProjectChatMember &member)
{
    return u"@"_s + member.name + u" "_s;
}

ProjectChatRoute route(const std::optional<QString> &text, bool hasAttachments, const QString &draft,
                       const ProjectChatMention &mention, const QList<ProjectChatMember> &members)
{
    ProjectChatRoute r;
    // Tested before attachments and mention, so an explicit text wins over both, even an empty
    // one.
    if (text) {
        r.text = text;
        return r;
    }
    if (hasAttachments)
        return r;
    const QString question = draft.trimmed();
    switch (mention.kind) {
    case ProjectChatMention::Kind::one:
        // The route is still a plain question here, and first() below needs a non-empty list.
        if (mention.candidates.isEmpty())
            return r;
        r.kind = ProjectChatRoute::Kind::ask;
        r.member = mention.candidates.first();
        r.note = question;
        return r;
    case ProjectChatMention::Kind::many:
        r.kind = ProjectChatRoute::Kind::picker;
        r.label = mention.label;
        r.candidates = mention.candidates;
        r.note = question;
        return r;
    // A name that fits nobody offers every teammate but the viewer; with no one else in the
    // project it stays a plain question.
    case ProjectChatMention::Kind::unknown: {
        QList<ProjectChatMember> others;
        for (const ProjectChatMember &m : members)
            if (!m.isYou)
                others.append(m);
        if (others.isEmpty())
            return r;
        r.kind = ProjectChatRoute::Kind::picker;
        r.label = mention.label;
        r.candidates = others;
        r.note = question;
        return r;
    }
    case ProjectChatMention::Kind::none:
    case ProjectChatMention::Kind::yourself:
        return r;
    }
    return r;
}

TeammateAskSheet sheetFor(const ProjectAsk &ask, const QString &viewerId)
{
    // Signed-out viewers have an empty id, which must not match an ask whose requester id is empty
    // too.
    const bool mine = !viewerId.isEmpty() && ask.requesterId == viewerId;
    const bool open = ask.status != u"completed"_s;
    if (ask.draft && mine)
        return TeammateAskSheet::edit;
    if (open && !viewerId.isEmpty() && ask.recipientId == viewerId)
        return TeammateAskSheet::reply;
    if (open && mine)
        return TeammateAskSheet::editSent;
    return TeammateAskSheet::detail;
}

} // namespace ProjectChatRules

QVariantList ProjectChatRules::shownSources(const QList<NativeChatSource> &sources)
{
    QVariantList list;
    for (const NativeChatSource &s : sources.mid(0, 5))
        list.append(QVariantMap{{QStringLiteral("label"), sourceLabel(s.label)}, {QStringLiteral("text"), s.text}});
    return list;
}
