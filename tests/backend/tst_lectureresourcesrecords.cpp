// Reading a lecture's materials object: documents, progress entries and their status lines, size
// texts, the class view with its narrative parts, markdown and thumbnails, the slide notes and
// the crop-box query.

#include "backend/models/NativeLectureResources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse, or whose top level is not an object, gives an empty object without any
// complaint. A typo in a literal can therefore look like a reader that ignores its input.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Flattens the parts to strings so that one list comparison covers kind, id and order:
// "text:Intro" for text, "e-e1" for an equation, "f-f1" for a figure. isText is asked first
// because std::get throws when the variant holds another type.
QStringList partIds(const NativeClassViewSection &section)
{
    QStringList ids;
    for (const auto &part : section.parts) {
        if (part.isText())
            ids.append("text:" + std::get<QString>(part.value));
        else
            ids.append(part.identity());
    }
    return ids;
}

// Reduces page references to keys of the form document:page, such as "A:2", with the order kept.
QStringList keys(const QList<NativeClassViewPageRef> &pages)
{
    QStringList out;
    for (const auto &p : pages)
        out.append(p.key());
    return out;
}
} // namespace

class TestLectureResourcesRecords : public QObject
{
    Q_OBJECT

private slots:
    void emptyAndMistypedPayloads()
    {
        QCOMPARE(NativeLectureResources::fromJSON({}), NativeLectureResources::empty());
        // Of the four documents the empty id and the numeric id are dropped, which leaves "a" and
        // "b". A revision of 3.0 counts as an integer because it has no fraction.
        const auto read = NativeLectureResources::fromJSON(parse(R"({"revision": 3.0, "documents": [
            {"id": "a"}, {"id": ""}, {"id": 7}, {"id": "b", "name": ""}]})"));
        QCOMPARE(read.revision, 3);
        QCOMPARE(read.documents.size(), 2);
        QCOMPARE(read.documents.at(0).id, "a");
        // The defaults stand in for missing keys: document "a" brings neither a name nor a format.
        QCOMPARE(read.documents.at(0).name, "Lecture material");
        QCOMPARE(read.documents.at(0).format, "pdf");
        QCOMPARE(read.documents.at(1).name, ""); // an empty name stays empty
        // A fraction or a number in quotes is not rounded or parsed; the revision falls back to 0.
        QCOMPARE(NativeLectureResources::fromJSON(parse(R"({"revision": 3.5})")).revision, 0);
        QCOMPARE(NativeLectureResources::fromJSON(parse(R"({"revision": "3"})")).revision, 0);
        // One element that is not an object spoils the whole list.
        QVERIFY(NativeLectureResources::fromJSON(parse(R"({"documents": [{"id": "a"}, 4]})")).documents.isEmpty());
    }

    void documentFields()
    {
        // Mixes odd values on purpose: a fractional byte count, an empty "vision" object, a
        // repeated page, and matches with a repeated, a negative and a missing topic.
        const auto doc = NativeLectureDocument::fromJSON(parse(R"({"id": "d", "bytes": 2048.9,
            "vision": {}, "images": {"pages": [1, 3, 3]},
            "analysis": {"matches": [{"topic": 2}, {"topic": 2}, {"topic": -1}, {"x": 1}]}})"));
        QVERIFY(doc);
        // The fraction is cut off, not rounded: 2048.9 becomes 2048, and 2048 / 1024 gives "2 KB".
        QCOMPARE(doc->bytes, 2048);
        QCOMPARE(doc->sizeText(), "2 KB");
        // The mere presence of the "vision" object marks the document as read; whether that
        // reading is current is a separate flag that stays false when absent.
        QVERIFY(doc->visionRead);
        QVERIFY(!doc->visionCurrent);
        QCOMPARE(doc->visionFailed, 0);
        QCOMPARE(doc->imagePages, (QSet<qint64>{1, 3}));
        QVERIFY(doc->linked);
        // All four matches count towards matchCount, but linkedTopics counts distinct valid
        // topics: 2 and 2 are one, while -1 and the entry without a topic add nothing.
        QCOMPARE(doc->linkedTopics, 1);
        QCOMPARE(doc->matchCount, 4);

        const auto bare = NativeLectureDocument::fromJSON(parse(R"({"id": "d", "analysis": {}})"));
        QVERIFY(!bare->visionRead);
        // An empty "analysis" object is enough for linked, so linked can be true with no topics
        // and no matches.
        QVERIFY(bare->linked);
        QCOMPARE(bare->linkedTopics, 0);
        QCOMPARE(bare->matchCount, 0);
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Kilobytes are rounded but do not go below 1: 0 bytes and 511 bytes (0.499 KB) would both
        // round to 0 and are shown as "1 KB".
        QTest::newRow("zero") << qint64(0) << "1 KB";
        QTest::newRow("half a kilobyte") << qint64(511) << "1 KB";
        QTest::newRow("half rounds up") << qint64(1536) << "2 KB";
        // The unit depends on the byte count and not on the rounded figure. 1,048,575 bytes is one
        // short of a megabyte, so it stays in kilobytes and rounds to 1024.
        QTest::newRow("last kilobyte size") << qint64(1'048'575) << "1024 KB";
        QTest::newRow("one megabyte") << qint64(1'048'576) << "1.0 MB";
        QTest::newRow("a deck") << qint64(5'400'000) << "5.1 MB";
        // 1.25 and 2.75 MB are exact: the tie goes to the even digit, as C's printf writes it.
        QTest::newRow("tie down to even") << qint64(1'310'720) << "1.2 MB";
        QTest::newRow("tie up to even") << qint64(2'883'584) << "2.8 MB";
        // One byte past 1.25 MB is no longer a tie, so it rounds up to 1.3. Rounding a value
        // already shortened to 1.25 would lose that byte.
        QTest::newRow("just over a tie") << qint64(1'310'721) << "1.3 MB";
        // 10,433,332 / 1,048,576 is just above 9.95, so one decimal gives 10.0; one byte less
        // would be just below and give 9.9.
        QTest::newRow("rounds into the next whole") << qint64(10'433'332) << "10.0 MB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        NativeLectureDocument doc;
        doc.bytes = bytes;
        QCOMPARE(doc.sizeText(), text);
    }

    void documentLookup()
    {
        const auto read = NativeLectureResources::fromJSON(
            parse(R"({"documents": [{"id": "a", "name": "first"}, {"id": "a", "name": "second"}]})"));
        // Ids are not made unique when read. The lookup returns the first match, and it is
        // case-sensitive, so "A" finds nothing.
        QCOMPARE(read.document("a")->name, "first");
        QVERIFY(!read.document("A"));
    }

    void progress_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("message");
        const QString tail = " You can keep reading your notes.";
        // The total is never below the completed count: 7 of 5 is corrected to 7 of 7, so the
        // message cannot claim more than the whole.
        QTest::newRow("total raised to completed")
            << QByteArray(R"({"stage": "linking", "completed": 7, "total": 5})") << qint64(7) << qint64(7)
            << "Matching slides: 7 of 7 topics checked." + tail;
        // A negative count is raised to 0, and a missing total is 0 as well, which gives "0 of 0".
        QTest::newRow("negative, no total") << QByteArray(R"({"stage": "reviewing", "completed": -3})") << qint64(0)
                                           << qint64(0) << "Checking remaining connections: 0 of 0 topics reviewed." + tail;
        QTest::newRow("merging") << QByteArray(R"({"stage": "merging", "completed": 2, "total": 9})") << qint64(2)
                                 << qint64(9) << "Adding slide details: 2 of 9 topics ready." + tail;
        QTest::newRow("placing") << QByteArray(R"({"stage": "placing"})") << qint64(0) << qint64(0)
                                 << "Adding your slides to the notes." + tail;
        QTest::newRow("reading") << QByteArray(R"({"stage": "reading"})") << qint64(0) << qint64(0)
                                 << "Reading your slides." + tail;
        // A missing or unknown stage gets the general sentence. Stage names are matched by exact
        // case, so "Placing" in the next row ends up there too.
        QTest::newRow("no stage") << QByteArray("{}") << qint64(0) << qint64(0) << "Saving slide connections." + tail;
        QTest::newRow("capitalised stage") << QByteArray(R"({"stage": "Placing"})") << qint64(0) << qint64(0)
                                           << "Saving slide connections." + tail;
    }
    void progress()
    {
        QFETCH(QByteArray, row);
        QFETCH(qint64, completed);
        QFETCH(qint64, total);
        QFETCH(QString, message);
        const auto entry = NativeLectureResourceProgress::fromJSON(QJsonDocument::fromJson(row).object());
        QCOMPARE(entry.completed, completed);
        QCOMPARE(entry.total, total);
        QCOMPARE(entry.message(), message);
    }

    void progressReply()
    {
        const auto without = NativeLectureResourceUpdate::fromJSON(
            parse(R"({"progress": [{"stage": "reading", "documentId": "d"}, {}]})"));
        // An empty entry is kept and simply has no document id, unlike the documents list, where
        // an entry without a usable id is dropped.
        QCOMPARE(without.progress.size(), 2);
        QCOMPARE(without.progress.at(0).documentId, std::optional<QString>("d"));
        QVERIFY(!without.progress.at(1).documentId);
        QVERIFY(!without.resources);
        // An empty "resources" object is present and reads as empty materials, whereas the reply
        // above has no such key and leaves the optional unset.
        const auto empty = NativeLectureResourceUpdate::fromJSON(parse(R"({"resources": {}})"));
        QCOMPARE(empty.resources, std::optional(NativeLectureResources::empty()));
    }

    void classViewPresence()
    {
        QVERIFY(!NativeLectureResources::fromJSON(parse("{}")).classView);
        // Presence alone creates the view and the slide notes, even from empty objects. The
        // defaults differ: a view counts as complete and not stale unless told otherwise, while
        // slide notes count as not current.
        const auto view = NativeLectureResources::fromJSON(parse(R"({"classView": {}, "slideNotes": {}})"));
        QVERIFY(view.classView);
        QVERIFY(view.classView->topics.isEmpty());
        QVERIFY(view.classView->complete);
        QVERIFY(!view.classView->stale);
        QCOMPARE(view.classView->generatedAt, "");
        QVERIFY(view.slideNotes);
        QVERIFY(!view.slideNotes->current);
    }

    void classViewRows()
    {
        // Flags are carried by the keys, and the values are ignored, so "+4" counts despite its
        // false. Keys must be whole integers that fit 64 bits: "x", " 5" with its leading space
        // and the twenty-digit number are dropped.
        const auto view = NativeClassView::fromJSON(parse(R"({
            "flags": {"3": true, "+4": false, "-2": 1, "x": 1, " 5": 1, "99999999999999999999": 1},
            "topics": [{"narrative": "no topic"},
                       {"topic": 1, "equations": [{"id": "e1"}, {"id": "e2", "latex": "x"}],
                        "pages": [{"document": "A"}, {"document": "A", "page": 2}]}],
            "slideOnly": [{"document": "A", "page": 1}, {"document": {"id": "A", "name": "Deck"}, "page": 4}]})"));
        QCOMPARE(view.flags, (QSet<qint64>{3, 4, -2}));
        QCOMPARE(view.topics.size(), 1);
        QCOMPARE(view.topics.first().equations.size(), 1); // the equation without latex is skipped
        QCOMPARE(view.topics.first().pages.size(), 1);     // the page without a number is skipped
        QCOMPARE(view.slideOnly.size(), 1);                // a document given as text is skipped
        QCOMPARE(view.slideOnly.first().identity(), "A:4");
        QCOMPARE(view.slideOnly.first().documentName, "Deck");
        // The section is found by its topic number and not by its position: the only topic sits at
        // index 0 but answers to 1.
        QVERIFY(view.section(1));
        QVERIFY(!view.section(2));
    }

    void narrativeParts_data()
    {
        QTest::addColumn<QString>("narrative");
        QTest::addColumn<QStringList>("parts");
        // An id that matches nothing adds no part, yet its placeholder still cuts the text, so
        // "middle" and "end" stay separate. Whatever the narrative did not place follows at the
        // end, equations before figures.
        QTest::newRow("vanished figure splits the text")
            << "Intro {{eq:e1}} middle {{fig:zz}} end"
            << QStringList{"text:Intro", "e-e1", "text:middle", "text:end", "e-e2", "f-f1"};
        // Spaces around the id are trimmed before the lookup, so " e1 " finds e1.
        QTest::newRow("blanks around the id") << "{{eq: e1 }}" << QStringList{"e-e1", "e-e2", "f-f1"};
        // With a brace inside the id the placeholder is not recognised: the raw text stays as
        // written, and e1 is appended like any unplaced equation.
        QTest::newRow("braces in the id are no placeholder")
            << "{{eq:e{1}}}" << QStringList{"text:{{eq:e{1}}}", "e-e1", "e-e2", "f-f1"};
        QTest::newRow("placed first, the rest after") << "See {{eq:e2}}" << QStringList{"text:See", "e-e2", "e-e1", "f-f1"};
        // A repeated placeholder places its equation each time. Appending looks only at what has
        // not been placed at all, so e1 does not come a third time.
        QTest::newRow("named twice, appended never") << "{{eq:e1}} and {{eq:e1}}"
                                                     << QStringList{"e-e1", "text:and", "e-e1", "e-e2", "f-f1"};
        QTest::newRow("no placeholders") << "  plain  " << QStringList{"text:plain", "e-e1", "e-e2", "f-f1"};
    }
    void narrativeParts()
    {
        QFETCH(QString, narrative);
        QFETCH(QStringList, parts);
        NativeClassViewSection section;
        section.equations = {{"e1", "", "a", "A", 1}, {"e2", "", "b", "A", 2}};
        section.figures = {{"f1", "", "", "A", 3}};
        section.parts = NativeClassViewSection::splitNarrative(narrative, section.equations, section.figures);
        QCOMPARE(partIds(section), parts);
    }

    // Equations and figures share one set of placed ids.
    void placedIdsAreShared()
    {
        NativeClassViewSection section;
        section.equations = {{"e1", "", "a", "A", 1}, {"x", "", "b", "A", 2}};
        section.figures = {{"x", "", "", "A", 3}};
        // The figure "x" is placed by the narrative, and this also marks the equation "x" as
        // placed. That equation is left out of the appended rest, and only e1 follows.
        section.parts = NativeClassViewSection::splitNarrative("{{fig:x}}", section.equations, section.figures);
        QCOMPARE(partIds(section), (QStringList{"f-x", "e-e1"}));
    }

    void narrativeMarkdown()
    {
        // The raw string uses the delimiter J because the latex value ends in a parenthesis
        // followed by a quote, which would close a plain raw string early.
        const auto section = NativeClassViewSection::fromJSON(parse(R"J({"topic": 1,
            "narrative": "Intro {{eq:e1}} middle {{fig:f1}} end",
            "equations": [{"id": "e1", "label": "Bayes", "latex": "p(a|b)", "page": 4},
                          {"id": "e2", "latex": "x^2", "page": 5}],
            "figures": [{"id": "f1", "caption": "A plot", "page": 6}]})J"));
        QVERIFY(section);
        // An equation becomes a display formula with an italic line below it, holding the label
        // and slide, or just the slide when there is no label. The figure leaves no markdown but
        // still splits "middle" from "end", and the unplaced e2 follows last.
        QCOMPARE(section->narrativeMarkdown(),
                 QString("Intro\n\n\\[p(a|b)\\]\n\n*Bayes \u00B7 slide 4*\n\nmiddle\n\nend\n\n\\[x^2\\]\n\n*slide 5*"));
    }

    void thumbnails()
    {
        NativeClassViewSection section;
        for (int page = 1; page <= 5; ++page)
            section.pages.append({"A", page, "pdf", ""});
        section.equations = {{"e", "", "x", "A", 4}};
        section.figures = {{"f", "", "", "A", 2}};
        // The argument lists pages to leave out: A:2 holds a figure but appears in neither list.
        // Of the rest, page 4 comes first because an equation is on it, then 1 and 3 in page
        // order; three thumbnails are the limit here, so 5 goes to more.
        const auto picked = section.thumbnailPages({"A:2"});
        QCOMPARE(keys(picked.thumbs), (QStringList{"A:4", "A:1", "A:3"}));
        QCOMPARE(keys(picked.more), QStringList{"A:5"});
        // With pages 1 and 2 left and nothing excluded, the figure's page 2 goes ahead of page 1.
        // The equation still points to page 4, which is no longer listed and so is not picked.
        section.pages = section.pages.mid(0, 2);
        const auto two = section.thumbnailPages({});
        QCOMPARE(keys(two.thumbs), (QStringList{"A:2", "A:1"}));
        QVERIFY(two.more.isEmpty());
    }

    void slideNotes()
    {
        const auto notes = NativeSlideNotes::fromJSON(parse(R"({"current": true, "topics": [{"topic": 0,
            "slides": [{"document": "A", "pages": []}, {"document": "A", "pages": [7, 9]}],
            "links": [{"document": "B", "pages": [1], "label": "Intro"}],
            "segments": [{"markdown": "one"}, {"type": "piece", "piece": {"kind": "figure", "document": "A"}},
                         {"type": "text", "markdown": "three"},
                         {"type": "piece", "markdown": "no piece"},
                         {"type": "piece", "piece": {"kind": "quote", "document": "A", "page": 2,
                                                     "box": {"x": 0.6, "y": 0.25, "w": -0.5, "h": 0.125}}}]},
            {"topic": 1, "segments": "none"}]})"));
        QVERIFY(notes.current);
        const auto topic = notes.topic(0);
        QVERIFY(topic);
        // Chips join slides and links, slides first. The slide entry with an empty page list is
        // dropped, which leaves one of each.
        QCOMPARE(topic->chips.size(), 2);
        // Without a label the chip is named after its first page, 7, while its identity keeps all
        // pages so that it differs from a chip for page 7 alone.
        QCOMPARE(topic->chips.at(0).label, "Slide 7");
        QCOMPARE(topic->chips.at(0).identity(), "A:7,9");
        QCOMPARE(topic->chips.at(1).label, "Intro");
        QVERIFY(topic->segments);
        QList<qint64> positions;
        for (const auto &s : *topic->segments)
            positions.append(s.position);
        // Positions are indexes into the original list and are not renumbered. Entries 1 (a piece
        // without a page) and 3 (no piece at all) are dropped, leaving 0, 2 and 4. Entry 0 has no
        // type and is read as text.
        QCOMPARE(positions, (QList<qint64>{0, 2, 4}));
        const auto piece = std::get<NativeSlidePiece>(topic->segments->at(2).value);
        QCOMPARE(piece.label, "Slide 2");
        // A negative width is turned round: the left edge moves from 0.6 to 0.6 - 0.5 = 0.1 and
        // the width becomes 0.5, so the query describes the same area with positive sides.
        QCOMPARE(piece.boxQuery(), std::optional<QString>("0.1000,0.2500,0.5000,0.1250"));
        QVERIFY(!notes.topic(1)->segments); // not an array of objects: absent, not empty
        QVERIFY(!notes.topic(2));
    }

    void boxQuery()
    {
        const auto piece = NativeSlidePiece::fromJSON(
            parse(R"({"kind": "figure", "document": "A", "page": 1, "box": {"x": 0.1, "y": 0.25, "w": 0.5, "h": 0.125}})"));
        QCOMPARE(piece->boxQuery(), std::optional<QString>("0.1000,0.2500,0.5000,0.1250"));
        // One missing side discards the whole box. The piece itself is still read, and without a
        // box there is no query text.
        const auto noHeight = NativeSlidePiece::fromJSON(
            parse(R"({"kind": "figure", "document": "A", "page": 1, "box": {"x": 0.1, "y": 0.25, "w": 0.5}})"));
        QVERIFY(!noHeight->box);
        QVERIFY(!noHeight->boxQuery());
        // Exact ties (1/32, 3/32) go to the even digit; a negative width moves the corner.
        const auto ties = NativeSlidePiece::fromJSON(
            parse(R"({"kind": "figure", "document": "A", "page": 1, "box": {"x": 0.5, "y": 0.03125, "w": -0.09375, "h": 0.5}})"));
        // The corner is moved before rounding: 0.5 - 0.09375 = 0.40625, a tie that goes down to
        // 0.4062. Likewise 0.03125 becomes 0.0312, while 0.09375 goes up to 0.0938.
        QCOMPARE(ties->boxQuery(), std::optional<QString>("0.4062,0.0312,0.0938,0.5000"));
    }
};

QTEST_GUILESS_MAIN(TestLectureResourcesRecords)
#include "tst_lectureresourcesrecords.moc"
