// Stored progress in the page against what a browser does to it (a second tab,
// the site's data cleared, stray records, saves that fail) and the page played
// offline after a first visit. One case per run:
//   node tests/web/progress_test.mjs CASE BUILD_WEB_DIR SCRIPTS_DIR
// Cases: tabs, cleared, stray, failing, offline.
import assert from 'node:assert/strict';

import {assertWon, caseArguments, enterTag1, open, runCase, script, send, waitForContent} from './harness.mjs';

const [caseName, buildDir, scriptsDir] = caseArguments('progress_test.mjs', ['CASE', 'BUILD_WEB_DIR', 'SCRIPTS_DIR']);

const VIRTUAL = '?clock=virtual&lang=en';

async function state(page) {
  return (await send(page, 'state')).state;
}

// Wins level tag `tag` from the level selector's state through its script, and
// waits for the save.
async function win(page, tag) {
  await send(page, `goto ${tag}`);
  for (const line of script(scriptsDir, `${tag}.win`)) await send(page, line);
  await page.evaluate(() => window.heartpuzzle.storageSynced());
}

async function reload(page) {
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
}

// A page that does not start: another tab plays. Resolves once it says so.
async function openWaiting(browser, url) {
  const page = await browser.newPage();
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForSelector('.hp-tab-note', {timeout: 60000});
  return page;
}

async function notStarted(page) {
  return page.evaluate(() => window.heartpuzzle.firstFrameMs === null);
}

// Whether the rejection of storageSynced() in the page: its message, or null when it resolved.
function syncFailure(page) {
  return page.evaluate(() => window.heartpuzzle.storageSynced().then(() => null, (e) => String(e.message || e)));
}

const cases = {
  // One tab plays; a second waits, starts when the first closes, or takes over
  // when asked (taking the lock from one that does not answer), and always from
  // the progress the first stored.
  async tabs(browser, url) {
    const first = await open(browser, url + VIRTUAL);
    await win(first, 2);
    const won = await state(first);
    assert.equal(won.lastLevelTag, 3);

    const second = await openWaiting(browser, url + VIRTUAL);
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(await notStarted(second), 'the second tab waits');
    await first.close();
    await second.waitForFunction(() => window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
    await second.waitForSelector('.hp-tab-note', {hidden: true});
    assert.equal((await state(second)).lastLevelTag, 3, 'the second tab starts from the first one\'s win');
    assert.equal((await state(second)).score, won.score);

    // A third asks to play: the second hands over after its last save.
    await win(second, 3);
    const third = await openWaiting(browser, url + VIRTUAL);
    await third.click('.hp-tab-note button');
    await third.waitForFunction(() => window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
    assert.equal((await state(third)).lastLevelTag, 4, 'the third tab starts from the second one\'s win');
    await second.waitForSelector('.hp-tab-note');
    // What the tab that gave up changes afterwards is stored nowhere.
    await second.evaluate(() => window.heartpuzzle.addShareScore(500));
    await send(second, 'step 1');
    assert.match(await syncFailure(second), /another tab/);
    await reload(third);
    const after = await state(third);
    assert.equal(after.lastLevelTag, 4);
    assert.equal(after.score, won.score + 10, 'no coins from the tab that gave up');

    // A tab holding the lock that never answers (frozen in the background) has it taken.
    await third.close();
    const frozen = await browser.newPage();
    await frozen.goto(url + 'heartpuzzle.webmanifest');
    await frozen.evaluate(() => new Promise((held) => {
      navigator.locks.request('heartpuzzle-play', () => { held(); return new Promise(() => {}); });
    }));
    const fourth = await openWaiting(browser, url + VIRTUAL);
    await fourth.click('.hp-tab-note button');
    await fourth.waitForFunction(() => window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
    assert.equal((await state(fourth)).lastLevelTag, 4);
  },

  // The site's data cleared under a running game: the next save fills the store
  // again and a reload finds everything.
  async cleared(browser, url) {
    const page = await open(browser, url + VIRTUAL);
    await win(page, 2);
    const client = await page.target().createCDPSession();
    await client.send('Storage.clearDataForOrigin', {origin: new URL(url).origin, storageTypes: 'all'});
    await win(page, 3);
    assert.equal(await syncFailure(page), null, 'saving resumed');
    const before = await state(page);
    await reload(page);
    const after = await state(page);
    assert.equal(after.lastLevelTag, 4);
    assert.equal(after.score, before.score);
  },

  // Stray and damaged records beside the settings: the settings load, the
  // records stay as they were, and saving goes on.
  async stray(browser, url) {
    const page = await open(browser, url + VIRTUAL);
    await win(page, 2);
    const strays = await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/data');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        const tx = db.transaction(['FILE_DATA'], 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        const at = new Date();
        // Sorted before the settings file, so a load that stops at the first bad record misses it.
        const records = [
          ['/data/0-no-mode', {timestamp: at}],
          ['/data/1-odd-mode', {timestamp: at, mode: 0, contents: new Uint8Array(3)}],
          ['/data/2-text', {timestamp: at, mode: 33188, contents: 'not bytes'}],
          ['/data/3-plain', 'just a string'],
          ['/data/../outside', {timestamp: at, mode: 33188, contents: new Uint8Array(1)}],
          ['/elsewhere', {timestamp: at, mode: 33188, contents: new Uint8Array(1)}],
          [7, {timestamp: at, mode: 33188, contents: new Uint8Array(1)}],
        ];
        for (const [key, value] of records) store.put(value, key);
        tx.oncomplete = () => { db.close(); resolve(records.map((r) => r[0])); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    const before = await state(page);
    await reload(page);
    assert.equal((await state(page)).lastLevelTag, 3, 'the settings loaded beside the strays');
    assert.equal((await state(page)).score, before.score);
    await win(page, 3);
    await reload(page);
    assert.equal((await state(page)).lastLevelTag, 4, 'saving went on');
    const keys = await page.evaluate(() => new Promise((resolve) => {
      const request = indexedDB.open('/data');
      request.onsuccess = () => {
        const get = request.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
        get.onsuccess = () => { request.result.close(); resolve(get.result); };
      };
    }));
    for (const key of strays) assert.ok(keys.includes(key), `the stray record ${key} is left alone`);
  },

  // A store that refuses every write: storageSynced() rejects and the player is told.
  async failing(browser, url) {
    const page = await open(browser, url + VIRTUAL);
    await send(page, 'step 1');
    await page.evaluate(() => {
      IDBDatabase.prototype.transaction = function () { throw new DOMException('refused for the test', 'UnknownError'); };
    });
    await page.evaluate(() => window.heartpuzzle.addShareScore(20));
    await send(page, 'step 1');
    assert.match(await syncFailure(page), /refused for the test/);
    const text = JSON.stringify((await send(page, 'tree')).scene);
    assert.ok(text.includes('"text":"Progress could not be saved"'), 'the player is told');
  },

  // Once the first visit says it would load offline, the server goes: that
  // page plays on, then reloads and plays again, entering a level whose
  // pictures it never fetched itself (the service worker did).
  async offline(browser, url, server) {
    const page = await open(browser, url + '?lang=en');
    await page.evaluate(() => window.heartpuzzle.offlineReady);
    await page.evaluate(() => window.heartpuzzle.addShareScore(20));
    await send(page, 'step 1');
    await page.evaluate(() => window.heartpuzzle.storageSynced());
    server.close();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    const playTag1 = async (when) => {
      await enterTag1(page);
      await waitForContent(page, 'Level_14');
      for (const line of script(scriptsDir, '1.win')) await send(page, line);
      await assertWon(page, 1);
      assert.deepEqual(logs.filter((l) => /fetch/.test(l)), [], `${when}: every picture came from the worker's cache, decoded ahead`);
    };
    // The network gone during the first visit: the page that put the worker in plays on.
    await playTag1('the first visit');
    await page.evaluate(() => window.heartpuzzle.storageSynced());
    const coins = (await state(page)).score;
    await reload(page);
    assert.equal((await state(page)).score, coins, 'the stored coins, offline');
    await playTag1('a later visit');
  },
};

await runCase(cases, caseName, buildDir);
