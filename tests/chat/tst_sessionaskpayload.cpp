// The Ask request body: the whole body of a lecture question against a golden copy, the
// excerpts counted in user-perceived characters, a row without a record, the history window,
// the display title, the stored form of a message and the class tutor's body.

#include "chat/NativeClassTutorContext.h"
#include "chat/SessionAskContext.h"
#include "chat/AskChatMessage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Builds rows, records and messages in memory, turns them into request bodies or stored records,
// and checks the JSON and fields that come out. The helpers supply the sample data, and each slot
// makes its own rows and histories from them, so the slots share only this constant and need no
// order among themselves. The time is fixed because it dates the messages and is handed to the
// session body, which lets the expected timestamps be written out. Its 250 ms are there to show
// that dates made from it are sent in whole seconds.
const QDateTime now(QDate(2026, 5, 4), QTime(9, 15, 30, 250), QTimeZone::utc());

// toNextBoundary() moves from position 0 to the end of each character and returns -1 once none is
// left, so an empty text counts 0.
int graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

NativeSessionRecord lecture()
{
    NativeSessionRecord r;
    r.id = "lec-1";
    r.title = "Thermodynamics";
    r.ownerUserId = "owner-1";
    r.createdAt = "2026-05-01T10:00:00.123Z";
    r.occurredAt = "2026-05-01T09:00:00Z";
    r.preview = "Heat and work";
    r.capturePurpose = NativeCapturePurpose::Lecture;
    // The text is 2 + 80 × 21 + 1 = 1683 characters long, more than the 1400 one excerpt holds, so
    // the golden copy covers a split transcript. The white space at both ends makes any trimming
    // show up there too.
    r.transcript = "  " + QString("Energy is conserved. ").repeated(80) + "\n";
    r.summary = {"First law", "Entropy"};
    r.deadlines = {"Problem set by Friday"};
    r.decisions = {"Exam covers chapters 1-3"};
    r.unresolvedQuestions = {"Is the lab graded?"};
    r.topics = {"Heat", "Work"};
    r.startHere = "Review the first law";
    r.followUp = "Read chapter 2";
    NativeInsightAction a;
    a.title = "Solve problem 3";
    a.summary = "Carnot cycle";
    a.owner = "Me";
    a.priority = "high";
    a.category = "homework";
    a.status = "open";
    a.nextStep = "Draw the cycle";
    a.why = "Graded";
    a.evidence = "Minute 12";
    r.actions = {a};
    return r;
}

// Message n is dated n seconds and 7 ms after the fixed time, so its number can be read back from
// its content, id or date: message 14 falls at 09:15:44.257.
AskChatMessage message(int n, AskChatMessage::Role role)
{
    AskChatMessage m;
    m.id = QString("session-chat-%1").arg(n);
    m.role = role;
    m.content = QString("Message %1").arg(n);
    m.createdAt = now.addSecs(n).addMSecs(7);
    return m;
}

} // namespace

class TestSessionAskPayload : public QObject
{
    Q_OBJECT

private slots:
    void lectureBodyMatchesTheGoldenCopy()
    {
        SessionRowData row;
        row.id = "lec-1";
        // Differs from the record's title, so the golden copy shows which of the two is sent.
        row.title = "Row title";
        row.nativeSession = lecture();

        QList<AskChatMessage> history;
        AskChatMessage greeting = message(0, AskChatMessage::Role::assistant);
        greeting.id = "session-chat-greeting";
        history << greeting;
        // Odd numbers are the user's and even ones the assistant's, so the last message, 14, is an
        // assistant's. With the greeting there are 15 entries, more than the window takes.
        for (int n = 1; n <= 14; ++n)
            history << message(n, n % 2 ? AskChatMessage::Role::user : AskChatMessage::Role::assistant);
        ChatAttachment file;
        file.id = QUuid("{6f1c1a52-0d2b-4c4e-9a8e-1f2a3b4c5d6e}");
        file.name = "notes.pdf";
        file.kind = "pdf";
        file.textExcerpt = "Page text";
        file.byteCount = 2048;
        file.storagePath = "";
        file.imageDataURL = "data:image/jpeg;base64,AA";
        // Message 14 is inside the window, so its file reaches the body. The image data is filled
        // in so that the search for "dataUrl" at the end of this slot means something.
        history.last().attachments = {file};

        const QJsonObject body = SessionAskContext::payload("Quiz me", row, history, now);
        const QString goldenPath = QStringLiteral(TOVRIN_SOURCE_DIR "/tests/chat/data/session_ask_payload.json");
        // With the variable set, the body just built replaces the golden copy, so the comparison
        // below then compares it with itself; only the plain checks after it still test anything.
        // The inner scope closes the file, and so flushes it, before it is read again.
        if (qEnvironmentVariableIsSet("TOVRIN_WRITE_GOLDEN")) {
            QFile out(goldenPath);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QJsonDocument(body).toJson(QJsonDocument::Indented));
        }
        QFile golden(goldenPath);
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Objects compare by key and value, so the order of keys in the file does not matter, but
        // the order of array elements does.
        QCOMPARE(body, QJsonDocument::fromJson(golden.readAll()).object());

        // What the golden copy must hold, said plainly.
        const QJsonObject session = body.value("session").toObject();
        QVERIFY(session.value("scopeNote").toString().contains(u"student\u2019s response"_s));
        // Of messages 1 to 14 the newest 10 stay, oldest first: 5 to 14. The last is dated 30 + 14
        // = 44 seconds, without its fraction.
        QCOMPARE(session.value("chat").toArray().size(), 10);
        QCOMPARE(session.value("chat").toArray().first().toObject().value("content").toString(), u"Message 5"_s);
        QCOMPARE(session.value("chat").toArray().last().toObject().value("createdAt").toString(), u"2026-05-04T09:15:44Z"_s);
        QCOMPARE(session.value("createdAt").toString(), u"2026-05-01T10:00:00.123Z"_s); // the record's, unchanged
        // Searches the whole body as text, so the key is found at any depth.
        QVERIFY(!QJsonDocument(body).toJson().contains("dataUrl"));
    }

    void excerptsCountUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QList<int>>("sizes");
        // "e" with a combining accent is one character of two UTF-16 units.
        const QString accented = u"e\u0301"_s;
        // 3000 characters are 6000 UTF-16 units here. Cutting by units would give pieces of 700
        // characters instead of 1400, 1400 and 200.
        QTest::newRow("3000 characters") << accented.repeated(3000) << QList<int>{1400, 1400, 200};
        // 20000 characters would fill 15 pieces; the limit of 8 stops after 11200.
        QTest::newRow("20000 characters, first 8 pieces") << QString("x").repeated(20000) << QList<int>(8, 1400);
        // A text that ends exactly on the limit must not leave an empty second piece.
        QTest::newRow("exactly 1400") << QString("y").repeated(1400) << QList<int>{1400};
        QTest::newRow("white space only") << u" \n\t "_s << QList<int>{};
    }

    void excerptsCountUserPerceivedCharacters()
    {
        QFETCH(QString, transcript);
        QFETCH(QList<int>, sizes);
        NativeSessionRecord r;
        r.id = "s1";
        r.transcript = transcript;
        const QJsonArray chunks = SessionAskContext::transcriptChunks(r);
        QList<int> got;
        for (const QJsonValue &c : chunks)
            got << graphemes(c["text"].toString());
        QCOMPARE(got, sizes);
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            QCOMPARE(chunks.at(i)["id"].toString(), QString("s1-chunk-%1").arg(i + 1));
            QCOMPARE(chunks.at(i)["label"].toString(), QString("Transcript excerpt %1").arg(i + 1));
        }
        SessionRowData row;
        row.id = "s1";
        row.nativeSession = r;
        const QJsonObject session = SessionAskContext::payload("q", row, {}, now).value("session").toObject();
        // Availability follows the raw text, not the excerpts: the white space row has no excerpts
        // but still counts as available. The transcript itself is sent whole, even where the
        // excerpts stop at 8.
        QCOMPARE(session.value("transcriptAvailable").toBool(), !transcript.isEmpty());
        QCOMPARE(session.value("transcript").toString(), transcript);
    }

    void rowWithoutARecord()
    {
        SessionRowData row;
        row.id = "s7";
        const QJsonObject body = SessionAskContext::payload("q", row, {}, now);
        QCOMPARE(body.value("ownerUserId").toString(), QString());
        const QJsonObject session = body.value("session").toObject();
        QCOMPARE(session.value("capturePurpose").toString(), u"meeting"_s);
        QVERIFY(session.value("scopeNote").toString().startsWith(u"Native iOS personal session Ask Tovrin chat."_s));
        QCOMPARE(session.value("title").toString(), u"Session"_s);
        QCOMPARE(session.value("createdAt").toString(), u"2026-05-04T09:15:30Z"_s);
        QCOMPARE(session.value("occurredAt").toString(), u"2026-05-04T09:15:30Z"_s);
        QCOMPARE(session.value("context").toString(), QString());
        QCOMPARE(session.value("transcriptAvailable").toBool(), false);
        QCOMPARE(session.value("relevantTranscriptChunks").toArray(), QJsonArray());
        QCOMPARE(session.value("meetingMemory").toObject(), QJsonObject());
        QCOMPARE(session.value("insights").toObject(), QJsonObject());
        QCOMPARE(session.value("answerStyle").toObject().value("format").toString(), u"mobile_gpt"_s);

        // A record without a title falls back to the row's, even an empty one.
        NativeSessionRecord untitled;
        untitled.id = "s7";
        row.nativeSession = untitled;
        row.title = "From the row";
        QCOMPARE(SessionAskContext::title(row), u"From the row"_s);
        // With both titles empty, title() gives back an empty string, not the "Session" that the
        // body above holds.
        row.title.clear();
        QCOMPARE(SessionAskContext::title(row), QString());
    }

    void historyOfGreetingAndOneQuestion()
    {
        AskChatMessage greeting = message(0, AskChatMessage::Role::assistant);
        greeting.id = "session-chat-greeting";
        SessionRowData row;
        row.id = "s1";
        const QJsonArray chat = SessionAskContext::payload("q", row, {greeting, message(1, AskChatMessage::Role::user)}, now)
                                    .value("session").toObject().value("chat").toArray();
        QCOMPARE(chat.size(), 1);
        // The whole object is compared, so an extra key such as the message's id would fail here.
        // A message without files still carries an empty list.
        QCOMPARE(chat.first().toObject(), (QJsonObject{{"role", "user"}, {"content", "Message 1"},
                                                       {"createdAt", "2026-05-04T09:15:31Z"}, {"files", QJsonArray()}}));
    }

    void storedFormOfAMessage()
    {
        AskChatMessage m = message(3, AskChatMessage::Role::user);
        ChatAttachment a;
        a.id = QUuid("{6f1c1a52-0d2b-4c4e-9a8e-1f2a3b4c5d6e}");
        a.name = "Photo 1.jpg";
        a.kind = "image/jpeg";
        a.imageDataURL = "data:image/jpeg;base64,AA";
        a.summary = "A cat";
        m.attachments = {a};
        const NativeChatMessageRecord r = m.record();
        QCOMPARE(r.role, u"user"_s);
        QCOMPARE(r.createdAt, u"2026-05-04T09:15:33Z"_s);
        // A message has one date, and its stored record uses it for both fields.
        QCOMPARE(r.updatedAt, r.createdAt);
        QCOMPARE(r.files.size(), 1);
        // QUuid writes lower case in braces by default; the stored id is upper case without them.
        QCOMPARE(r.files.first().id, u"6F1C1A52-0D2B-4C4E-9A8E-1F2A3B4C5D6E"_s);
        QVERIFY(!r.files.first().storagePath);
        // Sources are present but empty, while the storage path and the handoff id have no value
        // at all. The stored form keeps the two cases apart.
        QVERIFY(r.sources.has_value());
        QVERIFY(r.sources->isEmpty());
        QVERIFY(!r.handoffId);
        QCOMPARE(message(4, AskChatMessage::Role::assistant).record().role, u"assistant"_s);
        // Role names match by exact case; an unknown one gives no value instead of a default role.
        QVERIFY(!AskChatMessage::roleFromRawValue("Assistant"));
        QCOMPARE(*AskChatMessage::roleFromRawValue("assistant"), AskChatMessage::Role::assistant);
    }

    void classTutorBody()
    {
        NativeClassTutorContext context;
        context.project.id = "class-1";
        context.project.title = "Physics 101";
        // Deliberately not a class type: the body must say "class_series" whatever the project
        // holds.
        context.project.projectType = "research";
        context.lectureId = "lec-4";
        QList<NativeChatMessageRecord> history;
        NativeChatMessageRecord greeting;
        // Nothing but the id is set, so the id alone has to mark this record as the greeting to
        // leave out.
        greeting.id = "session-chat-greeting";
        history << greeting;
        for (int n = 1; n <= 13; ++n)
            history << message(n, AskChatMessage::Role::user).record();
        const QJsonObject body = context.payload("Explain", history);
        QCOMPARE(body.value("scope").toString(), u"project"_s);
        QCOMPARE(body.value("projectId").toString(), u"class-1"_s);
        QCOMPARE(body.value("ownerUserId").toString(), QString()); // no snapshot
        QVERIFY(!body.contains("attachedFiles"));
        const QJsonObject session = body.value("session").toObject();
        QCOMPARE(session.value("projectType").toString(), u"class_series"_s);
        QCOMPARE(session.value("focusedLectureId").toString(), u"lec-4"_s);
        QCOMPARE(session.value("title").toString(), u"Physics 101"_s);
        const QJsonArray chat = session.value("chat").toArray();
        // The greeting and messages 1 to 3 drop out of the 14 records, leaving 4 to 13. Unlike the
        // lecture chat, each entry keeps its id, and the last one equals the record's full
        // dictionary.
        QCOMPARE(chat.size(), 10);
        QCOMPARE(chat.first().toObject().value("id").toString(), u"session-chat-4"_s);
        QCOMPARE(chat.last().toObject(), history.last().dictionary());

        ProjectCloudSnapshot snapshot;
        snapshot.ownerUserId = "teacher";
        context.project.cloud = snapshot;
        // The owner comes from the project's cloud snapshot, so the same context now names one.
        QCOMPARE(context.payload("q", {greeting}).value("ownerUserId").toString(), u"teacher"_s);
        QCOMPARE(context.payload("q", {greeting}).value("session").toObject().value("chat").toArray(), QJsonArray());
    }
};

// Runs the slots under a core application, without a GUI. The include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSessionAskPayload)
#include "tst_sessionaskpayload.moc"
