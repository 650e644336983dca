// The lecture materials views shown offscreen through the screen harness: the material reader
// (loading, error, shown with a real PDF, turned to a requested page, a failed save in its top
// bar) and the side panel's materials tab for the owner, for someone else and while a file
// uploads, with its document cards. Each state goes to <build>/screenshots/classes-<state>.png.
#include "Gate.h"

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "backend/NativeCaptureError.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLecturePanelTab.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "classes/MacMaterialReaderModel.h"
#include "design/NotificationCenter.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Draws a PDF in memory with one numbered slide per page. At 72 dpi one painter unit is one point,
// and A5 in landscape is 595 points wide, which is where the width of the band comes from.
QByteArray makeDeck(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    for (int i = 1; i <= pages; ++i) {
        // The painter already starts on the first page, so a new page is asked for only from the
        // second slide on. makeDeck(4) calls newPage() three times, and the deck has no blank
        // page.
        if (i > 1)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, 595, 40), QColor(0xd9, 0xf0, 0x8c));
        painter.drawText(QPointF(40, 110), u"Sampling, slide "_s + QString::number(i));
        painter.drawText(QPointF(40, 160), u"The mean and the median"_s);
    }
    // Ending the painter makes the writer finish the document. Without it the bytes would be
    // returned before the closing part of the PDF is written.
    painter.end();
    return bytes;
}

// Describes one listed material without any file content behind it. visionCurrent is true for each
// one, so the tests' documents differ only in the values passed here.
NativeLectureDocument material(const QString &id, const QString &name, const QString &format, qint64 pages,
                               qint64 bytes)
{
    NativeLectureDocument d;
    d.id = id;
    d.name = name;
    d.format = format;
    d.pageCount = pages;
    d.bytes = bytes;
    d.visionCurrent = true;
    return d;
}

} // namespace

// Each test sets the plain members below, builds a model around fake services that read them
// through `this`, loads a QML screen on it and polls until the expected item shows. One object
// serves all test functions, so init() has to put the members back.
class TestLectureMaterialsScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"classes"_s};
    TestGate gate;
    // When true, the reader's fetch stops at `gate`, which keeps the loading state on screen until
    // the test opens it.
    bool hold = false;
    // Text of the server error the reader's fetch throws. Empty means the fetch succeeds.
    QString failure;
    // Path the fake save dialog answers with. It is read when the dialog is asked for, so a test
    // may set it after the screen is loaded.
    QString destination;

    // Live until the screen showing them has closed.
    std::unique_ptr<MacMaterialReaderModel> shownReader;
    FakeAccount account;
    TestGate uploadGate;
    // Members are destroyed in reverse order, so the panel goes before the slides and resources it
    // holds raw pointers to, and those go before the account. Keep this order when adding members.
    std::unique_ptr<LectureResourcesModel> resources;
    std::unique_ptr<MacLectureMaterials> slides;
    std::unique_ptr<MacLectureMaterialsPanelModel> panel;

    // The materials tab of a lecture owned by `owner`, its materials listed and loaded.
    bool showPanel(const QString &owner, const QList<NativeLectureDocument> &documents)
    {
        // The signed-in user is "u1", so an `owner` of "u1" shows the user's own lecture and
        // another id shows someone else's.
        account.signIn(u"u1"_s, u"token-1"_s);
        NativeLectureResources listed;
        listed.revision = 2;
        listed.documents = documents;
        listed.slideNotes = NativeSlideNotes{true, {}};
        LectureResourcesModel::Services services;
        // The list is captured by value because the services are still called after this function
        // has returned and its locals are gone.
        services.list = [listed](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources(listed);
        };
        // The upload stays pending until a test opens uploadGate. It then answers with the same
        // list as before, so the number of documents does not grow.
        services.upload = [this, listed](QString, QString, QString, QByteArray, QString) -> QCoro::Task<QPair<NativeLectureResources, QString>> {
            co_await uploadGate.wait();
            co_return QPair<NativeLectureResources, QString>(listed, QString());
        };
        // Delays asked for through this service end at once, so the tests do not sit through them.
        services.wait = [](qint64) -> QCoro::Task<> { co_return; };
        NativeSessionRecord record;
        record.id = u"lec-1"_s;
        record.ownerUserId = owner;
        resources = std::make_unique<LectureResourcesModel>(record.id, owner, &account, services);
        slides = std::make_unique<MacLectureMaterials>(NotificationCenter::shared(), &account);
        MacLectureMaterialsPanelModel::Deps deps;
        deps.account = &account;
        deps.resources = resources.get();
        deps.slides = slides.get();
        deps.notices = &NotificationCenter::shared();
        panel = std::make_unique<MacLectureMaterialsPanelModel>(deps, record);
        if (!screens.load(u"Tovrin.Classes"_s, u"MacLectureSidePanel"_s,
                          {{u"sessionId"_s, record.id},
                           {u"tab"_s, int(MacLecturePanelTab::Materials)},
                           {u"materials"_s, QVariant::fromValue(panel.get())}},
                          {420, 720}))
            return false;
        // The result is returned instead of checked here, because QVERIFY only leaves the function
        // it stands in. Callers wrap showPanel() in QVERIFY so that the test itself stops.
        return QTest::qWaitFor([this] { return resources->loaded(); }, hangGuardMs);
    }

    // Builds a new reader on fake services and keeps it in shownReader, which replaces the one
    // before. The returned pointer is not owned by the caller and lasts until cleanup().
    MacMaterialReaderModel *reader()
    {
        MacMaterialReaderModel::Deps deps;
        // Waits first and looks at `failure` afterwards, so a held fetch still sees a text set in
        // the meantime. Whichever material is asked for, the answer is the same four-page PDF.
        deps.fetch = [this](QString, bool) -> QCoro::Task<QByteArray> {
            if (hold)
                co_await gate.wait();
            if (!failure.isEmpty())
                throw NativeCaptureError::server(failure);
            co_return makeDeck(4);
        };
        // A copy: returning the member itself would move it out.
        deps.chooseDestination = [this](QString, QString) -> QCoro::Task<QString> { co_return QString(destination); };
        shownReader = std::make_unique<MacMaterialReaderModel>(deps);
        return shownReader.get();
    }

    // Needs a loaded reader screen, since the item found is used without a null check.
    QString counter() const
    {
        return screens.find(u"lecture-reader-counter"_s)->property("text").toString();
    }

private slots:
    void init()
    {
        hold = false;
        // sidePanelUploading() leaves this gate open. It must be closed again or a later upload
        // would run straight through.
        uploadGate.isOpen = false;
        failure.clear();
        destination.clear();
    }
    void cleanup()
    {
        // The screen closes first because its QML holds raw pointers to the models. The result is
        // kept and checked last: a failing QVERIFY2 returns at once and would leave the models
        // alive for the next test.
        const bool quiet = screens.reset();
        shownReader.reset();
        panel.reset();
        slides.reset();
        resources.reset();
        QVERIFY2(quiet, "warnings while showing the screen (listed above)");
    }

    void readerLoadingAndError_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loading pptx") << u"pptx"_s << false << u"lecture-reader-loading"_s;
        QTest::newRow("error") << u"pdf"_s << true << u"lecture-reader-failed"_s;
    }

    // Runs one body for both states: a row either holds the fetch or makes it fail, never both.
    void readerLoadingAndError()
    {
        QFETCH(QString, format);
        QFETCH(bool, fails);
        QFETCH(QString, shown);
        // Both flags are set before open(), so a fetch it starts already meets them.
        hold = !fails;
        failure = fails ? u"The file could not be opened."_s : QString();
        MacMaterialReaderModel *model = reader();
        // No PDF has arrived when the counter is read, so the 24 in "1 of 24" can only come from
        // the page count given here. The format decides between "Slide" and "Page".
        model->open(u"d1"_s, u"Week 3 – Sampling and the central limit theorem."_s + format, format, 24);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacMaterialReader"_s,
                             {{u"reader"_s, QVariant::fromValue(model)}}, {420, 560}));
        QTRY_VERIFY(screens.isShown(shown));
        QVERIFY(!screens.isShown(u"lecture-reader-document"_s));
        QCOMPARE(counter(), format == u"pptx"_s ? u"Slide 1 of 24"_s : u"Page 1 of 24"_s);
        QVERIFY(!screens.find(u"lecture-reader-next"_s)->isEnabled());
        QVERIFY(screens.screenshot(u"reader-"_s + (fails ? u"error"_s : u"loading"_s)));
        // Letting the held fetch finish also checks the way from loading to shown. The delivered
        // bytes are a PDF even though the material's format is pptx.
        if (!fails) {
            gate.open();
            QTRY_VERIFY(screens.isShown(u"lecture-reader-document"_s));
        }
    }

    void readerShownTurnsAndZooms()
    {
        MacMaterialReaderModel *model = reader();
        model->open(u"d1"_s, u"Sampling.pdf"_s, u"pdf"_s, 4);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacMaterialReader"_s,
                             {{u"reader"_s, QVariant::fromValue(model)}}, {420, 560}));
        // The page item is looked up only after the PDF view has attached to the controller,
        // because `page` is used directly further down.
        QTRY_VERIFY(model->controller()->viewAttached());
        QTRY_VERIFY(screens.find(u"pdfPage"_s));
        QCOMPARE(counter(), u"Page 1 of 4"_s);
        // The page fills the view's width.
        QQuickItem *page = screens.find(u"pdfPage"_s);
        // The window is 420 wide, so a width above 360 leaves room for margins but rules out a
        // page drawn at a smaller, unfitted size.
        QTRY_VERIFY(page->width() > 360 && page->width() <= 420);
        QVERIFY(screens.screenshot(u"reader-shown"_s));

        // A slide request turns the document view to its page.
        model->request(u"r1"_s, u"d1"_s, 3);
        QTRY_COMPARE(counter(), u"Page 3 of 4"_s);
        QVERIFY(screens.find(u"lecture-reader-previous"_s)->isEnabled());
        QVERIFY(screens.click(screens.find(u"lecture-reader-next"_s)));
        QTRY_COMPARE(counter(), u"Page 4 of 4"_s);
        QVERIFY(!screens.find(u"lecture-reader-next"_s)->isEnabled());

        // Measured just before zooming, so that "Fit" can be compared with this exact width. The
        // page is looked up anew after each click, so the check does not rely on `page` still
        // being the item shown.
        const qreal fitted = page->width();
        QVERIFY(screens.click(screens.find(u"lecture-reader-zoom-in"_s)));
        QTRY_VERIFY(screens.find(u"pdfPage"_s)->width() > fitted * 1.1);
        QVERIFY(screens.click(screens.find(u"lecture-reader-fit"_s)));
        QTRY_COMPARE(screens.find(u"pdfPage"_s)->width(), fitted);
    }

    void readerSaveFailureInTopBar()
    {
        MacMaterialReaderModel *model = reader();
        model->open(u"d1"_s, u"Sampling.pdf"_s, u"pdf"_s, 4);
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacMaterialReader"_s,
                             {{u"reader"_s, QVariant::fromValue(model)}}, {420, 560}));
        QTRY_VERIFY(model->controller()->viewAttached());
        QTemporaryDir dir;
        // None of these parent folders exist, so writing the file fails while the document itself
        // is loaded and stays on screen.
        destination = dir.filePath(u"no/such/folder/Sampling.pdf"_s);
        QVERIFY(screens.click(screens.find(u"lecture-reader-download"_s)));
        QTRY_VERIFY(screens.isShown(u"lecture-reader-bar-error"_s));
        QVERIFY(screens.isShown(u"lecture-reader-document"_s));
        QVERIFY(screens.screenshot(u"reader-save-failed"_s));
    }

    void sidePanelOwner()
    {
        QVERIFY(showPanel(u"u1"_s,
                          {material(u"d1"_s, u"Week 3 – Sampling and the central limit theorem.pdf"_s, u"pdf"_s, 12,
                                    2'516'582),
                           material(u"d2"_s, u"Lecture slides.pptx"_s, u"pptx"_s, 24, 845'000)}));
        QVERIFY(screens.isShown(u"lecture-materials-drop-zone"_s));
        QCOMPARE(screens.findAll(u"lectureMaterialCard"_s).size(), 2);
        QCOMPARE(screens.findAll(u"lecture-material-remove"_s).size(), 2);
        QVERIFY(screens.find(u"lecture-material-remove"_s)->isVisible());
        QVERIFY(screens.screenshot(u"sidepanel-owner"_s));

        // A card's "Read" opens the material in place of the library.
        QVERIFY(screens.click(screens.find(u"lecture-material-read"_s)));
        QTRY_VERIFY(screens.isShown(u"lectureMaterialReader"_s));
        QVERIFY(!screens.isShown(u"lectureMaterialsLibrary"_s));
        QVERIFY(screens.click(screens.find(u"lecture-reader-back"_s)));
        QTRY_VERIFY(screens.isShown(u"lectureMaterialsLibrary"_s));
    }

    void sidePanelOthersAndEmpty_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("withMaterial");
        QTest::addColumn<QString>("state");
        QTest::newRow("someone else's lecture") << u"u2"_s << true << u"sidepanel-not-owner"_s;
        QTest::newRow("no materials yet") << u"u1"_s << false << u"sidepanel-empty"_s;
    }

    void sidePanelOthersAndEmpty()
    {
        QFETCH(QString, owner);
        QFETCH(bool, withMaterial);
        QFETCH(QString, state);
        QList<NativeLectureDocument> documents;
        if (withMaterial)
            documents << material(u"d1"_s, u"Week 3.pdf"_s, u"pdf"_s, 12, 2'516'582);
        QVERIFY(showPanel(owner, documents));
        // Mirrors the sign-in in showPanel(): only the lecture's owner gets the drop zone and the
        // "Remove" buttons, while reading is open to others too.
        const bool manages = owner == u"u1"_s;
        QCOMPARE(screens.isShown(u"lecture-materials-drop-zone"_s), manages);
        if (withMaterial) {
            QVERIFY(screens.isShown(u"lecture-material-read"_s));
            QVERIFY(!screens.isShown(u"lecture-material-remove"_s));
        }
        QVERIFY(screens.screenshot(state));
    }

    // Drops a real file on the panel and looks at the screen while the fake upload is stopped at
    // uploadGate, so the state cannot pass before it is checked.
    void sidePanelUploading()
    {
        QVERIFY(showPanel(u"u1"_s, {material(u"d1"_s, u"Week 3.pdf"_s, u"pdf"_s, 12, 2'516'582)}));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Week 4.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makeDeck(2));
        // Closing writes out what is still buffered, so the dropped file is complete when the
        // panel reads it. `dir` deletes it at the end of the test.
        file.close();
        QVERIFY(panel->drop({QUrl::fromLocalFile(path)}));
        QTRY_VERIFY(resources->uploadingFiles());
        QTRY_VERIFY(screens.isShown(u"lecture-materials-progress"_s));
        QCOMPARE(panel->statusText(), u"Saving Week 4.pdf…"_s);
        // While the upload runs the add zone is inactive and "Remove" is dimmed.
        QVERIFY(!screens.find(u"lecture-materials-drop-zone"_s)->isEnabled());
        QVERIFY(!screens.find(u"lecture-material-remove"_s)->isEnabled());
        QVERIFY(screens.screenshot(u"sidepanel-uploading"_s));
        // The upload has to finish inside the test, because cleanup() destroys the model it
        // belongs to.
        uploadGate.open();
        QTRY_VERIFY(!resources->uploadingFiles());
    }
};

QTEST_MAIN(TestLectureMaterialsScreens)
#include "tst_lecturematerialsscreens.moc"
