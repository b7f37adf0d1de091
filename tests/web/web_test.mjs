// The web build in headless Chromium, one case per run:
//   node tests/web/web_test.mjs CASE BUILD_WEB_DIR HEADLESS_PROGRAM SCRIPTS_DIR
// Cases: load, menu-shot, host-requests, context-restored, first-frame, installable, protocol-win, pointer-win, touch-win, touch-win-separate, reload, audio, envelopes, shift-drag.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {assertWon, caseArguments, command, dispatchTouches, nativeAnswers, open, runCase, script as scriptIn, send} from './harness.mjs';

const [caseName, buildDir, headless, scriptsDir] = caseArguments('web_test.mjs', ['CASE', 'BUILD_WEB_DIR', 'HEADLESS_PROGRAM', 'SCRIPTS_DIR']);

const HEIGHT = 640;  // the page is opened at 1340 x 640 CSS pixels, one pixel a point

const native = (lines) => nativeAnswers(headless, lines);
const script = (name) => scriptIn(scriptsDir, name);

// Two PNG data URLs compared in the page with the GL renderer's tolerance
// against the CPU one (tests/hosts/gl/gl_compare.h): a pixel matches when each
// channel is within LEVELS of the other picture's pixel, or of the range that
// channel spans over the 3x3 pixels around it there (edges half a pixel apart,
// antialiased on one side only), both ways; at most STRAYS match neither way.
const LEVELS = 12, STRAYS = 40;
async function comparePngs(page, a, b) {
  return page.evaluate(async (a, b, levels) => {
    const pixels = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height);
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.width !== q.width || p.height !== q.height) return {size: `${p.width}x${p.height} vs ${q.width}x${q.height}`};
    const w = p.width, h = p.height;
    const nearby = (x, y, from, to) => {
      for (let k = 0; k < 4; ++k) {
        let lo = 255, hi = 0;
        for (let dy = -1; dy <= 1; ++dy)
          for (let dx = -1; dx <= 1; ++dx) {
            const nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const v = to.data[(ny * w + nx) * 4 + k];
            lo = Math.min(lo, v);
            hi = Math.max(hi, v);
          }
        const v = from.data[(y * w + x) * 4 + k];
        if (v < lo - levels || v > hi + levels) return false;
      }
      return true;
    };
    let strays = 0, worst = 0, first = null;
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) {
        const i = (y * w + x) * 4;
        let d = 0;
        for (let k = 0; k < 4; ++k) d = Math.max(d, Math.abs(p.data[i + k] - q.data[i + k]));
        worst = Math.max(worst, d);
        if (d <= levels || (nearby(x, y, p, q) && nearby(x, y, q, p))) continue;
        ++strays;
        if (!first) first = [x, y];
      }
    return {strays, worst, first};
  }, a, b, LEVELS);
}

// A picture the page drew against the headless driver's after `frames`
// frames, drawn by the CPU renderer from the same (WebP) pictures the page
// packs, in the page's language (the two languages' atlases are encoded apart).
async function assertDrawnAsNatively(page, web, frames) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'heartpuzzle-shot-')), 'native.png');
  const lang = await page.evaluate(() => HP.language);
  const answers = nativeAnswers(headless, [`step ${frames}`, `shot ${file}`],
                                ['--assets', path.join(buildDir, 'assets-web'), '--lang', lang]);
  assert.equal(JSON.parse(answers[1]).ok, true, answers[1]);
  const cpu = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
  fs.rmSync(path.dirname(file), {recursive: true, force: true});
  const diff = await comparePngs(page, web, cpu);
  assert.ok(!diff.size, `sizes differ: ${diff.size}`);
  assert.ok(diff.strays <= STRAYS, `${diff.strays} stray pixels (at most ${STRAYS}), worst ${diff.worst}, first at ${diff.first}`);
}

const cases = {
  // The page comes up with no console error, and the protocol answers as the
  // headless driver does, bad lines and the event log included.
  async load(browser, url) {
    const errors = [];
    const page = await open(browser, url + '?clock=virtual&events', errors);
    const lines = ['state', 'step 2', 'tap 670 300', 'events', 'bogus', '', 'touch down 0 1 2 0 3 4',
                   'touch up 0 1 2', 'key back', 'host setADFrequency 3', 'host nope 1', 'step 2000000', 'state'];
    const expected = native(lines);
    for (let i = 0; i < lines.length; ++i)
      assert.equal(await page.evaluate((l) => window.heartpuzzle.command(l), lines[i]), expected[i], lines[i]);
    // The host callbacks from the page's script: a share reward lands in the coins.
    const coins = (await send(page, 'state')).state.score;
    await page.evaluate(() => window.heartpuzzle.addShareScore(20));
    await send(page, 'step 1');
    assert.equal((await send(page, 'state')).state.score, coins + 20);
    // One page at a time: a second one waits while the first plays.
    await page.close();
    // The English page loads its own pictures with words.
    const english = await open(browser, url + '?clock=virtual&lang=en', errors);
    assert.equal((await send(english, 'step 1')).frame, 1);
    assert.ok(await english.evaluate(() => performance.getEntriesByType('resource')
      .some((e) => e.name.endsWith('/pictures/en/UIResoure.webp'))), 'English pictures');
    await english.close();
    // On the real clock the frames run by themselves.
    const live = await open(browser, url, errors);
    await new Promise((r) => setTimeout(r, 500));
    const t = (await send(live, 'step 1')).time;
    assert.ok(t > 0.1, `the real clock runs (time ${t})`);
    // A page opened without ?events keeps no log, and says so; the rest of the protocol answers.
    assert.deepEqual(await command(live, 'events'),
                     {ok: false, error: 'events: this game was started without an event log'});
    assert.equal((await send(live, 'goto 2')).ok, true);
    assert.equal((await send(live, 'state')).state.currentLevelTag, 2);
    assert.deepEqual(errors, [], 'console errors');
  },

  // The main menu drawn with WebGL matches the CPU renderer's picture of the same pictures.
  async 'menu-shot'(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'step 60');
    const web = (await send(page, 'shot menu.png')).path;
    assert.match(web, /^data:image\/png;base64,/);
    await assertDrawnAsNatively(page, web, 60);
  },

  // A request the page alone cannot carry out (feedback, a share) gets the
  // window's note in the game; a page with a host of its own hands it over
  // and shows nothing.
  async 'host-requests'(browser, url) {
    const feedback = async (page) => {
      await send(page, 'wait 2');
      const [x0, y0, x1, y1] = (await send(page, 'find feedback-1.png')).nodes[0].box;
      await send(page, `tap ${(x0 + x1) / 2} ${(y0 + y1) / 2}`);
      await send(page, 'wait 0.5');
      return (await send(page, 'find toast_bg.png')).nodes.length;
    };
    const alone = await open(browser, url + '?clock=virtual');
    assert.equal(await feedback(alone), 1, 'the page alone notes the feedback request');
    await alone.close();
    const hosted = await open(browser, url + '?clock=virtual', [], (p) => p.evaluateOnNewDocument(() => {
      window.requests = [];
      window.heartpuzzleHost = (text) => window.requests.push(JSON.parse(text).func);
    }));
    assert.equal(await feedback(hosted), 0, 'a page with a host leaves it to the host');
    assert.ok((await hosted.evaluate(() => window.requests)).includes('feedback'), 'the host got it');
  },

  // A lost drawing surface comes back with every picture drawn as before,
  // uploaded again from the pixels the game keeps: none is fetched again.
  async 'context-restored'(browser, url) {
    const errors = [];
    const page = await open(browser, url + '?clock=virtual', errors);
    await send(page, 'step 60');
    const pictures = () => page.evaluate(() => performance.getEntriesByType('resource')
      .filter((e) => e.name.includes('/pictures/')).length);
    const before = await pictures();
    await page.evaluate(() => new Promise((resolve) => {
      const canvas = document.getElementById('canvas');
      const lose = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
      canvas.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 50), {once: true});
      canvas.addEventListener('webglcontextrestored', () => setTimeout(resolve, 0), {once: true});
      lose.loseContext();
    }));
    await assertDrawnAsNatively(page, (await send(page, 'shot restored.png')).path, 60);
    assert.equal(await pictures(), before, 'pictures fetched again after the surface came back');
    assert.deepEqual(errors, [], 'console errors');
  },

  // The first frame the page presents is the menu one frame into its fly-in
  // (nothing drawn before its pictures are in): the canvas as it stands at the
  // end of the first task that drew with WebGL, before the browser composites
  // it, against the headless driver's first frame.
  async 'first-frame'(browser, url) {
    const page = await open(browser, url, [], (p) => p.evaluateOnNewDocument(() => {
      window.firstPresented = null;
      let firstDraw = null;
      for (const name of ['clear', 'drawArrays', 'drawElements']) {
        const draw = WebGLRenderingContext.prototype[name];
        WebGLRenderingContext.prototype[name] = function (...args) {
          if (firstDraw === null) {
            firstDraw = performance.now();
            // Once the task that draws has finished: its drawing buffer still holds the frame.
            queueMicrotask(() => {
              window.firstPresented = {png: this.canvas.toDataURL('image/png'), start: firstDraw, end: performance.now()};
            });
          }
          return draw.apply(this, args);
        };
      }
    }));
    await page.waitForFunction(() => window.firstPresented);
    const first = await page.evaluate(() => ({...window.firstPresented, reported: window.heartpuzzle.firstFrameMs}));
    assert.ok(first.reported >= first.start && first.reported <= first.end,
              `firstFrameMs (${first.reported}) is not the first frame drawn (${first.start}-${first.end})`);
    await assertDrawnAsNatively(page, first.png, 1);
  },

  // Installable: the manifest's icons (192 and 512 among them) are PNGs of
  // their stated sizes, the service worker keeps them, and Chromium finds
  // nothing missing for an install.
  async installable(browser, url) {
    const page = await open(browser, url);
    await page.evaluate(() => window.heartpuzzle.offlineReady);
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const worker = await (await fetch('heartpuzzle-sw.js')).text();
      return Promise.all(manifest.icons.map(async (icon) => {
        const img = new Image();
        img.src = icon.src;
        await img.decode();
        return {...icon, got: `${img.naturalWidth}x${img.naturalHeight}`, kept: worker.includes(JSON.stringify(icon.src))};
      }));
    });
    for (const size of ['192x192', '512x512'])
      assert.ok(icons.some((icon) => icon.sizes === size), `no ${size} icon`);
    for (const icon of icons) {
      assert.equal(icon.got, icon.sizes, icon.src);
      assert.equal(icon.type, 'image/png', icon.src);
      assert.ok(icon.kept, `${icon.src} is not kept by the service worker`);
    }
    const client = await page.createCDPSession();
    const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'installability errors');
  },

  // Level tag 2 won through the protocol: the won dialog, the next tag open, the coins paid.
  async 'protocol-win'(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 2');
    for (const line of script('2.win')) await send(page, line);
    await assertWon(page, 2);
    const state = (await send(page, 'state')).state;
    assert.equal(state.lastLevelTag, 3);
    assert.equal(state.score, 260);
  },

  // Level tag 3 won with the mouse on the canvas: its script's taps as real
  // pointer events, the frames stepped between them as the protocol's tap does.
  async 'pointer-win'(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 3');
    for (const line of script('3.win')) {
      const [verb, ...args] = line.split(/\s+/);
      if (verb === 'tap') {
        const [x, y] = args.map(Number);
        await page.mouse.move(x, HEIGHT - y);
        await page.mouse.down();
        await send(page, 'step');
        await page.mouse.up();
        await send(page, 'step');
      } else {
        assert.ok(verb === 'wait' || verb === 'step', `3.win: ${line} has no pointer form here`);
        await send(page, line);
      }
    }
    await assertWon(page, 3);
  },

  // Level tag 11 (pinch) won with two fingers: its script's touches as touch
  // events on the canvas, both fingers in each event as a touch screen sends
  // fingers that land together. (Dispatched from the page: the browser's input
  // emulation sends every finger in an event of its own.)
  async 'touch-win'(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 11');
    for (const line of script('11.win')) {
      const [verb, phase, ...args] = line.split(/\s+/);
      if (verb !== 'touch') {
        await send(page, line);
        continue;
      }
      const points = [];
      for (let i = 0; i < args.length; i += 3)
        points.push({id: Number(args[i]), x: Number(args[i + 1]), y: HEIGHT - Number(args[i + 2])});
      await dispatchTouches(page, phase, points);
    }
    await assertWon(page, 11);
  },

  // Level tag 11 again, its fingers as a browser may report them: landing an
  // event each, and each move event changing one finger while the other stays.
  async 'touch-win-separate'(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 11');
    await send(page, 'step');
    const y = HEIGHT - 320;
    const fingers = {0: 470, 1: 870};
    const event = (type, changedId) => page.evaluate((type, fingers, changedId, y) => {
      const canvas = document.getElementById('canvas');
      const touch = (id) => new Touch({identifier: id, target: canvas, clientX: fingers[id], clientY: y});
      const down = Object.keys(fingers).map(Number).filter((id) => type !== 'touchstart' || id <= changedId);
      const touches = type === 'touchend' ? [] : down.map(touch);
      canvas.dispatchEvent(new TouchEvent(type, {bubbles: true, cancelable: true, changedTouches: [touch(changedId)],
                                                 touches, targetTouches: touches}));
    }, type, fingers, changedId, y);
    await event('touchstart', 0);
    await send(page, 'step');
    await event('touchstart', 1);
    await send(page, 'step');
    // From 400 points apart to 220, one finger a move.
    for (const [id, x] of [[0, 500], [1, 840], [0, 530], [1, 810], [0, 560], [1, 780]]) {
      fingers[id] = x;
      await event('touchmove', id);
      await send(page, 'step');
    }
    await event('touchend', 0);
    await event('touchend', 1);
    await send(page, 'wait 4');
    await assertWon(page, 11);
  },

  // Progress survives a reload: what a win stored is read back from IndexedDB.
  async reload(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 2');
    for (const line of script('2.win')) await send(page, line);
    const before = (await send(page, 'state')).state;
    assert.equal(before.lastLevelTag, 3);
    await page.evaluate(() => window.heartpuzzle.storageSynced());
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null);
    const after = (await send(page, 'state')).state;
    assert.equal(after.score, before.score);
    assert.equal(after.lastLevelTag, 3);
    assert.equal(after.currentLevelTag, before.currentLevelTag);
  },

  // A level's music and effects are decoded and started on the WebAudio context.
  async audio(browser, url) {
    const page = await browser.newPage();
    // Counted below the game, at the context's own method.
    await page.evaluateOnNewDocument(() => {
      window.startedBuffers = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        if (this.buffer && this.buffer.duration > 0) ++window.startedBuffers;
        return start.apply(this, args);
      };
    });
    await page.goto(url + '?clock=virtual&events', {waitUntil: 'load'});
    await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null);
    await send(page, 'goto 2');
    for (const line of script('2.win')) await send(page, line);
    const events = (await send(page, 'events')).events;
    const effects = [...new Set(events.filter((e) => e.type === 'effect').map((e) => e.name))];
    assert.ok(effects.length > 0, 'the level played effects');
    // Decoding is asynchronous, and an effect stopped before its file was
    // decoded never starts: wait for the won sound, which nothing stops.
    assert.ok(effects.includes('common_win.mp3'), `effects ${effects}`);
    await page.waitForFunction(() => window.heartpuzzle.audio.started.includes('common_win.mp3'), {timeout: 20000});
    const started = await page.evaluate(() => window.heartpuzzle.audio.started);
    const asked = new Set(events.filter((e) => e.type === 'effect' || e.type === 'music').map((e) => e.name));
    assert.ok(started.every((n) => asked.has(n)), `started ${started}, asked for ${[...asked]}`);
    const counted = await page.evaluate(() => window.startedBuffers);
    assert.equal(counted, started.length, 'every start reached the context');
    assert.equal(await page.evaluate(() => window.heartpuzzle.audio.context.state), 'running');
  },

  // Shift+drag is two fingers as in the window: drawn leftwards, they close,
  // pass each other, land again and part, winning the rope (tag 16).
  async 'shift-drag'(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 16');
    const [x, y, moves] = [670, 230, 46];
    await page.keyboard.down('Shift');
    await page.mouse.move(x, HEIGHT - y);
    await page.mouse.down();
    await send(page, 'step');
    for (let i = 1; i <= moves; ++i) {
      await page.mouse.move(x - 460 * i / moves, HEIGHT - y);
      await send(page, 'step');
    }
    await page.mouse.up();
    await send(page, 'wait 6');
    await assertWon(page, 16);

    // The fingers start apart: a short drag towards the other one pinches
    // (tag 11's picture shrinks), as in the window, rather than spread from one point.
    await send(page, 'goto 11');
    const width = async () => {
      const [box] = (await send(page, 'find bg_27.png')).nodes.map((n) => n.box);
      return box[2] - box[0];
    };
    const before = await width();
    await page.mouse.move(670, HEIGHT - 320);
    await page.mouse.down();
    await send(page, 'step');
    await page.mouse.move(650, HEIGHT - 320);
    await send(page, 'step');
    const pinched = await width();
    await page.mouse.up();
    await page.keyboard.up('Shift');
    assert.ok(pinched < before, `a pinch: ${before} -> ${pinched}`);
  },

  // Tag 12 hides the right envelope at a random place: on the real clock the
  // places differ from start to start, on ?clock=virtual every start repeats.
  async envelopes(browser, url) {
    // One tab at a time: a second one would wait for the first's saves.
    const places = async (page, starts) => {
      const xs = [];
      for (let i = 0; i < starts; ++i) {
        await send(page, 'goto 12');
        const found = (await send(page, 'find letter_3_right.png')).nodes;
        assert.equal(found.length, 1, 'one right envelope');
        xs.push(found[0].pos[0]);
        await new Promise((r) => setTimeout(r, 30));  // the real clock moves on
      }
      await page.close();
      return xs;
    };
    const scripted = await places(await open(browser, url + '?clock=virtual'), 4);
    assert.equal(new Set(scripted).size, 1, `the virtual clock repeats: ${scripted}`);
    const again = await places(await open(browser, url + '?clock=virtual'), 1);
    assert.deepEqual(again, [scripted[0]], 'and repeats over page loads');
    const played = await places(await open(browser, url), 10);
    assert.ok(new Set(played).size > 1, `the real clock varies: ${played}`);
  },
};

await runCase(cases, caseName, buildDir);
