// The tutor page: a stand-in for the hosted tutor that uses the application's bridge (its
// token, asking for a renewed one, the microphone with a level meter, ending) and reports what
// it received to /__control/tutor-report, where a test reads it back (GET) or clears it (DELETE).
//
// "?frame=<address>" puts another page in an iframe, so a test can show that a sub-frame gets
// nothing of the bridge.
#include "LocalBackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace {

const char kPage[] = R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tutor</title>
<style>
  :root { color-scheme: light dark; font: 14px system-ui, sans-serif; }
  body { margin: 0; padding: 24px; background: transparent; }
  .card { max-width: 560px; margin: 0 auto; padding: 20px; border-radius: 14px;
          background: rgba(127, 127, 127, 0.10); }
  h2 { margin: 0 0 6px; font-size: 18px; }
  p { margin: 6px 0; }
  .row { display: flex; gap: 8px; margin-top: 14px; flex-wrap: wrap; }
  button { font: inherit; padding: 6px 14px; border-radius: 999px; border: none;
           background: rgba(127, 127, 127, 0.22); cursor: pointer; }
  meter { width: 100%; height: 10px; margin-top: 12px; }
  iframe { width: 100%; height: 140px; border: 1px dashed rgba(127, 127, 127, 0.5); margin-top: 14px; }
</style>
</head>
<body>
<div class="card">
  <h2>Tutor</h2>
  <p id="study"></p>
  <p id="who">No token yet.</p>
  <p id="mic">Microphone off.</p>
  <meter id="level" min="0" max="1" value="0"></meter>
  <div class="row">
    <button id="ask" type="button">Ask for a token</button>
    <button id="start" type="button">Start microphone</button>
    <button id="stop" type="button">Stop microphone</button>
    <button id="end" type="button">End</button>
  </div>
</div>
<script>
(function () {
  'use strict';
  var isFrame = window !== window.top;
  var query = new URLSearchParams(location.search);
  var chunks = { count: 0, bytes: 0, badSize: 0, peak: 0 };

  function report(event, detail) {
    var body = Object.assign({ event: event, origin: location.origin, frame: isFrame ? 'sub' : 'main' }, detail || {});
    return fetch('/__control/tutor-report', {
      method: 'POST', keepalive: true, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body)
    }).catch(function () {});
  }
  // Who a token belongs to, without the token leaving the page.
  function whoseToken(token) {
    if (!token) return Promise.resolve('');
    return fetch('/__control/whoami', { headers: { Authorization: 'Bearer ' + token } })
      .then(function (r) { return r.ok ? r.json() : {}; })
      .then(function (me) { return me.email || ''; })
      .catch(function () { return ''; });
  }
  function post(message) {
    var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovrinTutor;
    if (handler) handler.postMessage(message);
    return !!handler;
  }

  var study = [];
  query.forEach(function (value, key) { if (key !== 'frame') study.push(key + ': ' + value); });
  document.getElementById('study').textContent = study.length ? study.join(' · ') : 'Ask me anything.';

  window.tovrinTutorSetToken = function (token) {
    whoseToken(token).then(function (email) {
      document.getElementById('who').textContent = email ? 'Signed in as ' + email + '.' : 'The token was not accepted.';
      report('token', { who: email, length: String(token || '').length });
    });
  };
  window.tovrinTutorMicState = function (state, detail) {
    document.getElementById('mic').textContent = 'Microphone ' + state + (detail ? ' (' + detail + ')' : '') + '.';
    report('micState', { state: state, detail: detail || '', chunks: chunks.count, bytes: chunks.bytes, badSize: chunks.badSize });
  };
  window.tovrinTutorMicChunk = function (base64) {
    var raw = atob(base64);
    chunks.count += 1;
    chunks.bytes += raw.length;
    if (raw.length !== 1600) chunks.badSize += 1;
    var sum = 0;
    for (var i = 0; i + 1 < raw.length; i += 2) {
      var v = raw.charCodeAt(i) | (raw.charCodeAt(i + 1) << 8);
      if (v >= 32768) v -= 65536;
      sum += (v / 32768) * (v / 32768);
    }
    var level = Math.sqrt(sum / Math.max(1, raw.length / 2));
    chunks.peak = Math.max(chunks.peak, level);
    document.getElementById('level').value = Math.min(1, level * 4);
    if (chunks.count % 10 === 0)
      report('chunks', { chunks: chunks.count, bytes: chunks.bytes, badSize: chunks.badSize, peak: chunks.peak });
  };
  window.tovrinTutor = { leave: function () { report('leave', {}); } };

  document.getElementById('ask').onclick = function () { post({ type: 'needsToken' }); };
  document.getElementById('start').onclick = function () { window.tovrinTutorMic ? window.tovrinTutorMic.start() : post({ type: 'micStart' }); };
  document.getElementById('stop').onclick = function () { window.tovrinTutorMic ? window.tovrinTutorMic.stop() : post({ type: 'micStop' }); };
  document.getElementById('end').onclick = function () { post({ type: 'end' }); };

  var injected = typeof window.__tovrinTutorToken === 'string' ? window.__tovrinTutorToken : null;
  whoseToken(injected).then(function (email) {
    if (email) document.getElementById('who').textContent = 'Signed in as ' + email + '.';
    report('loaded', {
      injected: injected === null ? 'none' : (injected ? 'token' : 'empty'),
      who: email,
      shim: !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovrinTutor),
      mic: !!window.tovrinTutorMic,
      transport: typeof qt !== 'undefined' && !!qt.webChannelTransport,
      study: location.search
    });
    if (isFrame) {
      // A sub-frame tries every way in; none may reach the application.
      post({ type: 'needsToken' });
      post({ type: 'micStart' });
      if (typeof qt !== 'undefined' && qt.webChannelTransport)
        qt.webChannelTransport.send(JSON.stringify({ type: 6, object: 'tovrinTutor', method: 'postMessage', args: [{ type: 'needsToken' }], id: 99 }));
      report('frameTried', {});
    }
  });

  var frame = query.get('frame');
  if (frame && /^https?:\/\//.test(frame)) {
    var iframe = document.createElement('iframe');
    iframe.src = frame;
    document.querySelector('.card').appendChild(iframe);
  }
})();
</script>
</body>
</html>
)HTML";

} // namespace

static RouteRegistration reg("tutor", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/tutor-embed.html"), [](Request &) {
        return Reply::bytes(QByteArray(kPage), QByteArrayLiteral("text/html; charset=utf-8"));
    });

    // What the tutor page reported, in order.
    auto reports = std::make_shared<QJsonArray>();
    b.route("POST", QStringLiteral("/__control/tutor-report"), [reports](Request &req) {
        if (reports->size() < 10000)
            reports->append(req.json());
        return Reply::noContent();
    });
    b.route("GET", QStringLiteral("/__control/tutor-report"), [reports](Request &) {
        return Reply::json(QJsonObject{{QStringLiteral("reports"), *reports}});
    });
    b.route("DELETE", QStringLiteral("/__control/tutor-report"), [reports](Request &) {
        *reports = QJsonArray();
        return Reply::noContent();
    });
});
