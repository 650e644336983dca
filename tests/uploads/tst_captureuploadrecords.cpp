// The capture queue's report records: status titles, the progress card's headline, the live
// processing figures of a job reply and the sentence after a capture.

#include "uploads/NativeCaptureUploadStatus.h"

#include <QJsonDocument>
#include <QTest>

using Status = NativeCaptureUploadStatus;
using Stage = NativeCaptureServerStage;
// The data tables keep their values by Qt metatype, and this declaration is what lets Status and
// Stage serve as column types in addColumn and QFETCH.
Q_DECLARE_METATYPE(NativeCaptureUploadStatus)
Q_DECLARE_METATYPE(NativeCaptureServerStage)

class TestCaptureUploadRecords : public QObject
{
    Q_OBJECT

private slots:
    void statusTitle_data();
    void statusTitle();
    void headline_data();
    void headline();
    void liveFigures();
    void captureSteps();
    void resultSentence_data();
    void resultSentence();
};

// The percentage is rounded to the nearest whole number: 0.004 is 0.4% and shows 0%, 0.005 is 0.5%
// and shows 1%. A fraction of exactly 0 is a case of its own and shows no number, so "Uploading"
// and "Uploading 0%" are different states.
void TestCaptureUploadRecords::statusTitle_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("0.004 rounds down") << Status::uploading(0.004) << "Uploading 0%";
    QTest::newRow("0.005 rounds up") << Status::uploading(0.005) << "Uploading 1%";
    QTest::newRow("whole") << Status::uploading(1.0) << "Uploading 100%";
    QTest::newRow("nothing sent") << Status::uploading(0) << "Uploading";
    QTest::newRow("waiting") << Status::waitingForNetwork() << "Waiting for internet";
    QTest::newRow("processing") << Status::processing() << "Transcribing";
    QTest::newRow("retrying") << Status::retryingSoon() << "Retrying";
}

void TestCaptureUploadRecords::statusTitle()
{
    QFETCH(Status, status);
    QFETCH(QString, title);
    QCOMPARE(status.title(), title);
}

// The rows fix an order of precedence. Waiting and retrying win over stage and reachability. An
// unreachable server is named when there is no status or nothing has been sent. After that,
// processing takes its wording from the server stage, and bytes already sent show as a percentage.
void TestCaptureUploadRecords::headline_data()
{
    QTest::addColumn<int>("status"); // -1 none, else the index into the list below
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("lecture");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("headline");

    // 0 uploading 0, 1 uploading 0.5, 2 waiting, 3 processing, 4 retrying
    QTest::newRow("waiting beats the stage") << 2 << Stage::saving << false << true << "Waiting for internet";
    QTest::newRow("retrying") << 4 << Stage::transcribing << false << false << "Retrying";
    // Rows with reachable false split on whether work has got through. Status 0 and -1 give the
    // connection message, while half-sent audio and a job already processing keep their own
    // titles.
    QTest::newRow("unreachable, nothing sent") << 0 << Stage::transcribing << false << false << "Can't reach Tovrin";
    QTest::newRow("unreachable, no status") << -1 << Stage::saving << false << false << "Can't reach Tovrin";
    QTest::newRow("unreachable while processing") << 3 << Stage::unknown << false << false << "Transcribing";
    QTest::newRow("unreachable with bytes sent") << 1 << Stage::unknown << false << false << "Uploading 50%";
    QTest::newRow("lecture notes") << 3 << Stage::notes << true << true << "Creating study notes";
    QTest::newRow("meeting summary") << 3 << Stage::summarizing << false << true << "Writing summary";
    // A done stage still reads "Saving" here, because the status is still processing.
    QTest::newRow("done") << 3 << Stage::done << false << true << "Saving";
    // Without a status the failed stage has no wording of its own, so the headline falls back to
    // the same text as an upload that has sent nothing.
    QTest::newRow("no status, failed stage") << -1 << Stage::failed << false << true << "Uploading audio";
    QTest::newRow("nothing sent yet") << 0 << Stage::unknown << false << true << "Uploading audio";
}

void TestCaptureUploadRecords::headline()
{
    QFETCH(int, status);
    QFETCH(Stage, stage);
    QFETCH(bool, lecture);
    QFETCH(bool, reachable);
    QFETCH(QString, headline);
    // The status column holds positions in this list, so its order must stay in step with the
    // table. Inserting an entry in the middle would silently change what later rows test.
    const QList<Status> statuses{Status::uploading(0), Status::uploading(0.5), Status::waitingForNetwork(),
                                 Status::processing(), Status::retryingSoon()};
    NativeCaptureProgress progress;
    // A row with -1 leaves the optional status unset. The check also keeps the negative index away
    // from at(), which requires a valid position.
    if (status >= 0)
        progress.status = statuses.at(status);
    progress.stage = stage;
    progress.purpose = lecture ? NativeCapturePurpose::Lecture : NativeCapturePurpose::Meeting;
    progress.serverReachable = reachable;
    QCOMPARE(progress.headline(), headline);
}

void TestCaptureUploadRecords::liveFigures()
{
    // A literal that fails to parse yields a null document, whose object() is empty. A typo in the
    // JSON would therefore behave like "{}" and not raise an error.
    auto read = [](const char *json) {
        return NativeProcessingLive::fromPayload(QJsonDocument::fromJson(json).object());
    };
    // No figures at all come back when "processing" is absent or is something other than an
    // object, such as the string "running".
    QVERIFY(!read("{}").has_value());
    QVERIFY(!read(R"({"processing": "running"})").has_value());

    // An object without "live" still gives a value, with the live fields at their defaults.
    // Numbers are cut down, not rounded, so 3.9 becomes 3, and the string "7" is not converted, so
    // the total stays 0.
    const auto bare = read(R"({"processing": {"completedChunks": 3.9, "totalChunks": "7"}})");
    QVERIFY(bare.has_value());
    QCOMPARE(bare->completedParts, 3);
    QCOMPARE(bare->totalParts, 0);
    QVERIFY(!bare->wholeFile);
    QCOMPARE(bare->attempt, 0);
    QVERIFY(bare->resumeReason.isEmpty());
    QVERIFY(!bare->heartbeatAt && !bare->resumeAt && !bare->transcribingSince);

    const auto full = read(R"({"processing": {"completedChunks": 2, "totalChunks": 5, "live": {
        "wholeFile": true, "attempt": 2.5, "resumeReason": "retry",
        "heartbeatAt": "2025-03-04T09:15:00.250Z", "resumeAt": "2025-03-04T09:15:00Z",
        "transcribingSince": ""}}})");
    QVERIFY(full.has_value());
    QCOMPARE(full->completedParts, 2);
    QCOMPARE(full->totalParts, 5);
    QVERIFY(full->wholeFile);
    QCOMPARE(full->attempt, 2);
    QCOMPARE(full->resumeReason, QStringLiteral("retry"));
    // 09:15:00 UTC on that day is 1741079700 seconds after the epoch. The fraction .250 must
    // survive as 250 milliseconds, and the next check shows that a time without a fraction parses
    // as well.
    QCOMPARE(full->heartbeatAt->toMSecsSinceEpoch(), Q_INT64_C(1741079700250));
    QCOMPARE(full->resumeAt->toMSecsSinceEpoch(), Q_INT64_C(1741079700000));
    // An empty date string counts as no date, the same as a missing key.
    QVERIFY(!full->transcribingSince.has_value());
    // Dates must be ISO strings with a "T". The same instant given as a number of seconds, or with
    // a space as separator, is refused.
    QVERIFY(!NativeProcessingLive::date(QJsonValue(1741079700)).has_value());
    QVERIFY(!NativeProcessingLive::date(QJsonValue(QStringLiteral("2025-03-04 09:15:00Z"))).has_value());
}

// Steps are looked up by index, from 0 for upload to 3 for save. An index outside that range, on
// either side, gives no step instead of being clamped to the nearest one.
void TestCaptureUploadRecords::captureSteps()
{
    QCOMPARE(nativeCaptureStep(0), std::optional(NativeCaptureStep::upload));
    QCOMPARE(nativeCaptureStep(3), std::optional(NativeCaptureStep::save));
    QVERIFY(!nativeCaptureStep(4).has_value());
    QVERIFY(!nativeCaptureStep(-1).has_value());
}

// The sentence is chosen in order: a capture still being made on the server, then a missing cloud
// save, then a lecture's study material error or a meeting's insight error, and last the plain
// "saved" text with the title.
void TestCaptureUploadRecords::resultSentence_data()
{
    QTest::addColumn<QString>("session"); // JSON of the fields that matter
    QTest::addColumn<bool>("savedToCloud");
    QTest::addColumn<QString>("insightError");
    QTest::addColumn<QString>("sentence");

    // savedToCloud is false here, yet the sign-in sentence must not appear, which shows that the
    // server capture is tested first.
    QTest::newRow("server capture, not saved") << R"({"serverCaptureId": "c1"})" << false << ""
                                               << "Creating your meeting in the background.";
    QTest::newRow("pending lecture") << R"({"pendingCaptureId": "c1", "purpose": "lecture"})" << true << ""
                                     << "Creating your lecture in the background.";
    // A recorded failure takes the pending capture out of the background case, so the choice moves
    // on to the saved text.
    QTest::newRow("pending but failed") << R"({"pendingCaptureId": "c1", "captureFailure": "x"})" << true << ""
                                        << "Talk saved.";
    QTest::newRow("not saved") << "{}" << false << "" << "Transcript ready. Sign in to save sessions.";
    QTest::newRow("lecture, material error") << R"({"purpose": "lecture", "studyMaterialError": "boom"})" << true
                                             << "" << "Lecture saved. Study material needs a retry.";
    // An empty error counts as none. The insight error is also set in this row and must be
    // ignored, because lectures don't report insights.
    QTest::newRow("lecture, empty material error") << R"({"purpose": "lecture", "studyMaterialError": ""})" << true
                                                   << "pending" << "Talk saved.";
    QTest::newRow("meeting ignores material error") << R"({"studyMaterialError": "boom"})" << true << ""
                                                    << "Talk saved.";
    QTest::newRow("meeting, insights pending") << "{}" << true << "later"
                                               << "Transcript saved. Insights are pending.";
}

void TestCaptureUploadRecords::resultSentence()
{
    QFETCH(QString, session);
    QFETCH(bool, savedToCloud);
    QFETCH(QString, insightError);
    QFETCH(QString, sentence);
    const QJsonObject fields = QJsonDocument::fromJson(session.toUtf8()).object();
    NativeCaptureResult result;
    result.title = QStringLiteral("Talk");
    result.savedToCloud = savedToCloud;
    result.insightError = insightError;
    // An absent key becomes nullopt and a present one a string, possibly empty. The row with an
    // empty material error relies on that difference reaching the result.
    auto text = [&](const char *key) -> std::optional<QString> {
        if (!fields.contains(QLatin1String(key)))
            return std::nullopt;
        return fields.value(QLatin1String(key)).toString();
    };
    result.session.serverCaptureId = text("serverCaptureId");
    result.session.pendingCaptureId = text("pendingCaptureId");
    result.session.captureFailure = text("captureFailure");
    result.session.studyMaterialError = text("studyMaterialError");
    // Without a "purpose" field the session keeps its default purpose, which the rows for meetings
    // depend on.
    if (fields.value(QLatin1String("purpose")) == QJsonValue(QStringLiteral("lecture")))
        result.session.capturePurpose = NativeCapturePurpose::Lecture;
    QCOMPARE(result.statusText(), sentence);
}

QTEST_GUILESS_MAIN(TestCaptureUploadRecords)
#include "tst_captureuploadrecords.moc"
