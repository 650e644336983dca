#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/models/NativeTranscriptSegment.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// One row of a transcript: a timed segment, or one line of a plain transcript.
struct TranscriptRow
{
    QString id;
    QString badge; // "S" + the speaker number
    QString name;  // the speaker's display name
    double start = 0;
    double end = 0;
    QString text;
    QList<NativeTranscriptWord> words;
    int speakerNumber = 1; // the tint follows it

    bool operator==(const TranscriptRow &) const = default;
};

// How a transcript becomes rows, who speaks in each, and which row is current. Pure.
namespace TranscriptRules {

using Names = QMap<QString, QString>;

// The names map in force: the names saved in this screen, else the record's, else none.
Names namesInForce(const std::optional<Names> &saved, const std::optional<NativeSessionRecord> &record);

QList<TranscriptRow> rows(const std::optional<NativeSessionRecord> &record, const Names &names);
QList<TranscriptRow> rowsFrom(const QList<NativeTranscriptSegment> &segments, const Names &names);
bool hasSegments(const std::optional<NativeSessionRecord> &record);

// A plain line cut at its first colon that ends a non-empty piece; none: fewer than two pieces.
std::optional<std::pair<QString, QString>> splitLabel(const QString &line);

QString baseSpeakerLabel(const QString &label);
QString displayName(const QString &label, const Names &names);
QString normalizedSpeakerName(const QString &label);
// 0 pale lime, 1 pale lavender, 2 pale yellow.
int tintIndex(int speakerNumber);
// The shortest decimal that reads back as the same value, ".0" for whole numbers.
QString decimalText(double value);

// The row under the playback time; plain rows are never current. Index into rows, or -1.
int activeRow(const QList<TranscriptRow> &rows, bool hasSegments, double currentTime, bool isPlaying);

// "mm:ss" with unbounded minutes; negative or unreadable times read as 0.
QString formatTimestamp(double seconds);

} // namespace TranscriptRules
