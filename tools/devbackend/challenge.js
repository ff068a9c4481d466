// A stand-in for the human-check provider's script, served by the local backend so that the
// check page runs unchanged on a computer with no internet. It speaks the provider's explicit
// API: turnstile.render(container, options) with the widget callbacks, reset, execute,
// getResponse and remove, and it calls the page's onload function once the page defines it.
//
// The site key picks what every run does, as the provider's test keys do:
//   "fail..."         the error callback
//   "interactive..."  asks for the person (before-interactive callback) and shows a box in a
//                     frame of this host; a click on it answers (after-interactive, then a token)
//   "silent..."       nothing, ever
//   anything else     a token, without asking
// A token lapses after the lifetime the backend was started with: the widget then calls the
// expired callback, or, when the page gave none, runs again on its own.
(function () {
  'use strict';

  var LIFETIME_MS = @TOKEN_LIFETIME_MS@;
  var RUN_DELAY_MS = 50;

  var source = new URL(document.currentScript ? document.currentScript.src : location.href);
  var host = source.origin;
  var widgets = {};
  var nextWidget = 1;
  var issued = 0;

  function call(widget, name, argument) {
    var f = widget.options[name];
    return typeof f === 'function' ? f(argument) : undefined;
  }

  function stop(widget) {
    clearTimeout(widget.runTimer);
    clearTimeout(widget.expiryTimer);
    widget.runTimer = widget.expiryTimer = null;
    if (widget.frame) {
      widget.frame.remove();
      widget.frame = null;
    }
    widget.token = null;
  }

  function newToken() {
    issued += 1;
    var random = new Uint8Array(12);
    crypto.getRandomValues(random);
    return 'standin.' + issued + '.' + Array.prototype.map.call(random, function (b) {
      return ('0' + b.toString(16)).slice(-2);
    }).join('');
  }

  function solve(widget) {
    widget.token = newToken();
    widget.expiryTimer = setTimeout(function () { expire(widget); }, LIFETIME_MS);
    call(widget, 'callback', widget.token);
  }

  function expire(widget) {
    widget.expiryTimer = null;
    widget.token = null;
    if (typeof widget.options['expired-callback'] === 'function')
      call(widget, 'expired-callback');
    else
      run(widget);
  }

  function fail(widget) {
    if (call(widget, 'error-callback', 'standin-refused') !== true)
      console.warn('[human-check stand-in] the challenge failed and no error callback handled it');
  }

  function ask(widget) {
    call(widget, 'before-interactive-callback');
    var frame = document.createElement('iframe');
    frame.src = host + '/turnstile/v0/standin/widget?theme=' + encodeURIComponent(widget.options.theme || 'auto');
    frame.title = 'Human check';
    frame.style.cssText = 'border:0;width:300px;height:65px;display:block;background:transparent';
    widget.container.appendChild(frame);
    widget.frame = frame;
  }

  function run(widget) {
    stop(widget);
    var key = String(widget.options.sitekey);
    widget.runTimer = setTimeout(function () {
      widget.runTimer = null;
      if (key.indexOf('fail') === 0)
        fail(widget);
      else if (key.indexOf('interactive') === 0)
        ask(widget);
      else if (key.indexOf('silent') !== 0)
        solve(widget);
    }, RUN_DELAY_MS);
  }

  function widgetFor(ref) {
    if (ref === undefined || ref === null) {
      for (var id in widgets)
        return widgets[id];
      return null;
    }
    return widgets[ref] || null;
  }

  // The answer from the box's frame: only from this host, only from a frame the widget shows.
  window.addEventListener('message', function (event) {
    if (event.origin !== host || !event.data || event.data.standin !== 'answered')
      return;
    for (var id in widgets) {
      var widget = widgets[id];
      if (widget.frame && event.source === widget.frame.contentWindow) {
        widget.frame.remove();
        widget.frame = null;
        call(widget, 'after-interactive-callback');
        solve(widget);
      }
    }
  });

  window.turnstile = {
    render: function (container, options) {
      var element = typeof container === 'string' ? document.querySelector(container) : container;
      if (!element)
        throw new Error('[human-check stand-in] nothing to render into: ' + container);
      if (!options || typeof options.sitekey !== 'string' || options.sitekey === '')
        throw new Error('[human-check stand-in] a site key is required');
      var id = 'standin-' + nextWidget++;
      var widget = { id: id, container: element, options: options, runTimer: null, expiryTimer: null, frame: null, token: null };
      widgets[id] = widget;
      if ((options.execution || 'render') === 'render')
        run(widget);
      return id;
    },
    reset: function (ref) {
      var widget = widgetFor(ref);
      if (widget)
        stop(widget);
    },
    execute: function (ref) {
      var widget = widgetFor(ref);
      if (widget && !widget.runTimer && !widget.frame && !widget.token)
        run(widget);
    },
    getResponse: function (ref) {
      var widget = widgetFor(ref);
      return widget && widget.token ? widget.token : undefined;
    },
    remove: function (ref) {
      var widget = widgetFor(ref);
      if (widget) {
        stop(widget);
        delete widgets[widget.id];
      }
    }
  };

  var onload = source.searchParams.get('onload');
  function callOnload() {
    if (onload && typeof window[onload] === 'function')
      window[onload]();
  }
  if (onload) {
    if (typeof window[onload] === 'function')
      callOnload();
    else
      document.addEventListener('DOMContentLoaded', callOnload, { once: true });
  }
})();
