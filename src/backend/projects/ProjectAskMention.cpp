/*
 * Decides which project members can be asked, and whom a typed question addresses. The search
 * turns the leading "@" text into pairs of member and alias length, keeps the longest ones, and
 * lets the number of members left choose the kind of result. It takes the member list as already
 * filtered and does not apply canBeAsked() itself. Nothing is kept between calls except the
 * compiled regular expressions, so a result depends on the arguments alone.
 */
#include "backend/projects/ProjectAskMention.h"

#include "backend/models/NativeLenientReaders.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QString lowered(const QString &text)
{
    return text.toLower();
}

bool isRemovedStatus(const QString &status)
{
    const QString s = lowered(status);
    return s == QLatin1String("removed") || s == QLatin1String("revoked");
}

// The first non-empty piece of the text split at `separator`.
QString firstPiece(const QString &text, QChar separator)
{
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

// Whether a mention may end before this text: nothing follows, or something that cannot
// continue a name (not a letter, number, ".", "_" or "-").
bool endsMention(const QString &rest)
{
    if (rest.isEmpty())
        return true;
    // A letter outside the basic plane takes two UTF-16 units; they are joined so that the letter
    // test sees the whole character instead of half of it.
    const char32_t first = rest.at(0).isHighSurrogate() && rest.size() > 1
        ? QChar::surrogateToUcs4(rest.at(0), rest.at(1))
        : rest.at(0).unicode();
    if (QChar::isLetterOrNumber(first))
        return false;
    // "@Ann, can you" ends the mention at the comma, while "@Ann-Marie" is no mention of "Ann".
    return first != U'.' && first != U'_' && first != U'-';
}

// The name is captured up to the first "to", "whether" or "if" that follows it: "@tovrin, ask Ann
// Lee to check" gives "Ann Lee".
const QRegularExpression &legacyPhrase()
{
    static const QRegularExpression expression(
        QStringLiteral("^@tovrin[,\\s:]+(?:please\\s+)?(?:ask|have|tell)\\s+@?(.+?)\\s+(?:to|whether|if)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

} // namespace

QString ProjectAskMember::id() const
{
    return email.isEmpty() ? name : email.toLower();
}

bool ProjectAskMember::canBeAsked(const ProjectCloudMember &member)
{
    if (isRemovedStatus(member.status))
        return false;
    const QString role = lowered(member.role);
    if (role == QLatin1String("viewer") || role == QLatin1String("guest") || role == QLatin1String("read_only"))
        return false;
    if (member.email.isEmpty())
        return false;
    return role == QLatin1String("owner") || member.name == QLatin1String("You") || !member.memberUserId.isEmpty();
}

bool ProjectAskMember::isRemoved(const ProjectCloudMember &member)
{
    return isRemovedStatus(member.status);
}

QString ProjectAskMember::currentId(const ProjectAsk &ask, const QList<ProjectAskMember> &members)
{
    const QString email = ask.to.email.toLower();
    for (const ProjectAskMember &member : members) {
        if (member.isYou)
            continue;
        // The e-mail counts only when the ask has one; otherwise an ask without an e-mail would
        // match the first member without one. The name must match exactly, case included.
        if ((!email.isEmpty() && member.email.toLower() == email) || member.name == ask.to.name)
            return member.id();
    }
    return email.isEmpty() ? ask.to.name : email;
}

ProjectAskMention ProjectAskMention::find(const QString &typed, const QList<ProjectAskMember> &members)
{
    qsizetype start = 0;
    while (start < typed.size() && typed.at(start).isSpace())
        ++start;
    QString text = typed.mid(start);
    if (!text.startsWith(QLatin1Char('@')))
        return none();

    // Tested before the plain assistant pattern, because this phrase also starts with "@tovrin"
    // and would otherwise end as `none`.
    const QRegularExpressionMatch legacy = legacyPhrase().match(text);
    static const QRegularExpression assistant(QStringLiteral("^@tovrin\\b"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (legacy.hasMatch()) {
        QString name = legacy.captured(1);
        if (name.startsWith(QLatin1Char('@')))
            name.remove(0, 1);
        text = QLatin1Char('@') + name;
    } else if (assistant.match(text.toLower()).hasMatch()) {
        return none();
    }

    const QString lower = text.toLower();
    struct Pair
    {
        qsizetype member;
        int length;
    };
    QList<Pair> pairs;
    for (qsizetype index = 0; index < members.size(); ++index) {
        const ProjectAskMember &member = members.at(index);
        const QString name = member.name.trimmed();
        const QString email = member.email.trimmed();
        QStringList aliases;
        // A member answers to the full name, its first word, the e-mail, and the part of the
        // e-mail before the "@".
        for (const QString &alias :
             {name, firstPiece(name, QLatin1Char(' ')), email, firstPiece(email, QLatin1Char('@'))}) {
            if (!alias.isEmpty() && !aliases.contains(alias))
                aliases.append(alias);
        }
        for (const QString &alias : aliases) {
            if (!lower.startsWith(QLatin1Char('@') + alias.toLower()))
                continue;
            // The alias is cut from the text as typed, not from `lower`, since lower-casing can
            // change a string's length. The extra one is the "@".
            const int length = nativeGraphemeCount(alias);
            const QString head = nativeGraphemePrefix(text, length + 1);
            if (endsMention(text.mid(head.size())))
                pairs.append({index, length});
        }
    }

    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // The first word after the "@", punctuation kept.
    const QString label = text.mid(1).split(blanks, Qt::SkipEmptyParts).value(0);
    if (pairs.isEmpty())
        return unknown(label);

    // With Ann Lee and Ann Berg, "@Ann Lee can you" gives lengths 7 and 3 for the first and 3 for
    // the second, so Ann Lee wins; "@Ann can you" leaves both at 3.
    int longest = 0;
    for (const Pair &pair : std::as_const(pairs))
        longest = std::max(longest, pair.length);
    QList<ProjectAskMember> candidates;
    // Walking the members instead of the pairs keeps their order and adds a member once, even when
    // two aliases have the same length.
    for (qsizetype index = 0; index < members.size(); ++index) {
        const bool fits = std::any_of(pairs.cbegin(), pairs.cend(),
                                      [&](const Pair &pair) { return pair.member == index && pair.length == longest; });
        if (fits && !candidates.contains(members.at(index)))
            candidates.append(members.at(index));
    }
    if (candidates.size() == 1)
        return candidates.first().isYou ? yourself() : one(candidates.first());
    candidates.removeIf([](const ProjectAskMember &member) { return member.isYou; });
    if (candidates.size() >= 2)
        return many(label, candidates);
    if (candidates.size() == 1)
        return one(candidates.first());
    // Reached when several rows tied and all of them were the user's own.
    return yourself();
}
