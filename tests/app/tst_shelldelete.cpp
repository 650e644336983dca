// Deleting and leaving: the confirmation's words and which rows offer which removal; the session
// removal's clean-up before and after the server call against a scripted server; the sheet's
// one-removal-at-a-time; the project delete request's replies; a project deletion's order.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "sessions/MacSessionDelete.h"
#include "sessions/MacSidebarDeleteTarget.h"
#include "app/shell/MacSidebarRemoval.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectTimelineMutationAPI.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// QVariant needs the type registered before it can be a column in a data table and be fetched from
// it.
Q_DECLARE_METATYPE(MacSidebarDeleteTarget)

namespace {
// Only the id is required. Without the other arguments the record is untitled and has no owner.
NativeSessionRecord session(const QString &id, const QString &title = {}, const QString &owner = {})
{
    NativeSessionRecord r;
    r.id = id;
    r.title = title;
    r.ownerUserId = owner;
    return r;
}
// The admin argument has three states: true and false both attach a cloud snapshot owned by
// owner-1, while nullopt leaves the project without one.
ProjectRowData project(const QString &id, const QString &title, const QString &type, std::optional<bool> admin)
{
    ProjectRowData p;
    p.id = id;
    p.title = title;
    p.projectType = type;
    if (admin) {
        ProjectCloudSnapshot s;
        s.id = id;
        s.ownerUserId = "owner-1";
        s.viewerIsAdmin = *admin;
        p.cloud = s;
    }
    return p;
}
// The expected messages put titles between these curly quotes, not straight ones.
const QString lq = QStringLiteral("\u201C");
const QString rq = QStringLiteral("\u201D");
} // namespace

// Qt Test calls init before each test function and again for each data row, so the server, folder
// and defaults are new each time. The clock and the account object live on through the whole run.
class TestShellDelete : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    FakeAccount account;

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The keys need the address of the server that has just started, so the server comes
        // first. Emplacing drops the previous row's keys before the new ones are built.
        bundleKeys.emplace(server->baseUrl());
        dir = std::make_unique<QTemporaryDir>();
        // The file sits in the new folder, so settings written in one row don't reach the next.
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account.signIn("me", "token-me", "me@example.com");
    }

    // ---- Words and offers

    void targetTexts_data()
    {
        QTest::addColumn<MacSidebarDeleteTarget>("target");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");

        // The id joins the kind of removal to the record's own id, as in session:s1. The same
        // session offered for leaving would have the prefix leave instead.
        QTest::newRow("own meeting") << MacSidebarDeleteTarget::session(session("s1", "Standup", "me")) << "session:s1"
                                     << "Delete meeting?" << "Delete"
                                     << "Are you sure you want to delete " + lq + "Standup" + rq
                                            + "? Its transcript, notes and audio are removed from every device. This can't be undone.";
        // The capture purpose picks the noun. With an empty title the message falls back on that
        // noun, giving "this lecture".
        NativeSessionRecord lecture = session("s2", "", "me");
        lecture.capturePurpose = NativeCapturePurpose::Lecture;
        QTest::newRow("untitled lecture") << MacSidebarDeleteTarget::session(lecture) << "session:s2" << "Delete lecture?"
                                          << "Delete"
                                          << "Are you sure you want to delete " + lq + "this lecture" + rq
                                                 + "? Its transcript, notes and audio are removed from every device. This can't be undone.";
        // No purpose is set on this record, so the tutor wording has to come from its id.
        QTest::newRow("tutor") << MacSidebarDeleteTarget::session(session("tutor-9", "", "me")) << "session:tutor-9"
                               << "Delete tutor session?" << "Delete"
                               << "Are you sure you want to delete " + lq + "this tutor session" + rq
                                      + "? Its transcript, notes and audio are removed from every device. This can't be undone.";
        // The sharer's address appears in the message when the record has one. The next row has
        // none and says "its owner".
        NativeSessionRecord shared = session("s3", "Review", "other");
        shared.sharedByEmail = "ann@example.com";
        QTest::newRow("leave, sharer known") << MacSidebarDeleteTarget::leaveShare(shared) << "leave:s3"
                                             << "Remove from my list?" << "Remove"
                                             << lq + "Review" + rq
                                                    + " stays with ann@example.com. It leaves your list on every device, and you would need a new share to see it again.";
        QTest::newRow("leave, owner unknown") << MacSidebarDeleteTarget::leaveShare(session("s4", "", "other"))
                                              << "leave:s4" << "Remove from my list?" << "Remove"
                                              << lq + "this meeting" + rq
                                                     + " stays with its owner. It leaves your list on every device, and you would need a new share to see it again.";
        // The project type class_series gives the words class and lectures. The research project
        // below gets project and meetings.
        QTest::newRow("class") << MacSidebarDeleteTarget::forProject(project("p1", "Biology", "class_series", true))
                               << "project:p1" << "Delete class?" << "Delete"
                               << "Are you sure you want to delete " + lq + "Biology" + rq
                                      + "? Its lectures stay saved in Sessions. This can't be undone.";
        QTest::newRow("untitled project") << MacSidebarDeleteTarget::forProject(project("p2", "", "research", true))
                                          << "project:p2" << "Delete project?" << "Delete"
                                          << "Are you sure you want to delete " + lq + "this project" + rq
                                                 + "? Its meetings stay saved in Sessions. This can't be undone.";
    }
    void targetTexts()
    {
        QFETCH(MacSidebarDeleteTarget, target);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QCOMPARE(target.id(), id);
        QCOMPARE(target.title(), title);
        QCOMPARE(target.confirmTitle(), confirm);
        QCOMPARE(target.message(), message);
    }

    void deleteAction_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("sharedSession");
        QTest::addColumn<bool>("sharedWithMe");
        QTest::addColumn<QString>("shareStatus");
        QTest::addColumn<QString>("row");     // what a session row offers: "session:", "leave:" or ""
        QTest::addColumn<QString>("lecture"); // what a lecture row offers
        // Being the owner decides first: the next row is shared out and accepted, yet its owner is
        // still offered the deletion.
        QTest::newRow("mine") << "me" << false << false << "" << "session:x" << "session:x";
        QTest::newRow("mine, shared out") << "me" << true << false << "accepted" << "session:x" << "session:x";
        // Another owner's session can be left from a session row, but a lecture row offers nothing
        // for it.
        QTest::newRow("someone else's") << "other" << false << true << "accepted" << "leave:x" << "";
        // A session without an owner counts as the user's own only when nothing marks it as
        // shared. Each of the three rows below sets a single mark, and that one mark is enough to
        // withhold the offer.
        QTest::newRow("no owner, unshared") << "" << false << false << "" << "session:x" << "session:x";
        QTest::newRow("no owner, share status") << "" << false << false << "pending" << "" << "";
        QTest::newRow("no owner, shared flag") << "" << true << false << "" << "" << "";
        QTest::newRow("no owner, shared with me") << "" << false << true << "" << "" << "";
    }
    void deleteAction()
    {
        QFETCH(QString, owner);
        QFETCH(bool, sharedSession);
        QFETCH(bool, sharedWithMe);
        QFETCH(QString, shareStatus);
        QFETCH(QString, row);
        QFETCH(QString, lecture);
        NativeSessionRecord r = session("x", "T", owner);
        r.sharedSession = sharedSession;
        r.sharedWithMe = sharedWithMe;
        r.shareStatus = shareStatus;
        // When no offer is expected, the missing value is replaced by a default target and
        // compared with another default target. The next check is the one that proves the offer is
        // absent.
        QCOMPARE(MacSidebarDeleteTarget::deleteAction(r, "me").value_or(MacSidebarDeleteTarget()).id(),
                 row.isEmpty() ? MacSidebarDeleteTarget().id() : row);
        QCOMPARE(MacSidebarDeleteTarget::deleteAction(r, "me").has_value(), !row.isEmpty());
        // For lectures only the presence of an offer is checked, not its kind.
        QCOMPARE(MacSidebarDeleteTarget::lectureDeleteAction(r, "me").has_value(), !lecture.isEmpty());
    }

    void projectRowsOfferDeleteToAdminsOnly()
    {
        QVERIFY(MacSidebarDeleteTarget::projectDeleteAction(project("p", "P", "research", true)));
        QVERIFY(!MacSidebarDeleteTarget::projectDeleteAction(project("p", "P", "research", false)));
        // A project without a cloud snapshot says nothing about the viewer's rights and is treated
        // like one the viewer does not administer.
        QVERIFY(!MacSidebarDeleteTarget::projectDeleteAction(project("p", "P", "research", std::nullopt)));
    }

    // ---- The session removal against a scripted server

    void perform_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pending");  // pendingCaptureId, "" for none
        QTest::addColumn<QString>("unsaved");  // the unsaved local recording of the capture, "" for none
        QTest::addColumn<int>("status");
        // The log holds the steps in the order they ran, so a row fails on a missing, extra or
        // misplaced step.
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("deletedCapture");
        // Each accepted removal ends with these four steps. The refused rows stop at the server
        // call and have none of them.
        const QStringList after{"lecture", "sessions", "projects", "notice"};
        QTest::newRow("saved session") << "s1" << "" << "" << 200 << (QStringList{"server"} + after) << "";
        // With no audio on this computer, the pending upload is called off before the request is
        // sent.
        QTest::newRow("capture on its way, no audio here")
            << "s2" << "cap-2" << "" << 200 << (QStringList{"cancel:cap-2", "server"} + after) << "cap-2";
        // Here the unsaved audio is on this computer. It is deleted only after the server has
        // agreed, so a refusal would not cost the user the recording, and no upload is cancelled.
        QTest::newRow("unsaved audio here") << "native-session-capture-0123456789" << "capture-0123456789" << "rec-1" << 200
                                            << (QStringList{"server", "deleteRecording:rec-1"} + after)
                                            << "capture-0123456789";
        // No pending capture is set, so the capture id is read from the row's id:
        // native-session-capture-0123456789 gives capture-0123456789. Its upload is cancelled
        // after the server call, not before.
        QTest::newRow("placeholder row") << "native-session-capture-0123456789" << "" << "" << 200
                                         << (QStringList{"server", "cancel:capture-0123456789"} + after)
                                         << "capture-0123456789";
        // What follows the prefix here, "short", is not taken as a capture id, so nothing is
        // cancelled and no capture is noted as deleted.
        QTest::newRow("placeholder, short id") << "native-session-short" << "" << "" << 200
                                               << (QStringList{"server"} + after) << "";
        QTest::newRow("refused") << "s1" << "" << "" << 403 << QStringList{"server"} << "";
        // The cancellation comes before the request and is not undone by the refusal, so the
        // capture stays noted as deleted although the server answered 500.
        QTest::newRow("refused, capture on its way")
            << "s2" << "cap-2" << "" << 500 << QStringList{"cancel:cap-2", "server"} << "cap-2";
    }
    // Every dependency is a stub that appends its name to one shared log, and the scripted server
    // does the same. The removal's order can then be compared as a single list.
    void perform()
    {
        QFETCH(QString, id);
        QFETCH(QString, pending);
        QFETCH(QString, unsaved);
        QFETCH(int, status);
        QFETCH(QStringList, log);
        QFETCH(QString, deletedCapture);

        QStringList got;
        QString reloadedWith, sentId;
        NativeSessionRecord record = session(id, "T", "me");
        if (!pending.isEmpty())
            record.pendingCaptureId = pending;
        NativeSessionStore store(clock, *defaults, dir->filePath("lists"));
        store.setAccount(&account);
        // The loader goes on returning the record after the deletion. An empty list at the end
        // therefore means the store itself keeps a removed session out when it reloads.
        store.services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            got.append("sessions");
            co_return QList<NativeSessionRecord>{record};
        };
        // The first load puts the row in the store so that there is something to remove. Its own
        // log entry is cleared, leaving only the removal's steps.
        waitTask(store.reload("token-me", true));
        got.clear();

        MacSessionDelete::Dependencies deps;
        deps.account = &account;
        deps.sessions = &store;
        // The recording is found only when asked for by the record's pending capture id. Any other
        // capture, or a row without unsaved audio, gets nullopt.
        deps.unsavedRecordingID = [&](QString capture) -> std::optional<QString> {
            if (!unsaved.isEmpty() && capture == pending)
                return unsaved;
            return std::nullopt;
        };
        deps.deleteRecording = [&](QString rec) { got.append("deleteRecording:" + rec); };
        deps.cancelUpload = [&](QString capture) -> QCoro::Task<> {
            got.append("cancel:" + capture);
            co_return;
        };
        deps.lectureRemoved = [&](QString) { got.append("lecture"); };
        deps.reloadProjects = [&]() -> QCoro::Task<> {
            got.append("projects");
            // The reload speaks for the account whose token the deletion took.
            reloadedWith = account.storedAccessToken() + " " + account.userEmail();
            co_return;
        };
        deps.postAccountChanged = [&] { got.append("notice"); };
        MacSessionDelete remover(deps);
        // The spy is attached before the removal starts, because the end of the reload is
        // announced only once and could otherwise be missed.
        QSignalSpy reloaded(&remover, &MacSessionDelete::reloadEnded);
        // The handler logs the call at the moment the request arrives, which places it among the
        // local steps. Statuses other than 200 carry an error text.
        server->on("DELETE", "/api/session").handle([&](const RecordedRequest &r) {
            got.append("server");
            sentId = r.json().object().value("sessionId").toString();
            return status == 200 ? FakeReply::json(QJsonObject{{"ok", true}})
                                 : FakeReply::json(QJsonObject{{"error", "Not yours."}}, status);
        });

        // No value means the removal succeeded. Otherwise the string is the text to show the user.
        const std::optional<QString> failure = waitTask(remover.perform(record));
        if (status == 200) {
            QVERIFY(!failure);
            // The removal can answer before its reload is over, so the log must not be read until
            // the reload has ended.
            QTRY_COMPARE(reloaded.size(), 1);
            QVERIFY(store.sessions().isEmpty());
            QCOMPARE(reloadedWith, QStringLiteral("token-me me@example.com"));
        } else {
            QCOMPARE(failure, std::optional<QString>("Not yours."));
            // Only a capture already called off before the request has lost its row.
            QCOMPARE(store.sessions().size(), pending.isEmpty() ? 1 : 0);
        }
        // The comparison comes after the wait above, when the reload steps have been logged too.
        QCOMPARE(got, log);
        QCOMPARE(sentId, id);
        QCOMPARE(store.deletedCaptureIds().contains(deletedCapture), !deletedCapture.isEmpty());
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Bearer token-me"));
    }

    // Leaving sends the record's id and owner, drops the row and refreshes; a refusal keeps it.
    void leaveShare()
    {
        int notices = 0;
        // Only the account and the notice are set. Leaving a share has to work without a session
        // store or the other callbacks.
        MacSessionDelete::Dependencies deps;
        deps.account = &account;
        deps.postAccountChanged = [&] { ++notices; };
        MacSessionDelete remover(deps);
        QSignalSpy reloaded(&remover, &MacSessionDelete::reloadEnded);
        // The replies are used in order: the first attempt gets the 404, the second the success.
        server->on("DELETE", "/api/session-share")
            .reply(FakeReply::json(QJsonObject{{"error", "This session is not shared with you."}}, 404))
            .reply(FakeReply::json(QJsonObject{{"ok", true}}));
        const NativeSessionRecord shared = session("s9", "Review", "owner-2");
        QCOMPARE(waitTask(remover.leaveShare(shared)), std::optional<QString>("This session is not shared with you."));
        // A refusal must not tell the rest of the app that the account's data changed.
        QCOMPARE(notices, 0);
        QVERIFY(!waitTask(remover.leaveShare(shared)));
        // The count is read only after the reload has ended, since the notice may come later than
        // the answer.
        QTRY_COMPARE(reloaded.size(), 1);
        QCOMPARE(notices, 1);
        // The body must name the session's owner, not the signed-in user, who is "me" here.
        const QJsonObject body = server->lastRequest().json().object();
        QCOMPARE(body.value("sessionId").toString(), QStringLiteral("s9"));
        QCOMPARE(body.value("ownerUserId").toString(), QStringLiteral("owner-2"));
    }

    // ---- The sheet

    // One removal at a time; a failure is shown and the sheet stays; a retry clears it.
    void sheetRunsOneRemovalAtATime()
    {
        int calls = 0;
        // The gate holds the first removal open, so the sheet can be tried while one is running.
        auto gate = std::make_shared<ReplyGate>();
        std::optional<QString> answer = QStringLiteral("Not now.");
        MacDeleteConfirmSheetModel sheet(MacSidebarDeleteTarget::session(session("s1")), [&]() -> QCoro::Task<std::optional<QString>> {
            ++calls;
            // Waiting for a signal that has already been sent would never end, so an open gate is
            // passed straight through. The retry further down takes that way.
            if (!gate->isOpen())
                co_await qCoro(gate.get(), &ReplyGate::opened);
            // The answer is read when the removal finishes, not when it starts. Changing the
            // variable between attempts changes the next outcome.
            co_return answer;
        });
        QSignalSpy done(&sheet, &MacDeleteConfirmSheetModel::done);
        QSignalSpy cancelled(&sheet, &MacDeleteConfirmSheetModel::cancelled);
        sheet.confirm();
        sheet.confirm();
        sheet.cancel(); // the buttons are disabled while it runs
        QVERIFY(sheet.isDeleting());
        // The second confirm was ignored: the removal has been called once while the first is
        // still waiting at the gate.
        QCOMPARE(calls, 1);
        gate->open();
        QTRY_VERIFY(!sheet.isDeleting());
        QCOMPARE(sheet.failure(), QStringLiteral("Not now."));
        QCOMPARE(done.size(), 0);
        QCOMPARE(cancelled.size(), 0);

        // With no value left, the next attempt reports success.
        answer.reset();
        sheet.confirm();
        QCOMPARE(sheet.failure(), QString());
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(calls, 2);
        // The earlier cancel was swallowed because a removal was running. Nothing runs now, so
        // this one is announced.
        sheet.cancel();
        QCOMPARE(cancelled.size(), 1);
    }

    // ---- The project delete request

    void deleteProjectReplies_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // "" for success
        // The token is trimmed before use, so " tok \n" must arrive as "Bearer tok". An empty 204
        // reply is a success.
        QTest::newRow("204, empty") << " tok \n" << 204 << QByteArray() << "";
        // A success status is not enough: a body that can't be parsed is reported as a JSON error.
        QTest::newRow("200, not JSON") << "tok" << 200 << QByteArray("OK") << "json";
        // A blank error field is passed over for the message field, which is trimmed to "Busy."
        QTest::newRow("blank error, message") << "tok" << 500 << QByteArray(R"({"error":"  ","message":" Busy. "})") << "Busy.";
        // An error that is a number is still shown, as its digits.
        QTest::newRow("number error") << "tok" << 403 << QByteArray(R"({"error":42})") << "42";
        // Without an object to read a reason from, the text falls back on a fixed sentence with
        // the status. An array and an empty body are treated alike.
        QTest::newRow("array body") << "tok" << 500 << QByteArray("[]") << "Project update failed with 500.";
        QTest::newRow("empty body") << "tok" << 500 << QByteArray() << "Project update failed with 500.";
        // A token of white space only is rejected before any request, so the 200 scripted here is
        // never used.
        QTest::newRow("blank token") << " \n" << 200 << QByteArray("{}") << "Sign in before changing the project.";
    }
    void deleteProjectReplies()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        server->on("POST", "/api/project-delete", FakeReply::rawJson(body, status));
        QString got;
        try {
            // This project has no cloud snapshot, which is why the request checked below carries
            // an empty owner id.
            waitTask(ProjectTimelineMutationAPI::deleteProject(project("p1", "P", "research", std::nullopt), token));
        } catch (const NativeJSONError &) {
            got = "json";
        } catch (const std::exception &e) {
            got = TovrinNativeCaptureAPI::sentenceFor(e);
        }
        QCOMPARE(got, failure);
        // The blank token row ends here, as there is no request to inspect.
        if (token.trimmed().isEmpty()) {
            QCOMPARE(server->requestsTo("POST", "/api/project-delete").size(), 0);
            return;
        }
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.json().object(), (QJsonObject{{"projectId", "p1"}, {"ownerUserId", ""}}));
    }

    // A deleted class leaves the store and the class tree, collapses, tells the host, and the
    // lists reload after the sheet's answer; a refusal changes nothing.
    void projectDeletionOrder()
    {
        QStringList got;
        MacSessionDelete::Dependencies sessionDeps;
        sessionDeps.account = &account;
        // These two callbacks belong to the session remover. The project removal reloads through
        // it, so their entries land in the same log.
        sessionDeps.reloadProjects = [&]() -> QCoro::Task<> {
            got.append("projects");
            co_return;
        };
        sessionDeps.postAccountChanged = [&] { got.append("notice"); };
        MacSessionDelete sessions(sessionDeps);
        // Only c1 starts out expanded, so only its deletion should collapse a class.
        QSet<QString> expanded{"c1"};
        MacSidebarRemoval::Dependencies deps;
        deps.sessions = &sessions;
        deps.removeProjectLocally = [&](QString id) { got.append("store:" + id); };
        deps.forgetClass = [&](QString id) { got.append("classes:" + id); };
        deps.classIsExpanded = [&](QString id) { return expanded.contains(id); };
        deps.setClassExpanded = [&](QString id, bool open) {
            // The bool is formatted as a number, so a collapse is logged as expanded:c1=0.
            got.append(QStringLiteral("expanded:%1=%2").arg(id).arg(open));
            expanded.remove(id);
        };
        MacSidebarRemoval removal(deps);
        connect(&removal, &MacSidebarRemoval::deleted, this, [&](const QString &id) { got.append("deleted:" + id); });
        QSignalSpy reloaded(&sessions, &MacSessionDelete::reloadEnded);

        server->on("POST", "/api/project-delete")
            .reply(FakeReply::json(QJsonObject{{"error", "Only the project's admins can delete it."}}, 403))
            .reply(FakeReply::json(QJsonObject{{"ok", true}}));
        const auto target = MacSidebarDeleteTarget::forProject(project("c1", "Bio", "class_series", true));
        QCOMPARE(waitTask(removal.remove(target)), std::optional<QString>("Only the project's admins can delete it."));
        // After the refusal no step may have run: neither the store, the class tree nor the host
        // hears of it.
        QVERIFY(got.isEmpty());

        QVERIFY(!waitTask(removal.remove(target)));
        // The last two entries, projects and notice, come from the reload, which outlasts the
        // removal's answer.
        QTRY_COMPARE(reloaded.size(), 1);
        QCOMPARE(got, (QStringList{"store:c1", "classes:c1", "expanded:c1=0", "deleted:c1", "projects", "notice"}));
        // The owner is taken from the project's cloud snapshot.
        QCOMPARE(server->lastRequest().json().object().value("ownerUserId").toString(), QStringLiteral("owner-1"));

        // A collapsed class keeps its expansion state alone.
        got.clear();
        // Two replies were scripted, so this third request counts on the server giving the success
        // again.
        QVERIFY(!waitTask(removal.remove(MacSidebarDeleteTarget::forProject(project("c2", "", "class_series", true)))));
        // Only the first three entries are compared, because this time the reload isn't waited for
        // and its entries may or may not be there. No expanded entry stands between classes and
        // deleted.
        QCOMPARE(got.first(3), (QStringList{"store:c2", "classes:c2", "deleted:c2"}));
    }
};

QTEST_GUILESS_MAIN(TestShellDelete)
#include "tst_shelldelete.moc"
