// A lecture's materials against the real local backend: the demo deck comes prepared; a PDF
// uploaded to another lecture is read and woven in (progress lines, then a higher revision);
// page images and thumbnails come from it; a failed step is reported; another account may
// neither read nor change the lecture's materials. The backend's clock moves with every wait.

#include "FakeAccount.h"
#include "backend/classes/ClassesClient.h"
#include "WaitTask.h"
#include "backend/api/TovrinNativeCaptureAPISessions.h"
#include "classes/LectureResourcesModel.h"
#include "LocalBackendFixture.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the lecture materials model against one local backend that all the tests share.
// initTestCase signs in the account and collects its own lectures, and the later tests build their
// models from that list. Qt Test runs the slots in the order they are declared, so the demo test
// counts prepared lectures before the upload test adds a document to a bare one. The upload test
// removes its document again at the end. The last test signs up a second account and points it at
// a lecture of the first.
class TestLectureResourcesEndToEnd : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend;
    QTemporaryDir dir;
    FakeAccount account;
    // Holds the address of account, so it is declared after it: members are destroyed in reverse
    // order, and the client goes before the account it points to.
    ClassesClient accountClient{&account};
    QList<NativeSessionRecord> lectures;

    // The backend's clock moves instead of the wait; the calls go through `client` (the test
    // account's when none is named).
    LectureResourcesModel::Services services(ClassesClient *client = nullptr)
    {
        LectureResourcesModel::Services s;
        s.client = client ? client : &accountClient;
        // Milliseconds become seconds as a double, so a wait of 8000 advances the backend by 8 and
        // one of 500 by 0.5. The coroutine finishes without suspending, so the model's waits cost
        // no real time.
        s.wait = [this](qint64 ms) -> QCoro::Task<> {
            backend.control(u"clock"_s, QJsonObject{{u"advanceSeconds"_s, double(ms) / 1000}});
            co_return;
        };
        return s;
    }

    // Writes a PDF of coloured bars into the temporary directory. The given name is also the file
    // name the model shows in its status line.
    QUrl pdf(const QString &name, int pages)
    {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // A new QPdfWriter already stands on its first page, so three pages need two calls of
            // newPage.
            if (page > 0)
                writer.newPage();
            painter.fillRect(QRect(100, 100, 2000, 400), Qt::darkGreen);
        }
        painter.end();
        return QUrl::fromLocalFile(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        QVERIFY(!account.accessToken.isEmpty());
        // Lectures shared by others are left out, because the tests upload and remove, which calls
        // for the owner.
        for (const NativeSessionRecord &r : waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken)))
            if (r.isLecture() && !r.sharedWithMe)
                lectures.append(r);
        // One lecture must hold the demo deck and another must have no documents. A failure here
        // makes Qt Test skip the remaining tests.
        QVERIFY(lectures.size() >= 2);
    }

    void demoDeckComesPrepared()
    {
        int found = 0;
        for (const NativeSessionRecord &lecture : std::as_const(lectures)) {
            LectureResourcesModel model(lecture.id, lecture.ownerUserId, &account, services());
            waitTask(model.load(true));
            QCOMPARE(model.error(), "");
            // Lectures without documents are passed over only after their load proved free of
            // errors.
            if (model.documentCount() == 0)
                continue;
            ++found;
            const NativeLectureDocument deck = model.resources().documents.first();
            QCOMPARE(deck.name, "Week 1 slides.pdf");
            QCOMPARE(deck.pageCount, 4);
            QVERIFY(deck.visionCurrent);
            QVERIFY(model.resources().slideNotes && model.resources().slideNotes->current);
            // The class view: a section per topic with its pages, an equation and a figure placed
            // in the first one's narrative, and the deck's last page as slides-only.
            const auto &view = model.resources().classView;
            // QVERIFY leaves the test on failure, so the optional is not dereferenced below when
            // it is empty.
            QVERIFY(view && !view->topics.isEmpty());
            const auto first = view->section(0);
            QVERIFY(first && !first->pages.isEmpty() && first->conflicts.size() == 1);
            QVERIFY(std::any_of(first->parts.begin(), first->parts.end(), [](const NativeClassViewPart &p) {
                return std::holds_alternative<NativeClassViewEquation>(p.value);
            }));
            QCOMPARE(view->slideOnly.size(), 1);
            QCOMPARE(view->slideOnly.first().page, 4);
            const auto thumb = waitTask(model.image(deck.id, 2, true, std::nullopt));
            QVERIFY(thumb);
            QCOMPARE(thumb->width(), 480);
        }
        // Without this count the test would pass when no lecture had a document, since the checks
        // above would all be skipped.
        QCOMPARE(found, 1);
    }

    void uploadedPdfIsPrepared()
    {
        std::optional<NativeSessionRecord> bare;
        for (const NativeSessionRecord &lecture : std::as_const(lectures)) {
            LectureResourcesModel probe(lecture.id, lecture.ownerUserId, &account, services());
            // Loaded with false so that looking for a bare lecture starts no preparation.
            waitTask(probe.load(false));
            if (probe.documentCount() == 0)
                bare = lecture;
        }
        QVERIFY(bare);
        LectureResourcesModel model(bare->id, bare->ownerUserId, &account, services());
        waitTask(model.load(true));
        QStringList statuses;
        // stateChanged can fire while the status stays the same, so a line is recorded only when
        // it differs from the last one. Connected after the load, so the list holds just what the
        // upload shows.
        connect(&model, &LectureResourcesModel::stateChanged, this, [&] {
            if (statuses.isEmpty() || statuses.last() != model.status())
                statuses.append(model.status());
        });
        // The task covers the preparation too: when it ends, the status is empty again and the
        // slide notes are current.
        waitTask(model.upload(QList<QUrl>{pdf("Lecture 2.pdf", 3)}));
        QCOMPARE(model.error(), "");
        QVERIFY(statuses.contains(u"Saving Lecture 2.pdf\u2026"_s));
        QVERIFY(statuses.contains(u"Adding your slides to the notes."_s));
        // This longer line appears once a progress reply has been read, so it shows that the
        // watcher polled while the step ran.
        QVERIFY2(statuses.contains(u"Adding your slides to the notes. You can keep reading your notes."_s),
                 qPrintable(statuses.join(" / ")));
        QCOMPARE(model.status(), "");
        QCOMPARE(model.documentCount(), 1);
        const NativeLectureDocument doc = model.resources().documents.first();
        QCOMPARE(doc.pageCount, 3);
        QVERIFY(doc.visionCurrent);
        QCOMPARE(model.revision(), 2); // the upload's revision 1, raised by the step
        QVERIFY(model.resources().slideNotes->current);

        const auto figure = waitTask(model.image(doc.id, 1, false, u"0.0000,0.0000,0.5000,0.5000"_s));
        QVERIFY(figure);
        const auto page = waitTask(model.image(doc.id, 1, false, std::nullopt));
        // The box spans half the page, so its image is half as wide; the integer division rounds
        // an odd page width down.
        QCOMPARE(figure->width(), page->width() / 2);
        QVERIFY(!waitTask(model.image(doc.id, 9, false, std::nullopt))); // no such page

        // The step fails: reported under its sentence after its one restart.
        QVERIFY(backend.fail(QJsonObject{{"path", "/api/lecture-resources/slide-notes"}, {"status", 500}, {"count", 2}}));
        // Forced, because the notes are already current and an unforced run would send nothing.
        // The two scripted failures use up the first run and its restart.
        waitTask(model.autoPrepare(true));
        QCOMPARE(model.error(), "The material could not be prepared.");

        // A successful removal also clears the error left by the failed step.
        waitTask(model.remove(doc.id));
        QCOMPARE(model.documentCount(), 0);
        QCOMPARE(model.error(), "");
    }

    void anotherAccountIsRefused()
    {
        const auto created = backend.request(
            "POST", "/auth/v1/signup",
            QJsonDocument(QJsonObject{{"email", "student@example.com"}, {"password", "another-pass-1"}}).toJson(),
            {{"apikey", backend.anonKey.toUtf8()}});
        FakeAccount other;
        other.signIn(created.json().value("user").toObject().value("id").toString(),
                     created.json().value("access_token").toString());
        QVERIFY(!other.accessToken.isEmpty());
        const NativeSessionRecord lecture = lectures.first();
        ClassesClient otherClient(&other);
        // The model is given the true owner's id, but its account and client are the second
        // user's, so the refusal has to come from the backend.
        LectureResourcesModel model(lecture.id, lecture.ownerUserId, &other, services(&otherClient));
        waitTask(model.load(false));
        QCOMPARE(model.error(), "Lecture not found.");
        // The bytes are merely the opening of a PDF; the error expected is about the lecture, not
        // about the file.
        waitTask(model.upload("x.pdf", "%PDF", "application/pdf"));
        QCOMPARE(model.error(), "Lecture not found.");
    }
};

QTEST_MAIN(TestLectureResourcesEndToEnd)
#include "tst_lectureresources_e2e.moc"
