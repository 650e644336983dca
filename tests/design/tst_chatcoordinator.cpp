// The renderer coordinator without a web engine: request parking and de-duplication, height
// reports, and what an activated link does.
#include "design/ChatRenderHeights.h"
#include "design/ChatRendererCoordinator.h"
#include "design/NotificationCenter.h"
#include "design/UrlOpener.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The arguments the page receives, read back from the script.
QJsonArray argumentsOf(const QString &script)
{
    // The script has to be one call that spreads a JSON array. Any other shape gives an empty
    // array here, so later comparisons see missing values.
    const QString prefix = "window.tovrinRender(...";
    if (!script.startsWith(prefix) || !script.endsWith(")"))
        return {};
    // Cutting off the prefix and the closing parenthesis leaves only the array's JSON text, which
    // is parsed back into the values the page would get.
    return QJsonDocument::fromJson(script.mid(prefix.size(), script.size() - prefix.size() - 1).toUtf8()).array();
}

} // namespace

// Each test builds its own coordinator, feeds it through its public calls and watches the outcome
// with signal spies. NotificationCenter, the height cache and the UrlOpener handler are shared by
// the whole process, so spies on them are created inside the test that counts, and the handler is
// set and removed around each test.
class TestChatCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parksUntilReadyAndSendsOnlyTheNewest();
    void neverSendsTheSameRequestTwice();
    void parksWhileTheWebViewIsGone();
    void scriptArguments();
    void heightReports();
    void transcriptTimeLinks();
    // Qt Test pairs this with linkPolicy by the _data suffix and runs that test once per row, with
    // init and cleanup around each row.
    void linkPolicy_data();
    void linkPolicy();
    void navigationPolicy();

private:
    // A plain QObject is enough as the web view, because the scripts are only emitted as a signal
    // and are not run here.
    QObject m_view;
    QList<QUrl> m_opened;
};

void TestChatCoordinator::init()
{
    // linkPolicy compares the exact number of opened links, so an address left from an earlier row
    // would make the next one fail.
    m_opened.clear();
    UrlOpener::setHandler([this](const QUrl &u) { m_opened.append(u); });
}

void TestChatCoordinator::cleanup()
{
    // The handler captures this test object, so it must not stay installed once the test is over.
    UrlOpener::setHandler({});
}

void TestChatCoordinator::parksUntilReadyAndSendsOnlyTheNewest()
{
    ChatRendererCoordinator c;
    c.setWebView(&m_view);
    QSignalSpy scripts(&c, &ChatRendererCoordinator::evaluateScript);
    c.update("first **a**", false, 15, "chat", false, {}, "k1");
    c.update("second **b**", false, 15, "chat", false, {}, "k2");
    // Both updates wait, but there is only one pending slot: k2 replaces k1, and the single script
    // sent after "ready" carries the second text.
    QCOMPARE(scripts.count(), 0);
    QVERIFY(c.pending().has_value());

    // This report goes through the bridge's post, which covers the path from bridge to
    // coordinator; other tests call receive directly.
    static_cast<ChatRendererBridge *>(c.bridge())->post("ready", true);
    QCOMPARE(scripts.count(), 1);
    QCOMPARE(argumentsOf(scripts.at(0).at(0).toString()).at(0).toString(), QString("second **b**"));
    QVERIFY(!c.pending().has_value());
    QVERIFY(c.isReady());

    // A second "ready" has nothing left to send.
    static_cast<ChatRendererBridge *>(c.bridge())->post("ready", true);
    QCOMPARE(scripts.count(), 1);
}

void TestChatCoordinator::neverSendsTheSameRequestTwice()
{
    ChatRendererCoordinator c;
    c.setWebView(&m_view);
    c.receive("ready", true);
    QSignalSpy scripts(&c, &ChatRendererCoordinator::evaluateScript);
    c.update("**x**", false, 15, "chat", false, {}, "k");
    // Identical in every argument to the request before it, so it adds no script. The two that
    // follow each differ in one argument, giving 1 + 2 = 3.
    c.update("**x**", false, 15, "chat", false, {}, "k");
    QCOMPARE(scripts.count(), 1);
    c.update("**x**", true, 15, "chat", false, {}, "k"); // dark changed
    c.update("**x**", true, 15, "chat", true, {}, "k");  // tone changed
    QCOMPARE(scripts.count(), 3);
}

void TestChatCoordinator::parksWhileTheWebViewIsGone()
{
    ChatRendererCoordinator c;
    c.receive("ready", true);
    QSignalSpy scripts(&c, &ChatRendererCoordinator::evaluateScript);
    {
        // The view dies at the closing brace while the coordinator still has it set. Having been
        // ready is not enough: the update must notice the loss and park instead of emitting.
        QObject view;
        c.setWebView(&view);
    }
    c.update("**x**", false, 15, "chat", false, {}, "k");
    QCOMPARE(scripts.count(), 0);
    QVERIFY(c.pending().has_value());
}

void TestChatCoordinator::scriptArguments()
{
    const TranscriptTimeTarget target{"s1", 1234.9};
    auto render = ChatRendererCoordinator::makeRender("x", true, 15.6, "chat", true, target);
    QJsonArray args = argumentsOf(ChatRendererCoordinator::script(render));
    QCOMPARE(args.size(), 7);
    QCOMPARE(args.at(0).toString(), QString("x"));
    QCOMPARE(args.at(1).toBool(), true);
    QCOMPARE(args.at(2).toInteger(), 16); // nearest whole size
    QCOMPARE(args.at(3).toString(), QString("chat"));
    QCOMPARE(args.at(4).toString(), QString("secondary"));
    QCOMPARE(args.at(5).toBool(), true);
    QCOMPARE(args.at(6).toInteger(), 1234); // truncated

    // Quotes, a closing script tag and the line separator U+2028 could each break a script text,
    // so they must come back unchanged. Without a target the last two arguments are false and 0.
    render = ChatRendererCoordinator::makeRender("</script>\"'\u2028", false, 14.5, "study", false, std::nullopt);
    args = argumentsOf(ChatRendererCoordinator::script(render));
    QCOMPARE(args.at(0).toString(), QString("</script>\"'\u2028"));
    QCOMPARE(args.at(2).toInteger(), 15); // halves away from zero
    QCOMPARE(args.at(4).toString(), QString("primary"));
    QCOMPARE(args.at(5).toBool(), false);
    QCOMPARE(args.at(6).toInteger(), 0);

    // A size that cannot be encoded gives the page one empty string.
    render.fontSize = qQNaN();
    args = argumentsOf(ChatRendererCoordinator::script(render));
    // One empty string differs from the empty array argumentsOf returns for a malformed call, so
    // this also proves that the call itself is still well formed.
    QCOMPARE(args, QJsonArray{QString()});
}

void TestChatCoordinator::heightReports()
{
    ChatRendererCoordinator c;
    // The key comes before the first report because heights are cached under it; the shared cache
    // is read back with the same key below.
    c.setCacheKey("heights|key");
    QSignalSpy resized(&NotificationCenter::shared(), &NotificationCenter::chatRichTextDidResize);
    QSignalSpy changed(&c, &ChatRendererCoordinator::heightChanged);

    c.receive("height", 240.0);
    QCOMPARE(c.height(), 240.0);
    QCOMPARE(resized.count(), 0); // posted on the next turn
    QTRY_COMPARE(resized.count(), 1);

    c.receive("height", 240.3); // within half a point: nothing changes, but the cache learns it
    QCOMPARE(c.height(), 240.0);
    QCOMPARE(*ChatRenderHeights::shared().height("heights|key"), 240.3);

    c.receive("height", 241); // an integer body counts too
    QCOMPARE(c.height(), 241.0);
    QTRY_COMPARE(resized.count(), 2);
    // Only 240 and 241 count as changes. The report of 240.3 moved the height by 0.3, so it raised
    // neither signal.
    QCOMPARE(changed.count(), 2);

    // QVariant could convert this text to 300, so the body's type has to be checked, not just
    // whether it converts.
    c.receive("height", QString("300")); // not a number: ignored
    c.receive("height", QVariant());
    c.receive("other", 500);
    QCOMPARE(c.height(), 241.0);

    c.receive("height", 0);
    QCOMPARE(c.height(), 0.0);
    // Notifications arrive on a later turn, so the wait lets any surplus one show up. The total of
    // 3 stands for 240, 241 and 0; the ignored bodies added none.
    QTest::qWait(20);
    QCOMPARE(resized.count(), 3);
}

void TestChatCoordinator::transcriptTimeLinks()
{
    ChatRendererCoordinator c;
    QSignalSpy jumps(&NotificationCenter::shared(), &NotificationCenter::transcriptTimeLinkTapped);
    const QUrl link("tovrin-chat://renderer/jump#transcript-time=93");

    c.linkActivated(link); // no target: nothing
    QCOMPARE(jumps.count(), 0);

    // The target supplies the session id, which the link itself does not carry.
    c.setTimeTarget(TranscriptTimeTarget{"s", 60});
    c.linkActivated(link);
    c.linkActivated(link);
    QCOMPARE(jumps.count(), 2);
    const auto first = jumps.at(0).at(0).value<TranscriptJump>();
    const auto second = jumps.at(1).at(0).value<TranscriptJump>();
    QCOMPARE(first.sessionId, QString("s"));
    QCOMPARE(first.seconds, 93.0); // not limited to the session's length here
    // Two taps on the same link must stay distinguishable, so each jump gets its own id and
    // equality takes it into account.
    QVERIFY(first.id != second.id);
    QVERIFY(!(first == second));

    c.linkActivated(QUrl("tovrin-chat://renderer/jump#transcript-time=93.5"));
    QCOMPARE(jumps.last().at(0).value<TranscriptJump>().seconds, 93.5);
    c.linkActivated(QUrl("tovrin-chat://renderer/jump#transcript-time=abc"));
    // Two taps plus the 93.5 link make 3; "abc" is no number and posts nothing.
    QCOMPARE(jumps.count(), 3);
    QVERIFY(m_opened.isEmpty());
}

void TestChatCoordinator::linkPolicy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opensOutside");
    QTest::addColumn<bool>("slide");
    QTest::newRow("https") << "https://example.com/page" << true << false;
    QTest::newRow("mailto") << "mailto:team@example.com" << false << false;
    QTest::newRow("own scheme") << "tovrin://open?session=s1" << false << false;
    QTest::newRow("ftp") << "ftp://example.com/file" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    QTest::newRow("file") << "file:///etc/passwd" << false << false;
    QTest::newRow("own page") << "tovrin-chat://renderer/other.html" << false << false;
    QTest::newRow("slide") << "tovrin-chat://renderer/link#lecture-pdf=s1&document=d1&page=3" << false << true;
    // The fragment names a session but no document, so it is no slide link and the address is
    // treated like any other https page.
    QTest::newRow("slide without document on https") << "https://example.com/x#lecture-pdf=s1" << true << false;
}

void TestChatCoordinator::linkPolicy()
{
    QFETCH(QString, url);
    QFETCH(bool, opensOutside);
    QFETCH(bool, slide);
    ChatRendererCoordinator c;
    QSignalSpy slides(&NotificationCenter::shared(), &NotificationCenter::lectureSlideLinkTapped);
    // A link never navigates the web view.
    QVERIFY(!c.allowNavigation(QUrl(url), true));
    // A refused navigation may still have an effect: https goes to the opener, a slide link to the
    // notification, and the other rows to neither.
    QCOMPARE(m_opened.size(), opensOutside ? 1 : 0);
    QCOMPARE(slides.count(), slide ? 1 : 0);
    if (slide) {
        const auto link = slides.at(0).at(0).value<LectureSlideLink>();
        QCOMPARE(link.sessionId, QString("s1"));
        QCOMPARE(link.documentId, QString("d1"));
        QCOMPARE(link.page, 3);
        // The link names no owner, so the field stays empty.
        QCOMPARE(link.ownerUserId, QString());
    }
}

void TestChatCoordinator::navigationPolicy()
{
    ChatRendererCoordinator c;
    // Loads that are not link activations: only the page's own files.
    QVERIFY(c.allowNavigation(QUrl("tovrin-chat://renderer/chat.html"), false));
    QVERIFY(!c.allowNavigation(QUrl("https://example.com/"), false));
    QVERIFY(!c.allowNavigation(QUrl("file:///tmp/x.html"), false));
    // The right scheme is not enough: the host has to match as well.
    QVERIFY(!c.allowNavigation(QUrl("tovrin-chat://elsewhere/chat.html"), false));
    // Unlike an activated https link, a refused load is not passed on to the opener.
    QVERIFY(m_opened.isEmpty());
}

QTEST_MAIN(TestChatCoordinator)
#include "tst_chatcoordinator.moc"
