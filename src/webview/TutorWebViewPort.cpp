#include "TutorWebViewPort.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(tutorWebLog, "tovrin.tutor.web")

// Messages posted before the channel is open wait for it; each body is copied as plain data.
const char kShim[] = R"JS(
(function () {
  var pending = [];
  var target = null;
  function open() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport)
      return false;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.tovrinTutor;
      pending.splice(0).forEach(function (body) { target.postMessage(body); });
    });
    return true;
  }
  if (!open())
    document.addEventListener('DOMContentLoaded', open, { once: true });
  var handler = Object.freeze({
    postMessage: function (body) {
      var copy;
      try { copy = JSON.parse(JSON.stringify(body)); } catch (e) { return; }
      if (target) target.postMessage(copy); else pending.push(copy);
    }
  });
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.tovrinTutor = handler;
})();
)JS";

} // namespace

TutorWebProfile::TutorWebProfile(QObject *parent)
    : QObject(parent)
{
}

TutorWebProfile::~TutorWebProfile()
{
    // Pages still held close before the profile they run in.
    QList<QPointer<QObject>> held;
    for (QObject *child : children())
        if (child != m_profile)
            held << child;
    for (const QPointer<QObject> &page : held)
        delete page.data();
    delete m_profile;
}

void TutorWebProfile::keep(QObject *page)
{
    page->setParent(this);
}

QQuickWebEngineProfile *TutorWebProfile::profile()
{
    if (!m_profile) {
        // Its own profile, in memory only: nothing of the page is kept on disk, and no other
        // web page of the application shares its cookies.
        m_profile = new QQuickWebEngineProfile(this);
        m_profile->setOffTheRecord(true);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    }
    return m_profile;
}

TutorScriptResult::TutorScriptResult(TutorWebViewPort *port, int id)
    : QObject(port)
    , m_port(port)
    , m_id(id)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void TutorScriptResult::ran()
{
    deleteLater();
    m_port->scriptRan(m_id);
}

TutorWebViewPort::TutorWebViewPort(QObject *parent)
    : QObject(parent)
{
}

TutorWebViewPort::~TutorWebViewPort()
{
    if (m_attached && m_host) {
        if (auto *host = qobject_cast<TutorWebHost *>(m_host.data()))
            host->attachPort(nullptr, nullptr);
    }
}

QString TutorWebViewPort::shimScript()
{
    QFile channel(u":/qtwebchannel/qwebchannel.js"_s);
    QString text;
    if (channel.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(channel.readAll());
    else
        qCWarning(tutorWebLog) << "The web channel script is missing.";
    return text + QString::fromUtf8(kShim);
}

void TutorWebViewPort::setPage(const QUrl &page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit changed();
    setUp();
}

void TutorWebViewPort::setHost(QObject *host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit changed();
    setUp();
}

void TutorWebViewPort::componentComplete()
{
    m_complete = true;
    m_engine = qjsEngine(this);
    // The item that holds this port and the view: as it goes, the page is told first.
    m_owner = parent();
    if (m_owner)
        connect(m_owner, &QObject::destroyed, this, &TutorWebViewPort::ownerGoing, Qt::DirectConnection);
    // Made once the item that holds this port is complete, not in the middle of its creation, so
    // the view belongs to nothing of that item's.
    QMetaObject::invokeMethod(this, &TutorWebViewPort::setUp, Qt::QueuedConnection);
}

void TutorWebViewPort::ownerGoing()
{
    // Runs in the owner's destructor, before its children go: the host says goodbye to the page,
    // which may need the page open a while longer.
    holdContext();
    if (auto *host = qobject_cast<TutorWebHost *>(m_host.data()))
        host->viewClosing();
    if (m_pending.isEmpty() || m_released || !m_view)
        return;
    m_keeping = true;
    // Out of the owner's hands and out of sight; this port is not the script engine's to collect.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    if (auto *item = qobject_cast<QQuickItem *>(m_view.data())) {
        item->setVisible(false);
        item->setParentItem(nullptr);
    }
    auto *profile = m_view->property("profile").value<QQuickWebEngineProfile *>();
    if (auto *holder = profile ? qobject_cast<TutorWebProfile *>(profile->parent()) : nullptr)
        holder->keep(this);
    else
        setParent(nullptr);
}

void TutorWebViewPort::holdContext()
{
    // The view hands a script's result over through the QML engine it finds through its own
    // context, which the destruction of the item that showed it clears (although the view was
    // made under a context of its own): that context stands in.
    if (m_view && m_context && !qmlEngine(m_view.data()))
        QQmlEngine::setContextForObject(m_view.data(), m_context.data());
}

void TutorWebViewPort::setUp()
{
    if (!m_complete || m_attached || m_view || m_page.isEmpty() || !m_host)
        return;
    auto *host = qobject_cast<TutorWebHost *>(m_host.data());
    auto *engine = qmlEngine(this);
    if (!host || !engine) {
        qCWarning(tutorWebLog) << "The tutor's web view has no coordinator or no engine.";
        return;
    }
    // Its own context, under the engine's: the view outlives the item that showed it while the
    // page says goodbye.
    QQmlComponent page(engine, m_page);
    auto *context = new QQmlContext(engine->rootContext());
    QObject *view = page.createWithInitialProperties({{u"coordinator"_s, QVariant::fromValue(m_host.data())}},
                                                     context);
    auto *item = qobject_cast<QQuickItem *>(view);
    QObject *scripts = item ? item->property("userScripts").value<QObject *>() : nullptr;
    if (!scripts) {
        qCWarning(tutorWebLog) << "The tutor's web view could not be made:" << page.errorString();
        delete view;
        delete context;
        return;
    }
    context->setParent(view);
    m_context = context;
    QJSEngine::setObjectOwnership(view, QJSEngine::CppOwnership);
    view->setParent(this);
    item->setParentItem(qobject_cast<QQuickItem *>(parent()));
    m_view = view;
    emit changed();

    QWebEngineScript script;
    script.setName(u"tovrinTutor"_s);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(shimScript() + u'\n' + host->documentStartScript());
    if (!QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script))) {
        qCWarning(tutorWebLog) << "The tutor's script could not be added.";
        return;
    }
    m_attached = true;
    host->attachPort(this, this);
    // The page is requested only once its script is in place.
    m_view->setProperty("url", m_host->property("url"));
}

QUrl TutorWebViewPort::mainFrameUrl() const
{
    return m_view ? m_view->property("url").toUrl() : QUrl();
}

void TutorWebViewPort::runJavaScript(const QString &script)
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script));
}

void TutorWebViewPort::runJavaScript(const QString &script, std::function<void()> ran)
{
    // Without a view or an engine the script cannot run, and `ran` never comes.
    if (!m_view || !m_engine || m_released)
        return;
    holdContext();
    const int id = ++m_lastScript;
    auto *result = new TutorScriptResult(this, id);
    const QJSValue wrap = m_engine->evaluate(u"(function (result) { return function () { result.ran(); }; })"_s);
    const QJSValue callback = wrap.isCallable() ? wrap.call({m_engine->newQObject(result)}) : QJSValue();
    if (!callback.isCallable()) {
        qCWarning(tutorWebLog) << "A script for the tutor page could not be given its callback.";
        delete result;
        return;
    }
    m_pending.insert(id, std::move(ran));
    QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
}

void TutorWebViewPort::scriptRan(int id)
{
    const std::function<void()> ran = m_pending.take(id);
    if (ran)
        ran();
    // A page held only for its scripts closes once they have all run.
    if (m_keeping && m_pending.isEmpty())
        release();
}

void TutorWebViewPort::release()
{
    m_pending.clear();
    if (m_keeping && !m_released)
        deleteLater();
    m_released = true;
}

void TutorWebViewPort::removeMessageHandlers()
{
    // The channel's object stops forwarding when its coordinator lets go; this port stops
    // answering for the coordinator too.
    m_host.clear();
}

void TutorWebViewPort::stopLoading()
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "stop");
}
