// Download sizes of the web build and the time from page load to the first
// menu frame, beside the native start-up measured in the same run.
//   node tests/web/bench.mjs BUILD_WEB_DIR HEADLESS_PROGRAM [RUNS]
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launch, serve} from './harness.mjs';

const [buildDir, headless, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
if (!buildDir || !headless) {
  console.error('usage: bench.mjs BUILD_WEB_DIR HEADLESS_PROGRAM [RUNS]');
  process.exit(2);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2);

// Native: from starting the headless driver to its answer after the first drawn frame.
function nativeStartup() {
  return new Promise((resolve, reject) => {
    const t0 = performance.now();
    const child = spawn(headless, [], {stdio: ['pipe', 'pipe', 'ignore']});
    child.stdout.once('data', () => {
      resolve(performance.now() - t0);
      child.stdin.end('quit\n');
    });
    child.on('error', reject);
    child.stdin.write('step 1\n');
  });
}

// A page downloads the shared files and one language's pictures with words.
const shared = ['index.html', 'heartpuzzle.js', 'heartpuzzle.wasm', 'heartpuzzle.data'];
const languages = ['zh', 'en'];
const sizeOf = (f) => {
  const body = fs.readFileSync(path.join(buildDir, f));
  return {file: f, raw: body.length, gzip: zlib.gzipSync(body, {level: 9}).length};
};
const sizes = [...shared, ...languages.flatMap((l) => [`heartpuzzle-${l}.json`, `heartpuzzle-${l}.data`])].map(sizeOf);

const server = await serve(buildDir);
const {browser, close} = await launch();
const web = [], ready = [], native = [];
try {
  for (let i = 0; i < runs; ++i) {
    native.push(await nativeStartup());
    // A fresh context each time: nothing cached, nothing stored.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.heartpuzzle && window.heartpuzzle.firstFrameMs !== null, {timeout: 60000});
    web.push(await page.evaluate(() => window.heartpuzzle.firstFrameMs));
    ready.push(await page.evaluate(() => window.heartpuzzle.runtimeReadyMs));
    await context.close();
  }
} finally {
  await close();
  server.close();
}

const sum = (names) => sizes.filter((s) => names.includes(s.file))
  .reduce((a, s) => ({raw: a.raw + s.raw, gzip: a.gzip + s.gzip}), {raw: 0, gzip: 0});
console.log('| file | size (MB) | gzip -9 (MB) |');
console.log('|---|---|---|');
for (const s of sizes) console.log(`| ${s.file} | ${mb(s.raw)} | ${mb(s.gzip)} |`);
for (const l of languages) {
  const t = sum([...shared, `heartpuzzle-${l}.json`, `heartpuzzle-${l}.data`]);
  console.log(`| a page in ${l} | ${mb(t.raw)} | ${mb(t.gzip)} (goal under 10) |`);
}
console.log('');
console.log(`| start-up, median of ${runs} | ms |`);
console.log('|---|---|');
console.log(`| page load to the first menu frame (Chromium, SwiftShader) | ${median(web).toFixed(0)} |`);
console.log(`| of which: files in and code compiled (runtime ready) | ${median(ready).toFixed(0)} |`);
console.log(`| native: headless driver start to its first drawn frame | ${median(native).toFixed(0)} |`);
console.log(`| ratio | ${(median(web) / median(native)).toFixed(2)}x (goal 2x) |`);
