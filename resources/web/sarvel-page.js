// Shared by every component page: properties from the host, messages back to it, a frame loop
// that sleeps while the page is hidden, and a canvas sized to its box.
(function () {
  'use strict';
  var S = (window.SarvelPage = {});
  var listeners = [];
  S.props = Object.assign({}, window.__initialProps || {});

  S.onProps = function (fn) { listeners.push(fn); fn(S.props); };
  window.updateProps = function (next) {
    S.props = Object.assign({}, next || {});
    listeners.forEach(function (fn) { fn(S.props); });
  };

  S.post = function (text) {
    try { window.webkit.messageHandlers.sarvel.postMessage(String(text)); } catch (e) { /* no host */ }
  };

  var readySent = false;
  // Posted once the first frame has been drawn.
  S.ready = function () {
    if (readySent) return;
    var send = function () { if (!readySent) { readySent = true; S.post('ready'); } };
    requestAnimationFrame(function () { requestAnimationFrame(send); });
    setTimeout(send, 250);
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

  // Calls draw(seconds, dt) at most `fps` times a second while the page is visible; returns a
  // function that stops the loop for good.
  S.loop = function (draw, fps) {
    var minGap = 1000 / (fps || 60) - 2, last = 0, start = performance.now(), prev = start, id = 0, stopped = false;
    function frame(now) {
      if (stopped) return;
      id = requestAnimationFrame(frame);
      if (now - last < minGap) return;
      last = now;
      draw((now - start) / 1000, Math.min(0.1, (now - prev) / 1000));
      prev = now;
    }
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) { cancelAnimationFrame(id); id = 0; }
      else if (!id && !stopped) { prev = performance.now(); id = requestAnimationFrame(frame); }
    });
    id = requestAnimationFrame(frame);
    return function () { stopped = true; cancelAnimationFrame(id); id = 0; };
  };

  // Pointer positions forwarded by the host: (x, y, true) over the page, (0, 0, false) outside.
  S.pointer = { x: 0, y: 0, inside: false };
  window.__sarvelPointer = function (x, y, inside) {
    S.pointer.x = +x || 0; S.pointer.y = +y || 0; S.pointer.inside = !!inside;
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
