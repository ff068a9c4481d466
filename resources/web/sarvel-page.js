// Shared by every component page: properties from the host, messages back to it, a frame loop
// that sleeps while the page is hidden or at rest (and, for ambient pictures, under Reduce
// Motion), and a canvas sized to its box.
(function () {
  'use strict';
  var S = (window.SarvelPage = {});
  var listeners = [];
  S.props = Object.assign({}, window.__initialProps || {});

  S.onProps = function (fn) { listeners.push(fn); fn(S.props); };
  window.updateProps = function (next) {
    S.props = Object.assign({}, next || {});
    listeners.forEach(function (fn) { fn(S.props); });
    if (S.wake) S.wake();
  };

  S.post = function (text) {
    try { window.webkit.messageHandlers.sarvel.postMessage(String(text)); } catch (e) { /* no host */ }
  };

  var readySent = false, readyAsked = false;
  // Calls done once the faces the page has laid out so far have loaded (a frame's layout may start
  // more), or after a second whatever has loaded.
  function whenFontsSettled(done) {
    var fonts = document.fonts, finished = false;
    var finish = function () { if (!finished) { finished = true; done(); } };
    if (!fonts || !fonts.ready) { finish(); return; }
    setTimeout(finish, 1000);
    (function check() {
      fonts.ready.then(function () {
        requestAnimationFrame(function () { if (fonts.status === 'loaded') finish(); else check(); });
      }, finish);
    })();
  }
  // Posted once a frame has been drawn in the bundled faces, so the host never shows a stand-in
  // face that then changes (and the page's reported size with it).
  S.ready = function () {
    if (readySent || readyAsked) return;
    readyAsked = true;
    var send = function () { if (!readySent) { readySent = true; S.post('ready'); } };
    whenFontsSettled(function () {
      requestAnimationFrame(function () { requestAnimationFrame(send); });
      setTimeout(send, 250);
    });
  };

  S.color = function (value, fallback) {
    return /^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$/.test(value || '') ? value : fallback;
  };
  S.rgb = function (hex) {
    var h = S.color(hex, '#ffffff').slice(1, 7);
    return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16)];
  };
  S.rgba = function (hex, a) {
    var c = S.rgb(hex);
    return 'rgba(' + c[0] + ',' + c[1] + ',' + c[2] + ',' + a + ')';
  };
  S.json = function (text, fallback) {
    try { var v = JSON.parse(text); return v == null ? fallback : v; } catch (e) { return fallback; }
  };

  // Reduce Motion, given by the host at start and on every change: ambient loops draw one still
  // picture (their pose at time zero, every easing settled) and CSS animations pause.
  S.reduceMotion = !!window.__sarvelReduceMotion;
  function markMotion() { document.documentElement.classList.toggle('sarvel-still', S.reduceMotion); }
  markMotion();
  window.__sarvelMotion = function (reduce) {
    S.reduceMotion = !!reduce;
    markMotion();
    S.wake();
  };

  // Calls draw(seconds, dt) at most `fps` times a second while the page is visible. A draw that
  // returns false has settled: the loop sleeps (no frames at all) until S.wake(), which property
  // updates, pointer calls and input bring. An ambient loop (S.ambient) also sleeps under Reduce
  // Motion after one still frame. Returns a function that stops the loop for good.
  var wakers = [];
  S.wake = function () { wakers.forEach(function (w) { w(); }); };
  S.ambient = function (draw, fps) { return S.loop(draw, fps, true); };
  S.loop = function (draw, fps, ambient) {
    var minGap = 1000 / (fps || 60) - 2, last = 0, start = performance.now(), prev = start, id = 0, stopped = false;
    function frame(now) {
      id = 0;
      if (stopped || document.hidden) return;
      if (ambient && S.reduceMotion) { draw(0, 1); return; }
      if (now - last < minGap) { id = requestAnimationFrame(frame); return; }
      last = now;
      // dt keeps real time down to 4 frames a second (a loaded or software-drawn desktop gets
      // to 5); a longer stall counts as a quarter second. Pages that integrate motion step it
      // in slices of their own.
      var moving = draw((now - start) / 1000, Math.min(0.25, (now - prev) / 1000));
      prev = now;
      if (moving !== false) id = requestAnimationFrame(frame);
    }
    function wake() {
      if (stopped || id || document.hidden) return;
      prev = performance.now();
      id = requestAnimationFrame(frame);
    }
    wakers.push(wake);
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) { cancelAnimationFrame(id); id = 0; } else wake();
    });
    id = requestAnimationFrame(frame);
    return function () { stopped = true; cancelAnimationFrame(id); id = 0; };
  };
  ['pointerdown', 'pointermove', 'keydown', 'focus', 'resize'].forEach(function (type) {
    window.addEventListener(type, function () { S.wake(); }, true);
  });

  // Pointer positions forwarded by the host: (x, y, true) over the page, (0, 0, false) outside.
  S.pointer = { x: 0, y: 0, inside: false };
  window.__sarvelPointer = function (x, y, inside) {
    S.pointer.x = +x || 0; S.pointer.y = +y || 0; S.pointer.inside = !!inside;
    S.wake();
  };

  // Reports the natural size of an element as "size:WxH" whenever it changes.
  S.reportSize = function (element) {
    var last = '';
    function report() {
      var r = element.getBoundingClientRect();
      var text = 'size:' + Math.ceil(r.width) + 'x' + Math.ceil(r.height);
      if (text !== last) { last = text; S.post(text); }
    }
    if (window.ResizeObserver) new ResizeObserver(report).observe(element);
    report();
  };
})();
