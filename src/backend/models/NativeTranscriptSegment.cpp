/*
 * Converts transcript words and segments to and from JSON, with two separate ways of reading. The
 * stored form is written by toStored and read back by fromStored, which rejects the whole record
 * at its first fault. Backend replies go through nativeTranscriptSegments, which instead skips or
 * repairs what it cannot use. The ids build on nativeSecondsText, while nativeNamedSpeakers works
 * on plain text apart from the records.
 */
#include "backend/models/NativeTranscriptSegment.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeStoredForm.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QRegularExpression>

QString nativeSecondsText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A whole number comes out bare, so 3 becomes "3.0" while 3.25 stays as it is. The test for
    // 'e' keeps "1e+20" unchanged, and those for 'n' and 'i' do the same for "nan" and "inf".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

QString NativeTranscriptWord::id() const
{
    return text + u'|' + nativeSecondsText(start) + u'|' + nativeSecondsText(end);
}

QJsonObject NativeTranscriptWord::dictionary() const
{
    return QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
}

QJsonObject NativeTranscriptWord::toStored() const
{
    return dictionary();
}

std::optional<NativeTranscriptWord> NativeTranscriptWord::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeTranscriptWord w;
    w.text = r.string(QLatin1String("text"));
    w.start = r.number(QLatin1String("start"));
    w.end = r.number(QLatin1String("end"));
    // One check after all the reads is enough, because the reader keeps its first fault through
    // later calls. A half-filled word is not handed out.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return w;
}

QString NativeTranscriptSegment::id() const
{
    // The words and the text past the prefix are left out, so two segments can share an id and
    // still compare unequal.
    return speaker + u'|' + nativeSecondsText(start) + u'|' + nativeSecondsText(end) + u'|'
           + nativeGraphemePrefix(text, 24);
}

QJsonObject NativeTranscriptSegment::dictionary() const
{
    // An empty word list is still written as an empty array, since fromStored requires the "words"
    // key.
    QJsonArray w;
    for (const NativeTranscriptWord &word : words)
        w.append(word.dictionary());
    return QJsonObject{{QStringLiteral("speaker"), speaker},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("words"), w}};
}

QJsonObject NativeTranscriptSegment::toStored() const
{
    return dictionary();
}

std::optional<NativeTranscriptSegment> NativeTranscriptSegment::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeTranscriptSegment s;
    s.speaker = r.string(QLatin1String("speaker"));
    s.start = r.number(QLatin1String("start"));
    s.end = r.number(QLatin1String("end"));
    s.text = r.string(QLatin1String("text"));
    const QJsonArray words = r.array(QLatin1String("words"));
    // If an earlier key failed, the loop in records does not run. A fault in the third word is
    // reported as "words[2]." followed by the word's own error.
    s.words = r.records<NativeTranscriptWord>(words, QLatin1String("words"), &NativeTranscriptWord::fromStored);
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return s;
}

size_t qHash(const NativeTranscriptWord &word, size_t seed)
{
    return qHashMulti(seed, word.text, word.start, word.end);
}

size_t qHash(const NativeTranscriptSegment &segment, size_t seed)
{
    // Only the number of words is hashed. Equal segments have equal counts and so still hash
    // alike; segments that differ just inside their words collide, and operator== tells them
    // apart.
    return qHashMulti(seed, segment.speaker, segment.start, segment.end, segment.text, segment.words.size());
}

QList<NativeTranscriptSegment> nativeTranscriptSegments(const QJsonValue &value)
{
    QList<NativeTranscriptSegment> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        NativeTranscriptSegment s;
        s.text = nativeString(o.value(QLatin1String("text")));
        if (s.text.isEmpty())
            continue;
        s.speaker = nativeString(o.value(QLatin1String("speaker")));
        // The fallback carries no number, so by itself it does not match the label pattern of
        // nativeNamedSpeakers.
        if (s.speaker.isEmpty())
            s.speaker = QStringLiteral("Speaker");
        const QJsonValue words = o.value(QLatin1String("words"));
        if (words.isArray()) {
            const QJsonArray wa = words.toArray();
            s.words.reserve(wa.size());
            for (const QJsonValue &we : wa) {
                if (!we.isObject())
                    continue;
                const QJsonObject wo = we.toObject();
                NativeTranscriptWord w;
                w.text = nativeString(wo.value(QLatin1String("text")));
                if (w.text.isEmpty())
                    w.text = nativeString(wo.value(QLatin1String("word")));
                if (w.text.isEmpty())
                    continue;
                w.start = nativeDouble(wo.value(QLatin1String("start")));
                // The end is raised to the start when it lies before it: start 5 with end 3 gives
                // end 5.
                w.end = std::max(nativeDouble(wo.value(QLatin1String("end"))), w.start);
                s.words.append(std::move(w));
            }
        }
        s.start = nativeDouble(o.value(QLatin1String("start")));
        s.end = std::max(nativeDouble(o.value(QLatin1String("end"))), s.start);
        out.append(std::move(s));
    }
    return out;
}

QString nativeNamedSpeakers(const QString &text, const std::optional<QMap<QString, QString>> &names)
{
    if (!names || names->isEmpty())
        return text;
    // Compiled once per thread and reused. The closing \b after at most three digits keeps
    // "Speaker 1234" from matching as "Speaker 123".
    thread_local const QRegularExpression label(QStringLiteral("\\b(?:Section \\d{1,3}, )?Speaker \\d{1,3}\\b"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    thread_local const QRegularExpression prefix(QStringLiteral("^Section \\d{1,3}, "),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    if (!label.isValid())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = label.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Matches come from the input and not from the output, so an inserted name is not searched
        // again and two labels can swap names.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString found = m.captured();
        auto named = names->constFind(found);
        if (named != names->constEnd()) {
            out += *named;
        } else {
            // With only "Speaker 1" named, "Section 3, Speaker 1" is replaced whole, section part
            // included. A label without the prefix is just looked up again and stays as found.
            QString bare = found;
            bare.remove(prefix);
            named = names->constFind(bare);
            out += named != names->constEnd() ? *named : found;
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}
