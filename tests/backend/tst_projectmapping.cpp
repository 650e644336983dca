// The snapshot's content beyond rows and members: projects recovered from rows that point to
// them, member tasks, memory and decisions, evolution lines and both timelines, with dates
// shown in UTC whatever the user's zone; the project's member list merged from its sources.
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudMapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

namespace {

// Wraps the tables as a server reply and sends them through readRows() first, so the mapper gets
// its rows in the form a real read produces. The default e-mail and user id are those of the
// signed-in user.
QList<ProjectRowData> mapped(const QJsonObject &tables, const QString &email = "me@example.com", const QString &userId = "user-1")
{
    return ProjectCloudMapper::projects(ProjectCloudAPI::readRows(QJsonObject{{"rowsByTable", tables}}), email, userId);
}

// Puts the badge in front of the title, so one comparison covers order, selection and kind: F
// marks a file, M is the usual badge, and an entry may bring its own.
QStringList titles(const QList<ProjectCloudTimelineItem> &items)
{
    QStringList out;
    for (const ProjectCloudTimelineItem &item : items)
        out.append(item.badge + ":" + item.title);
    return out;
}

} // namespace

class TestProjectMapping : public QObject
{
    Q_OBJECT

private slots:
    // Timeline dates read the same for every user; this one is not in UTC.
    static void initMain() { qputenv("TZ", "Asia/Kolkata"); }

    void recoveredNames_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("name");
        // The text after "project-" is split at the hyphens and its first piece becomes the name,
        // so q3 is dropped.
        QTest::newRow("long first piece") << "project-launch-q3" << QJsonObject{} << "Launch";
        // A piece as short as "ai" is written wholly in capitals, not just with a first capital as
        // in Launch.
        QTest::newRow("short piece in capitals") << "project-ai-team" << QJsonObject{} << "AI";
        // The double hyphen leaves an empty first piece, so the name comes from the x after it.
        QTest::newRow("empty pieces skipped") << "project--x" << QJsonObject{} << "X";
        QTest::newRow("other prefix") << "proj-7" << QJsonObject{} << "Recovered project";
        QTest::newRow("prefix alone") << "project-" << QJsonObject{} << "Recovered project";
        QTest::newRow("a named project wins") << "project-launch" << QJsonObject{{"projectName", "Go live"}} << "Go live";
    }
    void recoveredNames()
    {
        QFETCH(QString, projectId);
        QFETCH(QJsonObject, data);
        data.insert("createdAt", "2025-05-01T10:00:00Z");
        // There is no projects table at all; the project exists because a session points to it.
        const auto rows = mapped({{"tovrin_sessions", QJsonArray{QJsonObject{{"id", "s1"}, {"project_id", projectId}, {"data", data}}}}});
        QCOMPARE(rows.size(), 1);
        QTEST(rows[0].title, "name");
        // A recovered project has no row of its own, so workspace and goal are filled with fixed
        // values.
        QCOMPARE(rows[0].cloud->workspaceId, QString("workspace-personal"));
        QCOMPARE(rows[0].cloud->currentGoal, QString("Keep project memory updated from every session."));
        QCOMPARE(rows[0].cloud->sessions.size(), 1);
    }

    void recoveredProjectsFollowTheRealOnes()
    {
        // Session s2 and chat message c1 point to the project that exists, and s3 has a blank id,
        // so none of them adds one. Two ids remain to be recovered; one of them is shared by a
        // session and a file.
        const auto rows = mapped({
            {"tovrin_projects", QJsonArray{QJsonObject{{"id", "p-real"}, {"name", "Real"}, {"user_id", "user-1"}}}},
            {"tovrin_sessions", QJsonArray{QJsonObject{{"id", "s1"}, {"project_id", "project-older"}, {"title", "x"},
                                                       {"created_at", "2025-05-03T09:00:00Z"}, {"updated_at", "2025-05-03T09:00:00Z"}},
                                           QJsonObject{{"id", "s2"}, {"project_id", "p-real"}},
                                           QJsonObject{{"id", "s3"}, {"project_id", "  "}}}},
            {"tovrin_project_files", QJsonArray{QJsonObject{{"id", "f1"}, {"project_id", "project-older"}, {"name", "Later name"},
                                                            {"created_at", "2025-05-01T09:00:00Z"},
                                                            {"updated_at", "2025-05-04T09:00:00Z"}},
                                                QJsonObject{{"id", "f2"}, {"project_id", "project-newer"},
                                                            {"updated_at", "2025-05-05T09:00:00Z"}}}},
            {"tovrin_project_chat_messages", QJsonArray{QJsonObject{{"id", "c1"}, {"data", QJsonObject{{"projectId", "p-real"}}}}}},
        });
        QStringList ids;
        for (const ProjectRowData &row : rows)
            ids << row.id;
        // Recovered projects are sorted by last update, newest first: 5 May before 4 May.
        QCOMPARE(ids, (QStringList{"p-real", "project-newer", "project-older"}));
        const ProjectCloudSnapshot &older = *rows[2].cloud;
        QCOMPARE(older.name, QString("Older")); // the session, walked first, named it
        // The span is gathered from the rows that point to the project: the earliest creation is
        // the file's 1 May and the latest update its 4 May, while the session's 3 May lies
        // between.
        QCOMPARE(older.createdAt, QString("2025-05-01T09:00:00Z"));
        QCOMPARE(older.updatedAt, QString("2025-05-04T09:00:00Z"));
    }

    void snapshotContent()
    {
        // Holds the project's own lists, which are merged with rows from other tables below. Its
        // timeline is present but empty, so the entries have to come from timelineItems.
        const QJsonObject data{
            {"memory", QJsonArray{"Ship it ", "Beta is 40 teams"}},
            {"decisions", QJsonArray{"Keep the free plan"}},
            {"unresolvedQuestions", QJsonArray{QJsonObject{{"text", "Translate first?"}}}},
            {"evolution", QJsonArray{QJsonObject{{"timelineLabel", "Week 3"}, {"status", "Scope cut"},
                                                 {"changes", QJsonArray{"A", "B", "C"}}},
                                     QJsonObject{{"date", "2025-03-07T17:00:00Z"}, {"summary", "Dated"}},
                                     QJsonObject{{"title", "Titled"}, {"body", "Body"}},
                                     QJsonObject{{"title", "Nothing to say"}},
                                     "  "}},
            {"timeline", QJsonArray{}},
            {"timelineItems", QJsonArray{QJsonObject{{"itemType", "file_upload"}, {"fileName", "Brief.pdf"}, {"sessionId", "s9"},
                                                     {"date", "2025-03-07T17:00:00Z"}},
                                         QJsonObject{{"sourceType", "Session"}, {"status", "Kick-off"}, {"sourceId", "s1"},
                                                     {"changes", QJsonArray{"one", "two"}}},
                                         QJsonObject{{"itemType", "note"}}}},
        };
        const auto rows = mapped({
            {"tovrin_projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Plan"}, {"user_id", "user-1"}, {"data", data}}}},
            {"tovrin_project_memory_items",
             QJsonArray{QJsonObject{{"project_id", "p1"}, {"kind", "memory"}, {"text", "ship it"}},
                        QJsonObject{{"project_id", "p1"}, {"kind", "Decision"}, {"text", "Capitalised kind"}},
                        QJsonObject{{"project_id", "p1"}, {"kind", "decision"}, {"text", "Launch on Tuesday"}},
                        QJsonObject{{"project_id", "p1"}, {"kind", "memory"}, {"text", "Written by another"}, {"user_id", "x"}}}},
            {"tovrin_tasks", QJsonArray{QJsonObject{{"id", "member-task-1"}, {"project_id", "p1"}, {"title", "First"}},
                                        QJsonObject{{"id", "member-task-1"}, {"project_id", "p1"}, {"title", "Again"}},
                                        QJsonObject{{"id", "t-2"}, {"project_id", "p1"}, {"source", "insight"}},
                                        QJsonObject{{"id", "t-3"}, {"project_id", "p1"}, {"source", " Member-Voice "}}}},
        });
        QCOMPARE(rows.size(), 1);
        const ProjectCloudSnapshot &s = *rows[0].cloud;
        // The row's "ship it" and the data's "Ship it " are one entry once trimmed and compared
        // without case. Rows come first, so the row's spelling stays. The item written by user x
        // is left out.
        QCOMPARE(s.memory, (QStringList{"ship it", "Beta is 40 teams"}));
        // The kind must match exactly: "Decision" with a capital lands in neither list.
        QCOMPARE(s.decisions, (QStringList{"Launch on Tuesday", "Keep the free plan"}));
        QCOMPARE(s.openQuestions, QStringList{"Translate first?"});
        // A line is a label, taken from timelineLabel, date or title, then the text, then at most
        // two changes, so C is missing. The entry with nothing but a title gives no line, while
        // the blank string passes through as it is.
        QCOMPARE(s.evolution, (QStringList{"Week 3: Scope cut Changed: A; B", "Mar 7, 2025, 17:00 UTC: Dated",
                                           "Titled: Body", "  "}));
        QStringList taskIds;
        for (const ProjectCloudTask &task : s.tasks)
            taskIds << task.id + "/" + task.title;
        // The repeated id keeps its first row. t-2 comes from an insight and is no member task.
        // t-3 qualifies because its source is trimmed and lowered before the comparison, and its
        // missing title is filled in.
        QCOMPARE(taskIds, (QStringList{"member-task-1/First", "t-3/Untitled task"}));

        // The note has neither title nor text to show and is dropped.
        QCOMPARE(titles(s.dataTimeline), (QStringList{"F:Brief.pdf", "M:Kick-off"}));
        const ProjectCloudTimelineItem &file = s.dataTimeline[0];
        QCOMPARE(file.subtitle, QString("Mar 7, 2025, 17:00 UTC"));
        // The upload names session s9, but a file entry does not link to a session.
        QCOMPARE(file.sessionId, QString());
        QCOMPARE(file.sourceType, QString("file_upload"));
        const ProjectCloudTimelineItem &session = s.dataTimeline[1];
        QCOMPARE(session.subtitle, QString("No date"));
        // For a session entry, the source id is taken as the session id.
        QCOMPARE(session.sessionId, QString("s1"));
        // With no text of its own, the entry shows its changes joined by spaces.
        QCOMPARE(session.detail, QString("one two"));
        // Without display lists, both timelines are built from the same data.
        QCOMPARE(s.fileTimelineData, s.dataTimeline);
    }

    void displayListsWin()
    {
        // The display object holds lists prepared for showing. A filled one replaces the list in
        // the data, while the empty timeline here counts as absent.
        const QJsonObject display{
            {"evolution", QJsonArray{"  Shown first  ", QJsonObject{{"text", 7}}, "   "}},
            {"timeline", QJsonArray{}},
            {"fileTimeline", QJsonArray{"  A memory line ",
                                        QJsonObject{{"type", "Session recap"}, {"text", "Recap"}, {"sourceId", "s4"},
                                                    {"badge", "R"}, {"id", "i1"}, {"fileId", "f1"}, {"meta", "m"}},
                                        QJsonObject{{"itemType", "file"}, {"title", "Doc"}, {"sourceId", "ignored"}},
                                        QJsonObject{{"type", "file"}}}},
        };
        const QJsonObject data{{"display", display},
                               {"evolution", QJsonArray{"From data"}},
                               {"timeline", QJsonArray{QJsonObject{{"title", "Data entry"}}}}};
        const auto rows = mapped({{"tovrin_projects", QJsonArray{QJsonObject{{"id", "p1"}, {"data", data}}}}});
        const ProjectCloudSnapshot &s = *rows[0].cloud;
        // Entries are trimmed, the number 7 becomes text and the blank one is dropped, unlike a
        // blank line in the data's own evolution. "From data" is not used.
        QCOMPARE(s.evolution, (QStringList{"Shown first", "7"}));
        // No display timeline: the data's own comes before the display's file timeline.
        QCOMPARE(titles(s.dataTimeline), QStringList{"M:Data entry"});
        // A plain string becomes a memory entry, and the last object, with a type but nothing to
        // show, is left out.
        QCOMPARE(titles(s.fileTimelineData), (QStringList{"M:A memory line", "R:Recap", "F:Doc"}));
        QCOMPARE(s.fileTimelineData[0].sourceType, QString("memory"));
        const ProjectCloudTimelineItem &recap = s.fileTimelineData[1];
        // The type mentions a session, so sourceId is read as the session id; the Doc entry below
        // has a sourceId too, but as a file it gets none.
        QCOMPARE(recap.sessionId, QString("s4"));
        QCOMPARE(recap.sourceType, QString("session recap"));
        QCOMPARE(recap.itemId, QString("i1"));
        QCOMPARE(recap.fileId, QString("f1"));
        // The title is taken from text, which leaves meta for the detail.
        QCOMPARE(recap.detail, QString("m"));
        QCOMPARE(s.fileTimelineData[2].sessionId, QString());

        // Only a file timeline: both lists take it.
        const auto fileOnly = mapped({{"tovrin_projects",
                                       QJsonArray{QJsonObject{{"id", "p2"},
                                                              {"data", QJsonObject{{"display", QJsonObject{{"fileTimeline", QJsonArray{"Only"}}}}}}}}}});
        // The data has no timeline here, so the display's file entries fill the general one as
        // well; in the case above, the data's own entry came first.
        QCOMPARE(titles(fileOnly[0].cloud->dataTimeline), QStringList{"M:Only"});
        QCOMPARE(fileOnly[0].cloud->fileTimelineData, fileOnly[0].cloud->dataTimeline);
    }

    // One project's members from its rows, the data object's lists, the owner and the user.
    // Each member reads "id|name|email|role|status|memberUserId"; a random id reads "<uuid>".
    void mergedMembers_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("expected");
        // Role and user id sit in the data object, as they can in stored rows. There is no name,
        // so the e-mail stands in for it in the results.
        const QString bob = R"({"id": "r2", "email": "bob@x.com", "data": {"role": "editor", "memberUserId": "u2"}})";
        // With one usable object in memberList, the row, the owner and the current user are all
        // left out. The string is skipped, Ann's e-mail serves as id and name, and the empty
        // object becomes Member with a random id.
        QTest::newRow("memberList wins outright")
            << "[" + bob + "]" << R"({"memberList": ["skip", {"email": "Ann@x.com"}, {}]})" << "o@x.com" << "me@x.com"
            << QStringList{"Ann@x.com|Ann@x.com|Ann@x.com|member|active|", "<uuid>|Member||member|active|"};
        // No entry is an object, so the list is ignored and the rows are used as if it were not
        // there.
        QTest::newRow("memberList of strings counts as absent")
            << "[" + bob + "]" << R"({"memberList": ["ann@x.com"]})" << "" << ""
            << QStringList{"r2|bob@x.com|bob@x.com|editor|active|u2"};
        // Row r1 is revoked, which blocks both its e-mail and its id: the first two extras match
        // one or the other. BOB repeats a row in other capitals, and eve is revoked by her own
        // status. Cara alone is added, her user id read from the snake-case key.
        QTest::newRow("revoked e-mails and ids keep extras out")
            << R"([{"id": "r1", "email": "Gone@X.com", "status": " Removed "}, )" + bob + "]"
            << R"({"members": [{"email": "gone@x.com"}, {"id": "r1", "email": "new@x.com"},
                               {"email": "BOB@x.com", "name": "Dup"}, {"email": "eve@x.com", "status": "REVOKED"},
                               {"email": "Cara@x.com", "member_user_id": "u3", "role": "viewer"}]})"
            << "" << ""
            << QStringList{"r2|bob@x.com|bob@x.com|editor|active|u2", "Cara@x.com|Cara@x.com|Cara@x.com|viewer|active|u3"};
        // If the status were read from the column alone, this member would be listed twice over:
        // once as a row and once as an extra.
        QTest::newRow("a revoked row's status may sit in its data")
            << R"([{"id": "r1", "email": "gone@x.com", "data": {"status": "revoked"}}])"
            << R"({"members": [{"email": "gone@x.com"}]})" << "" << "" << QStringList{};
        // A row without an id gets a random one, while an extra without one takes its name, so
        // Member and Kim serve as ids. The extras "x", 3 and {} together leave a single Member. An
        // e-mail found in a row's data does not become the name, as r3 shows.
        QTest::newRow("Member fallbacks and their dedupe")
            << R"([{}, {"id": "r3", "data": {"email": "d@x.com"}}])" << R"({"members": ["x", 3, {}, {"name": "Kim"}]})"
            << "" << ""
            << QStringList{"<uuid>|Member||member|active|", "r3|Member|d@x.com|member|active|", "Member|Member||member|active|",
                           "Kim|Kim||member|active|"};
        // E-mails are compared without case, and the first row stays with its own spelling.
        QTest::newRow("rows with one e-mail in two cases")
            << R"([{"id": "a", "email": "Dee@x.com"}, {"id": "b", "email": "dee@X.com"}])" << "{}" << "" << ""
            << QStringList{"a|Dee@x.com|Dee@x.com|member|active|"};
        // The owner's name is the part before the @, with a first capital. The user is added last
        // as You, with the role passed to mergedMembers(), because no row has that address.
        QTest::newRow("owner first, the user last")
            << "[" + bob + "]" << "{}" << "Olga@x.com" << "me@x.com"
            << QStringList{"Olga@x.com|Olga|Olga@x.com|owner|active|", "r2|bob@x.com|bob@x.com|editor|active|u2",
                           "me@x.com|You|me@x.com|editor|active|"};
        // One person gives one entry: the owner's spelling, name and role win over You.
        QTest::newRow("the user is the owner") << "[]" << "{}" << "Me@x.com" << "me@X.com"
                                                << QStringList{"Me@x.com|Me|Me@x.com|owner|active|"};
        // Nothing stands before the @, so the name is taken from what follows it, unchanged.
        QTest::newRow("owner address starting with @") << "[]" << "{}" << "@team.com" << ""
                                                        << QStringList{"@team.com|team.com|@team.com|owner|active|"};
    }
    void mergedMembers()
    {
        QFETCH(QString, rows);
        QFETCH(QString, data);
        QFETCH(QString, owner);
        QFETCH(QString, current);
        QList<QJsonObject> rowObjects;
        for (const QJsonValue &row : QJsonDocument::fromJson(rows.toUtf8()).array())
            rowObjects.append(row.toObject());
        const QJsonObject dataObject = QJsonDocument::fromJson(data.toUtf8()).object();
        // A typing error in the JSON above would parse to an empty object and quietly test
        // something else; this stops the case instead.
        QVERIFY(!data.isEmpty() && (data == "{}" || !dataObject.isEmpty()));
        QStringList shown;
        for (const ProjectCloudMember &m : ProjectCloudMapper::mergedMembers(rowObjects, dataObject, owner, current, "editor")) {
            // QUuid also accepts the form with braces, which is 38 characters long. Requiring 36
            // means the short form is what counts as random; a fixed id such as "r2" is shown as
            // it is.
            const bool random = !QUuid::fromString(m.id).isNull() && m.id.size() == 36;
            shown << QStringList{random ? "<uuid>" : m.id, m.name, m.email, m.role, m.status, m.memberUserId}.join('|');
        }
        QTEST(shown, "expected");
    }

    // Text that can be read as a date is rewritten in UTC, and other text comes back unchanged, so
    // a free wording is not lost.
    void timelineDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("instant") << "2025-03-07T17:00:00Z" << "Mar 7, 2025, 17:00 UTC";
        QTest::newRow("six fraction digits") << "2025-03-07T17:00:00.123456Z" << "Mar 7, 2025, 17:00 UTC";
        // A space in place of the T makes the text unreadable as an instant, and the day in front
        // is not picked out of it.
        QTest::newRow("date only before a time is no date") << "2025-03-07 17:00:00Z" << "2025-03-07 17:00:00Z";
        // 22:30 at +05:30 is 17:00 in UTC, and the fraction is dropped.
        QTest::newRow("offset and fraction") << "2025-03-07T22:30:00.250+05:30" << "Mar 7, 2025, 17:00 UTC";
        // A bare day is the user's midnight: the evening before in UTC here.
        QTest::newRow("day") << "2025-03-07" << "Mar 6, 2025, 18:30 UTC";
        // Without a zone the moment is unknown, so no zone is assumed and the text stays.
        QTest::newRow("no zone is no date") << "2025-03-07T17:00:00" << "2025-03-07T17:00:00";
        QTest::newRow("wording") << "next Friday" << "next Friday";
        // Empty text is the one case here with a wording of its own.
        QTest::newRow("nothing") << "" << "No date";
    }
    void timelineDates()
    {
        QFETCH(QString, text);
        QTEST(ProjectCloudMapper::formatTimelineDate(text), "shown");
    }
};

// This main calls initMain() before it creates the application object, so the zone is set before
// the tests use any local time.
QTEST_GUILESS_MAIN(TestProjectMapping)
#include "tst_projectmapping.moc"
