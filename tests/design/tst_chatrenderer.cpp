// The renderer page in a real web engine, headless: a Markdown answer with a list, a link, a
// formula and a transcript time is rendered and reports its height; links reach the
// application instead of navigating; the page can load nothing from outside its own folder.
#include "design/ChatRichTextViewModel.h"
#include "design/NotificationCenter.h"
#include "design/SceneGraphStart.h"
#include "design/UrlOpener.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Whether the web engine's library is mapped into this process.
bool webEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

const char *kAnswer =
    "Here is the plan:\n\n"
    "- first **step**\n"
    "- second step with $E = mc^2$\n\n"
    "See [the docs](https://example.com/docs). We agreed at 02:15 and again at 59:00.\n\n"
    "$$\\int_0^1 x^2\\,dx = \\frac{1}{3}$$\n\n"
    "<b>raw</b> <img src=x onerror=\"document.title='pwned'\">";
}

class TestChatRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rendersMarkdownAndReportsHeight();
    void linksReachTheApplication();
    void refusesRemoteAndLocalFiles();
    void darkAndSecondaryTones();
    void hostileTextRendersInLinearTime();

private:
    QJsonObject probe(const QString &script);

    QQuickView *m_view = nullptr;
    QQuickItem *m_root = nullptr;
    QQuickItem *m_answer = nullptr;
    QList<QUrl> m_opened;
};

void TestChatRenderer::initTestCase()
{
    UrlOpener::setHandler([this](const QUrl &u) { m_opened.append(u); });
    m_view = new QQuickView;
    // The web view module loads with the first rendered answer, as in the application.
    m_view->engine()->addImportPath(TOVRIN_ONDEMAND_QML_DIR);
    m_view->engine()->addImportPath("qrc:/");
    QStringList warnings;
    connect(m_view->engine(), &QQmlEngine::warnings, this, [&](const QList<QQmlError> &list) {
        for (const auto &w : list)
            warnings.append(w.toString());
    });
    m_view->setSource(QUrl::fromLocalFile(TOVRIN_SOURCE_DIR "/tests/design/qml/RendererProbe.qml"));
    QCOMPARE(m_view->status(), QQuickView::Ready);
    m_view->show();
    m_root = m_view->rootObject();
    m_answer = m_root->property("answer").value<QQuickItem *>();
    QVERIFY(m_answer);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // An answer that is not rendered yet leaves the web engine unloaded, and (on the suite's
    // software renderer) makes no OpenGL context for it either.
    QVERIFY(!m_answer->property("rendered").toBool());
    QVERIFY(!webEngineLoaded());
    QVERIFY(!QOpenGLContext::globalShareContext());
}

void TestChatRenderer::cleanupTestCase()
{
    delete m_view;
    UrlOpener::setHandler({});
}

// The page's answer to a script; empty when the script threw or gave no JSON text.
QJsonObject TestChatRenderer::probe(const QString &script)
{
    const int answers = m_root->property("probeAnswers").toInt();
    QMetaObject::invokeMethod(m_root, "probe", Q_ARG(QVariant, script));
    if (!QTest::qWaitFor([&] { return m_root->property("probeAnswers").toInt() != answers; }, hangGuardMs))
        return {};
    return QJsonDocument::fromJson(m_root->property("probeResult").toString().toUtf8()).object();
}

void TestChatRenderer::rendersMarkdownAndReportsHeight()
{
    QSignalSpy resized(&NotificationCenter::shared(), &NotificationCenter::chatRichTextDidResize);
    m_answer->setProperty("markdown", QString::fromUtf8(kAnswer));
    QVERIFY(m_answer->property("rendered").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(m_answer->property("rendererView").value<QQuickItem *>(), hangGuardMs);
    QVERIFY(webEngineLoaded());
    QVERIFY(QOpenGLContext::globalShareContext());
    auto *web = m_answer->property("rendererView").value<QQuickItem *>();
    QObject *coordinator = web->property("coordinator").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->property("isReady").toBool(), hangGuardMs);
    // Several lines, a list and a display formula: far more than the one-line estimate.
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->property("height").toReal() > 100, hangGuardMs);
    QTRY_VERIFY(resized.count() >= 1);
    QTRY_COMPARE(m_answer->height(), coordinator->property("height").toReal());

    const QJsonObject facts = probe(
        "JSON.stringify({"
        " items: document.querySelectorAll('#content li').length,"
        " link: (document.querySelector('#content a[href^=\"https:\"]') || {}).href || '',"
        " formulas: document.querySelectorAll('#content .katex').length,"
        " display: document.querySelectorAll('#content .katex-display').length,"
        " times: Array.from(document.querySelectorAll('a.transcript-time')).map(a => a.textContent + '=' + a.hash),"
        " raw: document.querySelectorAll('#content b, #content img').length,"
        " title: document.title,"
        " fonts: Array.from(document.fonts).filter(f => f.status === 'loaded').map(f => f.family).join(','),"
        " text: document.getElementById('content').textContent"
        "})");
    QCOMPARE(facts.value("items").toInt(), 2);
    QCOMPARE(facts.value("link").toString(), QString("https://example.com/docs"));
    QCOMPARE(facts.value("formulas").toInt(), 2);
    QCOMPARE(facts.value("display").toInt(), 1);
    // 02:15 is within the session's 600 seconds and becomes a link; 59:00 lies beyond it.
    const QStringList times = facts.value("times").toVariant().toStringList();
    QCOMPARE(times, QStringList{"02:15=#transcript-time=135"});
    // HTML in the answer stays text.
    QCOMPARE(facts.value("raw").toInt(), 0);
    QVERIFY(facts.value("text").toString().contains("<b>raw</b>"));
    QVERIFY(facts.value("title").toString() != "pwned");
    // The formula fonts come from the page's own folder; on a busy machine they may still load.
    const auto loadedFonts = [this] {
        return probe("JSON.stringify({ fonts: Array.from(document.fonts).filter(f => f.status === 'loaded')"
                     ".map(f => f.family).join(',') })")
            .value("fonts")
            .toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(loadedFonts().contains("KaTeX_Main"), hangGuardMs);
}

void TestChatRenderer::linksReachTheApplication()
{
    auto *web = m_answer->property("rendererView").value<QQuickItem *>();
    QVERIFY(web);
    QSignalSpy jumps(&NotificationCenter::shared(), &NotificationCenter::transcriptTimeLinkTapped);
    m_opened.clear();

    probe("document.querySelector('a.transcript-time').click(); JSON.stringify({})");
    QTRY_COMPARE_WITH_TIMEOUT(jumps.count(), 1, hangGuardMs);
    const auto jump = jumps.at(0).at(0).value<TranscriptJump>();
    QCOMPARE(jump.sessionId, QString("session-1"));
    QCOMPARE(jump.seconds, 135.0);

    probe("document.querySelector('#content a[href^=\"https:\"]').click(); JSON.stringify({})");
    QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, hangGuardMs);
    QCOMPARE(m_opened.first(), QUrl("https://example.com/docs"));

    // The web view stayed on the page.
    QTest::qWait(300);
    const QJsonObject where = probe("JSON.stringify({ href: location.href, ready: typeof window.tovrinRender })");
    QCOMPARE(where.value("href").toString(), QString("tovrin-chat://renderer/chat.html"));
    QCOMPARE(where.value("ready").toString(), QString("function"));
}

void TestChatRenderer::refusesRemoteAndLocalFiles()
{
    // A real server on this machine that counts every connection made to it.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++connections;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 0\r\n\r\n");
            s->disconnectFromHost();
        }
    });
    const QString remote = QString("http://127.0.0.1:%1/pixel.gif").arg(server.serverPort());

    // An image in the answer is shown as a link, never fetched.
    m_answer->setProperty("markdown", QString("An image: ![chart](%1) and **bold**").arg(remote));
    QTRY_VERIFY_WITH_TIMEOUT(probe("JSON.stringify({ n: document.querySelectorAll('#content a').length })")
                                 .value("n").toInt() == 1, hangGuardMs);

    // Even an image the page itself asks for is refused, as are local files and requests made
    // from script. The result is read back once the page has tried them all.
    probe(QString(
        "window.__outcome = null;"
        "(async () => {"
        "  const load = (src) => new Promise(done => { const i = new Image();"
        "    i.onload = () => done('loaded'); i.onerror = () => done('refused'); i.src = src;"
        "    document.body.appendChild(i); });"
        "  const remote = await load('%1');"
        "  const local = await load('file:///etc/hostname');"
        "  let fetched = 'refused';"
        "  try { await fetch('%1'); fetched = 'loaded'; } catch (e) {}"
        "  window.__outcome = JSON.stringify({ remote, local, fetched });"
        "})(); JSON.stringify({})").arg(remote));
    QJsonObject result;
    QVERIFY(QTest::qWaitFor([&] {
        const QJsonObject o = probe("window.__outcome || JSON.stringify({})");
        if (o.contains("remote"))
            result = o;
        return !result.isEmpty();
    }, hangGuardMs));
    QCOMPARE(result.value("remote").toString(), QString("refused"));
    QCOMPARE(result.value("local").toString(), QString("refused"));
    QCOMPARE(result.value("fetched").toString(), QString("refused"));
    QTest::qWait(200);
    QCOMPARE(connections, 0);
}

void TestChatRenderer::darkAndSecondaryTones()
{
    auto colour = [&] {
        return probe("JSON.stringify({ c: getComputedStyle(document.body).color })").value("c").toString();
    };
    // Plain text drops the web view; mark-up brings a new one for the same answer.
    m_answer->setProperty("markdown", QString("plain words"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_answer->property("rendererView").value<QQuickItem *>(), hangGuardMs);
    m_answer->setProperty("markdown", QString("**tone** check"));
    QTRY_VERIFY_WITH_TIMEOUT(m_answer->property("rendererView").value<QQuickItem *>(), hangGuardMs);
    QObject *coordinator = m_answer->property("rendererView").value<QQuickItem *>()->property("coordinator").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->property("isReady").toBool(), hangGuardMs);
    m_answer->setProperty("dark", false);
    m_answer->setProperty("secondary", false);
    QTRY_VERIFY_WITH_TIMEOUT(colour() == "rgba(0, 0, 0, 0.85)", hangGuardMs);
    m_answer->setProperty("dark", true);
    QTRY_VERIFY_WITH_TIMEOUT(colour() == "rgba(255, 255, 255, 0.85)", hangGuardMs);
    m_answer->setProperty("secondary", true);
    QTRY_VERIFY_WITH_TIMEOUT(colour() == "rgba(255, 255, 255, 0.55)", hangGuardMs);
}

int main(int argc, char **argv)
{
    // As the application starts: the renderer this system calls for (the software one under
    // the suite's QT_QUICK_BACKEND); the web engine comes later, with the web view module.
    startSceneGraph();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Basic");
    TestChatRenderer test;
    return QTest::qExec(&test, argc, argv);
}


// Shapes that made the math scan or the Markdown step quadratic, and a run of formulas: a
// megabyte of each becomes HTML within 100 ms (the best of five, so a busy machine does not
// decide), the page lays it out without ending the web engine, and an ordinary long answer keeps
// its mark-up.
void TestChatRenderer::hostileTextRendersInLinearTime()
{
    m_answer->setProperty("markdown", QStringLiteral("A **short** answer."));
    QTRY_VERIFY_WITH_TIMEOUT(m_answer->property("rendererView").value<QQuickItem *>(), hangGuardMs);
    QObject *coordinator = m_answer->property("rendererView").value<QQuickItem *>()->property("coordinator").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->property("isReady").toBool(), hangGuardMs);
    // One probe per shape, so each waits on its own answer: together they are minutes of work on
    // a machine with a busy loop per core, each one well within the guard.
    const QString helpers = QStringLiteral(
        " function render(s) { window.tovrinRender(s, false, 15, 'chat', '', true, 600); }"
        " var size = 1 << 20;"
        " var prose = 'The quick brown fox jumps over the lazy dog. '.repeat(size / 45);"
        // The shape and a megabyte of ordinary prose in turn, the best of five of each: a busy
        // spell of the machine slows both alike.
        " function best(s) { var b = 1e9, p = 1e9; for (var r = 0; r < 5; r++) {"
        "   var t = performance.now(); window.tovrinMarkup(s); b = Math.min(b, performance.now() - t);"
        "   t = performance.now(); window.tovrinMarkup(prose); p = Math.min(p, performance.now() - t); }"
        "   return { time: b, prose: p }; }");
    double tallest = 0;
    for (const char *shape : {"*a_", "![img](f", "\\\\(a", "\\\\[a", "$$a", "**a*b_", "[a](b ", "`a"}) {
        const QJsonObject facts = probe("(function () {" + helpers + " var shape = '" + QString::fromUtf8(shape) + "';"
                                        " var text = shape.repeat(Math.ceil(size / shape.length)).slice(0, size);"
                                        " var times = best(text); render(text);"
                                        " return JSON.stringify({ time: times.time, prose: times.prose,"
                                        "   height: document.getElementById('content').getBoundingClientRect().height });"
                                        "})()");
        QVERIFY2(!facts.isEmpty(), shape);
        // Under 100 ms on an idle machine; on a loaded one (the suite runs in parallel) within
        // three times the prose measured beside it, which is still linear.
        const double ms = facts.value("time").toDouble();
        const double prose = facts.value("prose").toDouble();
        QVERIFY2(ms < 100 || ms < 3 * prose, qPrintable(QStringLiteral("%1: %2 ms (prose %3 ms)").arg(shape).arg(ms).arg(prose)));
        tallest = std::max(tallest, facts.value("height").toDouble());
    }
    const QJsonObject facts = probe(
        "(function () {"
        " function render(s) { window.tovrinRender(s, false, 15, 'chat', '', true, 600); }"
        " render('*a_'.repeat(100000));"
        " var plain = document.getElementById('content').textContent.startsWith('*a_*a_');"
        " var list = ''; for (var i = 0; i < 2000; i++) list += '- item **' + i + '** with [a link](https://example.com/' + i + ')\\n';"
        " render(list);"
        " var strong = document.querySelectorAll('#content li strong').length;"
        " var links = document.querySelectorAll('#content li a').length;"
        " return JSON.stringify({ plain: plain, strong: strong, links: links });"
        "})()");
    QVERIFY(!facts.isEmpty());
    // Rendered whole, such an answer is far taller than the frame the window gives it, and the
    // page survives it (the frame is capped and the page scrolls inside it).
    QVERIFY(tallest > ChatRichTextViewModel::maxFrameHeight);
    QTRY_COMPARE(m_answer->height(), ChatRichTextViewModel::maxFrameHeight);
    // A block over its budget is shown as the text it is.
    QVERIFY(facts.value("plain").toBool());
    // Two thousand short list items are all within budget: every one keeps its bold and its link.
    QCOMPARE(facts.value("strong").toInt(), 2000);
    QCOMPARE(facts.value("links").toInt(), 2000);
}

#include "tst_chatrenderer.moc"
