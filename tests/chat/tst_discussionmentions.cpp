/*
 * Checks the text rules behind "@" mentions in discussions, without a view or a backend. The cases
 * follow a mention through its life: the query typed at the end of a draft, the options offered
 * for it, the pick that rewrites the draft, the body that is sent, and the runs a reader sees.
 * Between these steps a pick is kept as a map from the visible name to a token such as "user:u1"
 * or "meeting:s1", and in a sent body it has the form "@[name](token)". Most cases are table rows,
 * so a new rule usually needs just another row.
 */
#include "chat/DiscussionMentions.h"

#include <QTest>

namespace {

NativeDiscussionPerson person(const QString &id, const QString &name, const QStringList &aliases = {})
{
    return {id, name, aliases};
}

NativeDiscussionMeeting meeting(const QString &id, const QString &title, const QString &date = {})
{
    return {id, title, date};
}

// An option's id starts with its kind, "user:" or "meeting:", so comparing these lists checks
// selection, kind and order at once.
QStringList ids(const QList<NativeDiscussionMentionOption> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.id();
    return out;
}

// The two tables are separate: mentions holds meetings and people holds persons, each as an id
// with its current name. Leaving them empty gives a message whose links can't be resolved.
NativeDiscussionMessage message(const QString &body, const QList<NativeDiscussionMention> &mentions = {},
                                const QList<NativeDiscussionMention> &people = {})
{
    NativeDiscussionMessage m;
    m.id = QStringLiteral("m1");
    m.body = body;
    m.mentions = mentions;
    m.people = people;
    return m;
}

} // namespace

class TestDiscussionMentions : public QObject
{
    Q_OBJECT
private slots:
    void optionMatching_data()
    {
        QTest::addColumn<QList<NativeDiscussionPerson>>("people");
        QTest::addColumn<QList<NativeDiscussionMeeting>>("meetings");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Eight of each kind is more than the six that are offered, so these lists show where the
        // cut is made.
        QList<NativeDiscussionPerson> eight;
        QList<NativeDiscussionMeeting> reviews;
        for (int i = 0; i < 8; ++i) {
            eight << person(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i));
            reviews << meeting(QStringLiteral("m%1").arg(i), QStringLiteral("Review %1").arg(i));
        }
        // Each entry is there for the query "AN": Dana matches by name, Bob only through his alias
        // Annie, Carl has it only in his id and must not match, and Zed doesn't have it at all.
        // Among the meetings "Planning" matches and "Sync" doesn't.
        const QList<NativeDiscussionPerson> named{person("dana", "Dana"), person("annie", "Bob", {"x", "Annie"}),
                                                  person("xanx", "Carl"), person("z", "Zed")};
        const QList<NativeDiscussionMeeting> planning{meeting("plan", "Planning"), meeting("other", "Sync")};
        // The limit of six applies to people and meetings separately, so an empty query can offer
        // twelve, with the people first.
        QTest::newRow("empty query: 6 people then 6 meetings")
            << eight << reviews << QString()
            << QStringList{"user:p0", "user:p1", "user:p2", "user:p3", "user:p4", "user:p5",
                           "meeting:m0", "meeting:m1", "meeting:m2", "meeting:m3", "meeting:m4", "meeting:m5"};
        // Upper-case query; name, alias and meeting title match, the id never does.
        QTest::newRow("AN") << named << planning << QStringLiteral("AN")
                            << QStringList{"user:dana", "user:annie", "meeting:plan"};
        QTest::newRow("only meetings") << named << planning << QStringLiteral("sync") << QStringList{"meeting:other"};
        QTest::newRow("nothing") << named << planning << QStringLiteral("zz") << QStringList{};
        // The blank at the end counts, so "dana " no longer matches "Dana". This is what ends the
        // suggestions after a pick, which leaves just such a blank behind the name.
        QTest::newRow("query is not trimmed") << named << planning << QStringLiteral("dana ") << QStringList{};
        QTest::newRow("eight match, six offered")
            << eight << QList<NativeDiscussionMeeting>{} << QStringLiteral("PERSON")
            << QStringList{"user:p0", "user:p1", "user:p2", "user:p3", "user:p4", "user:p5"};
    }

    void optionMatching()
    {
        QFETCH(QList<NativeDiscussionPerson>, people);
        QFETCH(QList<NativeDiscussionMeeting>, meetings);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(discussionMentionOptions(query, people, meetings)), expected);
    }

    void outgoingBody_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<DiscussionPickedMentions>("picked");
        QTest::addColumn<QString>("body");
        QTest::newRow("one person") << "Hi @Dana, look" << DiscussionPickedMentions{{"Dana", "user:u1"}}
                                    << "Hi @[Dana](user:u1), look";
        // Every occurrence of a picked name is replaced, although the map holds it only once.
        QTest::newRow("twice") << "@Dana and @Dana" << DiscussionPickedMentions{{"Dana", "user:u1"}}
                               << "@[Dana](user:u1) and @[Dana](user:u1)";
        // Whatever the map's order, the longer name is written first and both survive.
        QTest::newRow("Ann and Anna")
            << "@Ann meet @Anna" << DiscussionPickedMentions{{"Ann", "user:a1"}, {"Anna", "user:a2"}}
            << "@[Ann](user:a1) meet @[Anna](user:a2)";
        // Replacing "@Ann" first would also hit the start of "@Anna" and leave a stray "a" behind
        // the link.
        QTest::newRow("Anna before Ann")
            << "@Anna, @Ann" << DiscussionPickedMentions{{"Ann", "user:a1"}, {"Anna", "user:a2"}}
            << "@[Anna](user:a2), @[Ann](user:a1)";
        // A pick whose "@name" has been edited away changes nothing, so old entries may stay in
        // the map.
        QTest::newRow("name gone") << "Hi Dana" << DiscussionPickedMentions{{"Dana", "user:u1"}} << "Hi Dana";
        // A "]" would end the label early, so it becomes a blank in the link. The draft is still
        // searched for the name as it was picked, "A]B".
        QTest::newRow("bracket in name")
            << "@A]B x" << DiscussionPickedMentions{{"A]B", "user:u1"}} << "@[A B](user:u1) x";
        // A blank name needs some label, and the token's prefix decides which: "user:" gives
        // "Member", anything else "Meeting". The three blanks belong to the name and are replaced
        // with it, so "x" follows the link directly.
        QTest::newRow("blank name, person")
            << "@   x" << DiscussionPickedMentions{{"   ", "user:u1"}} << "@[Member](user:u1)x";
        QTest::newRow("blank name, other token")
            << "@   x" << DiscussionPickedMentions{{"   ", "odd:1"}} << "@[Meeting](odd:1)x";
        // Only the name is replaced: the blank inside the id and the one ending the draft both
        // stay.
        QTest::newRow("meeting") << "see @Weekly sync " << DiscussionPickedMentions{{"Weekly sync", "meeting:s 1"}}
                                 << "see @[Weekly sync](meeting:s 1) ";
        // An empty name would claim every "@" of the text.
        QTest::newRow("empty name") << "mail a@b.c @" << DiscussionPickedMentions{{"", "user:u1"}}
                                    << "mail a@b.c @";
    }

    void outgoingBody()
    {
        QFETCH(QString, draft);
        QFETCH(DiscussionPickedMentions, picked);
        QFETCH(QString, body);
        QCOMPARE(discussionOutgoingBody(draft, picked), body);
    }

    void draftMentions()
    {
        // Four picks for four outcomes: a person, a meeting, a name that is no longer in the
        // draft, and a token of neither kind. The last two must appear in neither list.
        const DiscussionPickedMentions picked{{"Dana", "user:u1"},
                                              {"Weekly", "meeting:s1"},
                                              {"Gone", "user:u2"},
                                              {"Odd", "team:t1"}};
        const DiscussionDraftMentions lists = discussionDraftMentions("@Dana see @Weekly and @Odd", picked);
        // The entries hold the bare id without its prefix, since the list they are in already
        // tells the kind.
        QCOMPARE(lists.people, (QList<NativeDiscussionMention>{{"u1", "Dana"}}));
        QCOMPARE(lists.meetings, (QList<NativeDiscussionMention>{{"s1", "Weekly"}}));
        QCOMPARE(discussionDraftMentions("nothing", picked), DiscussionDraftMentions{});
    }

    // A run is its text, whether it is shown as a mention, and a link if it has one. Expected
    // lists name every run in order, so text around a mention must come out as separate runs with
    // its blanks kept.
    void renderedRuns_data()
    {
        QTest::addColumn<NativeDiscussionMessage>("msg");
        QTest::addColumn<QList<DiscussionBodyRun>>("runs");
        QTest::newRow("plain, markup stays text")
            << message("<b>bold</b> **x** https://a.example") << QList<DiscussionBodyRun>{{"<b>bold</b> **x** https://a.example", false, {}}};
        // The table's title wins over the label stored in the body, so a renamed meeting shows its
        // current name. The "&" of the id is written as %26, as it would otherwise start another
        // query item.
        QTest::newRow("meeting from the table, linked")
            << message("See @[old title](meeting:a&b) now", {{"a&b", "Kickoff"}})
            << QList<DiscussionBodyRun>{{"See ", false, {}},
                                        {"@Kickoff", true, QUrl("tovrin-meeting://open?id=a%26b")},
                                        {" now", false, {}}};
        // With two entries for the same id the first one counts. People are marked as mentions but
        // get no link.
        QTest::newRow("person from the table, no link")
            << message("@[Dan](user:u1)!", {}, {{"u1", "Dana"}, {"u1", "Second"}})
            << QList<DiscussionBodyRun>{{"@Dana", true, {}}, {"!", false, {}}};
        QTest::newRow("person not in the table: label, plain")
            << message("hi @[Dan](user:u9)") << QList<DiscussionBodyRun>{{"hi ", false, {}}, {"@Dan", false, {}}};
        // The prefix decides which table is searched: u1 exists as a person, but "meeting:u1"
        // doesn't find it and falls back to the plain label.
        QTest::newRow("user id of a meeting table is not a meeting")
            << message("@[X](meeting:u1)", {}, {{"u1", "Dana"}}) << QList<DiscussionBodyRun>{{"@X", false, {}}};
        // One character more than the limit of 200, so the markup isn't recognised and stays in
        // the text as written, although u1 is in the table.
        const QString label201 = QString(201, QLatin1Char('a'));
        QTest::newRow("201-character label is not a link")
            << message("@[" + label201 + "](user:u1)", {}, {{"u1", "Dana"}})
            << QList<DiscussionBodyRun>{{"@[" + label201 + "](user:u1)", false, {}}};
        // 200 code points outside the basic plane: 400 UTF-16 units, still a link.
        QString wide;
        for (int i = 0; i < 200; ++i)
            wide += QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("200 code points is a link")
            << message("@[" + wide + "](user:u1)", {}, {{"u1", "Dana"}})
            << QList<DiscussionBodyRun>{{"@Dana", true, {}}};
        // An id may not contain a blank. The table does hold "u 1", which shows that the pattern
        // rejects it and not a failed lookup.
        QTest::newRow("blank in id") << message("@[A](user:u 1)", {}, {{"u 1", "A"}})
                                     << QList<DiscussionBodyRun>{{"@[A](user:u 1)", false, {}}};
        QTest::newRow("incomplete link") << message("a ](user: b") << QList<DiscussionBodyRun>{{"a ](user: b", false, {}}};
        QTest::newRow("label with a tag stays text")
            << message("@[<b>x</b>](user:u9)") << QList<DiscussionBodyRun>{{"@<b>x</b>", false, {}}};
    }

    void renderedRuns()
    {
        QFETCH(NativeDiscussionMessage, msg);
        QFETCH(QList<DiscussionBodyRun>, runs);
        QCOMPARE(discussionBodyRuns(msg), runs);
    }

    // The optional result separates two cases that are easy to mix up: a link with an empty id
    // gives an empty string, while a link that isn't ours or has no id gives no value.
    void meetingLinks_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::newRow("ours") << QUrl("tovrin-meeting://open?id=abc") << std::optional<QString>("abc");
        QTest::newRow("any host") << QUrl("tovrin-meeting://elsewhere?id=abc") << std::optional<QString>("abc");
        // A round trip through the function that builds links: characters with a meaning in a URL
        // must come back unchanged.
        QTest::newRow("encoded") << discussionMeetingLink("a&b=c?d#e f") << std::optional<QString>("a&b=c?d#e f");
        QTest::newRow("empty value") << QUrl("tovrin-meeting://open?id=") << std::optional<QString>("");
        QTest::newRow("first id decides") << QUrl("tovrin-meeting://open?x=1&id=a&id=b") << std::optional<QString>("a");
        // "?id" without an equals sign counts as no id, unlike "?id=" above, which gives an empty
        // one.
        QTest::newRow("no value") << QUrl("tovrin-meeting://open?id") << std::optional<QString>();
        QTest::newRow("no id") << QUrl("tovrin-meeting://open?x=1") << std::optional<QString>();
        QTest::newRow("web") << QUrl("https://a.example/?id=1") << std::optional<QString>();
    }

    void meetingLinks()
    {
        QFETCH(QUrl, link);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(discussionMeetingLinkId(link), id);
    }

    // The query is what follows an "@" up to the end of the draft. No value means that no mention
    // is being typed; an empty one means that "@" alone is there, which offers everybody.
    void mentionQuery_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<std::optional<QString>>("query");
        QTest::newRow("start") << "@" << true << std::optional<QString>("");
        QTest::newRow("after blank") << "hi @da" << true << std::optional<QString>("da");
        // Blanks belong to the query, so that names of several words can be typed.
        QTest::newRow("with blanks") << "hi @Dana " << true << std::optional<QString>("Dana ");
        QTest::newRow("after a line break") << "hi\n@da" << true << std::optional<QString>("da");
        QTest::newRow("not focused") << "hi @da" << false << std::optional<QString>();
        // The "@" must stand at the start or after white space, which keeps mail addresses from
        // opening the suggestions.
        QTest::newRow("inside a word") << "mail a@b" << true << std::optional<QString>();
        QTest::newRow("line break closes") << "hi @da\n" << true << std::optional<QString>();
        // The limit of 60 characters is inclusive and doesn't count the "@" itself.
        QTest::newRow("60 characters") << "@" + QString(60, 'x') << true << std::optional<QString>(QString(60, 'x'));
        QTest::newRow("61 characters") << "@" + QString(61, 'x') << true << std::optional<QString>();
        // The last "@" stands inside a word, and the search doesn't fall back to an earlier one.
        QTest::newRow("second @") << "@a @b@c" << true << std::optional<QString>();
    }

    void mentionQuery()
    {
        QFETCH(QString, draft);
        QFETCH(bool, focused);
        QFETCH(std::optional<QString>, query);
        QCOMPARE(discussionMentionQuery(draft, focused), query);
    }

    void chooseMention()
    {
        QString draft = QStringLiteral("Hi @da");
        DiscussionPickedMentions picked;
        // The run of blanks and the tab become one blank. The cleaned name goes into both the
        // draft and the map, which must agree, because sending looks for the map's name in the
        // draft.
        QVERIFY(discussionChooseMention(draft, picked,
                                        NativeDiscussionMentionOption::forPerson({"u1", "Dana  \t Lee", {}})));
        QCOMPARE(draft, QStringLiteral("Hi @Dana Lee "));
        QCOMPARE(picked, (DiscussionPickedMentions{{"Dana Lee", "user:u1"}}));
        // The query after a pick is the name and a blank, which matches nobody.
        QCOMPARE(discussionMentionQuery(draft, true), std::optional<QString>("Dana Lee "));

        // A second pick in the same draft replaces only the open query at the end; the first
        // mention stays in the text and in the map.
        draft += QStringLiteral("and @wee");
        QVERIFY(discussionChooseMention(draft, picked,
                                        NativeDiscussionMentionOption::forMeeting({"s1", " Weekly  sync ", {}})));
        // Blanks at the ends of a title are dropped, and the single blank after the mention is
        // added by the pick.
        QCOMPARE(draft, QStringLiteral("Hi @Dana Lee and @Weekly sync "));
        QCOMPARE(picked.value("Weekly sync"), QStringLiteral("meeting:s1"));
        // A later pick under the same name replaces the earlier one.
        draft += QStringLiteral("@");
        // The map has one token per name, so from now on each "@Dana Lee" in this draft stands for
        // u2, including the one picked as u1.
        QVERIFY(discussionChooseMention(draft, picked, NativeDiscussionMentionOption::forPerson({"u2", "Dana Lee", {}})));
        QCOMPARE(picked.value("Dana Lee"), QStringLiteral("user:u2"));

        // With no open query there is nothing to replace: the call returns false and leaves the
        // draft as it was.
        QString noQuery = QStringLiteral("no mention here");
        QVERIFY(!discussionChooseMention(noQuery, picked, NativeDiscussionMentionOption::forPerson({"u3", "X", {}})));
        QCOMPARE(noQuery, QStringLiteral("no mention here"));
    }

    void shortDate()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(discussionShortDate(QString(), us), QString());
        // A date without a time isn't accepted and gives an empty text, just like an empty input.
        QCOMPARE(discussionShortDate(QStringLiteral("2025-03-04"), us), QString());
        // Noon UTC falls on 4 March in time zones from UTC-12 to UTC+11, so the expected text is
        // the same on machines there. This input has fractions of a second and the next one
        // doesn't; both must be read.
        QCOMPARE(discussionShortDate(QStringLiteral("2025-03-04T12:00:00.250Z"), us), QStringLiteral("Mar 4, 2025"));
        QCOMPARE(discussionShortDate(QStringLiteral("2025-03-04T12:00:00Z"), QLocale(QLocale::English, QLocale::UnitedKingdom)),
                 QStringLiteral("4 Mar 2025"));
    }
};

QTEST_GUILESS_MAIN(TestDiscussionMentions)
#include "tst_discussionmentions.moc"
