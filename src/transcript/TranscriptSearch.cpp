/*
 * Folds transcript text and queries to a common form, decides which rows a query matches and works
 * out the ranges to paint on a row. Two folds serve two ends: matching uses fold(), which squeezes
 * white space, while marks() uses foldKeepingPositions(), whose origin list leads each folded
 * position back to the text shown. Both go through foldCodePoint(), so a query and a row fold
 * letters alike. No state is kept between calls.
 */
#include "transcript/TranscriptSearch.h"

#include <QChar>
#include <algorithm>

namespace TranscriptSearch {

namespace {

// The folded form of one code point, appended to `out`.
void foldCodePoint(char32_t ucs, QString &out)
{
    if (ucs < 0x80) {
        out.append(QChar(ucs >= 'A' && ucs <= 'Z' ? ucs + 32 : ucs));
        return;
    }
    QString decomposed = QString::fromUcs4(&ucs, 1);
    decomposed = decomposed.normalized(QString::NormalizationForm_D);
    QString kept;
    for (const char32_t c : decomposed.toUcs4()) {
        // Dropping the marks after decomposition makes "é" (U+00E9) fold to "e". A combining mark
        // that stands alone in the text therefore appends nothing at all.
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        kept.append(QString::fromUcs4(&c, 1));
    }
    out.append(kept.toCaseFolded());
}

bool isCut(char32_t c)
{
    return QChar::isSpace(c) || QChar::isPunct(c);
}

} // namespace

FoldedText foldKeepingPositions(const QString &text)
{
    FoldedText out;
    out.originalLength = int(text.size());
    out.folded.reserve(text.size());
    out.origin.reserve(text.size());
    // Walks by code point, not by UTF-16 unit, so that a surrogate pair is folded whole. One code
    // point may give no, one or several folded units; each gets the index where the code point
    // starts, which keeps origin as long as folded.
    for (qsizetype i = 0; i < text.size();) {
        char32_t ucs = text.at(i).unicode();
        qsizetype width = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ucs = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        const qsizetype before = out.folded.size();
        foldCodePoint(ucs, out.folded);
        for (qsizetype k = before; k < out.folded.size(); ++k)
            out.origin.append(int(i));
        i += width;
    }
    return out;
}

// Needs a non-empty folded range, since it reads origin at foldedStart and at foldedEnd - 1.
// Example: "Maß" folds to "mass" with origins 0, 1, 2, 2. Searching "mas" asks for 0 to 3; origin
// 3 gives end 2, which is not past the last letter's own origin 2, so end becomes 3 and the whole
// "ß" is covered.
std::pair<int, int> FoldedText::originalRange(int foldedStart, int foldedEnd, const QString &original) const
{
    const int start = origin.at(foldedStart);
    // The end is where the next folded character came from (marks dropped in between belong to
    // the last letter), else the end of the text.
    int end = foldedEnd < origin.size() ? origin.at(foldedEnd) : originalLength;
    if (end <= origin.at(foldedEnd - 1)) {
        // The match ends inside one original character that folds to several: take it whole.
        end = origin.at(foldedEnd - 1) + 1;
        if (end < original.size() && original.at(end).isLowSurrogate())
            ++end;
    }
    return {start, end};
}

QString fold(const QString &text)
{
    QString folded = foldKeepingPositions(text).folded;
    // Runs of white space become one blank, then the ends go.
    QString out;
    out.reserve(folded.size());
    bool inSpace = false;
    for (const QChar c : std::as_const(folded)) {
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        // A blank is written only once a further character follows, so leading and trailing runs
        // vanish: "  A  b " becomes "a b".
        if (inSpace && !out.isEmpty())
            out.append(QLatin1Char(' '));
        inSpace = false;
        out.append(c);
    }
    return out;
}

QStringList tokens(const QString &query)
{
    const QString folded = fold(query);
    QStringList out;
    QString piece;
    const QList<uint> points = folded.toUcs4();
    // Cutting by code point keeps characters outside the BMP in one piece. "Don't stop" gives
    // "don", "t", "stop"; "C++" stays "c++", as a plus is a symbol and not punctuation.
    for (const uint c : points) {
        if (isCut(c)) {
            if (!piece.isEmpty())
                out.append(piece);
            piece.clear();
            continue;
        }
        const char32_t ucs = c;
        piece.append(QString::fromUcs4(&ucs, 1));
    }
    if (!piece.isEmpty())
        out.append(piece);
    return out;
}

QString baseText(const TranscriptRow &row)
{
    if (!row.text.isEmpty())
        return row.text;
    QStringList words;
    words.reserve(row.words.size());
    for (const NativeTranscriptWord &word : row.words)
        words.append(word.text);
    return words.join(QLatin1Char(' '));
}

QString haystack(const TranscriptRow &row)
{
    // The blanks keep the name, the text and the first word from running together into one word.
    QString out = row.name + QLatin1Char(' ') + row.text + QLatin1Char(' ');
    for (qsizetype i = 0; i < row.words.size(); ++i) {
        if (i > 0)
            out.append(QLatin1Char(' '));
        out.append(row.words.at(i).text);
    }
    return out;
}

bool matches(const QString &foldedHaystack, const QString &foldedQuery, const QStringList &queryTokens)
{
    if (foldedQuery.isEmpty())
        return true;
    if (foldedHaystack.contains(foldedQuery))
        return true;
    // A query of punctuation alone, such as "?!", has no tokens. Without this test all_of over the
    // empty list would be true and each row would match.
    if (queryTokens.isEmpty())
        return false;
    return std::all_of(queryTokens.cbegin(), queryTokens.cend(),
                       [&](const QString &token) { return foldedHaystack.contains(token); });
}

bool matchesSearch(const TranscriptRow &row, const QString &query)
{
    return matches(fold(haystack(row)), fold(query), tokens(query));
}

QList<TranscriptMark> marks(const TranscriptRow &row, const QStringList &queryTokens, bool isActive,
                            double currentTime)
{
    const QString base = baseText(row);
    return marks(row, base, foldKeepingPositions(base), queryTokens, isActive, currentTime);
}

QList<TranscriptMark> marks(const TranscriptRow &row, const QString &base, const FoldedText &foldedBase,
                            const QStringList &queryTokens, bool isActive, double currentTime)
{
    QList<TranscriptMark> out;
    const QString &folded = foldedBase.folded;
    for (const QString &token : queryTokens) {
        qsizetype from = 0;
        while (from <= folded.size()) {
            const qsizetype at = folded.indexOf(token, from);
            if (at < 0)
                break;
            const auto [start, end] = foldedBase.originalRange(int(at), int(at + token.size()), base);
            if (end > start && end <= base.size())
                out.append({start, end - start, TranscriptMark::Kind::Match});
            // Going on behind the hit keeps one token's marks apart: "aa" in "aaa" is marked once.
            // Tokens must not be empty, or this would not advance; tokens() drops empty ones.
            from = at + token.size();
        }
    }
    if (!isActive || row.words.isEmpty())
        return out;
    // Words are looked up in order, each behind the one before, so the second "the" finds its own
    // place and not the first. A word that isn't found leaves the cursor where it was.
    qsizetype cursor = 0; // in folded positions
    for (const NativeTranscriptWord &word : row.words) {
        const QString wordText = word.text.trimmed();
        if (wordText.isEmpty())
            continue;
        const QString needle = foldKeepingPositions(wordText).folded;
        if (needle.isEmpty())
            continue;
        const qsizetype at = folded.indexOf(needle, cursor);
        if (at < 0)
            continue;
        cursor = at + needle.size();
        // A very short word stays current for at least 0.18: with start 2.0 and end 2.05 it is
        // marked until 2.18.
        if (currentTime >= word.start && currentTime < std::max(word.end, word.start + 0.18)) {
            const auto [start, end] = foldedBase.originalRange(int(at), int(cursor), base);
            if (end > start && end <= base.size())
                out.append({start, end - start, TranscriptMark::Kind::CurrentWord});
        }
    }
    return out;
}

} // namespace TranscriptSearch
