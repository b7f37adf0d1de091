// Serves the web build on 127.0.0.1 and opens it in Debian's headless
// Chromium through puppeteer-core.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import {serveBuild} from '../../hosts/web/serve.mjs';

// The build on a free loopback port, through the page's own compressing
// server (hosts/web/serve.mjs); nothing cached, so every load fetches again.
export function serve(dir) {
  return serveBuild(dir, 0, {noStore: true});
}

export const CHROMIUM = process.env.HP_CHROMIUM || '/usr/bin/chromium';

// A browser with a fresh profile, WebGL through SwiftShader and sound allowed
// without a gesture. The profile is removed by close().
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'heartpuzzle-chromium-'));
  const args = [
    '--headless=new', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-default-apps', '--mute-audio', `--user-data-dir=${profile}`,
  ];
  // Chromium refuses its sandbox to root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: false, args,
                                          defaultViewport: {width: 1340, height: 640}});
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Opens the page, collecting console errors and page errors into errors, and
// waits for its first frame. `before` readies the new tab before it loads
// (its screen's shape, stand-ins for browser functions).
export async function open(browser, url, errors = [], before = null) {
  const page = await browser.newPage();
  if (before) await before(page);
  page.on('console', (m) => { if (process.env.HP_WEB_VERBOSE) console.log('page:', m.type(), m.text()); if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null,
                             {timeout: Number(process.env.HP_WEB_TIMEOUT || 60000)});
  return page;
}

// One protocol command in the page; its answer parsed.
export async function command(page, line) {
  const text = await page.evaluate((l) => window.heartpuzzle.command(l), line);
  return JSON.parse(text);
}

// A protocol command that must succeed; its answer.
export async function send(page, line) {
  const answer = await command(page, line);
  if (answer.ok !== true) throw new Error(`${line}: ${JSON.stringify(answer)}`);
  return answer;
}

// The commands of a tools/screens script.
export function script(dir, name) {
  return fs.readFileSync(path.join(dir, name), 'utf8').split('\n')
    .map((l) => l.replace(/#.*/, '').trim()).filter((l) => l);
}

// The dialogs over the running level, by class.
export async function dialogs(page) {
  const level = (await send(page, 'tree')).scene.children[0];
  return {level: level.class, dialogs: level.children.map((c) => c.class).filter((c) => c.startsWith('ModalLayer4'))};
}

// The class of what the running scene shows (a level's, a menu's).
export async function content(page) {
  const children = (await send(page, 'tree')).scene.children;
  return children.length ? children[0].class : null;
}

// Lets the page's own frames (and its fetches) run until the screen shows `cls`.
export async function waitForContent(page, cls, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const now = await content(page);
    if (now === cls) return;
    if (Date.now() > end) throw new Error(`still ${now}, never ${cls}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// On the real clock, from the main menu into tag 1 (open from the first
// start) by taps on Play and on its cover, as a player would.
export async function enterTag1(page) {
  const settle = () => new Promise((r) => setTimeout(r, 1500));  // the menu's entrance, the selector's slide
  await waitForContent(page, 'MainScene');
  await settle();
  await send(page, 'tap 670 160');
  await waitForContent(page, 'LevelSelectorScene');
  await settle();
  await send(page, 'tap 670 340');  // its cover: LevelSelectorScene's (0, -20) from the centre
}

export async function assertWon(page, tag) {
  const start = await dialogs(page);
  assert.match(start.level, /^Level_\d+$/, `tag ${tag} runs a level`);
  assert.deepEqual(start.dialogs, ['ModalLayer4GameWin'], `tag ${tag} ends on the won dialog`);
}

// The native headless driver's answers to the same lines, in a fresh data folder.
export function nativeAnswers(headless, lines, args = []) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'heartpuzzle-native-'));
  try {
    const out = execFileSync(headless, ['--data', data, ...args], {input: lines.join('\n') + '\n', encoding: 'utf8'});
    return out.trim().split('\n');
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

// Fingers on the canvas as the browser reports them: `phase` is down, move, up
// or cancel; each point {id, x, y} in CSS pixels of the page.
export async function dispatchTouches(page, phase, points) {
  await page.evaluate((phase, points) => {
    const canvas = document.getElementById('canvas');
    const touch = (p) => new Touch({identifier: p.id, target: canvas, clientX: p.x, clientY: p.y});
    const changed = points.map(touch);
    const lifted = phase === 'up' || phase === 'cancel';
    const type = {down: 'touchstart', move: 'touchmove', up: 'touchend', cancel: 'touchcancel'}[phase];
    canvas.dispatchEvent(new TouchEvent(type, {bubbles: true, cancelable: true, changedTouches: changed,
                                               touches: lifted ? [] : changed, targetTouches: lifted ? [] : changed}));
  }, phase, points);
}

// The test program's arguments, named in order; a missing one or a folder
// without a web build ends the run with its usage.
export function caseArguments(program, names) {
  const values = process.argv.slice(2);
  if (values.length < names.length || values.slice(0, names.length).some((v) => !v)) {
    console.error(`usage: ${program} ${names.join(' ')}`);
    process.exit(2);
  }
  const buildDir = values[names.indexOf('BUILD_WEB_DIR')];
  if (buildDir !== undefined && !fs.existsSync(path.join(buildDir, 'index.html'))) {
    console.error(`no web build in ${buildDir}; run scripts/web build`);
    process.exit(1);
  }
  return values.slice(0, names.length);
}

// Runs one case of a table in a fresh browser on a fresh server (the case gets
// the browser, the page's address and the server), reports it and exits with
// its outcome.
export async function runCase(cases, name, buildDir) {
  const run = cases[name];
  if (!run) {
    console.error(`unknown case ${name}; cases: ${Object.keys(cases).join(', ')}`);
    process.exit(2);
  }
  const server = await serve(buildDir);
  const {browser, close} = await launch();
  let failed = false;
  try {
    await run(browser, server.url, server);
    console.log(`web ${name}: passed`);
  } catch (e) {
    failed = true;
    console.error(`web ${name}: FAILED\n${e.stack || e}`);
  } finally {
    await close();
    server.close();
  }
  process.exit(failed ? 1 : 0);
}
