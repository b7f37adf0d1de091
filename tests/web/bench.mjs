// The web build's download as sent (through the page's compressing server,
// hosts/web/serve.mjs) and the time from page load to the first menu frame,
// beside the native start-up measured in the same run.
//   node tests/web/bench.mjs BUILD_WEB_DIR HEADLESS_PROGRAM [RUNS]
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {serveBuild} from '../../hosts/web/serve.mjs';
import {launch} from './harness.mjs';

const [buildDir, headless, runsText] = process.argv.slice(2);
const runs = Number(runsText || 7);
if (!buildDir || !headless || !(runs >= 1)) {
  console.error('usage: bench.mjs BUILD_WEB_DIR HEADLESS_PROGRAM [RUNS]');
  process.exit(2);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2);

// Native: from starting the headless driver to its answer after the first
// drawn frame, in a data folder of its own (another game may hold the default one).
function nativeStartup() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'heartpuzzle-bench-'));
  return new Promise((resolve, reject) => {
    const t0 = performance.now();
    const child = spawn(headless, ['--data', data], {stdio: ['pipe', 'pipe', 'ignore']});
    child.on('exit', () => fs.rmSync(data, {recursive: true, force: true}));
    child.stdout.once('data', () => {
      resolve(performance.now() - t0);
      child.stdin.end('quit\n');
    });
    child.on('error', reject);
    child.stdin.write('step 1\n');
  });
}

// One load in a fresh browser context (nothing cached, nothing stored): the
// bytes each file took on the wire (headers included) and the page's own timings.
async function load(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    const urls = new Map(), sent = new Map();
    client.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
    client.on('Network.loadingFinished', (e) => {
      const name = new URL(urls.get(e.requestId) || 'http://x/?').pathname.replace(/^\//, '') || 'index.html';
      sent.set(name, {bytes: e.encodedDataLength});
    });
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
    // The menu's own pictures in: what came before is what its first frame took.
    await page.waitForFunction(() => JSON.parse(window.heartpuzzle.command('tree')).scene.children.some(
      (c) => c.class === 'MainScene'), {timeout: 60000, polling: 10});
    const beforeFirst = [...sent.values()].reduce((a, f) => a + f.bytes, 0);
    const timing = await page.evaluate(() => ({
      first: window.heartpuzzle.firstFrameMs, ready: window.heartpuzzle.runtimeReadyMs,
    }));
    // Requests still going after the first frame count too.
    await new Promise((r) => setTimeout(r, 500));
    return {sent, beforeFirst, first: timing.first, ready: timing.ready};
  } finally {
    await context.close();
  }
}

// The machine may be shared: its load average, before and after.
const loadAverage = () => os.loadavg().map((x) => x.toFixed(1)).join(' / ');
const loadBefore = loadAverage();
const server = await serveBuild(buildDir, 0);
const {browser, close} = await launch();
const web = [], ready = [], native = [];
let english, chinese, firstBytes;
try {
  // Also the warm-up of both: the server's compressed copies, the driver's files in the page cache.
  chinese = (await load(browser, server.url + '?lang=zh')).sent;
  await nativeStartup();
  for (let i = 0; i < runs; ++i) {
    native.push(await nativeStartup());
    const run = await load(browser, server.url + '?lang=en');
    english = run.sent;
    firstBytes = run.beforeFirst;
    web.push(run.first);
    ready.push(run.ready);
  }
} finally {
  await close();
  server.close();
}

// The sounds and pictures the page did not ask for yet are fetched by its
// service worker after the first frame (as they are: MP3 and WebP hardly
// compress): they count to the whole page. A page fetches its own language's
// pictures with words (pictures/en/ stand for the Chinese ones of their names).
const filesIn = (folder) => {
  const dir = path.join(buildDir, folder);
  return fs.existsSync(dir) ? fs.readdirSync(dir, {recursive: true})
    .filter((f) => fs.statSync(path.join(dir, f)).isFile()).map((f) => folder + '/' + f) : [];
};
const allSounds = filesIn('sounds'), allPictures = filesIn('pictures');
const worded = new Set(allPictures.filter((f) => f.startsWith('pictures/en/')).map((f) => f.replace('/en/', '/')));
const picturesOf = (lang) => allPictures.filter((f) => (lang === 'en' ? !worded.has(f) : !f.startsWith('pictures/en/')));
const size = (f) => fs.statSync(path.join(buildDir, f)).size;
const notAsked = (sent, files) => files.filter((f) => !sent.has(encodeURI(f)) && !sent.has(f)).reduce((a, f) => a + size(f), 0);
const laterSounds = {en: notAsked(english, allSounds), zh: notAsked(chinese, allSounds)};
const laterPictures = {en: notAsked(english, picturesOf('en')), zh: notAsked(chinese, picturesOf('zh'))};
for (const sent of [english, chinese]) {
  for (const name of [...sent.keys()]) {
    const folder = ['sounds/', 'pictures/'].find((f) => name.startsWith(f));
    if (!folder) continue;
    const key = `${folder} (asked for by the first screen)`;
    const s = sent.get(key) || {bytes: 0};
    sent.set(key, {bytes: s.bytes + sent.get(name).bytes});
    sent.delete(name);
  }
}
const files = [...new Set([...english.keys(), ...chinese.keys()])].sort();
const built = (f) => {
  try {
    return fs.statSync(path.join(buildDir, f.split('?')[0])).size;
  } catch {
    return 0;
  }
};
console.log('| file | size (MB) | as sent (MB) |');
console.log('|---|---|---|');
for (const f of files) {
  const s = (english.get(f) || chinese.get(f)).bytes;
  console.log(`| ${f} | ${mb(built(f))} | ${mb(s)} |`);
}
const total = (sent) => [...sent.values()].reduce((a, s) => a + s.bytes, 0);
console.log(`| the other sounds, fetched by the service worker after the first frame (en) | ${mb(laterSounds.en)} | ${mb(laterSounds.en)} |`);
console.log(`| the other pictures, fetched as screens need them or by the service worker (en) | ${mb(laterPictures.en)} | ${mb(laterPictures.en)} |`);
const whole = (sent, lang) => total(sent) + laterSounds[lang] + laterPictures[lang];
console.log(`| **the whole page** (zh / en) | | **${mb(whole(chinese, 'zh'))} / ${mb(whole(english, 'en'))}** (goal under 5) |`);
console.log(`| in before the first menu frame (en) | | ${mb(firstBytes)} (goal 1.5) |`);
console.log('');
console.log(`| start-up, median of ${runs} | ms |`);
console.log('|---|---|');
console.log(`| page load to the first menu frame (Chromium, SwiftShader) | ${median(web).toFixed(0)} |`);
console.log(`| of which: files in and code compiled (runtime ready) | ${median(ready).toFixed(0)} |`);
console.log(`| native: headless driver start to its first drawn frame | ${median(native).toFixed(0)} |`);
console.log(`| ratio | ${(median(web) / median(native)).toFixed(2)}x (goal 2x) |`);
console.log('');
console.log(`load average (1 / 5 / 15 min) on ${os.cpus().length} cores: ${loadBefore} before, ${loadAverage()} after`);
