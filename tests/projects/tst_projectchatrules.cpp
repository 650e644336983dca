// The project chat's pure rules: the request payload against a golden object and its edge
// cases, the stored form of a message and back, the phase texts, which session an answer's
// times link to, the @mention list and its keys, and where a send goes.

#include "projects/ProjectAskContext.h"
#include "projects/ProjectChatRules.h"
#include "chat/AskChatMessage.h"
#include "projects/ProjectChatPhase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// The builders in this namespace make the input for the rule tests below, which call the rules
// directly, without a backend or a view model. The six arguments here are all strings, so two
// swapped ones still compile; the order is badge, title, subtitle, detail, source type, session
// id.
ProjectCloudTimelineItem item(const QString &badge, const QString &title, const QString &subtitle,
                              const QString &detail, const QString &sourceType, const QString &sessionId)
{
    ProjectCloudTimelineItem i;
    i.badge = badge;
    i.title = title;
    i.subtitle = subtitle;
    i.detail = detail;
    i.sourceType = sourceType;
    i.sessionId = sessionId;
    return i;
}

// The two optionals keep "absent" apart from "empty", which a plain string could not do for the
// image data and the storage path.
ChatAttachment attachment(const QString &name, const QString &kind, qint64 size, const QString &excerpt,
                                 std::optional<QString> dataURL, std::optional<QString> path)
{
    ChatAttachment a;
    // A new random id on each call, so a payload that carried it could never equal the fixed
    // golden object.
    a.id = QUuid::createUuid();
    a.name = name;
    a.kind = kind;
    a.byteCount = size;
    a.textExcerpt = excerpt;
    a.imageDataURL = dataURL;
    a.storagePath = path;
    return a;
}

// The project with its details loaded. The golden object was written for exactly these values, so
// a change here needs the same change in the JSON file. Tests that want something else alter the
// copy they get back.
ProjectRowData fullProject()
{
    ProjectCloudSnapshot s;
    s.ownerUserId = u"owner-1"_s;
    s.name = u"Q2 Launch"_s;
    s.updatedAt = u"2026-03-04T09:15:00Z"_s;
    s.createdAt = u"2026-01-01T00:00:00Z"_s;
    s.currentGoal = u"Ship the beta"_s;
    s.sessions = {item(u"S"_s, u"Kickoff"_s, QString(), QString(), QString(), u"s1"_s)};
    s.files = {ProjectCloudFile{u"f1"_s, u"Brief.pdf"_s, u"pdf"_s, u"The plan."_s, QString(), QString()}};
    s.members = {ProjectCloudMember{u"m1"_s, u"Mara Lind"_s, u"mara@x.com"_s, u"admin"_s, u"active"_s, QString()},
                 ProjectCloudMember{u"m2"_s, u"Omar"_s, QString(), u"member"_s, u"active"_s, QString()}};
    // The two tasks leave out different fields: this one has no owner, the finished one has no due
    // label. The second member likewise has no e-mail.
    ProjectCloudTask open;
    open.title = u"Write FAQ"_s;
    open.dueLabel = u"Fri"_s;
    open.status = u"open"_s;
    ProjectCloudTask done;
    done.owner = u"Mara Lind"_s;
    done.title = u"Ship"_s;
    done.status = u"done"_s;
    s.tasks = {open, done};
    s.memory = {u"Beta is 40 teams."_s};
    s.decisions = {u"Keep free plan."_s};
    s.openQuestions = {u"Translate?"_s};
    s.nextSteps = {u"Draft email"_s};
    s.dataTimeline = {item(u"F"_s, u"Brief.pdf"_s, u"Mar 1"_s, u"The plan."_s, QString(), QString()),
                      item(u"M"_s, u"Memory"_s, u"Mar 2"_s, u"Scope."_s, QString(), QString()),
                      item(u"S"_s, u"Kickoff"_s, u"Mar 3"_s, u"Owners."_s, u"session"_s, u"s1"_s)};
    ProjectRowData row;
    row.id = u"p1"_s;
    row.title = u"Q2 Launch"_s;
    // The snapshot is optional. Its name and the row's title are separate values that happen to be
    // equal here, which lets displayTitleIsExact change the title alone.
    row.cloud = s;
    return row;
}

// The default time is fixed, not the current one, so that results are the same on each run.
AskChatMessage message(const QString &id, AskChatMessage::Role role, const QString &content,
                           const QDateTime &at = QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc()))
{
    AskChatMessage m;
    m.id = id;
    m.role = role;
    m.content = content;
    m.createdAt = at;
    return m;
}

// The default transcript is not empty because timeTarget passes over sessions without one; a test
// of that case passes an empty string.
NativeSessionRecord session(const QString &id, const QString &title, const QString &updatedAt,
                            const QString &transcript = u"Speaker 1: hello"_s)
{
    NativeSessionRecord r;
    r.id = id;
    r.title = title;
    r.updatedAt = updatedAt;
    r.transcript = transcript;
    return r;
}

ProjectChatMember member(const QString &name, const QString &email, bool isYou = false)
{
    return {name, email, isYou};
}

} // namespace

// Makes the enum known to Qt's meta-type system, so that askSheet_data can use it as a column. The
// macro belongs at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(ProjectChatRules::TeammateAskSheet)

class TestProjectChatRules : public QObject
{
    Q_OBJECT

private slots:
    void payloadMatchesTheGoldenObject()
    {
        const ChatAttachment pdf = attachment(u"Brief.pdf"_s, u"pdf"_s, 120, u"The plan."_s, std::nullopt, std::nullopt);
        // The three photos cover image data alone, image data with a storage path, and neither of
        // the two. The PDF has an excerpt instead, and is also attached to the question below.
        const QList<ChatAttachment> files{
            pdf,
            attachment(u"Photo 1.jpg"_s, u"image/jpeg"_s, 0, QString(), u"data:image/jpeg;base64,AAA"_s, std::nullopt),
            attachment(u"Photo 2.jpg"_s, u"image/jpeg"_s, 0, QString(), u"data:image/jpeg;base64,BBB"_s, u"u/p1/2.jpg"_s),
            attachment(u"Photo 3.jpg"_s, u"image/jpeg"_s, 0, QString(), std::nullopt, std::nullopt)};
        AskChatMessage greeting = message(u"project-chat-greeting"_s, AskChatMessage::Role::assistant, u"Ask about ECG."_s);
        // A local time: the payload writes UTC.
        AskChatMessage asked = message(u"project-chat-1"_s, AskChatMessage::Role::user, u"What changed?"_s,
                                           QDateTime(QDate(2026, 3, 4), QTime(12, 0), QTimeZone(2 * 3600)));
        asked.attachments = {pdf};
        // The 700 milliseconds make the golden object also settle how a fraction of a second is
        // written.
        const AskChatMessage answered = message(u"project-chat-2"_s, AskChatMessage::Role::assistant,
                                                    u"Launch moved."_s,
                                                    QDateTime(QDate(2026, 3, 4), QTime(10, 0, 5, 700), QTimeZone::utc()));
        const QJsonObject payload =
            ProjectAskContext::payload(u"What changed?"_s, fullProject(), files, {greeting, asked, answered});

        // The source folder is compiled in, so the test finds the file from any working directory.
        QFile golden(QStringLiteral(TOVRIN_SOURCE_DIR "/tests/projects/data/project_ask_payload.json"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QJsonObject expected = QJsonDocument::fromJson(golden.readAll()).object();
        // A file that does not parse gives an empty object. This check reports that as a broken
        // golden file instead of a wrong payload.
        QVERIFY(!expected.isEmpty());
        // Prints the whole payload on a mismatch, so that it can be compared with the JSON file by
        // eye.
        if (payload != expected)
            qWarning().noquote() << QJsonDocument(payload).toJson();
        QCOMPARE(payload, expected);
    }

    // A row whose snapshot has not arrived still gives a payload of the full shape: dates and
    // owner are present but empty, and the lists are there without entries.
    void payloadWithoutASnapshot()
    {
        ProjectRowData row;
        row.id = u"p2"_s;
        row.title = u"Q2 Launch"_s;
        const QJsonObject payload = ProjectAskContext::payload(u"Hi"_s, row, {}, {});
        // Compared as a QJsonValue on purpose. A missing key gives an undefined value, which
        // differs from an empty string, whereas toString() would return an empty string for both.
        QCOMPARE(payload.value("ownerUserId"), QJsonValue(u""_s));
        const QJsonObject session = payload.value("session").toObject();
        QCOMPARE(session.keys().size(), 12);
        QCOMPARE(session.value("createdAt"), QJsonValue(u""_s));
        QCOMPARE(session.value("occurredAt"), QJsonValue(u""_s));
        QCOMPARE(session.value("insights").toObject().value("updated"), QJsonValue(u""_s));
        QCOMPARE(session.value("projectFiles").toArray().size(), 0);
        const QJsonObject memory = session.value("meetingMemory").toObject();
        QCOMPARE(memory.keys().size(), 6);
        QVERIFY(!memory.contains("memory"));
        // Each of the six keys must hold an actual empty array; null or a missing value would fail
        // here.
        for (const QString &key : memory.keys())
            QCOMPARE(memory.value(key), QJsonValue(QJsonArray()));
        // Without a snapshot the sentence uses the title as shown, here "ECG" for the row title
        // "Q2 Launch". With a snapshot the context starts with the snapshot's own name instead.
        QCOMPARE(session.value("context").toString(), u"Project ECG is selected, but its details have not loaded yet."_s);
        QCOMPARE(session.value("chat").toArray().size(), 0);
    }

    // Only the exact title is replaced. There is no case folding and no trimming, so "q2 launch"
    // and "Q2 Launch " with its final blank pass through unchanged.
    void displayTitleIsExact_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exact") << u"Q2 Launch"_s << u"ECG"_s;
        QTest::newRow("case") << u"q2 launch"_s << u"q2 launch"_s;
        QTest::newRow("trailing blank") << u"Q2 Launch "_s << u"Q2 Launch "_s;
    }
    void displayTitleIsExact()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        ProjectRowData row = fullProject();
        // Only the row's title changes; the snapshot keeps the name "Q2 Launch", which the check
        // on the context relies on.
        row.title = title;
        const QJsonObject session = ProjectAskContext::payload(u"Hi"_s, row, {}, {}).value("session").toObject();
        QCOMPARE(session.value("title").toString(), shown);
        QCOMPARE(session.value("insights").toObject().value("project").toString(), shown);
        // The snapshot's own name is never replaced.
        QVERIFY(session.value("context").toString().startsWith(u"Project Q2 Launch."_s));
    }

    // The history has 13 entries, the greeting and twelve messages. The last ten are "text 3" to
    // "text 12", still oldest first.
    void chatKeepsTheLastTenWithoutTheGreeting()
    {
        QList<AskChatMessage> history{message(u"project-chat-greeting"_s, AskChatMessage::Role::assistant, u"Hi"_s)};
        // Odd numbers are the user's and even ones the assistant's, so the twelfth and last
        // message has the role "assistant".
        for (int i = 1; i <= 12; ++i)
            history.append(message(u"m%1"_s.arg(i), i % 2 ? AskChatMessage::Role::user : AskChatMessage::Role::assistant,
                                   u"text %1"_s.arg(i)));
        const QJsonArray chat =
            ProjectAskContext::payload(u"Hi"_s, fullProject(), {}, history).value("session").toObject().value("chat").toArray();
        QCOMPARE(chat.size(), 10);
        QCOMPARE(chat.first().toObject().value("content").toString(), u"text 3"_s);
        QCOMPARE(chat.last().toObject().value("content").toString(), u"text 12"_s);
        QCOMPARE(chat.last().toObject().value("role").toString(), u"assistant"_s);
    }

    // A message does not come back identical from its stored form: the fraction of a second, the
    // attachment's id and its image data are lost, while the hand-off id and the storage path
    // survive.
    void recordRoundTrip()
    {
        AskChatMessage m = message(u"project-chat-x"_s, AskChatMessage::Role::assistant, u"To Mara: the FAQ"_s,
                                       QDateTime(QDate(2026, 3, 4), QTime(10, 0, 1, 900), QTimeZone::utc()));
        m.attachments = {attachment(u"a.png"_s, u"image/jpeg"_s, 5, u""_s, u"data:x"_s, u"u/a.jpg"_s)};
        m.handoffId = u"ask-1"_s;
        NativeChatMessageRecord r = m.record(AskChatMessage::NoSources::absent);
        // Fractions are cut off, not rounded: 10:00:01.900 is stored as 10:00:01.
        QCOMPARE(r.createdAt, u"2026-03-04T10:00:01Z"_s);
        QCOMPARE(r.updatedAt, r.createdAt);
        QVERIFY(!r.sources.has_value()); // none, not an empty list
        // The stored attachment id is in upper case and without braces, while QUuid writes lower
        // case by itself.
        QCOMPARE(r.files.first().id, m.attachments.first().id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(r.handoffId, std::optional<QString>(u"ask-1"_s));

        // The moment of reading is passed in, so the fallback for unreadable dates can be checked
        // exactly.
        const QDateTime now(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc());
        const auto back = AskChatMessage::fromRecord(r, now);
        QVERIFY(back);
        QVERIFY(back->sources.isEmpty());
        QCOMPARE(back->handoffId, m.handoffId);
        QCOMPARE(back->createdAt, QDateTime(QDate(2026, 3, 4), QTime(10, 0, 1), QTimeZone::utc()));
        QCOMPARE(back->attachments.size(), 1);
        // Reading gives the attachment a new id, so attachments from before and after a reload
        // cannot be matched by id. The storage path is the value that stays the same.
        QVERIFY(back->attachments.first().id != m.attachments.first().id);
        QCOMPARE(back->attachments.first().storagePath, m.attachments.first().storagePath);
        QVERIFY(!back->attachments.first().imageDataURL);
        QVERIFY(*back != m);

        // Unreadable dates become the moment of reading; other roles are dropped.
        r.createdAt = u"yesterday"_s;
        QCOMPARE(AskChatMessage::fromRecord(r, now)->createdAt, now);
        // The fallback time is kept in the message, so storing it again writes the moment of
        // reading and not the unreadable text.
        QCOMPARE(AskChatMessage::fromRecord(r, now)->record(AskChatMessage::NoSources::absent).updatedAt, u"2026-05-01T08:00:00Z"_s);
        // Roles are compared exactly, so "Assistant" with a capital letter is dropped just like an
        // unknown or empty role.
        for (const QString &role : {u"system"_s, u"Assistant"_s, u""_s}) {
            r.role = role;
            QVERIFY(!AskChatMessage::fromRecord(r, now));
        }
    }

    // Only the exact phase text is recognised. A trailing ellipsis or a small first letter gives
    // no phase at all.
    void phaseTexts()
    {
        QCOMPARE(ProjectChatPhases::fromRawValue(u"Generating answer"_s), std::optional(ProjectChatPhase::generating));
        QCOMPARE(ProjectChatPhases::fromRawValue(u"Finding project memory"_s), std::optional(ProjectChatPhase::finding));
        QVERIFY(!ProjectChatPhases::fromRawValue(u"Generating answer…"_s));
        QVERIFY(!ProjectChatPhases::fromRawValue(u"generating answer"_s));
    }

    // A source label leads to a session once its endings are removed and the rest equals the
    // session's title. If no label fits, the latest session that qualifies is taken.
    void timeTarget_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("expected"); // empty: no target
        QTest::newRow("kind suffix") << QStringList{u"Weekly sync · meeting"_s} << u"s-weekly"_s;
        // The kind goes first and then the date: "Weekly sync (2026-03-04) · meeting" becomes
        // "Weekly sync (2026-03-04)", then "Weekly sync".
        QTest::newRow("date then kind") << QStringList{u"Weekly sync (2026-03-04) · meeting"_s} << u"s-weekly"_s;
        // In this order the kind is not at the end, so only the date goes. What remains is "Weekly
        // sync · meeting", which is no session's title, and the latest session is used.
        QTest::newRow("kind then date keeps kind")
            << QStringList{u"Weekly sync · meeting (2026-03-04)"_s} << u"s-latest"_s;
        QTest::newRow("characters cut") << QStringList{u"Weekly sync · characters 1200-2400 · file"_s} << u"s-weekly"_s;
        QTest::newRow("case counts") << QStringList{u"weekly sync · meeting"_s} << u"s-latest"_s;
        // "Nothing" matches no session and is passed over. "Old review" is the next label and
        // wins, although "Weekly sync" would fit as well.
        QTest::newRow("first match decides")
            << QStringList{u"Nothing · file"_s, u"Old review · session"_s, u"Weekly sync"_s} << u"s-old"_s;
        QTest::newRow("no sources: latest") << QStringList{} << u"s-latest"_s;
        // Seven labels without a match come first, so the search must not end before the eighth.
        QTest::newRow("eighth source still matches")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"Old review"_s} << u"s-old"_s;
    }
    void timeTarget()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, expected);
        ProjectRowData project = fullProject();
        // The timeline decides which sessions belong to the project. "s-outside" is left out of it
        // and so can never be the target, despite its fitting title and its first place in the
        // store.
        project.cloud->dataTimeline = {item(u"S"_s, QString(), QString(), QString(), QString(), u"s-weekly"_s),
                                       item(u"S"_s, QString(), QString(), QString(), QString(), u"s-old"_s),
                                       item(u"S"_s, QString(), QString(), QString(), QString(), u"s-latest"_s),
                                       item(u"S"_s, QString(), QString(), QString(), QString(), u"s-untranscribed"_s)};
        // By date alone "s-untranscribed" and then "s-outside" would be the latest. The first has
        // no transcript and the second is not in the timeline, which leaves "s-latest" of 10
        // March. The blank and the tab around one "Weekly sync" show that session titles are
        // trimmed before they are compared.
        const QList<NativeSessionRecord> sessions{
            session(u"s-outside"_s, u"Weekly sync"_s, u"2026-04-01T00:00:00Z"_s),
            session(u"s-untranscribed"_s, u"Weekly sync"_s, u"2026-05-01T00:00:00Z"_s, QString()),
            session(u"s-weekly"_s, u" Weekly sync\t"_s, u"2026-03-04T00:00:00Z"_s),
            session(u"s-old"_s, u"Old review"_s, u"2026-01-01T00:00:00Z"_s),
            session(u"s-latest"_s, u"Planning"_s, u"2026-03-10T00:00:00Z"_s)};
        AskChatMessage answer = message(u"a"_s, AskChatMessage::Role::assistant, u"At 01:30."_s);
        for (const QString &label : labels)
            answer.sources.append(NativeChatSource{label, u"text"_s});
        const auto target = ProjectChatRules::timeTarget(answer, &project, sessions);
        // Having no target is turned into an empty string, so that both outcomes fit one column.
        QCOMPARE(target ? target->sessionId : QString(), expected);
    }

    void timeTargetEdges()
    {
        ProjectRowData project = fullProject();
        project.cloud->dataTimeline = {item(u"S"_s, QString(), QString(), QString(), QString(), u"a"_s),
                                       item(u"S"_s, QString(), QString(), QString(), QString(), u"b"_s),
                                       item(u"S"_s, QString(), QString(), QString(), QString(), u"c"_s)};
        NativeSessionRecord a = session(u"a"_s, u"A"_s, u"2026-03-01T00:00:00Z"_s);
        NativeSessionRecord b = session(u"b"_s, u"B"_s, u"2026-03-01T00:00:00Z"_s);
        // No date at all. It is put first in both lists below to show that its place in the store
        // does not help it.
        NativeSessionRecord c = session(u"c"_s, u"C"_s, QString());
        a.durationMs = 90500;
        // There are no sources, so the choice falls to the dates alone.
        const AskChatMessage answer = message(u"x"_s, AskChatMessage::Role::assistant, u"Hi"_s);
        // Equal dates: the first in the store wins; no readable date loses to any date.
        auto target = ProjectChatRules::timeTarget(answer, &project, {c, a, b});
        QCOMPARE(target->sessionId, u"a"_s);
        // 90500 milliseconds become 90.5 seconds; the fraction is kept.
        QCOMPARE(target->durationSeconds, 90.5);
        target = ProjectChatRules::timeTarget(answer, &project, {c, b, a});
        QCOMPARE(target->sessionId, u"b"_s);
        // No duration was set on this session, and it is reported as zero.
        QCOMPARE(target->durationSeconds, 0.0);
        // Only answers in a bubble with a project link their times.
        QVERIFY(!ProjectChatRules::timeTarget(message(u"q"_s, AskChatMessage::Role::user, u"Hi"_s), &project, {a}));
        // The project may be null, and it may also lack its snapshot, as the next case shows; both
        // give no target.
        QVERIFY(!ProjectChatRules::timeTarget(answer, nullptr, {a}));
        ProjectRowData bare;
        QVERIFY(!ProjectChatRules::timeTarget(answer, &bare, {a}));
        // Both endings go, the kind first and then the character range.
        QCOMPARE(ProjectChatRules::sourceLabel(u"Kickoff notes · characters 1200-2400 · file"_s), u"Kickoff notes"_s);
    }

    // The list is offered only while the draft is a single "@" word: the sign comes first and
    // nothing ends the word. The results keep the order of the members.
    void mentionOptions_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QStringList>("names");
        // Seven others are in the list but six names come back: the offer stops at six, and the
        // last member is cut.
        QTest::newRow("at sign alone: everyone but me")
            << u"@"_s << QStringList{u"Mara Lind"_s, u"Omar Malik"_s, u"Jon"_s, u"Ada"_s, u"Bea"_s, u"Cy"_s};
        // The third name does not contain "ma" itself; that member is found through the e-mail
        // address, which begins with "mark". The viewer's own address also begins with "ma", yet
        // the viewer is left out.
        QTest::newRow("name, word and e-mail") << u"@ma"_s << QStringList{u"Mara Lind"_s, u"Omar Malik"_s, u"Jon"_s};
        QTest::newRow("case folded") << u"@MA"_s << QStringList{u"Mara Lind"_s, u"Omar Malik"_s, u"Jon"_s};
        QTest::newRow("space after the word") << u"@ma "_s << QStringList{};
        // Has its own row because in many regular expressions "$" also matches just before a final
        // line break.
        QTest::newRow("final line break") << u"@ma\n"_s << QStringList{};
        QTest::newRow("text before") << u"hi @ma"_s << QStringList{};
        QTest::newRow("second at sign") << u"@ma@"_s << QStringList{};
        QTest::newRow("no one") << u"@zz"_s << QStringList{};
    }
    void mentionOptions()
    {
        QFETCH(QString, draft);
        QFETCH(QStringList, names);
        const QList<ProjectChatMember> members{member(u"Me Myself"_s, u"ma@me.com"_s, true),
                                               member(u"Mara Lind"_s, u"mara@x.com"_s),
                                               member(u"Omar Malik"_s, u"omar@x.com"_s),
                                               member(u"Jon"_s, u"mark.jon@x.com"_s),
                                               member(u"Ada"_s, u"ada@x.com"_s),
                                               member(u"Bea"_s, u"bea@x.com"_s),
                                               member(u"Cy"_s, u"cy@x.com"_s),
                                               member(u"Dee"_s, u"dee@x.com"_s)};
        QStringList got;
        for (const ProjectChatMember &m : ProjectChatRules::mentionOptions(draft, members))
            got << m.name;
        QCOMPARE(got, names);
    }

    void mentionKeys()
    {
        // Three rows: up from the first wraps to the third; down from the third to the first.
        QCOMPARE(ProjectChatRules::previousIndex(0, 3), 2);
        QCOMPARE(ProjectChatRules::nextIndex(2, 3), 0);
        // Five rows shrank to two while the fourth was highlighted: the second shows, down gives the first.
        QCOMPARE(ProjectChatRules::clampedIndex(4, 2), 1);
        // The index is brought into range before the step: 4 becomes 1, the last row, and the next
        // one wraps to 0. Wrapping 4 + 1 directly by two rows would give 1.
        QCOMPARE(ProjectChatRules::nextIndex(4, 2), 0);
        // An empty list has no row to highlight, and -1 says so; callers must not use it as an
        // index.
        QCOMPARE(ProjectChatRules::clampedIndex(0, 0), -1);
        // The blank at the end matters: it ends the mention, so the list closes after a choice.
        QCOMPARE(ProjectChatRules::chosenMentionDraft(member(u"Mara Lind"_s, u""_s)), u"@Mara Lind "_s);
    }

    // The enums travel as plain int columns and are cast back in the test. The last column is the
    // number of people the picker offers, which is zero on the other routes.
    void routing_data()
    {
        using K = ProjectChatMention::Kind;
        using R = ProjectChatRoute::Kind;
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("hasFiles");
        QTest::addColumn<int>("mention");
        QTest::addColumn<int>("candidates");
        QTest::addColumn<bool>("othersExist");
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("offered");
        QTest::newRow("one teammate") << false << false << int(K::one) << 1 << true << int(R::ask) << 0;
        // A file turns the same draft into a question to the assistant, even though exactly one
        // teammate fits.
        QTest::newRow("one teammate, with a file") << false << true << int(K::one) << 1 << true << int(R::question) << 0;
        QTest::newRow("prompt chip ignores the mention") << true << false << int(K::one) << 1 << true << int(R::question) << 0;
        QTest::newRow("two fit") << false << false << int(K::many) << 2 << true << int(R::picker) << 2;
        // With no fitting name the picker offers the other members instead, here two, although the
        // reading itself brought no candidates.
        QTest::newRow("nobody fits, others exist") << false << false << int(K::unknown) << 0 << true << int(R::picker) << 2;
        QTest::newRow("nobody fits, I am alone") << false << false << int(K::unknown) << 0 << false << int(R::question) << 0;
        // Naming oneself never opens the picker, even when there are others to choose from.
        QTest::newRow("myself") << false << false << int(K::yourself) << 0 << true << int(R::question) << 0;
        QTest::newRow("no mention") << false << false << int(K::none) << 0 << true << int(R::question) << 0;
    }
    void routing()
    {
        QFETCH(bool, hasText);
        QFETCH(bool, hasFiles);
        QFETCH(int, mention);
        QFETCH(int, candidates);
        QFETCH(bool, othersExist);
        QFETCH(int, route);
        QFETCH(int, offered);
        QList<ProjectChatMember> members{member(u"Me"_s, u"me@x.com"_s, true)};
        if (othersExist)
            members += {member(u"Mara Lind"_s, u"mara@x.com"_s), member(u"Mara Ode"_s, u"ode@x.com"_s)};
        ProjectChatMention reading;
        reading.kind = ProjectChatMention::Kind(mention);
        reading.label = u"mar"_s;
        // Skips the viewer at index 0. With 0 candidates the list is empty, with 1 it holds the
        // first teammate, with 2 both.
        reading.candidates = members.mid(1, candidates);
        // The blanks in front and the line break at the end check that the note is trimmed; the
        // "@mar" stays in it.
        const QString draft = u"  @mar can you send the FAQ?\n"_s;
        const ProjectChatRoute r = ProjectChatRules::route(hasText ? std::optional(u"Next steps"_s) : std::nullopt,
                                                          hasFiles, draft, reading, members);
        QCOMPARE(int(r.kind), route);
        QCOMPARE(r.candidates.size(), offered);
        if (r.kind == ProjectChatRoute::Kind::ask) {
            QCOMPARE(r.member.name, u"Mara Lind"_s);
            QCOMPARE(r.note, u"@mar can you send the FAQ?"_s);
        }
        if (r.kind == ProjectChatRoute::Kind::picker) {
            QCOMPARE(r.label, u"mar"_s);
            QCOMPARE(r.note, u"@mar can you send the FAQ?"_s);
            // Matters most when nobody fits, since the offer is then drawn from the full member
            // list, which includes the viewer.
            QVERIFY(!r.candidates.contains(members.first()));
        }
        // The route carries a text only if one was passed in; for a typed draft it stays unset.
        if (r.kind == ProjectChatRoute::Kind::question)
            QCOMPARE(r.text, hasText ? std::optional(u"Next steps"_s) : std::nullopt);
    }

    // Which sheet an ask opens from the chat, for the viewer "me".
    void askSheet_data()
    {
        QTest::addColumn<QString>("requester");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<ProjectChatRules::TeammateAskSheet>("sheet");
        using Sheet = ProjectChatRules::TeammateAskSheet;
        QTest::newRow("my draft") << "me" << "teo" << "open" << true << Sheet::edit;
        // Being a draft counts only for the one who wrote it. For the recipient an open ask leads
        // to the reply, draft or not.
        QTest::newRow("a draft of someone else's to me") << "teo" << "me" << "open" << true << Sheet::reply;
        QTest::newRow("an open ask to me") << "teo" << "me" << "open" << false << Sheet::reply;
        QTest::newRow("an ask to me, answered") << "teo" << "me" << "completed" << false << Sheet::detail;
        QTest::newRow("my sent ask, waiting") << "me" << "teo" << "open" << false << Sheet::editSent;
        QTest::newRow("my sent ask, answered") << "me" << "teo" << "completed" << false << Sheet::detail;
        // A viewer who is neither side gets only the details, even while the ask is open.
        QTest::newRow("between others") << "mara" << "teo" << "open" << false << Sheet::detail;
        // The requester and the viewer are both empty here and so equal. Comparing the ids alone
        // would take this for the viewer's own draft and open the edit sheet.
        QTest::newRow("signed out") << "" << "" << "open" << true << Sheet::detail;
    }
    void askSheet()
    {
        QFETCH(QString, requester);
        QFETCH(QString, recipient);
        QFETCH(QString, status);
        QFETCH(bool, draft);
        QFETCH(ProjectChatRules::TeammateAskSheet, sheet);
        ProjectAsk ask;
        ask.requesterId = requester;
        ask.recipientId = recipient;
        ask.status = status;
        ask.draft = draft;
        const QString viewer = requester.isEmpty() ? QString() : u"me"_s;
        QCOMPARE(ProjectChatRules::sheetFor(ask, viewer), sheet);
    }
};

QTEST_GUILESS_MAIN(TestProjectChatRules)
#include "tst_projectchatrules.moc"
