// The page's pictures, fetched when a screen needs them: the first menu from
// a small part of the page, a level's pictures when it is entered, and a
// picture that cannot be fetched. One case per run:
//   node tests/web/pictures_test.mjs CASE BUILD_WEB_DIR SCRIPTS_DIR
// Cases: first-menu, level, missing, loading.
import assert from 'node:assert/strict';

import {assertWon, caseArguments, enterTag1, runCase, script, send, waitForContent} from './harness.mjs';

const [caseName, buildDir, scriptsDir] = caseArguments('pictures_test.mjs', ['CASE', 'BUILD_WEB_DIR', 'SCRIPTS_DIR']);

// The most the page may take in before its first menu frame, as sent.
const FIRST_MENU_BYTES = 1.5e6;
const LAUNCH_PICTURES = ['UIResoure.png', 'level_image.png', 'num.png', 'time_font.png'];

// A page on the real clock in a fresh browser context, with every response
// noted: its path and the bytes it took on the wire, as Chromium counts them.
async function openCounted(browser, url, {block = null, before = null} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (before) await before(page);
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  const urls = new Map(), arrived = [];
  client.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  client.on('Network.loadingFinished', (e) => {
    const path = new URL(urls.get(e.requestId) || url).pathname.replace(/^\//, '');
    arrived.push({path: decodeURI(path), bytes: e.encodedDataLength});
  });
  const logs = [], errors = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  if (block) {
    // The server lacks them: the service worker, whose own fetches are not
    // intercepted here, must not answer for it from its copy.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (r) => (block(new URL(r.url()).pathname) ? r.respond({status: 404, body: 'gone'}) : r.continue()));
  }
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
  return {page, arrived, logs, errors, close: () => context.close()};
}

// Served as what they are: pictures/NAME.webp for the game's NAME.png.
const served = (name) => name.replace(/\.png$/, '.webp');
const fetched = (arrived, name) => arrived.some((a) => a.path.startsWith('pictures/') && a.path.endsWith('/' + served(name)));

const cases = {
  // The first menu frame comes after at most 1.5 MB: the code, the pack and
  // the launch's pictures; no level's picture is fetched before it.
  async 'first-menu'(browser, url) {
    for (const lang of ['zh', 'en']) {
      const {page, arrived, errors, close} = await openCounted(browser, url + '?lang=' + lang);
      await waitForContent(page, 'MainScene');
      const before = [...arrived];
      const bytes = before.reduce((a, f) => a + f.bytes, 0);
      assert.ok(bytes <= FIRST_MENU_BYTES, `${lang}: ${bytes} bytes before the first menu frame (at most ${FIRST_MENU_BYTES})`);
      for (const name of LAUNCH_PICTURES) assert.ok(fetched(before, name), `${lang}: ${name} fetched for the menu`);
      const pictures = before.filter((a) => a.path.startsWith('pictures/')).map((a) => a.path);
      const own = LAUNCH_PICTURES.map((n) => (lang === 'en' && n === 'UIResoure.png' ? 'pictures/en/' : 'pictures/') + served(n));
      assert.deepEqual(pictures.sort(), own.sort(), `${lang}: only the launch's pictures, in the page's language`);
      assert.deepEqual(errors, []);
      await close();
    }
  },

  // A level's pictures are fetched when it is entered (or when the selector
  // decodes the furthest level ahead), and the level plays: won by its script.
  // A browser that cannot decode for the page (no OffscreenCanvas) has the
  // game decode them, and plays the same.
  async level(browser, url) {
    const withoutDecoder = (page) => page.evaluateOnNewDocument(() => { delete self.OffscreenCanvas; });
    for (const before of [null, withoutDecoder]) {
      const {page, arrived, logs, errors, close} = await openCounted(browser, url + '?lang=en', {before});
      const how = before ? 'decoded by the game' : 'decoded by the browser';
      await waitForContent(page, 'MainScene');
      assert.ok(!fetched(arrived, 'Level_14.png'), `${how}: tag 1's atlas is not fetched for the menu`);
      await enterTag1(page);
      await waitForContent(page, 'Level_14');
      assert.ok(fetched(arrived, 'Level_14.png'), `${how}: tag 1's atlas fetched on the way in`);
      for (const line of script(scriptsDir, '1.win')) await send(page, line);
      await assertWon(page, 1);
      assert.deepEqual(logs.filter((l) => /fetched at once/.test(l)), [], `${how}: never a fetch that holds up a frame unasked`);
      // Read at once, a picture is a synchronous request; fetched for the browser to decode, a fetch().
      const readAtOnce = await page.evaluate(() => performance.getEntriesByType('resource')
        .filter((e) => e.initiatorType === 'xmlhttprequest' && e.name.includes('/pictures/')).length);
      if (before) assert.ok(readAtOnce > 0, `${how}: the game read its pictures`);
      else assert.equal(readAtOnce, 0, `${how}: no picture read at once`);
      assert.deepEqual(errors, [], how);
      await close();
    }
  },

  // A picture the server does not have: tried again, then a line names it;
  // the level still comes (without it) and the game goes on, its progress untouched.
  async missing(browser, url) {
    const {page, logs, errors, close} = await openCounted(browser, url + '?lang=en',
                                                          {block: (path) => path.endsWith('/Level_14.webp')});
    await waitForContent(page, 'MainScene');
    const before = (await send(page, 'state')).state;
    await enterTag1(page);
    await waitForContent(page, 'Level_14', 40000);
    assert.ok(logs.some((l) => /"Level_14\.png" unreadable: .*HTTP 404/.test(l)), `a line names the picture:\n${logs.join('\n')}`);
    // Its frames run by themselves: more than the one step's time passes.
    const t = (await send(page, 'step 1')).time;
    await new Promise((r) => setTimeout(r, 300));
    assert.ok((await send(page, 'step 1')).time - t > 0.1, 'the game goes on');
    const after = (await send(page, 'state')).state;
    assert.equal(after.score, before.score, 'the coins untouched');
    assert.equal(after.lastLevelTag, before.lastLevelTag, 'the levels untouched');
    assert.deepEqual(errors, []);
    await close();
  },

  // The loading mark: shown while the start or a level's pictures are slow
  // (the code and the level's atlas held up here), gone when the menu or the
  // level shows, never over a tap; a quick entry never shows it, nor does a
  // fetch the game is not waiting on (the selector's decoding ahead).
  async loading(browser, url) {
    // Every time the mark is shown or hidden, with the page's clock.
    const watchMark = (page) => page.evaluateOnNewDocument(() => {
      window.markSeen = [];
      new MutationObserver((records) => records.forEach((r) => {
        if (r.target.className !== 'hp-loading') return;
        const shown = r.target.style.display !== 'none';
        const last = window.markSeen[window.markSeen.length - 1];
        if (!last || last.shown !== shown) window.markSeen.push({shown, at: performance.now()});
      })).observe(document, {subtree: true, attributes: true, attributeFilter: ['style']});
    });
    const markShown = (page) => page.evaluate(() => {
      const mark = document.querySelector('.hp-loading');
      return !!mark && mark.style.display !== 'none';
    });
    const held = {'/heartpuzzle.wasm': 1500, '/pictures/Level_14.webp': 4000};
    const slow = async (page) => {
      await watchMark(page);
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', (r) => {
        const ms = held[new URL(r.url()).pathname];
        if (ms) setTimeout(() => r.continue(), ms); else r.continue();
      });
    };

    const {page, errors, close} = await openCounted(browser, url + '?lang=en', {before: slow});
    const start = await page.evaluate(() => ({seen: window.markSeen, first: window.heartpuzzle.firstFrameMs}));
    assert.ok(start.seen.some((s) => s.shown && s.at < start.first), 'the mark is shown before the first frame');
    assert.ok(!(await markShown(page)), 'and gone at the first frame');
    await enterTag1(page);
    const tappedAt = await page.evaluate(() => performance.now());
    await page.waitForFunction(() => {
      const mark = document.querySelector('.hp-loading');
      return mark && mark.style.display !== 'none';
    }, {timeout: 10000});
    const sinceMenu = await page.evaluate((first) => window.markSeen.filter((s) => s.at > first), start.first);
    assert.ok(sinceMenu.every((s) => !s.shown || s.at > tappedAt), 'not shown while the selector decodes ahead');
    // The wait began at the tap, before tappedAt was read.
    const shownAt = sinceMenu.find((s) => s.shown).at;
    assert.ok(shownAt - tappedAt >= 250, `shown only after a while: ${shownAt - tappedAt} ms after the tap`);
    const over = await page.evaluate(() => {
      const box = document.querySelector('.hp-loading').getBoundingClientRect();
      const view = document.getElementById('canvas').getBoundingClientRect();
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      return {x, y, midX: view.left + view.width / 2, midY: view.top + view.height / 2,
              hit: document.elementFromPoint(x, y).id};
    });
    assert.ok(Math.abs(over.x - over.midX) < 1 && Math.abs(over.y - over.midY) < 1, `centred on the view: ${JSON.stringify(over)}`);
    assert.equal(over.hit, 'canvas', 'a tap on the mark lands on the game');
    await waitForContent(page, 'Level_14');
    assert.ok(!(await markShown(page)), 'gone when the level shows');
    for (const line of script(scriptsDir, '1.win')) await send(page, line);
    await assertWon(page, 1);
    assert.deepEqual(errors, []);
    await close();

    // Nothing held up: once the menu is drawn, the mark never shows.
    const quick = await openCounted(browser, url + '?lang=en', {before: watchMark});
    const first = await quick.page.evaluate(() => window.heartpuzzle.firstFrameMs);
    await enterTag1(quick.page);
    await waitForContent(quick.page, 'Level_14');
    const seen = await quick.page.evaluate(() => window.markSeen);
    assert.deepEqual(seen.filter((s) => s.shown && s.at > first), [], 'a quick entry shows no mark');
    assert.deepEqual(quick.errors, []);
    await quick.close();
  },
};

await runCase(cases, caseName, buildDir);
