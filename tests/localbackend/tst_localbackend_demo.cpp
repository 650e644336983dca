// What the stand-in shows a user in place of the hosted services: the demo class's first lecture
// has its study notes, a streamed capture's job counts the audio its parts stored and its notes
// read like a meeting's, the tutor page speaks the application's bridge, and the legal pages
// carry the site's look.
#include "LocalBackendProcess.h"

#include "State.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QtTest>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Cuts a full URL down to its path and query, since the requests here are made with
// server-relative paths. FullyEncoded keeps escapes as they were issued: a path of /a%20b with
// query x=1 comes back as /a%20b?x=1, where a decoded space would break the request line. The
// question mark is added even when the query is empty.
QString pathOf(const QString &absolute)
{
    const QUrl url(absolute);
    return url.path(QUrl::FullyEncoded) + u'?' + url.query(QUrl::FullyEncoded);
}

} // namespace

// All tests share the one server process started in initTestCase, so whatever a test stores stays
// there for the tests after it. Qt Test runs the slots in declaration order.
class TestLocalBackendDemo : public QObject
{
    Q_OBJECT

    LocalBackendProcess lb;
    // Empty until initTestCase fills it. Requests that pass it act as the signed-in user; the part
    // uploads and the page fetches leave it out.
    Headers me;
    QString userId;

    // Asks the server anew on each call and does not check the status. A reply without rowsByTable
    // gives an empty object, so a failure surfaces in the caller as a row that cannot be found.
    QJsonObject cloudRows()
    {
        return lb.request("GET", "/api/cloud-rows", {}, me).json().value("rowsByTable").toObject();
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // server or a token.
        QVERIFY2(lb.start(), qPrintable(lb.output().join('\n')));
        const QJsonObject tokens = lb.signInDirectly();
        userId = tokens.value("user").toObject().value("id").toString();
        me = {{"Authorization", "Bearer " + tokens.value("access_token").toString().toUtf8()}};
    }

    void classLectureNotesAreWritten()
    {
        QString classId;
        for (const QJsonValue &p : cloudRows().value("tovrin_projects").toArray())
            if (p["name"].toString() == "Cell Biology")
                classId = p["id"].toString();
        // Stops before an empty id goes into the query below, where the failure would be harder to
        // read.
        QVERIFY(!classId.isEmpty());
        const auto read = lb.request("GET", "/api/class-series?projectId=" + classId + "&ownerUserId=" + userId, {}, me);
        QCOMPARE(read.status, 200);
        const QJsonObject lectures = read.json().value("workspace").toObject().value("lectures").toObject();
        QJsonObject first;
        for (const QJsonValue &s : read.json().value("sessions").toArray())
            if (s["title"].toString() == "Lecture 1")
                first = s.toObject();
        // Needed before the stale check: on an empty object a missing "stale" reads as false, and
        // that check would pass with no lecture found.
        QVERIFY(!first.isEmpty());
        // Written from its own transcript, so the app counts it current and shows no job.
        QVERIFY(!first.value("stale").toBool());
        // Notes are keyed by session id, apart from the session rows that hold the transcript.
        const QJsonObject material = lectures.value(first.value("id").toString()).toObject();
        QVERIFY(material.value("sections").toArray().size() >= 2);
        const QString transcript = first.value("transcript").toString();
        QVERIFY(transcript.split(' ', Qt::SkipEmptyParts).size() >= 20);
        // The fingerprint is the lower-case hex SHA-256 of the trimmed UTF-8 transcript.
        // Whitespace at either end does not change it, but any edit inside the text does.
        QCOMPARE(material.value("sourceFingerprint").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(transcript.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(!first.value("transcriptSegments").toArray().isEmpty());
        // Its flashcards and practice come with it.
        const QJsonObject ask{{"sessionId", first.value("id")}, {"ownerUserId", userId}};
        const auto cards = lb.request("POST", "/api/lecture-flashcards", QJsonDocument(ask).toJson(), me);
        QCOMPARE(cards.status, 200);
        QVERIFY(!cards.json().value("deck").toObject().value("cards").toArray().isEmpty());
    }

    void streamedCaptureCountsTheStoredParts()
    {
        // Chosen by the client and used throughout: the same string names the capture, the row in
        // capture_jobs and the job in /api/jobs/.
        const QString capture = "demo-stream-size";
        // Sends one step of the capture. The steps run begin, then ticket and complete for each
        // part, then seal; for seal the chunk object carries the totals instead of a part.
        const auto chunks = [&](const QString &action, const QJsonObject &chunk) {
            return lb.request("POST", "/api/recording-chunks",
                              QJsonDocument(QJsonObject{{"captureId", capture}, {"action", action}, {"chunk", chunk}}).toJson(), me);
        };
        QCOMPARE(chunks("begin", {}).status, 200);
        // Two parts of different sizes, as storage receives them.
        const QList<QByteArray> parts{QByteArray(5000, 'a'), QByteArray(3210, 'b')};
        // Running offset in milliseconds. Part 0 spans 0 to 180000 and part 1 spans 180000 to
        // 360000, so after the loop it holds the whole duration, which seal and the completion
        // request reuse.
        qint64 at = 0;
        for (int i = 0; i < parts.size(); ++i) {
            QJsonObject chunk{{"sequence", i}, {"startMs", at}, {"endMs", at + 180000}, {"size", parts[i].size()}};
            const auto ticket = chunks("ticket", chunk);
            QCOMPARE(ticket.status, 200);
            // Sent without the authorization header, so the ticket's URL has to be enough for the
            // upload.
            QCOMPARE(lb.request("PUT", pathOf(ticket.json().value("uploadUrl").toString()), parts[i]).status, 200);
            // Added only once the bytes are uploaded; the ticket request goes out without a hash.
            chunk.insert("sha256", QString::fromLatin1(QCryptographicHash::hash(parts[i], QCryptographicHash::Sha256).toHex()));
            QCOMPARE(chunks("complete", chunk).status, 200);
            at += 180000;
        }
        QCOMPARE(chunks("seal", {{"chunkCount", 2}, {"durationMs", at}}).status, 200);
        // Carries no byte size, so the size checked below cannot have come from this request. The
        // chunk count and duration repeat what seal was given.
        const QJsonObject complete{{"captureId", capture}, {"title", "Design review"}, {"purpose", "meeting"},
                                   {"durationMs", at}, {"streamOnly", true},
                                   {"progressive", QJsonObject{{"chunkCount", 2}, {"durationMs", at}}}};
        QCOMPARE(lb.request("POST", "/api/uploads/complete", QJsonDocument(complete).toJson(), me).status, 202);

        // Reads the server's state folder directly, after the 202, to see the stored job row
        // itself.
        State state(lb.stateFolder());
        const auto job = state.table("capture_jobs").find(capture);
        QVERIFY(job);
        // 5000 + 3210 = 8210. Because the sizes differ, counting one part twice would give 10000
        // or 6420 and fail.
        QCOMPARE(qint64(job->value("size").toDouble()), qint64(parts[0].size() + parts[1].size()));

        // Finished, its notes read as a meeting's, with nothing of the server's own workings.
        QCOMPARE(lb.control("clock", {{"advanceSeconds", 10}}).status, 200);
        const auto done = lb.request("GET", "/api/jobs/" + capture, {}, me);
        QCOMPARE(done.status, 200);
        const QJsonArray summary = done.json().value("session").toObject().value("insights").toObject().value("summary").toArray();
        QVERIFY(!summary.isEmpty());
        for (const QJsonValue &line : summary) {
            QVERIFY2(!line.toString().contains("bytes") && !line.toString().contains("backend"), qPrintable(line.toString()));
        }
        // 360000 ms is 6 minutes. If the summary had only one line, at(1) would give an undefined
        // value whose string is empty, so the check would fail rather than crash.
        QVERIFY(summary.at(1).toString().contains("6 minutes"));
    }

    void tutorPageSpeaksTheBridge()
    {
        const auto page = lb.request("GET", "/tutor-embed.html");
        QCOMPARE(page.status, 200);
        // Kept as raw bytes; the searches below match exactly, so a change of quotes or spacing in
        // the page's script or markup counts as missing.
        const QByteArray html = page.body;
        // Every call the application makes into the page, and every message the page posts.
        for (const char *name : {"window.__tovrinTutorToken", "window.tovrinTutorSetToken", "window.tovrinTutorMicState",
                                 "window.tovrinTutorMicChunk", "window.tovrinTutor = { leave", "window.tovrinTutorMic.start()",
                                 "window.tovrinTutorMic.stop()", "webkit.messageHandlers.tovrinTutor",
                                 "type: 'needsToken'", "type: 'micStart'", "type: 'micStop'", "type: 'end'", "type: 'haptic'"})
            QVERIFY2(html.contains(name), name);
        // A question typed or said, a file, and the way out; none of the old test controls.
        for (const char *control : {"<textarea id=\"question\"", "type=\"file\"", "id=\"start\"", "id=\"stop\"",
                                    "id=\"send\"", "id=\"end\"", "id=\"ask\"", "prefers-color-scheme"})
            QVERIFY2(html.contains(control), control);
        for (const char *old : {"Ask for a token", "Start microphone", "Stop microphone"})
            QVERIFY2(!html.contains(old), old);
    }

    void legalPagesCarryTheSiteLook_data()
    {
        // Column names and types must match the QFETCH calls in the test below, which runs once
        // for each row.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        for (const auto &[page, title] : {std::pair{"terms", "Terms of Service"}, std::pair{"privacy", "Privacy Policy"},
                                          std::pair{"cookies", "Cookie Policy"}, std::pair{"refunds", "Refund Policy"},
                                          std::pair{"copyright", "Copyright Policy"}, std::pair{"accessibility", "Accessibility"}})
            QTest::newRow(page) << QString(page) << QString(title);
    }

    void legalPagesCarryTheSiteLook()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        // Each page is fetched in both forms, so the six rows make twelve requests.
        for (const QString &form : {QStringLiteral("/site/"), QStringLiteral("/app/")}) {
            const auto answer = lb.request("GET", form + page);
            QCOMPARE(answer.status, 200);
            const QString html = QString::fromUtf8(answer.body);
            QVERIFY(html.contains("<title>" + title + "</title>"));
            QVERIFY(html.contains("<style>"));
            QVERIFY(html.contains("font: 15px/1.55 system-ui"));
            QVERIFY(html.contains("@media (prefers-color-scheme: dark)"));
            // A document, not a line: several sections above the links to the other five.
            QVERIFY(html.count("<h2>") >= 3);
            QCOMPARE(html.count("<footer><nav>"), 1);
            // Counts links over the whole page, not just the footer: six in all, one of them
            // outside the five to the other pages. Adding a link anywhere in the text changes this
            // number.
            QCOMPARE(html.count("<a href=\"") - 1, 5);
            // Checks both ways: the embed class must be present under /app/ and absent under
            // /site/.
            QCOMPARE(html.contains("<body class=\"embed\">"), form == QLatin1String("/app/"));
        }
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLocalBackendDemo)
#include "tst_localbackend_demo.moc"
