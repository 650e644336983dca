/*
 * Turns a lecture's study material, its slide resources and the reader's view state into two flat
 * lists, topic rows and questions. The setters and toggles store their change and call refresh(),
 * which rebuilds both lists and then emits changed(). Each topic row carries a finished card map,
 * put together by topicCard() from the section, the open and corrected ids and either the slide
 * notes or the class view. The static helpers hold no state and work only on what they are given.
 * openSlide() is the way out: it passes a slide link to the navigator.
 */
#include "classes/LectureNotesModel.h"

#include "classes/LectureResourcesModel.h"
#include "design/ChatRichTextViewModel.h"
#include "design/LectureSlideLink.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
using Section = NativeLectureMaterial::Section;

const QString checkingText = u"Checking against the transcript"_s;
const QString correctedText = u"Corrected after checking"_s;

// A QSet has no fixed order, so the ids are sorted to give equal sets the same list.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Just adds an "s", so it suits regular words: 1 gives "1 slide", 0 gives "0 slides". An irregular
// plural would need its own handling.
QString plural(qint64 count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

QString capitalised(const QString &word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

QString pageKey(const QString &document, qint64 page)
{
    return document + u':' + QString::number(page);
}

// Every format other than "pptx", an empty one included, is called a page.
QString formatWord(const QString &format)
{
    return format == u"pptx"_s ? u"slide"_s : u"page"_s;
}

// The page of a thumbnail or chip as the views draw and open it.
QVariantMap pageEntry(const NativeLectureResources &resources, const QString &document, qint64 page,
                      const QString &word)
{
    // The document may be unknown to the resources. The entry is then still built, but marked as
    // not available.
    const auto doc = resources.document(document);
    return {{u"key"_s, pageKey(document, page)},
            {u"document"_s, document},
            {u"page"_s, page},
            {u"badge"_s, capitalised(word) + u' ' + QString::number(page)},
            {u"title"_s, word + u' ' + QString::number(page)},
            {u"available"_s, doc && doc->imagePages.contains(page)},
            {u"label"_s, LectureNotesModel::thumbnailLabel(resources, document, page)}};
}

// A kind that is neither "figure" nor "quote" is drawn as rich text, so an unfamiliar kind still
// shows its markdown.
QVariantMap pieceEntry(const NativeSlidePiece &piece)
{
    using Kind = LectureNotesModel::PieceKind;
    Kind kind = Kind::RichPiece;
    if (piece.kind == u"figure"_s)
        kind = Kind::FigurePiece;
    else if (piece.kind == u"quote"_s)
        kind = Kind::QuotePiece;
    // hasBox is passed separately because the box text is empty both for a missing box and for an
    // empty one. The accessible label uses the caption even where a cropped figure hides it.
    const std::optional<QString> box = piece.boxQuery();
    return {{u"kind"_s, int(kind)},
            {u"document"_s, piece.document},
            {u"page"_s, piece.page},
            {u"label"_s, piece.label},
            {u"markdown"_s, piece.markdown},
            {u"quote"_s, LectureNotesModel::quoteText(piece.markdown)},
            // A whole page shows its caption; a cropped figure does not.
            {u"caption"_s, box ? QString() : piece.caption},
            {u"hasBox"_s, box.has_value()},
            {u"box"_s, box.value_or(QString())},
            {u"accessibleLabel"_s, piece.caption.isEmpty() ? piece.label : piece.caption}};
}
} // namespace

// Topic rows are keyed by section id, the other rows by fixed keys such as "after-class". The card
// travels as one map in a single role, so a change to any part of a card arrives as a new value of
// that role.
LectureNotesModel::LectureNotesModel(QObject *parent)
    : QObject(parent),
      m_rows([](const Row &r) { return r.key; },
             {{"kind", [](const Row &r) { return QVariant(int(r.kind)); }},
              {"rowKey", [](const Row &r) { return QVariant(r.key); }},
              {"title", [](const Row &r) { return QVariant(r.title); }},
              {"firstGroup", [](const Row &r) { return QVariant(r.firstGroup); }},
              {"count", [](const Row &r) { return QVariant(r.count); }},
              {"card", [](const Row &r) { return QVariant(r.card); }}},
             this),
      m_questions([](const QuestionRow &r) { return r.question.id; },
                  {{"questionId", [](const QuestionRow &r) { return QVariant(r.question.id); }},
                   {"question", [](const QuestionRow &r) { return QVariant(r.question.question); }},
                   {"answer", [](const QuestionRow &r) { return QVariant(r.question.answer); }},
                   {"evidence", [](const QuestionRow &r) { return QVariant(r.question.evidence); }},
                   {"sourceOpen", [](const QuestionRow &r) { return QVariant(r.sourceOpen); }}},
                  this)
{
}

LectureNotesModel::~LectureNotesModel() = default;

void LectureNotesModel::setMaterial(const NativeLectureMaterial &material)
{
    // Read before m_sections is replaced, because the step from no sections to some is what marks
    // the first topic's arrival below.
    const qsizetype before = m_sections.size();
    m_material = material;
    m_sections = material.sections();
    m_layout = material.layout();
    // The first call settles the opening state even when the material is still empty. If sections
    // follow in a later call, the branch below opens the first one, provided nothing is expanded
    // by then.
    if (!m_didInitialize) {
        m_didInitialize = true;
        const QStringList first = firstTopic(m_material);
        m_expanded = QSet<QString>(first.begin(), first.end());
    } else if (before == 0 && !m_sections.isEmpty() && m_expanded.isEmpty()) {
        // The first topic to arrive opens by itself; one the user closed stays closed.
        const QStringList first = firstTopic(m_material);
        m_expanded = QSet<QString>(first.begin(), first.end());
    }
    refresh();
}

void LectureNotesModel::setResources(LectureResourcesModel *resources)
{
    if (m_resources == resources)
        return;
    // Without this the previous resources would go on triggering refresh() after being replaced.
    if (m_resourcesConnection)
        disconnect(m_resourcesConnection);
    m_resources = resources;
    if (resources)
        m_resourcesConnection =
            connect(resources, &LectureResourcesModel::resourcesChanged, this, &LectureNotesModel::refresh);
    emit resourcesChanged();
    refresh();
}

void LectureNotesModel::setPartial(bool partial)
{
    if (m_partial == partial)
        return;
    m_partial = partial;
    refresh();
}

QStringList LectureNotesModel::correctedTopics() const
{
    return sortedList(m_corrected);
}

void LectureNotesModel::setCorrectedTopics(const QStringList &ids)
{
    // Compared as sets, so a new order or repeated ids do not cause a rebuild.
    const QSet<QString> next(ids.begin(), ids.end());
    if (next == m_corrected)
        return;
    m_corrected = next;
    refresh();
}

void LectureNotesModel::setTopicSearch(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    refresh();
}

QStringList LectureNotesModel::expandedTopics() const
{
    return sortedList(m_expanded);
}

void LectureNotesModel::setExpandedTopics(const QStringList &ids)
{
    const QSet<QString> next(ids.begin(), ids.end());
    // Set before the early return, so that the first setMaterial() keeps topics chosen ahead of
    // it. An empty choice does not hold back the first topic: it still opens when sections arrive
    // where there were none.
    m_didInitialize = true;
    if (next == m_expanded)
        return;
    m_expanded = next;
    refresh();
}

QStringList LectureNotesModel::openSources() const
{
    return sortedList(m_openSources);
}

bool LectureNotesModel::isSearching() const
{
    // The partial notes have no search field, so a leftover search must not hold their cards open.
    return !m_partial && !m_search.trimmed().isEmpty();
}

QString LectureNotesModel::metaLine() const
{
    if (m_sections.isEmpty())
        return {};
    if (m_partial)
        return QString::number(m_sections.size()) + u" topics so far"_s;
    // Counts the topics that the layout has numbered, which can be fewer than the sections; the
    // partial line above counts sections.
    return QString::number(m_layout.numbers.size()) + u" topics \u00B7 "_s
           + QString::number(readMinutes()) + u" min read"_s;
}

QString LectureNotesModel::matchLine() const
{
    if (!isSearching())
        return {};
    const qsizetype n = visibleSections(m_sections, m_search).size();
    return QString::number(n) + u" matching "_s + (n == 1 ? u"topic"_s : u"topics"_s);
}

QString LectureNotesModel::emptyText() const
{
    if (m_partial)
        return {};
    if (m_sections.isEmpty())
        return u"No study notes were saved for this lecture."_s;
    // A blank search keeps every section, so an empty result here means that a real search found
    // nothing.
    if (visibleSections(m_sections, m_search).isEmpty())
        return u"No matching topics. Try a different word."_s;
    return {};
}

// While searching, every card is shown open and toggleTopic() does nothing, so a button for
// opening them all would have no visible effect.
bool LectureNotesModel::showsExpandAll() const
{
    return !m_partial && !isSearching() && !m_sections.isEmpty();
}

bool LectureNotesModel::allExpanded() const
{
    return m_sections.size() == m_expanded.size();
}

// Slide notes take the place of the class view, so its list of uncovered pages is hidden as soon
// as they exist.
bool LectureNotesModel::showsSlideOnly() const
{
    if (m_partial || isSearching() || !m_resources || m_resources->resources().slideNotes)
        return false;
    return !slideOnly().isEmpty();
}

bool LectureNotesModel::showsQuestions() const
{
    return !m_partial && !isSearching() && !m_questions.records().isEmpty();
}

QVariantMap LectureNotesModel::slideOnly() const
{
    if (!m_resources || m_resources->resources().slideNotes)
        return {};
    return slideOnlySection(m_resources->resources());
}

// Makes text comparable without regard to accents, case or compatibility forms: "Café" becomes
// "cafe", and a single "fi" ligature becomes two letters. Needle and text must both pass through
// here, or they would not match.
QString LectureNotesModel::folded(const QString &text)
{
    // Decomposing comes first because it splits an accented letter into its base letter and a
    // separate mark, which the loop can then drop.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QList<Section> LectureNotesModel::visibleSections(const QList<Section> &sections, const QString &query)
{
    const QString needle = folded(query.trimmed());
    if (needle.isEmpty())
        return sections;
    QList<Section> kept;
    for (const Section &section : sections) {
        // The parts are searched as one text joined by spaces, so a phrase can run from the title
        // into the explanation. The query must appear as written, not as separate words, and the
        // evidence is not searched.
        QStringList parts{section.title, section.explanation};
        parts += section.examples;
        if (folded(parts.join(u' ')).contains(needle))
            kept.append(section);
    }
    return kept;
}

// Rounds up at 220 words a minute and never goes below 1: 220 words give 1, 221 give 2, and no
// text at all gives 1. Titles and evidence are not counted.
int LectureNotesModel::readMinutes(const QList<Section> &sections)
{
    QStringList texts;
    for (const Section &section : sections) {
        QStringList parts{section.explanation};
        parts += section.examples;
        texts.append(parts.join(u' '));
    }
    // The Unicode option lets other spaces, such as the no-break space, separate words too.
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype words = texts.join(u' ').split(space, Qt::SkipEmptyParts).size();
    return std::max(1, int(std::ceil(double(words) / 220.0)));
}

// Prefers the layout's first study topic over the plain first section, so that a lecture which
// begins with logistics opens on its content. Empty material gives an empty list.
QStringList LectureNotesModel::firstTopic(const NativeLectureMaterial &material)
{
    if (const auto first = material.layout().firstStudy())
        return {first->id};
    const QList<Section> sections = material.sections();
    if (!sections.isEmpty())
        return {sections.first().id};
    return {};
}

// The result is zero-based. An id that is not in the list also gives 0, so it cannot be told apart
// from the first section.
int LectureNotesModel::position(const QList<Section> &sections, const QString &id)
{
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (sections.at(i).id == id)
            return int(i);
    }
    return 0;
}

QVariantMap LectureNotesModel::topicCard(const Section &section) const
{
    const NativeLectureResources resources =
        m_resources ? m_resources->resources() : NativeLectureResources::empty();
    // The place in the full list, not in the search result, because slide notes and class view are
    // looked up by it and a search must not shift them. The number is the one shown to the reader,
    // 0 for a section without one.
    const int pos = position(m_sections, section.id);
    const qint64 number = m_layout.numbers.value(section.id, 0);

    QString status;
    // A check still running outranks an earlier correction, so a corrected topic under a new check
    // shows the checking text.
    if (section.checking)
        status = checkingText;
    else if (m_corrected.contains(section.id))
        status = correctedText;

    QVariantList chipList;
    QVariantList woven;
    QVariantMap inClass;
    // Exactly one source feeds the card. With slide notes, inClass stays empty even if this topic
    // has no notes; without them, chips and woven stay empty.
    if (resources.slideNotes) {
        if (const auto topic = resources.slideNotes->topic(pos)) {
            chipList = chips(*topic);
            if (topic->segments && !topic->segments->isEmpty())
                woven = wovenRows(*topic->segments);
        }
    } else {
        inClass = inClassBlock(resources, pos);
    }

    // A search shows the card open without changing m_expanded, so clearing the search brings back
    // the topics the reader had open.
    return {{u"id"_s, section.id},
            {u"title"_s, section.title},
            {u"number"_s, number},
            {u"status"_s, status},
            {u"expanded"_s, isSearching() || m_expanded.contains(section.id)},
            {u"explanation"_s, section.explanation},
            {u"examples"_s, section.examples},
            {u"evidence"_s, section.evidence},
            {u"sourceOpen"_s, m_openSources.contains(section.id)},
            {u"position"_s, pos},
            {u"chips"_s, chipList},
            {u"woven"_s, woven},
            {u"inClass"_s, inClass}};
}

QVariantList LectureNotesModel::chips(const NativeSlideNotesTopic &topic)
{
    QVariantList list;
    // A reference without pages opens page 1.
    for (const NativeSlideRef &ref : topic.chips) {
        list.append(QVariantMap{{u"key"_s, ref.identity()},
                                {u"label"_s, ref.label},
                                {u"document"_s, ref.document},
                                {u"page"_s, ref.pages.isEmpty() ? qint64(1) : ref.pages.first()},
                                {u"accessibleLabel"_s, ref.label + u". Opens the slide."_s}});
    }
    return list;
}

// Joins neighbouring pieces of one page into a single card. Two pieces of page 3, a text and
// another piece of page 3 give three parts: a card with two pieces, the text, a card with one.
// Each part keeps the position of its first segment.
QList<LectureNotesModel::WovenPart> LectureNotesModel::wovenParts(const QList<NativeSlideSegment> &segments)
{
    QList<WovenPart> parts;
    for (const NativeSlideSegment &segment : segments) {
        if (const auto *text = std::get_if<QString>(&segment.value)) {
            parts.append(WovenPart{segment.position, *text, {}});
            continue;
        }
        // What is not text has to be a slide piece here; std::get throws for any other
        // alternative.
        const NativeSlidePiece &piece = std::get<NativeSlidePiece>(segment.value);
        if (!parts.isEmpty() && parts.last().isCard()) {
            const NativeSlidePiece &first = parts.last().pieces.first();
            if (first.document == piece.document && first.page == piece.page) {
                parts.last().pieces.append(piece);
                continue;
            }
        }
        parts.append(WovenPart{segment.position, {}, {piece}});
    }
    return parts;
}

QVariantList LectureNotesModel::wovenRows(const QList<NativeSlideSegment> &segments)
{
    QVariantList rows;
    for (const WovenPart &part : wovenParts(segments)) {
        const QString key = QString::number(part.position);
        if (!part.isCard()) {
            rows.append(QVariantMap{{u"kind"_s, int(PartKind::TextPart)}, {u"key"_s, key}, {u"markdown"_s, part.markdown}});
            continue;
        }
        // Document and page hold for the whole card, since wovenParts() joins on both. The label
        // is taken from the first piece.
        const NativeSlidePiece &first = part.pieces.first();
        QVariantList pieces;
        for (const NativeSlidePiece &piece : part.pieces)
            pieces.append(pieceEntry(piece));
        rows.append(QVariantMap{{u"kind"_s, int(PartKind::CardPart)},
                                {u"key"_s, key},
                                {u"label"_s, first.label},
                                {u"document"_s, first.document},
                                {u"page"_s, first.page},
                                {u"hint"_s, u"Opens "_s + first.label},
                                {u"pieces"_s, pieces}});
    }
    return rows;
}

// Strips curly double quotes from both ends, however many there are, and leaves those inside
// alone. Text made of nothing but such marks becomes empty: the first loop stops at end, and the
// second has nothing left to do.
QString LectureNotesModel::quoteText(const QString &markdown)
{
    const auto isMark = [](QChar c) { return c == QChar(0x201C) || c == QChar(0x201D); };
    qsizetype start = 0;
    qsizetype end = markdown.size();
    while (start < end && isMark(markdown.at(start)))
        ++start;
    while (end > start && isMark(markdown.at(end - 1)))
        --end;
    return markdown.mid(start, end - start);
}

// One page of another format is enough to call the whole section pages. A section without pages
// counts as slides.
bool LectureNotesModel::sectionUsesSlides(const NativeClassViewSection &section)
{
    for (const auto &page : section.pages) {
        if (page.format != u"pptx"_s)
            return false;
    }
    return true;
}

// Formulas and figures are named only when there are some, the page count always. Two formulas,
// one figure and three slides read "2 formulas · 1 figure · 3 slides".
QString LectureNotesModel::blockSummary(const NativeClassViewSection &section)
{
    QStringList pieces;
    if (!section.equations.isEmpty())
        pieces << plural(section.equations.size(), u"formula"_s);
    if (!section.figures.isEmpty())
        pieces << plural(section.figures.size(), u"figure"_s);
    pieces << plural(section.pages.size(), sectionUsesSlides(section) ? u"slide"_s : u"page"_s);
    if (!section.conflicts.isEmpty())
        pieces << u"differs from the lecture"_s;
    return pieces.join(u" \u00B7 "_s);
}

QString LectureNotesModel::pageWord(const NativeLectureResources &resources, const QString &document)
{
    const auto doc = resources.document(document);
    return doc && doc->format == u"pptx"_s ? u"slide"_s : u"page"_s;
}

QString LectureNotesModel::thumbnailLabel(const NativeLectureResources &resources, const QString &document,
                                          qint64 page)
{
    const auto doc = resources.document(document);
    const QString name = doc ? doc->name : u"Material"_s;
    return name + u", "_s + pageWord(resources, document) + u' ' + QString::number(page) + u". Opens the slide."_s;
}

// An empty map means that there is no block to show, either because the class view is missing or
// because it has no section for this topic.
QVariantMap LectureNotesModel::inClassBlock(const NativeLectureResources &resources, qint64 topic)
{
    if (!resources.classView)
        return {};
    const auto section = resources.classView->section(topic);
    if (!section)
        return {};

    // Collects the pages that the figures come from, so that thumbnailPages() knows them when it
    // splits the rest into thumbs and more.
    QSet<QString> figureKeys;
    QVariantList figures;
    for (const auto &figure : section->figures) {
        figureKeys.insert(pageKey(figure.document, figure.page));
        QVariantMap entry = pageEntry(resources, figure.document, figure.page, pageWord(resources, figure.document));
        // Replaces the page key from pageEntry(): two figures of one page would otherwise share a
        // key.
        entry.insert(u"key"_s, figure.id);
        entry.insert(u"text"_s, figure.caption.isEmpty() ? figure.description : figure.caption);
        figures.append(entry);
    }
    const auto split = section->thumbnailPages(figureKeys);
    QVariantList thumbs;
    for (const auto &ref : split.thumbs)
        thumbs.append(pageEntry(resources, ref.document, ref.page, formatWord(ref.format)));
    QVariantList more;
    for (const auto &ref : split.more)
        more.append(pageEntry(resources, ref.document, ref.page, formatWord(ref.format)));

    const bool slides = sectionUsesSlides(*section);
    return {{u"topic"_s, topic},
            {u"heading"_s, slides ? u"IN CLASS, ON THE SLIDES"_s : u"IN CLASS, ON THE PAGES"_s},
            {u"summary"_s, blockSummary(*section)},
            {u"narrative"_s, section->narrativeMarkdown()},
            {u"figures"_s, figures},
            {u"thumbs"_s, thumbs},
            {u"more"_s, more},
            {u"conflicts"_s, section->conflicts},
            {u"stale"_s, resources.classView->stale}};
}

QVariantMap LectureNotesModel::slideOnlySection(const NativeLectureResources &resources)
{
    if (!resources.classView || resources.classView->slideOnly.isEmpty())
        return {};
    QVariantList items;
    for (const NativeSlideOnlyItem &item : resources.classView->slideOnly) {
        // The item's own title replaces the "slide 4" style title that pageEntry() sets; the page
        // can still be read from the badge.
        QVariantMap entry = pageEntry(resources, item.document, item.page, formatWord(item.format));
        QStringList formulas;
        // Each equation is wrapped in display maths delimiters, and a blank line between them
        // keeps them as separate blocks.
        for (const QString &equation : item.equations)
            formulas << u"\\["_s + equation + u"\\]"_s;
        entry.insert(u"title"_s, item.title);
        entry.insert(u"summary"_s, item.summary);
        entry.insert(u"formulas"_s, formulas.join(u"\n\n"_s));
        entry.insert(u"figures"_s, item.figures);
        entry.insert(u"code"_s, item.code);
        items.append(entry);
    }
    const qsizetype n = resources.classView->slideOnly.size();
    return {{u"countLine"_s, plural(n, u"page"_s) + u" not covered in class"_s}, {u"items"_s, items}};
}

// Takes the bold and italic spans out and asks whether the rest still needs the full renderer. If
// not, studyTextHtml() covers all the formatting there is.
bool LectureNotesModel::isInlineOnly(const QString &text)
{
    static const QRegularExpression spans(u"\\*\\*[^*\\n]+\\*\\*|\\*[^*\\s][^*\\n]*\\*|__[^_\\n]+__"_s);
    QString rest = text;
    rest.remove(spans);
    return !ChatRichTextViewModel::needsRendering(rest, ChatRichTextViewModel::Mode::Study);
}

bool LectureNotesModel::studyTextIsRich(const QString &text)
{
    // Checked first, so a text with this character counts as rich whatever the renderer's own test
    // says.
    if (text.contains(QChar(0x27E6)))
        return true;
    return ChatRichTextViewModel::needsRendering(text, ChatRichTextViewModel::Mode::Study) && !isInlineOnly(text);
}

// Four sizes are kept, and only at regular weight; everything else becomes 17. So 13 regular stays
// 13, while 13 bold and 14 regular both give 17.
int LectureNotesModel::studyTextSize(qreal pointSize, bool regularWeight)
{
    if (regularWeight) {
        for (int size : {15, 13, 12, 20}) {
            if (qFuzzyCompare(pointSize, qreal(size)))
                return size;
        }
    }
    return 17;
}

QString LectureNotesModel::studyTextHtml(const QString &text)
{
    // Escaping must come before the tags are added: it makes the text's own angle brackets
    // harmless, and done later it would escape the tags as well. Stars and underscores pass
    // through it unchanged.
    QString html = text.toHtmlEscaped();
    static const QRegularExpression bold(u"\\*\\*([^*\\n]+)\\*\\*|__([^_\\n]+)__"_s);
    static const QRegularExpression italic(u"\\*([^*\\s][^*\\n]*)\\*"_s);
    QString out;
    qsizetype at = 0;
    // Bold runs before italic, since the italic pattern would otherwise match the inner pair of
    // stars in a bold span. Once the double stars are gone, an italic span may also contain a bold
    // one.
    for (auto it = bold.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out += html.mid(at, m.capturedStart() - at);
        // Group 1 is filled for the star form, group 2 for the underscore form.
        out += u"<b>"_s + (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) + u"</b>"_s;
        at = m.capturedEnd();
    }
    // Copies what follows the last match, or the whole text when nothing matched.
    out += html.mid(at);
    html = out;
    out.clear();
    at = 0;
    for (auto it = italic.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out += html.mid(at, m.capturedStart() - at);
        out += u"<i>"_s + m.captured(1) + u"</i>"_s;
        at = m.capturedEnd();
    }
    out += html.mid(at);
    // Done last because both patterns stop at a newline. With the breaks already replaced, a span
    // could run on across lines.
    out.replace(u'\n', u"<br>"_s);
    return u"<span style=\"white-space: pre-wrap\">"_s + out + u"</span>"_s;
}

// During a search the cards are open regardless of m_expanded, so a press would change the stored
// state without the reader seeing it.
void LectureNotesModel::toggleTopic(const QString &sectionId)
{
    if (isSearching())
        return;
    if (m_expanded.contains(sectionId))
        m_expanded.remove(sectionId);
    else
        m_expanded.insert(sectionId);
    refresh();
}

void LectureNotesModel::toggleAllTopics()
{
    if (allExpanded()) {
        m_expanded.clear();
    } else {
        // Clearing first drops ids left from earlier material, so the set ends up with just the
        // current sections, which is the count that allExpanded() compares.
        m_expanded.clear();
        for (const Section &section : m_sections)
            m_expanded.insert(section.id);
    }
    refresh();
}

void LectureNotesModel::toggleAfterClass()
{
    m_afterClassOpen = !m_afterClassOpen;
    refresh();
}

void LectureNotesModel::toggleSource(const QString &id)
{
    // Topics and questions share this one set of open sources; topicCard() and the question rows
    // both look their id up in it.
    if (m_openSources.contains(id))
        m_openSources.remove(id);
    else
        m_openSources.insert(id);
    refresh();
}

// Picks the first topic from m_material, so the new material has to be set before this is called.
// The search text, the corrected topics and the after-class state are kept.
void LectureNotesModel::resetForNewMaterial()
{
    m_openSources.clear();
    const QStringList first = firstTopic(m_material);
    m_expanded = QSet<QString>(first.begin(), first.end());
    m_didInitialize = true;
    refresh();
}

void LectureNotesModel::openSlide(const QString &documentId, qint64 page)
{
    // The link needs the session and owner ids, which only the resources can supply, so without
    // them nothing opens. The page number is passed on as given.
    if (!m_resources || documentId.isEmpty())
        return;
    LectureSlideLink link;
    link.sessionId = m_resources->sessionId();
    link.ownerUserId = m_resources->ownerUserId();
    link.documentId = documentId;
    link.page = page;
    LectureSlideNavigator::open(link);
}

void LectureNotesModel::refresh()
{
    QList<Row> rows;
    const auto topicRow = [this](const Section &section, RowKind kind = RowKind::Topic) {
        return Row{kind, section.id, section.title, false, 0, topicCard(section)};
    };
    const NativeLectureMaterial::Layout &layout = m_layout;
    // Partial notes, a search and unstructured material all give a flat list in section order,
    // without group titles. A search text left over under partial notes is replaced by an empty
    // query, so it hides nothing.
    if (m_partial || isSearching() || !layout.structured) {
        for (const Section &section : visibleSections(m_sections, isSearching() ? m_search : QString()))
            rows.append(topicRow(section));
    } else {
        for (const Section &section : layout.logistics)
            rows.append(topicRow(section, RowKind::Logistics));
        // A group without a title adds its topics with no heading row. firstGroup is set on the
        // heading of group 0 only, so if that group has no title, no row carries it.
        for (const auto &group : layout.groups) {
            if (!group.title.isEmpty())
                rows.append(Row{RowKind::GroupTitle, u"group-"_s + QString::number(group.id), group.title,
                                group.id == 0, 0, {}});
            for (const Section &section : group.sections)
                rows.append(topicRow(section));
        }
        // The heading row carries the number of topics, so the count shows while the part is
        // closed. The topics themselves become rows only once it is open.
        if (!layout.afterClass.isEmpty()) {
            rows.append(Row{RowKind::AfterClass, u"after-class"_s, u"After class"_s, false,
                            int(layout.afterClass.size()), {}});
            if (m_afterClassOpen) {
                for (const Section &section : layout.afterClass)
                    rows.append(topicRow(section));
            }
        }
    }
    m_rows.setRecords(rows);

    // Under partial notes the empty list is still set, which removes questions shown before.
    QList<QuestionRow> questions;
    if (!m_partial) {
        for (const auto &question : m_material.questions(u"professorQuestions"_s))
            questions.append(QuestionRow{question, m_openSources.contains(question.id)});
    }
    m_questions.setRecords(questions);
    // Comes after both lists are replaced, because showsQuestions() reads the question rows and
    // would otherwise answer from the old ones.
    emit changed();
}
