#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <optional>

// One timed word of a transcript segment. Times are seconds as the backend sends them.
struct NativeTranscriptWord
{
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(double start MEMBER start)
    Q_PROPERTY(double end MEMBER end)
public:
    QString text;
    double start = 0;
    double end = 0;

    // "text|start|end", e.g. "so|3.0|3.25".
    QString id() const;
    QJsonObject dictionary() const;
    QJsonObject toStored() const;
    static std::optional<NativeTranscriptWord> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeTranscriptWord &) const = default;
};

// One timed segment of a transcript, spoken by one speaker.
struct NativeTranscriptSegment
{
    Q_GADGET
    Q_PROPERTY(QString speaker MEMBER speaker)
    Q_PROPERTY(double start MEMBER start)
    Q_PROPERTY(double end MEMBER end)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString id READ id)
public:
    QString speaker;
    double start = 0;
    double end = 0;
    QString text;
    QList<NativeTranscriptWord> words;

    // "speaker|start|end|" followed by the first 24 characters of the text.
    QString id() const;
    QJsonObject dictionary() const;
    QJsonObject toStored() const;
    static std::optional<NativeTranscriptSegment> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeTranscriptSegment &) const = default;
};

size_t qHash(const NativeTranscriptWord &word, size_t seed = 0);
size_t qHash(const NativeTranscriptSegment &segment, size_t seed = 0);

// Segments from the backend's "transcriptSegments" value; never fails.
QList<NativeTranscriptSegment> nativeTranscriptSegments(const QJsonValue &value);
// Replaces generic speaker labels ("Speaker 2", "Section 3, Speaker 1") that have a name.
QString nativeNamedSpeakers(const QString &text, const std::optional<QMap<QString, QString>> &names);
// A number in its shortest text that reads back the same, with ".0" for whole numbers.
QString nativeSecondsText(double value);

Q_DECLARE_METATYPE(NativeTranscriptWord)
Q_DECLARE_METATYPE(NativeTranscriptSegment)
