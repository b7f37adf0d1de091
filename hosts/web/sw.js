// The page's service worker (the build writes it as heartpuzzle-sw.js, with
// its version and files filled in by hosts/web/stamp_worker.py): after the
// first visit the game plays without the network.
//
// Each build has a cache of its own, named by a hash of its files; a new build
// is a new worker, which fills its cache, takes over once every tab of the old
// one is closed (so no page ever mixes two builds' files) and then drops the
// old caches. The page itself is asked for on the network first (an online
// visit sees a new build), every other file of the build from the cache.
var VERSION = '@VERSION@';
var CACHE = 'heartpuzzle-' + VERSION;
// Fetched at install: what every page needs (the code, the pack, every sound
// and every picture both languages share), whether a screen asked for it yet or not.
var CORE = @CORE@;
// Each language's pictures with words: kept when a page of that language
// asks, or when fetched.
var LANGUAGE_FILES = @LANGUAGE_FILES@;

function own(name) {
  if (CORE.indexOf(name) >= 0) return true;
  return Object.keys(LANGUAGE_FILES).some(function (lang) { return LANGUAGE_FILES[lang].indexOf(name) >= 0; });
}
function nameOf(url) {
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  return url.pathname.slice(scope.pathname.length) || 'index.html';
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(CORE); }));
});

// Active only once no tab of an older build is open, so the tabs it takes
// over are those that put it in, of its own build: the first visit's page
// then plays on from the cache when the network goes.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key.indexOf('heartpuzzle-') === 0 && key !== CACHE;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

// {type: 'keep', language: 'zh' or 'en'} from a page: that language's
// pictures not cached yet are fetched; the answer goes back on the message's
// port ('kept' or an error).
self.addEventListener('message', function (event) {
  var data = event.data || {}, port = event.ports && event.ports[0];
  if (data.type !== 'keep' || !Object.prototype.hasOwnProperty.call(LANGUAGE_FILES, data.language)) return;
  var files = LANGUAGE_FILES[data.language];
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(files.map(function (name) { return cache.match(name); })).then(function (hits) {
      return cache.addAll(files.filter(function (name, i) { return !hits[i]; }));
    });
  }).then(function () {
    if (port) port.postMessage('kept');
  }, function (e) {
    if (port) port.postMessage('failed: ' + e);
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var name = nameOf(new URL(request.url));
  if (request.mode === 'navigate' && name === 'index.html') {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match('index.html'); }).then(function (hit) {
        return hit || Response.error();
      });
    }));
    return;
  }
  if (!name || !own(name)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name, {ignoreSearch: true}).then(function (hit) {
      return hit || fetch(request).then(function (response) {
        if (response.ok) cache.put(name, response.clone());
        return response;
      });
    });
  }));
});
