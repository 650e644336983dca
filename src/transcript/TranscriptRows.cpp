/*
 * Turns a session record into display rows and finds the row for a playback time. Timed segments
 * are used when the record has them; otherwise the plain transcript is cut into lines. Both paths
 * resolve each speaker label to a display name first and number speakers by that name afterwards,
 * so two labels given the same name share one number, badge and tint. The functions keep nothing
 * between calls except the compiled patterns, so equal input gives equal rows.
 */
#include "transcript/TranscriptRows.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace TranscriptRules {

namespace {

// Anchored at the start, so a match can be removed by its length alone. The pattern is compiled on
// the first call and then shared.
const QRegularExpression &sectionPrefix()
{
    static const QRegularExpression re(QStringLiteral("^Section\\s+\\d+,\\s*"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &whiteRuns()
{
    static const QRegularExpression re(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &numberedSpeaker()
{
    static const QRegularExpression re(QStringLiteral("^speaker\\s*(\\d+)\\z"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// A missing key and a name of only white space both come back empty, which callers take as "no
// name saved".
QString savedName(const Names &names, const QString &key)
{
    const auto found = names.constFind(key);
    if (found == names.cend())
        return {};
    return found.value().trimmed();
}

// Numbers speakers by display name in order of first appearance.
struct Numbering
{
    QHash<QString, int> numbers;
    int numberOf(const QString &name)
    {
        const auto found = numbers.constFind(name);
        if (found != numbers.cend())
            return found.value();
        // Entries are never removed, so size plus one is the next free number, starting at 1.
        const int next = int(numbers.size()) + 1;
        numbers.insert(name, next);
        return next;
    }
};

} // namespace

Names namesInForce(const std::optional<Names> &saved, const std::optional<NativeSessionRecord> &record)
{
    // A saved map wins even when it is empty; the record's names are not merged in.
    if (saved)
        return *saved;
    if (record && record->speakerNames)
        return *record->speakerNames;
    return {};
}

bool hasSegments(const std::optional<NativeSessionRecord> &record)
{
    return record && !record->transcriptSegments.isEmpty();
}

std::optional<std::pair<QString, QString>> splitLabel(const QString &line)
{
    // Leading colons make empty pieces, which are dropped.
    qsizetype start = 0;
    // For "::Anna: hi: there" start becomes 2, giving the label "Anna" and the rest " hi: there".
    while (start < line.size() && line.at(start) == QLatin1Char(':'))
        ++start;
    const qsizetype colon = line.indexOf(QLatin1Char(':'), start);
    if (colon < 0)
        return std::nullopt;
    // Everything after the cut, further colons included; an empty rest is no piece.
    const QString rest = line.mid(colon + 1);
    // "Anna:" ends here, so the caller keeps the whole line as text.
    if (rest.isEmpty())
        return std::nullopt;
    return std::pair{line.mid(start, colon - start), rest};
}

QList<TranscriptRow> rowsFrom(const QList<NativeTranscriptSegment> &segments, const Names &names)
{
    QList<TranscriptRow> out;
    out.reserve(segments.size());
    Numbering numbering;
    QHash<QString, QString> nameOfLabel; // the rules are the same for every row of one label
    for (qsizetype p = 0; p < segments.size(); ++p) {
        const NativeTranscriptSegment &segment = segments.at(p);
        auto cached = nameOfLabel.constFind(segment.speaker);
        if (cached == nameOfLabel.cend())
            cached = nameOfLabel.insert(segment.speaker, displayName(segment.speaker, names));
        TranscriptRow row;
        row.name = cached.value();
        row.speakerNumber = numbering.numberOf(row.name);
        // The position keeps ids distinct when two segments start at the same time. Names play no
        // part, so renaming a speaker leaves the ids unchanged.
        row.id = QStringLiteral("segment-") + QString::number(p) + QLatin1Char('-') + decimalText(segment.start);
        row.badge = QStringLiteral("S") + QString::number(row.speakerNumber);
        row.start = segment.start;
        // A row lasts at least 0.4: start 10 with end 10.1 gives 10.4. An end before the start is
        // lifted the same way.
        row.end = segment.end > segment.start + 0.4 ? segment.end : segment.start + 0.4;
        row.text = segment.text;
        row.words = segment.words;
        out.append(std::move(row));
    }
    return out;
}

QList<TranscriptRow> rows(const std::optional<NativeSessionRecord> &record, const Names &names)
{
    if (hasSegments(record))
        return rowsFrom(record->transcriptSegments, names);
    const QString plain = record ? record->transcript.toString().trimmed() : QString();
    if (plain.isEmpty())
        return {};
    QList<TranscriptRow> out;
    Numbering numbering;
    int lineNumber = 0;
    for (const QString &rawLine : plain.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        // Lines without a usable label all fall under this one speaker.
        QString label = QStringLiteral("Speaker");
        QString text = line;
        if (const auto pieces = splitLabel(line)) {
            label = pieces->first;
            text = pieces->second.trimmed();
        }
        TranscriptRow row;
        // Only non-empty lines take a number, so blank lines leave no gaps in the ids. Start and
        // end stay 0.
        row.id = QStringLiteral("plain-") + QString::number(lineNumber++);
        row.name = displayName(label, names);
        row.speakerNumber = numbering.numberOf(row.name);
        row.badge = QStringLiteral("S") + QString::number(row.speakerNumber);
        row.text = text;
        out.append(std::move(row));
    }
    return out;
}

QString baseSpeakerLabel(const QString &label)
{
    QString trimmed = label.trimmed();
    const QRegularExpressionMatch match = sectionPrefix().match(trimmed);
    if (match.hasMatch())
        trimmed.remove(0, match.capturedLength());
    return trimmed;
}

QString displayName(const QString &label, const Names &names)
{
    const QString trimmed = label.trimmed();
    const QString base = baseSpeakerLabel(trimmed);
    // The most specific key goes first: for "Section 2, Speaker 1" a name saved under the full
    // label beats one saved under "Speaker 1", which covers the label in every section. Keys must
    // match exactly, case included.
    if (const QString full = savedName(names, trimmed); !full.isEmpty())
        return full;
    if (const QString named = savedName(names, base); !named.isEmpty())
        return named;
    return normalizedSpeakerName(base);
}

QString normalizedSpeakerName(const QString &label)
{
    QString text = label;
    // Underscores go first because \s does not match them: "SPEAKER__02" becomes "SPEAKER 02",
    // then "Speaker 02". The digits are kept as written, leading zero included.
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    text.replace(whiteRuns(), QStringLiteral(" "));
    text = text.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Speaker");
    const QRegularExpressionMatch match = numberedSpeaker().match(text);
    if (match.hasMatch())
        return QStringLiteral("Speaker ") + match.captured(1);
    return text;
}

int tintIndex(int speakerNumber)
{
    // Speakers 1, 2, 3, 4 give 0, 1, 2, 0. The guard keeps 0 and below from producing a negative
    // index.
    return speakerNumber <= 1 ? 0 : (speakerNumber - 1) % 3;
}

QString decimalText(double value)
{
    // Qt's shortest round-trip form; whole numbers get their ".0".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 12 becomes "12.0", while exponent forms such as "1e+20", infinity and NaN are left alone.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

int activeRow(const QList<TranscriptRow> &rows, bool hasSegments, double t, bool isPlaying)
{
    if (!hasSegments)
        return -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TranscriptRow &row = rows.at(i);
        // The end is exclusive, so a time shared by two touching rows belongs to the later one.
        // Where rows overlap, the first in the list wins.
        if (row.start <= t && t < std::max(row.end, row.start + 0.4))
            return int(i);
    }
    // In a gap, playback holds on to an earlier row, but a paused position has none. With rows 0–5
    // and 8–10, time 6 gives row 0 while playing and -1 while paused.
    if (!isPlaying)
        return -1;
    int last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // No early exit: the last such row in list order is taken, even if starts are out of
        // order. Before the first start the result stays -1.
        if (rows.at(i).start <= t)
            last = int(i);
    }
    return last;
}

QString formatTimestamp(double seconds)
{
    // Fractions are dropped, not rounded: 3725.9 shows as "62:05". The range check must come
    // before the cast, since converting NaN or an oversized double to an integer is undefined.
    double whole = std::floor(seconds);
    // Unreadable or absurd times show as the start; nothing here may fail.
    if (!std::isfinite(whole) || whole < 0 || whole > double(std::numeric_limits<qint64>::max() / 2))
        whole = 0;
    const qint64 total = qint64(whole);
    return QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}

} // namespace TranscriptRules
