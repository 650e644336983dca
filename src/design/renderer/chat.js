// The chat renderer page: renders an answer's Markdown and math, links transcript times, and
// reports its height to the application through the web channel.
(function () {
  'use strict';

  var bridge = null;
  var lastHeight = -1;
  var BASE = location.protocol + '//' + location.host + '/';

  function post(name, body) {
    if (bridge) bridge.post(name, body);
  }

  // HTML in the input is never interpreted, so an answer cannot add markup or script.
  var md = window.markdownit({ html: false, linkify: false, typographer: false, breaks: true });

  // Images are never fetched: an image becomes a link to it, which opens outside.
  md.renderer.rules.image = function (tokens, idx, options, env, self) {
    var token = tokens[idx];
    var src = token.attrGet('src') || '';
    var alt = self.renderInlineAsText(token.children || [], options, env) || src;
    return '<a href="' + md.utils.escapeHtml(src) + '">' + md.utils.escapeHtml(alt) + '</a>';
  };

  // Inline mark-up is parsed per block (a paragraph, a list item, a heading). Its cost grows with
  // a block's length times the mark-up characters in it, and hostile runs ("*a_*a_...",
  // "![x](y![x](y...") make that quadratic; a block over its budget, and every block once the
  // answer's budget is spent, is shown as the plain text it is.
  var INLINE_BLOCK_BUDGET = 16e6, INLINE_TOTAL_BUDGET = 64e6;
  var Token = md.core.State.prototype.Token;

  function markupCount(text) {
    var count = 0;
    for (var i = 0; i < text.length; i++) {
      switch (text.charCodeAt(i)) {
        case 0x2A: case 0x5F: case 0x5B: case 0x5D: case 0x28: case 0x29:
        case 0x60: case 0x3C: case 0x7E: case 0x21: case 0x5C: case 0x26:
          count++;
      }
    }
    return count;
  }

  function plainChildren(content) {
    var children = [];
    content.split('\n').forEach(function (line, index) {
      if (index > 0) children.push(new Token('softbreak', 'br', 0));
      var text = new Token('text', '', 0);
      text.content = line;
      children.push(text);
    });
    return children;
  }

  md.core.ruler.at('inline', function (state) {
    var spent = 0;
    state.tokens.forEach(function (token) {
      if (token.type !== 'inline') return;
      var cost = token.content.length * (markupCount(token.content) + 1);
      if (cost <= INLINE_BLOCK_BUDGET && spent + cost <= INLINE_TOTAL_BUDGET) {
        spent += cost;
        token.children = [];
        state.md.inline.parse(token.content, state.md, state.env, token.children);
      } else {
        token.children = plainChildren(token.content);
      }
    });
  });

  var MATH_OPEN = '\uE000', MATH_CLOSE = '\uE001';

  // Takes the math out of the text before Markdown sees it (so "_" and "*" inside formulas
  // stay as they are) and leaves a private-use placeholder in its place. Code is left alone.
  function extractMath(text) {
    var formulas = [];
    var out = '';
    var i = 0;
    var n = text.length;
    // The first occurrence of a closer at or after a position. The scan only moves forward, so
    // each closer's last answer is reused until the scan passes it: an unclosed "\\(" costs one
    // search, not one per opener.
    var found = {};
    function next(needle, from) {
      var last = found[needle];
      if (last && last.from <= from && (last.at < 0 || last.at >= from)) return last.at;
      var at = text.indexOf(needle, from);
      found[needle] = { from: from, at: at };
      return at;
    }
    function keep(tex, display) {
      formulas.push({ tex: tex, display: display });
      return MATH_OPEN + (formulas.length - 1) + MATH_CLOSE;
    }
    while (i < n) {
      var ch = text[i];
      var atLineStart = i === 0 || text[i - 1] === '\n';
      // Fenced code blocks.
      if (atLineStart && (text.startsWith('```', i) || text.startsWith('~~~', i))) {
        var fence = text.substr(i, 3);
        var end = next('\n' + fence, i + 3);
        var stop = end < 0 ? n : text.indexOf('\n', end + 4);
        if (stop < 0) stop = n;
        out += text.slice(i, stop);
        i = stop;
        continue;
      }
      // Inline code spans.
      if (ch === '`') {
        var run = 1;
        while (text[i + run] === '`') run++;
        var ticks = text.substr(i, run);
        var close = next(ticks, i + run);
        if (close >= 0) {
          out += text.slice(i, close + run);
          i = close + run;
          continue;
        }
        out += ticks;
        i += run;
        continue;
      }
      if (ch === '\\' && (text[i + 1] === '[' || text[i + 1] === '(')) {
        var closer = text[i + 1] === '[' ? '\\]' : '\\)';
        var endMath = next(closer, i + 2);
        if (endMath >= 0) {
          out += keep(text.slice(i + 2, endMath), text[i + 1] === '[');
          i = endMath + 2;
          continue;
        }
      }
      if (ch === '\\' && i + 1 < n) {
        out += text.substr(i, 2);
        i += 2;
        continue;
      }
      if (ch === '$' && text[i + 1] === '$') {
        var endDisplay = next('$$', i + 2);
        if (endDisplay > i + 2) {
          out += keep(text.slice(i + 2, endDisplay), true);
          i = endDisplay + 2;
          continue;
        }
      }
      if (ch === '$') {
        // "$x$": no blank just inside either dollar, and no digit right after the closing one,
        // so prices ("5 $ and 6 $", "$5 and $6") stay text.
        var j = i + 1;
        if (j < n && !/\s/.test(text[j])) {
          var k = j;
          while (k < n && text[k] !== '$' && text[k] !== '\n') {
            if (text[k] === '\\') k++;
            k++;
          }
          if (k < n && text[k] === '$' && !/\s/.test(text[k - 1]) && !/\d/.test(text[k + 1] || '')) {
            out += keep(text.slice(j, k), false);
            i = k + 1;
            continue;
          }
        }
      }
      if (ch === '\u27E6') {
        var endBracket = next('\u27E7', i + 1);
        if (endBracket > i + 1) {
          out += keep(text.slice(i + 1, endBracket), false);
          i = endBracket + 1;
          continue;
        }
      }
      out += ch;
      i++;
    }
    return { text: out, formulas: formulas };
  }

  function mathElement(formula, original) {
    var span = document.createElement('span');
    try {
      span.innerHTML = window.katex.renderToString(formula.tex, {
        displayMode: formula.display,
        throwOnError: true,
        trust: false,
        strict: 'ignore',
        output: 'html'
      });
    } catch (e) {
      span.className = 'math-error';
      span.textContent = original;
    }
    return span;
  }

  function textNodes(root, skip) {
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        for (var p = node.parentNode; p && p !== root; p = p.parentNode) {
          if (skip(p)) return NodeFilter.FILTER_REJECT;
        }
        return NodeFilter.FILTER_ACCEPT;
      }
    });
    var nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    return nodes;
  }

  // Typesetting costs about a tenth of a millisecond a formula: past this many, the rest of an
  // answer's formulas are shown as the text they were written in.
  var MAX_TYPESET_FORMULAS = 500;

  function insertMath(root, formulas) {
    var pattern = /\uE000(\d+)\uE001/g;
    var typeset = 0;
    textNodes(root, function () { return false; }).forEach(function (node) {
      var value = node.nodeValue;
      if (value.indexOf(MATH_OPEN) < 0) return;
      var fragment = document.createDocumentFragment();
      var last = 0;
      var m;
      pattern.lastIndex = 0;
      while ((m = pattern.exec(value)) !== null) {
        fragment.appendChild(document.createTextNode(value.slice(last, m.index)));
        var formula = formulas[Number(m[1])];
        if (formula) {
          var original = formula.display ? '$$' + formula.tex + '$$' : '$' + formula.tex + '$';
          if (typeset++ < MAX_TYPESET_FORMULAS) {
            fragment.appendChild(mathElement(formula, original));
          } else {
            fragment.appendChild(document.createTextNode(original));
          }
        }
        last = m.index + m[0].length;
      }
      fragment.appendChild(document.createTextNode(value.slice(last)));
      node.parentNode.replaceChild(fragment, node);
    });
  }

  var TIME = /(^|[^\d:./])((\d{1,2}):)?([0-5]?\d):([0-5]\d)(?![\d:])/g;

  function linkTimes(root, maxSeconds) {
    textNodes(root, function (el) {
      var tag = el.nodeName;
      return tag === 'A' || tag === 'CODE' || tag === 'PRE' ||
        (el.classList && el.classList.contains('katex'));
    }).forEach(function (node) {
      var value = node.nodeValue;
      var fragment = null;
      var last = 0;
      var m;
      TIME.lastIndex = 0;
      while ((m = TIME.exec(value)) !== null) {
        var start = m.index + m[1].length;
        var seconds = (m[3] ? Number(m[3]) * 3600 : 0) + Number(m[4]) * 60 + Number(m[5]);
        if (maxSeconds > 0 && seconds > maxSeconds) continue;
        if (!fragment) fragment = document.createDocumentFragment();
        fragment.appendChild(document.createTextNode(value.slice(last, start)));
        var a = document.createElement('a');
        a.className = 'transcript-time';
        a.href = BASE + 'jump#transcript-time=' + seconds;
        a.textContent = value.slice(start, m.index + m[0].length);
        fragment.appendChild(a);
        last = m.index + m[0].length;
      }
      if (!fragment) return;
      fragment.appendChild(document.createTextNode(value.slice(last)));
      node.parentNode.replaceChild(fragment, node);
    });
  }

  // Links that only carry a fragment ("#lecture-pdf=...") would stay inside this page; they
  // get a path of their own so that activating one reaches the application.
  function routeFragmentLinks(root) {
    Array.prototype.forEach.call(root.querySelectorAll('a[href^="#"]'), function (a) {
      a.setAttribute('href', BASE + 'link' + a.getAttribute('href'));
    });
  }

  function reportHeight() {
    var content = document.getElementById('content');
    var height = content.getBoundingClientRect().height;
    // The application caps the frame at this height (ChatRichTextViewModel::maxFrameHeight);
    // past it the page scrolls itself.
    document.documentElement.classList.toggle('tall', height > 16000);
    if (height !== lastHeight) {
      lastHeight = height;
      post('height', height);
    }
  }

  // The answer's mark-up as HTML, its formulas left as placeholders for insertMath.
  function toHTML(markdown) {
    var extracted = extractMath(typeof markdown === 'string' ? markdown : '');
    return { html: md.render(extracted.text), formulas: extracted.formulas };
  }
  window.tovrinMarkup = function (markdown) { return toHTML(markdown).html; };

  window.tovrinRender = function (markdown, dark, fontSize, mode, tone, times, maxSeconds) {
    var root = document.documentElement;
    root.classList.toggle('dark', dark === true);
    document.body.classList.toggle('secondary', tone === 'secondary');
    document.body.classList.toggle('study', mode === 'study');
    var size = Number(fontSize);
    root.style.setProperty('--size', (isFinite(size) && size > 0 ? size : 15) + 'px');

    var content = document.getElementById('content');
    var rendered = toHTML(markdown);
    content.innerHTML = rendered.html;
    insertMath(content, rendered.formulas);
    routeFragmentLinks(content);
    if (times === true && mode !== 'study') linkTimes(content, Number(maxSeconds) || 0);
    lastHeight = -1;
    reportHeight();
  };

  function start() {
    if (window.ResizeObserver) {
      new ResizeObserver(reportHeight).observe(document.getElementById('content'));
    }
    if (document.fonts && document.fonts.ready) document.fonts.ready.then(reportHeight);
    if (window.qt && window.qt.webChannelTransport) {
      new QWebChannel(window.qt.webChannelTransport, function (channel) {
        bridge = channel.objects.tovrin;
        post('ready', true);
      });
    }
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
