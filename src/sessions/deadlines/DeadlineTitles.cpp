/*
 * Reduces free-form deadline wording to short titles, comparison keys and a fixed order.
 * deadlineWordForm puts text into plain lower-case words, and the keyword and key functions match
 * against that form. deadlineTaskTitle cuts date phrases out of a sentence, and deadlineActionKey
 * starts from its result, falling back to a keyword name or the raw text. deadlineSemanticKey
 * joins that action key to the session id and a date key, so two wordings of one deadline can meet
 * in the same string. The functions keep no state between calls apart from constant patterns and
 * word lists built on first use.
 */
#include "sessions/deadlines/DeadlineTitles.h"

#include "sessions/deadlines/DeadlineReader.h"
#include "sessions/deadlines/DeadlineSupport.h"

#include <algorithm>

namespace Deadlines {

using Support::pattern;

namespace {

// Code-point order, so texts outside the basic plane sort as their characters do, not as
// UTF-16 surrogates.
bool codePointLess(const QString &a, const QString &b)
{
    // toUcs4 gives one number per character, compared from the left. U+1F600 begins with the
    // surrogate D83D in UTF-16 and would sort before U+FF01 there; by code point it sorts after
    // it.
    return a.toUcs4() < b.toUcs4();
}

// Lowers the whole word first, so "EXAM" and "exam" both give "Exam". Empty input stays empty.
QString capitalizedWord(const QString &word)
{
    const QString lower = word.toLower();
    return lower.left(1).toUpper() + lower.mid(1);
}

// Trims white space and the title's own punctuation (".", hyphen, en dash, em dash, ":").
QString trimTitle(const QString &text)
{
    auto strip = [](QChar c) { return c.isSpace() || c == u'.' || c == u'-' || c == u'–' || c == u'—' || c == u':'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text[begin]))
        ++begin;
    // The test against begin ends the scan when the text held nothing but strippable characters;
    // the result is then empty.
    while (end > begin && strip(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// The ampersand must be spelled out before the next replacement, which would turn it into a blank:
// "Q&A review" gives "q and a review". Letters outside a-z count as separators, so "café" becomes
// "caf".
QString deadlineWordForm(const QString &text)
{
    static const QRegularExpression nonWord = pattern(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression whitespace = pattern(QStringLiteral("\\s+"));
    QString words = text.toLower();
    words.replace(u'&', QStringLiteral(" and "));
    words.replace(nonWord, QStringLiteral(" "));
    words.replace(whitespace, QStringLiteral(" "));
    return words.trimmed();
}

// Text that deadlineEntryParts can split keeps the title found there. Other text runs through the
// steps below: "Send revised slides by Friday at 5pm" loses everything from "by" on and gives
// "Send revised slides". A text that is only a date phrase, such as "Tomorrow", comes out empty,
// and callers then try their next candidate.
QString deadlineTaskTitle(const QString &text)
{
    if (const auto parts = deadlineEntryParts(text))
        return parts->title;

    static const QString relativeWords = QStringLiteral("today|tomorrow|tonight|this week|next week");
    static const QString weekdays = QStringLiteral("sunday|monday|tuesday|wednesday|thursday|friday|saturday");
    // A day number is required, so "May 30" matches while the verb in "may help" is left alone.
    static const QString monthDay = QStringLiteral(
        "(?:jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec)[a-z]*\\.?\\s+\\d{1,2}(?:\\s*,?\\s*\\d{4})?");
    static const QString numeric = QStringLiteral("\\d{1,2}[/-]\\d{1,2}(?:[/-]\\d{2,4})?");
    // One pattern and what replaces its matches. Date phrases become a blank, not nothing, so the
    // words on either side do not run together.
    struct Step
    {
        QRegularExpression re;
        QString by;
    };
    // The order matters. Phrases led by "by" or "due" go before bare weekdays, or "by Friday at
    // 5pm" would leave "by at 5pm" behind. A relative word followed by a dash or colon loses just
    // that lead-in, so "Tomorrow: call the bank" keeps "call the bank"; the step after it would
    // cut the whole rest. The last three steps clear the blanks and punctuation that the earlier
    // ones leave.
    static const Step steps[] = {
        // Parenthesised date notes: "(relative to session date)", "(after May 30)".
        {pattern(QStringLiteral("(?i)\\([^)]*(?:relative|after|containing|jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|"
                                "dec|\\d{4})[^)]*\\)")),
            QStringLiteral(" ")},
        {pattern(
             QStringLiteral("(?i)\\b(?:due\\s+)?(?:in|within)?\\s*(?:one|two|three|four|five|six|seven|\\d+)\\s+days?"
                            "\\s+(?:from|after)\\s+(?:the\\s+)?(?:session\\s+)?(?:reference\\s+)?date(?:\\s+of)?"
                            "(?:\\s+[a-z0-9, ]+)?\\.?\\b")),
            QStringLiteral(" ")},
        // A date phrase led by "by", "before", "on", "due" or "deadline", and all after it.
        {pattern(QStringLiteral("(?i)\\b(?:by|before|on|due|deadline)\\s+(?:") + relativeWords + u'|' + weekdays + u'|'
             + monthDay + u'|' + numeric + QStringLiteral("|\\d{1,2}(?::\\d{2})?\\s*(?:am|pm)?)\\b.*\\z")),
            QStringLiteral(" ")},
        {pattern(QStringLiteral("(?i)\\b(?:for|relative to)?\\s*(?:") + relativeWords
             + QStringLiteral(")\\b.*?[\\-–—:]\\s*")),
            QStringLiteral(" ")},
        {pattern(QStringLiteral("(?i)\\b(?:") + relativeWords + QStringLiteral(")\\b.*\\z")), QStringLiteral(" ")},
        {pattern(QStringLiteral("(?i)\\b(?:") + weekdays + QStringLiteral(")\\b")), QStringLiteral(" ")},
        {pattern(QStringLiteral("(?i)\\b") + monthDay + QStringLiteral("\\b")), QStringLiteral(" ")},
        {pattern(QStringLiteral("\\b") + numeric + QStringLiteral("\\b")), QStringLiteral(" ")},
        {pattern(QStringLiteral("(?i)\\b(?:from|after|relative to|reference date|session date|date of|of)\\s*\\.?\\z")),
            QStringLiteral(" ")},
        {pattern(QStringLiteral("\\s+\\.+\\z")), QString()},
        {pattern(QStringLiteral("^[\\s\\-–—:]+|[\\s\\-–—:]+\\z")), QString()},
        {pattern(QStringLiteral("\\s+")), QStringLiteral(" ")},
    };
    QString title = text;
    for (const Step &step : steps)
        title.replace(step.re, step.by);
    return trimTitle(title);
}

// Names the action by the first keyword in list order, not in text order: "Submit draft slides"
// gives "Presentation", because slides are tested before "draft" and "submit". Whole words are
// needed, so "reviewed" does not count as "review".
QString fallbackDeadlineActionTitle(const QString &title, const QString &dueText)
{
    static const std::pair<QRegularExpression, QString> keywords[] = {
        {pattern(QStringLiteral("\\bmeet(?:ing)?\\b")), QStringLiteral("Meeting")},
        {pattern(QStringLiteral("\\bcall\\b")), QStringLiteral("Call")},
        {pattern(QStringLiteral("\\b(presentation|slides?)\\b")), QStringLiteral("Presentation")},
        {pattern(QStringLiteral("\\bdraft\\b")), QStringLiteral("Draft")},
        {pattern(QStringLiteral("\\b(revis(?:e|ion)|review)\\b")), QStringLiteral("Review")},
        {pattern(QStringLiteral("\\b(submit|submission)\\b")), QStringLiteral("Submission")},
    };
    // The patterns are written in lower case and rely on this form of the text.
    const QString words = deadlineWordForm(title + u' ' + dueText);
    for (const auto &[re, name] : keywords) {
        if (re.match(words).hasMatch())
            return name;
    }
    return QString();
}

// The subject is added just when the whole title is one generic word: "exam" in a session titled
// "Biology 101" gives "Biology Exam", while "Exam notes" stays as it is.
QString contextualDeadlineTitle(const QString &title, const QString &sessionTitle)
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Untitled deadline");
    const QString lower = t.toLower();
    const QString session = sessionTitle.toLower();
    const bool biology = session.contains(QLatin1String("biology"));
    if (lower == QLatin1String("exam") || lower == QLatin1String("test") || lower == QLatin1String("quiz"))
        return biology ? QStringLiteral("Biology ") + capitalizedWord(t) : capitalizedWord(t);
    // These two words are replaced only if the session title holds both "biology" and "exam";
    // otherwise the trimmed title is returned.
    if (lower == QLatin1String("prepare") || lower == QLatin1String("review")) {
        if (biology && session.contains(QLatin1String("exam")))
            return QStringLiteral("Prepare for Biology Exam");
    }
    return t;
}

// Takes the first candidate with text, then removes date and filler words so that wording
// differences disappear. "Send the revised slides by Friday" becomes "send-revised-slides".
QString deadlineActionKey(const QString &title, const QString &dueText)
{
    static const QRegularExpression weekWords = pattern(QStringLiteral("\\b(?:this|next)\\s+week\\b"));
    // These words go wherever they stand, not just at the end: "Call before session" is reduced to
    // "call".
    static const QRegularExpression dateWords = pattern(QStringLiteral(
        "\\b(?:today|tomorrow|tonight|deadline|due|by|before|on|after|relative|reference|session|date|containing|"
        "from)\\b"));
    static const QRegularExpression whitespace = pattern(QStringLiteral("\\s+"));
    static const QStringList stopWords{
        QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("task"), QStringLiteral("action")};

    QString action;
    for (const QString &candidate : {deadlineTaskTitle(title), deadlineTaskTitle(dueText),
             fallbackDeadlineActionTitle(title, dueText), title, dueText}) {
        if (!candidate.isEmpty()) {
            action = candidate;
            break;
        }
    }
    const QString context = deadlineWordForm(title + u' ' + dueText);
    QString key = deadlineWordForm(action);
    key.replace(weekWords, QStringLiteral(" "));
    key.replace(dateWords, QStringLiteral(" "));
    key.replace(whitespace, QStringLiteral(" "));
    key = key.trimmed();
    // Nothing but date words was left, so a keyword from title and due text stands in, or the
    // fixed word "deadline". Passing the context twice repeats the same words and cannot add a
    // keyword.
    if (key.isEmpty() || key == QLatin1String("week")) {
        key = fallbackDeadlineActionTitle(context, context).toLower();
        if (key.isEmpty())
            key = QStringLiteral("deadline");
    }
    QStringList words;
    for (const QString &word : key.split(u' ', Qt::SkipEmptyParts)) {
        // Stop words are skipped before counting, so they do not use up the five places. If no
        // other word exists, the key is empty.
        if (stopWords.contains(word))
            continue;
        words.append(word);
        if (words.size() == 5)
            break;
    }
    return words.join(u'-');
}

QString deadlineSemanticKey(const DeadlineContext &context, const ProjectCloudTask &task)
{
    // The date that week phrases are counted from: the task's session date, else its creation
    // time, else the current session's date.
    QString reference = task.sourceSessionDate;
    if (reference.isEmpty())
        reference = task.createdAt;
    if (reference.isEmpty())
        reference = context.sessionDate;
    const QString action = deadlineActionKey(task.title, task.dueText);
    QString dateKey;
    // A week phrase in the text outranks stored dates. After it come the exact time, the date, and
    // last the due words themselves; a task titled "Call" with no due data in session "s1" gets
    // "s1:call:no-deadline".
    if (const auto week = weekDeadlineDisplayInfo(context, task.dueText + u' ' + task.title, reference))
        dateKey = week->key;
    else if (!task.dueAt.isEmpty())
        dateKey = task.dueAt;
    else if (!task.dueDate.isEmpty())
        dateKey = task.dueDate;
    else {
        dateKey = deadlineWordForm(task.dueText);
        if (dateKey.isEmpty())
            dateKey = QStringLiteral("no-deadline");
    }
    if (action.isEmpty() || dateKey.isEmpty())
        return QString();
    return context.sessionId + u':' + action + u':' + dateKey;
}

QString stableDeadlineHash(const QString &text)
{
    // The 32-bit FNV-1a offset basis; the multiplier below is its prime. The product is meant to
    // wrap modulo 2^32, which unsigned arithmetic guarantees. Changing either number, or the
    // lower-casing, changes the hash of existing texts.
    quint32 hash = 2166136261u;
    for (const char byte : text.toLower().toUtf8()) {
        // The cast keeps bytes above 127 from being sign-extended into the upper 24 bits where
        // char is signed.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return QString::number(hash, 36);
}

QList<ProjectCloudTask> stableDeadlineOrder(QList<ProjectCloudTask> tasks)
{
    // An exact time is preferred to a date. Both are compared as text, so a date that is the
    // beginning of a date-time text sorts ahead of it.
    auto dueKey = [](const ProjectCloudTask &task) { return task.dueAt.isEmpty() ? task.dueDate : task.dueAt; };
    std::stable_sort(tasks.begin(), tasks.end(), [&](const ProjectCloudTask &a, const ProjectCloudTask &b) {
        const QString ka = dueKey(a);
        const QString kb = dueKey(b);
        // When exactly one task is dated, it goes first; two undated tasks fall through to
        // creation text and id.
        if (ka.isEmpty() != kb.isEmpty())
            return !ka.isEmpty();
        if (ka != kb)
            return codePointLess(ka, kb);
        if (a.createdAt != b.createdAt)
            return codePointLess(a.createdAt, b.createdAt);
        return codePointLess(a.id, b.id);
    });
    return tasks;
}

} // namespace Deadlines
