/*
 * Builds the lecture material value types from parsed JSON and derives display texts, keys and
 * page orders from them. NativeLectureResources::fromJSON and
 * NativeLectureResourceUpdate::fromJSON start at the outer object and descend through nested
 * fromJSON calls, with the small typed readers below deciding what counts as a usable value. A row
 * that lacks a required value returns nothing, and rows() leaves it out while keeping its
 * neighbours. No state is shared between calls apart from constant regular expressions.
 */
#include "backend/models/NativeLectureResources.h"
#include "platform/FixedDecimal.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Strict readers: a value of another JSON type gives nothing.
std::optional<QString> text(const QJsonObject &row, QLatin1StringView key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The fallback replaces only a missing or non-string value. An empty string in the JSON is kept as
// it is, so a default label or name does not cover it.
QString textOr(const QJsonObject &row, QLatin1StringView key, const QString &fallback = {})
{
    return text(row, key).value_or(fallback);
}

// A JSON number with a whole value that fits 64 bits.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies just below 2^63, about 9.22e18, so the cast that follows cannot overflow. 3.0
    // gives 3, while 3.5 gives nothing.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

std::optional<qint64> integer(const QJsonObject &row, QLatin1StringView key)
{
    return integer(row.value(key));
}

bool boolOr(const QJsonObject &row, QLatin1StringView key, bool fallback)
{
    const QJsonValue value = row.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

std::optional<QJsonObject> object(const QJsonObject &row, QLatin1StringView key)
{
    const QJsonValue value = row.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// An array whose every element is an object; nothing for any other value.
std::optional<QList<QJsonObject>> objects(const QJsonObject &row, QLatin1StringView key)
{
    const QJsonValue value = row.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type voids the whole list, so callers get either complete rows or
        // nothing.
        if (!element.isObject())
            return std::nullopt;
        out.append(element.toObject());
    }
    return out;
}

// Two levels of strictness meet here. A field that is not an array of objects gives an empty list,
// but an object that T::fromJSON turns down costs only that one row. T must offer a static
// fromJSON that returns an optional.
template<typename T>
QList<T> rows(const QJsonObject &row, QLatin1StringView key)
{
    QList<T> out;
    for (const QJsonObject &element : objects(row, key).value_or(QList<QJsonObject>())) {
        if (auto item = T::fromJSON(element))
            out.append(*item);
    }
    return out;
}

// Nothing means the field is missing or holds an element that is not a whole number; an empty
// array gives an empty list. NativeSlideRef::fromJSON checks for both.
std::optional<QList<qint64>> integers(const QJsonObject &row, QLatin1StringView key)
{
    const QJsonValue value = row.value(key);
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> out;
    for (const QJsonValue &element : value.toArray()) {
        const auto number = integer(element);
        if (!number)
            return std::nullopt;
        out.append(*number);
    }
    return out;
}

// All or nothing as well, but failure comes back as an empty list, so callers cannot tell it from
// an empty array.
QStringList strings(const QJsonObject &row, QLatin1StringView key)
{
    const QJsonValue value = row.value(key);
    if (!value.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return {};
        out.append(element.toString());
    }
    return out;
}

// The shared key format, for example "deck:3" for page 3 of document "deck". thumbnailPages
// matches equations, figures and pages through it, so they must all build their keys here.
QString pageKey(const QString &document, qint64 page)
{
    return document + u':' + QString::number(page);
}

} // namespace

// Class view

std::optional<NativeClassViewEquation> NativeClassViewEquation::fromJSON(const QJsonObject &row)
{
    const auto id = text(row, "id"_L1);
    const auto latex = text(row, "latex"_L1);
    // Only presence is tested: an empty id or latex string passes. A missing page becomes 0.
    if (!id || !latex)
        return std::nullopt;
    return NativeClassViewEquation{*id, textOr(row, "label"_L1), *latex, textOr(row, "document"_L1),
                                   integer(row, "page"_L1).value_or(0)};
}

std::optional<NativeClassViewFigure> NativeClassViewFigure::fromJSON(const QJsonObject &row)
{
    const auto id = text(row, "id"_L1);
    if (!id)
        return std::nullopt;
    return NativeClassViewFigure{*id, textOr(row, "caption"_L1), textOr(row, "description"_L1),
                                 textOr(row, "document"_L1), integer(row, "page"_L1).value_or(0)};
}

QString NativeClassViewPageRef::key() const
{
    return pageKey(document, page);
}

std::optional<NativeClassViewPageRef> NativeClassViewPageRef::fromJSON(const QJsonObject &row)
{
    const auto document = text(row, "document"_L1);
    const auto page = integer(row, "page"_L1);
    // Unlike equations and figures, a page reference has no default page, because its key would
    // then point at page 0.
    if (!document || !page)
        return std::nullopt;
    return NativeClassViewPageRef{*document, *page, textOr(row, "format"_L1, u"pdf"_s), textOr(row, "name"_L1)};
}

// Text parts have no id of their own, so a hash of the text stands in, and two parts with equal
// text share an identity. The last line needs no check because the variant has only these three
// alternatives.
QString NativeClassViewPart::identity() const
{
    if (const auto *t = std::get_if<QString>(&value))
        return u"t-"_s + QString::number(qHash(*t));
    if (const auto *e = std::get_if<NativeClassViewEquation>(&value))
        return u"e-"_s + e->id;
    return u"f-"_s + std::get<NativeClassViewFigure>(value).id;
}

// Walks the placeholders from left to right and emits the text before each one, then the item it
// names. With equation e1 and figure f2, the narrative "Start {{eq:e1}} end {{fig:f9}}" gives the
// text "Start", e1, the text "end" and finally f2: the unknown f9 vanishes, and f2 is added
// because nothing placed it.
QList<NativeClassViewPart> NativeClassViewSection::splitNarrative(const QString &narrative,
                                                                  const QList<Equation> &equations,
                                                                  const QList<Figure> &figures)
{
    static const QRegularExpression placeholder(u"\\{\\{(eq|fig):([^{}]+)\\}\\}"_s);
    // Spaces and tabs around an id are dropped, so {{eq: e1 }} finds e1. Inner blanks stay part of
    // the id.
    static const QRegularExpression blanks(u"\\A[ \\t]+|[ \\t]+\\z"_s);
    QList<Part> parts;
    QSet<QString> placed;
    // Pieces that are blank after trimming leave no part, so two adjacent placeholders do not
    // produce an empty text between them.
    const auto addText = [&parts](const QString &piece) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            parts.append(Part{trimmed});
    };
    qsizetype cursor = 0;
    auto it = placeholder.globalMatch(narrative);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        addText(narrative.mid(cursor, match.capturedStart() - cursor));
        QString id = match.captured(2);
        id.remove(blanks);
        if (match.captured(1) == "eq"_L1) {
            // The first equation with the id wins. Naming the same id twice in the narrative
            // places the equation twice.
            const auto found = std::find_if(equations.begin(), equations.end(),
                                            [&id](const Equation &e) { return e.id == id; });
            if (found != equations.end()) {
                parts.append(Part{*found});
                placed.insert(id);
            }
        } else {
            const auto found = std::find_if(figures.begin(), figures.end(),
                                            [&id](const Figure &f) { return f.id == id; });
            if (found != figures.end()) {
                parts.append(Part{*found});
                placed.insert(id);
            }
        }
        // The cursor moves past the placeholder even when no item was found, which keeps raw
        // braces out of the text parts.
        cursor = match.capturedEnd();
    }
    addText(narrative.mid(cursor));
    // Items whose id was not placed still reach the reader: they follow the last text in list
    // order, equations before figures.
    for (const Equation &e : equations) {
        if (!placed.contains(e.id))
            parts.append(Part{e});
    }
    for (const Figure &f : figures) {
        if (!placed.contains(f.id))
            parts.append(Part{f});
    }
    return parts;
}

std::optional<NativeClassViewSection> NativeClassViewSection::fromJSON(const QJsonObject &row)
{
    const auto topic = integer(row, "topic"_L1);
    if (!topic)
        return std::nullopt;
    NativeClassViewSection section;
    section.topic = *topic;
    section.narrative = textOr(row, "narrative"_L1);
    section.equations = rows<Equation>(row, "equations"_L1);
    section.figures = rows<Figure>(row, "figures"_L1);
    section.conflicts = strings(row, "conflicts"_L1);
    section.pages = rows<PageRef>(row, "pages"_L1);
    // This must come after the equations and figures are read, since the placeholders are resolved
    // against those two lists. The parts hold copies, so changing a list later does not update
    // them.
    section.parts = splitNarrative(section.narrative, section.equations, section.figures);
    return section;
}

QString NativeClassViewSection::narrativeMarkdown() const
{
    QStringList blocks;
    for (const Part &part : parts) {
        QString rendered;
        if (const auto *t = std::get_if<QString>(&part.value)) {
            rendered = *t;
        } else if (const auto *e = std::get_if<Equation>(&part.value)) {
            QStringList caption;
            if (!e->label.isEmpty())
                caption.append(e->label);
            // The slide number is always shown, and the label comes before it only when there is
            // one: label "Eq. 1" on page 4 gives "Eq. 1 · slide 4".
            caption.append(u"slide "_s + QString::number(e->page));
            rendered = u"\\["_s + e->latex + u"\\]\n\n*"_s + caption.join(u" \u00B7 "_s) + u'*';
        }
        // A figure part leaves rendered empty, and skipping it here avoids a stray run of blank
        // lines in the joined result.
        if (!rendered.isEmpty())
            blocks.append(rendered);
    }
    return blocks.join(u"\n\n"_s);
}

// The excluding set must hold keys in the form that key() returns. Take pages 1 to 5 with a figure
// on page 4 and nothing excluded: first is 4 and rest is 1, 2, 3, 5, so thumbs becomes 4, 1, 2 and
// more becomes 3, 5.
NativeClassViewSection::Thumbnails NativeClassViewSection::thumbnailPages(const QSet<QString> &excluding) const
{
    QSet<QString> shown;
    for (const Equation &e : equations)
        shown.insert(pageKey(e.document, e.page));
    for (const Figure &f : figures)
        shown.insert(pageKey(f.document, f.page));
    QList<PageRef> first;
    QList<PageRef> rest;
    // Splitting into two lists keeps the incoming order within each group.
    for (const PageRef &page : pages) {
        if (excluding.contains(page.key()))
            continue;
        (shown.contains(page.key()) ? first : rest).append(page);
    }
    first.append(rest);
    Thumbnails result;
    result.thumbs = first.mid(0, 3);
    if (first.size() > 3)
        result.more = first.mid(3);
    return result;
}

QString NativeSlideOnlyItem::identity() const
{
    return pageKey(document, page);
}

std::optional<NativeSlideOnlyItem> NativeSlideOnlyItem::fromJSON(const QJsonObject &row)
{
    // Here "document" is an object that carries id, name and format, whereas equations, figures
    // and page references hold the document id directly as a string.
    const auto document = object(row, "document"_L1);
    if (!document)
        return std::nullopt;
    const auto id = text(*document, "id"_L1);
    const auto page = integer(row, "page"_L1);
    if (!id || !page)
        return std::nullopt;
    NativeSlideOnlyItem item;
    item.document = *id;
    item.documentName = textOr(*document, "name"_L1);
    item.format = textOr(*document, "format"_L1, u"pdf"_s);
    item.page = *page;
    item.title = textOr(row, "title"_L1);
    item.summary = textOr(row, "summary"_L1);
    item.equations = strings(row, "equations"_L1);
    item.figures = strings(row, "figures"_L1);
    item.code = textOr(row, "code"_L1);
    return item;
}

NativeClassView NativeClassView::fromJSON(const QJsonObject &row)
{
    // toLongLong alone would also accept blanks around the number, so the pattern admits just an
    // optional sign and ASCII digits.
    static const QRegularExpression decimal(u"\\A[+-]?[0-9]+\\z"_s);
    NativeClassView view;
    view.stale = boolOr(row, "stale"_L1, false);
    // A view that does not say whether it is complete counts as complete.
    view.complete = boolOr(row, "complete"_L1, true);
    view.generatedAt = textOr(row, "generatedAt"_L1);
    view.topics = rows<NativeClassViewSection>(row, "topics"_L1);
    view.slideOnly = rows<NativeSlideOnlyItem>(row, "slideOnly"_L1);
    if (const auto flags = object(row, "flags"_L1)) {
        // The numbers are the keys of the flags object, and the values under them are not looked
        // at. A key that is not a number or overflows 64 bits leaves ok false and is skipped; "+3"
        // and "3" end up as one entry.
        for (const QString &key : flags->keys()) {
            bool ok = false;
            const qint64 number = decimal.match(key).hasMatch() ? key.toLongLong(&ok) : 0;
            if (ok)
                view.flags.insert(number);
        }
    }
    return view;
}

// Returns a copy of the first section with this topic number, so changing the result does not
// touch the view.
std::optional<NativeClassViewSection> NativeClassView::section(qint64 topic) const
{
    for (const NativeClassViewSection &s : topics) {
        if (s.topic == topic)
            return s;
    }
    return std::nullopt;
}

// Slide notes

QString NativeSlideRef::identity() const
{
    QStringList numbers;
    for (qint64 page : pages)
        numbers.append(QString::number(page));
    return document + u':' + numbers.join(u',');
}

std::optional<NativeSlideRef> NativeSlideRef::fromJSON(const QJsonObject &row)
{
    const auto document = text(row, "document"_L1);
    const auto pages = integers(row, "pages"_L1);
    // The empty check also protects the next statement: the default label is built from
    // pages->first() even when the row brings its own label.
    if (!document || !pages || pages->isEmpty())
        return std::nullopt;
    return NativeSlideRef{*document, *pages, textOr(row, "label"_L1, u"Slide "_s + QString::number(pages->first()))};
}

std::optional<NativeSlidePiece> NativeSlidePiece::fromJSON(const QJsonObject &row)
{
    const auto kind = text(row, "kind"_L1);
    const auto document = text(row, "document"_L1);
    const auto page = integer(row, "page"_L1);
    if (!kind || !document || !page)
        return std::nullopt;
    NativeSlidePiece piece;
    piece.kind = *kind;
    piece.document = *document;
    piece.page = *page;
    piece.label = textOr(row, "label"_L1, u"Slide "_s + QString::number(*page));
    piece.markdown = textOr(row, "markdown"_L1);
    piece.caption = textOr(row, "caption"_L1);
    if (const auto box = object(row, "box"_L1)) {
        const QJsonValue x = box->value("x"_L1), y = box->value("y"_L1), w = box->value("w"_L1),
                         h = box->value("h"_L1);
        // The box is taken whole or not at all; a single missing or non-numeric side leaves it
        // unset.
        if (x.isDouble() && y.isDouble() && w.isDouble() && h.isDouble())
            piece.box = QRectF(x.toDouble(), y.toDouble(), w.toDouble(), h.toDouble());
    }
    return piece;
}

std::optional<QString> NativeSlidePiece::boxQuery() const
{
    if (!box)
        return std::nullopt;
    // A box with negative width or height is turned round first: x 0.5 with width -0.2 becomes x
    // 0.3 with width 0.2, so the query always carries sizes that are not negative.
    const QRectF r = box->normalized();
    return QStringList{fixedDecimal(r.x(), 4), fixedDecimal(r.y(), 4), fixedDecimal(r.width(), 4),
                       fixedDecimal(r.height(), 4)}
        .join(u',');
}

std::optional<NativeSlideNotesTopic> NativeSlideNotesTopic::fromJSON(const QJsonObject &row)
{
    const auto topic = integer(row, "topic"_L1);
    if (!topic)
        return std::nullopt;
    NativeSlideNotesTopic notes;
    notes.topic = *topic;
    // Chips from "slides" come before those from "links". A page named in both lists appears
    // twice.
    notes.chips = rows<NativeSlideRef>(row, "slides"_L1) + rows<NativeSlideRef>(row, "links"_L1);
    // Segments stay unset when the field is missing or is not a list of objects, while an empty
    // array gives an empty list. Callers can tell the two apart.
    if (const auto segments = objects(row, "segments"_L1)) {
        QList<NativeSlideSegment> out;
        for (qsizetype i = 0; i < segments->size(); ++i) {
            const QJsonObject &segment = segments->at(i);
            const QJsonValue type = segment.value("type"_L1);
            // A row typed "piece" whose content cannot be read is dropped and does not fall back
            // to its markdown. Rows of any other type, or with none, count as text if they have a
            // markdown string.
            if (type.isString() && type.toString() == "piece"_L1) {
                if (const auto inner = object(segment, "piece"_L1)) {
                    if (const auto piece = NativeSlidePiece::fromJSON(*inner))
                        out.append(NativeSlideSegment{i, *piece});
                }
            } else if (const auto markdown = text(segment, "markdown"_L1)) {
                // The position is the index in the incoming array, not in the output. If row 0 is
                // dropped, the first kept segment has position 1.
                out.append(NativeSlideSegment{i, *markdown});
            }
        }
        notes.segments = out;
    }
    return notes;
}

NativeSlideNotes NativeSlideNotes::fromJSON(const QJsonObject &row)
{
    return NativeSlideNotes{boolOr(row, "current"_L1, false), rows<NativeSlideNotesTopic>(row, "topics"_L1)};
}

std::optional<NativeSlideNotesTopic> NativeSlideNotes::topic(qint64 number) const
{
    for (const NativeSlideNotesTopic &t : topics) {
        if (t.topic == number)
            return t;
    }
    return std::nullopt;
}

// Materials

std::optional<NativeLectureDocument> NativeLectureDocument::fromJSON(const QJsonObject &row)
{
    const auto id = text(row, "id"_L1);
    // An empty id is refused here, unlike in the class view rows, so document() cannot find a
    // material under an empty id.
    if (!id || id->isEmpty())
        return std::nullopt;
    NativeLectureDocument doc;
    doc.id = *id;
    doc.name = textOr(row, "name"_L1, u"Lecture material"_s);
    doc.format = textOr(row, "format"_L1, u"pdf"_s);
    doc.pageCount = integer(row, "pageCount"_L1).value_or(0);
    doc.readablePages = integer(row, "readablePages"_L1).value_or(0);
    if (const auto images = object(row, "images"_L1)) {
        for (qint64 page : integers(*images, "pages"_L1).value_or(QList<qint64>()))
            doc.imagePages.insert(page);
    }
    if (const auto vision = object(row, "vision"_L1)) {
        // The mere presence of the "vision" object sets this, whatever it contains. The "analysis"
        // object sets linked in the same way.
        doc.visionRead = true;
        doc.visionCurrent = boolOr(*vision, "current"_L1, false);
        doc.visionFailed = integer(*vision, "failed"_L1).value_or(0);
    }
    if (const auto analysis = object(row, "analysis"_L1)) {
        doc.linked = true;
        const QJsonValue matches = analysis->value("matches"_L1);
        // This counts all array elements, readable or not. Matches with topics 2, 2 and -1 give a
        // matchCount of 3 but linkedTopics of 1, since the set merges duplicates and negative
        // topics are left out.
        if (matches.isArray())
            doc.matchCount = matches.toArray().size();
        QSet<qint64> topics;
        for (const QJsonObject &match : objects(*analysis, "matches"_L1).value_or(QList<QJsonObject>())) {
            const auto topic = integer(match, "topic"_L1);
            if (topic && *topic >= 0)
                topics.insert(*topic);
        }
        doc.linkedTopics = topics.size();
    }
    doc.stale = boolOr(row, "stale"_L1, false);
    const QJsonValue bytes = row.value("bytes"_L1);
    // Read apart from integer() so that a fractional size is cut toward zero instead of refused:
    // 1536.7 becomes 1536.
    if (bytes.isDouble() && std::isfinite(bytes.toDouble()))
        doc.bytes = qint64(std::trunc(bytes.toDouble()));
    return doc;
}

// The limit is one byte under a full megabyte, so 1,048,575 bytes still reads "1024 KB". A size of
// 500 bytes rounds to 0 and is raised to 1.
QString NativeLectureDocument::sizeText() const
{
    if (bytes > 1'048'575)
        return fixedDecimal(double(bytes) / 1024.0 / 1024.0, 1) + u" MB"_s;
    const qint64 kilobytes = std::max<qint64>(1, qint64(std::round(double(bytes) / 1024.0)));
    return QString::number(kilobytes) + u" KB"_s;
}

NativeLectureResources NativeLectureResources::fromJSON(const QJsonObject &row)
{
    NativeLectureResources resources;
    resources.revision = integer(row, "revision"_L1).value_or(0);
    resources.documents = rows<NativeLectureDocument>(row, "documents"_L1);
    // An absent or mistyped view stays unset, which differs from a view that was sent without
    // topics. The slide notes follow the same rule.
    if (const auto view = object(row, "classView"_L1))
        resources.classView = NativeClassView::fromJSON(*view);
    if (const auto notes = object(row, "slideNotes"_L1))
        resources.slideNotes = NativeSlideNotes::fromJSON(*notes);
    return resources;
}

std::optional<NativeLectureDocument> NativeLectureResources::document(const QString &id) const
{
    for (const NativeLectureDocument &doc : documents) {
        if (doc.id == id)
            return doc;
    }
    return std::nullopt;
}

NativeLectureResourceProgress NativeLectureResourceProgress::fromJSON(const QJsonObject &row)
{
    NativeLectureResourceProgress entry;
    entry.stage = textOr(row, "stage"_L1);
    entry.documentId = text(row, "documentId"_L1);
    entry.completed = std::max<qint64>(0, integer(row, "completed"_L1).value_or(0));
    // Total is raised to completed where needed, so 7 of 5 becomes 7 of 7. A missing total takes
    // completed, so 4 alone becomes 4 of 4, and a negative completed has already become 0.
    entry.total = std::max(entry.completed, integer(row, "total"_L1).value_or(entry.completed));
    return entry;
}

// The counts appear only for linking, reviewing and merging. An unknown or empty stage gets the
// saving text, so a new stage name still yields a sensible line.
QString NativeLectureResourceProgress::message() const
{
    const QString c = QString::number(completed);
    const QString t = QString::number(total);
    QString head;
    if (stage == "placing"_L1)
        head = u"Adding your slides to the notes."_s;
    else if (stage == "reading"_L1)
        head = u"Reading your slides."_s;
    else if (stage == "linking"_L1)
        head = u"Matching slides: "_s + c + u" of "_s + t + u" topics checked."_s;
    else if (stage == "reviewing"_L1)
        head = u"Checking remaining connections: "_s + c + u" of "_s + t + u" topics reviewed."_s;
    else if (stage == "merging"_L1)
        head = u"Adding slide details: "_s + c + u" of "_s + t + u" topics ready."_s;
    else
        head = u"Saving slide connections."_s;
    return head + u" You can keep reading your notes."_s;
}

NativeLectureResourceUpdate NativeLectureResourceUpdate::fromJSON(const QJsonObject &row)
{
    NativeLectureResourceUpdate update;
    // Progress entries are appended directly because their fromJSON has no required value and so
    // skips no row. A non-object among them still empties the whole list.
    for (const QJsonObject &entry : objects(row, "progress"_L1).value_or(QList<QJsonObject>()))
        update.progress.append(NativeLectureResourceProgress::fromJSON(entry));
    if (const auto resources = object(row, "resources"_L1))
        update.resources = NativeLectureResources::fromJSON(*resources);
    return update;
}
