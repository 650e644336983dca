// The study notes tab shown offscreen: a structured lecture with its class view (topic cards,
// the in-class block open with thumbnails, the pages left out), the same lecture woven with its
// slides (chips and slide cards), a search, and the notes written so far. Each state goes to
// <build>/screenshots/classes-notes-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "classes/LectureNotesModel.h"
#include "classes/LecturePageImage.h"
#include "classes/LectureResourcesModel.h"
#include "design/LectureSlideLink.h"
#include "design/NotificationCenter.h"

#include <QJsonArray>
#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the study notes tab by feeding it hand-built lecture data and looking at the items the
// QML scene then shows. The free functions build the material, the deck, a class view and woven
// slide notes; each test puts what it needs into `listed`, then calls show(), which loads the
// materials through stubbed services, builds the notes model on them and opens the scene. So
// `listed` has to be filled before show(). Qt Test runs cleanup() after each test, which takes
// screen and models down again.
const QByteArray scene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Classes
Rectangle {
    id: host
    property LectureNotesModel notes
    color: TovrinColor.background
    Flickable {
        objectName: "scroller"
        anchors.fill: parent
        contentHeight: tab.implicitHeight + 40
        LectureNotesTab {
            id: tab
            x: 24
            y: 20
            width: host.width - 48
            notes: host.notes
            materialsBar: Component {
                MacLectureMaterialsBar {
                    resources: null
                    canManage: false
                    loadKey: ""
                }
            }
        }
    }
}
)";

// An empty `kind` or `examples` leaves its key out of the row altogether, so ordinary sections
// carry neither key.
QJsonObject section(const QString &title, const QString &explanation, int part, const QString &kind = {},
                    const QJsonArray &examples = {})
{
    QJsonObject row{{u"title"_s, title},
                    {u"explanation"_s, explanation},
                    {u"part"_s, part},
                    {u"evidence"_s, u"So the mean is just the balance point of the data."_s}};
    if (!kind.isEmpty())
        row.insert(u"kind"_s, kind);
    if (!examples.isEmpty())
        row.insert(u"examples"_s, examples);
    return row;
}

// A section's `part` is an index into `parts`: 0 is "Describing data", 1 is "Spread". The order of
// the sections matters, because the class view, the slide notes and the object names in the tests
// refer to them by position. The second question has no answer or evidence, yet the tests count it
// like the first.
NativeLectureMaterial lectureMaterial()
{
    return NativeLectureMaterial{QJsonObject{
        {u"parts"_s, QJsonArray{u"Describing data"_s, u"Spread"_s}},
        {u"sections"_s,
         QJsonArray{section(u"Course logistics"_s, u"Problem sets are due on **Mondays** at noon."_s, 0,
                            u"logistics"_s),
                    section(u"Mean and median"_s,
                            u"The **mean** adds every value and divides by the count; the *median* is the middle "
                            u"value once the data are sorted."_s,
                            0, {}, QJsonArray{u"For 1, 2, 9 the mean is 4 and the median is 2."_s}),
                    section(u"Skewed data"_s, u"A long tail pulls the mean towards it."_s, 0),
                    section(u"Variance"_s, u"The average squared distance from the mean."_s, 1),
                    section(u"Reading for next week"_s, u"Chapter 3."_s, 1, u"afterClass"_s)}},
        {u"professorQuestions"_s,
         QJsonArray{QJsonObject{{u"question"_s, u"Why does the median resist outliers?"_s},
                                {u"answer"_s, u"It depends only on the middle of the sorted values."_s},
                                {u"evidence"_s, u"the median only cares about the middle"_s}},
                    QJsonObject{{u"question"_s, u"Is variance ever negative?"_s}}}}}};
}

NativeLectureDocument deck()
{
    NativeLectureDocument d;
    d.id = u"deck"_s;
    d.name = u"Week 3 deck"_s;
    d.format = u"pptx"_s;
    d.pageCount = 12;
    // Pages 8 and 10 to 12 are not listed here. The pages the other sample data points at (2 to 7,
    // and 9) all are.
    d.imagePages = {1, 2, 3, 4, 5, 6, 7, 9};
    return d;
}

NativeClassView classView()
{
    NativeClassViewSection topic;
    topic.topic = 1; // the second section of the material: "Mean and median"
    topic.narrative = u"The professor worked through a small data set and compared both measures."_s;
    // The figure is on page 3, which is also among the pages added below.
    topic.figures = {NativeClassViewFigure{u"f1"_s, u"A skewed histogram with the mean marked"_s, {}, u"deck"_s, 3}};
    topic.conflicts = {u"The slide rounds the mean to 4.0; the professor said 4.3."_s};
    for (qint64 page : {2, 3, 4, 5, 6, 7})
        topic.pages << NativeClassViewPageRef{u"deck"_s, page, u"pptx"_s, {}};
    // Goes after narrative and figures are set, since the parts are split from those two; run
    // earlier it would work on empty input.
    topic.parts = NativeClassViewSection::splitNarrative(topic.narrative, {}, topic.figures);
    NativeSlideOnlyItem leftOut;
    leftOut.document = u"deck"_s;
    leftOut.format = u"pptx"_s;
    // Page 9 is in no topic's pages, which fits an item that appeared on the slides only.
    leftOut.page = 9;
    leftOut.title = u"Box plots"_s;
    leftOut.summary = u"How quartiles and whiskers summarise a distribution."_s;
    leftOut.figures = {u"A box plot of exam scores"_s};
    NativeClassView view;
    // Makes the stale note appear in the opened block, which the class view test looks for.
    view.stale = true;
    view.topics = {topic};
    view.slideOnly = {leftOut};
    return view;
}

NativeSlideNotes slideNotes()
{
    // Fills the fields that pieces of this deck share; page 3 gets the label "Slide 3". A figure
    // passes empty markdown and a caption, a quote passes markdown and no caption.
    auto piece = [](const QString &kind, qint64 page, const QString &markdown, const QString &caption = {}) {
        NativeSlidePiece p;
        p.kind = kind;
        p.document = u"deck"_s;
        p.page = page;
        p.label = u"Slide "_s + QString::number(page);
        p.markdown = markdown;
        p.caption = caption;
        return p;
    };
    NativeSlideNotesTopic topic;
    topic.topic = 1;
    topic.chips = {NativeSlideRef{u"deck"_s, {3, 4}, u"Slides 3\u20134"_s}};
    // Plain text alternates with slide pieces. The figure and the quote of page 3 follow each
    // other, so the three pieces come out as two slide cards, one for page 3 and one for page 4.
    topic.segments = QList<NativeSlideSegment>{
        {0, u"The **mean** adds every value and divides by the count."_s},
        {1, piece(u"figure"_s, 3, {}, u"The mean sits at the balance point"_s)},
        {2, piece(u"quote"_s, 3, u"\u201CThe mean is where the data balance.\u201D"_s)},
        {3, u"The *median* is the middle value once the data are sorted."_s},
        {4, piece(u"quote"_s, 4, u"\u201CHalf the values lie on each side.\u201D"_s)}};
    return NativeSlideNotes{true, {topic}};
}

} // namespace

class TestLectureNotesScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"classes"_s};
    FakeAccount account;
    NativeLectureResources listed;
    // Declared after the account and before the notes: members are destroyed in reverse order, so
    // the notes go before the resources they point to, and those before the account.
    std::unique_ptr<LectureResourcesModel> resources;
    std::unique_ptr<LectureNotesModel> notes;

    // The notes of the sample lecture over materials that answer `listed`; page images are
    // drawn as tinted slides with their number.
    bool show(const QString &search = {}, QSize size = {760, 2400})
    {
        account.signIn(u"u1"_s, u"token-1"_s);
        LectureResourcesModel::Services s;
        // Reads `listed` when the model asks for it, not when the service is set up.
        s.list = [this](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources(listed);
        };
        s.pageImage = [](QString, QString, QString, qint64 page, std::optional<QString>) -> QCoro::Task<QImage> {
            QImage image(640, 480, QImage::Format_RGB32);
            // The hue comes from the page number, so neighbouring pages differ in tint: page 3
            // gives 141, page 9 gives 423 % 360 = 63.
            image.fill(QColor::fromHsv(int(page * 47 % 360), 40, 245));
            QPainter painter(&image);
            painter.setPen(Qt::darkGray);
            QFont font = painter.font();
            font.setPixelSize(96);
            painter.setFont(font);
            painter.drawText(image.rect(), Qt::AlignCenter, QString::number(page));
            // Ended by hand because co_return hands the image over before the locals are
            // destroyed; the painter would still be active on it at that point.
            painter.end();
            co_return image;
        };
        s.thumbnail = [](QImage page) -> QCoro::Task<QImage> { co_return LectureResourcesModel::makeThumbnail(page); };
        // Finishes at once, so a delay requested through this service costs the test no time.
        s.wait = [](qint64) -> QCoro::Task<> { co_return; };
        resources = std::make_unique<LectureResourcesModel>(u"lec-1"_s, u"u1"_s, &account, s);
        resources->startLoad(false);
        // The wait runs the event loop until the load has settled. If the guard time runs out,
        // show() returns false and the caller's QVERIFY fails.
        if (!QTest::qWaitFor([this] { return resources->loaded() && !resources->loading(); }, hangGuardMs))
            return false;
        // Everything, the search included, is set before the scene loads, so the tab starts out in
        // the state under test.
        notes = std::make_unique<LectureNotesModel>();
        notes->setResources(resources.get());
        notes->setMaterial(lectureMaterial());
        notes->setTopicSearch(search);
        return screens.loadQml(scene, {{u"notes"_s, QVariant::fromValue(notes.get())}}, size);
    }

    // True once every item of that name is a page image that is ready. No items counts as false,
    // as all_of would accept an empty list and a wait would end before the images exist.
    bool imagesShown(const QString &name)
    {
        const auto items = screens.findAll(name);
        return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](QQuickItem *item) {
            const auto *image = qobject_cast<LecturePageImage *>(item);
            return image && image->ready();
        });
    }

private slots:
    void cleanup()
    {
        // The screen goes first, as its items are bound to the notes; the notes follow, as they
        // hold a plain pointer to the resources.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        notes.reset();
        resources.reset();
    }

    void classViewWithTheInClassBlock()
    {
        // The test object lives through all tests, so what an earlier one listed has to be
        // cleared.
        listed = {};
        listed.revision = 1;
        listed.documents = {deck()};
        listed.classView = classView();
        QVERIFY(show());
        QVERIFY(screens.isShown(u"lecture-topic-section-1"_s));
        QVERIFY(screens.isShown(u"lectureSlideOnly"_s));
        QVERIFY(screens.isShown(u"lectureAfterClass"_s));
        QCOMPARE(screens.findAll(u"lectureQuestion"_s).size(), 2);
        // The block starts closed; its header opens it with the figure, three thumbnails and
        // chips for the other pages.
        QVERIFY(!screens.isShown(u"lectureInClassThumb"_s));
        // Several headers can exist, hidden ones among them; the click needs one that is visible.
        QQuickItem *header = nullptr;
        for (QQuickItem *item : screens.findAll(u"lectureInClassHeader"_s)) {
            if (item->isVisible())
                header = item;
        }
        QVERIFY(header);
        QVERIFY(screens.click(header));
        QTRY_COMPARE(screens.findAll(u"lectureInClassThumb"_s).size(), 3);
        // Six pages belong to the topic and page 3 is already drawn as the figure, which leaves
        // five: three thumbnails and two chips.
        QCOMPARE(screens.findAll(u"lectureInClassMore"_s).size(), 2);
        const auto stale = screens.findAll(u"lectureInClassStale"_s);
        QVERIFY(std::any_of(stale.begin(), stale.end(), [](QQuickItem *item) { return item->isVisible(); }));
        // Images arrive asynchronously, so the screenshot waits for them.
        QTRY_VERIFY(imagesShown(u"lectureSlideImage"_s));
        QVERIFY(screens.screenshot(u"notes-classview"_s));

        // The notification centre is shared by the whole process; a spy made just before the click
        // counts that click's signal alone.
        QSignalSpy taps(&NotificationCenter::shared(), &NotificationCenter::lectureSlideLinkTapped);
        QVERIFY(screens.click(screens.findAll(u"lectureInClassThumb"_s).at(0)));
        QCOMPARE(taps.size(), 1);
        // The first thumbnail is page 2, the first of the topic's pages.
        QCOMPARE(taps.first().first().value<LectureSlideLink>().page, 2);
    }

    void wovenSlideCardsAndChips()
    {
        listed = {};
        listed.revision = 1;
        listed.documents = {deck()};
        listed.slideNotes = slideNotes();
        QVERIFY(show({}, {760, 1300}));
        // Without a class view there is neither an in-class block nor a list of pages left out.
        QVERIFY(!screens.isShown(u"lectureInClassHeader"_s));
        QVERIFY(!screens.isShown(u"lectureSlideOnly"_s));
        QCOMPARE(screens.findAll(u"lectureSlideCard"_s).size(), 2);
        QCOMPARE(screens.findAll(u"lectureSlideQuote"_s).size(), 2);
        QTRY_VERIFY(imagesShown(u"lectureSlideFigureImage"_s));
        QVERIFY(screens.screenshot(u"notes-woven"_s));

        QSignalSpy taps(&NotificationCenter::shared(), &NotificationCenter::lectureSlideLinkTapped);
        QVERIFY(screens.click(screens.find(u"lectureSlideChip"_s)));
        QCOMPARE(taps.size(), 1);
        // The chip covers slides 3 and 4, and its link leads to the first of them.
        QCOMPARE(taps.first().first().value<LectureSlideLink>().page, 3);
    }

    void searching()
    {
        listed = {};
        // Upper case on purpose: the sample text has "median" in lower case, so the match must
        // ignore case.
        QVERIFY(show(u"MEDIAN"_s, {760, 900}));
        QVERIFY(screens.isShown(u"lectureNotesMatches"_s));
        QVERIFY(!screens.isShown(u"lecture-expand-all"_s));
        // Hidden while searching, even though the first question contains the searched word.
        QVERIFY(!screens.isShown(u"lectureQuestion"_s));
        // Every listed card is open and cannot be closed while searching.
        QVERIFY(!screens.find(u"lecture-topic-section-1"_s)->isEnabled());
        QVERIFY(screens.screenshot(u"notes-search"_s));
        QVERIFY(screens.click(screens.find(u"lectureClearTopicSearch"_s)));
        QTRY_VERIFY(screens.isShown(u"lecture-expand-all"_s));
    }

    void notesSoFar()
    {
        listed = {};
        QVERIFY(show({}, {760, 700}));
        // Switched after the full notes are on screen, so the tab has to react to the change; the
        // search field goes away with it.
        notes->setPartial(true);
        QTRY_VERIFY(!screens.isShown(u"lecture-topic-search"_s));
        QVERIFY(!screens.isShown(u"lectureQuestion"_s));
        QVERIFY(screens.screenshot(u"notes-so-far"_s));
    }
};

QTEST_MAIN(TestLectureNotesScreens)
#include "tst_lecturenotesscreens.moc"
