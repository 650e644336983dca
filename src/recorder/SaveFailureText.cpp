/*
 * Turns a stored failure text into the single line shown for a recording. line() passes its own
 * fixed texts through, answers a failure that is being retried with offline or busy, and otherwise
 * asks serverSentence() for readable words. serverSentence() strips codes first, then refuses what
 * is too short or technical, and shortens what is too long.
 */
#include "SaveFailureText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;

const QRegularExpression &httpCode()
{
    // "Upload failed (HTTP 503)" becomes "Upload failed"; the blanks before the bracket go too.
    static const QRegularExpression re(QStringLiteral("\\s*\\(HTTP\\s*\\d{3}\\)"), unicode | caseless);
    return re;
}

const QRegularExpression &errorNumber()
{
    // Removes a whole bracket that ends in an error number, such as "(Network error -12.)".
    static const QRegularExpression re(QStringLiteral("\\s*\\([^()]*\\berror\\s+-?\\d+\\.?\\)"), unicode | caseless);
    return re;
}

const QRegularExpression &blankRuns()
{
    static const QRegularExpression re(QStringLiteral("\\s+"), unicode);
    return re;
}

const QRegularExpression &technicalWords()
{
    static const QRegularExpression re(
        QStringLiteral("https?://|www\\.|[{}<>\\[\\]\\\\]|\\bcode\\s*=|\\bhttp\\b|\\bjwt\\b|\\bjson\\b|\\bnull\\b|"
                       "\\bundefined\\b|\\bexception\\b|unexpected token|fetch failed|couldn[\u2019']t be completed|"
                       "chunk upload pending"),
        unicode | caseless);
    return re;
}

// Error domains, platform type names, qualified names of the C++ standard library, constant
// names with an underscore and network error codes.
const QRegularExpression &technicalNames()
{
    // Case counts here, unlike in technicalWords(): without it, an ordinary word like "subdomain"
    // would match the first pattern.
    static const QRegularExpression re(QStringLiteral("[A-Za-z]+Domain\\b|\\bNS[A-Z]\\w+|\\bstd::|"
                                                      "\\b[A-Z][A-Z0-9]+_[A-Z0-9_]+\\b|"
                                                      "\\bE(CONN[A-Z]+|TIMEDOUT|NOTFOUND|HOSTUNREACH)\\b"),
                                       unicode);
    return re;
}

// Offsets of user-perceived characters in text.
QList<qsizetype> graphemeStarts(const QString &text)
{
    // A letter followed by a combining accent gives one offset, so lengths are counted as a reader
    // sees them.
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pos = 0;
    while (pos < text.size()) {
        starts.append(pos);
        pos = finder.toNextBoundary();
        if (pos < 0)
            break;
    }
    return starts;
}

bool startsWithLetter(const QString &text)
{
    if (text.isEmpty())
        return false;
    // A character outside the basic plane takes two code units, which are joined before the letter
    // test.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : text.at(0).unicode();
    return QChar::isLetter(first);
}
} // namespace

namespace SaveFailureText {

QString line(const QString &text, bool retrying)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t == offline || t == signIn || t == audioMissing || t.startsWith(QStringLiteral("Deletion pending")))
        return t;
    if (!retrying) {
        if (const auto sentence = serverSentence(t))
            return QStringLiteral("Could not be saved: ") + *sentence;
        return QStringLiteral("Could not be saved.");
    }
    // While saving is retried, the server's own words are not shown: a text that mentions the
    // connection gives offline, any other gives busy.
    const QString lower = t.toLower();
    for (const char *word : {"no internet", "offline", "internet connection", "network connection"}) {
        if (lower.contains(QLatin1String(word)))
            return offline;
    }
    return busy;
}

std::optional<QString> serverSentence(const QString &text)
{
    QString s = text;
    s.remove(httpCode());
    s.remove(errorNumber());
    s.replace(blankRuns(), QStringLiteral(" "));
    s = s.trimmed();

    const QList<qsizetype> starts = graphemeStarts(s);
    // Measured after the codes are gone: "Failed (HTTP 500)" is down to six characters and is
    // refused. Eight is the least accepted.
    if (starts.size() <= 7)
        return std::nullopt;
    if (!s.contains(QLatin1Char(' ')))
        return std::nullopt;
    if (!startsWithLetter(s))
        return std::nullopt;
    if (technicalWords().match(s).hasMatch() || technicalNames().match(s).hasMatch())
        return std::nullopt;
    const QString lower = s.toLower();
    // These sentences would only repeat the prefix that line() adds, so it falls back to its plain
    // text.
    if (lower == QLatin1String("the recording could not be saved.")
        || lower == QLatin1String("the recording could not be processed."))
        return std::nullopt;

    if (starts.size() <= 160)
        return s;
    // Offset 159 is where the 160th character starts, so 159 characters stay and the ellipsis
    // makes 160 at most. Cutting at a grapheme start never splits a character.
    QString cut = s.left(starts.at(159));
    while (!cut.isEmpty() && (cut.back() == QLatin1Char(' ') || cut.back() == QLatin1Char('\t')))
        cut.chop(1);
    return cut + QStringLiteral("\u2026");
}

} // namespace SaveFailureText
