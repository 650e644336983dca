#pragma once

#include "transcript/TranscriptRows.h"

#include <QList>
#include <QString>
#include <QStringList>

// One painted range of a row's text, in UTF-16 positions of the text shown.
struct TranscriptMark
{
    enum class Kind { Match, CurrentWord };
    int start = 0;
    int length = 0;
    Kind kind = Kind::Match;
    bool operator==(const TranscriptMark &) const = default;
};

// Search over transcript rows: folding, tokens, matches and the marks painted on a row.
namespace TranscriptSearch {

// Case and diacritics folded (canonical decomposition, marks dropped, case folded); runs of
// white space become one blank and the ends are trimmed.
QString fold(const QString &text);
// The words of a query: folded, cut at white space and Unicode punctuation, empties dropped.
QStringList tokens(const QString &query);

// A text folded for finding, with the position in the original of every folded character.
struct FoldedText
{
    QString folded;
    QList<int> origin;    // origin[i]: the original position folded[i] came from
    int originalLength = 0;
    // The original range [start, end) that the folded range covers.
    std::pair<int, int> originalRange(int foldedStart, int foldedEnd, const QString &original) const;
};
FoldedText foldKeepingPositions(const QString &text);

// What a row is searched through, folded once per row list.
QString haystack(const TranscriptRow &row);
// The row text shown: its text, else its words joined with blanks.
QString baseText(const TranscriptRow &row);

// Whether a folded haystack matches a query already folded and cut into tokens.
bool matches(const QString &foldedHaystack, const QString &foldedQuery, const QStringList &queryTokens);
bool matchesSearch(const TranscriptRow &row, const QString &query);

// Search marks for the tokens, in token order, then the current word's mark when `isActive`.
QList<TranscriptMark> marks(const TranscriptRow &row, const QStringList &queryTokens, bool isActive,
                            double currentTime);
// The same over a base text folded beforehand.
QList<TranscriptMark> marks(const TranscriptRow &row, const QString &base, const FoldedText &foldedBase,
                            const QStringList &queryTokens, bool isActive, double currentTime);

} // namespace TranscriptSearch
