// Plays offline after the first visit (put before the compiled code, after
// page.js): once the first frame is drawn, the page registers its service
// worker (heartpuzzle-sw.js beside it), which fetches every file the game may
// still ask for (sounds and pictures not asked for yet), and asks it to keep
// this language's pictures with words too. Left out on the virtual clock
// (scripted runs), where the embedding page sets Module.offline = false, and
// where the browser has no service workers (plain http other than localhost).
// window.heartpuzzle.offlineReady resolves once this page would load offline.
(function () {
  var give;
  var offlineReady = new Promise(function (resolve, reject) { give = {resolve: resolve, reject: reject}; });
  offlineReady.catch(function () {});
  window.heartpuzzle.offlineReady = offlineReady;
  if (HP.virtualClock || Module.offline === false || !('serviceWorker' in navigator)) {
    give.reject(new Error('this page is not kept for offline play'));
    return;
  }
  function keep(worker) {
    return new Promise(function (resolve, reject) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (e) {
        if (e.data === 'kept') resolve(); else reject(new Error(String(e.data)));
      };
      worker.postMessage({type: 'keep', language: HP.language}, [channel.port2]);
    });
  }
  window.heartpuzzle.ready.then(function () {
    return navigator.serviceWorker.register('heartpuzzle-sw.js');
  }).then(function () {
    return navigator.serviceWorker.ready;
  }).then(function (registration) {
    return keep(registration.active);
  }).then(give.resolve, function (e) {
    console.warn('heartpuzzle: the page is not kept for offline play: ' + e);
    give.reject(e);
  });
})();
