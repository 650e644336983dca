// The tutor page without a web engine: its address, its token hand-over, the page's messages,
// the microphone relay and the load states, over a fake web view that records every script.
#include "FakeAccount.h"
#include "platform/AudioFake.h"
#include "platform/TovrinError.h"
#include "recorder/TutorMicrophone.h"
#include "tutor/MacTutorPageModel.h"
#include "tutor/MacTutorWebCoordinator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QUrl kBase(u"https://tutor.example.com/app"_s);
const QUrl kPage(u"https://tutor.example.com/app/tutor-embed.html"_s);

// The web view as the coordinator sees it: where the main frame is and what it was told.
class FakePort : public QObject, public TutorWebPort
{
public:
    QUrl frame = kPage;
    QStringList scripts;
    QStringList steps; // "script", "handlers", "stop", "release", in order
    // The callbacks of the scripts run with one, for the test to answer.
    QList<std::function<void()>> ran;
    QUrl mainFrameUrl() const override { return frame; }
    void runJavaScript(const QString &script) override
    {
        scripts << script;
        steps << u"script"_s;
    }
    void runJavaScript(const QString &script, std::function<void()> done) override
    {
        runJavaScript(script);
        ran << std::move(done);
    }
    void removeMessageHandlers() override { steps << u"handlers"_s; }
    void stopLoading() override { steps << u"stop"_s; }
    void release() override { steps << u"release"_s; }

    QStringList calls(const QString &function) const
    {
        QStringList out;
        for (const QString &s : scripts)
            if (s.contains(function))
                out << s;
        return out;
    }
};

// Permission answers a test hands out when it wants to.
struct Asker
{
    QList<std::function<void(bool)>> pending;
    void answer(int index, bool granted) { pending.at(index)(granted); }
};

QVariantMap message(const QString &type)
{
    return {{u"type"_s, type}};
}

} // namespace

class TestTutorPage : public QObject
{
    Q_OBJECT

    FakeAccount account;
    std::unique_ptr<FakeAudioBackend> audio;
    Asker asker;
    QList<QUrl> opened;
    // The caps on a page's goodbye, for the test to let run out.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> caps;

    MacTutorWebCoordinator::Dependencies webDeps()
    {
        MacTutorWebCoordinator::Dependencies deps;
        deps.account = &account;
        deps.makeMicrophone = [this] { return std::make_unique<TutorMicrophone>(audio.get()); };
        deps.askMicrophone = [this](std::function<void(bool)> answer) { asker.pending << std::move(answer); };
        deps.openExternally = [this](const QUrl &url) { opened << url; };
        deps.leaveCap = [this](QObject *context, std::function<void()> action) {
            caps << std::make_pair(QPointer<QObject>(context), std::move(action));
        };
        return deps;
    }

    std::unique_ptr<MacTutorWebCoordinator> coordinator(FakePort &port, const QString &token = u"tok-1"_s)
    {
        auto made = std::make_unique<MacTutorWebCoordinator>(kPage, webDeps());
        made->updateToken(token);
        made->attachPort(&port, &port);
        return made;
    }

    FakeAudioCapture *microphone() const { return audio->running(AudioTarget::EchoCancelledSource); }

    // 50 ms of a tone at 48 kHz: 800 samples after conversion, so two pushes make one chunk.
    static QVector<float> tone()
    {
        QVector<float> samples(2400);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(2 * M_PI * 440 * i / 48000.0);
        return samples;
    }

private slots:
    void init()
    {
        account.signIn(u"user-1"_s, u"tok-1"_s, u"a@example.com"_s);
        account.refreshedToken = u"tok-renewed"_s;
        account.onRefreshed = nullptr;
        account.onCurrent = nullptr;
        account.refreshCalls = 0;
        account.currentCalls = 0;
        audio = std::make_unique<FakeAudioBackend>();
        asker.pending.clear();
        opened.clear();
        caps.clear();
    }

    void address_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QVariant>("session");
        QTest::addColumn<QVariant>("study");
        QTest::addColumn<QString>("expected");

        TutorStudyRequest study;
        study.targetID = u"L1"_s;
        study.title = u"C++ & Rust + Go"_s;
        study.start = u"hint:L1:3"_s;
        const QVariant none;
        QTest::newRow("neither: the bare page") << kBase << none << none << u"https://tutor.example.com/app/tutor-embed.html"_s;
        QTest::newRow("a session wins over a study")
            << kBase << QVariant(u"tutor-42"_s) << QVariant::fromValue(study)
            << u"https://tutor.example.com/app/tutor-embed.html?session=tutor-42"_s;
        QTest::newRow("an empty session still wins")
            << kBase << QVariant(QString()) << QVariant::fromValue(study)
            << u"https://tutor.example.com/app/tutor-embed.html?session="_s;
        QTest::newRow("study query, every value encoded")
            << kBase << none << QVariant::fromValue(study)
            << u"https://tutor.example.com/app/tutor-embed.html?study=lecture&id=L1&title=C%2B%2B%20%26%20Rust%20%2B%20Go&mode=learn&start=hint%3AL1%3A3"_s;
        QTest::newRow("base with a trailing slash") << QUrl(u"http://127.0.0.1:8080/"_s) << none << none
                                                    << u"http://127.0.0.1:8080/tutor-embed.html"_s;
    }
    void address()
    {
        QFETCH(QUrl, base);
        QFETCH(QVariant, session);
        QFETCH(QVariant, study);
        QFETCH(QString, expected);
        const std::optional<QString> sessionID = session.isValid() ? std::optional(session.toString()) : std::nullopt;
        const std::optional<TutorStudyRequest> request =
            study.isValid() ? std::optional(study.value<TutorStudyRequest>()) : std::nullopt;
        const QUrl url = MacTutorPageModel::pageURL(base, sessionID, request);
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        // What the page reads back is what was asked for, "+" included.
        if (request && !sessionID)
            QCOMPARE(QUrlQuery(url).queryItemValue(u"title"_s, QUrl::FullyDecoded), request->title);
    }

    void literalsAndOrigins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << u"abc"_s << u"\"abc\""_s;
        QTest::newRow("quotes and backslash") << u"a\"b\\c"_s << u"\"a\\\"b\\\\c\""_s;
        QTest::newRow("line break and script end") << u"x\n</script>"_s << u"\"x\\n</script>\""_s;
        QTest::newRow("empty") << QString() << u"\"\""_s;
    }
    void literalsAndOrigins()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(MacTutorWebCoordinator::jsString(text), literal);
        // It reads back as the same text.
        QCOMPARE(QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array().at(0).toString(), text);

        QCOMPARE(MacTutorWebCoordinator::originOf(QUrl(u"HTTPS://Tutor.Example.com:443/x?y"_s)), u"https://tutor.example.com"_s);
        QCOMPARE(MacTutorWebCoordinator::originOf(QUrl(u"http://127.0.0.1:8080/x"_s)), u"http://127.0.0.1:8080"_s);
        QCOMPARE(MacTutorWebCoordinator::originOf(QUrl(u"http://[::1]:81/"_s)), u"http://[::1]:81"_s);
        QCOMPARE(MacTutorWebCoordinator::originOf(QUrl(u"about:blank"_s)), QString());
    }

    void documentStartScript()
    {
        FakePort port;
        auto c = coordinator(port, u"tok-\"1"_s);
        const QString script = c->documentStartScript();
        QVERIFY(script.startsWith(
            u"window.__tovrinTutorToken = (window.location.origin === \"https://tutor.example.com\" ? \"tok-\\\"1\" : \"\");"_s));
        const QString microphone = u"\nwindow.tovrinTutorMic = {\n  version: 1,\n"
                                   u"  start() { webkit.messageHandlers.tovrinTutor.postMessage({ type: 'micStart' }); },\n"
                                   u"  stop() { webkit.messageHandlers.tovrinTutor.postMessage({ type: 'micStop' }); }\n};"_s;
        QCOMPARE(microphone.size(), 210);
        QVERIFY(script.endsWith(microphone));

        // An address without a host gives every document the empty text.
        MacTutorWebCoordinator hostless(QUrl(u"file:///tmp/tutor-embed.html"_s), webDeps());
        hostless.updateToken(u"tok"_s);
        QVERIFY(hostless.documentStartScript().startsWith(u"window.__tovrinTutorToken = \"\";"_s));
    }

    // The token: new and non-empty only, and only to the tutor's own origin.
    void tokenHandOver()
    {
        FakePort port;
        auto c = coordinator(port);
        c->updateToken(u"tok-1"_s);
        c->updateToken(QString());
        QVERIFY(port.calls(u"tovrinTutorSetToken"_s).isEmpty());
        c->updateToken(u"tok-2"_s);
        c->updateToken(u"tok-2"_s);
        const QStringList calls = port.calls(u"tovrinTutorSetToken"_s);
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls[0].contains(u"window.tovrinTutorSetToken?.(\"tok-2\");"_s));
        QVERIFY(calls[0].startsWith(u"if (window.location.origin === \"https://tutor.example.com\")"_s));

        // The same host on another port, or over plain http, is another origin.
        for (const QString &other : {u"https://tutor.example.com:8443/tutor-embed.html"_s,
                                     u"http://tutor.example.com/tutor-embed.html"_s}) {
            port.frame = QUrl(other);
            c->updateToken(other);
            c->receive(message(u"needsToken"_s));
        }
        QTest::qWait(0);
        QCOMPARE(port.calls(u"tovrinTutorSetToken"_s).size(), 1);
        QCOMPARE(account.refreshCalls, 0);

        // A token renewed before the web view attaches is the one the page starts with.
        MacTutorWebCoordinator early(kPage, webDeps());
        early.updateToken(u"tok-old"_s);
        early.updateToken(u"tok-new"_s);
        QVERIFY(early.documentStartScript().contains(u"\"tok-new\""_s));
        FakePort later;
        early.attachPort(&later, &later);
        early.updateToken(u"tok-new"_s);
        QVERIFY(later.calls(u"tovrinTutorSetToken"_s).isEmpty());
    }

    // "needsToken" renews; a failed renewal falls back to the stored token; empty sends nothing.
    void needsToken()
    {
        FakePort port;
        auto c = coordinator(port);
        c->receive(message(u"needsToken"_s));
        QTRY_COMPARE(port.calls(u"tovrinTutorSetToken"_s).size(), 1);
        QVERIFY(port.scripts.last().contains(u"\"tok-renewed\""_s));
        QCOMPARE(c->lastToken(), u"tok-renewed"_s);

        account.onRefreshed = []() -> QCoro::Task<QString> { throw TovrinError(u"offline"_s); };
        c->receive(message(u"needsToken"_s));
        QTRY_COMPARE(port.calls(u"tovrinTutorSetToken"_s).size(), 2);
        QVERIFY(port.scripts.last().contains(u"\"tok-1\""_s));

        // Signed out: nothing to hand over.
        account.signOut();
        account.refreshedToken.clear();
        account.onRefreshed = nullptr;
        const int refreshes = account.refreshCalls;
        c->receive(message(u"needsToken"_s));
        QTRY_COMPARE(account.refreshCalls, refreshes + 1);
        QTest::qWait(0);
        QCOMPARE(port.calls(u"tovrinTutorSetToken"_s).size(), 2);
    }

    void ignoredMessages_data()
    {
        QTest::addColumn<QVariant>("body");
        QTest::newRow("not an object") << QVariant(u"needsToken"_s);
        QTest::newRow("no type") << QVariant(QVariantMap{{u"kind"_s, u"needsToken"_s}});
        QTest::newRow("type not text") << QVariant(QVariantMap{{u"type"_s, 3}});
        QTest::newRow("unknown type") << QVariant(message(u"reload"_s));
        QTest::newRow("haptic does nothing") << QVariant(QVariantMap{{u"type"_s, u"haptic"_s}, {u"kind"_s, u"close"_s}});
    }
    void ignoredMessages()
    {
        QFETCH(QVariant, body);
        FakePort port;
        auto c = coordinator(port);
        QSignalSpy ended(c.get(), &MacTutorWebCoordinator::ended);
        qobject_cast<TutorScriptProxy *>(c->proxy())->postMessage(body);
        QTest::qWait(0);
        QVERIFY(port.scripts.isEmpty());
        QCOMPARE(ended.size(), 0);
        QCOMPARE(account.refreshCalls, 0);
        QVERIFY(asker.pending.isEmpty());
    }

    void endReachesTheHost()
    {
        FakePort port;
        auto c = coordinator(port);
        QSignalSpy ended(c.get(), &MacTutorWebCoordinator::ended);
        c->receive(message(u"end"_s));
        QCOMPARE(ended.size(), 1);
        // From another origin it does not.
        port.frame = QUrl(u"https://evil.example.net/"_s);
        c->receive(message(u"end"_s));
        QCOMPARE(ended.size(), 1);
    }

    // Only the answer to the latest start, with no stop after it, starts the microphone.
    void permissionAnswers()
    {
        FakePort port;
        auto c = coordinator(port);
        c->receive(message(u"micStart"_s));
        c->receive(message(u"micStart"_s));
        QCOMPARE(asker.pending.size(), 2);
        asker.answer(0, true);
        QVERIFY(!c->relaying());
        QVERIFY(port.scripts.isEmpty());
        asker.answer(1, true);
        QVERIFY(c->relaying());
        QCOMPARE(audio->starts(AudioTarget::EchoCancelledSource), 1);
        QCOMPARE(port.calls(u"tovrinTutorMicState"_s).size(), 1);
        QVERIFY(port.scripts.last().contains(u"window.tovrinTutorMicState?.(\"started\");"_s));

        // Already relaying: "started" at once, no second microphone.
        c->receive(message(u"micStart"_s));
        QCOMPARE(asker.pending.size(), 2);
        QCOMPARE(audio->starts(AudioTarget::EchoCancelledSource), 1);
        QCOMPARE(port.calls(u"\"started\""_s).size(), 2);

        // A stop before the answer drops it without a report.
        c->receive(message(u"micStop"_s));
        QVERIFY(!c->relaying());
        c->receive(message(u"micStart"_s));
        c->receive(message(u"micStop"_s));
        asker.answer(2, true);
        QVERIFY(!c->relaying());
        QCOMPARE(port.calls(u"tovrinTutorMicState"_s).size(), 2);

        // Refused.
        c->receive(message(u"micStart"_s));
        asker.answer(3, false);
        QVERIFY(port.scripts.last().contains(u"window.tovrinTutorMicState?.(\"failed\", \"denied\");"_s));
    }

    void microphoneThatCannotStart()
    {
        FakePort port;
        auto c = coordinator(port);
        audio->failNextStarts(AudioTarget::EchoCancelledSource, 1, AudioError(AudioError::Kind::NoDevice, u"none"_s));
        c->receive(message(u"micStart"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Tutor microphone could not start: "_s));
        asker.answer(0, true);
        QVERIFY(!c->relaying());
        QVERIFY(port.scripts.last().contains(u"window.tovrinTutorMicState?.(\"failed\", \"engine\");"_s));
    }

    // Chunks arrive as Base64 of 1600 bytes each, in order, until the page stops the microphone.
    void relaysChunksUntilStopped()
    {
        FakePort port;
        auto c = coordinator(port);
        c->receive(message(u"micStart"_s));
        asker.answer(0, true);
        QVERIFY(microphone());
        for (int i = 0; i < 6; ++i)
            microphone()->push(tone(), 1, 48000, i * 0.05);
        // 6 × 2400 input samples → 4800 output samples (less the resampler's delay) → 4 whole
        // chunks at least; the remainder waits for more.
        QTRY_VERIFY(port.calls(u"tovrinTutorMicChunk"_s).size() >= 4);
        QByteArray joined;
        for (const QString &call : port.calls(u"tovrinTutorMicChunk"_s)) {
            const qsizetype open = call.indexOf(u"tovrinTutorMicChunk?.(\""_s) + 23;
            const QString base64 = call.mid(open, call.indexOf(u'"', open) - open);
            const QByteArray chunk = QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            QCOMPARE(chunk.size(), TutorMicrophone::chunkBytes);
            joined += chunk;
        }
        // The tone is there, loud, and continuous across the chunk borders.
        qint16 peak = 0;
        for (qsizetype i = 0; i + 1 < joined.size(); i += 2)
            peak = std::max<qint16>(peak, qAbs(qFromLittleEndian<qint16>(joined.constData() + i)));
        QVERIFY2(peak > 8000, qPrintable(QString::number(peak)));

        c->receive(message(u"micStop"_s));
        QVERIFY(!c->relaying());
        QVERIFY(!microphone());
        QTest::qWait(0);
        QCOMPARE(port.calls(u"tovrinTutorMicState"_s).size(), 1); // "started" only
    }

    void microphoneStopsByItself()
    {
        FakePort port;
        auto c = coordinator(port);
        c->receive(message(u"micStart"_s));
        asker.answer(0, true);
        microphone()->raise(AudioEvent::DeviceChanged);
        QTRY_VERIFY(!c->relaying());
        QCOMPARE(port.calls(u"\"stopped\", \"device-changed\""_s).size(), 1);
        // The next start starts afresh.
        c->receive(message(u"micStart"_s));
        QCOMPARE(asker.pending.size(), 2);
        asker.answer(1, true);
        QVERIFY(c->relaying());
        QCOMPARE(audio->starts(AudioTarget::EchoCancelledSource), 2);
    }

    // Another origin in the main frame: the microphone stops, without a report to anyone.
    void anotherOriginStopsTheMicrophone()
    {
        FakePort port;
        auto c = coordinator(port);
        c->receive(message(u"micStart"_s));
        asker.answer(0, true);
        QVERIFY(c->relaying());
        const int before = port.scripts.size();
        port.frame = QUrl(u"https://tutor.example.com.evil.net/"_s);
        c->mainFrameChanged();
        QVERIFY(!c->relaying());
        QCOMPARE(port.scripts.size(), before);
        // A pending answer to a start of the old page counts no more either.
        port.frame = kPage;
        c->receive(message(u"micStart"_s));
        port.frame = QUrl(u"https://evil.example.net/"_s);
        c->mainFrameChanged();
        port.frame = kPage;
        asker.answer(1, true);
        QVERIFY(!c->relaying());
    }

    void navigation_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("toBrowser");
        QTest::newRow("clicked, own host") << QUrl(u"https://tutor.example.com/other"_s) << true << true << false;
        QTest::newRow("clicked, own host, other port") << QUrl(u"https://tutor.example.com:9/x"_s) << true << true << false;
        QTest::newRow("clicked, other host") << QUrl(u"https://docs.example.org/a"_s) << true << false << true;
        QTest::newRow("clicked, no host") << QUrl(u"mailto:a@example.com"_s) << true << false << true;
        QTest::newRow("not clicked, other host") << QUrl(u"https://cdn.example.org/frame"_s) << false << true << false;
        QTest::newRow("no address") << QUrl() << false << false << false;
    }
    void navigation()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, clicked);
        QFETCH(bool, allowed);
        QFETCH(bool, toBrowser);
        FakePort port;
        auto c = coordinator(port);
        QCOMPARE(c->allowNavigation(url, clicked), allowed);
        QCOMPARE(opened, toBrowser ? QList<QUrl>{url} : QList<QUrl>{});
        // A new window of the own host stays in the view; another host goes to the browser.
        opened.clear();
        if (url.isValid() && !url.isEmpty())
            QCOMPARE(c->openInView(url), url.host() == kPage.host());
    }

    void microphoneCapture()
    {
        FakePort port;
        auto c = coordinator(port);
        QSignalSpy answered(c.get(), &MacTutorWebCoordinator::captureAnswered);
        // Another host, or the same host on another port: denied without asking.
        c->requestMicrophoneCapture(QUrl(u"https://evil.example.net"_s));
        c->requestMicrophoneCapture(QUrl(u"https://tutor.example.com:8443"_s));
        QCOMPARE(answered.size(), 2);
        QVERIFY(!answered[0][1].toBool() && !answered[1][1].toBool());
        QVERIFY(asker.pending.isEmpty());
        c->requestMicrophoneCapture(QUrl(u"https://tutor.example.com"_s));
        QCOMPARE(asker.pending.size(), 1);
        asker.answer(0, true);
        QCOMPARE(answered.size(), 3);
        QVERIFY(answered[2][1].toBool());
    }

    void teardownOrder()
    {
        const QStringList closed{u"script"_s, u"handlers"_s, u"stop"_s, u"release"_s};
        FakePort port;
        auto c = coordinator(port);
        c->receive(message(u"micStart"_s));
        asker.answer(0, true);
        port.steps.clear();
        port.scripts.clear();
        c->teardown();
        // The page is told and the microphone stops at once; the page keeps its view until its
        // goodbye has run.
        QCOMPARE(port.steps, QStringList{u"script"_s});
        QCOMPARE(port.scripts, QStringList{u"window.tovrinTutor?.leave?.();"_s});
        QCOMPARE(port.ran.size(), 1);
        QVERIFY(!c->relaying());
        QVERIFY(!microphone());
        // Nothing reaches it afterwards, and a second teardown does nothing.
        qobject_cast<TutorScriptProxy *>(c->proxy())->postMessage(message(u"micStart"_s));
        c->updateToken(u"tok-9"_s);
        c->teardown();
        c->viewClosing();
        QCOMPARE(port.scripts.size(), 1);
        QCOMPARE(asker.pending.size(), 1);
        QCOMPARE(caps.size(), 1);
        // The coordinator may go before the page answers (its page model lets it go at once).
        c.reset();
        QCOMPARE(port.steps, QStringList{u"script"_s});
        port.ran.first()();
        QCOMPARE(port.steps, closed);
        // The cap running out later, or the answer coming twice, closes nothing again.
        caps.first().second();
        port.ran.first()();
        QCOMPARE(port.steps, closed);
    }

    void leaveCappedWhenThePageNeverAnswers()
    {
        const QStringList closed{u"script"_s, u"handlers"_s, u"stop"_s, u"release"_s};
        FakePort port;
        auto c = coordinator(port);
        port.steps.clear();
        c->teardown();
        QCOMPARE(caps.size(), 1);
        QCOMPARE(caps.first().first.data(), &port);
        QCOMPARE(port.steps, QStringList{u"script"_s});
        caps.first().second();
        QCOMPARE(port.steps, closed);
        // A late answer changes nothing.
        port.ran.first()();
        QCOMPARE(port.steps, closed);

        // A view that went away on its own is not touched again.
        FakePort other;
        auto lifetime = std::make_unique<QObject>();
        auto d = std::make_unique<MacTutorWebCoordinator>(kPage, webDeps());
        d->updateToken(u"tok-1"_s);
        d->attachPort(&other, lifetime.get());
        d->teardown();
        lifetime.reset();
        caps.last().second();
        other.ran.first()();
        QCOMPARE(other.steps, QStringList{u"script"_s});

        // Never attached: nothing to tell and nothing to wait for.
        auto e = std::make_unique<MacTutorWebCoordinator>(kPage, webDeps());
        e->updateToken(u"tok-1"_s);
        e->teardown();
        QCOMPARE(caps.size(), 2);
    }

    // The page model: the first token makes the web view; later ones are handed over.
    void pageFollowsTheAccount()
    {
        MacTutorPageModel::Dependencies deps;
        deps.account = &account;
        deps.baseURL = [] { return kBase; };
        deps.web = webDeps();
        TutorStudyRequest study;
        study.targetID = u"L1"_s;
        MacTutorPageModel page(deps, std::nullopt, study);
        QVERIFY(page.loading() && !page.failed() && !page.hasToken());
        QVERIFY(!page.coordinator());
        QCOMPARE(page.identity(), u"0-"_s + study.id.toString(QUuid::WithoutBraces));

        page.start();
        QTRY_VERIFY(page.coordinator());
        QVERIFY(page.hasToken());
        QCOMPARE(page.coordinator()->url(), MacTutorPageModel::pageURL(kBase, std::nullopt, study));
        QVERIFY(page.coordinator()->documentStartScript().contains(u"\"tok-1\""_s));
        FakePort port;
        page.coordinator()->attachPort(&port, &port);

        // A sign-in with another token hands it over and keeps the web view.
        QPointer<MacTutorWebCoordinator> first = page.coordinator();
        account.signIn(u"user-2"_s, u"tok-2"_s);
        QTRY_COMPARE(port.calls(u"tovrinTutorSetToken"_s).size(), 1);
        QCOMPARE(page.coordinator(), first.data());
        // Signing out gives an empty token, which is never handed over.
        account.signOut();
        QTRY_COMPARE(account.currentCalls, 3);
        QTest::qWait(0);
        QCOMPARE(port.calls(u"tovrinTutorSetToken"_s).size(), 1);

        // The page ends: the host hears it.
        QSignalSpy ended(&page, &MacTutorPageModel::ended);
        port.frame = page.coordinator()->url();
        page.coordinator()->receive(message(u"end"_s));
        QCOMPARE(ended.size(), 1);
    }

    void loadStates()
    {
        MacTutorPageModel::Dependencies deps;
        deps.account = &account;
        deps.baseURL = [] { return kBase; };
        deps.web = webDeps();
        MacTutorPageModel page(deps, u"tutor-1"_s, std::nullopt);
        page.start();
        QTRY_VERIFY(page.coordinator());
        FakePort port;
        page.coordinator()->attachPort(&port, &port);

        page.coordinator()->loadFinished(false);
        QVERIFY(!page.loading() && page.failed());
        // "Try again": a new web view even with the same study and token; the old one torn down.
        QPointer<MacTutorWebCoordinator> old = page.coordinator();
        page.tryAgain();
        QVERIFY(page.loading() && !page.failed());
        QCOMPARE(page.reloadEpoch(), 1);
        QCOMPARE(page.identity(), u"1-"_s);
        QVERIFY(page.coordinator() != old.data());
        QVERIFY(old->isTornDown());
        QCOMPARE(port.steps.last(), u"script"_s);
        port.ran.last()();
        QCOMPARE(port.steps.last(), u"release"_s);
        // A late report of the old view changes nothing.
        QVERIFY(old);
        old->loadFinished(false);
        QVERIFY(page.loading() && !page.failed());
        page.coordinator()->loadFinished(true);
        QVERIFY(!page.loading() && !page.failed());
    }

    void loadTimesOut()
    {
        MacTutorPageModel::Dependencies deps;
        deps.account = &account;
        deps.baseURL = [] { return kBase; };
        deps.web = webDeps();
        deps.loadTimeout = std::chrono::milliseconds(1);
        MacTutorPageModel page(deps, std::nullopt, std::nullopt);
        page.start();
        QTRY_VERIFY(page.failed());
        QVERIFY(!page.loading());
    }
};

QTEST_GUILESS_MAIN(TestTutorPage)
#include "tst_tutorpage.moc"
