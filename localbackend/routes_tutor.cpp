// The tutor page: a stand-in for the hosted tutor as its users see it, in the application's type
// and colours. It takes a question typed (with files, through the page's file input) or said
// (the microphone relayed by the application's bridge, transcribed by "/api/transcribe") and
// answers with stand-in text; it asks the bridge for a renewed token when its own is refused,
// and "End session" ends it. It reports what it received from the bridge to
// /__control/tutor-report, where a test reads it back (GET) or clears it (DELETE).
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
  :root {
    color-scheme: light dark;
    --text: rgba(0, 0, 0, 0.85);
    --secondary: rgba(0, 0, 0, 0.5);
    --card: rgb(239, 240, 232);
    --chip: rgb(230, 231, 222);
    --line: rgb(226, 227, 218);
    --primary: rgba(0, 0, 0, 0.85);
    --on-primary: rgb(236, 236, 236);
    --lime: rgb(205, 214, 91);
    --lime-dark: rgb(97, 117, 13);
    --red: rgb(255, 59, 48);
  }
  @media (prefers-color-scheme: dark) {
    :root {
      --text: rgba(255, 255, 255, 0.85);
      --secondary: rgba(255, 255, 255, 0.55);
      --card: rgb(30, 30, 30);
      --chip: rgba(255, 255, 255, 0.1);
      --line: rgba(255, 255, 255, 0.09);
      --primary: rgba(255, 255, 255, 0.85);
      --on-primary: rgb(50, 50, 50);
      --lime: rgb(66, 77, 26);
      --lime-dark: rgb(186, 204, 102);
      --red: rgb(255, 69, 58);
    }
  }
  * { box-sizing: border-box; }
  html, body { height: 100%; margin: 0; background: transparent; }
  body {
    display: flex; flex-direction: column;
    font: 15px/1.45 system-ui, -apple-system, "Segoe UI", "Noto Sans", "DejaVu Sans", sans-serif;
    color: var(--text); -webkit-font-smoothing: antialiased;
  }
  header { display: flex; align-items: center; gap: 12px; padding: 4px 0 12px; border-bottom: 1px solid var(--line); }
  header .context { flex: 1; min-width: 0; }
  #study { margin: 0; font-size: 15px; font-weight: 600; }
  #who { margin: 2px 0 0; font-size: 12.5px; color: var(--secondary); }
  button { font: inherit; border: none; cursor: pointer; color: var(--text); background: var(--chip); }
  button:focus-visible, textarea:focus-visible { outline: 2px solid var(--lime-dark); outline-offset: 2px; }
  .pill { height: 28px; padding: 0 12px; border-radius: 14px; font-size: 12.5px; font-weight: 600; }
  .link { background: none; padding: 0; color: var(--lime-dark); font-weight: 600; }
  #conversation { flex: 1; overflow-y: auto; padding: 18px 0; display: flex; flex-direction: column; gap: 12px; }
  .message { max-width: 78%; padding: 10px 14px; border-radius: 16px; white-space: pre-wrap; word-wrap: break-word; }
  .message.tutor { align-self: flex-start; background: var(--card); }
  .message.me { align-self: flex-end; background: var(--chip); }
  .message .files { display: block; margin-top: 4px; font-size: 12.5px; color: var(--secondary); }
  .message.thinking { color: var(--secondary); }
  .empty { margin: auto; max-width: 560px; text-align: center; color: var(--secondary); }
  .empty h2 { margin: 0 0 6px; font-size: 17px; font-weight: 600; color: var(--text); }
  .suggestions { display: flex; flex-wrap: wrap; gap: 8px; justify-content: center; margin-top: 14px; }
  #status { min-height: 18px; margin: 0 0 6px; font-size: 12.5px; color: var(--secondary); }
  #status.error { color: var(--red); }
  .composer { display: flex; align-items: flex-end; gap: 8px; padding: 8px; border-radius: 20px; background: var(--card); }
  #question {
    flex: 1; min-height: 36px; max-height: 140px; padding: 8px 6px; resize: none; border: none; outline: none;
    background: transparent; color: var(--text); font: inherit;
  }
  #question::placeholder { color: var(--secondary); }
  .round { width: 36px; height: 36px; border-radius: 18px; display: inline-flex; align-items: center; justify-content: center; flex: none; }
  .round svg { width: 18px; height: 18px; fill: currentColor; }
  #send { background: var(--primary); color: var(--on-primary); }
  #send:disabled { opacity: 0.35; cursor: default; }
  #stop { background: var(--lime); color: var(--text); }
  .listening #start { display: none; }
  body:not(.listening) #stop { display: none; }
  #level { flex: none; width: 0; height: 6px; margin-bottom: 15px; border-radius: 3px; background: var(--chip); overflow: hidden; transition: width 0.15s; }
  .listening #level { width: 72px; }
  #levelBar { height: 100%; width: 0; background: var(--lime-dark); }
  #files { display: none; }
  iframe { width: 100%; height: 140px; border: 1px dashed var(--line); border-radius: 12px; margin-top: 12px; }
</style>
</head>
<body>
<header>
  <div class="context">
    <p id="study">Ask me anything</p>
    <p id="who">Connecting…</p>
  </div>
  <button id="ask" class="link" type="button" hidden>Reconnect</button>
  <button id="end" class="pill" type="button">End session</button>
</header>
<main id="conversation" aria-live="polite">
  <div class="empty" id="empty">
    <h2>What would you like to understand?</h2>
    <div id="intro">Type a question or hold a conversation by voice. I explain step by step and check what you remember.</div>
    <div class="suggestions" id="suggestions"></div>
  </div>
</main>
<footer>
  <p id="status" role="status"></p>
  <form class="composer" id="composer">
    <input id="files" type="file" multiple accept=".pdf,.png,.jpg,.jpeg,.webp,.docx,.pptx,application/pdf,image/png,image/jpeg,image/webp">
    <button id="attach" class="round" type="button" title="Add a file" aria-label="Add a file">
      <svg viewBox="0 0 24 24"><path d="M16.5 6.5v10a4.5 4.5 0 0 1-9 0V5a3 3 0 0 1 6 0v10.5a1.5 1.5 0 0 1-3 0V6.5H9v9a3 3 0 0 0 6 0V5a4.5 4.5 0 0 0-9 0v11.5a6 6 0 0 0 12 0v-10z"/></svg>
    </button>
    <textarea id="question" rows="1" placeholder="Ask the tutor a question…" aria-label="Your question"></textarea>
    <div id="level" aria-hidden="true"><div id="levelBar"></div></div>
    <button id="start" class="round" type="button" title="Ask by voice" aria-label="Ask by voice">
      <svg viewBox="0 0 24 24"><path d="M12 15a3.5 3.5 0 0 0 3.5-3.5v-6a3.5 3.5 0 0 0-7 0v6A3.5 3.5 0 0 0 12 15zm6-3.5h-1.7a4.3 4.3 0 0 1-8.6 0H6a6 6 0 0 0 5.1 5.9V21h1.8v-3.6a6 6 0 0 0 5.1-5.9z"/></svg>
    </button>
    <button id="stop" class="round" type="button" title="Stop listening" aria-label="Stop listening">
      <svg viewBox="0 0 24 24"><rect x="7" y="7" width="10" height="10" rx="2"/></svg>
    </button>
    <button id="send" class="round" type="submit" title="Send" aria-label="Send" disabled>
      <svg viewBox="0 0 24 24"><path d="M12 4l7 7-1.4 1.4L13 7.8V20h-2V7.8l-4.6 4.6L5 11z"/></svg>
    </button>
  </form>
</footer>
<script>
(function () {
  'use strict';
  var isFrame = window !== window.top;
  var query = new URLSearchParams(location.search);
  var chunks = { count: 0, bytes: 0, badSize: 0, peak: 0 };
  var token = typeof window.__tovrinTutorToken === 'string' ? window.__tovrinTutorToken : '';
  var listening = false;
  var heard = [];
  var attached = [];
  // Who waits for the next token the application hands over.
  var tokenWaiters = [];
  var $ = function (id) { return document.getElementById(id); };

  // What the page received goes to the server's report, where tests read it.
  function report(event, detail) {
    var body = Object.assign({ event: event, origin: location.origin, frame: isFrame ? 'sub' : 'main' }, detail || {});
    return fetch('/__control/tutor-report', {
      method: 'POST', keepalive: true, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body)
    }).catch(function () {});
  }
  // Who a token belongs to, without the token leaving the page.
  function whoseToken(value) {
    if (!value) return Promise.resolve('');
    return fetch('/__control/whoami', { headers: { Authorization: 'Bearer ' + value } })
      .then(function (r) { return r.ok ? r.json() : {}; })
      .then(function (me) { return me.email || ''; })
      .catch(function () { return ''; });
  }
  // The application's bridge: messages "needsToken", "micStart", "micStop", "haptic", "end".
  function post(message) {
    var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovrinTutor;
    if (handler) handler.postMessage(message);
    return !!handler;
  }
  function showWho(email) {
    $('who').textContent = email ? 'Signed in as ' + email : 'The tutor could not confirm your sign-in.';
    $('ask').hidden = !!email;
  }
  function setStatus(text, isError) {
    $('status').textContent = text;
    $('status').classList.toggle('error', !!isError);
  }

  // What is studied, from the address the application opened.
  var title = query.get('title') || '';
  var mode = query.get('mode') || '';
  var study = query.get('study') || '';
  var start = query.get('start') || '';
  var heading = 'Ask me anything';
  var suggestions = ['Explain this like I am new to it', 'Quiz me on the key ideas', 'What should I review first?'];
  if (query.has('session')) {
    heading = 'Your tutor session';
    $('intro').textContent = 'Pick up where you left off: ask a question or say it out loud.';
  } else if (study) {
    var what = title ? '\u201c' + title + '\u201d' : (study === 'class' ? 'this class' : 'this lecture');
    heading = (mode === 'cram' ? 'Cramming ' : 'Learning ') + what;
    if (/^hint:/.test(start)) {
      var n = start.split(':').pop();
      $('intro').textContent = 'We start with exam hint ' + n + '. Tell me what you already know about it.';
      suggestions = ['Walk me through exam hint ' + n, 'Give me a practice question', 'What would a full answer include?'];
    } else if (/^stressed:/.test(start)) {
      $('intro').textContent = 'We start with a topic your professor stressed. Ask about it or let me quiz you.';
      suggestions = ['Why does this topic matter?', 'Quiz me on it', 'Give me an example'];
    } else if (mode === 'cram') {
      $('intro').textContent = 'Short questions on everything that is likely to come up, one at a time.';
      suggestions = ['Quiz me one question at a time', 'Summarise the exam topics', 'What do I keep getting wrong?'];
    }
  }
  $('study').textContent = heading;
  suggestions.forEach(function (text) {
    var chip = document.createElement('button');
    chip.type = 'button';
    chip.className = 'pill';
    chip.textContent = text;
    chip.onclick = function () { ask(text); };
    $('suggestions').appendChild(chip);
  });

  function add(kind, text, files) {
    var empty = $('empty');
    if (empty) empty.remove();
    var bubble = document.createElement('div');
    bubble.className = 'message ' + kind;
    bubble.textContent = text;
    if (files && files.length) {
      var names = document.createElement('span');
      names.className = 'files';
      names.textContent = files.join(', ');
      bubble.appendChild(names);
    }
    $('conversation').appendChild(bubble);
    bubble.scrollIntoView({ block: 'end' });
    return bubble;
  }
  // Stand-in answers: the hosted tutor's model is not part of this server.
  function answerFor(question, files) {
    var topic = title || 'this topic';
    var q = question.toLowerCase();
    var lead = files.length ? 'I read ' + files.join(', ') + '. ' : '';
    if (/quiz|question|test me/.test(q))
      return lead + 'Here is one to start: in your own words, what is the main idea of ' + topic + '? Answer, and I will tell you what you got right and what to add.';
    if (/review|first|exam/.test(q))
      return lead + 'Start with the points your professor repeated, then the worked examples. After that, try two practice questions without your notes and check them against the study notes.';
    if (/example/.test(q))
      return lead + 'Take one everyday case and follow it step by step; then change one thing and predict what happens. Tell me your prediction and we check it together.';
    return lead + 'Good question. Let us break it into two steps: first what the key terms mean, then how they fit together in ' + topic + '. Which of the two feels less clear to you?';
  }
  function ask(question, files) {
    question = (question || '').trim();
    files = files || [];
    if (!question) return;
    add('me', question, files);
    var thinking = add('tutor thinking', 'Thinking\u2026');
    post({ type: 'haptic', kind: 'level' });
    setTimeout(function () {
      thinking.classList.remove('thinking');
      thinking.textContent = answerFor(question, files);
    }, 600);
  }

  // The composer.
  function refreshSend() { $('send').disabled = !$('question').value.trim() && !attached.length; }
  $('question').addEventListener('input', function () {
    this.style.height = 'auto';
    this.style.height = Math.min(140, this.scrollHeight) + 'px';
    refreshSend();
  });
  $('question').addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && !e.shiftKey) { e.preventDefault(); $('composer').requestSubmit(); }
  });
  $('composer').addEventListener('submit', function (e) {
    e.preventDefault();
    var text = $('question').value.trim() || (attached.length ? 'What is in this file?' : '');
    ask(text, attached.slice());
    attached = [];
    $('question').value = '';
    $('question').style.height = 'auto';
    refreshSend();
  });
  $('attach').onclick = function () { $('files').click(); };
  $('files').onchange = function () {
    attached = Array.prototype.map.call(this.files, function (f) { return f.name; });
    setStatus(attached.length ? 'Added ' + attached.join(', ') : '');
    this.value = '';
    refreshSend();
  };

  // The voice question: the application relays the microphone as 16 kHz PCM chunks.
  function setListening(on) {
    listening = on;
    document.body.classList.toggle('listening', on);
    if (!on) $('levelBar').style.width = '0';
  }
  function pcmBody() {
    var total = heard.reduce(function (n, part) { return n + part.length; }, 0);
    var out = new Uint8Array(total);
    var at = 0;
    heard.forEach(function (part) { out.set(part, at); at += part.length; });
    return out;
  }
  // The question said out loud, transcribed by the backend; a refused token is renewed once.
  function transcribe(audio, renewed) {
    return fetch('/api/transcribe', {
      method: 'POST', body: audio,
      headers: { 'Content-Type': 'audio/L16; rate=16000; channels=1', Authorization: 'Bearer ' + token }
    }).then(function (r) {
      if (r.status === 401 && !renewed) {
        var renewedToken = new Promise(function (resolve) { tokenWaiters.push(resolve); });
        post({ type: 'needsToken' });
        return renewedToken.then(function () { return transcribe(audio, true); });
      }
      return r.ok ? r.json().then(function (j) { return j.text || j.transcript || ''; }) : '';
    }).catch(function () { return ''; });
  }
  function finishVoiceQuestion() {
    var audio = pcmBody();
    heard = [];
    if (!audio.length) { setStatus('Nothing was heard.'); return; }
    var seconds = (audio.length / 32000).toFixed(1);
    setStatus('Transcribing ' + seconds + ' s\u2026');
    transcribe(audio, false).then(function (text) {
      setStatus('');
      ask(text || 'Voice question (' + seconds + ' s)');
    });
  }
  $('start').onclick = function () {
    heard = [];
    setStatus('Asking for the microphone\u2026');
    if (window.tovrinTutorMic) window.tovrinTutorMic.start(); else post({ type: 'micStart' });
  };
  $('stop').onclick = function () {
    if (window.tovrinTutorMic) window.tovrinTutorMic.stop(); else post({ type: 'micStop' });
    var was = listening;
    setListening(false);
    if (was) finishVoiceQuestion(); else setStatus('');
  };
  $('ask').onclick = function () { setStatus('Reconnecting\u2026'); post({ type: 'needsToken' }); };
  $('end').onclick = function () { post({ type: 'haptic', kind: 'close' }); post({ type: 'end' }); };

  window.tovrinTutorSetToken = function (value) {
    token = String(value || '');
    tokenWaiters.splice(0).forEach(function (resolve) { resolve(); });
    whoseToken(token).then(function (email) {
      showWho(email);
      if ($('status').textContent === 'Reconnecting\u2026') setStatus('');
      report('token', { who: email, length: token.length });
    });
  };
  window.tovrinTutorMicState = function (state, detail) {
    if (state === 'started') {
      setListening(true);
      setStatus('Listening\u2026 press stop when you are done.');
    } else {
      var wasListening = listening;
      setListening(false);
      if (state === 'failed')
        setStatus(detail === 'denied' ? 'Tovrin may not use the microphone. Allow it in your system settings.'
                                      : 'The microphone could not start.', true);
      else if (wasListening && heard.length)
        finishVoiceQuestion();
      else
        setStatus(detail === 'device-changed' ? 'The microphone changed. Press the microphone to go on.' : '');
    }
    report('micState', { state: state, detail: detail || '', chunks: chunks.count, bytes: chunks.bytes, badSize: chunks.badSize });
  };
  window.tovrinTutorMicChunk = function (base64) {
    var raw = atob(base64);
    var bytes = new Uint8Array(raw.length);
    chunks.count += 1;
    chunks.bytes += raw.length;
    if (raw.length !== 1600) chunks.badSize += 1;
    var sum = 0;
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    for (var j = 0; j + 1 < raw.length; j += 2) {
      var v = bytes[j] | (bytes[j + 1] << 8);
      if (v >= 32768) v -= 65536;
      sum += (v / 32768) * (v / 32768);
    }
    if (listening) heard.push(bytes);
    var level = Math.sqrt(sum / Math.max(1, raw.length / 2));
    chunks.peak = Math.max(chunks.peak, level);
    $('levelBar').style.width = Math.round(Math.min(1, level * 4) * 100) + '%';
    if (chunks.count % 10 === 0)
      report('chunks', { chunks: chunks.count, bytes: chunks.bytes, badSize: chunks.badSize, peak: chunks.peak });
  };
  window.tovrinTutor = { leave: function () { report('leave', {}); } };

  var injected = typeof window.__tovrinTutorToken === 'string' ? window.__tovrinTutorToken : null;
  whoseToken(injected).then(function (email) {
    showWho(email);
    if (!email && injected) post({ type: 'needsToken' });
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
    $('conversation').appendChild(iframe);
  }
})();
</script>
</body>
</html>
)HTML";

} // namespace

// Serves the page and keeps its reports in memory for tests. The page posts an event once its
// token is looked up, on each token handed over, on microphone state changes, on every tenth audio
// chunk and when leave() is called; GET and DELETE then read or clear the same list.
static RouteRegistration reg("tutor", [](LocalBackend &b) {
    // The handler ignores the query, since the page's script reads it from its own address.
    // "?study=lecture&mode=cram&title=Cells" gives the heading Cramming “Cells”. A "session"
    // parameter wins over "study", and with neither the heading stays "Ask me anything". In
    // "start", the text after the last colon is the hint number, so "hint:x:3" opens with exam
    // hint 3. Titles and questions are set through textContent, so markup in them is shown as
    // plain text.
    b.route("GET", QStringLiteral("/tutor-embed.html"), [](Request &) {
        // The charset has to be stated because the page holds characters outside ASCII, such as
        // "…", as UTF-8. The script calls /api/transcribe, /__control/whoami and the report route
        // by root-relative addresses, so the page depends on being served from the same origin as
        // those routes. For a voice question it joins the chunks heard while listening and posts
        // them with the bearer token; on a 401 it asks the bridge for a new token, waits for it
        // and tries once more. If no text comes back, it asks "Voice question (2.0 s)" instead,
        // 64000 bytes at 32000 bytes a second.
        return Reply::bytes(QByteArray(kPage), QByteArrayLiteral("text/html; charset=utf-8"));
    });

    // What the tutor page reported, in order.
    auto reports = std::make_shared<QJsonArray>();
    // Stores the JSON body as the page sent it. A "token" event holds the owner's email and the
    // token's length, never the token itself. "frame" is "sub" for a page inside an iframe, which
    // lets a test tell its events from those of the main page. In "chunks" events, "badSize"
    // counts chunks that are not 1600 bytes, which is 800 samples of 16 bits or 50 ms at 16 kHz;
    // one such event thus stands for half a second of sound, and "peak" is the highest RMS level
    // so far, between 0 and 1.
    b.route("POST", QStringLiteral("/__control/tutor-report"), [reports](Request &req) {
        // Keeps the list from growing without end: the 10000th report is stored, and later ones
        // are dropped until a DELETE makes room.
        if (reports->size() < 10000)
            reports->append(req.json());
        // A dropped report gets the same 204 as a stored one. The page doesn't look at the reply
        // and swallows network errors, so reporting can't disturb the session it describes.
        return Reply::noContent();
    });
    // Reading doesn't clear the list, so a test can poll until the event it waits for turns up.
    // Many events follow an asynchronous lookup, "loaded" and "token" for instance come after the
    // whoami reply, so they may not be there right after the action that caused them.
    b.route("GET", QStringLiteral("/__control/tutor-report"), [reports](Request &) {
        // The array is wrapped in an object, so with nothing reported the answer is {"reports":
        // []}.
        return Reply::json(QJsonObject{{QStringLiteral("reports"), *reports}});
    });
    // The array is emptied through the shared pointer, so POST and GET see the change at once.
    // Only the server's list is cleared: the page's chunk counters run on from its load, so after
    // a DELETE at 40 chunks the next "chunks" event says 50, not 10. A test should compare
    // differences or load the page again.
    b.route("DELETE", QStringLiteral("/__control/tutor-report"), [reports](Request &) {
        *reports = QJsonArray();
        return Reply::noContent();
    });
});
