// Sarvel's browser bridge. Sarvel asks through its native host, and only through it, for three
// things: close the tabs of blocked sites (the sweep), say which address the front tab shows,
// and run one of the fixed media functions in media tabs. Values cross as checked JSON; no text
// from Sarvel or a page is ever run as script.
'use strict';

const api = globalThis.browser || globalThis.chrome;
const HOST = 'app.sarvel.browser_host';
// Firefox keeps its tabs out of the sweep and has no media functions here: front tab only.
const FRONT_TAB_ONLY = api.runtime.getURL('').startsWith('moz-extension:');
if (!FRONT_TAB_ONLY && typeof importScripts === 'function')
  importScripts('page.js');

// --- Bounds of a request

const MAX_HOSTS = 64;
const MAX_IDS = 50;
const VIDEO_ID = /^[A-Za-z0-9_-]{11}$/;
const HOST_NAME = /^[A-Za-z0-9.-]{1,253}$/;
const MAX_FRAGMENTS = 8;
const MAX_FRAGMENT_LENGTH = 64;
const MAX_MS = 10000;
// The host passes on no frame above 1 MiB.
const MAX_FRAME_BYTES = 1024 * 1024;
// A lost connection is tried again on start-up and on tab events, at most once a minute.
const RECONNECT_GAP_MS = 60 * 1000;

class Refusal extends Error {}

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function stringList(v, max, test, what) {
  if (!Array.isArray(v) || v.length > max)
    throw new Refusal(what + ': at most ' + max);
  for (const item of v) {
    if (typeof item !== 'string' || !test(item))
      throw new Refusal(what + ': bad entry');
  }
  return v.slice();
}

function checkSweep(args) {
  return {
    blocked: stringList(args.blocked, MAX_HOSTS, (s) => HOST_NAME.test(s), 'blocked'),
    allowedDomains: stringList(args.allowedDomains, MAX_HOSTS, (s) => HOST_NAME.test(s), 'allowedDomains'),
    allowedIds: stringList(args.allowedIds, MAX_IDS, (s) => VIDEO_ID.test(s), 'allowedIds'),
  };
}

function checkMedia(args) {
  const fn = args.fn;
  if (fn !== 'read' && fn !== 'pause' && fn !== 'volume')
    throw new Refusal('fn: unknown');
  const checked = {
    fn,
    fragments: stringList(args.fragments, MAX_FRAGMENTS,
      (s) => s.length > 0 && s.length <= MAX_FRAGMENT_LENGTH, 'fragments'),
  };
  if (fn === 'volume' || args.factor !== undefined) {
    if (typeof args.factor !== 'number' || !Number.isFinite(args.factor) || args.factor < 0 || args.factor > 1)
      throw new Refusal('factor: not within 0 to 1');
    checked.factor = args.factor;
  }
  if (fn === 'volume' || args.ms !== undefined) {
    if (!Number.isInteger(args.ms) || args.ms < 0 || args.ms > MAX_MS)
      throw new Refusal('ms: not a whole number within 0 to 10000');
    checked.ms = args.ms;
  }
  return checked;
}

// --- The sweep: the main block and its four handlers, comparing without regard to case

function hostOf(u) {
  try {
    const pieces = u.split('://');
    if (pieces.length < 2)
      throw new Error('no scheme');
    let h = pieces[1].split('/')[0];
    const afterAt = h.split('@');
    h = afterAt[afterAt.length - 1];
    return h.split(':')[0];
  } catch (e) {
    return '';
  }
}

function matchesAny(h, domainList) {
  const host = h.toLowerCase();
  for (const entry of domainList) {
    const d = entry.toLowerCase();
    if (host === d || host.endsWith('.' + d))
      return true;
  }
  return false;
}

function escapeForPattern(text) {
  return text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
}

function videoIdOf(u, shortLinkDomain) {
  let id = '';
  try {
    const markers = ['?v=', '&v=', shortLinkDomain + '/', '/shorts/', '/embed/', '/live/'];
    const lower = u.toLowerCase();
    const marker = markers.find((m) => lower.includes(m.toLowerCase()));
    if (marker !== undefined) {
      const piece = u.split(new RegExp(escapeForPattern(marker), 'i'))[1];
      if (piece.length >= 11)
        id = piece.substring(0, 11);
    }
  } catch (e) {
    // An address the markers cannot cut has no id.
  }
  return id;
}

function makeIsBlocked(rules) {
  const videoDomains = rules.blocked.slice(0, 2);
  const shortLinkDomain = rules.blocked.length > 1 ? rules.blocked[1] : '';
  const allowedVideos = rules.allowedIds.map((id) => id.toLowerCase());
  return function isBlocked(u) {
    const h = hostOf(u);
    if (h === '')
      return false;
    if (matchesAny(h, rules.allowedDomains))
      return false;
    if (allowedVideos.length > 0 && matchesAny(h, videoDomains)) {
      const id = videoIdOf(u, shortLinkDomain);
      if (id !== '' && allowedVideos.includes(id.toLowerCase()))
        return false;
    }
    return matchesAny(h, rules.blocked);
  };
}

async function sweep(rules) {
  const isBlocked = makeIsBlocked(rules);
  const videoDomains = rules.blocked.slice(0, 2);
  let closed = 0;
  const videos = [];
  const windows = await api.windows.getAll({ populate: true });
  for (const w of windows) {
    const tabs = w.tabs || [];
    // Last to first, as closing a tab shifts those after it.
    for (let i = tabs.length - 1; i >= 0; i--) {
      try {
        const u = tabs[i].url;
        if (u && isBlocked(u)) {
          if (matchesAny(hostOf(u), videoDomains))
            videos.push(u);
          await api.tabs.remove(tabs[i].id);
          closed += 1;
        }
      } catch (e) {
        // A tab that went meanwhile: the others are still visited.
      }
    }
  }
  return { closed, videos };
}

// --- Front tab and media tabs

// The front tab is the focused window's. A last focused window that has lost the focus while
// Sarvel asks (it asks only with the browser in front) lies behind a window this extension
// cannot see, a private one: nothing of it is told, and its time is the browser's alone.
async function frontTab() {
  try {
    const w = await api.windows.getLastFocused({ populate: true });
    if (!w.focused)
      return '';
    const tab = (w.tabs || []).find((t) => t.active);
    return (tab && tab.url) || '';
  } catch (e) {
    return '';
  }
}

async function media(request) {
  const fn = { read: sarvelRead, pause: sarvelPause, volume: sarvelVolume }[request.fn];
  const args = request.fn === 'volume' ? [request.factor, request.ms] : [];
  const fragments = request.fragments.map((f) => f.toLowerCase());
  const lines = [];
  const windows = await api.windows.getAll({ populate: true });
  for (const w of windows) {
    for (const tab of w.tabs || []) {
      const u = (tab.url || '').toLowerCase();
      if (!fragments.some((f) => u.includes(f)))
        continue;
      try {
        const results = await api.scripting.executeScript({
          target: { tabId: tab.id }, world: 'ISOLATED', func: fn, args,
        });
        const result = results && results[0] ? results[0].result : undefined;
        if (typeof result === 'string')
          lines.push(result);
      } catch (e) {
        // A tab that refuses scripts gives nothing; the others still answer.
      }
    }
  }
  return lines.join('\n');
}

// --- Replies within the host's cap

function frameBytes(message) {
  return new TextEncoder().encode(JSON.stringify(message)).length;
}

// The reply whole when it fits; a sweep sheds addresses from the end, never its count, and
// media results shed lines.
function fitted(id, op, head, lines) {
  const make = (n) => ({ type: 'reply', id, result: head === null ? lines.slice(0, n).join('\n')
    : head + '\n' + lines.slice(0, n).join('\n') });
  let message = make(lines.length);
  if (frameBytes(message) <= MAX_FRAME_BYTES)
    return message;
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    if (frameBytes(make(mid)) <= MAX_FRAME_BYTES)
      low = mid;
    else
      high = mid - 1;
  }
  message = make(low);
  return frameBytes(message) <= MAX_FRAME_BYTES ? message : { type: 'reply', id, error: op + ': reply too long' };
}

async function answer(request) {
  const { id, op, args } = request;
  try {
    if (!isPlainObject(args))
      throw new Refusal('args: not an object');
    if (op === 'frontTab') {
      const url = await frontTab();
      const message = { type: 'reply', id, result: url };
      return frameBytes(message) <= MAX_FRAME_BYTES ? message : { type: 'reply', id, error: 'frontTab: reply too long' };
    }
    if (op === 'sweep' && !FRONT_TAB_ONLY) {
      const result = await sweep(checkSweep(args));
      return fitted(id, op, String(result.closed), result.videos);
    }
    if (op === 'media' && !FRONT_TAB_ONLY) {
      const text = await media(checkMedia(args));
      return fitted(id, op, null, text === '' ? [] : text.split('\n'));
    }
    if ((op === 'sweep' || op === 'media') && FRONT_TAB_ONLY)
      throw new Refusal(op + ': not served by this browser');
    throw new Refusal('unknown op');
  } catch (e) {
    const text = e instanceof Refusal ? e.message : 'browser: ' + String(e && e.message || e);
    return { type: 'reply', id, error: text.substring(0, 200) };
  }
}

// --- The native port

let port = null;
let lastAttempt = -Infinity;

function post(p, message) {
  try {
    p.postMessage(message);
  } catch (e) {
    // The port closed meanwhile; its disconnect handler clears it.
  }
}

async function sendFocus(p) {
  try {
    const w = await api.windows.getLastFocused();
    post(p, { type: 'focus', focused: !!w.focused });
  } catch (e) {
    post(p, { type: 'focus', focused: false });
  }
}

async function onRequest(p, message) {
  // Anything but a request with a positive whole id ends the connection.
  if (!isPlainObject(message) || message.type !== 'request' || !Number.isSafeInteger(message.id) || message.id <= 0
      || typeof message.op !== 'string') {
    if (port === p)
      port = null;
    p.disconnect();
    return;
  }
  const reply = await answer(message);
  post(p, reply);
}

function connect() {
  if (port !== null)
    return;
  const now = Date.now();
  if (now - lastAttempt < RECONNECT_GAP_MS)
    return;
  lastAttempt = now;
  let p;
  try {
    p = api.runtime.connectNative(HOST);
  } catch (e) {
    return;
  }
  port = p;
  p.onMessage.addListener((message) => { onRequest(p, message); });
  p.onDisconnect.addListener(() => {
    void (api.runtime.lastError);
    if (port === p)
      port = null;
  });
  sendFocus(p);
}

api.windows.onFocusChanged.addListener((windowId) => {
  if (port !== null)
    post(port, { type: 'focus', focused: windowId !== api.windows.WINDOW_ID_NONE });
});
api.runtime.onStartup.addListener(connect);
api.runtime.onInstalled.addListener(connect);
api.tabs.onCreated.addListener(connect);
api.tabs.onActivated.addListener(connect);
api.tabs.onUpdated.addListener(connect);
connect();
