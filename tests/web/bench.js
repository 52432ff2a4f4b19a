// Measures the browser build: download size (wasm + JS, gzipped), start-up time to the main
// menu, and frame times of an autostarted match in headless Chromium with SwiftShader.
//   node tests/web/bench.js [--frames 600] [--loads 5]
// Needs build/web (bash scripts/web.sh --build) and the packages of install-deps.sh --web.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, phonePage, serve, webDir } from './support.js';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const frames = arg('--frames', 600);
const loads = arg('--loads', 5);

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);

const sizes = {};
for (const file of ['hueland.wasm', 'hueland.js', 'index.html']) {
  const raw = readFileSync(join(webDir, file));
  sizes[file] = { raw: raw.length, gzip: gzipSync(raw, { level: 9 }).length };
}
const download = sizes['hueland.wasm'].gzip + sizes['hueland.js'].gzip;

// Remote values that put the eliminations far off, so every measured frame is one of play.
const server = await serve({
  '/settings.json': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ remoteValuesUrl: `http://${req.headers.host}/values` }));
  },
  '/values': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ first_kill: '600', others_kill: '600', ad2adTime: '60' }));
  },
});
const browser = await launch();
try {
  // Start-up: from the page's navigation to the first frame that shows the main menu, with
  // a fresh profile each time (nothing cached).
  const startups = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await page.goto(`${server.base}/?seed=1`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.hueland && window.hueland.menuShownAt !== undefined, { timeout: 60000 });
    startups.push(await page.evaluate(() => window.hueland.menuShownAt));
    await context.close();
  }

  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  await page.goto(`${server.base}/?autostart&seed=1`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.hueland && window.hueland.inMatch, { timeout: 60000, polling: 50 });
  // The player steers in circles meanwhile, painting as a player would.
  await page.touchscreen.touchStart(180, 400);
  const start = await page.evaluate(() => window.hueland.frames);
  for (let angle = 0; (await page.evaluate(() => window.hueland.frames)) < start + frames; angle += 0.3) {
    await page.touchscreen.touchMove(180 + 60 * Math.cos(angle), 400 + 60 * Math.sin(angle));
    await new Promise((ok) => setTimeout(ok, 100));
  }
  await page.touchscreen.touchEnd();
  const run = await page.evaluate((n) => {
    const h = window.hueland;
    const fresh = h.frames - n;
    return { work: h.work.slice(-fresh), intervals: h.intervals.slice(-fresh), inMatch: h.inMatch };
  }, start);
  await context.close();
  const work = run.work.slice(0, frames), intervals = run.intervals.slice(0, frames);

  const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const ms = (n) => `${n.toFixed(2)} ms`;
  console.log(`| what | value |`);
  console.log(`| --- | --- |`);
  console.log(`| download, wasm + JS gzipped | ${kb(download)} (wasm ${kb(sizes['hueland.wasm'].gzip)} of ${kb(sizes['hueland.wasm'].raw)}, JS ${kb(sizes['hueland.js'].gzip)} of ${kb(sizes['hueland.js'].raw)}; page ${kb(sizes['index.html'].gzip)}) |`);
  console.log(`| start-up to the main menu, median of ${loads} fresh loads | ${startups.map((t) => t.toFixed(0)).join(', ')} ms → ${ms(median(startups))} |`);
  console.log(`| frame work in the game (wasm), ${work.length} match frames | median ${ms(median(work))}, p99 ${ms(quantile(work, 0.99))} |`);
  console.log(`| frame to frame (requestAnimationFrame), same frames | median ${ms(median(intervals))}, p99 ${ms(quantile(intervals, 0.99))} |`);
  if (!run.inMatch) console.log('(the match ended during the measurement)');
} finally {
  await browser.close();
  await server.close();
}
