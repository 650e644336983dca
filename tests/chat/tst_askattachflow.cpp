// The Ask screens' one attach flow: a pick goes into its chat model under the model's scope
// with the grant of the model's kind, and the files that could not be read go to the model once.

#include "../backend/ApiTestHelpers.h"
#include "ChatTestFixtures.h"
#include "FakeAccount.h"
#include "chat/AskAttachFlow.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for a chat model with plain fields the test sets and reads back. It is a QObject as
// well as an AskAttachTarget because the flow is handed its model as a QObject pointer, which
// noTarget uses to pass one that takes no files.
class FakeTarget : public QObject, public AskAttachTarget
{
public:
    // Borrowed from the test class and set before the flow runs, since attachClient() builds a new
    // client around it on each call.
    AccountSession *account = nullptr;
    ChatClient::Grant kind = ChatClient::Grant::Stored;
    QList<ChatAttachment> held;
    int uploading = 0;
    // One entry for each report, so its size shows how often the flow spoke up, not how many files
    // failed.
    QStringList problems;

    QList<ChatAttachment> attachments() const override { return held; }
    void setAttachments(const QList<ChatAttachment> &attachments) override { held = attachments; }
    int uploadingAttachments() const override { return uploading; }
    void setUploadingAttachments(int count) override { uploading = count; }
    QObject *holderObject() override { return this; }
    QString attachmentScope() const override { return QStringLiteral("session"); }
    QString attachmentScopeId() const override { return QStringLiteral("s1"); }
    int photoMaxSide() const override { return 1600; }
    ChatClient attachClient() const override { return ChatClient(account); }
    ChatClient::Grant attachGrant() const override { return kind; }
    void showAttachProblems(const QString &text) override { problems << text; }
};

QStringList names(const QList<ChatAttachment> &attachments)
{
    QStringList out;
    for (const ChatAttachment &a : attachments)
        out << a.name;
    return out;
}

} // namespace

// Lets the enum be a column type in the data table and be read back by QFETCH.
Q_DECLARE_METATYPE(ChatClient::Grant)

class TestAskAttachFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Empty until init() knows the server's address, then filled anew for each data row.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    FakeAccount account;
    QTemporaryDir dir;

    // A null array writes no file but still returns the URL, which is how a picked file that has
    // vanished is made. An empty but non-null array would create an empty file.
    QUrl fileNamed(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        if (!bytes.isNull())
            writeBytes(path, bytes);
        return QUrl::fromLocalFile(path);
    }

private slots:
    void init()
    {
        // A new server for each row also starts a new request log, which noTarget relies on when
        // it expects no requests.
        server = std::make_unique<FakeServer>();
        server->on("POST", QStringLiteral("/api/extract-context-file"), FakeReply::json(QJsonObject{{"text", "Hello"}}));
        server->on("POST", QStringLiteral("/api/chat-attachments"),
                   FakeReply::json(QJsonObject{{"storagePath", "u1/chat/1.jpg"}}));
        bundleKeys.emplace(configureServices(server->baseUrl()));
        account.signIn("user-7", "stored", "me@example.com");
        // This token differs from the signed-in "stored" one, so the Authorization header reveals
        // which grant the flow used.
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("renewed-when-due"); };
    }

    void pickGoesIntoTheModel_data()
    {
        QTest::addColumn<ChatClient::Grant>("kind");
        QTest::addColumn<QByteArray>("bearer");
        QTest::newRow("stored") << ChatClient::Grant::Stored << QByteArray("Bearer stored");
        QTest::newRow("current") << ChatClient::Grant::CurrentOrStored << QByteArray("Bearer renewed-when-due");
    }
    void pickGoesIntoTheModel()
    {
        QFETCH(ChatClient::Grant, kind);
        QFETCH(QByteArray, bearer);
        FakeTarget target;
        target.account = &account;
        target.kind = kind;
        AskAttachFlow flow;
        flow.setModel(&target);

        // One file of each outcome: a type that is refused, a document whose text the server
        // extracts, and a path with nothing behind it.
        const QList<QUrl> pick{fileNamed("a.txt", "text"), fileNamed("c.docx", "PK"), fileNamed("gone.pdf", QByteArray())};
        QVERIFY(!runVoid(flow.attachFilesAsync(pick)).error);
        QCOMPARE(names(target.held), QStringList{"c.docx"});
        QCOMPARE(target.held.first().textExcerpt, QStringLiteral("Hello"));
        // Both failures arrive joined in a single text, in the order of the pick.
        QCOMPARE(target.problems, QStringList{"a.txt: Only PDF, Word (.docx), PowerPoint (.pptx) and images (PNG, JPG, "
                                              "WebP) can be added. gone.pdf could not be opened."});
        QCOMPARE(server->lastRequest().header("Authorization"), bearer);

        // A pick without problems leaves what the model shows.
        QVERIFY(!runVoid(flow.attachFilesAsync({fileNamed("e.docx", "PK")})).error);
        QCOMPARE(names(target.held), (QStringList{"c.docx", "e.docx"}));
        QCOMPARE(target.problems.size(), 1);

        // A photo is stored under the model's scope before it is held.
        QVERIFY(!runVoid(flow.attachPhotosAsync({fileNamed("shot.png", imageBytes(40, 30))})).error);
        // The photo's own file name is dropped; with two files already held it becomes number 3.
        QCOMPARE(names(target.held), (QStringList{"c.docx", "e.docx", "Photo 3.jpg"}));
        QCOMPARE(target.held.last().storagePath, std::optional<QString>(QStringLiteral("u1/chat/1.jpg")));
        // The scope and its id are the values FakeTarget returns, carried in the query.
        QCOMPARE(server->lastRequest().target, QStringLiteral("/api/chat-attachments?scope=session&scopeId=s1"));
        QCOMPARE(server->lastRequest().header("Authorization"), bearer);
        // Neither grant may force a token refresh, even across the three picks.
        QCOMPARE(account.refreshCalls, 0);
    }

    // A model that takes no files, or none at all: nothing is read or sent.
    void noTarget()
    {
        QObject other;
        AskAttachFlow flow;
        // A plain QObject does not implement AskAttachTarget, so the pick must finish without an
        // error and without effect.
        flow.setModel(&other);
        QVERIFY(!runVoid(flow.attachFilesAsync({fileNamed("c.docx", "PK")})).error);
        flow.setModel(nullptr);
        QVERIFY(!runVoid(flow.attachPhotosAsync({fileNamed("shot.png", imageBytes(40, 30))})).error);
        // Checked once at the end, so it covers both the foreign object and the null model.
        QVERIFY(server->requests().isEmpty());
    }
};

QTEST_MAIN(TestAskAttachFlow)
#include "tst_askattachflow.moc"
