// The ask client against a scripted server (headers, bodies, refusals, the upload size limit,
// the file-name header, downloads into private folders) and the asks store (one load at a
// time, the action merge, pin rollback, the draft notices, forgetting the account).
#include "backend/NativeCaptureError.h"
#include "design/NotificationCenter.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// Both paths go below the base address, which init sets to end in "/prefix". The scripted routes
// therefore include that prefix, so a request matches them when the client joins its path to the
// base instead of replacing the base's own path.
const QString handoffs = QStringLiteral("/api/project-handoffs");
const QString handoffFile = QStringLiteral("/api/project-handoff-file");

// Builds the smallest row the calls need. With withCloud false the row has no snapshot, so there
// is no owner to send and "ownerUserId" goes out as an empty string; the list and reply tests rely
// on that.
ProjectRowData projectRow(const QString &id = "p1", bool withCloud = true)
{
    ProjectRowData row;
    row.id = id;
    row.projectType = "research";
    if (withCloud) {
        ProjectCloudSnapshot snapshot;
        snapshot.id = id;
        snapshot.ownerUserId = "owner-1";
        row.cloud = snapshot;
    }
    return row;
}

// A valid open ask to Teo in the server's form. Keys in extra are merged at the top level and
// replace whole values: {"status", "sent"} overrides "open", while an extra "packet" would also
// drop the recipient and the request set here.
QJsonObject handoff(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject object{{"id", id},
                       {"status", "open"},
                       {"packet", QJsonObject{{"to", QJsonObject{{"name", "Teo"}}}, {"request", "Send the deck"}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Actions are answered with one object under "handoff"; the list call reads an array under
// "handoffs" instead.
QJsonObject handoffReply(const QJsonObject &handoffObject)
{
    return QJsonObject{{"handoff", handoffObject}};
}

// Runs a task to its end and gives the message a user would see. The result of a success is thrown
// away, and the marker text is returned in its place, so an unexpected success shows up as a
// readable mismatch and cannot pass for an empty message.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (...) {
        // std::current_exception has a value only while a handler is running, so the message must
        // be made inside this block.
        return Tasks::messageFor(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

// Keeps the order of the list, so comparing with it tests the position of each ask as well as its
// presence.
QStringList ids(const QList<ProjectAsk> &asks)
{
    QStringList list;
    for (const ProjectAsk &ask : asks)
        list.append(ask.id);
    return list;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, and again for each row of a slot that
// has a matching "_data" slot. Server and folders are therefore new every time, while the account
// is one object for the whole run. Tests are independent as long as they keep their stores in
// local variables.
class TestTeammateAsks : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<TempFolders> folders;
    FakeAccount account;

    // The store gets plain pointers to the account and the notices, so both must outlive it. The
    // same holds for hidden: declare the list before the store, since the callback writes through
    // the pointer. Without a list the callback does nothing.
    std::unique_ptr<ProjectAsksStore> makeStore(NotificationCenter *notices = nullptr, QStringList *hidden = nullptr)
    {
        ProjectAsksStore::Dependencies deps;
        deps.account = &account;
        deps.notices = notices;
        // Writes tip and time into one string, so one comparison covers both: tip "project-agent"
        // with -1 is recorded as "project-agent@-1".
        deps.hideTip = [hidden](const QString &tip, double until) {
            if (hidden)
                hidden->append(tip + "@" + QString::number(until));
        };
        return std::make_unique<ProjectAsksStore>(std::move(deps));
    }

    // Writes exactly size bytes, which lets the limit be tested to the byte. The QFile is closed
    // when it goes out of scope, so the data is on disk before the caller passes the path on.
    QString writeFile(const QString &name, qint64 size)
    {
        const QString path = folders->path(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'x'));
        return path;
    }

private slots:
    // The server must exist before its address is put into the keys. emplace destroys the previous
    // test's keys before it builds the new ones, and signing in again undoes a sign-out done by an
    // earlier test.
    void init()
    {
        server = std::make_unique<FakeServer>();
        folders = std::make_unique<TempFolders>();
        bundleKeys.emplace(server->url("/prefix"));
        account.signIn("me", "tok", "me@example.com");
    }
    // Stores and spies are locals of the test slots, so they are already gone when the server is
    // destroyed here.
    void cleanup()
    {
        folders.reset();
        server.reset();
    }

    void listReadsAndDrops()
    {
        // Four entries of which two are usable: the object with an empty id and the number 3 are
        // skipped without failing the whole list, and "a" and "b" keep their order.
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{handoff("a"), QJsonObject{{"id", ""}}, 3,
                                                                       handoff("b")}}}));
        const auto asks = waitTask(ProjectAskAPI::list(projectRow("p 1+x"), " tok "));
        QCOMPARE(ids(asks), (QStringList{"a", "b"}));
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        // "p 1+x" must arrive as p%201%2Bx. A bare plus sign in a query is read as a space by many
        // servers, so it has to be encoded along with the blank.
        QCOMPARE(sent.target, QString("/prefix/api/project-handoffs?projectId=p%201%2Bx&ownerUserId=owner-1"));
        // The token goes as given (the wire drops trailing blanks of a header); only the
        // emptiness test trims it.
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer  tok"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));

        // No "handoffs", handoffs of another type, or a body that is not JSON: an empty list.
        for (const QByteArray &body : {QByteArray("{}"), QByteArray(R"({"handoffs": {}})"), QByteArray("nope")}) {
            server->on("GET", "/prefix" + handoffs, FakeReply::rawJson(body));
            QVERIFY(waitTask(ProjectAskAPI::list(projectRow("p", false), "tok")).isEmpty());
        }
        // A null and an empty string compare equal, so this check alone would also pass if the key
        // were left out. The next one shows that the key is sent, with nothing in it.
        QCOMPARE(server->lastRequest().queryItem("ownerUserId"), QString());
        QVERIFY(server->lastRequest().query().hasQueryItem("ownerUserId"));
    }

    // The message for a refusal comes from "error": text as it is, a number written out, an object
    // through its "message". A blank or null value, or a body that cannot be parsed, gives the
    // fixed sentence. A 2xx status without a usable handoff is a failure too, with a different
    // sentence.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString fixed = "The ask could not be sent. Please try again.";
        QTest::newRow("error text") << 403 << QByteArray(R"({"error": "Only members can ask."})") << "Only members can ask.";
        QTest::newRow("error number") << 500 << QByteArray(R"({"error": 42})") << "42";
        QTest::newRow("error object") << 400 << QByteArray(R"({"error": {"message": "inner"}})") << "inner";
        QTest::newRow("blank error") << 400 << QByteArray(R"({"error": "  "})") << fixed;
        // The "message" beside a null "error" is not used as a second choice: the result is the
        // fixed sentence and not "m". Only a "message" inside the error object counts, as in the
        // row "error object".
        QTest::newRow("null error") << 400 << QByteArray(R"({"error": null, "message": "m"})") << fixed;
        QTest::newRow("not JSON") << 502 << QByteArray("<html>") << fixed;
        QTest::newRow("2xx without handoff") << 200 << QByteArray("{}") << "Tovrin sent an unexpected reply. Try again.";
        QTest::newRow("2xx not JSON") << 200 << QByteArray("ok") << "Tovrin sent an unexpected reply. Try again.";
        // An id is required from act, although rewrite accepts a handoff that carries just a
        // suggestion.
        QTest::newRow("handoff without id") << 200 << QByteArray(R"({"handoff": {"status": "open"}})")
                                            << "Tovrin sent an unexpected reply. Try again.";
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // rawJson sends the bytes unchanged, so text that is no JSON at all can reach the parser.
        // The request is the same for every row; only status and body vary.
        server->on("POST", "/prefix" + handoffs, FakeReply::rawJson(body, status));
        QTEST(failureOf(ProjectAskAPI::act(projectRow(), "tok", ProjectAskAPI::simpleBody("send", "a"))), "message");
    }

    void actionBodies()
    {
        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("a"))));
        // Two choices show up in the checks below: the question loses its outer white space, and
        // the recipient is the e-mail "Teo@x", not the name, with its capital letter kept.
        QJsonObject body = ProjectAskAPI::createBody("  Can you send the deck?\n", ProjectAskMember{"Teo", "Teo@x", false});
        // These keys are planted before act runs. act has to write the row's own ids over them, so
        // a body can never redirect an action to another project; if the body won the merge,
        // "forged" would reach the server.
        body.insert("projectId", "forged");
        body.insert("ownerUserId", "forged");
        const ProjectAsk ask = waitTask(ProjectAskAPI::act(projectRow(), "tok", body));
        QCOMPARE(ask.id, "a");
        RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QJsonObject json = sent.json().object();
        QCOMPARE(json.value("action").toString(), "create");
        QCOMPARE(json.value("question").toString(), "Can you send the deck?");
        QCOMPARE(json.value("recipient").toString(), "Teo@x");
        // Compared as a JSON value, so the text "true" or the number 1 would fail.
        QCOMPARE(json.value("draft"), QJsonValue(true));
        const QString requestId = json.value("requestId").toString();
        // Tests the form of the id and not its value: lower case, and 32 digits plus 4 hyphens
        // make 36 characters. QUuid's default text with braces would have 38.
        QCOMPARE(requestId, requestId.toLower());
        QCOMPARE(requestId.size(), 36);
        QCOMPARE(json.value("projectId").toString(), "p1");
        QCOMPARE(json.value("ownerUserId").toString(), "owner-1");

        // A reply: links split at any white space; the files' five keys; the byte count an integer.
        ProjectAskFile file(QJsonObject{{"path", "up/1"}, {"name", "deck.pdf"}, {"kind", "pdf"}, {"byteCount", 2048}});
        waitTask(ProjectAskAPI::act(projectRow("p2", false), "tok",
                                    ProjectAskAPI::replyBody("a", " done ", " https://a.example\n\thttps://b.example  ",
                                                             {file})));
        json = server->lastRequest().json().object();
        QCOMPARE(json.value("ownerUserId").toString(), "");
        QCOMPARE(json.value("notes").toString(), "done");
        // "\n\t" between the two links counts as one separator, and the blanks around them give no
        // empty entries.
        QCOMPARE(json.value("links").toArray(), (QJsonArray{"https://a.example", "https://b.example"}));
        const QJsonObject sentFile = json.value("files").toArray().first().toObject();
        // QJsonObject returns its keys sorted, so this order says nothing about how they were
        // inserted. "text" is sent even though the file above was built without it.
        QCOMPARE(sentFile.keys(), (QStringList{"byteCount", "kind", "name", "path", "text"}));
        // Searches the written JSON because a converted value would hide the type: a byte count
        // sent as text would read "byteCount":"2048" and not match. The compact form matters, as
        // it puts no space after the colon.
        QVERIFY(QJsonDocument(json).toJson(QJsonDocument::Compact).contains("\"byteCount\":2048"));

        // Pass and edit: e-mail, else the name; the recipient only when given.
        QCOMPARE(ProjectAskAPI::passBody("a", ProjectAskMember{"Bo", "", false}).value("to").toString(), "Bo");
        const QJsonObject edit = ProjectAskAPI::editBody("edit", "a", " r ", " d ");
        QCOMPARE(edit.value("request").toString(), "r");
        QVERIFY(!edit.contains("recipient"));
    }

    // The two replies on one route are used in turn. A suggestion with only a request is accepted
    // and its missing deliverable becomes an empty string; one with only a deliverable is refused,
    // so the request is the required half.
    void rewrite()
    {
        server->on("POST", "/prefix" + handoffs)
            .reply(FakeReply::json(handoffReply(QJsonObject{{"suggestion", QJsonObject{{"request", "R"}}}})))
            .reply(FakeReply::json(handoffReply(QJsonObject{{"suggestion", QJsonObject{{"deliverable", "D"}}}})));
        const auto body = ProjectAskAPI::editBody("rewrite", "a", "r", "d");
        QCOMPARE(waitTask(ProjectAskAPI::rewrite(projectRow(), "tok", body)), (ProjectAskAPI::Rewrite{"R", ""}));
        QCOMPARE(failureOf(ProjectAskAPI::rewrite(projectRow(), "tok", body)), "Tovrin sent an unexpected reply. Try again.");
    }

    // No route is scripted here, and the upload gets a real file of one byte, so the only thing
    // wrong in each call is the token. " \n" counts as empty because it is trimmed for this test.
    // download does not follow this rule.
    void emptyTokenSendsNothing()
    {
        QCOMPARE(failureOf(ProjectAskAPI::list(projectRow(), " \n")), "Sign in to ask a teammate.");
        QCOMPARE(failureOf(ProjectAskAPI::act(projectRow(), "", {})), "Sign in to ask a teammate.");
        QCOMPARE(failureOf(ProjectAskAPI::upload(projectRow(), "", "a", writeFile("a.pdf", 1))),
                 "Sign in to ask a teammate.");
        QVERIFY(server->requests().isEmpty());
    }

    void uploadSizeAndHeaders()
    {
        server->on("POST", "/prefix" + handoffFile,
                   FakeReply::json(QJsonObject{{"path", "files/1"}, {"name", "n"}, {"byteCount", 5242880}}));
        // The limit is inclusive: a file of exactly largestUpload bytes is sent, and the first
        // refused size is one byte above it.
        const QString exact = writeFile("Deck (v2).pdf", ProjectAskAPI::largestUpload);
        const ProjectAskFile uploaded = waitTask(ProjectAskAPI::upload(projectRow(), "tok", "ask 1", exact));
        QCOMPARE(uploaded.path, "files/1");
        RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.target, QString("/prefix/api/project-handoff-file?projectId=p1&ownerUserId=owner-1&id=ask%201"));
        // The body is the file itself, with no form wrapped around it, so the sizes match exactly.
        // Ask and project travel in the query, and the name in a header.
        QCOMPARE(sent.body.size(), ProjectAskAPI::largestUpload);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/pdf"));
        QCOMPARE(sent.header("X-Header-Encoding"), QByteArray("percent"));
        // This encoding goes further than the usual one, which leaves dots alone: blank is %20,
        // the brackets are %28 and %29, and the dot is %2E. X-Header-Encoding announces that the
        // value has to be decoded.
        QCOMPARE(sent.header("X-File-Name"), QByteArray("Deck%20%28v2%29%2Epdf"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));

        // One byte more is refused before any request, named by the file.
        server->clearRequests();
        const QString over = writeFile("big.pdf", ProjectAskAPI::largestUpload + 1);
        QCOMPARE(failureOf(ProjectAskAPI::upload(projectRow(), "tok", "a", over)), "big.pdf is over 5 MB.");
        QVERIFY(server->requests().isEmpty());

        // An unknown extension goes as octet-stream; a name outside ASCII stays ASCII in the header.
        waitTask(ProjectAskAPI::upload(projectRow(), "tok", "a", writeFile(QString::fromUtf8("Zoë.qqzz"), 3)));
        sent = server->lastRequest();
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/octet-stream"));
        // The e with two dots is the two bytes C3 AB in UTF-8, and each is encoded separately. The
        // capital Z stays as it was.
        QCOMPARE(sent.header("X-File-Name"), QByteArray("Zo%C3%AB%2Eqqzz"));

        // A reply without a path, and a file that cannot be read.
        server->on("POST", "/prefix" + handoffFile, FakeReply::json(QJsonObject{{"name", "n"}}));
        // The path is how a later reply refers to the uploaded file, so an answer without one is
        // treated as a failure even with status 200.
        QCOMPARE(failureOf(ProjectAskAPI::upload(projectRow(), "tok", "a", exact)),
                 "Tovrin sent an unexpected reply. Try again.");
        // The message carries the file name alone, without the folder it was looked for in.
        QCOMPARE(failureOf(ProjectAskAPI::upload(projectRow(), "tok", "a", folders->path("missing.pdf"))),
                 "missing.pdf could not be read.");
    }

    void downloads()
    {
        server->on("GET", "/prefix" + handoffFile, FakeReply::withStatus(200, "#!/bin/sh\necho hi\n"));
        // The blank in the path tests the query encoding; the slash in the name must not create a
        // subfolder when the file is saved.
        ProjectAskFile file(QJsonObject{{"path", "files/a b"}, {"name", "notes/v2.sh"}});
        // The same file is fetched twice, so the paths can be compared: each download gets a
        // folder of its own, and a second one cannot overwrite a copy that is still in use.
        const QString first = waitTask(ProjectAskAPI::download(file, "tok"));
        const QString second = waitTask(ProjectAskAPI::download(file, "tok"));
        RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.queryItem("path"), QString("files/a b"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        // The answer is the file's bytes and not JSON, so this call does not send the Accept
        // header the others send.
        QVERIFY(!sent.hasHeader("Accept"));

        const QString root = QDir(Folders::current().temporary).filePath("TovrinAskFiles");
        QCOMPARE(QFileInfo(first).fileName(), "notes-v2.sh");
        // The layout is TovrinAskFiles, then one folder per download, then the file. Taking the
        // path twice climbs from the file to the shared root.
        QCOMPARE(QFileInfo(QFileInfo(first).path()).path(), root);
        QVERIFY(QFileInfo(first).path() != QFileInfo(second).path());
        const QString folderName = QFileInfo(QFileInfo(first).path()).fileName();
        QCOMPARE(folderName, folderName.toUpper());
        // The mask keeps read, write and execute for owner, user, group and others, one hex digit
        // each. Only read and write for the owner may remain; QFile reports the owner's rights a
        // second time as those of the current user, hence the four flags. No execute bit is set,
        // though the content is a script.
        QCOMPARE(QFileInfo(first).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Group and others must not be able to list the root, and others must not be able to enter
        // it. An empty Permissions value means that none of the three bits is set.
        QCOMPARE(QFileInfo(root).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
        QFile saved(first);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("#!/bin/sh\necho hi\n"));
        // A script is shown in its folder, never opened; a plain document may open.
        QVERIFY(ProjectAskAPI::isLaunchable(first));
        server->on("GET", "/prefix" + handoffFile, FakeReply::withStatus(200, "%PDF-1.4\n"));
        QVERIFY(!ProjectAskAPI::isLaunchable(waitTask(ProjectAskAPI::download(ProjectAskFile(QJsonObject{{"path", "p"}, {"name", "a.pdf"}}), "tok"))));

        // Refused, even without a token: the request still goes out.
        server->on("GET", "/prefix" + handoffFile, FakeReply::withStatus(404, "{}"));
        QCOMPARE(failureOf(ProjectAskAPI::download(file, "")), "This file is not available.");
        // With an empty token the header is "Bearer " and loses its trailing blank on the wire.
        // The refusal thus comes from the 404, not from a check made before sending.
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Bearer"));
    }

    // Control characters are removed and each slash becomes a hyphen; if what remains is empty,
    // "." or "..", the name is "file". "../../etc/passwd" becomes "..-..-etc-passwd", which is one
    // plain name with no folders in it.
    void downloadNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("empty") << "" << "file";
        QTest::newRow("dot") << "." << "file";
        QTest::newRow("dot dot") << ".." << "file";
        QTest::newRow("slashes") << "../../etc/passwd" << "..-..-etc-passwd";
        // The slash is replaced, not removed, so something is left and the fallback "file" is not
        // used.
        QTest::newRow("only a slash") << "/" << "-";
        QTest::newRow("control characters") << QString("a\nb\tc\x01.txt") << "abc.txt";
        // Fixes the order of the steps: removing the controls leaves "..", which must still be
        // caught. Testing for dots first would let it through.
        QTest::newRow("controls around dots") << QString("\r..\n") << "file";
        // The cut counts bytes and spares the extension. Each of these letters takes two bytes in
        // UTF-8, so 125 of them and ".pdf" make 254; one more would make 256, above the 255 bytes
        // that common file systems allow for a name.
        QTest::newRow("too long") << QString(300, QChar(0x00e9)) + ".pdf" << QString(125, QChar(0x00e9)) + ".pdf";
    }
    void downloadNames()
    {
        QFETCH(QString, name);
        QTEST(ProjectAskAPI::downloadName(name), "saved");
    }

    // Any one of three signs is enough: the type given by the name, the type found in the content,
    // or an execute bit. The rows set off one sign at a time where they can, so a lost check shows
    // up in its own row.
    void launchables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("launchable");
        QTest::newRow("pdf") << "deck.pdf" << QByteArray("%PDF-1.4\n") << false << false;
        QTest::newRow("picture") << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n") << false << false;
        QTest::newRow("launcher") << "open me.desktop" << QByteArray("[Desktop Entry]\nExec=sh\n") << false << true;
        QTest::newRow("script by name") << "setup.sh" << QByteArray("echo\n") << false << true;
        // The content outweighs a harmless name: the "#!" line makes this launchable despite
        // ".pdf".
        QTest::newRow("script as pdf") << "notes.pdf" << QByteArray("#!/bin/sh\necho hi\n") << false << true;
        QTest::newRow("execute bit") << "plain.txt" << QByteArray("text") << true << true;
        // The literal is split because E is a hex digit: written together, "\x7fE" would be read
        // as a single escape that is too large for a char. The name has no extension, so only the
        // content can decide.
        QTest::newRow("program") << "tool" << QByteArray("\x7f" "ELF\x02\x01\x01") << false << true;
    }
    void launchables()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFile file(folders->path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes the buffered bytes to disk; before that, a check of the content could
        // find an empty file.
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        QTEST(ProjectAskAPI::isLaunchable(file.fileName()), "launchable");
    }

    void fileTypes()
    {
        const QStringList types = ProjectAskAPI::fileTypes();
        // The order of the first four types is part of the contract; the office types need only be
        // somewhere in the list.
        QCOMPARE(types.mid(0, 4), (QStringList{"application/pdf", "image/png", "image/jpeg", "image/webp"}));
        QVERIFY(types.contains("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
        const QString filter = ProjectAskAPI::fileNameFilters().first();
        QVERIFY(filter.contains("*.pdf") && filter.contains("*.docx") && filter.contains("*.pptx"));
    }

    // ---- The store

    void loadOnceAtATime()
    {
        auto store = makeStore();
        // The reply is held until the gate opens, which gives the test time to look at the store
        // while a load is running. Test and reply share the gate.
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{handoff("a")}}}).heldBy(gate));
        QSignalSpy changed(store.get(), &ProjectAsksStore::rowsChanged);
        // Started without waiting. The load must have marked the project as loading by the time
        // launch returns, since the next line checks it before any event is handled.
        Tasks::launch(store->load(projectRow(), "tok"));
        QVERIFY(store->isLoading("p1"));
        // While one runs, and for an empty token or a class, nothing is sent.
        waitTask(store->load(projectRow(), "tok"));
        waitTask(store->load(projectRow("p2"), ""));
        // Projects of the type "class_series" have no asks to load, so the call ends without a
        // request even with a good token.
        ProjectRowData lectures = projectRow("c1");
        lectures.projectType = "class_series";
        waitTask(store->load(lectures, "tok"));
        gate->open();
        QTRY_VERIFY(!store->isLoading("p1"));
        // Four loads were called and one request was made. The other three returned while the gate
        // was closed, so they did not wait for the first one either.
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(ids(store->asks("p1")), QStringList{"a"});
        QCOMPARE(changed.size(), 1);

        // The same list again publishes nothing; a failure keeps the list; an empty reply empties it.
        waitTask(store->load(projectRow(), "tok"));
        QCOMPARE(changed.size(), 1);
        // waitTask throws what its task throws, so the plain wait below also shows that load keeps
        // a failure to itself. The old rows stay on show.
        server->on("GET", "/prefix" + handoffs, FakeReply::withStatus(500));
        waitTask(store->load(projectRow(), "tok"));
        QCOMPARE(ids(store->asks("p1")), QStringList{"a"});
        server->on("GET", "/prefix" + handoffs, FakeReply::json(QJsonObject{{"handoffs", QJsonArray{}}}));
        waitTask(store->load(projectRow(), "tok"));
        // hasLoaded tells a project known to have no asks from one that was never loaded.
        QVERIFY(store->hasLoaded("p1") && store->asks("p1").isEmpty());
    }

    void actMerges()
    {
        QStringList hidden;
        auto store = makeStore(nullptr, &hidden);
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{handoff("a"), handoff("b"), handoff("c")}}}));
        waitTask(store->load(projectRow(), "tok"));

        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("c", {{"status", "sent"}}))));
        QCOMPARE(waitTask(store->act(projectRow(), "tok", ProjectAskAPI::simpleBody("send", "c"))).status, "sent");
        // The ask in the reply replaces the old copy and moves to the front: a, b, c becomes c, a,
        // b.
        QCOMPARE(ids(store->asks("p1")), (QStringList{"c", "a", "b"}));
        QVERIFY(hidden.isEmpty());

        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("a", {{"status", "withdrawn"}}))));
        waitTask(store->act(projectRow(), "tok", ProjectAskAPI::simpleBody("withdraw", "a")));
        // A reply with the status "withdrawn" removes the ask instead of merging it, and the
        // others keep their order.
        QCOMPARE(ids(store->asks("p1")), (QStringList{"c", "b"}));

        // "create" in a project never loaded: the entry holds the new ask; the tip goes for good.
        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("n", {{"draft", true}}))));
        waitTask(store->act(projectRow("p9"), "tok",
                            ProjectAskAPI::createBody("q", ProjectAskMember{"Teo", "teo@x", false})));
        QCOMPARE(ids(store->asks("p9")), QStringList{"n"});
        QCOMPARE(hidden, QStringList{"project-agent@-1"});

        // A refusal leaves the rows alone.
        server->on("POST", "/prefix" + handoffs, FakeReply::json(QJsonObject{{"error", "No."}}, 409));
        QCOMPARE(failureOf(store->act(projectRow(), "tok", ProjectAskAPI::simpleBody("send", "b"))), "No.");
        QCOMPARE(ids(store->asks("p1")), (QStringList{"c", "b"}));
    }

    void pinnedAndRollback()
    {
        auto store = makeStore();
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{
                       handoff("a", {{"pinned", true}}), handoff("d", {{"pinned", true}, {"draft", true}}),
                       handoff("l", {{"pinned", true}, {"limited", true}}), handoff("b")}}}));
        waitTask(store->load(projectRow(), "tok"));
        // Three asks carry the flag, but "d" is a draft and "l" is limited, so pinned leaves both
        // out.
        QCOMPARE(ids(store->pinned(projectRow())), QStringList{"a"});

        // The flag flips before the server answers; a refusal puts it back.
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/prefix" + handoffs, FakeReply::json(QJsonObject{{"error", "Busy."}}, 500).heldBy(gate));
        // A copy, so it keeps the unpinned state while the store's own row changes.
        ProjectAsk b = *store->ask("b", projectRow());
        QString failure;
        Tasks::launch(store->setPinned(true, b, projectRow(), "tok"), nullptr, {},
                      [&failure](const QString &message) { failure = message; });
        // The gate is still closed, so no answer can have arrived: the store has set the flag by
        // itself.
        QVERIFY(store->ask("b", projectRow())->pinned);
        QCOMPARE(ids(store->pinned(projectRow())), (QStringList{"a", "b"}));
        gate->open();
        QTRY_COMPARE(failure, QString("Busy."));
        // Checked without waiting, so the rollback must be done before the failure is reported.
        QVERIFY(!store->ask("b", projectRow())->pinned);
        QCOMPARE(server->lastRequest().json().object().value("action").toString(), "pin");

        // A refusal that says the ask was withdrawn removes it.
        server->on("POST", "/prefix" + handoffs, FakeReply::json(QJsonObject{{"error", "This ask was WITHDRAWN."}}, 409));
        // The capitals in the reply show that the word is found whatever its case. Here the row is
        // removed, where another refusal would only restore its flag.
        QCOMPARE(failureOf(store->setPinned(false, *store->ask("a", projectRow()), projectRow(), "tok")),
                 "This ask was WITHDRAWN.");
        QVERIFY(!store->ask("a", projectRow()));

        // Success takes the server's copy, whatever its flag says.
        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("b", {{"pinned", false}}))));
        waitTask(store->setPinned(true, b, projectRow(), "tok"));
        QVERIFY(!store->ask("b", projectRow())->pinned);
        // Pinning replaces a row where it stands. act would have moved "b" to the front and given
        // b, d, l.
        QCOMPARE(ids(store->asks("p1")), (QStringList{"d", "l", "b"}));

        // An ask not in the list: "pin" still goes, nothing changes here.
        const auto before = store->asks("p1");
        ProjectAsk stranger(handoff("x"));
        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("x", {{"pinned", true}}))));
        waitTask(store->setPinned(true, stranger, projectRow(), "tok"));
        QCOMPARE(server->lastRequest().json().object().value("id").toString(), "x");
        QCOMPARE(store->asks("p1"), before);
    }

    void startedActionsAndNotices()
    {
        NotificationCenter &notices = NotificationCenter::shared();
        auto store = makeStore(&notices);
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{handoff("d", {{"draft", true}})}}}));
        // No token is passed and no task returned: reload runs on its own, so the test has to wait
        // for hasLoaded.
        store->reload(projectRow());
        QTRY_VERIFY(store->hasLoaded("p1"));

        // Edit then send: both go, in order; the sheet that asked may be gone by then.
        QSignalSpy sent(&notices, &NotificationCenter::tovrinAskDraftSent);
        // The first reply answers the edit and leaves the ask a draft; the second answers the send
        // and has no "draft". The second is written out by hand because handoff() would add the
        // name Teo, and the notice is to be tested without a name.
        server->on("POST", "/prefix" + handoffs)
            .reply(FakeReply::json(handoffReply(handoff("d", {{"draft", true}}))))
            .reply(FakeReply::json(handoffReply(
                QJsonObject{{"id", "d"}, {"status", "open"}, {"packet", QJsonObject{{"request", "Send it"}}}})));
        auto sheet = std::make_unique<QObject>();
        bool called = false;
        store->perform(projectRow(), {ProjectAskAPI::editBody("edit", "d", "r", "d"), ProjectAskAPI::simpleBody("send", "d")},
                       sheet.get(), [&called](const ProjectAsk &) { called = true; }, {});
        // The context goes before the event loop has run again, so neither reply has been handled.
        // Losing it cancels the callback but not the remaining actions.
        sheet.reset();
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.first().at(0).toString(), "d");
        // A recipient without a name: "Asked " then ": " at once.
        QCOMPARE(sent.first().at(1).toString(), "Asked : Send it");
        QVERIFY(!store->ask("d", projectRow())->draft);
        QVERIFY(!called);
        const auto posts = server->requestsTo("POST", "/prefix" + handoffs);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].json().object().value("action").toString(), "edit");
        QCOMPARE(posts[1].json().object().value("action").toString(), "send");

        // Withdrawing a sent ask announces nothing; a draft's withdrawal is a discard.
        QSignalSpy discarded(&notices, &NotificationCenter::tovrinAskDraftDiscarded);
        // By now the stored row is no longer a draft, as checked above, and that earlier state
        // decides the notice. The reply has the status "withdrawn" whether the ask was a draft or
        // not.
        server->on("POST", "/prefix" + handoffs, FakeReply::json(handoffReply(handoff("d", {{"status", "withdrawn"}}))));
        // Starts with text and is cleared by the success callback, so an empty string means that
        // the action has finished.
        QString error = "none";
        store->perform(projectRow(), {ProjectAskAPI::simpleBody("withdraw", "d")}, this,
                       [&error](const ProjectAsk &) { error.clear(); }, {});
        QTRY_VERIFY(error.isEmpty());
        QCOMPARE(discarded.size(), 0);
        QVERIFY(!store->ask("d", projectRow()));
    }

    void replyUploadsInTurn()
    {
        auto store = makeStore();
        // The reply is built from the request: the path repeats the encoded file name and the
        // count is the body's size. The checks below can thus tell which upload produced which
        // entry.
        server->on("POST", "/prefix" + handoffFile)
            .handle([](const RecordedRequest &request) {
                return FakeReply::json(QJsonObject{{"path", "up/" + QString::fromLatin1(request.header("X-File-Name"))},
                                                   {"name", "n"}, {"byteCount", request.body.size()}});
            });
        server->on("POST", "/prefix" + handoffs,
                   FakeReply::json(handoffReply(handoff("a", {{"status", "completed"},
                                                              {"result", QJsonObject{{"summary", "Done"}}}}))));
        QList<int> progress;
        std::optional<ProjectAsk> answered;
        store->reply(projectRow(), {"a", "notes", "https://x.example", {writeFile("one.pdf", 10), writeFile("two.png", 20)}},
                     this, [&answered](const ProjectAsk &ask) { answered = ask; }, {},
                     [&progress](int uploaded) { progress.append(uploaded); });
        QTRY_VERIFY(answered);
        QCOMPARE(answered->result->summary, "Done");
        // Progress is the number of files uploaded so far, reported after each one, so two files
        // give 1 and then 2.
        QCOMPARE(progress, (QList<int>{1, 2}));
        const QJsonArray files = server->requestsTo("POST", "/prefix" + handoffs).first().json().object().value("files").toArray();
        QCOMPARE(files.size(), 2);
        // The server's path is passed on exactly as received, %2E included; it must not be decoded
        // on the way into the reply.
        QCOMPARE(files[0].toObject().value("path").toString(), "up/one%2Epdf");
        QCOMPARE(files[1].toObject().value("byteCount").toInt(), 20);

        // A failed upload stops before the reply.
        server->clearRequests();
        QString failure;
        store->reply(projectRow(), {"a", "", "", {writeFile("huge.pdf", ProjectAskAPI::largestUpload + 1)}}, this, {},
                     [&failure](const QString &message) { failure = message; });
        QTRY_COMPARE(failure, QString("huge.pdf is over 5 MB."));
        // The files go first because the reply needs the paths the server gives them. With one
        // upload refused, the ask must not be answered with files missing.
        QVERIFY(server->requestsTo("POST", "/prefix" + handoffs).isEmpty());
    }

    void forgetsWithTheAccount()
    {
        auto store = makeStore();
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{handoff("a", {{"pinned", true}})}}}));
        waitTask(store->load(projectRow(), "tok"));
        // A load of the old account that lands after sign-out is dropped.
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/prefix" + handoffs,
                   FakeReply::json(QJsonObject{{"handoffs", QJsonArray{handoff("late")}}}).heldBy(gate));
        bool finished = false;
        // The third argument is called when the load ends. It is the only sign that the late reply
        // was handled, since the store must show no trace of it.
        Tasks::launch(store->load(projectRow("p2"), "tok"), nullptr, [&finished] { finished = true; });
        QVERIFY(store->isLoading("p2"));
        // The checks follow directly, with no wait, so the store has to clear its rows and loading
        // marks while the sign-out call runs.
        account.signOut();
        QVERIFY(!store->ask("a", projectRow()));
        QVERIFY(store->pinned(projectRow()).isEmpty());
        QVERIFY(!store->isLoading("p2"));
        gate->open();
        // The old load is not broken off: it ends normally once the gate opens. Only then does the
        // empty list prove that "late" was dropped and did not simply fail to arrive yet.
        QTRY_VERIFY(finished);
        QVERIFY(store->rows().isEmpty());
    }
};

// Needs no display, but still makes an application object with an event loop, which the network
// calls and the QTRY checks depend on. The moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestTeammateAsks)
#include "tst_teammateasks.moc"
