// The page's side of the game (put before the compiled code): the canvas size,
// stored progress (storage.js), WebAudio, dialogs, host requests and the
// window.heartpuzzle API. The C++ side reaches it through the HP object.

// ---- pictures: fetched when a screen needs them, decoded by the browser ------
// The pack holds empty stand-ins; each picture is a file of its own in
// pictures/, a .webp under its own name (hosts/web/convert_pictures.py). The game asks for a screen's
// pictures before it makes the screen (start: fetched, decoded by the browser
// and handed over as pixels), or needs one at once (readNow: fetched there and
// then, decoded by the game). On the real clock the launch's pictures are
// asked for here, before the code has even compiled, so that the browser
// fetches and decodes them meanwhile.
// A picture's pixels as the engine keeps them: decoded by the browser
// (createImageBitmap), read out through a 2D canvas, then made premultiplied
// ARGB words (bytes B, G, R, A in little-endian memory, as wasm's is), rounded
// as the engine's own decoders round. Self-contained: the decoding workers run
// these very functions.
function enginePixels(blob) {
  return createImageBitmap(blob, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'}).then(function (bitmap) {
    var canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    var context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    var image = context.getImageData(0, 0, canvas.width, canvas.height);
    premultiplyToArgb(new Uint32Array(image.data.buffer, image.data.byteOffset, image.data.length >> 2));
    return {width: image.width, height: image.height, data: image.data.buffer};
  });
}
function premultiplyToArgb(words) {
  for (var i = 0; i < words.length; ++i) {
    var v = words[i], a = v >>> 24;  // bytes R, G, B, A
    if (a === 255) {
      words[i] = (v & 0xff00ff00) | ((v >>> 16) & 0xff) | ((v & 0xff) << 16);
    } else if (a === 0) {
      words[i] = 0;
    } else {
      var r = (((v & 0xff) * a + 127) / 255) | 0, g = ((((v >>> 8) & 0xff) * a + 127) / 255) | 0;
      var b = ((((v >>> 16) & 0xff) * a + 127) / 255) | 0;
      words[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

function pagePictures(lang, virtualClock) {
  var english = typeof HPEnglishPictures !== 'undefined' ? HPEnglishPictures : [];
  // What the launch waits for (GameApplication: the two shared atlases and the digits).
  var LAUNCH = ['UIResoure.png', 'level_image.png', 'num.png', 'time_font.png'];
  var TIMEOUT_MS = 15000, RETRY_AFTER_MS = [1000, 3000];
  var coming = {};  // URL -> promise of its pixels, until handed over
  // /assets/en/UIResoure.png is pictures/en/UIResoure.webp.
  var urlOf = function (path) { return encodeURI(path.replace(/^\/assets\//, 'pictures/').replace(/\.png$/, '.webp')); };
  var pathOf = function (name) { return '/assets/' + (lang === 'en' && english.indexOf(name) >= 0 ? 'en/' : '') + name; };
  var heapString = function (text) {
    var size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
  };
  // One fetch that gives up after a while (a server that never answers).
  function fetchOnce(url) {
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, TIMEOUT_MS);
    return fetch(url, {signal: abort.signal}).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).finally(function () { clearTimeout(timer); });
  }
  function fetchWithRetries(url) {
    var attempt = 0;
    var go = function () {
      return fetchOnce(url).catch(function (e) {
        if (attempt >= RETRY_AFTER_MS.length) throw e;
        console.warn('heartpuzzle: ' + url + ' could not be fetched (' + e.message + '); trying again');
        var wait = RETRY_AFTER_MS[attempt++];
        return new Promise(function (resolve) { setTimeout(resolve, wait); }).then(go);
      });
    };
    return go();
  }
  // Decoding runs in workers, so that reading a large picture out holds up no
  // frame, and several pictures decode at once. They are started with the
  // page, as a worker takes a while to come up. Where the browser will not make
  // one, or a worker fails a picture, the page does it.
  var WORKERS = Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
  var workers = [], nextJob = 1;
  function startWorker() {
    var source = 'var premultiplyToArgb = ' + premultiplyToArgb.toString() + ';\n' +
      'var decode = ' + enginePixels.toString() + ';\n' +
      'self.onmessage = function (e) {\n' +
      '  decode(e.data.blob).then(function (p) {\n' +
      '    self.postMessage({id: e.data.id, width: p.width, height: p.height, data: p.data}, [p.data]);\n' +
      '  }, function (error) { self.postMessage({id: e.data.id, error: String((error && error.message) || error)}); });\n' +
      '};\n';
    var w = {thread: new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'}))), jobs: {}, busy: 0};
    w.thread.onmessage = function (e) {
      var job = w.jobs[e.data.id];
      delete w.jobs[e.data.id];
      --w.busy;
      if (e.data.error) job.fail(e.data.error);
      else job.done({width: e.data.width, height: e.data.height, data: e.data.data});
    };
    w.thread.onerror = function (e) {
      e.preventDefault();
      w.thread.terminate();
      workers.splice(workers.indexOf(w), 1);
      Object.keys(w.jobs).forEach(function (id) { w.jobs[id].fail('the decoding worker stopped'); });
      w.jobs = {};
    };
    workers.push(w);
  }
  function startWorkers() {
    try {
      while (workers.length < WORKERS) startWorker();
    } catch (e) {
      // No workers here: the page decodes.
    }
  }
  // A large picture is bands, whole WebP files one after another
  // (convert_pictures.py): each is decoded by a worker of its own, and the
  // bands are stacked as the game writes them in.
  function bandsOf(file) {
    var bands = [], at = 0, view = new DataView(file);
    while (at + 12 <= file.byteLength && view.getUint32(at) === 0x52494646) {  // RIFF
      var bytes = 8 + view.getUint32(at + 4, true);
      bytes += bytes & 1;
      bands.push(new Blob([new Uint8Array(file, at, Math.min(bytes, file.byteLength - at))], {type: 'image/webp'}));
      at += bytes;
    }
    return bands.length ? bands : [new Blob([file])];
  }
  function pictureOf(file) {
    return Promise.all(bandsOf(file).map(pixelsOf)).then(function (bands) {
      var height = 0;
      bands.forEach(function (band) {
        if (band.width !== bands[0].width) throw new Error('bands of different widths');
        height += band.height;
      });
      return {width: bands[0].width, height: height, bands: bands};
    });
  }
  function pixelsOf(blob) {
    var w = workers.reduce(function (best, x) { return !best || x.busy < best.busy ? x : best; }, null);
    if (!w) return enginePixels(blob);
    return new Promise(function (resolve, reject) {
      var id = nextJob++;
      ++w.busy;
      w.jobs[id] = {
        done: resolve,
        fail: function (why) {
          console.warn('heartpuzzle: a picture decoded in the page instead of its worker: ' + why);
          enginePixels(blob).then(resolve, reject);
        },
      };
      w.thread.postMessage({id: id, blob: blob});
    });
  }
  function want(url) {
    if (!coming[url]) {
      coming[url] = fetchWithRetries(url).then(pictureOf);
      coming[url].catch(function () {});  // reported to the game when it asks
    }
    return coming[url];
  }
  // A browser without these has its pictures decoded by the game (readNow).
  var decodes = typeof createImageBitmap === 'function' && typeof OffscreenCanvas === 'function';
  if (!virtualClock && decodes) {
    startWorkers();
    LAUNCH.forEach(function (name) { want(urlOf(pathOf(name))); });
  }
  return {
    decodes: decodes,
    urlOf: urlOf,
    start: function (ticket, path) {
      var url = urlOf(path);
      want(url).then(function (got) {
        delete coming[url];
        var at = Module._hp_web_picture_room(ticket, got.width, got.height, heapString(path));
        if (!at) return;  // a size the game refuses, reported by it
        got.bands.forEach(function (band) {
          HEAPU8.set(new Uint8Array(band.data), at);
          at += band.data.byteLength;
        });
        Module._hp_web_picture_filled(ticket);
      }, function (e) {
        delete coming[url];
        var why = url + ' could not be fetched or decoded (' + ((e && e.message) || e) + ')';
        console.warn('heartpuzzle: ' + why);
        Module._hp_web_picture_failed(ticket, heapString(path + ': ' + why));
      });
    },
    // The file's bytes in the game's memory (malloc'd; their count at size),
    // or 0 with minus the HTTP status at size (0: no answer).
    readNow: function (path, size) {
      var url = urlOf(path), request = new XMLHttpRequest(), status = 0;
      try {
        request.open('GET', url, false);
        request.overrideMimeType('text/plain; charset=x-user-defined');  // bytes as they are
        request.send(null);
        status = request.status;
      } catch (e) {
        status = 0;
      }
      if (status !== 200) {
        console.warn('heartpuzzle: ' + url + ' could not be fetched (' + (status ? 'HTTP ' + status : 'no answer') + ')');
        HEAP32[size >> 2] = -status;
        return 0;
      }
      var text = request.responseText, at = _malloc(text.length);
      for (var i = 0; i < text.length; ++i) HEAPU8[at + i] = text.charCodeAt(i) & 0xff;
      HEAP32[size >> 2] = text.length;
      return at;
    },
  };
}

var HP = (function () {
  var params = new URLSearchParams(location.search);
  var hp = {
    virtualClock: params.get('clock') === 'virtual',
    // ?events: the protocol's `events` has a log to answer from (tests ask
    // for it); without it the page keeps none.
    eventLog: params.has('events'),
    firstFrameMs: null,
  };
  // ?lang=zh|en; otherwise the browser's language, except on the virtual clock,
  // which answers as the headless driver does (Chinese).
  var lang = params.get('lang');
  if (lang !== 'zh' && lang !== 'en') {
    lang = hp.virtualClock || /^zh\b/i.test(navigator.language || '') ? 'zh' : 'en';
  }
  hp.language = lang;

  // ---- canvas: its pixels follow its box and the device pixel ratio ---------
  // At every resize, rotation or zoom the canvas gets its box's size in device
  // pixels (at most 3 a CSS pixel: more shows nothing finer) and the game
  // takes the new frame. The game draws its view centred, with bars where the
  // shape is beyond a phone's; a portrait screen gets a hint in the bar above.
  var canvas = Module.canvas || document.getElementById('canvas');
  Module.canvas = canvas;
  var turnHint = document.createElement('div');
  turnHint.className = 'hp-turn-hint';
  turnHint.textContent = lang === 'zh' ? '\u6a2a\u8fc7\u624b\u673a\uff0c\u753b\u9762\u66f4\u5927'
                                       : 'Turn your phone sideways for a bigger picture';
  turnHint.style.cssText = 'position:fixed;display:none;align-items:center;justify-content:center;' +
    'text-align:center;pointer-events:none;color:#ddd;font:16px sans-serif;padding:0 12px;box-sizing:border-box';
  // The game's narrowest shape (16:9): a taller box has bars above and below.
  var NARROWEST = 16 / 9;
  function placeTurnHint(box) {
    var bar = (box.height - box.width / NARROWEST) / 2;
    var show = box.height > box.width && bar >= 24 && !document.body.classList.contains('hp-ended');
    // Shown and hidden through display: the flex layout it needs would
    // override the hidden attribute.
    turnHint.style.display = show ? 'flex' : 'none';
    if (!show) return;
    turnHint.style.left = box.left + 'px';
    turnHint.style.top = box.top + 'px';
    turnHint.style.width = box.width + 'px';
    turnHint.style.height = bar + 'px';
  }
  // ---- the loading mark: the game has waited a while for pictures ----------
  // A ring spinning over the middle of the game's view, shown only once a wait
  // has lasted LOADING_AFTER_MS (a quick one shows nothing) and gone as soon
  // as it ends. The waits: from the page's start to the first frame (the page
  // is black meanwhile), and the game's for the next screen's pictures, which
  // it tells through waitingForPictures. Never takes a tap. A scripted page
  // (virtual clock) never shows it.
  var LOADING_AFTER_MS = 400;
  var loading = document.createElement('div');
  loading.className = 'hp-loading';
  loading.setAttribute('role', 'status');
  loading.setAttribute('aria-label', lang === 'zh' ? '\u52a0\u8f7d\u4e2d' : 'Loading');
  loading.style.cssText = 'position:fixed;display:none;width:36px;height:36px;margin:-18px 0 0 -18px;' +
    'box-sizing:border-box;border-radius:50%;border:4px solid rgba(255,255,255,.3);border-top-color:#fff;' +
    'box-shadow:0 0 0 10px rgba(0,0,0,.35);pointer-events:none';
  var loadingWaits = {start: hp.virtualClock ? null : 0, pictures: null};  // since when (performance.now()), or null
  var loadingTimer = null, loadingSpin = null;
  function placeLoading(box) {
    loading.style.left = box.left + box.width / 2 + 'px';
    loading.style.top = box.top + box.height / 2 + 'px';
  }
  function showLoading() {
    loadingTimer = null;
    if (!loading.parentNode) document.body.appendChild(loading);
    placeLoading(canvas.getBoundingClientRect());
    // Through display, as the turn hint: an inline display beats [hidden].
    loading.style.display = 'block';
    if (loading.animate && !loadingSpin) {
      loadingSpin = loading.animate([{transform: 'rotate(0deg)'}, {transform: 'rotate(360deg)'}],
                                    {duration: 900, iterations: Infinity});
    }
  }
  function updateLoading() {
    var since = [loadingWaits.start, loadingWaits.pictures].filter(function (t) { return t !== null; });
    if (!since.length || (document.body && document.body.classList.contains('hp-ended'))) {
      clearTimeout(loadingTimer);
      loadingTimer = null;
      loading.style.display = 'none';
      if (loadingSpin) loadingSpin.cancel();
      loadingSpin = null;
      return;
    }
    if (loading.style.display !== 'none' || loadingTimer !== null) return;
    var due = Math.min.apply(null, since) + LOADING_AFTER_MS - performance.now();
    loadingTimer = setTimeout(showLoading, Math.max(0, due));
  }
  function loadingWait(name, on) {
    if (on === (loadingWaits[name] !== null)) return;
    loadingWaits[name] = on ? performance.now() : null;
    // A wait that ends restarts the delay for the one left.
    if (!on) { clearTimeout(loadingTimer); loadingTimer = null; }
    updateLoading();
  }
  hp.waitingForPictures = function (waiting) { if (!hp.virtualClock) loadingWait('pictures', waiting); };
  updateLoading();
  function fitCanvas() {
    var box = canvas.getBoundingClientRect();
    var ratio = Math.min(window.devicePixelRatio || 1, 3);
    var width = Math.max(1, Math.round(box.width * ratio));
    var height = Math.max(1, Math.round(box.height * ratio));
    if (document.body && !turnHint.parentNode) document.body.appendChild(turnHint);
    placeTurnHint(box);
    placeLoading(box);
    if (canvas.width === width && canvas.height === height) return;
    canvas.width = width;
    canvas.height = height;
    if (Module._hp_web_canvas_resized) Module._hp_web_canvas_resized();
  }
  hp.fitCanvas = fitCanvas;
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('orientationchange', fitCanvas);
  // The pixel ratio can change with nothing resized (the window moved to a
  // sharper screen), and not every browser says so: looked at every frame.
  (function watchRatio(seen) {
    var ratio = window.devicePixelRatio;
    if (ratio !== seen) fitCanvas();
    requestAnimationFrame(function () { watchRatio(ratio); });
  })(window.devicePixelRatio);
  // A canvas shown after launching hidden (a 1x1 box), or resized by the page around it.
  if (window.ResizeObserver) new ResizeObserver(fitCanvas).observe(canvas);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  hp.fail = function (message) {
    var box = document.getElementById('status');
    if (box) { box.textContent = message; box.hidden = false; }
    loadingWait('start', false);
    console.error(message);
  };

  // ---- stored progress: /data in IndexedDB, one tab playing (storage.js) ------
  HPStorage.mount({
    language: lang,
    // Another tab takes over: the game ends here as if the player had left it.
    stopGame: function () { if (Module._hp_web_exit_answer) Module._hp_web_exit_answer(1); },
    notice: function (text) {
      if (Module._hp_web_notice) ccall('hp_web_notice', null, ['string'], [text]);
    },
  });
  hp.pictures = pagePictures(lang, hp.virtualClock);
  hp.syncStorage = HPStorage.save;
  hp.storageSynced = HPStorage.synced;

  // ---- sound -----------------------------------------------------------------
  // Each file is decoded once; a play asked for before its decoding finished
  // starts when it has (unless stopped meanwhile). Pausing remembers where the
  // sound was, resuming starts it again from there. Making the context takes a
  // while, so it is made after the first frame (or at the first gesture, if
  // sooner); what the game asks before then waits for it.
  var Context = window.AudioContext || window.webkitAudioContext;
  var contextMade;
  var audio = {
    context: null,
    made: new Promise(function (resolve) { contextMade = resolve; }),
    buffers: {},
    effects: {},
    music: null,
    volumes: {music: 1, effects: 1},
    started: [],  // the files actually started on the context, in order
  };
  hp.audio = audio;
  audio.open = function () {
    if (audio.context || !Context) return;
    audio.context = new Context();
    audio.musicGain = audio.context.createGain();
    audio.effectsGain = audio.context.createGain();
    audio.musicGain.gain.value = audio.volumes.music;
    audio.effectsGain.gain.value = audio.volumes.effects;
    audio.musicGain.connect(audio.context.destination);
    audio.effectsGain.connect(audio.context.destination);
    contextMade();
  };
  if (Context) {
    // Browsers let sound start only after the player's first gesture.
    var unlock = function () {
      audio.open();
      if (audio.context.state !== 'running') audio.context.resume();
    };
    ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
      document.addEventListener(type, unlock, {capture: true});
    });
  }
  // Only once the context is made.
  // The packs hold empty stand-ins for the sounds: each is fetched from
  // sounds/ when first asked for, so none holds up the start.
  function soundBytes(path) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return Promise.reject(new Error('cannot read ' + path));
    }
    if (bytes.length) return Promise.resolve(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
    var url = encodeURI(path.replace(/^\/assets\//, 'sounds/'));
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error('cannot fetch ' + url + ' (' + r.status + ')');
      return r.arrayBuffer();
    });
  }
  audio.load = function (path) {
    if (!audio.buffers[path]) {
      audio.buffers[path] = soundBytes(path).then(function (data) {
        return new Promise(function (resolve, reject) {
          audio.context.decodeAudioData(data, resolve, function () { reject(new Error('cannot decode ' + path)); });
        });
      });
      audio.buffers[path].catch(function (e) { console.warn('heartpuzzle: ' + e.message); });
    }
    return audio.buffers[path];
  };
  audio.preload = function (path) {
    audio.made.then(function () { return audio.load(path); }).catch(function () {});
  };
  audio.unload = function (path) { delete audio.buffers[path]; };

  // A sound: one file, played from an offset, looping or not.
  // kind: 'music' or 'effects', the gain it plays through.
  function Sound(path, loop, kind) {
    this.path = path; this.loop = loop; this.kind = kind;
    this.offset = 0; this.source = null; this.buffer = null;
    this.paused = false; this.stopped = false;
  }
  Sound.prototype.play = function () {
    var self = this;
    audio.made.then(function () { return audio.load(self.path); }).then(function (buffer) {
      self.buffer = buffer;
      if (!self.stopped && !self.paused) self.start();
    }, function () {});
  };
  Sound.prototype.start = function () {
    var source = audio.context.createBufferSource();
    source.buffer = this.buffer;
    source.loop = this.loop;
    source.connect(audio[this.kind + 'Gain']);
    var self = this;
    source.onended = function () { if (self.source === source && !self.loop) self.stopped = true; };
    this.startedAt = audio.context.currentTime - this.offset;
    source.start(0, this.offset % this.buffer.duration);
    this.source = source;
    audio.started.push(this.path.replace(/^.*\//, ''));
  };
  Sound.prototype.halt = function () {
    if (!this.source) return;
    var source = this.source;
    this.source = null;
    source.onended = null;
    try { source.stop(); } catch (e) { /* never started */ }
  };
  Sound.prototype.pause = function () {
    if (this.stopped || this.paused) return;
    this.paused = true;
    if (this.source) this.offset = audio.context.currentTime - this.startedAt;
    this.halt();
  };
  Sound.prototype.resume = function () {
    if (this.stopped || !this.paused) return;
    this.paused = false;
    if (this.buffer) this.start(); else this.play();
  };
  Sound.prototype.stop = function () { this.stopped = true; this.halt(); };

  // Without WebAudio the game plays silently.
  function withContext(f) {
    return function () { if (Context) return f.apply(null, arguments); };
  }
  audio.playMusic = withContext(function (path, loop) {
    if (audio.music) audio.music.stop();
    audio.music = new Sound(path, loop, 'music');
    audio.music.play();
  });
  audio.stopMusic = withContext(function () { if (audio.music) audio.music.stop(); audio.music = null; });
  audio.pauseMusic = withContext(function () { if (audio.music) audio.music.pause(); });
  audio.resumeMusic = withContext(function () { if (audio.music) audio.music.resume(); });
  audio.playEffect = withContext(function (id, path, loop) {
    var sound = new Sound(path, loop, 'effects');
    audio.effects[id] = sound;
    sound.play();
  });
  function effect(id, op) { var s = audio.effects[id]; if (s) { s[op](); if (s.stopped) delete audio.effects[id]; } }
  function allEffects(op) { Object.keys(audio.effects).forEach(function (id) { effect(id, op); }); }
  audio.stopEffect = withContext(function (id) { effect(id, 'stop'); });
  audio.pauseEffect = withContext(function (id) { effect(id, 'pause'); });
  audio.resumeEffect = withContext(function (id) { effect(id, 'resume'); });
  audio.pauseAllEffects = withContext(function () { allEffects('pause'); });
  audio.resumeAllEffects = withContext(function () { allEffects('resume'); });
  audio.stopAllEffects = withContext(function () { allEffects('stop'); });
  audio.setMusicVolume = withContext(function (v) {
    audio.volumes.music = v;
    if (audio.musicGain) audio.musicGain.gain.value = v;
  });
  audio.setEffectsVolume = withContext(function (v) {
    audio.volumes.effects = v;
    if (audio.effectsGain) audio.effectsGain.gain.value = v;
  });

  // ---- device motion ----------------------------------------------------------
  // Read here from the event's own fields rather than through emscripten's
  // devicemotion callback: Debian's emscripten 3.1.6 works out which fields an
  // event has (supportedFields) but never stores that in the struct it hands
  // to the callback, so the game would take every event for one without
  // acceleration. The game turns the axes with the screen's angle.
  window.addEventListener('devicemotion', function (e) {
    var a = e.accelerationIncludingGravity;
    if (!a || typeof a.x !== 'number' || typeof a.y !== 'number' || typeof a.z !== 'number') return;
    if (Module._hp_web_motion) Module._hp_web_motion(a.x, a.y, a.z);
  });
  // Where motion needs the player's leave (iOS), it is asked on the first tap.
  if (window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission === 'function') {
    var askMotion = function () {
      ['touchend', 'click'].forEach(function (type) { document.removeEventListener(type, askMotion, true); });
      DeviceMotionEvent.requestPermission().then(function (answer) {
        if (answer !== 'granted') console.warn('heartpuzzle: device motion refused; the arrow keys tilt instead');
      }, function (e) { console.warn('heartpuzzle: device motion could not be asked for: ' + e); });
    };
    ['touchend', 'click'].forEach(function (type) { document.addEventListener(type, askMotion, true); });
  }

  // ---- the host: requests, message boxes, the exit question ------------------
  var pageAlone = function (text) { console.log('heartpuzzle host request: ' + text); };
  if (typeof window.heartpuzzleHost !== 'function') window.heartpuzzleHost = pageAlone;
  // True when no embedding page took it: the game then notes it, as the window does.
  hp.hostRequest = function (text) {
    try {
      window.heartpuzzleHost(text);
    } catch (e) {
      console.warn('heartpuzzle: the host request handler failed: ' + e);
    }
    return window.heartpuzzleHost === pageAlone;
  };

  // A dialog over the canvas that does not stop the page (an alert would stop
  // the frames and every script).
  function dialog(title, message, buttons) {
    var shade = document.createElement('div');
    shade.className = 'hp-dialog';
    var box = document.createElement('div');
    var heading = document.createElement('h2');
    heading.textContent = title;
    var text = document.createElement('p');
    text.textContent = message;
    box.appendChild(heading);
    box.appendChild(text);
    buttons.forEach(function (b) {
      var button = document.createElement('button');
      button.textContent = b.label;
      button.addEventListener('click', function () { shade.remove(); if (b.action) b.action(); });
      box.appendChild(button);
    });
    shade.appendChild(box);
    document.body.appendChild(shade);
  }
  // The game has stopped: its last picture (the exit question) goes, and the
  // text stands alone on a plain backdrop.
  hp.ended = function () {
    document.body.classList.add('hp-ended');
    turnHint.style.display = 'none';
    updateLoading();
    canvas.style.visibility = 'hidden';
    var box = document.getElementById('status');
    if (!box) {
      box = document.createElement('div');
      box.id = 'status';
      document.body.appendChild(box);
    }
    box.className = 'hp-ended-text';
    box.style.cssText = 'position:fixed;inset:0;display:flex;align-items:center;justify-content:center;' +
      'padding:24px;box-sizing:border-box;background:#111;color:#fff;font:18px sans-serif;text-align:center';
    box.textContent = 'Heart Puzzle has ended. Reload the page to play again.';
    box.hidden = false;
  };
  // The game's notice: one answer, labelled in the game's language.
  hp.messageBox = function (title, message, answer) { dialog(title, message, [{label: answer || 'OK'}]); };
  // A notice on top takes the keys the window's notice takes: Enter (keypad
  // Enter too) presses its answer, and so does the back key (Esc, Backspace),
  // which must not reach the game beneath it. Caught before the game's own
  // key listener on the window.
  window.addEventListener('keydown', function (e) {
    var shades = document.querySelectorAll('.hp-dialog');
    var top = shades[shades.length - 1];
    if (!top || ['Enter', 'Escape', 'Backspace'].indexOf(e.key) < 0) return;
    var answers = top.querySelectorAll('button');
    if (answers.length !== 1) return;
    e.preventDefault();
    e.stopPropagation();
    if (!e.repeat) answers[0].click();
  }, true);

  // Where the start-up time goes: the code and files are in (the runtime is
  // ready), then the launch and the first frame.
  Module.onRuntimeInitialized = function () { hp.runtimeReadyMs = performance.now(); };
  hp.firstFrame = function () {
    hp.firstFrameMs = performance.now();
    loadingWait('start', false);
    setTimeout(audio.open, 0);
    readyResolve();
  };

  // ---- window.heartpuzzle ------------------------------------------------------
  var readyResolve;
  var ready = new Promise(function (resolve) { readyResolve = resolve; });
  function call(name, value) {
    if (!Module._hp_web_host_call) throw new Error('the game has not started');
    var ok = ccall('hp_web_host_call', 'number', ['string', 'number'], [name, value | 0]);
    if (!ok) throw new Error('unknown host callback ' + name);
  }
  var callbacks = {};
  ['setADFrequency', 'setIsHidden', 'setIsHiddenAD', 'setIsKTPLAY', 'setShareAddCoinPic', 'addShareScore']
    .forEach(function (name) { callbacks[name] = function (value) { call(name, value); }; });
  window.heartpuzzle = Object.assign(callbacks, {
    // One line of the headless protocol; its one-line JSON answer. The line is
    // measured first: one longer than the protocol takes is answered without
    // entering the game, a shorter one is copied to the heap (never the stack)
    // with its NUL bytes, which the game refuses as the native driver does.
    command: function (line) {
      if (!Module._hp_web_command) return '{"ok":false,"error":"the game has not started"}';
      line = String(line);
      var size = lengthBytesUTF8(line);
      if (size > Module._hp_web_max_line_length()) return UTF8ToString(Module._hp_web_long_line_answer());
      var bytes = _malloc(size + 1);
      try {
        stringToUTF8(line, bytes, size + 1);
        return UTF8ToString(Module._hp_web_command(bytes, size));
      } finally {
        _free(bytes);
      }
    },
    // Resolves when the first frame of the game is drawn.
    ready: ready,
    // Resolves when the stored progress has reached IndexedDB; rejects when the
    // latest save failed.
    storageSynced: hp.storageSynced,
    audio: audio,
  });
  // When the first frame was drawn and when the runtime was ready before it
  // (performance.now() milliseconds), null before.
  Object.defineProperty(window.heartpuzzle, 'firstFrameMs', {get: function () { return hp.firstFrameMs; }});
  Object.defineProperty(window.heartpuzzle, 'runtimeReadyMs', {get: function () { return hp.runtimeReadyMs || null; }});
  return hp;
})();
