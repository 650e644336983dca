/*
 * Turns mentions between three forms: the "@name" typed in a draft, the "@[label](user:id)" token
 * stored in a body, and the runs a view draws. While a draft is typed, the query at its end
 * selects options, and choosing one rewrites the draft and records name and token in the picked
 * map. On sending, that map turns the names into tokens; on display, the body is parsed again and
 * names come from the message's own lists. The functions keep no state between calls, so the
 * caller must hold the draft and its picked map together.
 */
#include "DiscussionMentions.h"

#include "DiscussionRows.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int maxOptionsPerKind = 6;

// These prefixes are also spelled out in the pattern and the early check of discussionBodyRuns;
// change them together, or posted mentions are drawn as raw text.
const QString userPrefix = QStringLiteral("user:");
const QString meetingPrefix = QStringLiteral("meeting:");

// QChar::isSpace also accepts line breaks and separators, so those are ruled out first and only
// blanks, tabs and the like remain.
bool isHorizontalSpace(QChar c)
{
    return c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029)
           && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85) && c.isSpace();
}

// Unlike QString::trimmed this keeps line breaks at the ends. Text made of blanks alone gives an
// empty string, since start then meets end.
QString trimHorizontal(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

NativeDiscussionMentionOption NativeDiscussionMentionOption::forPerson(const NativeDiscussionPerson &person)
{
    NativeDiscussionMentionOption option;
    option.kind = Kind::Person;
    option.person = person;
    return option;
}

NativeDiscussionMentionOption NativeDiscussionMentionOption::forMeeting(const NativeDiscussionMeeting &meeting)
{
    NativeDiscussionMentionOption option;
    option.kind = Kind::Meeting;
    option.meeting = meeting;
    return option;
}

// The prefix keeps a person and a meeting with the same raw id apart. This is also the token that
// discussionChooseMention stores and the outgoing body carries.
QString NativeDiscussionMentionOption::id() const
{
    return kind == Kind::Meeting ? meetingPrefix + meeting.id : userPrefix + person.id;
}

QString NativeDiscussionMentionOption::title() const
{
    return kind == Kind::Meeting ? meeting.title : person.name;
}

QString NativeDiscussionMentionOption::shortDate() const
{
    return kind == Kind::Meeting ? discussionShortDate(meeting.date) : QString();
}

QList<NativeDiscussionMentionOption> discussionMentionOptions(const QString &query,
                                                              const QList<NativeDiscussionPerson> &people,
                                                              const QList<NativeDiscussionMeeting> &meetings)
{
    // Both sides are lowercased and the query may stand anywhere in the name: "AN" finds "Anna"
    // and "Joan". An empty query, right after typing "@", matches everyone, up to the limit.
    const QString q = query.toLower();
    QList<NativeDiscussionMentionOption> options;
    int found = 0;
    for (const NativeDiscussionPerson &person : people) {
        if (found == maxOptionsPerKind)
            break;
        bool matches = q.isEmpty() || person.name.toLower().contains(q);
        // Aliases are tried only while nothing has matched, so a person is added once however many
        // aliases fit.
        for (qsizetype i = 0; !matches && i < person.aliases.size(); ++i)
            matches = person.aliases.at(i).toLower().contains(q);
        if (matches) {
            options.append(NativeDiscussionMentionOption::forPerson(person));
            ++found;
        }
    }
    // The count starts again, so a full list of people takes no places from the meetings.
    found = 0;
    for (const NativeDiscussionMeeting &meeting : meetings) {
        if (found == maxOptionsPerKind)
            break;
        if (q.isEmpty() || meeting.title.toLower().contains(q)) {
            options.append(NativeDiscussionMentionOption::forMeeting(meeting));
            ++found;
        }
    }
    return options;
}

QString discussionOutgoingBody(const QString &draft, const DiscussionPickedMentions &picked)
{
    QList<std::pair<QString, QString>> entries;
    for (auto it = picked.cbegin(); it != picked.cend(); ++it)
        entries.append({it.key(), it.value()});
    // Longest name first: once "@Anna" is a link, a later "@Ann" can no longer match inside it.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });

    QString text = draft;
    for (const auto &[name, token] : entries) {
        // An empty name would turn every "@" of the text into this mention.
        if (name.isEmpty())
            continue;
        // The search uses the map's key as it was inserted, which is why discussionChooseMention
        // records the cleaned name and not the raw title.
        const QString written = QLatin1Char('@') + name;
        if (!text.contains(written))
            continue;
        QString label = name;
        // A "]" or a line break would end the label early when discussionBodyRuns parses it. "Ann
        // [PM]" becomes "Ann [PM" once the trailing blank is trimmed; the opening bracket does no
        // harm.
        label.replace(QLatin1Char(']'), QLatin1Char(' '));
        label.replace(QLatin1Char('\n'), QLatin1Char(' '));
        label = trimHorizontal(label);
        // The parser needs at least one character between the brackets, so a name such as "]",
        // which is blank after cleaning, gets a general word.
        if (label.isEmpty())
            label = token.startsWith(userPrefix) ? QStringLiteral("Member") : QStringLiteral("Meeting");
        // Both values go in with one arg call, so a "%2" inside a name is not taken for the place
        // of the token.
        text.replace(written, QStringLiteral("@[%1](%2)").arg(label, token));
    }
    return text;
}

DiscussionDraftMentions discussionDraftMentions(const QString &draft, const DiscussionPickedMentions &picked)
{
    DiscussionDraftMentions result;
    // Results follow the map's key order, not the order in the draft. "user:42" under "Ann" gives
    // a person with id "42" and title "Ann"; a token with neither prefix is passed over.
    for (auto it = picked.cbegin(); it != picked.cend(); ++it) {
        if (it.key().isEmpty() || !draft.contains(QLatin1Char('@') + it.key()))
            continue;
        const QString &token = it.value();
        if (token.startsWith(userPrefix))
            result.people.append({token.mid(userPrefix.size()), it.key()});
        else if (token.startsWith(meetingPrefix))
            result.meetings.append({token.mid(meetingPrefix.size()), it.key()});
    }
    return result;
}

QUrl discussionMeetingLink(const QString &meetingId)
{
    // The characters a URL query allows, less the ones that would end or split the value.
    const QByteArray encoded = QUrl::toPercentEncoding(meetingId, QByteArrayLiteral("!$'()*,/:;@"));
    // "&", "=", "#", "%" and "+" are not in the list above and get encoded: the id "a&b" gives
    // "id=a%26b", which discussionMeetingLinkId reads back whole.
    const QUrl url(QStringLiteral("tovrin-meeting://open?id=") + QString::fromLatin1(encoded), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

std::optional<QString> discussionMeetingLinkId(const QUrl &link)
{
    if (!link.isValid() || link.scheme().compare(QLatin1String("tovrin-meeting"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!link.hasQuery())
        return std::nullopt;
    // The query stays encoded until it has been split. Decoded first, the "%26" of "id=a%26b"
    // would become a separator and cut the id to "a".
    const QString query = link.query(QUrl::FullyEncoded);
    for (const QString &item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (name != QLatin1String("id"))
            continue;
        // The first "id" decides: without "=" it has no value and the link is not ours to open.
        if (equals < 0)
            return std::nullopt;
        // Only the first "=" divides name from value, so later ones belong to the id. "id="
        // returns an empty string, which is not the same as no id.
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

// Cuts the body at each mention and keeps the text between as plain runs. "Hi @[Ann](user:7)!"
// gives "Hi ", a mention and "!". The mention is bold with the listed name if the message lists
// person 7, else the label "@Ann" in plain type.
QList<DiscussionBodyRun> discussionBodyRuns(const NativeDiscussionMessage &message)
{
    const QString &body = message.body;
    // Most bodies hold no mention: skip the expression and the tables.
    if (!body.contains(QLatin1String("](meeting:")) && !body.contains(QLatin1String("](user:")))
        return {DiscussionBodyRun{body, false, {}}};

    // Quantifiers count code points (the expression runs in UTF mode).
    static const QRegularExpression link(QStringLiteral(R"(@\[([^\]\n]{1,200})\]\((meeting|user):([^)\s]{1,200})\))"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // When an id is listed twice, its first title wins.
    QHash<QString, QString> meetingTitles;
    for (const NativeDiscussionMention &m : message.mentions)
        if (!meetingTitles.contains(m.id))
            meetingTitles.insert(m.id, m.title);
    QHash<QString, QString> personNames;
    for (const NativeDiscussionMention &p : message.people)
        if (!personNames.contains(p.id))
            personNames.insert(p.id, p.title);

    QList<DiscussionBodyRun> runs;
    auto appendPlain = [&runs](const QString &text) {
        if (!text.isEmpty())
            runs.append(DiscussionBodyRun{text, false, {}});
    };
    qsizetype cursor = 0;
    auto matches = link.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendPlain(body.mid(cursor, match.capturedStart() - cursor));
        const QString label = match.captured(1);
        const QString kind = match.captured(2);
        const QString id = match.captured(3);
        DiscussionBodyRun run;
        // The id must be in the message's own list, so a token typed by hand for an unlisted
        // meeting gets neither bold type nor a link.
        if (kind == QLatin1String("meeting") && meetingTitles.contains(id)
            && discussionMeetingLink(id).isValid()) {
            run = {QLatin1Char('@') + meetingTitles.value(id), true, discussionMeetingLink(id)};
        } else if (kind == QLatin1String("user") && personNames.contains(id)) {
            run = {QLatin1Char('@') + personNames.value(id), true, {}};
        } else {
            run = {QLatin1Char('@') + label, false, {}};
        }
        runs.append(run);
        cursor = match.capturedEnd();
    }
    appendPlain(body.mid(cursor));
    if (runs.isEmpty())
        runs.append(DiscussionBodyRun{QString(), false, {}});
    return runs;
}

QString discussionShortDate(const QString &isoDate, const QLocale &locale)
{
    const std::optional<QDateTime> date = discussionDate(isoDate);
    if (!date)
        return {};
    // The day is taken after the change to local time; late evening in UTC can already be the next
    // day here.
    return discussionMonthDay(date->toLocalTime().date(), true, locale);
}

std::optional<QString> discussionMentionQuery(const QString &draft, bool composerFocused)
{
    if (!composerFocused)
        return std::nullopt;
    // \z, not $: a draft that ends in a line break has closed its query.
    static const QRegularExpression query(QStringLiteral(R"((?:^|\s)@([^\n@]{0,60})\z)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // "hi @An" gives "An" and "hi @" gives an empty query, while "a@b" gives none. Blanks are
    // allowed, so full names can be typed: "@Ann Le" gives "Ann Le".
    const QRegularExpressionMatch match = query.match(draft);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// With the title "Ann  Lee", "hi @an" becomes "hi @Ann Lee " and the map gains "Ann Lee". The
// inserted text and the key must stay the same string, as both later lookups search the draft for
// "@" and the key.
bool discussionChooseMention(QString &draft, DiscussionPickedMentions &picked,
                             const NativeDiscussionMentionOption &option)
{
    static const QRegularExpression tail(QStringLiteral(R"(@[^\n@]{0,60}\z)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = tail.match(draft);
    if (!match.hasMatch())
        return false;
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    QString name = option.title();
    // Any run of white space, line breaks included, becomes one blank, so the name stays on one
    // line.
    name.replace(spaces, QStringLiteral(" "));
    name = trimHorizontal(name);
    draft.replace(match.capturedStart(), match.capturedLength(), QLatin1Char('@') + name + QLatin1Char(' '));
    // A key holds one token: picking another option with the same name replaces the earlier id.
    picked.insert(name, option.id());
    return true;
}
