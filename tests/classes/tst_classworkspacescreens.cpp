// The class page shown offscreen through the screen harness over a scripted class road: the
// first read, a class without lectures, a lecture with notes, the banner over a saved copy, the
// card of a saved lecture still to link, the exam sheet, the library sheet (candidates, no
// matches, error) and the removal confirmation. Each state goes to
// <build>/screenshots/classes-workspace-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "WaitTask.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "services/TutorStudyRouter.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The signal is declared but not emitted anywhere, so a coroutine that awaits it stays suspended.
// The load closure in page() uses this to keep a class read in progress for as long as a test
// needs it.
class Hold : public QObject
{
    Q_OBJECT
signals:
    void never();
};

namespace {

// The owner id matches the user signed in by initTestCase(). An empty title is allowed, and
// librarySheet() uses one for a session without a name.
NativeSessionRecord record(const QString &id, const QString &title)
{
    NativeSessionRecord r;
    r.id = id;
    r.title = title;
    r.ownerUserId = u"me"_s;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.createdAt = u"2026-11-20T09:00:00Z"_s;
    return r;
}

// One string serves both as the lecture's transcript and as the input of the fingerprint in
// material(), so the two agree. It must keep the phrase "this will be on the exam", which
// lectureWithNotes() expects as the source query.
const QString transcript = u"A sample is the part of a population we measure. The median is the middle value once "
                           u"sorted, and this will be on the exam."_s;

// Builds the study notes as compact JSON bytes. The fingerprint is computed, not written out, so
// an edit to the transcript carries over. The assessment quote joins two pieces with an ellipsis
// and puts speaker labels before them, which gives the source button something to strip.
QByteArray material()
{
    const QJsonObject m{
        {u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(transcript)},
        {u"sections"_s,
         QJsonArray{QJsonObject{{u"title"_s, u"Samples and populations"_s},
                                {u"explanation"_s, u"A sample is the part of a population we measure."_s}},
                    QJsonObject{{u"title"_s, u"Mean and median"_s},
                                {u"explanation"_s, u"The median is the middle value once sorted."_s}}}},
        {u"actions"_s, QJsonArray{QJsonObject{{u"id"_s, u"ps2"_s}, {u"title"_s, u"Problem set two"_s}}}},
        {u"examHints"_s,
         QJsonArray{QJsonObject{{u"title"_s, u"Know the median"_s},
                                {u"detail"_s, u"Expect a question on the median of a skewed sample."_s},
                                {u"assessmentQuote"_s,
                                 u"Speaker 1: this will be on the exam … Section 2, Speaker 3: the median"_s},
                                {u"question"_s, u"Why is the median robust to outliers?"_s},
                                {u"preparation"_s, u"Work two skewed examples."_s}}}},
        {u"stressedTopics"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"t1"_s},
                                {u"title"_s, u"Outliers and robust statistics"_s},
                                {u"point"_s, u"Repeated twice: know why the median resists outliers."_s}}}}};
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

// Without lectures the list and the exam guide keep their defaults. With them, l1 carries notes
// and a transcript while l2 has neither, so one answer covers both kinds. Passing false for
// canManage gives the page of a shared class, where the remove button is absent.
NativeClassSeriesResponse klass(bool withLectures, bool canManage = true)
{
    NativeClassSeriesResponse r;
    r.revision = 2;
    r.canEdit = true;
    r.canManage = canManage;
    if (withLectures) {
        NativeClassLecture first{record(u"l1"_s, u"Introduction to statistics"_s), false, {}};
        // Notes and transcript must be set before the list is built below, because the list takes
        // a copy of this lecture.
        first.record.studyMaterialData = material();
        first.record.transcript = transcript;
        r.lectures = {first, NativeClassLecture{record(u"l2"_s, u"Variance"_s), false, {}}};
        // The guide counts one hint from one lecture while the class holds two. The exam sheet
        // therefore reads "1 hint from 1 lecture · 1 lecture without study notes".
        r.examGuide.total = 1;
        r.examGuide.lectureCount = 1;
        r.examGuide.sections = {{u"exam"_s, u"Exam hints"_s, {{u"l1"_s, 0}}}};
    }
    return r;
}

} // namespace

// Each test builds a model with page(), brings it to a state, puts it on screen with show() and
// takes a screenshot. The account, session store and tutor router are shared by all tests, so what
// one test leaves in them reaches the next.
class TestClassWorkspaceScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"classes"_s};
    // Declared before the defaults and the session store because both take paths inside this
    // directory when they are constructed. Members are built in declaration order.
    QTemporaryDir dir;
    ManualClock clock;
    Defaults defaults{dir.filePath(u"defaults.ini"_s)};
    FakeAccount account;
    NativeSessionStore sessions{clock, defaults, dir.filePath(u"lists"_s)};
    TutorStudyRouter tutor{nullptr};
    Hold hold;
    QList<NativeSessionRecord> listed;
    // Read by the session closure at each call, so a test can switch between success and failure
    // after the services are installed.
    std::optional<QString> listError;

    // A page whose class road answers `reply` (none: the read never ends), or fails.
    // The page shown; it outlives the screen, which cleanup() closes first.
    std::unique_ptr<ClassSeriesWorkspaceModel> current;

    // The failure wins if both arguments are given. The returned pointer is not owning: it stays
    // valid until cleanup() or the next call, which replaces the model. A test should therefore
    // not call this again while a screen still shows the first model.
    ClassSeriesWorkspaceModel *page(std::optional<NativeClassSeriesResponse> reply,
                                    std::optional<QString> failure = std::nullopt)
    {
        ClassSeriesWorkspaceModel::Dependencies deps;
        deps.account = &account;
        deps.sessions = &sessions;
        deps.tutor = &tutor;
        // Reply and failure are captured by value, since the parameters of page() are gone by the
        // time the model reads.
        deps.services.load = [this, reply, failure](QString, QString, qint64,
                                                    std::optional<QJsonObject>) -> QCoro::Task<NativeClassSeriesResponse> {
            if (failure)
                throw NativeCaptureError::server(*failure);
            // Without a reply the coroutine stops here for good, so the dereference below runs
            // only when there is one.
            if (!reply)
                co_await qCoro(&hold, &Hold::never);
            co_return *reply;
        };
        // Linking always fails, which leaves a finished upload waiting and gives pendingCard() its
        // state. The co_return after the throw is never reached, but it makes the lambda a
        // coroutine, so the exception travels in the task instead of leaving the call itself.
        deps.services.attach = [](QStringList, QString, QString) -> QCoro::Task<> {
            throw NativeCaptureError::server(u"The class did not confirm the lecture."_s);
            co_return;
        };
        deps.services.completeUpload = [](QString, QString, QString, qint64) -> QCoro::Task<NativeCaptureResult> {
            NativeCaptureResult result;
            result.id = u"up1"_s;
            result.title = u"Week 3 lecture"_s;
            co_return result;
        };
        // The saved copy, for a page whose read fails.
        deps.services.cached = [failure](QString, QString) {
            return failure ? std::optional(klass(true)) : std::nullopt;
        };
        ProjectRowData row;
        row.id = u"c1"_s;
        row.title = u"Statistics 101"_s;
        row.projectType = u"class_series"_s;
        current = std::make_unique<ClassSeriesWorkspaceModel>(std::move(deps), row);
        return current.get();
    }

    bool show(ClassSeriesWorkspaceModel *model, QSize size = {860, 900})
    {
        return screens.load(u"Tovrin.Classes"_s, u"ClassSeriesWorkspace"_s,
                            {{u"model"_s, QVariant::fromValue(model)}}, size);
    }

    // A missing item gives a null string, which compares equal to an empty one. Compare against
    // non-empty text, or the check cannot tell the two apart.
    QString textOf(const QString &name)
    {
        QQuickItem *item = screens.find(name);
        return item ? item->property("text").toString() : QString();
    }

private slots:
    // Runs once before all tests. The closure holds this and reads the list and the error afresh
    // on every reload.
    void initTestCase()
    {
        account.signIn(u"me"_s, u"tok"_s);
        NativeSessionStore::Services ss;
        ss.loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            if (listError)
                throw NativeCaptureError::server(*listError);
            co_return QList<NativeSessionRecord>(listed);
        };
        sessions.setServices(ss);
    }
    // Runs after every test and every data row. The screen must close before the model goes,
    // because it was given a plain pointer to that model.
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        current.reset();
    }

    void loading()
    {
        ClassSeriesWorkspaceModel *model = page(std::nullopt);
        // The read never ends here, so waiting on load() would hang the test. The page is started
        // and then polled until it is busy.
        model->appeared();
        QTRY_VERIFY(model->activity()->busy());
        QVERIFY(show(model));
        QVERIFY(screens.isShown(u"classStatusLine"_s));
        // While the read runs, neither a count nor the empty message may show, or an unread class
        // would look like an empty one.
        QVERIFY(!screens.isShown(u"classLectureCount"_s));
        QVERIFY(!screens.isShown(u"classNoLectures"_s));
        QVERIFY(screens.screenshot(u"workspace-loading"_s));
    }

    void noLectures()
    {
        ClassSeriesWorkspaceModel *model = page(klass(false));
        waitTask(model->load());
        QVERIFY(show(model));
        QVERIFY(screens.isShown(u"classNoLectures"_s));
        QVERIFY(!screens.isShown(u"classStudyArea"_s));
        QVERIFY(screens.screenshot(u"workspace-empty"_s));
    }

    // Beside the sidebar and the side panel the page is narrow: every tab still shows whole,
    // on a second line when the first is full, and the current one in bold stays inside too.
    void narrowPageKeepsEveryTabWhole()
    {
        ClassSeriesWorkspaceModel *model = page(klass(true, false));
        waitTask(model->load());
        QVERIFY(show(model, {480, 900}));
        QQuickItem *view = screens.root();
        const QStringList titles = model->property("tabTitles").toStringList();
        // An empty list would let the loop below pass without checking anything. The last title is
        // pinned too, because the height check further down measures from that tab.
        QVERIFY(titles.size() >= 5);
        QCOMPARE(titles.last(), u"Transcript"_s);
        for (const QString &title : titles) {
            QQuickItem *tab = screens.find(u"classTab-"_s + title);
            QVERIFY2(tab, qPrintable(title));
            // The tab's box is mapped into the root's coordinates, since its own x is relative to
            // its parent. In a view 480 wide, a tab at 400 with width 90 would end at 490 and
            // fail.
            const QRectF box = tab->mapRectToItem(view, QRectF(0, 0, tab->width(), tab->height()));
            QVERIFY2(box.left() >= 0 && box.right() <= view->width(), qPrintable(title));
        }
        // The lecture pane starts below the last line of tabs.
        QQuickItem *last = screens.find(u"classTab-Transcript"_s);
        QVERIFY(screens.find(u"classLectureTitle"_s)->mapToItem(view, QPointF(0, 0)).y()
                > last->mapToItem(view, QPointF(0, last->height())).y());
        QVERIFY(screens.screenshot(u"workspace-narrow"_s));
    }

    void lectureWithNotes()
    {
        ClassSeriesWorkspaceModel *model = page(klass(true, false));
        waitTask(model->load());
        QVERIFY(show(model));
        QCOMPARE(textOf(u"classLectureTitle"_s), u"Introduction to statistics"_s);
        QCOMPARE(textOf(u"classAccessNote"_s), u"Shared class"_s);
        QVERIFY(!screens.isShown(u"removeLectureButton"_s));
        QVERIFY(screens.isShown(u"classStudyView"_s));
        QVERIFY(screens.screenshot(u"workspace-lecture"_s));

        // The exam-hints tab leads to the exam sheet.
        QVERIFY(screens.click(screens.find(u"classTab-Exam hints"_s)));
        QTRY_VERIFY(screens.isShown(u"examSheetLink"_s));
        QVERIFY(screens.screenshot(u"workspace-lecture-examhints"_s));
        QVERIFY(screens.click(screens.find(u"examSheetLink"_s)));
        QTRY_VERIFY(screens.isShown(u"classExamSheet"_s));
        QVERIFY(screens.isShown(u"examCramCard"_s));
        QCOMPARE(textOf(u"examSheetCounts"_s), u"1 hint from 1 lecture · 1 lecture without study notes"_s);
        QVERIFY(screens.screenshot(u"workspace-examsheet"_s));
        QVERIFY(screens.click(screens.find(u"examCramStart"_s)));
        // Checked first because the next line dereferences the request.
        QVERIFY(tutor.request());
        QCOMPARE(tutor.request()->start, QString());
        QVERIFY(screens.click(screens.find(u"examSourceButton"_s)));
        QTRY_COMPARE(model->focus()->tab(), u"Transcript"_s);
        // The quote "Speaker 1: this will be on the exam … Section 2, Speaker 3: the median" is
        // cut to its first piece without the label, which occurs word for word in the transcript.
        QCOMPARE(model->sourceQuery(), u"this will be on the exam"_s);
    }

    void bannerOverSavedCopy()
    {
        ClassSeriesWorkspaceModel *model = page(std::nullopt, u"The class could not be read."_s);
        waitTask(model->open());
        // The read throws, so these two lectures can only come from the cached closure.
        QCOMPARE(model->lectureCount(), 2);
        QVERIFY(show(model));
        QCOMPARE(textOf(u"classBannerText"_s), u"Showing the last saved copy. The class could not be read."_s);
        QVERIFY(screens.find(u"refreshClassButton"_s)->isEnabled());
        QVERIFY(screens.screenshot(u"workspace-banner"_s));
    }

    void pendingCard()
    {
        ClassSeriesWorkspaceModel *model = page(klass(true));
        waitTask(model->load());
        // The upload completes as up1, then attach throws, so the lecture is saved but not yet
        // linked.
        waitTask(model->upload(u"/tmp/week3.m4a"_s));
        QVERIFY(model->capture()->hasPending());
        QVERIFY(show(model));
        QVERIFY(screens.isShown(u"pendingLectureCard"_s));
        QVERIFY(screens.screenshot(u"workspace-pending"_s));
    }

    // An empty overlay column means rows are expected; otherwise it holds the text shown in their
    // place. No listed title contains "zebra", so that row ends without matches.
    void librarySheet_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("overlay");
        QTest::newRow("candidates") << QString() << QString() << QString();
        QTest::newRow("nomatches") << u"zebra"_s << QString() << u"No matches"_s;
        QTest::newRow("error") << QString() << u"Sessions could not be loaded."_s << u"Sessions could not be loaded."_s;
    }
    void librarySheet()
    {
        QFETCH(QString, query);
        QFETCH(QString, error);
        QFETCH(QString, overlay);
        // Session l1 is already a lecture of the class, so three listed sessions leave two
        // candidates. The untitled s2 must still be offered.
        listed = {record(u"s1"_s, u"Probability refresher"_s), record(u"s2"_s, QString()),
                  record(u"l1"_s, u"Already in class"_s)};
        // The store outlives each data row, so it is first filled by a successful read. Setting
        // the error only afterwards makes a later read fail.
        listError.reset();
        waitTask(sessions.reload(u"tok"_s, true));
        if (!error.isEmpty())
            listError = error;
        ClassSeriesWorkspaceModel *model = page(klass(true));
        waitTask(model->load());
        model->library()->setQuery(query);
        QVERIFY(show(model));
        model->library()->setShown(true);
        QTRY_VERIFY(screens.isShown(u"classLibrarySheet"_s));
        QTRY_VERIFY(!sessions.isLoading());
        QTRY_COMPARE(model->library()->error(), error);
        if (overlay.isEmpty()) {
            QCOMPARE(model->libraryCandidates().size(), 2);
            QTRY_VERIFY(screens.find(u"libraryRow-s1"_s));
            QTRY_VERIFY(screens.find(u"libraryRow-s2"_s));
            // Safe to check without polling, because the two expected rows already exist by now.
            QVERIFY(!screens.find(u"libraryRow-l1"_s));
        } else {
            QTRY_COMPARE(textOf(u"libraryOverlayText"_s), overlay);
        }
        // Retry belongs to the failed read only; a search without matches must not offer it.
        QCOMPARE(screens.isShown(u"libraryRetry"_s), !error.isEmpty());
        QVERIFY(screens.screenshot(u"workspace-library-"_s + QString::fromLatin1(QTest::currentDataTag())));
        listError.reset();
    }

    void removalDialog()
    {
        // The default canManage of true is what makes the remove button available. The test stops
        // at the confirmation, as page() supplies no closure for a removal.
        ClassSeriesWorkspaceModel *model = page(klass(true));
        waitTask(model->load());
        QVERIFY(show(model));
        QVERIFY(screens.click(screens.find(u"removeLectureButton"_s)));
        QTRY_VERIFY(model->sheets()->showRemove());
        QTRY_VERIFY(screens.isShown(u"confirmDestructive"_s));
        QVERIFY(screens.screenshot(u"workspace-remove"_s));
    }

};

// Creates the application and runs the private slots in declaration order. The moc output is
// included below because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestClassWorkspaceScreens)
#include "tst_classworkspacescreens.moc"
