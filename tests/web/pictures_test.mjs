// The page's pictures, fetched when a screen needs them: the first menu from
// a small part of the page, a level's pictures when it is entered, and a
// picture that cannot be fetched. One case per run:
//   node tests/web/pictures_test.mjs CASE BUILD_WEB_DIR SCRIPTS_DIR
// Cases: first-menu, level, missing.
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
};

await runCase(cases, caseName, buildDir);
