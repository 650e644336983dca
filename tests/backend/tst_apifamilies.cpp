// Request shape and reply reading of the smaller families: meetings and calendar sync,
// discussion calls, attention and deadline tasks, seen sessions and pins, the notification
// inbox and push devices, lecture notes.

#include "ApiTestHelpers.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "backend/api/TovrinNativeCaptureAPIMeetings.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QTest>

using namespace TovrinNativeCaptureAPI;
using Kind = NativeCaptureError::Kind;

namespace {
// The fixed "now" is 09:00 UTC on 14 March 2025. The shared clock starts from it, so time windows
// and the updatedAt stamp come out the same on every run.
const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 0), QTimeZone::utc());

// Negative values give times in the past: -31 becomes 2025-03-14T08:29:00Z.
QString minutesFromNow(int minutes)
{
    return now.addSecs(minutes * 60).toString(Qt::ISODate);
}

// Without a title the key is left out altogether, which lets a test tell a missing title from an
// empty one.
QJsonObject meetingRow(const QString &id, const QString &start, const QString &title = {})
{
    QJsonObject row{{"id", id}, {"starts_at", start}};
    if (!title.isEmpty())
        row.insert("title", title);
    return row;
}
} // namespace

// Each test gets its own FakeServer, so recorded requests and replies do not carry over. Within a
// test, a later on() for the same method and path takes over from the earlier one, which is how a
// single test walks through several replies.
class TestApiFamilies : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    ManualClock clock{now};

private slots:
    // The clock is shared before any call is made, since the meeting window and the task stamps
    // are measured against it. The server must exist before the service keys are set, because they
    // are built from its addresses.
    void init()
    {
        Clock::setShared(&clock);
        server = new FakeServer(this);
        bundleKeys.emplace(configureServices(server->baseUrl(), server->url("/"), "anon"));
    }
    // The shared clock pointer is cleared because it points into this object. The server is
    // deleted here and not left to its QObject parent, which would keep every server alive until
    // the whole test object goes.
    void cleanup()
    {
        Clock::setShared(nullptr);
        delete server;
    }

    // ---- Meetings ----------------------------------------------------------------------------

    void meetingRows()
    {
        // The outer starts_at is present but empty, so the start is taken from data.startsAt. The
        // description there becomes the notes, and a meeting without a title is called "Meeting".
        const QJsonObject nested{{"id", "m1"}, {"starts_at", ""},
                                 {"data", QJsonObject{{"startsAt", minutesFromNow(10)}, {"description", "Agenda"}}}};
        const auto read = meetingRecord(nested, nested.value("data").toObject());
        QVERIFY(read);
        QCOMPARE(read->startsAt, minutesFromNow(10));
        QCOMPARE(read->title, QString("Meeting"));
        QCOMPARE(read->notes, QString("Agenda"));
        // An id alone is not enough: a row with no start gives no record.
        QVERIFY(!meetingRecord(QJsonObject{{"id", "x"}}, {}));
        // Rows without an id still give records, each with an id made up for it in upper case. Two
        // equal rows must get different ids, or one would be taken for a duplicate of the other.
        const auto a = meetingRecord(QJsonObject{{"starts_at", "s"}}, {});
        const auto b = meetingRecord(QJsonObject{{"starts_at", "s"}}, {});
        QVERIFY(a->id != b->id);
        QCOMPARE(a->id, a->id.toUpper());
    }

    void meetingWindowAndOrder()
    {
        // The rows stand on both sides of each limit. A start 29 minutes ago stays and one 31
        // minutes ago goes. "endOnly" has an unreadable start and is placed by its end, 5 minutes
        // ahead. "unreadable" has no usable time at all, yet it is kept and goes last. The string
        // entry is skipped.
        const QJsonArray rows{meetingRow("late", minutesFromNow(60)), meetingRow("recent", minutesFromNow(-29)),
                              meetingRow("over", minutesFromNow(-31)),
                              QJsonObject{{"id", "endOnly"}, {"starts_at", "soon"}, {"ends_at", minutesFromNow(5)}},
                              meetingRow("unreadable", "whenever"), meetingRow("dup", minutesFromNow(20), "First"),
                              meetingRow("dup", minutesFromNow(-40), "Too old"), meetingRow("dup2", minutesFromNow(1), "A"),
                              meetingRow("dup2", minutesFromNow(2), "B"), "not an object"};
        const auto list = meetingRecords(QJsonObject{{"tovrin_meetings", rows}});
        QStringList ids;
        for (const auto &m : list)
            ids << m.id + (m.id.startsWith("dup") ? ":" + m.title : QString());
        // The order follows the minutes: -29, 2, 5, 20, 60, then the row without a time.
        QCOMPARE(ids, (QStringList{"recent", "dup2:B", "endOnly", "dup:First", "late", "unreadable"}));
    }

    void loadMeetingsFallsBackToTheTable()
    {
        // A token of blanks gives an empty list without an error, and the request count shows that
        // nothing was sent.
        QVERIFY(runTask(loadMeetings("  ")).value->isEmpty());
        QCOMPARE(server->requests().size(), 0);

        server->on("GET", "/api/meetings", FakeReply::json(QJsonObject{{"meetings", QJsonArray{meetingRow("b", minutesFromNow(5))}}}));
        auto fromBackend = runTask(loadMeetings("tok"));
        QCOMPARE(fromBackend.value->size(), 1);
        // A successful reply whose meetings value is not an array reads as no meetings. It does
        // not count as a failure, so the table is left alone.
        server->on("GET", "/api/meetings", FakeReply::json(QJsonObject{{"meetings", "none"}}));
        QVERIFY(runTask(loadMeetings("tok")).value->isEmpty());
        QCOMPARE(server->requestsTo("GET", "/rest/v1/tovrin_meetings").size(), 0);

        server->on("GET", "/api/meetings", FakeReply::json(QJsonObject{{"error", "Expired"}}, 401));
        // The row is served only for offset 0 and later pages are empty. A reply that ignored the
        // offset would hand the pager the same row again.
        server->on("GET", "/rest/v1/tovrin_meetings").handle([](const RecordedRequest &r) {
            return FakeReply::json(r.queryItem("offset") == "0" ? QJsonArray{meetingRow("t", minutesFromNow(5))} : QJsonArray());
        });
        auto fromTable = runTask(loadMeetings("tok"));
        QVERIFY2(fromTable.value, qPrintable(describe(fromTable.error)));
        QCOMPARE(fromTable.value->first().id, QString("t"));
        // user_id and id follow starts_at in the order so that meetings with the same start keep a
        // fixed place from one page to the next.
        QCOMPARE(server->requestsTo("GET", "/rest/v1/tovrin_meetings").first().queryItem("order"),
                 QString("starts_at.asc,user_id,id"));

        // When the table fails too, the caller gets the first error, the backend's "Expired" with
        // kind unauthorized, and not the table's 500. That tells the user to sign in again.
        server->on("GET", "/rest/v1/tovrin_meetings", FakeReply::json(QJsonObject{}, 500));
        EXPECT_CAPTURE_ERROR(runTask(loadMeetings("tok")), Kind::unauthorized, "Expired");
        // Only the base address is given this time, without the second address and key that init()
        // passes. The backend's own error must still come through unchanged.
        const BundleKeys keys = configureServices(server->baseUrl());
        EXPECT_CAPTURE_ERROR(runTask(loadMeetings("tok")), Kind::unauthorized, "Expired");
    }

    void calendarSync()
    {
        // The problems are trimmed, blanks are dropped and repeats are joined: "A", "B", " A ",
        // nothing and "  " become "A B".
        server->on("POST", "/api/calendar/sync",
                   FakeReply::json(QJsonObject{{"providers", QJsonArray{QJsonObject{{"error", "A"}}, QJsonObject{{"error", "B"}},
                                                                        QJsonObject{{"error", " A "}}, QJsonObject{},
                                                                        QJsonObject{{"error", "  "}}}},
                                               {"meetings", QJsonArray()}}));
        auto out = runTask(syncConnectedCalendarsWithMeetings("tok", true));
        QCOMPARE(out.value->problems, QString("A B"));
        // An empty meetings array is still an answer, so the optional is set and holds an empty
        // list. The reply below has no meetings key and leaves the optional unset, so callers can
        // tell "none" from "not told".
        QVERIFY(out.value->meetings && out.value->meetings->isEmpty());
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"force", true}, {"includeMeetings", true}}));

        server->on("POST", "/api/calendar/sync", FakeReply::json(QJsonObject{}));
        QVERIFY(!runTask(syncConnectedCalendarsWithMeetings("tok", false)).value->meetings);
        // A failed sync does not reach the caller as an error: the call still yields a value, with
        // no problems and no meetings, and the server's "x" is not shown.
        server->on("POST", "/api/calendar/sync", FakeReply::json(QJsonObject{{"error", "x"}}, 500));
        auto failed = runTask(syncConnectedCalendarsWithMeetings("tok", false));
        QVERIFY(failed.value && failed.value->problems.isEmpty() && !failed.value->meetings);
    }

    // ---- Discussion --------------------------------------------------------------------------

    void discussionLoads()
    {
        NativeSessionRecord record;
        record.id = "s+1";
        record.ownerUserId = "o";
        // People must be an array. The object here leaves the optional unset, while the empty
        // array in the next reply gives an empty list. A missing messages key reads as no
        // messages.
        server->on("GET", "/api/session-discussion", FakeReply::json(QJsonObject{{"people", QJsonObject{}}}));
        auto empty = runTask(sessionDiscussion(record, "", "tok"));
        QVERIFY2(empty.value, qPrintable(describe(empty.error)));
        QVERIFY(empty.value->messages.isEmpty());
        QVERIFY(!empty.value->people);
        // The raw target is compared to pin the escaping: the plus in "s+1" has to travel as %2B,
        // since a bare plus in a query can be read as a space. The empty cursor adds no "after"
        // item, and "c 1" is sent as c%201.
        QCOMPARE(server->lastRequest().target, QString("/api/session-discussion?sessionId=s%2B1&ownerUserId=o"));
        server->on("GET", "/api/session-discussion", FakeReply::json(QJsonObject{{"people", QJsonArray()}}));
        QVERIFY(runTask(sessionDiscussion(record, "c 1", "tok")).value->people->isEmpty());
        QCOMPARE(server->lastRequest().target, QString("/api/session-discussion?sessionId=s%2B1&ownerUserId=o&after=c%201"));

        // The text "true" is not a boolean, so canPost stays unset and is not guessed. The meeting
        // without an id is dropped, and the one without a title becomes "Untitled meeting".
        server->on("GET", "/api/project-discussion",
                   FakeReply::json(QJsonObject{{"canPost", "true"}, {"meetings", QJsonArray{QJsonObject{{"id", "m"}}, QJsonObject{}}}}));
        auto project = runTask(projectDiscussion("p", "o", "", "tok"));
        QVERIFY(!project.value->canPost);
        QCOMPARE(project.value->meetings->size(), 1);
        QCOMPARE(project.value->meetings->first().title, QString("Untitled meeting"));
        server->on("GET", "/api/project-discussion", FakeReply::json(QJsonObject{{"canPost", false}}));
        // The comparison is with a set optional holding false. Testing canPost for truth alone
        // would mix up "may not post" with "not told".
        QCOMPARE(runTask(projectDiscussion("p", "o", "", "tok")).value->canPost, std::optional<bool>(false));
    }

    void discussionWrites()
    {
        NativeSessionRecord record;
        record.id = "s1";
        record.ownerUserId = "o1";
        // A 200 reply is not enough for a post: without a message in it there is nothing to
        // return, so the call fails with invalidResponse.
        server->on("POST", "/api/session-discussion", FakeReply::json(QJsonObject{{"ok", true}}));
        EXPECT_CAPTURE_ERROR(runTask(postDiscussionMessage(record, "Hi", "tok")), Kind::invalidResponse,
                             "Tovrin sent an unexpected reply. Try again.");
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s1"}, {"ownerUserId", "o1"}, {"body", "Hi"}}));
        // The error reply has no text of its own, so the caller sees the sentence that belongs to
        // this call.
        server->on("DELETE", "/api/session-discussion", FakeReply::json(QJsonObject{}, 500));
        EXPECT_CAPTURE_ERROR(runVoid(deleteDiscussionMessage(record, "m1", "tok")), Kind::server, "The message was not deleted.");
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s1"}, {"ownerUserId", "o1"}, {"messageId", "m1"}}));

        // The entry with an empty userId is dropped, since there is nobody to unblock. A missing
        // name is shown as "Member".
        server->on("GET", "/api/discussion-blocks",
                   FakeReply::json(QJsonObject{{"blocked", QJsonArray{QJsonObject{{"userId", "u1"}}, QJsonObject{{"userId", ""}},
                                                                      QJsonObject{{"userId", "u2"}, {"name", "Ana"}}}}}));
        QCOMPARE(*runTask(blockedDiscussionAuthors("tok")).value,
                 (QList<BlockedAuthor>{{"u1", "Member"}, {"u2", "Ana"}}));
        server->on("POST", "/api/discussion-blocks", FakeReply::json(QJsonObject{}));
        QVERIFY(runVoid(blockDiscussionAuthor("u1", "Bo", "tok")).value);
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"userId", "u1"}, {"name", "Bo"}}));
        // A 403 comes out as kind server here, with the sentence for unblocking.
        server->on("DELETE", "/api/discussion-blocks", FakeReply::json(QJsonObject{}, 403));
        EXPECT_CAPTURE_ERROR(runVoid(unblockDiscussionAuthor("u1", "tok")), Kind::server, "That person was not unblocked.");
    }

    // ---- Tasks -------------------------------------------------------------------------------

    void taskBodies()
    {
        NativeTaskFields task;
        task.id = "t1";
        task.title = "Send deck";
        task.dueLabel = "Friday";
        task.owner = "Ana";
        task.sourceSessionId = "other";
        // The arguments beat the task's own fields: session "s9" replaces "other". The status is
        // trimmed and lowered, " Done " to "done", and a blank one becomes "open". dueText is
        // filled from dueLabel and assignedMember from owner.
        const QJsonObject object = taskObject(task, " Done ", "s9", "manual");
        // The key count guards the whole shape, so a field added or lost shows up even if no line
        // below names it.
        QCOMPARE(object.size(), 20);
        QCOMPARE(object.value("status").toString(), QString("done"));
        QCOMPARE(object.value("dueText").toString(), QString("Friday"));
        QCOMPARE(object.value("assignedMember").toString(), QString("Ana"));
        QCOMPARE(object.value("source").toString(), QString("manual"));
        QCOMPARE(object.value("sourceSessionId").toString(), QString("s9"));
        // updatedAt comes from the shared clock, which stands at 09:00 UTC. createdAt was not set
        // on the task and is sent as an empty string, not as the current time.
        QCOMPARE(object.value("updatedAt").toString(), QString("2025-03-14T09:00:00Z"));
        QCOMPARE(object.value("createdAt").toString(), QString(""));
        QCOMPARE(taskObject(task, "  ", "", "x").value("status").toString(), QString("open"));

        server->on("POST", "/api/attention-task", FakeReply::json(QJsonObject{{"task", QJsonObject{{"id", "t1"}}}}));
        // This call takes no session id, so the task's own "other" is sent, and the source is set
        // to "attention-manual".
        auto saved = runTask(saveAttentionTask(task, "", "tok"));
        QCOMPARE(saved.value->value().value("id").toString(), QString("t1"));
        const QJsonObject sent = server->lastRequest().json().object().value("task").toObject();
        QCOMPARE(sent.value("source").toString(), QString("attention-manual"));
        QCOMPARE(sent.value("sourceSessionId").toString(), QString("other"));

        // A task that is not an object does not fail the save. The call succeeds with an empty
        // inner optional, so callers must check both levels.
        server->on("POST", "/api/session-deadline-task", FakeReply::json(QJsonObject{{"task", "nope"}}));
        auto deadline = runTask(saveSessionDeadlineTask(task, " s1 ", "open", false, "tok"));
        QVERIFY(deadline.value && !deadline.value->has_value());
        // With false as the fourth argument the body has just two keys. With true, as below, it
        // also carries statusChange.
        QCOMPARE(server->lastRequest().json().object().size(), 2);
        QCOMPARE(server->lastRequest().json().object().value("sessionId").toString(), QString("s1"));
        runTask(saveSessionDeadlineTask(task, "s1", "done", true, "tok"));
        QCOMPARE(server->lastRequest().json().object().value("statusChange").toBool(), true);

        // The count is taken before the two calls with blank ids. It must not move, as both are
        // refused before a request is made.
        const int sent0 = server->requests().size();
        EXPECT_CAPTURE_ERROR(runTask(saveSessionDeadlineTask(task, "  ", "open", false, "tok")), Kind::server, "Session id is missing.");
        EXPECT_CAPTURE_ERROR(runVoid(deleteAttentionTask("  ", "tok")), Kind::server, "Task id is missing.");
        QCOMPARE(server->requests().size(), sent0);
        server->on("DELETE", "/api/attention-task", FakeReply::json(QJsonObject{}));
        // The id is trimmed before it is sent, so " t1 " deletes "t1".
        QVERIFY(runVoid(deleteAttentionTask(" t1 ", "tok")).value);
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"taskId", "t1"}}));
    }

    // ---- Seen sessions and pins ---------------------------------------------------------------

    void seenAndPins()
    {
        server->on("*", "/api/account/session-seen", FakeReply::json(QJsonObject{{"ids", QJsonArray{"a", "b"}}}));
        // An empty list and no list are different requests: the first is a POST with an empty ids
        // array, the second a GET with no body.
        QCOMPARE(*runTask(seenSessions("tok", QStringList())).value, (QStringList{"a", "b"}));
        QCOMPARE(server->lastRequest().method, QByteArray("POST"));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"ids", QJsonArray()}}));
        runTask(seenSessions("tok"));
        QCOMPARE(server->lastRequest().method, QByteArray("GET"));
        QVERIFY(server->lastRequest().body.isEmpty());
        // One entry that is not a string makes the whole ids reply invalid; the good "a" is not
        // returned on its own.
        server->on("*", "/api/account/session-seen", FakeReply::json(QJsonObject{{"ids", QJsonArray{"a", 2}}}));
        EXPECT_CAPTURE_ERROR(runTask(seenSessions("tok")), Kind::invalidResponse, "Tovrin sent an unexpected reply. Try again.");

        // Pins are read more leniently than ids: "s2" has a number for its time and is left out,
        // while "s1" stays. A reply with no pins object is still refused at the end.
        server->on("*", "/api/account/pins", FakeReply::json(QJsonObject{{"pins", QJsonObject{{"s1", "2025-01-01T00:00:00Z"}, {"s2", 5}}}}));
        QCOMPARE(*runTask(sidebarPins("tok", std::nullopt, false)).value, (QMap<QString, QString>{{"s1", "2025-01-01T00:00:00Z"}}));
        QCOMPARE(server->lastRequest().method, QByteArray("GET"));
        // Passing an id turns the read into a write, and the flag is sent even when false, as that
        // is what unpins.
        runTask(sidebarPins("tok", QString("p1"), false));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"id", "p1"}, {"pinned", false}}));
        server->on("*", "/api/account/pins", FakeReply::json(QJsonObject{}));
        EXPECT_CAPTURE_ERROR(runTask(sidebarPins("tok")), Kind::invalidResponse, "Tovrin sent an unexpected reply. Try again.");
    }

    // ---- Notifications -------------------------------------------------------------------------

    void notificationInbox()
    {
        // The second entry has an empty id and is dropped, which leaves two. An entry counts as
        // unread while it has no readAt. The first createdAt has a fraction of a second and must
        // still parse.
        server->on("GET", "/api/notifications",
                   FakeReply::json(QJsonObject{{"notifications", QJsonArray{QJsonObject{{"id", "n1"}, {"title", "Hi"}, {"createdAt", "2025-03-01T10:00:00.5Z"}},
                                                                            QJsonObject{{"id", ""}},
                                                                            QJsonObject{{"id", "n3"}, {"readAt", "2025-03-01T10:00:00Z"}}}},
                                               {"unread", "2"}}));
        auto inbox = runTask(notifications("tok"));
        QVERIFY2(inbox.value, qPrintable(describe(inbox.error)));
        QCOMPARE(server->lastRequest().target, QString("/api/notifications?limit=50"));
        QCOMPARE(inbox.value->items.size(), 2);
        QVERIFY(inbox.value->items.at(0).isUnread());
        QVERIFY(inbox.value->items.at(0).createdAt.has_value());
        QVERIFY(!inbox.value->items.at(1).isUnread());
        // The count was sent as the text "2", which is not taken as a number, so it reads as 0. It
        // is not worked out from the items either, as one of them is unread.
        QCOMPARE(inbox.value->unread, qint64(0));

        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 3}}));
        // With all set to true the ids are left out of the body, so {"a"} is ignored. They are
        // sent only when it is false.
        QCOMPARE(*runTask(markNotificationsRead({"a"}, true, "tok")).value, qint64(3));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"all", true}}));
        runTask(markNotificationsRead({"a"}, false, "tok"));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"ids", QJsonArray{"a"}}}));

        // Only real booleans are kept. "odd" is text and "mixed" holds the number 1, so both end
        // up with no channels, but "odd" keeps its key in the map.
        server->on("*", "/api/notifications/settings",
                   FakeReply::json(QJsonObject{{"prefs", QJsonObject{{"share", QJsonObject{{"push", false}, {"email", true}}},
                                                                     {"odd", "text"}, {"mixed", QJsonObject{{"push", 1}}}}}}));
        auto prefs = runTask(notificationPrefs(std::nullopt, "tok"));
        QCOMPARE(server->lastRequest().method, QByteArray("GET"));
        QCOMPARE(prefs.value->value("share"), (QMap<QString, bool>{{"push", false}, {"email", true}}));
        QVERIFY(prefs.value->contains("odd") && prefs.value->value("odd").isEmpty());
        QVERIFY(prefs.value->value("mixed").isEmpty());
        runTask(notificationPrefs(NotificationPrefs{{"share", {{"push", true}}}}, "tok"));
        QCOMPARE(server->lastRequest().json().object(),
                 (QJsonObject{{"prefs", QJsonObject{{"share", QJsonObject{{"push", true}}}}}}));
        // Missing prefs read as an empty map and not as an error, unlike missing pins.
        server->on("*", "/api/notifications/settings", FakeReply::json(QJsonObject{}));
        QVERIFY(runTask(notificationPrefs(std::nullopt, "tok")).value->isEmpty());

        server->on("*", "/api/notifications/devices", FakeReply::json(QJsonObject{}, 500));
        EXPECT_CAPTURE_ERROR(runVoid(registerPushDevice("ab12", "production", "tok")), Kind::server,
                             "This computer could not be set up for notifications.");
        // The server records the request even though it answers 500, so the body can be checked
        // after the failed call.
        const QJsonObject device = server->lastRequest().json().object();
        QCOMPARE(device.value("platform").toString(), QString("macos"));
        QVERIFY(device.contains("bundleId"));
        EXPECT_CAPTURE_ERROR(runVoid(removePushDevice("ab12", "tok")), Kind::server,
                             "Notifications could not be turned off on this computer.");
        QCOMPARE(server->lastRequest().method, QByteArray("DELETE"));
    }

    // ---- Lecture notes -------------------------------------------------------------------------

    void lectureNotes()
    {
        NativeSessionRecord record;
        record.id = "s1";
        record.transcript = "Full transcript";
        record.ownerUserId = "o";
        record.updatedAt = "u";
        // Status 422 has a kind of its own, noLectureNotes, so callers can tell a session with
        // nothing to study from a server fault. The server's text is used if there is one,
        // otherwise the sentence for this call, as the next reply shows.
        server->on("POST", "/api/lecture-material", FakeReply::json(QJsonObject{{"error", "No teaching content"}}, 422));
        EXPECT_CAPTURE_ERROR(runTask(startLectureNotes(record, "tok")), Kind::noLectureNotes, "No teaching content");
        // The comparison is exact, so the session part may hold just these four fields. Adding
        // another one to the request breaks this check.
        QCOMPARE(server->lastRequest().json().object(),
                 (QJsonObject{{"session", QJsonObject{{"id", "s1"}, {"transcript", "Full transcript"}, {"ownerUserId", "o"}, {"updatedAt", "u"}}},
                              {"background", true}}));
        server->on("POST", "/api/lecture-material", FakeReply::json(QJsonObject{}, 422));
        EXPECT_CAPTURE_ERROR(runTask(startLectureNotes(record, "tok")), Kind::noLectureNotes, "Study material could not be started.");

        server->on("POST", "/api/lecture-material-status", FakeReply::json(QJsonObject{{"status", "running"}}));
        // A job with nothing known yet adds no keys, so the body is the session id alone and no
        // empty jobId or fingerprint is sent.
        NativeLectureNotesJob known;
        auto bare = runTask(lectureNotesStatus("s1", known, "tok"));
        QVERIFY2(bare.value, qPrintable(describe(bare.error)));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s1"}}));
        known.jobId = "j1";
        known.sourceFingerprint = "fp";
        // The reply holds only a status, so the fingerprint "fp" is carried over from the known
        // job. Losing it would leave the next check without it.
        auto kept = runTask(lectureNotesStatus("s1", known, "tok"));
        QCOMPARE(kept.value->sourceFingerprint, QString("fp"));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s1"}, {"jobId", "j1"}, {"sourceFingerprint", "fp"}}));
        server->on("POST", "/api/lecture-material-status", FakeReply::json(QJsonObject{}, 500));
        EXPECT_CAPTURE_ERROR(runTask(lectureNotesStatus("s1", known, "tok")), Kind::server, "Could not check the study notes.");
        QCOMPARE(lectureStudyBody("s1", true), (QJsonObject{{"sessionId", "s1"}, {"regenerate", true}}));
    }
};

QTEST_MAIN(TestApiFamilies)
#include "tst_apifamilies.moc"
