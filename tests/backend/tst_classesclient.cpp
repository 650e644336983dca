// The classes client against a scripted server: each call kind takes the token its screens
// took before (the one held now, or the current one for a document's file), none of them renews
// and retries after a refusal, and the tutor page's token falls back to the one held.

#include "ApiTestHelpers.h"
#include "FakeAccount.h"
#include "backend/classes/ClassesClient.h"

#include <QJsonArray>
#include <QTest>

namespace {

using Call = std::function<QCoro::Task<>(const ClassesClient &)>;

// The calls of the table, by name: each runs one client method and drops its result.
Call callNamed(const QString &name)
{
    // Rows name their call by text and this function turns the name into a coroutine. Passing
    // nullopt as the action makes loadClass a GET; with an action, as in the next case, the same
    // method sends a POST.
    if (name == "loadClass")
        return [](const ClassesClient &c) -> QCoro::Task<> { co_await c.loadClass("p", "o", 0, std::nullopt); };
    if (name == "classAction")
        return [](const ClassesClient &c) -> QCoro::Task<> {
            const QJsonObject action{{"action", "reorder"}};
            co_await c.loadClass("p", "o", 3, action);
        };
    if (name == "attachLectures")
        return [](const ClassesClient &c) -> QCoro::Task<> {
            // A local of the coroutine, so the list stays alive until the awaited call has ended.
            const QStringList ids{QStringLiteral("s1")};
            co_await c.attachLectures(ids, "p", "o");
        };
    if (name == "removeLecture")
        return [](const ClassesClient &c) -> QCoro::Task<> { co_await c.removeLecture("p", "o", "s1"); };
    using Study = ClassesClient::StudyCall;
    // The four study calls go through one method and differ only in the enumerator, so the loop
    // pairs each name with its enumerator.
    for (const auto &[callName, study] : {std::pair{"flashcards", Study::Flashcards},
                                          std::pair{"flashcardReview", Study::FlashcardReview},
                                          std::pair{"practice", Study::Practice},
                                          std::pair{"practiceGrade", Study::PracticeGrade}})
        if (name == callName)
            return [study](const ClassesClient &c) -> QCoro::Task<> {
                // The captured study value lives in the lambda object and not in the coroutine
                // frame. The function returned here must therefore outlive the task it starts;
                // refusedCalls() keeps it in a local for that reason.
                const QJsonObject body{{"sessionId", "s1"}};
                co_await c.study(study, body, 60, "No deck.");
            };
    if (name == "lectureResources")
        return [](const ClassesClient &c) -> QCoro::Task<> { co_await c.lectureResources("s1", "o"); };
    if (name == "uploadLectureResource")
        return [](const ClassesClient &c) -> QCoro::Task<> {
            co_await c.uploadLectureResource("s1", "o", "a.pdf", "%PDF", "application/pdf");
        };
    if (name == "prepareLectureResource")
        return [](const ClassesClient &c) -> QCoro::Task<> {
            co_await c.prepareLectureResource("slide-notes", "s1", "o", std::nullopt, false);
        };
    if (name == "removeLectureResource")
        return [](const ClassesClient &c) -> QCoro::Task<> { co_await c.removeLectureResource("s1", "o", "d1"); };
    if (name == "lectureResourceProgress")
        return [](const ClassesClient &c) -> QCoro::Task<> { co_await c.lectureResourceProgress("s1", "o", 2); };
    if (name == "lecturePageImage")
        return [](const ClassesClient &c) -> QCoro::Task<> {
            co_await c.lecturePageImage("s1", "o", "d1", 1, std::nullopt);
        };
    if (name == "lectureResourceFile")
        return [](const ClassesClient &c) -> QCoro::Task<> { co_await c.lectureResourceFile(false, "s1", "o", "d1"); };
    // An unknown name gives an empty function, which the caller checks before it runs it, so a
    // misspelt row fails with a plain message instead of std::bad_function_call.
    return {};
}

} // namespace

// Every test function and data row gets its own fake server, and the service addresses are set
// again to match it. Request counts thus start from zero, and a reply scripted for one row can't
// answer another.
class TestClassesClient : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Optional because the keys can only be made once a server exists and its address is known.
    std::optional<BundleKeys> bundleKeys; // pointed at the server

private slots:
    void init()
    {
        // The parent would delete the server only at the end of the whole run; cleanup() does it
        // after each row, and deleting a child also takes it off its parent's list.
        server = new FakeServer(this);
        bundleKeys.emplace(configureServices(server->baseUrl()));
    }
    void cleanup() { delete server; }

    // Call kind × a refused answer: the token sent, and the 401 reaching the caller after one
    // request without a renewal.
    void refusedCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // Tells the sources of the token apart: "s" is the one held, "c" the current one asked of
        // the account, and "r" a renewed one, which no row expects.
        QTest::addColumn<QString>("token");

        QTest::newRow("class read") << "loadClass" << "GET" << "/api/class-series" << "Bearer s";
        QTest::newRow("class action") << "classAction" << "POST" << "/api/class-series" << "Bearer s";
        QTest::newRow("attach") << "attachLectures" << "POST" << "/api/class-lecture-attach" << "Bearer s";
        QTest::newRow("lecture removal") << "removeLecture" << "POST" << "/api/project-session-remove" << "Bearer s";
        QTest::newRow("flashcards") << "flashcards" << "POST" << "/api/lecture-flashcards" << "Bearer s";
        QTest::newRow("flashcard review") << "flashcardReview" << "POST" << "/api/lecture-flashcard-review"
                                          << "Bearer s";
        QTest::newRow("practice") << "practice" << "POST" << "/api/lecture-practice" << "Bearer s";
        QTest::newRow("practice grade") << "practiceGrade" << "POST" << "/api/lecture-practice-grade" << "Bearer s";
        QTest::newRow("materials") << "lectureResources" << "GET" << "/api/lecture-resources" << "Bearer s";
        QTest::newRow("upload") << "uploadLectureResource" << "POST" << "/api/lecture-resources" << "Bearer s";
        QTest::newRow("prepare") << "prepareLectureResource" << "POST" << "/api/lecture-resources/slide-notes"
                                 << "Bearer s";
        QTest::newRow("remove") << "removeLectureResource" << "DELETE" << "/api/lecture-resources" << "Bearer s";
        QTest::newRow("progress") << "lectureResourceProgress" << "GET" << "/api/lecture-resources/progress"
                                  << "Bearer s";
        QTest::newRow("page image") << "lecturePageImage" << "GET" << "/api/lecture-resources/page" << "Bearer s";
        // The one row that expects "c": a document's file asks the account for its current token,
        // while the others send the one held.
        QTest::newRow("document file: current token") << "lectureResourceFile" << "GET"
                                                      << "/api/lecture-resources/file" << "Bearer c";
    }
    void refusedCalls()
    {
        QFETCH(QString, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, token);

        server->on(method.toUtf8(), path, FakeReply::json(QJsonObject{{"error", "Not signed in."}}, 401));
        FakeAccount account;
        account.signIn("u1", "s");
        // Gives the current token a value of its own. If it were equal to the held one, the header
        // could not show which was used.
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("c"); };
        account.refreshedToken = "r";
        const ClassesClient client(&account);

        // Named and kept until the end of the test, because the study lambdas read their capture
        // while the task runs.
        const Call run = callNamed(call);
        QVERIFY(run);
        // The failure comes back as part of the outcome and is not thrown, so the requests can
        // still be examined afterwards.
        const auto outcome = runVoid(run(client));
        QVERIFY2(outcome.error, "a refused call must fail");
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->lastRequest().path(), path);
        QCOMPARE(QString::fromUtf8(server->lastRequest().header("Authorization")), token);
        // Together with the single request above, this shows that the 401 went straight to the
        // caller, although a renewed token was available.
        QCOMPARE(account.refreshCalls, 0);
        // The removal is a POST whose three ids travel in the body. Comparing the whole object
        // also catches an additional or renamed field.
        if (call == "removeLecture")
            QCOMPARE(server->lastRequest().json().object(),
                     (QJsonObject{{"projectId", "p"}, {"ownerUserId", "o"}, {"sessionId", "s1"}}));
    }

    // Signed out, the class road sends nothing: it asks the user to sign in.
    void signedOutClassCallsSendNothing()
    {
        // No signIn() here, so the account holds no token and the client must stop before it
        // reaches the network.
        FakeAccount account;
        const ClassesClient client(&account);
        QVERIFY(!client.holdsToken());
        EXPECT_CAPTURE_ERROR(runTask(client.loadClass("p", "o", 0, std::nullopt)), NativeCaptureError::Kind::server,
                             "Sign in to use your class.");
        QVERIFY(server->requests().isEmpty());
    }

    // A document's file: a renewal that fails leaves the token held now.
    void documentFileFallsBackToTheHeldToken()
    {
        server->on("GET", "/api/lecture-resources/file", FakeReply::withStatus(200, "%PDF"));
        FakeAccount account;
        account.signIn("u1", "s");
        account.onCurrent = []() -> QCoro::Task<QString> {
            throw NativeCaptureError::server("offline");
            // Never reached, but it makes the lambda a coroutine. The failure is then kept in the
            // task and arrives when the task is awaited, not when the lambda is called.
            co_return QString();
        };
        const ClassesClient client(&account);
        const auto file = runTask(client.lectureResourceFile(false, "s1", "o", "d1"));
        // On failure the error is printed, so the log shows why no file came back.
        QVERIFY2(file.value, qPrintable(describe(file.error)));
        QCOMPARE(*file.value, QByteArray("%PDF"));
        // Asking for the current token failed, yet the request went out with the held "s" and the
        // file arrived; the account's failure must not reach the caller.
        QCOMPARE(server->lastRequest().header("Authorization"), "Bearer s");
    }

    // The tutor page's token: the current one, a renewed one after the page was refused, and
    // the one held when either fails; nothing once the account is gone.
    void tutorPageToken()
    {
        FakeAccount account;
        account.signIn("u1", "s");
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("c"); };
        account.refreshedToken = "r";
        QCOMPARE(*runTask(ClassesClient::tutorPageToken(&account, false)).value, "c");
        // The flag says that the page has been refused: false takes the current "c", true forces a
        // renewal and gives "r". The count below stays at 1 because only the second call renews.
        QCOMPARE(*runTask(ClassesClient::tutorPageToken(&account, true)).value, "r");
        QCOMPARE(account.refreshCalls, 1);

        // From here on asking for the current token fails, so the next call must fall back to the
        // held "s".
        account.onCurrent = []() -> QCoro::Task<QString> {
            throw NativeCaptureError::server("offline");
            co_return QString();
        };
        QCOMPARE(*runTask(ClassesClient::tutorPageToken(&account, false)).value, "s");
        // Without an account the task still succeeds and gives an empty token, so the caller has
        // to check for empty text and not for an error.
        QVERIFY(runTask(ClassesClient::tutorPageToken(nullptr, true)).value->isEmpty());
    }
};

// Runs with a QCoreApplication, which provides the event handling the tasks and the fake server
// need without a display.
QTEST_GUILESS_MAIN(TestClassesClient)
#include "tst_classesclient.moc"
