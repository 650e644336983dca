/*
 * Reads saved lecture JSON on demand and matches a quoted snippet to a transcript passage.
 * fromData() keeps only the raw object; sections() and actions() walk it afresh on each call
 * through the shared row, text and flag readers, which turn values of the wrong type into empty
 * ones. Nothing is cached or written back, so the results are plain copies.
 */
#include "classes/NativeLectureMaterial.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The rows under a key; one element that is not an object empties the list.
QList<QJsonObject> rows(const QJsonObject &raw, const QString &key)
{
    const QJsonValue value = raw.value(key);
    if (!value.isArray())
        return {};
    QList<QJsonObject> out;
    for (const QJsonValue &row : value.toArray()) {
        if (!row.isObject())
            return {};
        out.append(row.toObject());
    }
    return out;
}

// Only a JSON true counts: 1 and "true" both read as false.
bool flag(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isBool() && value.toBool();
}

// Folded for comparison: case and accents ignored, runs of white space one blank.
QString normalForm(const QString &text)
{
    // Form D splits an accented letter into its base letter and a combining mark, so dropping the
    // marks turns "é" into "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    }
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return stripped.toCaseFolded().replace(spaces, u" "_s).trimmed();
}

} // namespace

NativeLectureMaterial NativeLectureMaterial::fromData(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    // Malformed JSON or a top-level array becomes an empty object, and both lists are then empty.
    const QJsonDocument doc = QJsonDocument::fromJson(*data);
    return {doc.isObject() ? doc.object() : QJsonObject()};
}

QString NativeLectureMaterial::text(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed() : QString();
}

QList<NativeLectureMaterial::Section> NativeLectureMaterial::sections() const
{
    QList<Section> out;
    const QList<QJsonObject> list = rows(raw, u"sections"_s);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject &row = list.at(i);
        Section s;
        // The id is the row's position, "section-0" for the first, so it changes when rows are
        // reordered.
        s.id = u"section-"_s + QString::number(i);
        s.title = text(row.value(u"title"_s));
        s.explanation = text(row.value(u"explanation"_s));
        const QJsonValue examples = row.value(u"examples"_s);
        if (examples.isArray()) {
            for (const QJsonValue &e : examples.toArray()) {
                if (!e.isString()) {
                    // One element that is not a string also drops the examples already read: ["a",
                    // 2, "b"] gives none.
                    s.examples.clear();
                    break;
                }
                s.examples.append(e.toString());
            }
        }
        s.evidence = text(row.value(u"evidence"_s));
        s.checking = flag(row, u"checking"_s);
        s.kind = text(row.value(u"kind"_s));
        const QJsonValue part = row.value(u"part"_s);
        // A fraction is cut toward zero, 2.7 to 2; without a number the part stays unset.
        if (part.isDouble())
            s.part = qint64(part.toDouble());
        out.append(s);
    }
    return out;
}

QList<NativeLectureMaterial::Action> NativeLectureMaterial::actions() const
{
    QList<Action> out;
    QSet<QString> seen;
    for (const QJsonObject &row : rows(raw, u"actions"_s)) {
        Action a;
        a.id = text(row.value(u"id"_s));
        // The first row with an id wins. Ids are compared after trimming, so " a" repeats "a".
        if (a.id.isEmpty() || seen.contains(a.id))
            continue;
        seen.insert(a.id);
        a.title = text(row.value(u"title"_s));
        a.instructions = text(row.value(u"instructions"_s));
        a.kind = text(row.value(u"kind"_s));
        a.dueText = text(row.value(u"dueText"_s));
        a.evidence = text(row.value(u"evidence"_s));
        a.done = flag(row, u"done"_s);
        a.dueDate = text(row.value(u"dueDate"_s));
        a.dueTime = text(row.value(u"dueTime"_s));
        a.dueConflict = flag(row, u"dueConflict"_s);
        out.append(a);
    }
    return out;
}

QString lectureSourceQuery(const NativeSessionRecord &record, const QString &snippet)
{
    const QString wanted = normalForm(snippet);
    if (!wanted.isEmpty()) {
        for (const NativeTranscriptSegment &segment : record.transcriptSegments) {
            const QString have = normalForm(segment.text);
            // Every string contains the empty one, so a blank segment would otherwise match any
            // snippet.
            if (have.isEmpty())
                continue;
            // Tested both ways because a snippet may span several segments or be a piece of one.
            // The segment's own text is returned, not its folded form.
            if (wanted.contains(have) || have.contains(wanted))
                return segment.text;
        }
    }
    return snippet.trimmed();
}
