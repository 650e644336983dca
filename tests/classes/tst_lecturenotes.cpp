// The notes tab of a lecture: layout and numbering of topics, reading time, the folded search,
// the study text's choice of renderer, slide notes (chips, woven cards) and the in-class block
// addressed by a section's position, the slides-only section, slide opens, and the page image
// item that loads through the lecture's materials model.
#include "FakeAccount.h"
#include "Gate.h"
#include "classes/LectureNotesModel.h"
#include "classes/LecturePageImage.h"
#include "classes/LectureResourcesModel.h"
#include "design/LectureSlideLink.h"
#include "design/NotificationCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the JSON of one section. Keys not given are left out altogether, since a default
// QJsonValue is null. Part 0 is a number and not null, so it is written.
QJsonObject section(const QString &title, const QString &explanation, const QJsonValue &part = {},
                    const QString &kind = {})
{
    QJsonObject row{{u"title"_s, title}, {u"explanation"_s, explanation}};
    if (!part.isNull())
        row.insert(u"part"_s, part);
    if (!kind.isEmpty())
        row.insert(u"kind"_s, kind);
    return row;
}

// Wraps the raw JSON. The tests then read it through accessors such as sections(), so the parsing
// of the keys is covered as well.
NativeLectureMaterial material(const QJsonObject &raw)
{
    return NativeLectureMaterial{raw};
}

// Turns the rows into strings such as "topic:section-1", so that one comparison checks kind, key
// and order together.
QStringList rowKinds(const LectureNotesModel &notes)
{
    using Kind = LectureNotesModel::RowKind;
    static const QMap<Kind, QString> names{{Kind::Topic, u"topic"_s},
                                           {Kind::Logistics, u"logistics"_s},
                                           {Kind::GroupTitle, u"groupTitle"_s},
                                           {Kind::AfterClass, u"afterClass"_s}};
    QStringList kinds;
    for (const auto &row : notes.rows())
        kinds << names.value(row.kind) + u':' + row.key;
    return kinds;
}

// An unknown key gives an empty map, whose values read as 0, false or empty. A check for emptiness
// therefore cannot tell a missing card from a card without that value.
QVariantMap card(const LectureNotesModel &notes, const QString &id)
{
    for (const auto &row : notes.rows()) {
        if (row.key == id)
            return row.card;
    }
    return {};
}

// Gives n words joined by single spaces. words(0) is an empty string.
QString words(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << u"word"_s;
    return list.join(u' ');
}

// `images` lists the pages that have a picture on the server. By default there are none, so such a
// document's pages count as unavailable.
NativeLectureDocument document(const QString &id, const QString &format, QSet<qint64> images = {})
{
    NativeLectureDocument d;
    d.id = id;
    d.name = id == u"deck"_s ? u"Week 3 deck"_s : u"Reading"_s;
    d.format = format;
    d.imagePages = std::move(images);
    return d;
}

// The label says "Slide" for each kind of piece and each material. The hint of a woven card is
// built from it.
NativeSlidePiece piece(const QString &kind, const QString &doc, qint64 page, const QString &text = {})
{
    NativeSlidePiece p;
    p.kind = kind;
    p.document = doc;
    p.page = page;
    p.label = u"Slide "_s + QString::number(page);
    p.markdown = text;
    return p;
}

// A segment holds either text or a piece. This one makes the text form and pieceSegment() the
// other, both with a position in the woven text.
NativeSlideSegment textSegment(qint64 position, const QString &text)
{
    return NativeSlideSegment{position, text};
}

NativeSlideSegment pieceSegment(qint64 position, const NativeSlidePiece &p)
{
    return NativeSlideSegment{position, p};
}

} // namespace

// Most tests feed JSON straight into a LectureNotesModel. Those on slides also go through
// `resources`, a real materials model on fake services, which init() builds anew for each test.
class TestLectureNotes : public QObject
{
    Q_OBJECT

    FakeAccount account;
    // What the fake server answers. It is read on each list call, so a test changes it, raises its
    // revision and calls loadResources() to simulate new materials.
    NativeLectureResources listed;
    std::unique_ptr<LectureResourcesModel> resources;
    // One key per page image asked of the server, noted before any waiting. Its size is the number
    // of requests, not of pictures delivered.
    QStringList imageCalls;
    std::shared_ptr<TestGate> imageGate;

    // A materials model of lecture "lec-1" owned by "u1" whose list answers `listed` and whose
    // page images are drawn in the page's number as their width (held by imageGate when set).
    void makeResources()
    {
        account.signIn(u"u1"_s, u"token-1"_s);
        LectureResourcesModel::Services s;
        // Returns a copy, so `listed` keeps its content for the next load.
        s.list = [this](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources(listed);
        };
        s.pageImage = [this](QString, QString, QString document, qint64 page, std::optional<QString> box) -> QCoro::Task<QImage> {
            imageCalls << LectureResourcesModel::imageKey(document, page, box);
            // The local copy keeps this gate alive while the request is suspended, even if the
            // test puts another gate in imageGate or resets it.
            const auto gate = imageGate;
            if (gate)
                co_await gate->wait();
            // The width tells which page a picture belongs to: page 2 is 20 pixels wide and page 7
            // is 70.
            QImage image(int(page) * 10, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            co_return image;
        };
        // Hands the page back at full size, so the width that marks the page survives the
        // thumbnail step.
        s.thumbnail = [](QImage page) -> QCoro::Task<QImage> { co_return page; };
        s.wait = [](qint64) -> QCoro::Task<> { co_return; };
        resources = std::make_unique<LectureResourcesModel>(u"lec-1"_s, u"u1"_s, &account, s);
    }

    bool loadResources()
    {
        // loaded() stays true from an earlier load, so the wait also compares revisions. A test
        // that changes `listed` without raising the revision could go on with the old list.
        resources->startLoad(false);
        return QTest::qWaitFor(
            [this] { return resources->loaded() && !resources->loading() && resources->revision() == listed.revision; },
            hangGuardMs);
    }

private slots:
    void init()
    {
        // The list is cleared before the new model is made. Tests that need materials fill
        // `listed` afterwards and load it themselves.
        listed = {};
        imageCalls.clear();
        imageGate.reset();
        makeResources();
    }

    // Row keys follow a section's place in the JSON array, while badge numbers count study topics
    // only. The two differ as soon as a logistics section comes first.
    void structuredLayoutAndNumbering()
    {
        LectureNotesModel notes;
        notes.setMaterial(material(
            {{u"parts"_s, QJsonArray{u"Foundations"_s, u"Methods"_s}},
             {u"sections"_s, QJsonArray{section(u"Course admin"_s, u"Office hours"_s, 0, u"logistics"_s),
                                         section(u"Samples"_s, u"Part of a population"_s, 0),
                                         section(u"Means"_s, u"Adding values"_s, 0),
                                         section(u"Regression"_s, u"Lines through points"_s, 1),
                                         section(u"Homework tips"_s, u"Start early"_s, 1, u"afterClass"_s)}}}));

        // Logistics stands above the groups although it belongs to part 0. The after-class section
        // of part 1 is folded into one closing row, which has a key of its own.
        QCOMPARE(rowKinds(notes),
                 (QStringList{u"logistics:section-0"_s, u"groupTitle:group-0"_s, u"topic:section-1"_s,
                              u"topic:section-2"_s, u"groupTitle:group-1"_s, u"topic:section-3"_s,
                              u"afterClass:after-class"_s}));
        QVERIFY(notes.rows().at(1).firstGroup);
        QVERIFY(!notes.rows().at(4).firstGroup);
        // The count is the number of sections folded into the row, here only "Homework tips".
        QCOMPARE(notes.rows().at(6).count, 1);
        // Only the numbered topics count; logistics and after class have no badge.
        QCOMPARE(notes.metaLine(), u"3 topics \u00B7 1 min read"_s);
        QCOMPARE(card(notes, u"section-0"_s).value(u"number"_s).toLongLong(), 0);
        // Section 3 is the fourth entry, but section 0 is logistics and takes no number, so
        // "Regression" gets 3.
        QCOMPARE(card(notes, u"section-3"_s).value(u"number"_s).toLongLong(), 3);
        // The first study topic opens first, not the logistics card.
        QCOMPARE(notes.expandedTopics(), QStringList{u"section-1"_s});
        QVERIFY(card(notes, u"section-1"_s).value(u"expanded"_s).toBool());

        // Once open, the row is followed by the sections it holds, under their ordinary topic
        // keys.
        notes.toggleAfterClass();
        QCOMPARE(rowKinds(notes).last(), u"topic:section-4"_s);

        // A search finds the after-class section alone, flat and open; expand-all and questions
        // are hidden while it lasts, and the open topics come back afterwards.
        notes.setTopicSearch(u"early"_s);
        QCOMPARE(rowKinds(notes), QStringList{u"topic:section-4"_s});
        QCOMPARE(notes.matchLine(), u"1 matching topic"_s);
        QVERIFY(!notes.showsExpandAll());
        // Toggling a card during a search leaves the stored open topics alone, which is why only
        // section-1 is open after clearing.
        notes.toggleTopic(u"section-4"_s);
        notes.clearSearch();
        QCOMPARE(notes.expandedTopics(), QStringList{u"section-1"_s});
        QVERIFY(notes.matchLine().isEmpty());
    }

    // Without parts there are no group titles, so the four sections give exactly four rows.
    void flatLayoutExpandAllAndEmptyTexts()
    {
        LectureNotesModel notes;
        notes.setMaterial(material({{u"sections"_s, QJsonArray{section(u"A"_s, u"a"_s), section(u"B"_s, u"b"_s),
                                                                section(u"C"_s, u"c"_s), section(u"D"_s, u"d"_s)}}}));
        QCOMPARE(rowKinds(notes).size(), 4);
        QCOMPARE(notes.metaLine(), u"4 topics \u00B7 1 min read"_s);
        QVERIFY(!notes.allExpanded());
        // The toggle opens everything unless all topics are open already. It starts with some
        // closed, so the first call opens all four and the second closes them.
        notes.toggleAllTopics();
        QVERIFY(notes.allExpanded());
        QCOMPARE(notes.expandedTopics().size(), 4);
        notes.toggleAllTopics();
        QVERIFY(notes.expandedTopics().isEmpty());

        // Blanks alone are no search, and no match says so.
        notes.setTopicSearch(u"   "_s);
        QVERIFY(!notes.isSearching());
        notes.setTopicSearch(u"zebra"_s);
        QCOMPARE(notes.matchLine(), u"0 matching topics"_s);
        QCOMPARE(notes.emptyText(), u"No matching topics. Try a different word."_s);

        // Without sections the no-notes text wins, searching or not.
        notes.setMaterial(material({}));
        QCOMPARE(notes.emptyText(), u"No study notes were saved for this lecture."_s);
        QVERIFY(notes.metaLine().isEmpty());
    }

    void partialNotes()
    {
        LectureNotesModel notes;
        // Set before the material, so that an empty one reads as notes still on their way and not
        // as a lecture without notes.
        notes.setPartial(true);
        notes.setMaterial(material({}));
        QVERIFY(notes.metaLine().isEmpty());
        QVERIFY(notes.emptyText().isEmpty());
        // The first topic to arrive opens by itself.
        notes.setMaterial(material({{u"sections"_s, QJsonArray{section(u"A"_s, u"a"_s), section(u"B"_s, u"b"_s),
                                                                section(u"C"_s, u"c"_s)}}}));
        // While notes are partial the line counts topics only. A reading time would change with
        // each topic that arrives.
        QCOMPARE(notes.metaLine(), u"3 topics so far"_s);
        QCOMPARE(notes.expandedTopics(), QStringList{u"section-0"_s});
        QVERIFY(!notes.showsExpandAll());
        QVERIFY(!notes.showsQuestions());
    }

    // Reading time is the word count divided by 220, rounded up, and at least 1 minute. 220 words
    // give 1, 221 give 2 and 441 give 3.
    void readingTime_data()
    {
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QStringList>("examples");
        QTest::addColumn<int>("minutes");
        QTest::newRow("nothing") << QString() << QStringList() << 1;
        QTest::newRow("220 words") << words(200) << QStringList{words(20)} << 1;
        QTest::newRow("221 words") << words(200) << QStringList{words(21)} << 2;
        // The replacement swaps spaces for a line break and a tab but keeps 400 words, so together
        // with the 41 of the example there are 441. Splitting at spaces alone would count fewer.
        QTest::newRow("441 words across lines and tabs")
            << words(400).replace(u" word word"_s, u"\nword\tword"_s) << QStringList{words(41)} << 3;
    }

    void readingTime()
    {
        QFETCH(QString, explanation);
        QFETCH(QStringList, examples);
        QFETCH(int, minutes);
        NativeLectureMaterial::Section s;
        // If titles counted, these 300 words would turn the "nothing" row from 1 minute into 2.
        s.title = words(300); // titles are not read
        s.explanation = explanation;
        s.examples = examples;
        QCOMPARE(LectureNotesModel::readMinutes({s}), minutes);
    }

    // Case and accents are folded in the query as well as in the text, so a match works in both
    // directions. An empty result is a valid answer, whereas a blank query keeps all sections.
    void foldedSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("blank keeps all") << u"  "_s << QStringList{u"section-0"_s, u"section-1"_s};
        QTest::newRow("capitals find small letters in an example") << u"VARIANCE"_s << QStringList{u"section-0"_s};
        QTest::newRow("no accents find accents") << u"cafe"_s << QStringList{u"section-1"_s};
        QTest::newRow("accents find plain letters") << u"Vàriance"_s << QStringList{u"section-0"_s};
        QTest::newRow("evidence is not searched") << u"whiteboard"_s << QStringList{};
        QTest::newRow("trimmed") << u" spread \n"_s << QStringList{u"section-0"_s};
    }

    void foldedSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // The searched word "variance" stands only in an example and "whiteboard" only in the
        // evidence, so each row depends on a single field.
        QJsonObject first = section(u"Spread"_s, u"How far values lie"_s);
        first.insert(u"examples"_s, QJsonArray{u"the variance of 1, 2, 3"_s});
        first.insert(u"evidence"_s, u"as written on the whiteboard"_s);
        const auto sections = material({{u"sections"_s, QJsonArray{first, section(u"Café data"_s, u"Orders"_s)}}})
                                  .sections();
        QStringList ids;
        for (const auto &s : LectureNotesModel::visibleSections(sections, query))
            ids << s.id;
        QCOMPARE(ids, found);
    }

    // False means the light inline form is enough: plain text, or bold and italic closed within a
    // line. Any mark beyond that selects the full renderer.
    void studyTextChoice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain") << u"A sample is part of a population."_s << false;
        QTest::newRow("bold and italic") << u"The **mean** and the *median*."_s << false;
        QTest::newRow("bold in underscores") << u"The __mode__ wins."_s << false;
        QTest::newRow("bold over a line break") << u"**two\nlines**"_s << true;
        QTest::newRow("list item") << u"- first\n- second"_s << true;
        QTest::newRow("heading") << u"# Title"_s << true;
        // A single dollar sign is enough, even where it is a price. The choice leans towards the
        // full renderer when a mark could mean more.
        QTest::newRow("formula") << u"costs $5"_s << true;
        QTest::newRow("backtick") << u"call `f()`"_s << true;
        QTest::newRow("link") << u"see [notes](https://example.org)"_s << true;
        QTest::newRow("bracket") << u"\u27E6 1 \u27E7"_s << true;
        // Spaced asterisks are not italics, yet they are still marks the inline form cannot
        // account for, so the text goes to the full renderer.
        QTest::newRow("product with spaced asterisks") << u"3 * 4 * 5"_s << true;
        QTest::newRow("snake case") << u"use snake_case"_s << true;
        QTest::newRow("superscript") << u"then x^2 grows"_s << true;
    }

    void studyTextChoice()
    {
        QFETCH(QString, text);
        QFETCH(bool, rich);
        QCOMPARE(LectureNotesModel::studyTextIsRich(text), rich);
    }

    // Covers the light form used when studyTextIsRich() says no: emphasis becomes tags, a line
    // break becomes <br>, and no asterisk is left over.
    void studyTextInlineForm()
    {
        const QString html = LectureNotesModel::studyTextHtml(u"The **mean** <b> and *median*\nnext"_s);
        QVERIFY(html.contains(u"<b>mean</b>"_s));
        QVERIFY(html.contains(u"<i>median</i>"_s));
        QVERIFY(html.contains(u"&lt;b&gt;"_s)); // text is never read as markup
        QVERIFY(html.contains(u"<br>"_s));
        QVERIFY(!html.contains(u'*'));

        // 17 is the fallback size. With the flag set, 15 and 20 are kept but 14 is replaced by 17,
        // and without the flag even 15 becomes 17.
        QCOMPARE(LectureNotesModel::studyTextSize(15, true), 15);
        QCOMPARE(LectureNotesModel::studyTextSize(15, false), 17);
        QCOMPARE(LectureNotesModel::studyTextSize(20, true), 20);
        QCOMPARE(LectureNotesModel::studyTextSize(14, true), 17);
    }

    // Neighbouring pieces join one card when both material and page are the same. The card takes
    // the position of its first piece.
    void wovenGrouping()
    {
        const QList<NativeSlideSegment> segments{
            textSegment(0, u"Intro"_s),          pieceSegment(1, piece(u"figure"_s, u"A"_s, 3)),
            pieceSegment(2, piece(u"quote"_s, u"A"_s, 3)), pieceSegment(3, piece(u"formula"_s, u"A"_s, 4)),
            textSegment(4, u"Between"_s),        pieceSegment(5, piece(u"figure"_s, u"A"_s, 4)),
            pieceSegment(6, piece(u"figure"_s, u"B"_s, 4))};
        const auto parts = LectureNotesModel::wovenParts(segments);
        QStringList shape;
        // "card1x2" reads as a card at position 1 with two pieces. The figure and the quote on
        // page 3 of A share it, while the formula at position 3 is on page 4 and starts a new
        // card.
        for (const auto &part : parts)
            shape << (part.isCard() ? u"card"_s + QString::number(part.position) + u'x'
                                          + QString::number(part.pieces.size())
                                    : u"text"_s + QString::number(part.position));
        // Same page of another material never joins; text splits a page's pieces.
        QCOMPARE(shape, (QStringList{u"text0"_s, u"card1x2"_s, u"card3x1"_s, u"text4"_s, u"card5x1"_s,
                                     u"card6x1"_s}));

        const QVariantList rows = LectureNotesModel::wovenRows(segments);
        // Row 1 is the card of two pieces, whose second piece is the quote. Row 2 holds the
        // formula, which is drawn as a rich piece.
        const QVariantMap first = rows.at(1).toMap();
        QCOMPARE(first.value(u"hint"_s).toString(), u"Opens Slide 3"_s);
        QCOMPARE(first.value(u"pieces"_s).toList().at(1).toMap().value(u"kind"_s).toInt(),
                 int(LectureNotesModel::PieceKind::QuotePiece));
        QCOMPARE(rows.at(2).toMap().value(u"pieces"_s).toList().first().toMap().value(u"kind"_s).toInt(),
                 int(LectureNotesModel::PieceKind::RichPiece));
    }

    // Opening marks are removed only from the very start and closing marks only from the very end,
    // however many there are. Marks inside the text stay.
    void quotationMarks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both ends") << u"\u201CSample well.\u201D"_s << u"Sample well."_s;
        QTest::newRow("repeated marks") << u"\u201C\u201CSo\u201D\u201D"_s << u"So"_s;
        QTest::newRow("inner marks stay") << u"\u201CA \u201Cword\u201D here\u201D"_s
                                          << u"A \u201Cword\u201D here"_s;
        // The text is not trimmed first, so a leading space shields the opening mark while the
        // closing mark is still removed.
        QTest::newRow("space before the opening mark") << u" \u201CKept\u201D"_s << u" \u201CKept"_s;
    }

    void quotationMarks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        QCOMPARE(LectureNotesModel::quoteText(markdown), shown);
    }

    // Formulas and figures are left out of the summary at zero, but the page count stays, as in "0
    // slides". One pdf among the formats turns "slides" into "pages" in both the heading and the
    // summary.
    void inClassSummary_data()
    {
        QTest::addColumn<int>("equations");
        QTest::addColumn<int>("figures");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("summary");
        QTest::newRow("everything")
            << 2 << 1 << QStringList{u"pptx"_s, u"pptx"_s, u"pptx"_s} << 1 << u"IN CLASS, ON THE SLIDES"_s
            << u"2 formulas \u00B7 1 figure \u00B7 3 slides \u00B7 differs from the lecture"_s;
        QTest::newRow("nothing") << 0 << 0 << QStringList{} << 0 << u"IN CLASS, ON THE SLIDES"_s << u"0 slides"_s;
        QTest::newRow("one pdf page switches the words")
            << 1 << 0 << QStringList{u"pptx"_s, u"pdf"_s} << 0 << u"IN CLASS, ON THE PAGES"_s
            << u"1 formula \u00B7 2 pages"_s;
        QTest::newRow("one page") << 0 << 2 << QStringList{u"pdf"_s} << 0 << u"IN CLASS, ON THE PAGES"_s
                                  << u"2 figures \u00B7 1 page"_s;
    }

    void inClassSummary()
    {
        QFETCH(int, equations);
        QFETCH(int, figures);
        QFETCH(QStringList, formats);
        QFETCH(int, conflicts);
        QFETCH(QString, heading);
        QFETCH(QString, summary);
        NativeClassViewSection s;
        s.topic = 0;
        // Formulas start at page 90 and figures at page 80, so neither falls on one of the listed
        // pages 1, 2 and 3.
        for (int i = 0; i < equations; ++i)
            s.equations << NativeClassViewEquation{u"e"_s + QString::number(i), {}, u"x"_s, u"deck"_s, 90 + i};
        for (int i = 0; i < figures; ++i)
            s.figures << NativeClassViewFigure{u"f"_s + QString::number(i), {}, {}, u"deck"_s, 80 + i};
        for (int i = 0; i < formats.size(); ++i)
            s.pages << NativeClassViewPageRef{u"deck"_s, i + 1, formats.at(i), {}};
        for (int i = 0; i < conflicts; ++i)
            s.conflicts << u"differs"_s;
        NativeLectureResources r;
        r.classView = NativeClassView{};
        r.classView->topics = {s};
        const QVariantMap block = LectureNotesModel::inClassBlock(r, 0);
        QCOMPARE(block.value(u"heading"_s).toString(), heading);
        QCOMPARE(block.value(u"summary"_s).toString(), summary);
        // The only section of the class view has topic 0, so position 1 has nothing to show and
        // gives an empty block.
        QVERIFY(LectureNotesModel::inClassBlock(r, 1).isEmpty());
    }

    void inClassThumbnails()
    {
        // Five pages, none under a figure, two under formulas: those two first, then the first
        // other; the rest become chips in their own order. A figure's page is only its figure.
        NativeClassViewSection s;
        s.topic = 2;
        // Page 6 of the deck is taken out because figure f2 shows it. Of pages 1 to 5, the formula
        // pages 4 and 5 come first and page 1 fills the third and last place, which leaves 2 and 3
        // as chips.
        for (int page = 1; page <= 6; ++page)
            s.pages << NativeClassViewPageRef{u"deck"_s, page, u"pptx"_s, {}};
        s.equations << NativeClassViewEquation{u"e1"_s, {}, u"x"_s, u"deck"_s, 4}
                    << NativeClassViewEquation{u"e2"_s, {}, u"y"_s, u"deck"_s, 5};
        s.figures << NativeClassViewFigure{u"f1"_s, {}, u"A chart"_s, u"paper"_s, 6}
                  << NativeClassViewFigure{u"f2"_s, {}, {}, u"deck"_s, 6};
        NativeLectureResources r;
        // Only page 4 has a picture, so its thumbnail is available and that of page 5 is not.
        // "paper" is missing from the list, and its figure therefore falls back to "Material" and
        // "Page".
        r.documents = {document(u"deck"_s, u"pptx"_s, {4})};
        r.classView = NativeClassView{};
        r.classView->stale = true;
        r.classView->topics = {s};
        const QVariantMap block = LectureNotesModel::inClassBlock(r, 2);

        QStringList thumbs;
        for (const auto &t : block.value(u"thumbs"_s).toList())
            thumbs << t.toMap().value(u"badge"_s).toString();
        QCOMPARE(thumbs, (QStringList{u"Slide 4"_s, u"Slide 5"_s, u"Slide 1"_s}));
        QStringList more;
        for (const auto &m : block.value(u"more"_s).toList())
            more << m.toMap().value(u"title"_s).toString();
        QCOMPARE(more, (QStringList{u"slide 2"_s, u"slide 3"_s}));

        const QVariantList figures = block.value(u"figures"_s).toList();
        // An unknown material reads as pages; its description stands in for a missing caption.
        QCOMPARE(figures.at(0).toMap().value(u"badge"_s).toString(), u"Page 6"_s);
        QCOMPARE(figures.at(0).toMap().value(u"text"_s).toString(), u"A chart"_s);
        QCOMPARE(figures.at(0).toMap().value(u"label"_s).toString(), u"Material, page 6. Opens the slide."_s);
        QCOMPARE(figures.at(1).toMap().value(u"badge"_s).toString(), u"Slide 6"_s);
        QVERIFY(block.value(u"thumbs"_s).toList().at(0).toMap().value(u"available"_s).toBool());
        QVERIFY(!block.value(u"thumbs"_s).toList().at(1).toMap().value(u"available"_s).toBool());
        QCOMPARE(LectureNotesModel::thumbnailLabel(r, u"deck"_s, 4), u"Week 3 deck, slide 4. Opens the slide."_s);
        QVERIFY(block.value(u"stale"_s).toBool());
    }

    // Slide notes name their topic by the section's position in the material, not by the number on
    // its badge.
    void topicCardsAddressSlidesByPosition()
    {
        NativeSlideNotesTopic third;
        third.topic = 2;
        third.chips = {NativeSlideRef{u"deck"_s, {7, 8}, u"Slides 7\u20138"_s}};
        // Segments are optional: this topic has woven text, while `first` has none and keeps its
        // plain explanation.
        third.segments = QList<NativeSlideSegment>{textSegment(0, u"Woven"_s)};
        NativeSlideNotesTopic first;
        first.topic = 0; // chips empty, segments absent
        listed.revision = 1;
        listed.documents = {document(u"deck"_s, u"pptx"_s)};
        listed.slideNotes = NativeSlideNotes{true, {first, third}};
        QVERIFY(loadResources());

        LectureNotesModel notes;
        notes.setResources(resources.get());
        // Structured: the third section (position 2) carries number 1 after a logistics card.
        notes.setMaterial(material(
            {{u"parts"_s, QJsonArray{u"P"_s}},
             {u"sections"_s, QJsonArray{section(u"Admin"_s, u"x"_s, 0, u"logistics"_s),
                                         section(u"Admin 2"_s, u"x"_s, 0, u"logistics"_s),
                                         section(u"Topic"_s, u"plain"_s, 0), section(u"Other"_s, u"y"_s, 0)}}}));
        const QVariantMap topic = card(notes, u"section-2"_s);
        QCOMPARE(topic.value(u"number"_s).toLongLong(), 1);
        QCOMPARE(topic.value(u"position"_s).toInt(), 2);
        QCOMPARE(topic.value(u"woven"_s).toList().size(), 1);
        const QVariantMap chip = topic.value(u"chips"_s).toList().first().toMap();
        // The chip covers slides 7 and 8 and opens the first of them.
        QCOMPARE(chip.value(u"page"_s).toLongLong(), 7);
        // With slide notes, no in-class block and no slides-only section.
        QVERIFY(topic.value(u"inClass"_s).toMap().isEmpty());
        QVERIFY(!notes.showsSlideOnly());
        const QVariantMap admin = card(notes, u"section-0"_s);
        QVERIFY(admin.value(u"chips"_s).toList().isEmpty());
        QVERIFY(admin.value(u"woven"_s).toList().isEmpty());
        QVERIFY(card(notes, u"section-3"_s).value(u"chips"_s).toList().isEmpty());
        // An id that is not found gives position 0, the same answer as for the first section.
        QCOMPARE(LectureNotesModel::position(notes.material().sections(), u"missing"_s), 0);

        // An empty page list opens page 1.
        NativeSlideNotesTopic bare;
        bare.chips = {NativeSlideRef{u"deck"_s, {}, u"Deck"_s}};
        QCOMPARE(LectureNotesModel::chips(bare).first().toMap().value(u"page"_s).toLongLong(), 1);
    }

    // No slide notes are set here, which is the condition for the class view to feed the in-class
    // blocks and the slides-only section.
    void classViewFeedsBlocksAndSlidesOnly()
    {
        NativeClassViewSection s;
        s.topic = 1;
        s.pages << NativeClassViewPageRef{u"deck"_s, 2, u"pdf"_s, {}};
        NativeSlideOnlyItem item;
        item.document = u"deck"_s;
        item.page = 9;
        item.title = u"Appendix"_s;
        item.equations = {u"a^2"_s, u"b^2"_s};
        listed.revision = 1;
        listed.documents = {document(u"deck"_s, u"pdf"_s)};
        listed.classView = NativeClassView{};
        listed.classView->topics = {s};
        listed.classView->slideOnly = {item};
        QVERIFY(loadResources());

        LectureNotesModel notes;
        notes.setResources(resources.get());
        notes.setMaterial(material({{u"sections"_s, QJsonArray{section(u"A"_s, u"a"_s), section(u"B"_s, u"b"_s)}}}));
        QVERIFY(card(notes, u"section-0"_s).value(u"inClass"_s).toMap().isEmpty());
        QCOMPARE(card(notes, u"section-1"_s).value(u"inClass"_s).toMap().value(u"summary"_s).toString(),
                 u"1 page"_s);
        QVERIFY(notes.showsSlideOnly());
        QCOMPARE(notes.slideOnly().value(u"countLine"_s).toString(), u"1 page not covered in class"_s);
        const QVariantMap entry = notes.slideOnly().value(u"items"_s).toList().first().toMap();
        // Each formula is wrapped as display math, and a blank line separates them so that they
        // are set as two formulas.
        QCOMPARE(entry.value(u"formulas"_s).toString(), u"\\[a^2\\]\n\n\\[b^2\\]"_s);
        QCOMPARE(entry.value(u"badge"_s).toString(), u"Page 9"_s);
        // The slides-only section belongs to no topic, so it is hidden during a search even though
        // the query matches a section.
        notes.setTopicSearch(u"a"_s);
        QVERIFY(!notes.showsSlideOnly());
    }

    void statusAndQuestions()
    {
        QJsonObject checking = section(u"A"_s, u"a"_s);
        checking.insert(u"checking"_s, true);
        LectureNotesModel notes;
        notes.setMaterial(material(
            {{u"sections"_s, QJsonArray{checking, section(u"B"_s, u"b"_s)}},
             {u"professorQuestions"_s,
              QJsonArray{QJsonObject{{u"question"_s, u"Why?"_s}, {u"evidence"_s, u"Because."_s}}}}}));
        // Both sections are marked as corrected, but section-0 is still being checked, so the two
        // statuses compete only there.
        notes.setCorrectedTopics({u"section-0"_s, u"section-1"_s});
        // Checking wins over a correction.
        QCOMPARE(card(notes, u"section-0"_s).value(u"status"_s).toString(), u"Checking against the transcript"_s);
        QCOMPARE(card(notes, u"section-1"_s).value(u"status"_s).toString(), u"Corrected after checking"_s);

        QVERIFY(notes.showsQuestions());
        notes.toggleSource(u"professorQuestions-0"_s);
        // The role is given as an offset from Qt::UserRole, so this line depends on the order of
        // roles in the questions model. Adding a role before this one shifts it.
        QCOMPARE(notes.questionsModel()->data(notes.questionsModel()->index(0, 0), Qt::UserRole + 5).toBool(), true);
        QSignalSpy sources(&notes, &LectureNotesModel::sourceRequested);
        notes.showSource(u"Because."_s);
        QCOMPARE(sources.value(0).value(0).toString(), u"Because."_s);
        // Open sources are remembered by key, and a key such as "professorQuestions-0" would fit
        // the next material too. The reset keeps it from opening there.
        notes.resetForNewMaterial();
        QVERIFY(notes.openSources().isEmpty());
    }

    void openSlidePostsTheLink()
    {
        LectureNotesModel notes;
        // The materials are not loaded in this test. The link needs only the session and owner the
        // model was created with.
        notes.setResources(resources.get());
        // The notification centre is shared by the whole process, so the spy is attached just
        // before the tap and counts this one alone.
        QSignalSpy taps(&NotificationCenter::shared(), &NotificationCenter::lectureSlideLinkTapped);
        notes.openSlide(u"deck"_s, 4);
        QCOMPARE(taps.size(), 1);
        const auto link = taps.first().first().value<LectureSlideLink>();
        QCOMPARE(link.sessionId, u"lec-1"_s);
        QCOMPARE(link.ownerUserId, u"u1"_s);
        QCOMPARE(link.documentId, u"deck"_s);
        QCOMPARE(link.page, 4);
    }

    void pageImageLoadsOnlyAvailablePagesAndForgetsOldOnes()
    {
        listed.revision = 1;
        // Pages 2 and 3 have pictures. Page 5 has none, and page 7 gets one only with the second
        // revision.
        listed.documents = {document(u"deck"_s, u"pptx"_s, {2, 3})};
        QVERIFY(loadResources());

        LecturePageImage image;
        image.setModel(resources.get());
        image.setDocument(u"deck"_s);
        image.setPage(5); // no image on the server: nothing is asked
        QVERIFY(!image.available());
        QVERIFY(imageCalls.isEmpty());

        image.setPage(2);
        QVERIFY(image.available());
        QTRY_VERIFY(image.ready());
        QCOMPARE(image.imageSize().width(), 20);

        // A reused view drops the previous page's picture at once, and a late reply for a page
        // it no longer shows is ignored.
        imageGate = std::make_shared<TestGate>();
        image.setPage(3);
        QVERIFY(!image.ready());
        image.setPage(2);
        // The gate is still closed, so a second request for page 2 could not finish. Being ready
        // proves that the picture came from the cache.
        QTRY_VERIFY(image.ready()); // page 2 is cached
        // A second item waits for page 3 so that the test can tell when the late reply has
        // arrived. Only after that does it mean something that `image` still has the 20-pixel
        // picture of page 2.
        LecturePageImage third;
        third.setModel(resources.get());
        third.setDocument(u"deck"_s);
        third.setPage(3); // shares the request still held
        imageGate->open();
        QTRY_VERIFY(third.ready());
        // Two items asked for page 3 while it was pending, yet the server saw one request.
        QCOMPARE(imageCalls.count(u"deck:3"_s), 1);
        QCOMPARE(image.imageSize().width(), 20);

        // A page that becomes available later is asked for when the materials reload.
        image.setPage(7);
        QVERIFY(!image.available());
        // The higher revision is what loadResources() waits for. Nothing is called on `image`
        // afterwards, so its picture must come from the model's own notice of the reload.
        listed.revision = 2;
        listed.documents = {document(u"deck"_s, u"pptx"_s, {2, 3, 7})};
        QVERIFY(loadResources());
        QTRY_VERIFY(image.ready());
        QCOMPARE(image.imageSize().width(), 70);
    }
};

QTEST_MAIN(TestLectureNotes)
#include "tst_lecturenotes.moc"
