/*
 * Carries the traffic between the tutor page in a web view and the application. Messages from the
 * page enter at postMessage, pass to receive and are sorted there by type; scripts for the page
 * leave through send, apart from the goodbye in teardown, and send and receive both do nothing
 * unless onTutorOrigin holds. The expected order is updateToken, documentStartScript, attachPort
 * and, at the end, teardown; m_tornDown shuts out messages and tokens that come later.
 * m_micRequest numbers the microphone requests, so that an answer arriving after a stop, a newer
 * start or a change of origin is recognised as stale.
 */
#include "tutor/MacTutorWebCoordinator.h"

#include "backend/AccountSession.h"
#include "backend/classes/ClassesClient.h"
#include "platform/Tasks.h"
#include "recorder/TutorMicrophone.h"
#include "services/FilePicker.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(tutorLog, "tovrin.tutor")

// The page's microphone object: start() and stop() post "micStart" and "micStop".
const char16_t kMicrophoneObject[] =
    u"\nwindow.tovrinTutorMic = {\n"
    u"  version: 1,\n"
    u"  start() { webkit.messageHandlers.tovrinTutor.postMessage({ type: 'micStart' }); },\n"
    u"  stop() { webkit.messageHandlers.tovrinTutor.postMessage({ type: 'micStop' }); }\n"
    u"};";

} // namespace

TutorScriptProxy::TutorScriptProxy(MacTutorWebCoordinator *target)
    : QObject(target)
    , m_target(target)
{
}

void TutorScriptProxy::postMessage(const QVariant &body)
{
    if (m_target)
        m_target->receive(body);
}

QCoro::Task<QString> MacTutorWebCoordinator::accountToken(QPointer<AccountSession> account, bool renew)
{
    return ClassesClient::tutorPageToken(std::move(account), renew);
}

MacTutorWebCoordinator::MacTutorWebCoordinator(QUrl url, Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_deps(std::move(deps))
    , m_proxy(new TutorScriptProxy(this))
{
}

MacTutorWebCoordinator::~MacTutorWebCoordinator()
{
    teardown();
}

// Wraps the text in a one-element array, lets the JSON writer do the escaping and cuts the
// brackets off again: hi becomes ["hi"], 6 bytes, of which the middle 4 are the quoted literal.
// The empty text gives [""], 4 bytes, the shortest result that passes the size check.
QString MacTutorWebCoordinator::jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[" + literal + "]"
    if (array.size() < 4 || !array.startsWith('[') || !array.endsWith(']'))
        return u"\"\""_s;
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString MacTutorWebCoordinator::originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    // A host with a colon in it is an IPv6 address; the brackets keep its colons apart from the
    // one before the port, as in the page's own window.location.origin, which is compared with
    // this text.
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    int port = url.port();
    // The scheme's own port is treated like no port at all: 443 under https becomes -1 and is left
    // out, while 8443 stays as ":8443".
    if ((scheme == "http"_L1 && port == 80) || (scheme == "https"_L1 && port == 443))
        port = -1;
    return scheme + u"://"_s + host + (port >= 0 ? u':' + QString::number(port) : QString());
}

QStringList MacTutorWebCoordinator::fileNameFilters()
{
    static const char *const names[] = {
        "application/pdf",
        "image/png",
        "image/jpeg",
        "image/webp",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    };
    const QMimeDatabase types;
    QStringList suffixes;
    for (const char *name : names) {
        const QMimeType type = types.mimeTypeForName(QLatin1String(name));
        // A type the system's database does not know adds no suffix; when none is known the list
        // stays empty and the picker gets no filter.
        if (type.isValid())
            suffixes += type.suffixes();
    }
    suffixes.removeDuplicates();
    if (suffixes.isEmpty())
        return {};
    // The type database's patterns are lower case; "IMG_0412.JPG" must show too.
    return {FileChooser::nameFilter(u"Documents and images"_s, suffixes)};
}

void MacTutorWebCoordinator::chooseFiles(bool multiple, std::function<void(QStringList)> done)
{
    FileChooserRequest request;
    request.mode = multiple ? FileChooserRequest::Mode::OpenFiles : FileChooserRequest::Mode::OpenFile;
    request.title = u"Choose files for the tutor"_s;
    request.nameFilters = fileNameFilters();
    FilePicker::choose(request, [done = std::move(done)](QList<QUrl> urls) {
        // Picked addresses that are not local files are skipped, and the callback also runs with
        // an empty list, so the page's file input always gets its answer once the picker reports.
        QStringList paths;
        for (const QUrl &url : urls)
            if (url.isLocalFile())
                paths << url.toLocalFile();
        if (done)
            done(paths);
    });
}

void MacTutorWebCoordinator::chooseFiles(bool multiple, const QJSValue &done)
{
    // The picker answers later, when the script engine may be gone; the guarded pointer then keeps
    // the stored function from being called.
    QPointer<QJSEngine> engine = qjsEngine(this);
    chooseFiles(multiple, std::function<void(QStringList)>([engine, done](QStringList paths) mutable {
                    if (engine && done.isCallable())
                        done.call({engine->toScriptValue(paths)});
                }));
}

// The origin test is written into the script and runs in the page, because this text is made
// before there is a document to ask about. Either way the token variable is defined, if only as
// empty text.
QString MacTutorWebCoordinator::documentStartScript() const
{
    const QString origin = originOf(m_url);
    // The token only for a document of the tutor's own origin; any other gets the empty text.
    const QString value = origin.isEmpty()
        ? u"\"\""_s
        : u"(window.location.origin === "_s + jsString(origin) + u" ? "_s + jsString(m_initialToken) + u" : \"\")"_s;
    return u"window.__tovrinTutorToken = "_s + value + u';' + QString::fromUtf16(kMicrophoneObject);
}

void MacTutorWebCoordinator::attachPort(TutorWebPort *port, QObject *lifetime)
{
    if (m_tornDown)
        return;
    // The page just made was started with m_initialToken, so that is the last token it has seen;
    // updateToken compares against it and does not hand the same one over twice.
    m_port = port;
    m_portLifetime = port ? lifetime : nullptr;
    if (port)
        m_lastToken = m_initialToken;
}

bool MacTutorWebCoordinator::onTutorOrigin() const
{
    // m_port is a plain pointer and does not notice the view's end; m_portLifetime clears itself
    // then, so it has to be tested before the port is used.
    if (!m_port || !m_portLifetime)
        return false;
    const QString origin = originOf(m_url);
    return !origin.isEmpty() && originOf(m_port->mainFrameUrl()) == origin;
}

void MacTutorWebCoordinator::send(const QString &script)
{
    if (!onTutorOrigin())
        return;
    // Checked again in the page: the script runs in whatever document the main frame holds
    // when it arrives.
    m_port->runJavaScript(u"if (window.location.origin === "_s + jsString(originOf(m_url)) + u") { "_s + script
                          + u" }"_s);
}

void MacTutorWebCoordinator::sendMicrophoneState(const QString &state, const QString &detail)
{
    QString arguments = jsString(state);
    if (!detail.isEmpty())
        arguments += u", "_s + jsString(detail);
    send(u"window.tovrinTutorMicState?.("_s + arguments + u");"_s);
}

void MacTutorWebCoordinator::handOver(const QString &token)
{
    send(u"window.tovrinTutorSetToken?.("_s + jsString(token) + u");"_s);
}

void MacTutorWebCoordinator::updateToken(const QString &token)
{
    if (m_tornDown || token.isEmpty() || token == m_lastToken)
        return;
    m_lastToken = token;
    // Renewed while the web view is still on its way: the page starts with this one.
    if (!m_port)
        m_initialToken = token;
    // Without a port this does nothing, as send finds no tutor origin; the token kept above
    // reaches the page through documentStartScript instead.
    handOver(token);
}

void MacTutorWebCoordinator::receive(const QVariant &body)
{
    if (m_tornDown || !onTutorOrigin())
        return;
    if (body.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap message = body.toMap();
    const QVariant type = message.value(u"type"_s);
    if (type.typeId() != QMetaType::QString)
        return;
    const QString kind = type.toString();
    if (kind == "needsToken"_L1)
        needsToken();
    else if (kind == "micStart"_L1)
        micStart();
    else if (kind == "micStop"_L1)
        micStop();
    else if (kind == "end"_L1)
        emit ended();
    // "haptic": this computer has nothing to play it on.
}

// Hands the renewed token over even when it equals the last one, since the page asked and waits
// for it. Noting it in m_lastToken makes a following updateToken with the same token a no-op.
void MacTutorWebCoordinator::needsToken()
{
    QPointer<MacTutorWebCoordinator> self(this);
    Tasks::launch<QString>(accountToken(m_deps.account, true), this, [self](QString token) {
        if (!self || self->m_tornDown || token.isEmpty())
            return;
        self->m_lastToken = token;
        self->handOver(token);
    });
}

void MacTutorWebCoordinator::micStart()
{
    if (m_microphone) {
        sendMicrophoneState(u"started"_s);
        return;
    }
    // Each start takes a new number and each stop uses one up: a start gets 1, a stop before the
    // answer makes it 2, and the answer to 1 is then ignored. With no way to ask, the request
    // counts as denied.
    const int request = ++m_micRequest;
    if (!m_deps.askMicrophone) {
        startMicrophone(false);
        return;
    }
    QPointer<MacTutorWebCoordinator> self(this);
    m_deps.askMicrophone([self, request](bool granted) {
        // Only the answer to the latest start, with no stop since, counts.
        if (!self || self->m_tornDown || !self->m_portLifetime || self->m_micRequest != request)
            return;
        self->startMicrophone(granted);
    });
}

void MacTutorWebCoordinator::startMicrophone(bool granted)
{
    if (!granted) {
        sendMicrophoneState(u"failed"_s, u"denied"_s);
        return;
    }
    if (m_microphone) {
        sendMicrophoneState(u"started"_s);
        return;
    }
    std::unique_ptr<TutorMicrophone> microphone = m_deps.makeMicrophone ? m_deps.makeMicrophone() : nullptr;
    if (!microphone) {
        sendMicrophoneState(u"failed"_s, u"engine"_s);
        return;
    }
    TutorMicrophone *raw = microphone.get();
    QPointer<MacTutorWebCoordinator> self(this);
    // The coordinator may have dropped this microphone before a queued chunk is run, so the
    // pointer is compared again on the main thread. A chunk produced during start() is queued
    // behind this method and so follows the "started" message.
    raw->onChunk = [self, raw](const QByteArray &chunk) {
        // Encoded on the microphone's thread; sent on the main thread, in order.
        const QString base64 = QString::fromLatin1(chunk.toBase64());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, raw, base64] {
                if (!self || self->m_microphone.get() != raw)
                    return;
                self->send(u"window.tovrinTutorMicChunk?.(\""_s + base64 + u"\");"_s);
            },
            Qt::QueuedConnection);
    };
    raw->onStopped = [self, raw](const QString &reason) {
        // A microphone that was replaced or cleared reports nothing.
        if (!self || self->m_microphone.get() != raw)
            return;
        // Dropped before the page is told, so relaying() is already false when "stopped" goes out
        // and a new micStart from the page is not answered with "started" for the old microphone.
        self->dropMicrophone();
        if (self->m_portLifetime)
            self->sendMicrophoneState(u"stopped"_s, reason);
    };
    try {
        raw->start();
    } catch (...) {
        qCWarning(tutorLog).noquote() << u"Tutor microphone could not start: "_s + Tasks::messageFor(std::current_exception());
        sendMicrophoneState(u"failed"_s, u"engine"_s);
        return;
    }
    // Stored after start() has returned without throwing: a failed microphone is destroyed with
    // the local pointer, and a stop it reports during start() does not match m_microphone and is
    // ignored.
    m_microphone = std::move(microphone);
    emit relayingChanged();
    sendMicrophoneState(u"started"_s);
}

void MacTutorWebCoordinator::micStop()
{
    ++m_micRequest;
    dropMicrophone();
}

void MacTutorWebCoordinator::dropMicrophone()
{
    if (!m_microphone)
        return;
    // It may be reporting its own stop right now: it goes once that call has returned.
    TutorMicrophone *microphone = m_microphone.release();
    microphone->stop();
    microphone->deleteLater();
    emit relayingChanged();
}

bool MacTutorWebCoordinator::allowNavigation(const QUrl &url, bool userClickedLink)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    // Host names are compared here, not whole origins. A move to another host that no click caused
    // goes ahead, after which send and receive refuse because the main frame shows another origin.
    if (userClickedLink && url.host() != m_url.host()) {
        if (m_deps.openExternally)
            m_deps.openExternally(url);
        return false;
    }
    return true;
}

bool MacTutorWebCoordinator::openInView(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    if (url.host() == m_url.host())
        return true;
    if (m_deps.openExternally)
        m_deps.openExternally(url);
    return false;
}

void MacTutorWebCoordinator::mainFrameChanged()
{
    if (m_tornDown || onTutorOrigin())
        return;
    // Another origin: nothing of the microphone reaches it, and a pending start is dropped.
    ++m_micRequest;
    dropMicrophone();
}

void MacTutorWebCoordinator::requestMicrophoneCapture(const QUrl &securityOrigin)
{
    const QString origin = originOf(m_url);
    // A refusal is signalled at once, so the view is not left waiting. The origin travels with the
    // answer because the view needs it to match the answer to its request.
    if (m_tornDown || origin.isEmpty() || originOf(securityOrigin) != origin || !m_deps.askMicrophone) {
        emit captureAnswered(securityOrigin, false);
        return;
    }
    QPointer<MacTutorWebCoordinator> self(this);
    m_deps.askMicrophone([self, securityOrigin](bool granted) {
        if (self)
            emit self->captureAnswered(securityOrigin, granted);
    });
}

void MacTutorWebCoordinator::loadFinished(bool succeeded)
{
    if (!m_tornDown)
        emit loadEnded(succeeded);
}

void MacTutorWebCoordinator::teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    // The port is kept in locals while the members are cleared: from here on send does nothing, so
    // dropping the microphone below posts no script, and the goodbye has to go straight to the
    // port.
    TutorWebPort *port = m_portLifetime ? m_port : nullptr;
    QPointer<QObject> lifetime = m_portLifetime;
    m_port = nullptr;
    m_portLifetime.clear();
    m_proxy->detach();

    std::function<void()> close;
    if (port) {
        // The rest of the goodbye belongs to the view, not to this coordinator: it happens once,
        // after the page's call has run or after the cap, whichever comes first.
        auto done = std::make_shared<bool>(false);
        // Captures no coordinator, so it can run after this object is deleted. Both the script's
        // callback and the cap call it; the shared flag lets the first one through. release()
        // comes last because the page may close as soon as it is called.
        close = [port, lifetime, done] {
            if (*done || !lifetime)
                return;
            *done = true;
            port->removeMessageHandlers();
            port->stopLoading();
            port->release();
        };
        port->runJavaScript(u"window.tovrinTutor?.leave?.();"_s, close);
    }
    ++m_micRequest;
    dropMicrophone();
    if (!port)
        return;
    if (m_deps.leaveCap)
        m_deps.leaveCap(lifetime, close);
    else
        QTimer::singleShot(kLeaveCap, lifetime.data(), close);
}

void MacTutorWebCoordinator::stopLoading()
{
    if (m_port && m_portLifetime)
        m_port->stopLoading();
}
