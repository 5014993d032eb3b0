// Replaces the shown page's article with new content in place and does on it what the page does
// after its load (mermaid fences to diagram boxes, task items, image fall-backs, code
// highlighting, diagrams, formulas), loading a library the page was served without on its first
// need. Called as (token, id, nonce, html, needs, sources): the content arrives as data, never as
// script text. Work that runs past this task (a library to load, diagrams, formulas) is done on
// the new article laid out hidden beside the shown one, which is replaced only once it is
// finished, so no frame shows a half-drawn article. Returns false when the page has no article;
// once the render state is final, logs token + {"article": id, "status": …}.
(function (token, id, nonce, html, needs, sources) {
  'use strict';
  %DOM%
  var old = dom.all('article.markdown-body')[0];
  if (!old || !old.parentNode) return false;
  // A page still doing its own after-load work finishes it first: its end would otherwise be
  // taken for this update's.
  var current = dom.own('__nubrellRenderState');
  if (current && current.status === 'rendering')
    window.addEventListener('nubrell-render-ready', function () { replace(); }, {once: true});
  else
    replace();
  return true;

  function replace() {
    var root = dom.root();
    var state = {status: 'rendering', errors: []};
    window.__nubrellRenderState = state;
    root.setAttribute('data-nubrell-render-status', 'rendering');

    var next = old.cloneNode(false);
    next.innerHTML = html;
    var fences = next.querySelectorAll('pre>code.language-mermaid');
    for (var i = 0; i < fences.length; ++i) {
      var box = dom.create('div');
      box.className = 'mermaid';
      box.textContent = fences[i].textContent;
      fences[i].parentElement.replaceWith(box);
    }
    var boxes = next.querySelectorAll('li>input[type=checkbox]:first-child');
    for (var j = 0; j < boxes.length; ++j) boxes[j].parentElement.classList.add('corvane-task-item');
    function showAlt(img) {
      img.hidden = true;
      var alt = img.getAttribute('alt') || '';
      if (!alt) return;
      var text = dom.create('span');
      text.className = 'corvane-image-alt';
      text.textContent = alt;
      img.after(text);
    }
    var images = next.querySelectorAll('img');
    for (var k = 0; k < images.length; ++k)
      images[k].addEventListener('error', function (e) { showAlt(e.target); });

    var errors = [];
    function settle(name, promise) {
      return Promise.resolve(promise).then(function () {}, function (e) {
        var text = e && (e.str || e.message);
        errors.push(name + ': ' + (text || String(e)));
      });
    }
    function load(url) {
      return new Promise(function (resolve, reject) {
        var script = dom.create('script');
        script.nonce = nonce;
        script.src = url;
        script.onload = function () { resolve(); };
        script.onerror = function () { reject(new Error('the library did not load')); };
        dom.head().appendChild(script);
      });
    }
    function mathJax() { var m = dom.own('MathJax'); return m && m.startup ? m : undefined; }
    function highlight() {
      var hljs = dom.own('hljs');
      if (!hljs) return;
      var blocks = next.querySelectorAll('pre code[class*="language-"]');
      for (var b = 0; b < blocks.length; ++b) hljs.highlightElement(blocks[b]);
    }
    function show() {
      var y = window.scrollY;
      if (next.parentNode) next.removeAttribute('style');
      old.replaceWith(next);
      window.scrollTo(0, y);
      var m = mathJax();
      if (m && m.typesetClear) m.typesetClear([old]);
      for (var c = 0; c < images.length; ++c)
        if (images[c].complete && images[c].naturalWidth === 0 && !images[c].hidden) showAlt(images[c]);
    }
    function finish() {
      var fonts = dom.fonts();
      Promise.resolve(fonts && fonts.ready).then(function () {}, function () {}).then(function () {
        var final = {status: errors.length ? 'failed' : 'ready', errors: errors};
        window.__nubrellRenderState = final;
        root.setAttribute('data-nubrell-render-status', final.status);
        EventTarget.prototype.dispatchEvent.call(window, new CustomEvent('nubrell-render-ready', {detail: final}));
        console.log(token + JSON.stringify({article: id, status: final.status}));
      });
    }

    var waits = (needs.highlighting && !dom.own('hljs') && sources.highlighting) || needs.diagrams ||
                (needs.mathematics && (mathJax() || sources.mathematics));
    if (!waits) {
      try { highlight(); } catch (e) { errors.push('highlight.js: ' + (e && e.message || String(e))); }
      show();
      finish();
      return;
    }
    // Laid out (diagrams and formulas measure their text) but neither seen nor scrollable.
    next.setAttribute('style', 'position:absolute;left:0;right:0;top:0;height:0;overflow:hidden;visibility:hidden');
    old.after(next);
    var work = [];
    work.push(settle('highlight.js', (needs.highlighting && !dom.own('hljs') && sources.highlighting
        ? load(sources.highlighting) : Promise.resolve()).then(highlight)));
    if (needs.diagrams) {
      var wasLoaded = !!dom.own('mermaid');
      work.push(settle('Mermaid', (wasLoaded || !sources.diagrams ? Promise.resolve() : load(sources.diagrams)).then(function () {
        var mermaid = dom.own('mermaid');
        if (!mermaid) return;
        if (!wasLoaded)
          mermaid.initialize({startOnLoad: false, securityLevel: 'strict', theme: dom.own('__nubrellPageIsDark') ? 'dark' : 'default'});
        return mermaid.run({nodes: Array.prototype.slice.call(next.querySelectorAll('.mermaid'))});
      })));
    }
    if (needs.mathematics) {
      var present = mathJax();
      // Loaded now, MathJax typesets the document (the new article with it) as it starts.
      work.push(settle('MathJax', present ? present.startup.promise.then(function () { return present.typesetPromise([next]); })
          : sources.mathematics ? load(sources.mathematics).then(function () { var m = mathJax(); return m && m.startup.promise; })
          : undefined));
    }
    Promise.all(work).then(function () { show(); finish(); });
  }
})
