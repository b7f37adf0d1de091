// Stored progress for the page (put before the compiled code, ahead of page.js):
// the files of /data kept in the browser's IndexedDB, one record a file.
//
// - One tab plays. The play lock (Web Locks) is held by the tab whose game runs;
//   another tab says so and waits for it, or asks for it ("Play here"): the
//   playing tab then ends its game, lets its last save land and hands the lock
//   over, so the new tab reads everything the old one stored. A playing tab
//   that does not answer within 3 s (frozen in the background) has the lock
//   taken; it stores nothing more once it runs again.
// - The records keep the layout the runtime's IDBFS used (database "/data",
//   store "FILE_DATA", key the file's path, {timestamp, mode, contents}), so
//   progress stored by earlier builds loads, and they can read ours.
// - A damaged or stray record is skipped with a warning and never touched: the
//   intact files load, and a save writes and deletes only the files this tab
//   read or wrote.
// - A save re-reads which records exist, so a store emptied under the tab (the
//   site's data cleared) is filled again in full; a connection closed under it
//   is opened again.
// - A save that fails makes storageSynced() reject, and the player is told once
//   (until a save succeeds again).
var HPStorage = (function () {
  var ROOT = '/data';
  var DB_NAME = '/data', DB_VERSION = 21, STORE = 'FILE_DATA';
  var LOCK = 'heartpuzzle-play', CHANNEL = 'heartpuzzle-play', TAKE_OVER = 'heartpuzzle-take-over';
  var STEAL_AFTER_MS = 3000;

  var TEXTS = {
    en: {waiting: 'Heart Puzzle is open in another tab. It starts here when that tab is closed.',
         moved: 'Heart Puzzle is now played in another tab.',
         playHere: 'Play here',
         notSaved: 'Progress could not be saved'},
    zh: {waiting: '游戏已在另一个标签页中打开，那个标签页关闭后这里会自动开始。',
         moved: '游戏已转到另一个标签页中进行。',
         playHere: '在这里玩',
         notSaved: '进度未能保存'},
  };
  var texts = TEXTS.en;

  // 'claiming' (waiting for the play lock), 'loading', 'playing', 'leaving'
  // (handing over), 'moved' (another tab plays), 'unread' (the store could not
  // be read: it is never written over in this run).
  var state = 'claiming';
  var db = null;
  var stored = {};  // path -> {mode, contents}: what this tab knows the store holds
  var releaseLock = null;
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL) : null;
  var hooks = {stopGame: function () {}, notice: function () {}};

  function warn(text) { console.warn('heartpuzzle: ' + text); }

  // ---- the connection ----------------------------------------------------------
  function forget(d) {
    if (db === d) db = null;
  }
  function connection() {
    if (db) return Promise.resolve(db);
    return new Promise(function (resolve, reject) {
      var request;
      try {
        request = indexedDB.open(DB_NAME, DB_VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = function () {
        var d = request.result, store = d.objectStoreNames.contains(STORE)
          ? request.transaction.objectStore(STORE) : d.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function () {
        var d = request.result;
        // Closed by the browser (the site's data cleared) or by a newer version elsewhere.
        d.onclose = function () { forget(d); };
        d.onversionchange = function () { d.close(); forget(d); };
        db = d;
        resolve(d);
      };
      request.onerror = function () { reject(request.error || new Error('IndexedDB refused to open')); };
      request.onblocked = function () { reject(new Error('IndexedDB is blocked by another connection')); };
    });
  }
  function closeConnection() {
    if (!db) return;
    try { db.close(); } catch (e) { /* already closing */ }
    db = null;
  }

  // ---- loading -------------------------------------------------------------------
  function isDataPath(key) {
    if (typeof key !== 'string' || key.indexOf(ROOT + '/') !== 0) return false;
    return key.slice(ROOT.length + 1).split('/').every(function (part) {
      return part !== '' && part !== '.' && part !== '..';
    });
  }
  function bytesOf(contents) {
    if (contents instanceof Uint8Array) return contents;
    if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
    return null;
  }
  // Puts one record into /data; throws, naming what is wrong, for one that cannot be.
  function place(key, value) {
    if (!isDataPath(key)) throw new Error('not a path inside ' + ROOT);
    if (!value || typeof value !== 'object' || typeof value.mode !== 'number') throw new Error('no file mode');
    if (FS.isDir(value.mode)) {
      FS.mkdirTree(key);
      stored[key] = {mode: value.mode};
      return;
    }
    var bytes = bytesOf(value.contents);
    if (!FS.isFile(value.mode) || !bytes) throw new Error('neither a file nor a folder');
    FS.mkdirTree(key.replace(/\/[^/]*$/, ''));
    FS.writeFile(key, bytes);
    stored[key] = {mode: value.mode, contents: bytes};
  }
  // Every record, each read on its own: one that cannot even be read is skipped.
  function readRecords(d) {
    return new Promise(function (resolve, reject) {
      var transaction = d.transaction([STORE], 'readonly'), store = transaction.objectStore(STORE);
      var records = [];
      var keys = store.getAllKeys();
      keys.onsuccess = function () {
        keys.result.forEach(function (key) {
          var get = store.get(key);
          get.onsuccess = function () { records.push([key, get.result]); };
          get.onerror = function (e) {
            e.preventDefault();
            e.stopPropagation();
            warn('the stored record ' + String(key) + ' cannot be read (' + get.error + '); skipped');
          };
        });
      };
      transaction.oncomplete = function () { resolve(records); };
      transaction.onabort = function () { reject(transaction.error || new Error('reading was aborted')); };
    });
  }
  function load() {
    state = 'loading';
    return connection().then(readRecords).then(function (records) {
      // Folders before the files in them.
      records.sort(function (a, b) { return String(a[0]) < String(b[0]) ? -1 : 1; });
      records.forEach(function (record) {
        try {
          place(record[0], record[1]);
        } catch (e) {
          warn('the stored record ' + String(record[0]) + ' is left alone: ' + e.message);
        }
      });
      if (state === 'loading') state = 'playing';
    }, function (e) {
      if (state === 'loading') state = 'unread';
      warn('stored progress could not be read (' + e + '); this run starts afresh and stores nothing');
    });
  }

  // ---- saving --------------------------------------------------------------------
  function localFiles() {
    var files = {};
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name, mode = FS.stat(path).mode;
        if (FS.isDir(mode)) {
          files[path] = {mode: mode};
          walk(path);
        } else if (FS.isFile(mode)) {
          files[path] = {mode: mode, contents: FS.readFile(path)};
        }
      });
    })(ROOT);
    return files;
  }
  function same(a, b) {
    if (!a || !b || a.mode !== b.mode || !a.contents !== !b.contents) return false;
    if (!a.contents) return true;
    if (a.contents.length !== b.contents.length) return false;
    for (var i = 0; i < a.contents.length; ++i) if (a.contents[i] !== b.contents[i]) return false;
    return true;
  }
  // One transaction: what changed, or is missing from the store, is written;
  // what this tab stored and is gone from /data is deleted.
  function write(d) {
    var files = localFiles();
    return new Promise(function (resolve, reject) {
      var transaction = d.transaction([STORE], 'readwrite'), store = transaction.objectStore(STORE);
      var keys = store.getAllKeys();
      keys.onsuccess = function () {
        var present = {};
        keys.result.forEach(function (key) { if (typeof key === 'string') present[key] = true; });
        Object.keys(files).forEach(function (path) {
          if (present[path] && same(stored[path], files[path])) return;
          var record = {timestamp: new Date(), mode: files[path].mode};
          if (files[path].contents) record.contents = files[path].contents;
          store.put(record, path);
        });
        Object.keys(stored).forEach(function (path) { if (!files[path] && present[path]) store.delete(path); });
      };
      transaction.oncomplete = function () {
        stored = files;
        resolve();
      };
      transaction.onabort = function () { reject(transaction.error || new Error('the save was aborted')); };
    });
  }
  function attempt() {
    if (state === 'moved') return Promise.reject(new Error('the game is played in another tab'));
    if (state === 'unread') return Promise.reject(new Error('the stored progress could not be read'));
    // A connection the browser closed under us (the site's data cleared) fails at
    // once or on commit: once more on a fresh one.
    return connection().then(write).catch(function (e) {
      warn('saving failed (' + e + '); trying again on a new connection');
      closeConnection();
      return connection().then(write);
    });
  }

  // Saves never overlap: one asked for during another runs after it.
  var busy = false, again = false, failure = null, waiters = [];
  function save() {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    attempt().then(function () {
      failure = null;
    }, function (e) {
      if (!failure && state !== 'moved') hooks.notice(texts.notSaved);
      failure = e instanceof Error ? e : new Error(String(e));
      warn('progress could not be stored: ' + failure.message);
    }).then(function () {
      busy = false;
      if (again) {
        again = false;
        save();
        return;
      }
      var settle = waiters;
      waiters = [];
      settle.forEach(function (f) { f(); });
    });
  }
  // Resolves when every save asked for so far has landed; rejects when the
  // latest one failed.
  function synced() {
    return new Promise(function (resolve, reject) {
      var settle = function () { if (failure) reject(failure); else resolve(); };
      if (busy) waiters.push(settle); else settle();
    });
  }

  // ---- one tab plays ---------------------------------------------------------------
  var panel = null;
  function showPanel(text, onPlayHere) {
    hidePanel();
    panel = document.createElement('div');
    panel.className = 'hp-tab-note';
    panel.setAttribute('role', 'status');
    panel.style.cssText = 'position:fixed;inset:0;z-index:1000;display:flex;flex-direction:column;gap:16px;' +
      'align-items:center;justify-content:center;background:#000c;color:#fff;font:18px sans-serif;' +
      'text-align:center;padding:0 10%';
    var line = document.createElement('p');
    line.textContent = text;
    var button = document.createElement('button');
    button.textContent = texts.playHere;
    button.style.cssText = 'font:inherit;padding:8px 28px;border-radius:8px;border:0';
    button.addEventListener('click', onPlayHere);
    panel.appendChild(line);
    panel.appendChild(button);
    document.body.appendChild(panel);
  }
  function hidePanel() {
    if (panel) panel.remove();
    panel = null;
  }
  // Another tab plays now: this one stores nothing more and says so.
  function moved() {
    state = 'moved';
    showPanel(texts.moved, function () {
      // The game here has ended: a fresh page asks for the lock at once.
      try { sessionStorage.setItem(TAKE_OVER, '1'); } catch (e) { /* no session storage */ }
      location.reload();
    });
  }
  // The playing tab, asked by another: ends its game, lets its saves land,
  // then lets go of the lock.
  function handOver() {
    if (state !== 'playing') return;
    state = 'leaving';
    hooks.stopGame();
    synced().catch(function () {}).then(function () {
      moved();
      if (releaseLock) releaseLock();
    });
  }
  // The lock taken from this tab (it did not answer in time, e.g. frozen in
  // the background): as if it had handed over, without the last save.
  function lost(e) {
    if (!e || e.name !== 'AbortError' || state === 'moved') return;
    hooks.stopGame();
    moved();
  }
  if (channel) {
    channel.onmessage = function (e) {
      if (e.data && e.data.type === 'hand-over') handOver();
    };
  }
  // Resolves once this tab holds the play lock.
  function claim() {
    if (!navigator.locks) {
      warn('this browser has no Web Locks: two tabs could overwrite each other\'s progress');
      return Promise.resolve();
    }
    var takeOver = false;
    try {
      takeOver = sessionStorage.getItem(TAKE_OVER) === '1';
      sessionStorage.removeItem(TAKE_OVER);
    } catch (e) { /* no session storage */ }
    return new Promise(function (granted) {
      var held = false;
      var onLock = function (lock) {
        if (!lock || held) return null;
        held = true;
        hidePanel();
        granted();
        return new Promise(function (release) { releaseLock = release; });
      };
      // Asks the playing tab to hand over; one that does not answer in time
      // has the lock taken from it.
      var askHandOver = function () {
        if (channel) channel.postMessage({type: 'hand-over'});
        setTimeout(function () {
          if (!held) navigator.locks.request(LOCK, {steal: true}, onLock).catch(lost);
        }, channel ? STEAL_AFTER_MS : 0);
      };
      navigator.locks.request(LOCK, {ifAvailable: true}, onLock).then(function () {
        if (held) return;
        showPanel(texts.waiting, askHandOver);
        if (takeOver) askHandOver();
        navigator.locks.request(LOCK, onLock).catch(lost);
      }, lost);
    });
  }

  return {
    // Called by the page before the runtime starts. options: language ('en' or
    // 'zh'), stopGame() (ends the game in this tab), notice(text) (shows the
    // player a short note).
    mount: function (options) {
      texts = TEXTS[options.language] || TEXTS.en;
      if (options.stopGame) hooks.stopGame = options.stopGame;
      if (options.notice) hooks.notice = options.notice;
      Module.preRun = Module.preRun || [];
      Module.preRun.push(function () {
        FS.mkdir(ROOT);
        addRunDependency('heartpuzzle-storage');
        claim().then(load).then(function () { removeRunDependency('heartpuzzle-storage'); });
      });
    },
    save: save,
    synced: synced,
    // 'claiming', 'loading', 'playing', 'leaving', 'moved' or 'unread'.
    state: function () { return state; },
  };
})();
