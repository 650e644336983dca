/*
 * Turns a lecture's saved JSON into typed sections, actions, topics, questions and exam hints, and
 * finds the transcript passage behind a quoted snippet. The reading methods are const and parse
 * the shared raw object afresh on every call, so nothing is cached and no call order is needed.
 * They go through a few helpers that turn a wrong type into an empty value. The layout is built on
 * the parsed sections, and an exam hint takes its labelled text apart while it is constructed.
 * Several ids come from row positions, so they hold only while the row order stays the same.
 */
#include "backend/classes/NativeLectureMaterial.h"

#include "platform/LocalizedDateFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>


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

// Only a real JSON true counts; the number 1 or the string "true" reads as false.
bool flag(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isBool() && value.toBool();
}

// Folded for comparison: case and accents ignored, runs of white space one blank.
QString normalForm(const QString &text)
{
    // Decomposing first splits an accented letter into its base letter and a mark, so the loop can
    // drop the mark alone: "É" ends up as "e" after the case folding below.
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

QString rowText(const QJsonObject &row, const QString &key)
{
    return NativeLectureMaterial::text(row.value(key));
}

// Unlike rowText this keeps surrounding white space, so a string of blanks does not count as empty
// here.
QString rawString(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : QString();
}

// Whole numbers of a text split at a separator; pieces that do not read are left out.
QList<int> numbersIn(const QString &text, QChar separator)
{
    QList<int> out;
    // A decimal integer with an optional sign and nothing else: QString::toInt would also take
    // blanks around the digits, so " 3" of "2019- 3-4" would count.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    // Empty pieces are skipped, so a doubled separator does no harm. With '-' as the separator a
    // minus sign never reaches the pattern.
    for (const QString &piece : text.split(separator, Qt::SkipEmptyParts)) {
        if (!integer.match(piece).hasMatch())
            continue;
        bool ok = false;
        const int n = piece.toInt(&ok);
        // Digits that overflow an int pass the pattern but fail here. The dropped piece shortens
        // the list, which callers notice because they check its size.
        if (ok)
            out.append(n);
    }
    return out;
}

// Positions of the perceived characters of a text, with the end as the last entry.
QList<qsizetype> graphemeBounds(const QString &text)
{
    // The list starts with 0 even for an empty text, so it holds one entry more than there are
    // characters and graphemeCount can subtract one. Entries are UTF-16 offsets, ready for mid().
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    while ((at = finder.toNextBoundary()) > 0)
        bounds.append(at);
    if (bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

qsizetype graphemeCount(const QString &text)
{
    return graphemeBounds(text).size() - 1;
}

// The text without its first n perceived characters.
QString dropGraphemes(const QString &text, qsizetype n)
{
    const QList<qsizetype> bounds = graphemeBounds(text);
    // Dropping exactly the full count lands on the end entry and also gives an empty text; the
    // guard covers larger counts.
    return n >= bounds.size() ? QString() : text.mid(bounds.at(n));
}

QRegularExpression pattern(const QString &source, QRegularExpression::PatternOptions extra = {})
{
    return QRegularExpression(source, QRegularExpression::CaseInsensitiveOption
                                          | QRegularExpression::UseUnicodePropertiesOption | extra);
}

} // namespace

NativeLectureMaterial NativeLectureMaterial::fromData(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    // Bytes that do not parse give a null document, which is not an object, so broken JSON and a
    // top-level array both end as empty material.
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
        // The id is the row position, which makes it unique within the list; layout() relies on
        // that when it keys the display numbers by id.
        s.id = u"section-"_s + QString::number(i);
        s.title = text(row.value(u"title"_s));
        s.explanation = text(row.value(u"explanation"_s));
        const QJsonValue examples = row.value(u"examples"_s);
        if (examples.isArray()) {
            for (const QJsonValue &e : examples.toArray()) {
                // One example that is not a string discards the section's examples but keeps the
                // section itself.
                if (!e.isString()) {
                    s.examples.clear();
                    break;
                }
                s.examples.append(e.toString());
            }
        }
        s.evidence = text(row.value(u"evidence"_s));
        s.checking = flag(row, u"checking"_s);
        s.kind = text(row.value(u"kind"_s));
        // A missing or non-numeric part stays unset, which layout() tells apart from part 0. A
        // fraction is cut off, so 2.7 becomes 2.
        const QJsonValue part = row.value(u"part"_s);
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
        // The first row with an id wins, and later rows with the same id are ignored even if their
        // content differs.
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

QString NativeLectureMaterial::Action::dueLabel(const QDateTime &now) const
{
    const QList<int> date = numbersIn(dueDate, QLatin1Char('-'));
    if (date.size() != 3)
        return {};
    // Month and day roll over into the next unit, as a lenient calendar would.
    const QDate start(date.at(0), 1, 1);
    if (!start.isValid())
        return {};
    // Counting from January 1 lets any month or day number work: "2025-02-30" goes to February 1
    // and then 29 days on, to March 2.
    const QDate day = start.addMonths(date.at(1) - 1).addDays(qint64(date.at(2)) - 1);
    if (!day.isValid())
        return {};
    // The due day and time are wall-clock values, written as they are in no zone's offset, and in
    // fixed English whatever the user's locale: the same label for every reader.
    const QLocale &english = LocalizedDateFormat::fixedEnglish();
    const bool thisYear = date.at(0) == now.toLocalTime().date().year();
    QString label = english.toString(day, thisYear ? u"ddd, MMM d"_s : u"ddd, MMM d, yyyy"_s);
    const QList<int> time = numbersIn(dueTime, QLatin1Char(':'));
    // Times do not roll over as dates do. Anything but two numbers in range, "9:05:00" for
    // example, leaves the label with the date only.
    if (time.size() == 2 && time.at(0) >= 0 && time.at(0) <= 23 && time.at(1) >= 0 && time.at(1) <= 59) {
        // Hours 0 and 12 both show as 12, so "0:05" reads "12:05 AM" and "13:05" reads "1:05 PM".
        const int hour = time.at(0) % 12 == 0 ? 12 : time.at(0) % 12;
        label += u" \u00B7 "_s + QString::number(hour) + u':' + QString::asprintf("%02d", time.at(1))
            + (time.at(0) < 12 ? u" AM"_s : u" PM"_s);
    }
    return label;
}

std::optional<NativeLectureMaterial::Section> NativeLectureMaterial::Layout::firstStudy() const
{
    if (groups.isEmpty())
        return std::nullopt;
    // Taking the first section is valid because layout() opens a group only when it has a section
    // to put in it.
    return groups.first().sections.first();
}

NativeLectureMaterial::Layout NativeLectureMaterial::layout() const
{
    const QList<Section> all = sections();
    QStringList parts;
    const QJsonValue partsValue = raw.value(u"parts"_s);
    if (partsValue.isArray()) {
        for (const QJsonValue &title : partsValue.toArray()) {
            if (!title.isString()) {
                parts.clear();
                break;
            }
            parts.append(title.toString());
        }
    }
    Layout layout;
    // Both part titles and at least one section with a part are needed. Otherwise kinds and parts
    // are ignored and the sections form one untitled group in their original order.
    layout.structured = !parts.isEmpty() && std::any_of(all.cbegin(), all.cend(), [](const Section &s) { return s.part.has_value(); });

    std::optional<qint64> openKey;
    QList<Section> open;
    const auto close = [&] {
        // Nothing is open before the first section, or at the end when every section was set
        // aside, so no empty group is added.
        if (!openKey)
            return;
        const qint64 key = *openKey;
        // A part without a matching title, including the -1 used for "no part", gives an untitled
        // group.
        const QString title = key >= 0 && key < parts.size() ? parts.at(key) : QString();
        // The group id is its position, not its part number, because a part that returns after
        // another one opens a second group.
        layout.groups.append({qint64(layout.groups.size()), title, open});
        open.clear();
        openKey.reset();
    };
    for (const Section &section : all) {
        // Sections set aside do not close the open run and get no display number: part 0,
        // logistics, part 0 stays one group numbered 1 and 2.
        if (layout.structured && section.kind == u"logistics"_s) {
            layout.logistics.append(section);
            continue;
        }
        if (layout.structured && section.kind == u"afterClass"_s) {
            layout.afterClass.append(section);
            continue;
        }
        const qint64 key = layout.structured && section.part ? *section.part : -1;
        if (!openKey || *openKey != key) {
            close();
            openKey = key;
        }
        open.append(section);
        layout.numbers.insert(section.id, layout.numbers.size() + 1);
    }
    // The loop closes a run only when the next one starts, so the last run has to be closed here.
    close();
    return layout;
}

QList<NativeLectureMaterial::StressedTopic> NativeLectureMaterial::stressedTopics() const
{
    QList<StressedTopic> out;
    const QList<QJsonObject> list = rows(raw, u"stressedTopics"_s);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject &row = list.at(i);
        StressedTopic topic;
        topic.title = rowText(row, u"title"_s);
        if (topic.title.isEmpty())
            continue;
        const QString id = rawString(row, u"id"_s);
        // The fallback uses the row position with dropped rows counted: if row 0 has a blank
        // title, an id-less row 1 is still "stressed-1".
        topic.id = id.isEmpty() ? u"stressed-"_s + QString::number(i) : id;
        topic.point = rawString(row, u"point"_s);
        topic.quote = rawString(row, u"quote"_s);
        topic.section = rawString(row, u"section"_s);
        out.append(topic);
    }
    return out;
}

QList<NativeLectureMaterial::Question> NativeLectureMaterial::questions(const QString &key) const
{
    QList<Question> out;
    const QList<QJsonObject> list = rows(raw, key);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject &row = list.at(i);
        // Prefixing the key keeps ids from different lists apart. Rows with a blank question stay,
        // so index equals the row position.
        out.append({key + u'-' + QString::number(i), i, rowText(row, u"question"_s), rowText(row, u"answer"_s),
                    rowText(row, u"explanation"_s), rowText(row, u"kind"_s), rowText(row, u"difficulty"_s),
                    rowText(row, u"evidence"_s)});
    }
    return out;
}

QList<NativeLectureMaterial::ExamHint> NativeLectureMaterial::examHints() const
{
    QList<ExamHint> out;
    // No row is dropped, so a hint's place in the result equals its row position, the kind of
    // index an exam guide card carries.
    const QList<QJsonObject> list = rows(raw, u"examHints"_s);
    for (qsizetype i = 0; i < list.size(); ++i)
        out.append(ExamHint(u"exam-hint-"_s + QString::number(i), list.at(i)));
    return out;
}

// Works in order: normalise labels and line breaks, split into paragraphs, classify by the first
// one's label, then pick title, question, preparation, body and quote. The later steps expect
// plain "Label: " text, so the clean-up must come first.
NativeLectureMaterial::ExamHint::ExamHint(const QString &hintId, const QJsonObject &row)
    : id(hintId)
{
    detail = rowText(row, u"detail"_s);
    evidence = rowText(row, u"evidence"_s);
    section = rowText(row, u"sourceSection"_s);
    needsReview = rowText(row, u"verification"_s) == u"needs_review"_s;

    // A bold label at a line start, behind up to three heading marks, becomes "Label: ".
    static const QRegularExpression boldLabel = pattern(
        uR"(^(?:#{1,3}\s+)?\*\*(Explicit exam hint|Exam topic|Exam exclusion|Exam scope|Exam logistics|Past exam question|Study support|Possible question|Prepare):?\*\*:?\s*)"_s,
        QRegularExpression::MultilineOption);
    // The lookahead leaves the label in place and matches only the line break before it, so
    // doubling that break makes the label start its own paragraph.
    static const QRegularExpression ownParagraph = pattern(uR"(\n(?=(?:Possible question|Prepare):))"_s);
    static const QRegularExpression formats = pattern(uR"(\bformats?\b)"_s);
    // "Possible question" and "Prepare" are left out here because they do not classify a hint;
    // they are picked out of the later paragraphs instead.
    static const QRegularExpression label = pattern(
        uR"(^(Explicit exam hint|Exam topic|Exam exclusion|Exam scope|Exam logistics|Past exam question|Study support|Important question clue\s*\([^)]*\)):\s*)"_s);
    static const QRegularExpression examWord = pattern(uR"(\b(?:exams?|midterms?|quizz?(?:es)?|tutoring|test question)\b)"_s);

    QString text = detail;
    if (boldLabel.isValid())
        text.replace(boldLabel, u"\\1: "_s);
    // Line breaks must be unified before the text is split, since "\r\n\r\n" contains no "\n\n".
    text.replace(u"\r\n"_s, u"\n"_s);
    if (ownParagraph.isValid())
        text.replace(ownParagraph, u"\n\n"_s);
    QStringList paragraphs;
    for (const QString &piece : text.split(u"\n\n"_s)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            paragraphs.append(trimmed);
    }
    QString heading = paragraphs.isEmpty() ? QString() : paragraphs.takeFirst();

    // A topic about the exam's format is filed as scope.
    if (heading.toLower().startsWith(u"exam topic:"_s) && formats.isValid() && formats.match(heading).hasMatch())
        heading = u"Exam scope:"_s + dropGraphemes(heading, 11);

    // A heading such as "Exam topic: format of the final" has already become "Exam scope: format
    // of the final", so its category is "Exam scope".
    const QRegularExpressionMatch labelled = label.isValid() ? label.match(heading) : QRegularExpressionMatch();
    category = labelled.hasMatch() ? labelled.captured(1) : QString();
    const QString lowered = category.toLower();
    if (lowered.startsWith(u"explicit"_s))
        kind = Kind::explicitHint;
    else if (lowered.startsWith(u"past"_s))
        kind = Kind::past;
    else if (!category.isEmpty())
        kind = Kind::guidance;
    else
        kind = Kind::general;
    if (label.isValid())
        heading.replace(label, QString());

    QStringList lines = heading.split(u'\n');
    // Splitting an empty heading still gives one empty line, so first() is valid for a hint
    // without detail.
    const QString headline = lines.first();
    const QString rowTitle = rowText(row, u"title"_s);
    if (!rowTitle.isEmpty()) {
        title = rowTitle;
    } else if (kind != Kind::general && !headline.isEmpty()
               && headline.split(u' ', Qt::SkipEmptyParts).size() <= 8
               && std::none_of(headline.cbegin(), headline.cend(), [](QChar c) { return u".!?$"_s.contains(c); })
               && (lines.size() >= 2 || !paragraphs.isEmpty())) {
        // A short labelled headline with text after it serves as title and leaves the body, so it
        // is not shown twice: "Exam topic: Cell cycle" above "Know the phases" gives title "Cell
        // cycle" and body "Know the phases".
        title = headline;
        lines.removeFirst();
    }

    QStringList bodyParts{lines.join(u'\n')};
    question = rowText(row, u"question"_s);
    preparation = rowText(row, u"preparation"_s);
    for (const QString &paragraph : std::as_const(paragraphs)) {
        const QString lower = paragraph.toLower();
        if (lower.startsWith(u"possible question:"_s)) {
            // The row's own field wins, then the first such paragraph. The paragraph stays out of
            // the body either way; 18 is the length of "possible question:".
            if (question.isEmpty())
                question = dropGraphemes(paragraph, 18).trimmed();
        } else if (lower.startsWith(u"prepare:"_s)) {
            if (preparation.isEmpty())
                preparation = dropGraphemes(paragraph, 8).trimmed();
        } else {
            bodyParts.append(paragraph);
        }
    }
    QStringList kept;
    for (const QString &part : std::as_const(bodyParts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    body = kept.join(u"\n\n"_s);
    // This runs after both sources of a question have been read, so guidance shows none even if
    // the row sent one; the preparation stays.
    if (kind == Kind::guidance)
        question.clear();

    QString given = rowText(row, u"assessmentQuote"_s);
    if (given.isEmpty())
        given = rowText(row, u"sourceExcerpt"_s);
    if (!given.isEmpty()) {
        quote = given.replace(u"\n\u2026\n"_s, u" \u2026 "_s);
    } else if (graphemeCount(evidence) > 560) {
        // Long evidence shows a window around its first mention of an exam.
        const QList<qsizetype> bounds = graphemeBounds(evidence);
        const qsizetype total = bounds.size() - 1;
        qsizetype before = 0;
        if (examWord.isValid()) {
            const QRegularExpressionMatch found = examWord.match(evidence);
            // The match offset counts UTF-16 units, while the window counts perceived characters.
            // The last boundary at or before the offset gives the character that holds the match.
            if (found.hasMatch())
                before = std::upper_bound(bounds.cbegin(), bounds.cend(), found.capturedStart()) - bounds.cbegin() - 1;
        }
        // With 1000 characters and the exam word at 400 the window runs from 180 to 730; with the
        // word at 100 it runs from 0 to 550. Without an exam word it starts at 0.
        const qsizetype from = std::max<qsizetype>(0, before - 220);
        const qsizetype to = std::min(total, from + 550);
        const QString window = evidence.mid(bounds.at(from), bounds.at(to) - bounds.at(from));
        quote = u"\u2026 "_s + window.trimmed() + u" \u2026"_s;
    } else {
        quote = evidence;
    }
}

QString lectureSourceQuery(const NativeSessionRecord &record, const QString &snippet)
{
    const QString wanted = normalForm(snippet);
    // An empty text is contained in every other, so without this check a blank snippet would match
    // the first segment that has text.
    if (!wanted.isEmpty()) {
        for (const NativeTranscriptSegment &segment : record.transcriptSegments) {
            const QString have = normalForm(segment.text);
            // The same holds the other way round: an empty segment would count as part of any
            // snippet.
            if (have.isEmpty())
                continue;
            // Both directions are tried because a snippet may be a piece of one segment or run
            // over several. The segment's original text is returned, not the folded form.
            if (wanted.contains(have) || have.contains(wanted))
                return segment.text;
        }
    }
    return snippet.trimmed();
}
