// Deleting and leaving against the real local backend, through the sheet's model as the sidebar
// drives it: an own session and a device-only placeholder go, another owner's session is
// refused in the sheet, a share is left, a project is deleted by its admin and refused to a
// plain member.
#include "FakeAccount.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "sessions/MacSessionDelete.h"
#include "app/shell/MacSidebarRemoval.h"
#include "backend/api/TovrinNativeCaptureAPISessions.h"
#include "LocalBackendFixture.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// The backend, both users and both removers are set up once and shared by the tests, so each test
// uses record ids of its own. The project removal points at the session remover and is declared
// after it, so it is destroyed first.
class TestShellDeleteEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    FakeAccount account;
    QString demoId, annId, annToken;
    std::unique_ptr<MacSessionDelete> sessions;
    std::unique_ptr<MacSidebarRemoval> removal;
    QStringList deleted;

    // This goes to the tables directly, past the code being tested, to prepare rows and check
    // results. The token decides which user is acting, and an undefined body is sent as no body at
    // all.
    LocalBackendProcess::Answer rest(const QByteArray &method, const QString &path, const QJsonValue &body,
                                     const QString &token)
    {
        return backend.request(method, "/rest/v1/" + path,
                               body.isUndefined() ? QByteArray() : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact),
                               {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}});
    }
    // The count is what the token's user gets to see. A reply that is not a JSON array counts as
    // 0.
    int rowCount(const QString &table, const QString &id, const QString &token)
    {
        return QJsonDocument::fromJson(rest("GET", table + "?id=eq." + id, QJsonValue(), token).body).array().size();
    }

    // What the sidebar's sheet does: one removal through the model; its failure text or "".
    QString confirmInSheet(const MacSidebarDeleteTarget &target)
    {
        // The target is captured by value, so the removal works from its own copy.
        MacDeleteConfirmSheetModel sheet(target, [this, target] { return removal->remove(target); });
        QSignalSpy done(&sheet, &MacDeleteConfirmSheetModel::done);
        // Both spies are attached before the confirmation, so a removal that ends at once is still
        // recorded.
        QSignalSpy ended(&sheet, &MacDeleteConfirmSheetModel::isDeletingChanged);
        sheet.confirm();
        // The wait happens only while a removal is running. Without that check, one that had
        // already ended would hold the test for the full 30 seconds, as no further signal would
        // come.
        if (sheet.isDeleting() && !ended.wait(30000))
            return QStringLiteral("(no answer)");
        return done.isEmpty() ? sheet.failure() : QString();
    }

    NativeSessionRecord record(const QString &id, const QString &owner)
    {
        NativeSessionRecord r;
        r.id = id;
        r.title = id;
        r.ownerUserId = owner;
        return r;
    }
    // The admin flag is only what this client believes. The server judges by its own membership
    // rows, so a test can send a request that the sidebar would not offer.
    ProjectRowData project(const QString &id, const QString &owner, bool admin)
    {
        ProjectRowData p;
        p.id = id;
        p.projectType = "research";
        ProjectCloudSnapshot s;
        s.id = id;
        s.ownerUserId = owner;
        s.viewerIsAdmin = admin;
        p.cloud = s;
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        demoId = backend.signIn(account).id;
        const LocalBackendUser ann = backend.signUp("ann@example.com");
        annId = ann.id;
        annToken = ann.accessToken;
        QVERIFY(!demoId.isEmpty() && !annId.isEmpty());

        // Only the account is given, so everything seen here comes from the server and not from
        // local stores.
        MacSessionDelete::Dependencies deps;
        deps.account = &account;
        sessions = std::make_unique<MacSessionDelete>(deps);
        MacSidebarRemoval::Dependencies removalDeps;
        removalDeps.sessions = sessions.get();
        removal = std::make_unique<MacSidebarRemoval>(removalDeps);
        // The signal is sent for completed removals, so the list shows which targets went and in
        // what order.
        connect(removal.get(), &MacSidebarRemoval::deleted, this, [this](const QString &id) { deleted.append(id); });
    }

    void sessionsAndShares()
    {
        const QString token = account.accessToken;
        // Each row is inserted with its owner's token, the first as the demo user and the second
        // as Ann.
        QCOMPARE(rest("POST", "tovrin_sessions", QJsonObject{{"id", "e2e-own"}, {"data", QJsonObject{{"title", "Mine"}}}}, token).status, 201);
        QCOMPARE(rest("POST", "tovrin_sessions", QJsonObject{{"id", "e2e-ann"}, {"data", QJsonObject{{"title", "Ann's"}}}}, annToken).status, 201);

        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::session(record("e2e-own", demoId))), QString());
        // An empty text from the sheet only says that it reported success. The count confirms that
        // the row has left the table.
        QCOMPARE(rowCount("tovrin_sessions", "e2e-own", token), 0);
        // A placeholder that never reached the server is gone already.
        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::session(record("native-session-capture-000000000001", ""))), QString());
        // Another owner's session: refused, shown in the sheet, and still there.
        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::session(record("e2e-ann", annId))),
                 QStringLiteral("Only the owner can delete this session."));
        // Ann's own token is used for the count, so the result doesn't depend on what the demo
        // user may see.
        QCOMPARE(rowCount("tovrin_sessions", "e2e-ann", annToken), 1);
        // The refused session is missing from the list, as no deletion is announced for a refusal.
        QCOMPARE(deleted, (QStringList{"e2e-own", "native-session-capture-000000000001"}));

        // Ann shares it; the demo account leaves the share and the session leaves its list only.
        QCOMPARE(backend.request("POST", "/api/session-share",
                                 QJsonDocument(QJsonObject{{"sessionId", "e2e-ann"}, {"email", backend.demoEmail}}).toJson(),
                                 {{"Authorization", "Bearer " + annToken.toUtf8()}}).status, 200);
        // The list is loaded afresh on each call with the demo user's token, through the app's own
        // API.
        auto listed = [&] {
            QStringList ids;
            for (const auto &s : waitTask(TovrinNativeCaptureAPI::loadSessions(token)))
                ids.append(s.id);
            return ids;
        };
        // The share has to be visible first, or its absence after leaving would prove nothing.
        QVERIFY(listed().contains("e2e-ann"));
        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::leaveShare(record("e2e-ann", annId))), QString());
        QVERIFY(!listed().contains("e2e-ann"));
        // Leaving removes the session from the demo user's list, while Ann's row stays in the
        // table.
        QCOMPARE(rowCount("tovrin_sessions", "e2e-ann", annToken), 1);
    }

    void projects()
    {
        const QString token = account.accessToken;
        QCOMPARE(rest("POST", "tovrin_projects", QJsonObject{{"id", "e2e-mine"}, {"title", "Mine"}}, token).status, 201);
        QCOMPARE(rest("POST", "tovrin_projects", QJsonObject{{"id", "e2e-anns"}, {"title", "Ann's"}}, annToken).status, 201);
        // The demo user joins Ann's project as a plain member. The id m1 is needed again to change
        // the role.
        QCOMPARE(rest("POST", "tovrin_project_members",
                      QJsonObject{{"id", "m1"}, {"project_id", "e2e-anns"}, {"member_user_id", demoId},
                                  {"email", backend.demoEmail}, {"role", "member"}}, annToken).status, 201);

        // The target is built directly, without asking whether a row would offer it, so the
        // refusal comes from the server.
        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::forProject(project("e2e-anns", annId, false))),
                 QStringLiteral("Only the project's admins can delete it."));
        QCOMPARE(rowCount("tovrin_projects", "e2e-anns", annToken), 1);

        // Made an admin, the member may delete it; the owner may delete their own.
        QCOMPARE(rest("PATCH", "tovrin_project_members?id=eq.m1", QJsonObject{{"role", "admin"}}, annToken).status / 100, 2);
        // The same project that was refused above now goes, with the changed role on the server
        // making the difference.
        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::forProject(project("e2e-anns", annId, true))), QString());
        QCOMPARE(rowCount("tovrin_projects", "e2e-anns", annToken), 0);
        QCOMPARE(confirmInSheet(MacSidebarDeleteTarget::forProject(project("e2e-mine", demoId, true))), QString());
        QCOMPARE(rowCount("tovrin_projects", "e2e-mine", token), 0);
    }
};

QTEST_GUILESS_MAIN(TestShellDeleteEndToEnd)
#include "tst_shelldelete_e2e.moc"
