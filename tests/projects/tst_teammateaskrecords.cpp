// The ask records' lenient reading, the status line, the size label, and the mention reader
// over the worked examples of a five-member project.
#include "backend/projects/ProjectAskMention.h"
#include "projects/TeammateAskMembers.h"
#include "backend/projects/ProjectAsk.h"
#include "support/FakeAccount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Lets fixtures be written without escaped quotes. Every single quote is replaced, so a value
// cannot contain an apostrophe, and text that fails to parse silently becomes an empty object.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

ProjectAskMember member(const QString &name, const QString &email, bool isYou = false)
{
    return ProjectAskMember{name, email, isYou};
}

// The examples refer to these by index, so the order matters. The two Maras tie on a first name
// between teammates; the two Ineses tie between a teammate and the user, who is the last entry.
const QList<ProjectAskMember> &workedMembers()
{
    static const QList<ProjectAskMember> members{
        member("Mara Quill", "mquill@example.com"), member("Mara Ostin", "mara.ostin@example.com"),
        member("Teo Brand", "teo@example.com"),     member("Ines Brook", "ibrook@example.com"),
        member("Ines Varga", "ines.varga@example.com", true)};
    return members;
}

// The defaults describe an active member with an account, so each row in askableMembers() spells
// out only what makes it special.
ProjectCloudMember cloudMember(const QString &name, const QString &email, const QString &role,
                               const QString &status = "active", const QString &userId = "u")
{
    return ProjectCloudMember{"m-" + name, name, email, role, status, userId};
}

} // namespace

// Lets the expected mention be a column of the data table and be fetched back from it.
Q_DECLARE_METATYPE(ProjectAskMention)

class TestTeammateAskRecords : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectReadsEmpty()
    {
        const ProjectAsk ask{QJsonObject()};
        QVERIFY(ask.id.isEmpty() && ask.title.isEmpty() && ask.sources.isEmpty() && ask.passedBy.isEmpty());
        QVERIFY(!ask.limited && !ask.pinned && !ask.draft && !ask.result);
        // With no recipient name the label ends in its blank, "Waiting on ", and no placeholder is
        // put in.
        QCOMPARE(ask.statusFor("user-1"), (ProjectAsk::StatusLine{"Waiting on ", ProjectAsk::Tone::waiting}));
        // The empty recipient id matches an empty user id.
        QCOMPARE(ask.statusFor(""), (ProjectAsk::StatusLine{"Needs you", ProjectAsk::Tone::needs}));
    }

    void fullRecord()
    {
        // Single quotes stand for double quotes.
        const ProjectAsk ask{parse(
            "{"
            "'id': 'a1', 'status': 'open', 'requester_id': 'u1', 'recipient_id': 42, 'created_at': 'c',"
            "'updated_at': null, 'limited': 1, 'pinned': true, 'draft': 'true',"
            "'packet': {'from': {'id': 'u1', 'name': 'Ana', 'email': 'ana@x'}, 'to': 'nobody',"
            "'question': 'q', 'ask': 'a', 'request': 'r', 'deliverable': 'd', 'title': '  Kept  as sent ',"
            "'sources': ['bare', {'title': 'Deck'}, {}, {'title': 7}, {'title': ' deck '}],"
            "'passedBy': [{'name': 'Bo'}, 'x']},"
            "'result': {'summary': '', 'changes': ['one', '', 2], 'links':"
            "['https://example.com/a', 'ftp://example.com', 'example.com', 'HTTPS://example.com', 'http://',"
            "'javascript:void', 'http://host.example/path?q=1'],"
            "'files': [{'name': 'no path'}, {'path': 'p/1', 'name': 'n', 'byteCount': 2048.9}, 3],"
            "'nextOwner': {'name': 'Cy'}, 'remainingQuestion': 'rq'}"
            "}")};
        QCOMPARE(ask.id, "a1");
        // A numeric id is read as its text, so it can be compared with ids that arrive as strings.
        QCOMPARE(ask.recipientId, "42");
        QCOMPARE(ask.updatedAt, "");
        // For these flags 1 counts as true, but the text "true" does not, so draft stays false.
        QVERIFY(ask.limited && ask.pinned && !ask.draft);
        QCOMPARE(ask.from, (ProjectAskPerson{QJsonObject{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@x"}}}));
        // A person given as plain text instead of an object reads as an empty person.
        QCOMPARE(ask.to, ProjectAskPerson{});
        // A title that was sent is kept exactly, blanks included. Only a title derived from the
        // request is tidied, as oddShapes() shows.
        QCOMPARE(ask.title, "  Kept  as sent ");
        // The bare string and the object without a title are dropped, the number 7 becomes text,
        // and " deck " keeps its blanks at this stage.
        QCOMPARE(ask.sources, (QStringList{"Deck", "7", " deck "}));
        // The display list removes repeats, ignoring case and outer blanks: " deck " equals
        // "Deck", and the first spelling stays.
        QCOMPARE(ask.sourceTitles(), (QStringList{"Deck", "7"}));
        // Unlike a source, an entry that is not an object still takes a place in this list.
        QCOMPARE(ask.passedBy.size(), 2);
        QCOMPARE(ask.passedBy.at(0).name, "Bo");
        QVERIFY(ask.result);
        // The empty string is dropped and the number 2 is read as text.
        QCOMPARE(ask.result->changes, (QStringList{"one", "2"}));
        QCOMPARE(ask.result->links, (QStringList{"https://example.com/a", "http://host.example/path?q=1"}));
        // The entry without a path and the bare number are dropped, which leaves one file.
        QCOMPARE(ask.result->files.size(), 1);
        // The fraction is cut off, not rounded: 2048.9 becomes 2048, which is then labelled 2 KB.
        QCOMPARE(ask.result->files.first().byteCount, 2048);
        QCOMPARE(ask.result->files.first().sizeLabel(), "2 KB");
        QVERIFY(ask.result->nextOwner);
        QCOMPARE(ask.result->nextOwner->name, "Cy");
        QCOMPARE(ask.result->remainingQuestion, "rq");
    }

    void oddShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("hasResult");
        // A packet of the wrong type leaves the title empty but does not stop the other fields
        // from being read.
        QTest::newRow("packet as text") << QByteArray(R"({"packet": "x", "draft": 1})") << "" << true << false;
        QTest::newRow("packet as array") << QByteArray(R"({"packet": [1], "draft": false})") << "" << false << false;
        // Without a sent title, the first six words of the request are used. Words are split at
        // blanks only, so the double blank collapses while "deck" and "now", joined by a tab,
        // count as one word and keep the tab.
        QTest::newRow("title from nine words")
            << QByteArray(R"({"packet": {"request": "Send  the deck\tnow and the notes by Friday noon"}})")
            << "Send the deck\tnow and the notes" << false << false;
        QTest::newRow("three words") << QByteArray(R"({"packet": {"request": "a b c"}})") << "a b c" << false << false;
        // An empty result object counts as no result, while the next row shows that a present but
        // empty summary is enough for one.
        QTest::newRow("empty result") << QByteArray(R"({"result": {}})") << "" << false << false;
        QTest::newRow("result with empty summary") << QByteArray(R"({"result": {"summary": ""}})") << "" << false << true;
        // Among numbers, 1 means true; 2 does not.
        QTest::newRow("draft 2") << QByteArray(R"({"draft": 2})") << "" << false << false;
        // The next owner's key makes the result exist, yet an empty object there gives no owner.
        QTest::newRow("empty next owner") << QByteArray(R"({"result": {"nextOwner": {}}})") << "" << false << true;
    }
    void oddShapes()
    {
        QFETCH(QByteArray, json);
        const ProjectAsk ask{QJsonDocument::fromJson(json).object()};
        QTEST(ask.title, "title");
        QTEST(ask.draft, "draft");
        QTEST(ask.result.has_value(), "hasResult");
        // None of the rows names a next owner, so a result that exists must be without one.
        if (ask.result)
            QVERIFY(!ask.result->nextOwner);
    }

    void statusLine_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        // Being a draft comes before everything else, even a completed status.
        QTest::newRow("completed draft") << true << "completed" << "me" << "Draft" << int(ProjectAsk::Tone::draft);
        QTest::newRow("completed for me") << false << "completed" << "me" << "Replied" << int(ProjectAsk::Tone::answered);
        // The status is matched exactly. "Completed" is not "completed", so the ask still counts
        // as open and waits on its recipient.
        QTest::newRow("case counts") << false << "Completed" << "me" << "Needs you" << int(ProjectAsk::Tone::needs);
        QTest::newRow("someone else") << false << "open" << "other" << "Waiting on Teo" << int(ProjectAsk::Tone::waiting);
    }
    void statusLine()
    {
        QFETCH(bool, draft);
        QFETCH(QString, status);
        QFETCH(QString, recipient);
        ProjectAsk ask;
        ask.draft = draft;
        ask.status = status;
        ask.recipientId = recipient;
        // Set in every row, but the label uses it only when someone other than "me" is the
        // recipient.
        ask.to.name = "Teo";
        const auto line = ask.statusFor("me");
        QTEST(line.label, "label");
        // The tone is compared as an int because the table stores it as one.
        QTEST(int(line.tone), "tone");
    }

    // Whole kilobytes rounded down, but at least 1 for a file with any bytes: 2047 / 1024 gives 1,
    // and 1 byte also gives 1. Counts that are zero, negative or not a number have no label.
    void sizeLabel_data()
    {
        QTest::addColumn<QJsonValue>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("text") << QJsonValue("2048") << "";
        QTest::newRow("zero") << QJsonValue(0) << "";
        QTest::newRow("negative") << QJsonValue(-5) << "";
        QTest::newRow("one byte") << QJsonValue(1) << "1 KB";
        QTest::newRow("1024") << QJsonValue(1024) << "1 KB";
        QTest::newRow("2047") << QJsonValue(2047) << "1 KB";
        QTest::newRow("2048") << QJsonValue(2048) << "2 KB";
        // There is no larger unit: 5242880 / 1024 is 5120, shown in KB.
        QTest::newRow("5 MB") << QJsonValue(5242880) << "5120 KB";
    }
    void sizeLabel()
    {
        QFETCH(QJsonValue, count);
        QTEST(ProjectAskFile(QJsonObject{{"path", "p"}, {"byteCount", count}}).sizeLabel(), "label");
    }

    // The using declaration in the body is needed because this test has the same name as the
    // function. Without it the calls would find the test itself, which takes no arguments.
    void askString()
    {
        using ProjectAskReading::askString;
        QCOMPARE(askString(QJsonValue(3)), "3");
        QCOMPARE(askString(QJsonValue(2.5)), "2.5");
        // True reads as "1", not "true". Null, arrays and undefined values below read as empty.
        QCOMPARE(askString(QJsonValue(true)), "1");
        QCOMPARE(askString(QJsonValue(" x ")), " x ");
        QCOMPARE(askString(QJsonValue()), "");
        QCOMPARE(askString(QJsonValue(QJsonArray{1})), "");
        QCOMPARE(askString(QJsonValue(QJsonValue::Undefined)), "");
    }

    void workedExamples_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ProjectAskMention>("expected");
        const auto &m = workedMembers();
        // The longest match wins. "Mara" alone would fit two members, but "Mara Quill" fits one.
        QTest::newRow("full name beats first name") << "@Mara Quill, can you send the deck?" << ProjectAskMention::one(m[0]);
        QTest::newRow("tie between teammates") << "@Mara can you check the budget?"
                                               << ProjectAskMention::many("Mara", {m[0], m[1]});
        // The part of an address before the at sign also names a member. The dot belongs to the
        // name here, so this is no tie on "Mara".
        QTest::newRow("local part") << "@mara.ostin please review" << ProjectAskMention::one(m[1]);
        QTest::newRow("alone") << "@Teo" << ProjectAskMention::one(m[2]);
        // A name must end where the match ends. The digit carries it on, so Teo is not found and
        // the label keeps the whole word.
        QTest::newRow("digit continues") << "@Teo2 where are we?" << ProjectAskMention::unknown("Teo2");
        QTest::newRow("nobody") << "@Sam can you help?" << ProjectAskMention::unknown("Sam");
        // Both Ineses fit, but one is the user, and a tie with the user goes to the teammate. Only
        // the full name in the next row means yourself.
        QTest::newRow("tie with the user") << "@Ines what is left?" << ProjectAskMention::one(m[3]);
        QTest::newRow("yourself") << "@Ines Varga notes for later" << ProjectAskMention::yourself();
        QTest::newRow("not at the start") << "hello @Teo" << ProjectAskMention::none();
        QTest::newRow("assistant") << "@Tovrin what changed this week?" << ProjectAskMention::none();
        // Text addressed to the assistant is normally no mention, but "ask" followed by a member's
        // name still reaches that member. The next row does the same with "tell" and an extra at
        // sign.
        QTest::newRow("legacy phrase") << "@tovrin, please ask Teo to share the slides" << ProjectAskMention::one(m[2]);
        QTest::newRow("legacy with at") << "@Tovrin tell @Mara if the budget moved"
                                        << ProjectAskMention::many("Mara", {m[0], m[1]});
        QTest::newRow("bare at") << "@" << ProjectAskMention::unknown("");
        QTest::newRow("leading blanks") << " \n @Teo, hi" << ProjectAskMention::one(m[2]);
        QTest::newRow("label after blank") << "@ can you" << ProjectAskMention::unknown("can");
        // For an unknown name the label runs to the next blank, so the comma stays in. For a known
        // name, as in "@Teo, hi", the comma ends the match.
        QTest::newRow("label keeps comma") << "@Sam, can you" << ProjectAskMention::unknown("Sam,");
        QTest::newRow("assistant with colon") << "@TOVRIN: hi" << ProjectAskMention::none();
        // Teo's address begins with just "teo", so "teo.brand" matches nothing, and the dot
        // prevents a match on the first name.
        QTest::newRow("dot continues") << "@teo.brand hi" << ProjectAskMention::unknown("teo.brand");
        QTest::newRow("line break ends") << "@Teo\nhi" << ProjectAskMention::one(m[2]);
        QTest::newRow("question mark ends") << "@Teo?" << ProjectAskMention::one(m[2]);
        QTest::newRow("e-mail") << "@teo@example.com see" << ProjectAskMention::one(m[2]);
        // Case is ignored when matching, but accents are not: "Téo" and "Teo" are different names.
        QTest::newRow("accent is not folded") << "@Téo hi" << ProjectAskMention::unknown("Téo");
    }
    void workedExamples()
    {
        QFETCH(QString, text);
        QFETCH(ProjectAskMention, expected);
        // Kind, label and candidates are compared separately, so a failure shows which part
        // differs.
        const ProjectAskMention found = ProjectAskMention::find(text, workedMembers());
        QCOMPARE(int(found.kind), int(expected.kind));
        QCOMPARE(found.label, expected.label);
        QCOMPARE(found.candidates, expected.candidates);
    }

    void mentionEdges()
    {
        // Nobody askable: any "@" text but the assistant's is unknown.
        QCOMPARE(int(ProjectAskMention::find("@Teo", {}).kind), int(ProjectAskMention::Kind::unknown));
        // Two records of the user tie and no teammate does.
        const QList<ProjectAskMember> twoOfMe{member("Ines Varga", "a@x", true), member("Ines Varga", "b@x", true),
                                              member("Teo", "teo@x")};
        QCOMPARE(int(ProjectAskMention::find("@Ines hi", twoOfMe).kind), int(ProjectAskMention::Kind::yourself));
        // A teammate named like the assistant cannot be mentioned by that name.
        const QList<ProjectAskMember> tovrin{member("Tovrin Smith", "ts@x")};
        QCOMPARE(int(ProjectAskMention::find("@Tovrin hi", tovrin).kind), int(ProjectAskMention::Kind::none));
        // Lengths are user-perceived characters: a name with a combining accent fits whole.
        const QList<ProjectAskMember> accented{member(QString::fromUtf8("Zoe\u0301 K"), "zk@x")};
        // The accented name is four UTF-16 units but three characters, since the accent combines
        // with the "e". Measured in characters, the match ends right at the comma.
        QCOMPARE(int(ProjectAskMention::find(QString::fromUtf8("@Zoe\u0301, hi"), accented).kind),
                 int(ProjectAskMention::Kind::one));
    }

    void askableMembers()
    {
        FakeAccount account;
        // The capitals and the trailing blank are deliberate: the "Self" row must still be
        // recognised by its address.
        account.signIn("me", "tok", "Me@Example.com ");
        account.displayName = "";
        ProjectRowData row;
        row.id = "p";
        // A project without a cloud snapshot has nobody to ask, so the list is empty.
        QVERIFY(TeammateAskMembers::askable(row, account).isEmpty());
        ProjectCloudSnapshot snapshot;
        // Viewers and guests are left out whatever the case of the role, as are removed, revoked
        // and address-less members and the invited one without an account. "Dup" is the owner's
        // address again once trimmed and lower-cased. "Self" stays despite being a viewer, because
        // it is the user.
        snapshot.members = {
            cloudMember("Owner", "owner@x", "owner", "active", ""),
            cloudMember("Viewer", "viewer@x", "Viewer"),
            cloudMember("Guest", "guest@x", "GUEST"),
            cloudMember("Removed", "removed@x", "member", "Removed"),
            cloudMember("Revoked", "revoked@x", "member", "revoked"),
            cloudMember("No mail", "", "member"),
            cloudMember("No account", "noaccount@x", "member", "invited", ""),
            cloudMember("Dup", " Owner@X ", "member"),
            cloudMember("Self", "me@example.com", "viewer", "active", ""),
            cloudMember("You", "other@x", "member", "active", ""),
        };
        row.cloud = snapshot;
        const auto members = TeammateAskMembers::askable(row, account);
        QCOMPARE(members.size(), 3);
        QCOMPARE(members[0], member("Owner", "owner@x"));
        // With an empty display name the user's own rows are named "Me". The row called "You" is
        // recognised too, although its address is not the account's.
        QCOMPARE(members[1], member("Me", "me@example.com", true));
        QCOMPARE(members[2], member("Me", "other@x", true));
        QCOMPARE(members[0].id(), "owner@x");
        // The address serves as the id; a member without one falls back to the name.
        QCOMPARE(member("Nameonly", "").id(), "Nameonly");
    }

    void currentId()
    {
        ProjectAsk ask;
        ask.to = ProjectAskPerson(QJsonObject{{"name", "Teo Brand"}, {"email", "TEO@example.com"}});
        // With no members to search, the recipient's own address is used, in lower case.
        QCOMPARE(ProjectAskMember::currentId(ask, {}), "teo@example.com");
        QCOMPARE(ProjectAskMember::currentId(ask, workedMembers()), "teo@example.com");
        // Member by member: an earlier member with the same name wins.
        const QList<ProjectAskMember> members{member("Teo Brand", "other@x"), member("T", "teo@example.com")};
        // The second member has the right address, but the first already matches by name and the
        // search stops there.
        QCOMPARE(ProjectAskMember::currentId(ask, members), "other@x");
        // The user's own record is skipped.
        ask.to = ProjectAskPerson(QJsonObject{{"name", "Ines Varga"}});
        // The only member of that name is the user, so nothing matches. The recipient has no
        // address either, which leaves the name as the id.
        QCOMPARE(ProjectAskMember::currentId(ask, workedMembers()), "Ines Varga");
    }
};

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTeammateAskRecords)
#include "tst_teammateaskrecords.moc"
