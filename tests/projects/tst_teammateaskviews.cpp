// The ask view models over the asks store and a scripted backend: the bubble's section and
// texts for each viewer, the follow-up rule, and a reply with a file, then "Not me".
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"

#include "projects/ProjectAskBubbleModel.h"
#include "projects/ProjectAskReplySheetModel.h"
#include "projects/ProjectScreenContext.h"
#include "backend/projects/ProjectAsksStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shape in which the server names a person, used here for both sides of an ask and for the
// next owner.
QJsonObject person(const QString &id, const QString &name, const QString &email)
{
    return {{"id", id}, {"name", name}, {"email", email}};
}

// The requester is always "me" and the recipient "teo"; tests change the point of view by signing
// in as someone else. An empty result leaves the key out altogether, as for an ask without an
// answer.
QJsonObject askJson(const QString &id, const QString &status, bool draft, const QJsonObject &result = {})
{
    QJsonObject ask{{"id", id}, {"status", status}, {"requester_id", "me"}, {"recipient_id", "teo"},
                    {"draft", draft},
                    {"packet", QJsonObject{{"from", person("me", "Ines Varga", "ines@example.com")},
                                           {"to", person("teo", "Teo Brand", "teo@example.com")},
                                           {"request", "Update the pricing slide"},
                                           {"deliverable", "The deck"}}}};
    if (!result.isEmpty())
        ask.insert("result", result);
    return ask;
}

} // namespace

// Works on the view models without any QML. The objects below are built anew for each test, and
// the models are created inside the tests and given the shared context.
class TestTeammateAskViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Optional because it can be built only once the server's address is known, and again for the
    // next server.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<ProjectAsksStore> store;
    // What the views are given: the account and the asks store.
    std::unique_ptr<ProjectScreenContext> context;
    ProjectRowData project;

    // Scripts the list the server returns and waits until the store has taken it in. It may be
    // called again within a test; the new list then takes over from the old one.
    void loadAsks(const QJsonArray &asks)
    {
        server->on("GET", "/api/project-handoffs").reply(FakeReply::json(QJsonObject{{"handoffs", asks}}));
        QSignalSpy changed(store.get(), &ProjectAsksStore::rowsChanged);
        store->reload(project);
        QVERIFY(changed.wait(5000));
    }

private slots:
    // Runs before each test function and data row. The server comes first because its address goes
    // into the keys, and the context last because it points to the account and the store.
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        account = std::make_unique<FakeAccount>();
        account->signIn("me", "token-1", "ines@example.com");
        ProjectAsksStore::Dependencies deps;
        deps.account = account.get();
        store = std::make_unique<ProjectAsksStore>(deps);
        context = std::make_unique<ProjectScreenContext>(
            ProjectScreenContext::Parts{account.get(), nullptr, nullptr, nullptr, store.get(), nullptr});
        project = ProjectRowData();
        project.id = "p1";
    }

    // Each row gives a viewer and an ask, then the section, pill and part in it that the bubble
    // should show. The viewer "ann" is neither requester nor recipient.
    void bubbleSections_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<ProjectAskBubbleModel::Section>("section");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("takesPart");
        using Section = ProjectAskBubbleModel::Section;
        QTest::newRow("own draft") << "me" << "open" << true << Section::Draft << "Draft" << true;
        // A draft is shown as one only to its requester; anyone else sees an ask that is waiting.
        QTest::newRow("someone else's draft") << "ann" << "open" << true << Section::Waiting << "Waiting on Teo Brand"
                                              << false;
        // The pill names the recipient even when he is the one looking, unlike the "Needs you"
        // that statusFor gives the person asked.
        QTest::newRow("waiting, recipient") << "teo" << "open" << false << Section::Waiting << "Waiting on Teo Brand"
                                            << true;
        // The status is compared with its case, so "Completed" does not count as "completed" and
        // the ask stays in the waiting section.
        QTest::newRow("capitalised status waits") << "me" << "Completed" << false << Section::Waiting
                                                  << "Waiting on Teo Brand" << true;
        QTest::newRow("answered") << "me" << "completed" << false << Section::Answered << "Teo Brand replied" << true;
    }
    void bubbleSections()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, status);
        QFETCH(bool, draft);
        QFETCH(ProjectAskBubbleModel::Section, section);
        QFETCH(QString, pill);
        QFETCH(bool, takesPart);
        // Replaces the sign-in made by init, before the load, so that the asks are fetched and
        // judged for this viewer.
        account->signIn(viewer, "token-1", viewer + "@example.com");
        loadAsks({askJson("a1", status, draft)});
        ProjectAskBubbleModel bubble;
        // The bubble needs all three, context, project and ask id, before it can find its ask in
        // the store.
        bubble.setContext(context.get());
        bubble.setProject(project);
        bubble.setAskId("a1");
        QVERIFY(bubble.found());
        QCOMPARE(bubble.section(), section);
        QCOMPARE(bubble.pillLabel(), pill);
        QCOMPARE(bubble.viewerTakesPart(), takesPart);
        // A draft reads "To Teo Brand: Update the pricing slide", the other sections "Asked Teo
        // Brand: Update the pricing slide".
        QCOMPARE(bubble.requestLine(), QString(section == ProjectAskBubbleModel::Section::Draft ? "To " : "Asked ") + "Teo Brand: Update the pricing slide");

        bubble.setAskId("missing");
        // A new id is looked up at once, and one the store doesn't hold clears found instead of
        // keeping the former ask.
        QVERIFY(!bubble.found());
    }

    // A follow-up needs an open question, a next owner other than the viewer, and a result that is
    // not marked resolved. The second and third results each differ from the first in one key, so
    // each shows one reason on its own.
    void followUpOnlyWhenSomethingIsOpenForSomeoneElse()
    {
        const QJsonObject open{{"summary", "Slide updated"},
                               {"remainingQuestion", "Which logo?"},
                               {"nextOwner", person("mara", "Mara Quill", "mara@example.com")}};
        QJsonObject resolved = open;
        resolved.insert("resolution", "resolved");
        QJsonObject mine = open;
        mine.insert("nextOwner", person("me", "Ines Varga", "ines@example.com"));
        loadAsks({askJson("a1", "completed", false, open), askJson("a2", "completed", false, resolved),
                  askJson("a3", "completed", false, mine)});
        ProjectAskBubbleModel bubble;
        bubble.setContext(context.get());
        bubble.setProject(project);
        bubble.setAskId("a1");
        QCOMPARE(bubble.followUpTitle(), QString("Ask Mara Quill"));
        // Made of "@", the next owner's name and the open question, so it reads as a new ask with
        // its mention in place.
        QCOMPARE(bubble.followUpText(), QString("@Mara Quill Which logo?"));
        bubble.setAskId("a2");
        // The question and the next owner are still there; the resolution alone takes the
        // follow-up away.
        QCOMPARE(bubble.followUpTitle(), QString());
        bubble.setAskId("a3");
        QCOMPARE(bubble.followUpTitle(), QString());
    }

    // Signs in as the recipient, since replying and passing on are his to do.
    void replyWithAFileThenNotMe()
    {
        account->signIn("teo", "token-1", "teo@example.com");
        loadAsks({askJson("a1", "open", false)});
        ProjectAskReplySheetModel sheet;
        sheet.setContext(context.get());
        sheet.setProject(project);
        sheet.setAskId("a1");
        QCOMPARE(sheet.requesterLine(), QString::fromUtf8("Ines Varga asked \u00b7 Update the pricing slide"));
        // There is neither text nor a file yet.
        QVERIFY(!sheet.canSend());

        QTemporaryDir dir;
        const QString path = dir.filePath("Deck v2.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        // Scripted before the file is added, because adding it starts the upload. The size in the
        // answer is made up: the file on disk has 9 bytes, not 2048.
        server->on("POST", "/api/project-handoff-file")
            .reply(FakeReply::json(QJsonObject{{"path", "p1/a1/deck.pdf"}, {"name", "Deck v2.pdf"},
                                               {"kind", "pdf"}, {"byteCount", 2048}, {"text", ""}}));
        sheet.add({QUrl::fromLocalFile(path)});
        QTRY_COMPARE(sheet.fileCount(), 1);
        // An empty string means that no upload is running. Sending is checked after that, and one
        // file is enough without any text.
        QTRY_COMPARE(sheet.uploading(), QString());
        QVERIFY(sheet.canSend());

        // Two spaces and a line break separate the links; they must give three links and no empty
        // ones.
        sheet.setLinks("https://a.example  https://b.example\nhttps://c.example");
        QJsonObject answered = askJson("a1", "completed", false, QJsonObject{{"summary", "Done"}});
        server->on("POST", "/api/project-handoffs").reply(FakeReply::json(QJsonObject{{"handoff", answered}}));
        QSignalSpy done(&sheet, &ProjectAskReplySheetModel::done);
        QSignalSpy dismissed(&sheet, &ProjectAskReplySheetModel::dismiss);
        sheet.send();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toString(), QString("Reply sent to Ines Varga."));
        QCOMPARE(dismissed.size(), 1);
        // The reply is the last request so far, so its body can be read from there. The file
        // appears in it under the path the server gave, not the local one.
        const QJsonObject body = QJsonDocument::fromJson(server->lastRequest().body).object();
        QCOMPARE(body.value("action").toString(), QString("reply"));
        QCOMPARE(body.value("links").toArray().size(), 3);
        QCOMPARE(body.value("files").toArray().first().toObject().value("path").toString(), QString("p1/a1/deck.pdf"));
        QCOMPARE(server->requestsTo("POST", "/api/project-handoff-file").size(), 1); // picked files go up once
        // The scripted list still says "open", so the new status can only have come from the
        // answer to the reply.
        QCOMPARE(store->ask("a1", project)->status, QString("completed"));

        // "Not me" on a fresh sheet for the next ask, to a teammate without e-mail.
        loadAsks({askJson("a2", "open", false)});
        ProjectAskReplySheetModel second;
        second.setContext(context.get());
        second.setProject(project);
        // open gets the ask and the members directly, where the first sheet found its ask by id.
        second.open(*store->ask("a2", project),
                    {ProjectAskMember{"Ines Varga", "ines@example.com", false}, ProjectAskMember{"Teo Brand", "teo@example.com", true},
                     ProjectAskMember{"Mara Quill", "", false}});
        // Three members go in and one choice is left, as the requester and the recipient himself
        // are not offered.
        QCOMPARE(second.otherList().size(), 1);
        server->on("POST", "/api/project-handoffs").reply(FakeReply::json(QJsonObject{{"handoff", askJson("a2", "open", false)}}));
        QSignalSpy passed(&second, &ProjectAskReplySheetModel::done);
        second.pass("Mara Quill");
        QVERIFY(passed.wait(5000));
        QCOMPARE(passed.first().first().toString(), QString("Passed on to Mara Quill."));
        const QJsonObject passBody = QJsonDocument::fromJson(server->lastRequest().body).object();
        QCOMPARE(passBody.value("action").toString(), QString("pass"));
        // Mara has no e-mail, so her name stands in for it, both in the call and in the request.
        QCOMPARE(passBody.value("to").toString(), QString("Mara Quill"));
    }
};

QTEST_MAIN(TestTeammateAskViews)
#include "tst_teammateaskviews.moc"
