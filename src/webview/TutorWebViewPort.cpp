#include "TutorWebViewPort.h"

#include <QFile>
#include <QUrl>
#include <QVariant>
#include <QLoggingCategory>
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

void TutorWebViewPort::setView(QObject *view)
{
    if (m_view == view)
        return;
    m_view = view;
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
    setUp();
}

void TutorWebViewPort::setUp()
{
    if (!m_complete || m_attached || !m_view || !m_host)
        return;
    auto *host = qobject_cast<TutorWebHost *>(m_host.data());
    QObject *scripts = m_view->property("userScripts").value<QObject *>();
    if (!host || !scripts) {
        qCWarning(tutorWebLog) << "The tutor's web view has no coordinator or no user scripts.";
        return;
    }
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
