// The page as a phone's game, in headless Chromium, one case per run:
//   node tests/web/screen_test.mjs CASE BUILD_WEB_DIR HEADLESS_PROGRAM SCRIPTS_DIR
// Cases: shapes, motion, levels, commands, keys, notice, ended.
import assert from 'node:assert/strict';

import {assertWon, caseArguments, dialogs, dispatchTouches, command, nativeAnswers, open, runCase, script, send} from './harness.mjs';

const [caseName, buildDir, headless, scriptsDir] = caseArguments('screen_test.mjs', ['CASE', 'BUILD_WEB_DIR', 'HEADLESS_PROGRAM', 'SCRIPTS_DIR']);

const DESIGN_HEIGHT = 640;
// Phones run from 16:9 to 21:9; beyond, the game keeps the nearest and shows bars.
const NARROWEST = 16 / 9, WIDEST = 21 / 9;

// Where the game's view lies on a canvas of w x h device pixels.
function expectedView(w, h) {
  const aspect = w / h;
  if (aspect < NARROWEST) {
    const vh = Math.min(h, Math.max(1, Math.round(w / NARROWEST)));
    return {x: 0, y: Math.floor((h - vh) / 2), width: w, height: vh};
  }
  if (aspect > WIDEST) {
    const vw = Math.min(w, Math.max(1, Math.round(h * WIDEST)));
    return {x: Math.floor((w - vw) / 2), y: 0, width: vw, height: h};
  }
  return {x: 0, y: 0, width: w, height: h};
}

// The canvas's size in device pixels and CSS pixels, and its view in both.
async function geometry(page) {
  const g = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {width: c.width, height: c.height, left: r.left, top: r.top, cssWidth: r.width, cssHeight: r.height};
  });
  g.view = expectedView(g.width, g.height);
  g.ratio = g.width / g.cssWidth;
  return g;
}

// A design point (origin bottom left) as page coordinates.
function clientAt(g, x, y) {
  const scale = g.view.height / DESIGN_HEIGHT / g.ratio;
  return {x: g.left + g.view.x / g.ratio + x * scale, y: g.top + g.view.y / g.ratio + (DESIGN_HEIGHT - y) * scale};
}

// Steps one frame and looks at what the canvas shows: how many samples in
// the bars are not black, and which edges of the view (just inside) are dark.
async function lookAtFrame(page, view) {
  return page.evaluate((v) => {
    window.heartpuzzle.command('step 1');
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0);  // in the task that drew it, before the page shows it
    const data = g.getImageData(0, 0, c.width, c.height).data;
    const lit = (x, y) => {
      const i = (y * c.width + x) * 4;
      return data[i] + data[i + 1] + data[i + 2] > 30;
    };
    let barsLit = 0, barSamples = 0;
    for (let y = 1; y < c.height; y += 7)
      for (let x = 1; x < c.width; x += 7) {
        const inside = x >= v.x - 2 && x < v.x + v.width + 2 && y >= v.y - 2 && y < v.y + v.height + 2;
        if (inside) continue;
        ++barSamples;
        if (lit(x, y)) ++barsLit;
      }
    // Each edge of the view, 3 pixels in: mostly lit when the picture fills the view.
    const edges = {
      top: (t) => [v.x + t * (v.width - 1), v.y + 3],
      bottom: (t) => [v.x + t * (v.width - 1), v.y + v.height - 4],
      left: (t) => [v.x + 3, v.y + t * (v.height - 1)],
      right: (t) => [v.x + v.width - 4, v.y + t * (v.height - 1)],
    };
    const dark = [];
    for (const [name, at] of Object.entries(edges)) {
      let n = 0;
      for (let i = 0; i < 40; ++i) {
        const [x, y] = at((i + 0.5) / 40);
        if (lit(Math.round(x), Math.round(y))) ++n;
      }
      if (n < 30) dark.push(`${name} (${n}/40 lit)`);
    }
    return {barsLit, barSamples, dark};
  }, view);
}

async function assertCentred(page, what) {
  const g = await geometry(page);
  const seen = await lookAtFrame(page, g.view);
  assert.equal(seen.barsLit, 0, `${what}: ${seen.barsLit} of ${seen.barSamples} samples in the bars are lit`);
  assert.deepEqual(seen.dark, [], `${what}: the picture does not reach the view's edges`);
  return g;
}

async function sceneClass(page) {
  return (await send(page, 'state')).state.scene;
}

// The middle of the first node showing a frame, in design points.
async function centreOf(page, frame) {
  const nodes = (await send(page, `find ${frame}`)).nodes;
  assert.ok(nodes.length > 0, `${frame} is shown`);
  const [x0, y0, x1, y1] = nodes[0].box;
  return {x: (x0 + x1) / 2, y: (y0 + y1) / 2};
}

async function tapPlay(page, what) {
  const g = await geometry(page);
  const play = clientAt(g, ...Object.values(await centreOf(page, 'play-1.png')));
  await page.touchscreen.tap(play.x, play.y);
  await send(page, 'wait 1.5');
  assert.equal(await sceneClass(page), 'LevelSelectorScene', `${what}: Play opens the selector`);
}

const PHONE = {deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const portrait = (page) => page.setViewport({width: 390, height: 844, ...PHONE});
const landscape = (page) => page.setViewport({width: 844, height: 390, ...PHONE, isLandscape: true});

// How the phone feels gravity (m/s², along its own axes: x to its right edge,
// y to its top, z out of the screen) when its screen is turned by `angle`.
// At 90 the phone lies on its side with its top to the left, its right edge
// up; at 270 its top is to the right, its left edge up.
const G = 9.80665;
const HELD = {
  0: {upright: [0, G, 0], upsideDown: [0, -G, 0], jerk: [0, 1.6 * G, 0]},
  90: {upright: [G, 0, 0], upsideDown: [-G, 0, 0], jerk: [1.6 * G, 0, 0]},
  270: {upright: [-G, 0, 0], upsideDown: [G, 0, 0], jerk: [-1.6 * G, 0, 0]},
};

// `frames` frames at 60 Hz, each after a devicemotion event of `felt`
// (alternating in sign when `swing`, as a shaken phone does).
function motionFrames(page, felt, frames, swing = false) {
  return page.evaluate((felt, frames, swing) => {
    for (let i = 0; i < frames; ++i) {
      const s = swing && i % 6 >= 3 ? -1 : 1;
      const [x, y, z] = felt.map((v) => v * s);
      window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
        accelerationIncludingGravity: {x, y, z}, acceleration: {x: 0, y: 0, z: 0}, interval: 1000 / 60}));
      const answer = JSON.parse(window.heartpuzzle.command('step 1'));
      if (!answer.ok) throw new Error(JSON.stringify(answer));
    }
  }, felt, frames, swing);
}

// The screen turned by `angle` as a phone's is, at the phone's size.
async function turnScreen(page, angle) {
  const upright = angle === 0;
  const width = upright ? 390 : 844, height = upright ? 844 : 390;
  await page.setViewport({width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: !upright});
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor: 1, mobile: true,
    screenOrientation: {type: {0: 'portraitPrimary', 90: 'landscapePrimary', 270: 'landscapeSecondary'}[angle], angle}});
}

// A drag by touch through design points, a frame after each move.
async function touchDrag(page, from, to, moves, frameAfterDown = true) {
  const g = await geometry(page);
  const a = clientAt(g, from.x, from.y);
  await page.touchscreen.touchStart(a.x, a.y);
  if (frameAfterDown) await send(page, 'step');
  for (let i = 1; i <= moves; ++i) {
    const p = clientAt(g, from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves);
    await page.touchscreen.touchMove(p.x, p.y);
    await send(page, 'step');
  }
  await page.touchscreen.touchEnd();
  await send(page, 'step');
}

const cases = {
  // The menu fills the view centred on every shape, bars black, and Play
  // opens the selector from where it is drawn: portrait phone, landscape
  // phone, wider than 21:9, and a phone turned from portrait to landscape.
  async shapes(browser, url) {
    const page = await open(browser, url + '?clock=virtual', [], portrait);
    await send(page, 'wait 2');
    let g = await assertCentred(page, '390x844 at 3x');
    assert.deepEqual([g.width, g.height], [1170, 2532], 'the canvas has the device pixels');
    const hint = await page.evaluate(() => {
      const h = document.querySelector('.hp-turn-hint');
      return h && getComputedStyle(h).display !== 'none'
        ? {text: h.textContent, bottom: h.getBoundingClientRect().bottom} : null;
    });
    assert.ok(hint && hint.text.length > 0, 'a portrait phone is asked to turn');
    assert.ok(hint.bottom <= g.top + g.view.y / g.ratio + 1, 'the hint stays in the bar above the game');
    // The bar above the game is no part of it.
    await page.touchscreen.tap(195, 100);
    await send(page, 'wait 1');
    assert.equal(await sceneClass(page), 'MainScene', 'a tap on the bar does nothing');
    await tapPlay(page, 'portrait');

    // Turned to landscape: the canvas and the screen follow.
    await landscape(page);
    await page.waitForFunction(() => document.getElementById('canvas').width === 2532);
    await send(page, 'wait 1.5');
    g = await assertCentred(page, 'turned to 844x390');
    // What the player sees, not the attribute: a style can show a hidden element.
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.hp-turn-hint')).display), 'none',
                 'no hint in landscape');
    const selector = (await send(page, 'tree')).scene.children[0];
    assert.equal(selector.class, 'LevelSelectorScene', 'the screen shown is laid out again');
    assert.equal(Math.round(selector.box[2]), Math.round(DESIGN_HEIGHT * 2532 / 1170), 'for the new width');
    await page.close();  // one tab plays at a time

    for (const [what, setup] of [['844x390 at 3x', landscape],
                                 ['1000x390', (p) => p.setViewport({width: 1000, height: 390, hasTouch: true})]]) {
      const p = await open(browser, url + '?clock=virtual', [], setup);
      await send(p, 'wait 2');
      await assertCentred(p, what);
      await tapPlay(p, what);
      await p.close();
    }
    // Only the pixel ratio changes (the window moved to a sharper screen).
    const p = await open(browser, url + '?clock=virtual', [], (p) => p.setViewport({width: 1000, height: 390}));
    await p.setViewport({width: 1000, height: 390, deviceScaleFactor: 2});
    await p.waitForFunction(() => document.getElementById('canvas').width === 2000);
    await assertCentred(p, '1000x390 at 2x');
    await p.close();

    // On the real clock the screen is laid out again once the turn has settled.
    const live = await open(browser, url, [], portrait);
    await landscape(live);
    await live.waitForFunction(() => {
      const box = JSON.parse(window.heartpuzzle.command('tree')).scene.children[0].box;
      return Math.round(box[2]) === Math.round(640 * 2532 / 1170);
    }, {timeout: 10000});
    // Its box squeezed to a pixel (a hidden container), then shown again.
    await live.evaluate(() => { document.getElementById('canvas').style.cssText = 'width:1px;height:1px'; });
    await live.waitForFunction(() => document.getElementById('canvas').width === 3);
    await live.evaluate(() => { document.getElementById('canvas').style.cssText = ''; });
    await live.waitForFunction(() => document.getElementById('canvas').width === 2532);
    await assertCentred(live, 'shown again after a 1x1 box');
  },

  // Levels 1 (turn the phone over) and 7 (shake it) won from device motion at
  // 60 Hz with the screen turned by 0, 90 and 270 degrees; the motion
  // permission is asked at the first tap where the browser wants it.
  async motion(browser, url) {
    for (const angle of [0, 90, 270]) {
      const held = HELD[angle];
      const page = await open(browser, url + '?clock=virtual', [], async (p) => {
        await turnScreen(p, angle);
        await p.evaluateOnNewDocument(() => {
          window.motionAsked = 0;
          DeviceMotionEvent.requestPermission = () => { ++window.motionAsked; return Promise.resolve('granted'); };
        });
      });
      assert.equal(await page.evaluate(() => screen.orientation.angle), angle, 'the screen is turned');

      await send(page, 'goto 1');
      await motionFrames(page, held.upright, 30);
      await motionFrames(page, held.upsideDown, 7.5 * 60);
      await assertWon(page, 1);

      await send(page, 'goto 7');
      await motionFrames(page, held.upright, 30);
      await motionFrames(page, held.jerk, 24, true);
      await motionFrames(page, held.upright, 3.5 * 60);
      // Down to the floor by touch, then the heart the box dropped.
      const width = (await send(page, 'tree')).scene.children[0].box[2];
      await touchDrag(page, {x: width - 240, y: 120}, {x: width - 240, y: 520}, 10);
      assert.equal(await page.evaluate(() => window.motionAsked), 1, 'motion asked for once, at the first tap');
      const heart = clientAt(await geometry(page), ...Object.values(await centreOf(page, 'heart.png')));
      await page.touchscreen.tap(heart.x, heart.y);
      await motionFrames(page, held.upright, 6.5 * 60);
      await assertWon(page, 7);
      await page.close();
    }
  },

  // All 24 levels won by a phone held in landscape (816x390 at 3x: the width
  // in points the scripts were written for), every tap, drag and finger of
  // their scripts a touch on the canvas, every tilt a devicemotion event.
  async levels(browser, url) {
    const page = await open(browser, url + '?clock=virtual', [], (p) =>
      p.setViewport({width: 816, height: 390, ...PHONE, isLandscape: true}));
    assert.equal(await page.evaluate(() => screen.orientation.angle), 90, 'held in landscape');
    const g = await geometry(page);
    const failed = [];
    for (let tag = 1; tag <= 24; ++tag) {
      await send(page, `goto ${tag}`);
      for (const line of script(scriptsDir, `${tag}.win`)) {
        const [verb, ...args] = line.split(/\s+/);
        const n = args.map(Number);
        if (verb === 'tap') {
          const p = clientAt(g, n[0], n[1]);
          await page.touchscreen.touchStart(p.x, p.y);
          await send(page, 'step');
          await page.touchscreen.touchEnd();
          await send(page, 'step');
        } else if (verb === 'drag') {
          await touchDrag(page, {x: n[0], y: n[1]}, {x: n[2], y: n[3]}, n[4] || 10, false);
        } else if (verb === 'touch') {
          const points = [];
          for (let i = 1; i < n.length; i += 3) points.push({id: n[i], ...clientAt(g, n[i + 1], n[i + 2])});
          await dispatchTouches(page, args[0], points);
        } else if (verb === 'accel') {
          // The phone's own reading, held in landscape (screen turned by 90).
          await motionFrames(page, [-n[1] * G, n[0] * G, -n[2] * G], 1);
        } else {
          await send(page, line);
        }
      }
      try {
        await assertWon(page, tag);
      } catch (e) {
        failed.push(`${tag}: ${e.message.split('\n')[0]}`);
      }
    }
    assert.deepEqual(failed, [], 'levels not won from the screen');
  },

  // The scripting surface: the native driver's answers to lines it refuses
  // (tags beyond the game's, a NUL byte) and to long runs (drawn once, so
  // they answer at once); a 1.3 MiB line answered with an error while the
  // game keeps drawing.
  async commands(browser, url) {
    const errors = [];
    const page = await open(browser, url + '?clock=virtual', errors);
    const lines = ['goto 0', 'goto -1', 'goto 27', 'goto 26', 'state', 'step 1\0garbage', 'step 20000',
                   'wait 300', 'goto 25', 'state'];
    const expected = nativeAnswers(headless, lines);
    const started = Date.now();
    for (let i = 0; i < lines.length; ++i)
      assert.equal(await page.evaluate((l) => window.heartpuzzle.command(l), lines[i]), expected[i],
                   JSON.stringify(lines[i]));
    assert.ok(Date.now() - started < 30000, `long runs answered in ${Date.now() - started} ms`);

    // On the virtual clock and on the real one (one tab plays at a time).
    const long = 'tap ' + '1'.repeat(1.3 * 1024 * 1024);
    for (const clock of ['?clock=virtual', '']) {
      const p = clock ? page : await open(browser, url, errors);
      const answer = await command(p, long);
      assert.deepEqual(answer, {ok: false, error: 'line longer than 65536 bytes'});
      const before = (await send(p, 'step 1')).time;
      await new Promise((r) => setTimeout(r, 400));
      const after = (await send(p, 'step 1')).time;
      assert.ok(after > before, 'the game still runs');
      await assertCentred(p, 'after the long line');  // and draws
      await p.close();
    }
    assert.deepEqual(errors, [], 'console errors');
  },

  // A key held while the player switches tabs is let go: ArrowUp tilts level
  // 1's hourglass part way, another tab comes to the front, and back here the
  // hourglass stays upright. Held again, it turns over.
  async keys(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'goto 1');
    await page.keyboard.down('ArrowUp');
    await send(page, 'step 20');
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden');
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'visible');
    await send(page, 'step 90');
    assert.ok((await send(page, 'find sand_5.png')).nodes.length > 0, 'the hourglass stays upright');
    await page.keyboard.down('ArrowUp');  // the player presses it again
    await send(page, 'step 90');
    await page.keyboard.up('ArrowUp');
    assert.equal((await send(page, 'find sand_5.png')).nodes.length, 0, 'held again, it turns over');
  },

  // The notice (too few coins for a skip) answers the keys the window's does:
  // Enter, keypad Enter and the back key press its one answer, labelled in the
  // game's language, and the back key does not pause the level under it.
  // Enter elsewhere (the won dialog) presses nothing.
  async notice(browser, url) {
    const page = await open(browser, url + '?clock=virtual&lang=zh');
    const skip = async () => {
      const [x0, y0, x1, y1] = (await send(page, 'find pass-100-money-1.png')).nodes[0].box;
      await send(page, `tap ${(x0 + x1) / 2} ${(y0 + y1) / 2}`);
      await send(page, 'wait 3');
    };
    const shown = () => page.evaluate(() => [...document.querySelectorAll('.hp-dialog button')].map((b) => b.textContent));
    await send(page, 'goto 1');
    await skip();  // 250 -> 150 coins, won
    await page.keyboard.press('Enter');
    await send(page, 'wait 1');
    assert.deepEqual((await dialogs(page)).dialogs, ['ModalLayer4GameWin'], 'Enter presses nothing on the won dialog');
    assert.equal((await dialogs(page)).level, 'Level_14', 'nor its Next');
    await send(page, 'goto 2');
    await skip();  // 50 coins left
    await send(page, 'goto 3');
    // The lines of the notice's message, as the browser lays them out.
    const lines = () => page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector('.hp-dialog p'));
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    });
    for (const key of ['Enter', 'NumpadEnter', 'Escape']) {
      await skip();
      assert.deepEqual(await shown(), ['\u77e5\u9053\u4e86'], `${key}: the notice shows its one answer in Chinese`);
      assert.equal(await lines(), 3, 'the message broken where the game breaks it');
      await page.keyboard.press(key);
      await send(page, 'wait 1');
      assert.deepEqual(await shown(), [], `${key} answers the notice`);
      assert.deepEqual((await dialogs(page)).dialogs, [], `${key} reaches nothing under the notice`);
    }
  },

  // Leaving through the exit question: the game's last picture goes and the
  // page's text stands on a plain backdrop over the whole window.
  async ended(browser, url) {
    const page = await open(browser, url + '?clock=virtual');
    await send(page, 'wait 2');
    await send(page, 'key back');
    await send(page, 'wait 1');
    const yes = clientAt(await geometry(page), ...Object.values(await centreOf(page, 'dialog_yes-1.png')));
    await page.mouse.click(yes.x, yes.y);
    const ended = await page.evaluate(() => {
      const s = document.getElementById('status');
      const r = s.getBoundingClientRect();
      return {canvas: getComputedStyle(document.getElementById('canvas')).visibility, hidden: s.hidden,
              text: s.textContent, background: getComputedStyle(s).backgroundColor,
              covers: r.left <= 0 && r.top <= 0 && r.right >= innerWidth && r.bottom >= innerHeight};
    });
    assert.equal(ended.canvas, 'hidden', 'the frozen game is not shown');
    assert.equal(ended.hidden, false);
    assert.match(ended.text, /ended/);
    assert.ok(ended.covers, 'the backdrop covers the window');
    assert.match(ended.background, /^rgb\(/, `an opaque backdrop, ${ended.background}`);
  },
};

await runCase(cases, caseName, buildDir);
