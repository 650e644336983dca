// The materials tab's rules over a lecture's real materials model with scripted backend calls:
// who manages, the status line, the cards' texts, slide requests taken now or after the load,
// the file-picker offer, the add zone's drop, and the remove confirmation.
#include "Gate.h"
#include "FakeAccount.h"
#include "backend/NativeCaptureError.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "design/NotificationCenter.h"
#include "services/FilePicker.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every document made here has visionCurrent set, so no test in this class covers one without it.
NativeLectureDocument doc(const QString &id, const QString &name, const QString &format, qint64 pages, qint64 bytes)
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

// Each test fills the scripted fields, builds a panel with panel(), then drives it through start()
// and the notification or slide calls. The fakes read the fields when they are called, so a test
// can change an answer after the panel exists. init() resets the shared state before each test
// function and each data row.
class TestLectureMaterialsPanel : public QObject
{
    Q_OBJECT

    FakeAccount account;
    TestGate gate;
    // Read when a list call begins: it must be set before start(), and clearing it does not free a
    // call already waiting on the gate.
    bool holdList = false;
    // Checked after the gate, so a text set while a list call is held still makes that call fail.
    QString listFailure;
    // The answer to both list and remove. The fakes never edit it, so a test that expects a
    // changed list must change it itself.
    NativeLectureResources listed;
    QStringList removed;
    QList<QStringList> uploaded;
    // Counts only waits of exactly 150 ms, the pause before the file picker opens.
    int pickerWaits = 0;

    std::unique_ptr<LectureResourcesModel> resources;
    std::unique_ptr<MacLectureMaterials> slides;

    // The default owner is the user init() signs in, so lecture() gives a managed lecture and
    // lecture("u2") someone else's.
    NativeSessionRecord lecture(const QString &owner = u"u1"_s)
    {
        NativeSessionRecord r;
        r.id = u"lec-1"_s;
        r.title = u"Statistics"_s;
        r.ownerUserId = owner;
        return r;
    }

    // Builds a panel over a real LectureResourcesModel and MacLectureMaterials. The panel gets
    // plain pointers, while the fixture owns both objects. A second call in the same test replaces
    // them, so `resources` and `slides` then mean those of the newest panel.
    std::unique_ptr<MacLectureMaterialsPanelModel> panel(const NativeSessionRecord &record)
    {
        LectureResourcesModel::Services services;
        services.list = [this](QString, QString) -> QCoro::Task<NativeLectureResources> {
            if (holdList)
                co_await gate.wait();
            if (!listFailure.isEmpty())
                throw NativeCaptureError::server(listFailure);
            // Hands out a copy, so `listed` keeps its contents for the next call.
            co_return NativeLectureResources(listed);
        };
        services.remove = [this](QString, QString, QString id) -> QCoro::Task<NativeLectureResources> {
            removed << id;
            co_return NativeLectureResources(listed);
        };
        // Returns at once, so waits inside the resources model cost the test no real time.
        services.wait = [](qint64) -> QCoro::Task<> { co_return; };
        resources = std::make_unique<LectureResourcesModel>(record.id, record.ownerUserId, &account, services);
        slides = std::make_unique<MacLectureMaterials>(NotificationCenter::shared(), &account);
        MacLectureMaterialsPanelModel::Deps deps;
        deps.account = &account;
        deps.resources = resources.get();
        deps.slides = slides.get();
        deps.notices = &NotificationCenter::shared();
        deps.wait = [this](qint64 ms) -> QCoro::Task<> {
            // Other lengths pass uncounted, which lets pickerOffer() check for exactly one pause
            // whatever else the panel waits for.
            if (ms == 150)
                ++pickerWaits;
            co_return;
        };
        return std::make_unique<MacLectureMaterialsPanelModel>(deps, record);
    }

private slots:
    void init()
    {
        // The picker's answer: nothing picked (no dialog opens in a test).
        FilePicker::setFake([](const FileChooserRequest &) { return QList<QUrl>{}; });
        // The recorded calls are static and outlive a test; without this, calls left by an earlier
        // one would spoil the count of 1 in pickerOffer().
        FilePicker::clearCalls();
        account.signIn(u"u1"_s, u"token-1"_s);
        holdList = false;
        // A gate left open by an earlier test would let a held list call straight through.
        gate.isOpen = false;
        listFailure.clear();
        listed = {};
        listed.revision = 3;
        // Already woven into the notes: loading starts no preparation.
        listed.slideNotes = NativeSlideNotes{true, {}};
        removed.clear();
        pickerWaits = 0;
    }
    // Runs after the test function has returned, when the panels local to it are already gone.
    void cleanup()
    {
        slides.reset();
        resources.reset();
    }

    // A known owner decides alone: it must be the signed-in u1. Without an owner, the lecture
    // counts as one's own unless it is shared with me or carries a share status.
    void manager_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("sharedWithMe");
        QTest::addColumn<QString>("shareStatus");
        QTest::addColumn<bool>("manages");
        QTest::newRow("owner") << u"u1"_s << false << QString() << true;
        QTest::newRow("someone else's") << u"u2"_s << false << QString() << false;
        QTest::newRow("no owner, not shared") << QString() << false << QString() << true;
        QTest::newRow("no owner, shared with me") << QString() << true << QString() << false;
        QTest::newRow("no owner, being shared") << QString() << false << u"pending"_s << false;
    }

    void manager()
    {
        QFETCH(QString, owner);
        QFETCH(bool, sharedWithMe);
        QFETCH(QString, shareStatus);
        QFETCH(bool, manages);
        NativeSessionRecord record = lecture(owner);
        record.sharedWithMe = sharedWithMe;
        record.shareStatus = shareStatus;
        // The panel is never started: the answer comes from the record and the account, without a
        // loaded list.
        auto model = panel(record);
        QCOMPARE(model->canManage(), manages);
    }

    void statusLine()
    {
        listed.documents = {doc(u"d1"_s, u"Week 3.pdf"_s, u"pdf"_s, 12, 2'516'582)};
        holdList = true;
        auto model = panel(lecture());
        QCOMPARE(model->statusKind(), MacLectureMaterialsPanelModel::StatusKind::NoStatus);
        model->start();
        // While the first load runs: the progress line, and no materials yet.
        QCOMPARE(model->statusKind(), MacLectureMaterialsPanelModel::StatusKind::Progress);
        QCOMPARE(model->statusText(), u"Loading materials…"_s);
        QVERIFY(!model->hasDocuments());
        gate.open();
        QTRY_VERIFY(!resources->loading());
        QCOMPARE(model->statusKind(), MacLectureMaterialsPanelModel::StatusKind::NoStatus);
        QVERIFY(model->hasDocuments());

        // A failed first load offers "Retry loading", for everyone.
        listFailure = u"The materials could not be loaded."_s;
        // holdList is still true here, but the gate was opened above, so this panel's list call
        // goes on to the failure.
        auto other = panel(lecture(u"u2"_s));
        other->start();
        QTRY_COMPARE(other->statusKind(), MacLectureMaterialsPanelModel::StatusKind::Failure);
        QCOMPARE(other->statusText(), u"The materials could not be loaded."_s);
        QCOMPARE(other->retryTitle(), u"Retry loading"_s);
    }

    void cards_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("read");
        // 2,516,582 / 1,048,576 is just under 2.4, shown as "2.4 MB". The qint64 casts are needed
        // because a row's values must have exactly the column's type; a plain int would abort the
        // test.
        QTest::newRow("pdf") << u"pdf"_s << qint64(12) << qint64(2'516'582) << u"doc.text"_s << u"12 pages · 2.4 MB"_s
                             << u"Read PDF ↗"_s;
        // 80 * 1024 bytes are exactly 80 KB. The unit word follows the format and not the count,
        // hence "1 slides".
        QTest::newRow("deck of one") << u"pptx"_s << qint64(1) << qint64(80 * 1024) << u"rectangle.on.rectangle"_s
                                     << u"1 slides · 80 KB"_s << u"Read slides ↗"_s;
        // The format is matched by case: only lowercase "pptx" gets the deck's icon and words. A
        // size under 1 KB, here 100 bytes, shows as 1 KB and not 0.
        QTest::newRow("PPTX in capitals") << u"PPTX"_s << qint64(0) << qint64(100) << u"doc.text"_s
                                          << u"0 pages · 1 KB"_s << u"Read PDF ↗"_s;
    }

    void cards()
    {
        QFETCH(QString, format);
        QFETCH(qint64, pages);
        QFETCH(qint64, bytes);
        QFETCH(QString, icon);
        QFETCH(QString, meta);
        QFETCH(QString, read);
        const auto card = MacLectureMaterialsPanelModel::cardFor(doc(u"d1"_s, u"Week 3"_s, format, pages, bytes));
        QCOMPARE(card.icon, icon);
        QCOMPARE(card.meta, meta);
        QCOMPARE(card.readTitle, read);
        QCOMPARE(card.readHelp, u"Read Week 3"_s);
    }

    void slideRequests()
    {
        listed.documents = {doc(u"d1"_s, u"Week 3.pdf"_s, u"pdf"_s, 12, 1000)};
        holdList = true;
        auto model = panel(lecture());
        // A request for a material not loaded yet waits, and opens once the list has arrived.
        slides->openSlide(u"lec-1"_s, u"d1"_s, 5);
        model->start();
        QVERIFY(!model->isReading());
        // Still pending: the panel takes a request out of `slides` only once it can open the
        // material.
        QVERIFY(slides->hasSlide(u"lec-1"_s));
        gate.open();
        QTRY_VERIFY(model->isReading());
        QCOMPARE(model->readingId(), u"d1"_s);
        QCOMPARE(model->readingName(), u"Week 3.pdf"_s);
        QCOMPARE(model->requestPage(), 5);
        QVERIFY(!slides->hasSlide(u"lec-1"_s));

        // A panel on screen takes the next one at once; the same page again is a new request.
        const QString first = model->requestId();
        // Closes the reader, so that isReading() below can only come from the second request.
        model->back();
        slides->openSlide(u"lec-1"_s, u"d1"_s, 5);
        QVERIFY(model->isReading());
        // Page and material are equal, so the id alone tells the requests apart. The reader model
        // ignores a request whose id it has already handled.
        QVERIFY(model->requestId() != first);

        // Another lecture's request, or one for a material the lecture lacks, stays pending.
        slides->openSlide(u"lec-2"_s, u"d1"_s, 2);
        QVERIFY(slides->hasSlide(u"lec-2"_s));
        slides->openSlide(u"lec-1"_s, u"gone"_s, 2);
        QVERIFY(slides->hasSlide(u"lec-1"_s));
        // The refused request asked for page 2; the open reader keeps page 5.
        QCOMPARE(model->requestPage(), 5);
    }

    void pickerOffer()
    {
        auto model = panel(lecture());
        QSignalSpy picks(model.get(), &MacLectureMaterialsPanelModel::pickFilesRequested);
        model->start();
        // Whether the lecture has no materials is known only after the load; init() left the list
        // empty.
        QTRY_VERIFY(resources->loaded());

        // A manager's lecture without materials: the picker opens after a short pause.
        emit NotificationCenter::shared().showLectureMaterials(u"lec-1"_s);
        QTRY_COMPARE(picks.size(), 1);
        QCOMPARE(FilePicker::calls().size(), 1);
        QCOMPARE(pickerWaits, 1);
        // Not for another lecture, and not while a slide request waits for this one.
        emit NotificationCenter::shared().showLectureMaterials(u"lec-2"_s);
        slides->openSlide(u"lec-1"_s, u"d9"_s, 1);
        QCOMPARE(picks.size(), 1);

        // Nor for someone who does not manage the lecture.
        auto other = panel(lecture(u"u2"_s));
        QSignalSpy otherPicks(other.get(), &MacLectureMaterialsPanelModel::pickFilesRequested);
        other->start();
        // `resources` is now the second panel's model, so this waits for that panel's own load.
        QTRY_VERIFY(resources->loaded());
        emit NotificationCenter::shared().showLectureMaterials(u"lec-1"_s);
        QCOMPARE(otherPicks.size(), 0);
    }

    void drops_data()
    {
        QTest::addColumn<QList<QUrl>>("dropped");
        QTest::addColumn<QList<QUrl>>("kept");
        const QUrl pdf = QUrl::fromLocalFile(u"/home/me/Week 3.PDF"_s);
        const QUrl deck = QUrl::fromLocalFile(u"/home/me/deck.pptx"_s);
        const QUrl png = QUrl::fromLocalFile(u"/home/me/photo.png"_s);
        QTest::newRow("capitals") << QList<QUrl>{pdf} << QList<QUrl>{pdf};
        QTest::newRow("only a docx") << QList<QUrl>{QUrl::fromLocalFile(u"/home/me/notes.docx"_s)} << QList<QUrl>{};
        QTest::newRow("pdf and png") << QList<QUrl>{pdf, png, deck} << QList<QUrl>{pdf, deck};
        // The path ends in .pdf, yet only local files are accepted.
        QTest::newRow("web address") << QList<QUrl>{QUrl(u"https://example.com/slides.pdf"_s)} << QList<QUrl>{};
    }

    void drops()
    {
        QFETCH(QList<QUrl>, dropped);
        QFETCH(QList<QUrl>, kept);
        // Compares whole lists, so the accepted files must also keep their dropped order.
        QCOMPARE(MacLectureMaterialsPanelModel::acceptedFiles(dropped), kept);
        auto model = panel(lecture());
        // drop() is tried only where nothing is acceptable; panel() scripts no upload call.
        if (kept.isEmpty())
            QVERIFY(!model->drop(dropped));
    }

    void removeConfirmation()
    {
        listed.documents = {doc(u"d1"_s, u"Week 3.pdf"_s, u"pdf"_s, 12, 1000)};
        auto model = panel(lecture());
        model->start();
        QTRY_VERIFY(model->hasDocuments());

        model->askRemove(u"d1"_s);
        QVERIFY(model->confirmingRemove());
        QCOMPARE(model->removeTitle(), u"Remove Week 3.pdf"_s);
        // "Keep" (or closing the dialog any way) leaves the material.
        model->dismissRemove();
        QVERIFY(!model->confirmingRemove());
        QVERIFY(removed.isEmpty());

        model->askRemove(u"d1"_s);
        // Emptied before confirming, because the remove call answers with this list and the panel
        // then shows it.
        listed.documents.clear();
        model->confirmRemove();
        QVERIFY(!model->confirmingRemove());
        // One id although removal was asked for twice: the dismissed question sent nothing.
        QTRY_COMPARE(removed, QStringList{u"d1"_s});
        QTRY_VERIFY(!model->hasDocuments());

        // Someone who does not manage the lecture cannot ask.
        listed.documents = {doc(u"d1"_s, u"Week 3.pdf"_s, u"pdf"_s, 12, 1000)};
        auto other = panel(lecture(u"u2"_s));
        other->start();
        // With the material loaded, the refusal below can only come from not managing the lecture.
        QTRY_VERIFY(other->hasDocuments());
        other->askRemove(u"d1"_s);
        QVERIFY(!other->confirmingRemove());
    }

    // The rows fit width / 430 held between 0.88 and 1: 300 / 430 is about 0.70 and rises to 0.88,
    // 400 / 430 is about 0.93 and stays, 520 / 430 is about 1.21 and drops to 1.
    void scale_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("narrow") << 300.0 << 0.88;
        QTest::newRow("middle") << 400.0 << 400.0 / 430.0;
        QTest::newRow("wide") << 520.0 << 1.0;
    }

    void scale()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, scale);
        // QCOMPARE compares floating-point values with a small tolerance, so rounding in the
        // division does not matter.
        QCOMPARE(MacLectureMaterialsPanelModel::scaleFor(width), scale);
    }
};

QTEST_MAIN(TestLectureMaterialsPanel)
#include "tst_lecturematerialspanel.moc"
