// The lecture materials model over a scripted backend and hand-fired waits: loading with the
// revision guard, preparation once per revision with its one restart and its progress watcher,
// the batch checks, removal, page images with one request per key, the end of the account; and
// the slide-open requests with their forwarder.

#include "Gate.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "design/NotificationCenter.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"

#include <QCoroSignal>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <deque>

namespace {

// Turns a scripted function into a reply the model can await. Both parameters are taken by value,
// so they live in the coroutine while it is suspended. The function runs after the gate opens, and
// what it throws is carried by the task to whoever awaits it, just as a failed request would be.
template<typename T>
QCoro::Task<T> answer(std::shared_ptr<TestGate> gate, std::function<T()> result)
{
    // Without a gate the coroutine runs to its end inside the call, so the reply is there before
    // the caller awaits it.
    if (gate)
        co_await gate->wait();
    co_return result();
}

// Builds a record with the ids d0, d1 and so on. With woven set, the documents and the slide notes
// count as current, so a load has nothing to prepare; without it, a loaded record with documents
// calls for the slide-notes step.
NativeLectureResources materials(qint64 revision, int documents, bool woven = false)
{
    NativeLectureResources r;
    r.revision = revision;
    for (int i = 0; i < documents; ++i) {
        NativeLectureDocument d;
        d.id = QStringLiteral("d%1").arg(i);
        d.visionCurrent = woven;
        r.documents.append(d);
    }
    if (woven)
        r.slideNotes = NativeSlideNotes{true, {}};
    return r;
}

// One scripted backend: every call is recorded; each kind answers from its queue (the last
// entry repeats), optionally held by a gate.
struct Backend
{
    // One scripted reply: what to give or throw, and the gate that holds it back. A null gate
    // means it answers at once.
    struct Step
    {
        std::function<NativeLectureResources()> result;
        std::shared_ptr<TestGate> gate;
    };
    // Calls in the order made, with their distinguishing arguments joined by colons, such as
    // "upload:a.pdf" or "progress:1". The tests compare these strings exactly.
    QStringList calls;
    std::deque<Step> lists, prepares, removes;
    std::deque<std::function<QPair<NativeLectureResources, QString>()>> uploads;
    std::deque<std::function<NativeLectureResourceUpdate()>> progress;
    // Receives an empty string both for a request without a box and for an empty box; the two can
    // be told apart only in calls.
    std::function<QImage(QString box)> image = [](QString) { return QImage(1000, 750, QImage::Format_RGB32); };
    std::shared_ptr<TestGate> imageGate;
    std::shared_ptr<TestGate> uploadGate;
    QStringList uploadTypes;
    // Keeps the length of each wait ever started, while pendingWaits holds just those still
    // running. A test can thus count restarts after their waits have ended.
    QList<qint64> waits;
    std::deque<QPair<qint64, std::shared_ptr<TestGate>>> pendingWaits;

    // Takes the next scripted answer. A queue of A and B gives A, B, B and so on, and a test
    // changes the script by assigning a new queue. An empty queue gives a default value, whose
    // empty function throws std::bad_function_call when run, so an unscripted call shows up as a
    // failed request.
    template<typename T>
    static T next(std::deque<T> &queue)
    {
        if (queue.empty())
            return T{};
        T front = queue.front();
        if (queue.size() > 1)
            queue.pop_front();
        return front;
    }

    // The functions capture this, so the Backend must outlive every model and coroutine that uses
    // them; cleanup deletes it last for that reason.
    LectureResourcesModel::Services services()
    {
        LectureResourcesModel::Services s;
        s.list = [this](QString, QString) {
            calls.append("list");
            // The step is picked when the call is made, not when its gate opens. Assigning a new
            // queue meanwhile leaves a held reply unchanged.
            Step step = next(lists);
            return answer<NativeLectureResources>(step.gate, step.result);
        };
        s.prepare = [this](QString step, QString, QString, std::optional<QString>, bool force) {
            // The suffix appears only with the force flag, so comparing with plain
            // "prepare:slide-notes" also proves that the flag was not sent.
            calls.append("prepare:" + step + (force ? ":force" : ""));
            Step next_ = next(prepares);
            return answer<NativeLectureResources>(next_.gate, next_.result);
        };
        s.remove = [this](QString, QString, QString id) {
            calls.append("remove:" + id);
            Step step = next(removes);
            return answer<NativeLectureResources>(step.gate, step.result);
        };
        s.upload = [this](QString, QString, QString name, QByteArray, QString type) {
            calls.append("upload:" + name);
            uploadTypes.append(type);
            return answer<QPair<NativeLectureResources, QString>>(uploadGate, next(uploads));
        };
        s.progress = [this](QString, QString, qint64 revision) {
            calls.append("progress:" + QString::number(revision));
            return answer<NativeLectureResourceUpdate>(nullptr, next(progress));
        };
        s.pageImage = [this](QString, QString, QString document, qint64 page, std::optional<QString> box) {
            // Recorded under the model's own cache key, so equal entries here are requests the
            // model could have shared.
            calls.append("image:" + LectureResourcesModel::imageKey(document, page, box));
            return answer<QImage>(imageGate, [this, box] { return image(box.value_or(QString())); });
        };
        s.wait = [this](qint64 ms) -> QCoro::Task<> {
            waits.append(ms);
            auto gate = std::make_shared<TestGate>();
            // Listed before the coroutine suspends, so a test can fire the wait as soon as the
            // call that started it returns. The local pointer keeps the gate alive after its entry
            // is erased.
            pendingWaits.push_back({ms, gate});
            co_await gate->wait();
        };
        return s;
    }

    // Ends the oldest running wait of that length.
    void fireWait(qint64 ms)
    {
        for (auto it = pendingWaits.begin(); it != pendingWaits.end(); ++it) {
            if (it->first == ms) {
                // The gate is copied and its entry erased before it opens: the resumed code may
                // start another wait, and adding to the deque would make the iterator invalid.
                auto gate = it->second;
                pendingWaits.erase(it);
                gate->open();
                return;
            }
        }
        // Reached when the expected wait was never started. By default QFAIL returns from this
        // helper alone, so the calling test is marked as failed but carries on.
        QFAIL("no such wait is running");
    }
};

// Captures a copy of the record, so the last queue entry can give the same answer again and again.
std::function<NativeLectureResources()> gives(const NativeLectureResources &r)
{
    return [r] { return r; };
}

std::function<NativeLectureResources()> fails(const QString &text)
{
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void. The exception leaves when the function is run, inside the reply's task.
    return [text]() -> NativeLectureResources { throw NativeCaptureError::server(text); };
}

NativeLectureResourceProgress entry(const QString &stage)
{
    NativeLectureResourceProgress p;
    p.stage = stage;
    return p;
}

// Lets queued signals and finished futures run.
void settle()
{
    // A handler run in one pass can queue work for the next, so a single pass might stop halfway
    // through a chain of coroutines.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Each test gets a new Backend and account, scripts the queues and then creates the model. Work
// that must pause is started without waiting and kept as a task; the test checks the state in
// between, opens the gate or fires the wait, and then awaits the task. Awaiting it first would
// hang, since nothing else opens the gate.
class TestLectureResourcesModel : public QObject
{
    Q_OBJECT
    Backend *backend = nullptr;
    FakeAccount *account = nullptr;
    LectureResourcesModel *model = nullptr;
    QTemporaryDir folder;

    LectureResourcesModel *make()
    {
        model = new LectureResourcesModel("s1", "owner", account, backend->services(), this);
        return model;
    }

    // Creates a file of the given length whose content does not matter, for the checks on name and
    // size. The result is an empty URL when the file cannot be opened.
    QUrl file(const QString &name, qint64 size)
    {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.resize(size); // sparse: large files cost nothing
        f.close();
        return QUrl::fromLocalFile(f.fileName());
    }

private slots:
    void init()
    {
        backend = new Backend;
        account = new FakeAccount(this);
        // The same id that make() gives the model as the lecture's owner.
        account->signIn("owner", "tok");
    }
    void cleanup()
    {
        // The registry tests never call make(), so the pointer may be null here, which delete
        // accepts.
        delete model;
        model = nullptr;
        // Work still waiting finds its model gone and ends.
        while (!backend->pendingWaits.empty()) {
            // Copied and removed before it is opened, since resumed code may change the deque. The
            // loop tests the deque again, so waits started meanwhile are released as well.
            auto gate = backend->pendingWaits.front().second;
            backend->pendingWaits.pop_front();
            gate->open();
        }
        // Resumed coroutines must finish before the deletes below, because the scripted functions
        // still point at the Backend.
        settle();
        delete account;
        delete backend;
    }

    void registryKeepsOneModelPerSession()
    {
        ClassesClient client(account);
        LectureResourcesRegistry registry(&client, [this] { return backend->services(); });
        LectureResourcesModel *first = registry.model("s1", "owner");
        // The session id alone is the key: a second request with another owner returns the
        // existing model, which keeps its first owner.
        QCOMPARE(registry.model("s1", "someone else"), first);
        QCOMPARE(first->ownerUserId(), "owner");
        QVERIFY(registry.model("s2", "owner") != first);
    }

    void loadKey()
    {
        NativeSessionRecord record;
        record.id = "s1";
        QCOMPARE(LectureResourcesModel::loadKey(record), "s1|");
        // The fingerprint is trimmed, and a generatedAt that is a number rather than a string adds
        // nothing, so the key ends in "fp".
        record.studyMaterialData = R"({"sourceFingerprint": " fp ", "generatedAt": 5})";
        QCOMPARE(LectureResourcesModel::loadKey(record), "s1|fp");
        // With both values as strings they are joined without a separator.
        record.studyMaterialData = R"({"sourceFingerprint": "fp", "generatedAt": "2025-01-01"})";
        QCOMPARE(LectureResourcesModel::loadKey(record), "s1|fp2025-01-01");
    }

    void loadKeepsTheNewerRecord()
    {
        backend->lists = {{gives(materials(5, 1, true)), nullptr}};
        make();
        waitTask(model->load(false));
        QCOMPARE(model->revision(), 5);
        QVERIFY(model->loaded());

        // Revision 3 is older than the 5 in hand, so a late or stale reply cannot take the lecture
        // back.
        backend->lists = {{gives(materials(3, 2)), nullptr}};
        waitTask(model->load(false));
        QCOMPARE(model->revision(), 5); // dropped, yet the read counts
        QVERIFY(model->loaded());
        QCOMPARE(model->error(), "");

        // A failed load reports its text but leaves the materials already shown in place.
        backend->lists = {{fails("Lecture materials could not be loaded."), nullptr}};
        waitTask(model->load(false));
        QCOMPARE(model->error(), "Lecture materials could not be loaded.");
        QCOMPARE(model->revision(), 5);
        QVERIFY(!model->loading());
    }

    void loadIfNeededWaitsOutOtherWork()
    {
        auto gate = std::make_shared<TestGate>();
        backend->lists = {{gives(materials(1, 1)), gate}};
        make();
        // The call runs as far as the gate before it returns, so loading() is already true on the
        // next line.
        auto running = model->load(false);
        QVERIFY(model->loading());
        // Finishes without a second list call, because the first load is still out.
        waitTask(model->loadIfNeeded(false));
        QCOMPARE(backend->calls, QStringList{"list"});
        gate->open();
        waitTask(std::move(running));
        QVERIFY(!model->loading());

        // While a preparation runs (busy), neither a load nor another preparation starts.
        auto held = std::make_shared<TestGate>();
        backend->prepares = {{gives(materials(2, 1)), held}};
        auto preparing = model->autoPrepare(false);
        QVERIFY(model->busy());
        waitTask(model->loadIfNeeded(true));
        // Even a forced run gives way to a running one, so two preparations never overlap here.
        waitTask(model->autoPrepare(true));
        QCOMPARE(backend->calls, (QStringList{"list", "prepare:slide-notes"}));
        held->open();
        waitTask(std::move(preparing));
        QVERIFY(!model->busy());
        QCOMPARE(model->revision(), 2);
    }

    void preparationRunsOncePerRevision()
    {
        backend->lists = {{gives(materials(12, 1)), nullptr}};
        backend->prepares = {{fails("The material could not be prepared."), nullptr}};
        make();
        // Without a loaded record there is no revision to prepare, so nothing is sent.
        waitTask(model->autoPrepare(false)); // not loaded yet
        QVERIFY(backend->calls.isEmpty());

        // Kept as a task because it cannot finish yet: the preparation has failed and the model is
        // waiting to restart it.
        auto loading = model->load(true);
        // Waits are picked by their length, so the watcher's own wait of 4000 ms is not fired in
        // place of this one.
        backend->fireWait(LectureResourcesModel::restartDelayMs);
        waitTask(std::move(loading));
        QCOMPARE(backend->calls.count("prepare:slide-notes"), 2); // the first and its one restart
        QCOMPARE(model->error(), "The material could not be prepared.");
        QCOMPARE(model->status(), "");

        waitTask(model->load(true)); // same revision: not again
        QCOMPARE(backend->calls.count("prepare:slide-notes"), 2);

        // Retry lifts the local checks but sends no force flag.
        backend->prepares = {{gives(materials(13, 1, true)), nullptr}};
        // Revision 12 has already been tried, so an unforced call would be skipped.
        waitTask(model->autoPrepare(true));
        QCOMPARE(backend->calls.last(), "prepare:slide-notes");
        QCOMPARE(model->error(), "");
        QCOMPARE(model->revision(), 13);

        // Woven in and current: only a forced run goes out.
        const int before = backend->calls.size();
        backend->lists = {{gives(materials(14, 1, true)), nullptr}};
        waitTask(model->load(true));
        // One more call, the list itself: the notes are current, so the load prepares nothing.
        QCOMPARE(backend->calls.size(), before + 1);
        waitTask(model->autoPrepare(true));
        QCOMPARE(backend->calls.size(), before + 2);
    }

    // Covers which failures earn the single restart: a transfer error, or a text containing
    // "temporarily" or "lease lost" in any capitals. Other text, such as "Not allowed.", ends
    // after one run.
    void restartRule_data()
    {
        QTest::addColumn<bool>("urlError");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("runs");
        QTest::newRow("temporarily, capitalised") << false << "Temporarily unavailable." << 2;
        QTest::newRow("lease lost") << false << "Worker LEASE LOST" << 2;
        QTest::newRow("transfer failure") << true << "" << 2;
        QTest::newRow("other text") << false << "Not allowed." << 1;
    }
    void restartRule()
    {
        QFETCH(bool, urlError);
        QFETCH(QString, text);
        QFETCH(int, runs);
        backend->lists = {{gives(materials(1, 1)), nullptr}};
        // A single entry repeats, so the restarted run fails in the same way and an error remains
        // to be checked at the end.
        backend->prepares = {{[urlError, text]() -> NativeLectureResources {
                                  if (urlError)
                                      throw NativeURLError(NativeURLError::timedOut);
                                  throw NativeCaptureError::server(text);
                              },
                              nullptr}};
        make();
        waitTask(model->load(false));
        auto preparing = model->autoPrepare(false);
        // Fired only where a restart is expected, since fireWait fails the test when no such wait
        // is running.
        if (runs == 2)
            backend->fireWait(8000);
        waitTask(std::move(preparing));
        QCOMPARE(backend->calls.count("prepare:slide-notes"), runs);
        // Two runs mean one wait of 8000 ms, and one run means none, so a second restart would be
        // caught too.
        QCOMPARE(backend->waits.count(8000), runs - 1);
        QVERIFY(!model->error().isEmpty());
    }

    void watcherFollowsOnlyItsStep()
    {
        auto held = std::make_shared<TestGate>();
        backend->lists = {{gives(materials(1, 1)), nullptr}};
        // Held back so the step stays open while the two progress replies arrive; its revision 3
        // is newer than the 2 they bring.
        backend->prepares = {{gives(materials(3, 1, true)), held}};
        NativeLectureResourceUpdate unrelated;
        unrelated.progress = {entry("linking")};
        NativeLectureResourceUpdate reading;
        // Of the two entries in this reply, the status line follows the last one, "reading".
        reading.progress = {entry("merging"), entry("reading")};
        reading.resources = materials(2, 1);
        backend->progress = {[unrelated] { return unrelated; }, [reading] { return reading; }};
        make();
        waitTask(model->load(false));
        auto preparing = model->autoPrepare(false);
        QCOMPARE(model->status(), "Adding your slides to the notes.");
        // The watcher waits before its first question, so a step that ends within 4000 ms is never
        // polled.
        QCOMPARE(backend->waits, QList<qint64>{4000});

        backend->fireWait(4000);
        settle();
        // The number is the revision the model holds, here 1 from the load.
        QCOMPARE(backend->calls.last(), "progress:1");
        QCOMPARE(model->status(), "Adding your slides to the notes."); // no entry of this step

        backend->fireWait(4000);
        settle();
        QCOMPARE(model->status(), "Reading your slides. You can keep reading your notes.");
        QCOMPARE(model->revision(), 2); // a newer record inside a progress reply is taken at once

        held->open();
        waitTask(std::move(preparing));
        QCOMPARE(model->revision(), 3);
        QCOMPARE(model->status(), "");
        // Counted before the last wake-up, so that one further progress request would show as a
        // difference.
        const int polls = backend->calls.filter("progress").size();
        backend->fireWait(4000); // the watcher wakes once more and finds its step over
        settle();
        QCOMPARE(backend->calls.filter("progress").size(), polls);
        // Neither the watcher nor a restart has begun another wait once the step is over.
        QVERIFY(backend->pendingWaits.empty());
    }

    void batchChecks()
    {
        backend->lists = {{gives(materials(1, 0)), nullptr}};
        // The reply is already woven in, so no preparation follows and the test sees the batch
        // checks alone.
        backend->uploads = {[] { return qMakePair(materials(2, 1, true), QString()); }};
        make();
        waitTask(model->load(false));
        // One file for each check: a wrong type, a file that was never created, one byte over the
        // limit, exactly the limit, and an extension in capitals. The last two pass, so the limit
        // is inclusive and the extension is compared without regard to case.
        const QList<QUrl> files{file("notes.txt", 10), QUrl::fromLocalFile(folder.filePath("missing.pdf")),
                                file("big.pdf", LectureResourcesModel::maxFileBytes + 1),
                                file("exact.pdf", LectureResourcesModel::maxFileBytes), file("Deck.PPTX", 100)};
        waitTask(model->upload(files));
        QCOMPARE(backend->calls.filter("upload"), (QStringList{"upload:exact.pdf", "upload:Deck.PPTX"}));
        QCOMPARE(backend->uploadTypes.last(),
                 "application/vnd.openxmlformats-officedocument.presentationml.presentation");
        // Refused files do not stop the batch. Their messages are joined in file order, each under
        // its file name.
        QCOMPARE(model->error(), "notes.txt: choose a PDF or PPTX. missing.pdf: the file could not be read. "
                                 "big.pdf: choose a file smaller than 30 MB.");
        QVERIFY(!model->uploadingFiles());
    }

    void batchStopsAtEightFiles()
    {
        backend->lists = {{gives(materials(1, 7, true)), nullptr}};
        backend->uploads = {[] { return qMakePair(materials(2, 8, true), QString()); }};
        make();
        waitTask(model->load(false));
        // Seven documents leave room for one: a.pdf makes eight and b.pdf meets the limit. The
        // batch ends there, so c.txt is not even reported for its type.
        waitTask(model->upload(QList<QUrl>{file("a.pdf", 10), file("b.pdf", 10), file("c.txt", 1)}));
        QCOMPARE(backend->calls.filter("upload"), QStringList{"upload:a.pdf"});
        QCOMPARE(model->error(), "A lecture can have up to 8 files.");
    }

    void batchReportsEachFailureUnderItsName()
    {
        backend->lists = {{gives(materials(1, 0)), nullptr}};
        // The first upload throws and the second succeeds with a record not yet woven in, so the
        // batch goes on and starts a preparation for b.pdf.
        backend->uploads = {[]() -> QPair<NativeLectureResources, QString> {
                                throw NativeCaptureError::server("The file could not be saved.");
                            },
                            [] { return qMakePair(materials(2, 1), QString("d0")); }};
        // This text earns no restart, so there is no wait to fire and the upload can be awaited
        // directly.
        backend->prepares = {{fails("Not allowed."), nullptr}};
        make();
        waitTask(model->load(false));
        waitTask(model->upload(QList<QUrl>{file("a.pdf", 10), file("b.pdf", 10)}));
        QCOMPARE(model->error(), "a.pdf: The file could not be saved. b.pdf: Not allowed.");
        QCOMPARE(model->revision(), 2); // the uploaded file stays
    }

    // Files dropped while a preparation runs wait for it instead of being lost.
    void batchWaitsWhileBusy()
    {
        auto held = std::make_shared<TestGate>();
        backend->lists = {{gives(materials(1, 1)), nullptr}};
        backend->prepares = {{gives(materials(2, 1, true)), held}};
        backend->uploads = {[] { return qMakePair(materials(3, 2, true), QString()); }};
        make();
        waitTask(model->load(false));
        auto preparing = model->autoPrepare(false);
        QVERIFY(model->busy());
        // Started while the preparation is held: the batch marks itself as running at once but
        // sends nothing yet.
        auto uploading = model->upload(QList<QUrl>{file("a.pdf", 10)});
        settle();
        QVERIFY(model->uploadingFiles());
        QVERIFY(backend->calls.filter("upload").isEmpty());
        // Ends at once without an error; the final list of calls shows that b.pdf was never sent,
        // not even later.
        waitTask(model->upload(QList<QUrl>{file("b.pdf", 10)})); // a second batch meanwhile is ignored
        held->open();
        waitTask(std::move(preparing));
        waitTask(std::move(uploading));
        QCOMPARE(backend->calls.filter("upload"), QStringList{"upload:a.pdf"});
        QCOMPARE(model->error(), "");
        QCOMPARE(model->revision(), 3);
    }

    void uploadWithoutDocumentIdStillPrepares()
    {
        backend->lists = {{gives(materials(1, 0)), nullptr}};
        // The document id is empty and the record is not woven in, so the need for preparation
        // must come from the record.
        backend->uploads = {[] { return qMakePair(materials(2, 1), QString()); }};
        backend->prepares = {{gives(materials(3, 1, true)), nullptr}};
        make();
        waitTask(model->load(false));
        // Set just before the upload because the gate is read when the call is made; it holds the
        // reply while the status line is checked.
        backend->uploadGate = std::make_shared<TestGate>();
        auto uploading = model->upload("a.pdf", "x", "application/pdf");
        QCOMPARE(model->status(), QString("Saving a.pdf\u2026"));
        backend->uploadGate->open();
        waitTask(std::move(uploading));
        QCOMPARE(backend->calls, (QStringList{"list", "upload:a.pdf", "prepare:slide-notes"}));
        QCOMPARE(model->revision(), 3);
        QVERIFY(!model->busy());
    }

    void removalReplacesWhateverItsRevision()
    {
        backend->lists = {{gives(materials(9, 2, true)), nullptr}};
        // Revision 4 is below the 9 in hand and is taken all the same. The rule that drops older
        // records belongs to loads; applied here, it would keep the removed document on show.
        backend->removes = {{gives(materials(4, 1, true)), nullptr}};
        make();
        waitTask(model->load(false));
        waitTask(model->remove("d1"));
        QCOMPARE(model->revision(), 4);
        QCOMPARE(model->documentsModel()->rowCount(), 1);

        backend->removes = {{fails("The material could not be removed."), nullptr}};
        waitTask(model->remove("d0"));
        QCOMPARE(model->error(), "The material could not be removed.");
        QCOMPARE(model->revision(), 4);
    }

    void pageImagesShareOneRequest()
    {
        backend->imageGate = std::make_shared<TestGate>();
        make();
        // With the gate closed, this request is still out when the thumbnail of the same page is
        // asked for, so the second call must join it rather than send its own.
        auto first = model->image("d", 3, false, std::nullopt);
        auto second = model->image("d", 3, true, std::nullopt);
        backend->imageGate->open();
        const auto full = waitTask(std::move(first));
        const auto thumb = waitTask(std::move(second));
        QCOMPARE(backend->calls, QStringList{"image:d:3"});
        QCOMPARE(full->size(), QSize(1000, 750));
        // The width is brought to 480 and the height follows: 750 * 480 / 1000 = 360.
        QCOMPARE(thumb->size(), QSize(480, 360));

        // Thumbnails come from the full image held; boxes are images of their own.
        QCOMPARE(waitTask(model->image("d", 3, true, std::nullopt))->size(), QSize(480, 360));
        waitTask(model->image("d", 3, false, QString("0.1000,0.2000,0.5000,0.4000")));
        // An empty box is not the same as no box: its key is "d:3:" rather than "d:3", so it costs
        // a request of its own.
        waitTask(model->image("d", 3, false, QString("")));
        QCOMPARE(backend->calls, (QStringList{"image:d:3", "image:d:3:0.1000,0.2000,0.5000,0.4000", "image:d:3:"}));

        // A thumbnail held alone does not stand in for the full page.
        backend->calls.clear();
        waitTask(model->image("e", 1, true, std::nullopt));
        QCOMPARE(backend->calls.size(), 1);
    }

    void failedImagesAreAskedAgain()
    {
        backend->image = [](QString) -> QImage { throw NativeCaptureError::server("The slide image is not available."); };
        make();
        QVERIFY(!waitTask(model->image("d", 1, false, std::nullopt)));
        QVERIFY(!waitTask(model->image("d", 1, true, std::nullopt)));
        // A failure is not kept as an answer, so the second call goes out although the page is the
        // same.
        QCOMPARE(backend->calls.size(), 2);
        // A missing image gives an empty result and leaves the error line for the materials
        // themselves.
        QCOMPARE(model->error(), "");
    }

    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("thumb");
        QTest::newRow("wide") << QSize(1000, 750) << QSize(480, 360);
        // The width alone decides: a page 400 wide stays as it is even at a height of 900, and
        // nothing is enlarged.
        QTest::newRow("narrow stays") << QSize(400, 900) << QSize(400, 900);
        QTest::newRow("exactly 480") << QSize(480, 10) << QSize(480, 10);
    }
    void thumbnailSize()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, thumb);
        QImage image(page, QImage::Format_ARGB32);
        // QImage leaves its pixels uninitialised when built from a size and format, so they are
        // set before the image is scaled.
        image.fill(Qt::transparent);
        QCOMPARE(LectureResourcesModel::makeThumbnail(image).size(), thumb);
    }

    // The end of the account empties the model; a reply to a request of that account is dropped.
    void accountEndDropsLateReplies()
    {
        ClassesClient client(account);
        LectureResourcesRegistry registry(&client, [this] { return backend->services(); });
        auto gate = std::make_shared<TestGate>();
        backend->lists = {{gives(materials(1, 1, true)), nullptr}};
        LectureResourcesModel *shared = registry.model("s1", "owner");
        waitTask(shared->load(false));
        // Puts the page into the image cache, so the last check can show that the cache was
        // emptied.
        waitTask(shared->image("d0", 1, false, std::nullopt));
        QCOMPARE(shared->documentCount(), 1);

        // Held until after the change of account. Its revision 7 would win against anything in the
        // model, so the revision rule alone could not keep it out.
        backend->lists = {{gives(materials(7, 3, true)), gate}};
        auto late = shared->load(false);
        QVERIFY(shared->loading());
        account->signOut();
        // The model is emptied during signOut itself, and loading() is false although the request
        // is still out.
        QCOMPARE(shared->documentCount(), 0);
        QVERIFY(!shared->loaded());
        QVERIFY(!shared->loading());
        // Someone is signed in again when the reply arrives, so being signed in is not enough to
        // accept it: it belongs to the account before.
        account->signIn("other", "tok2");
        gate->open();
        waitTask(std::move(late));
        QCOMPARE(shared->revision(), 0);
        QVERIFY(!shared->loaded());
        backend->calls.clear();
        waitTask(shared->image("d0", 1, false, std::nullopt));
        QCOMPARE(backend->calls.size(), 1); // the image cache went with the account
    }

    void slideRequests()
    {
        NotificationCenter notices;
        MacLectureMaterials requests(notices, account);
        QStringList order;
        // Records whether the request can already be found when the signal arrives. It must be
        // stored before the signal is sent, or a window opened by it would find no slide.
        connect(&notices, &NotificationCenter::showLectureMaterials, this,
                [&](const QString &id) { order.append("show:" + id + ":" + (requests.hasSlide(id) ? "pending" : "none")); });
        connect(&notices, &NotificationCenter::openLectureSlide, this, [&](const QString &id) { order.append("open:" + id); });

        requests.openSlide("s1", "d1", 4);
        requests.openSlide("s1", "d2", 9);
        // For each tap the materials are shown first and the slide is opened second.
        QCOMPARE(order, (QStringList{"show:s1:pending", "open:s1", "show:s1:pending", "open:s1"}));
        const MacSlideRequest taken = requests.takeSlide("s1");
        QCOMPARE(taken.documentId, "d2"); // the second tap replaced the first
        QCOMPARE(taken.page, 9);
        QVERIFY(!requests.hasSlide("s1"));
        // Taking a request removes it, so a second take returns one that is not valid.
        QVERIFY(!requests.takeSlide("s1").valid());

        requests.openSlide("s1", "d2", 9);
        const MacSlideRequest again = requests.takeSlide("s1");
        QVERIFY(again.id != taken.id); // the same page asked twice is two requests
        // Puts back a request that was taken but could not be used yet; with no newer one waiting,
        // the same request comes out again.
        requests.restoreSlide(again, "s1");
        QCOMPARE(requests.takeSlide("s1"), again);
        requests.openSlide("s1", "d3", 1);
        requests.restoreSlide(again, "s1"); // a newer request holds
        QCOMPARE(requests.takeSlide("s1").documentId, "d3");

        requests.openSlide("s2", "d", 1);
        // A change of account drops the requests still waiting, so the next user is not taken to
        // the former user's slide.
        account->signIn("other", "tok2");
        QVERIFY(!requests.hasSlide("s2"));
    }

    // A named owner must be the signed-in account. Without an owner the lecture counts as one's
    // own, unless it is shared with the user or has a share status.
    void manageRule_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("shareStatus");
        QTest::addColumn<bool>("manages");
        QTest::newRow("own") << "owner" << false << "" << true;
        QTest::newRow("another's") << "someone" << false << "" << false;
        QTest::newRow("no owner, private") << "" << false << "" << true;
        QTest::newRow("no owner, shared with me") << "" << true << "" << false;
        QTest::newRow("no owner, being shared") << "" << false << "pending" << false;
    }
    void manageRule()
    {
        QFETCH(QString, owner);
        QFETCH(bool, shared);
        QFETCH(QString, shareStatus);
        QFETCH(bool, manages);
        NotificationCenter notices;
        MacLectureMaterials requests(notices, account);
        NativeSessionRecord record;
        record.ownerUserId = owner;
        record.sharedWithMe = shared;
        record.shareStatus = shareStatus;
        QCOMPARE(requests.canManage(record), manages);
        account->signOut();
        // Once signed out, no account matches a named owner, so the "own" row turns false. The
        // private row without an owner stays true, as it needs no account to compare with.
        QCOMPARE(requests.canManage(record), owner.isEmpty() && manages);
    }

    void forwarderFillsAnEmptyOwner()
    {
        NotificationCenter notices;
        MacLectureMaterials requests(notices, account);
        QStringList owners;
        // Looks up the owner of a session. It notes its calls so the test can tell whether it was
        // asked.
        LectureSlideViewer viewer(&requests, [&owners](const QString &session) {
            owners.append(session);
            return QStringLiteral("owner-of-") + session;
        });
        QSignalSpy opened(&notices, &NotificationCenter::openLectureSlide);
        LectureSlideLink link;
        link.sessionId = "s1";
        link.documentId = "d";
        link.page = 5;
        // The viewer is never called directly: it listens for this signal and passes the link on
        // to requests, which announces the slide through notices.
        emit notices.lectureSlideLinkTapped(link);
        QCOMPARE(owners, QStringList{"s1"});
        QCOMPARE(opened.count(), 1);
        QCOMPARE(requests.takeSlide("s1").page, 5);
        link.ownerUserId = "given";
        emit notices.lectureSlideLinkTapped(link);
        QCOMPARE(owners.size(), 1); // a known owner is kept
        // The earlier request was taken above, so this one comes from the second tap.
        QVERIFY(requests.hasSlide("s1"));
    }
};

QTEST_MAIN(TestLectureResourcesModel)
#include "tst_lectureresourcesmodel.moc"
