// Measures the browser build: download size (wasm + JS, gzipped), start-up time to the main
// menu, frame times of an autostarted match in headless Chromium with SwiftShader, and the
// game's own work in every frame of a whole match: the countdown, --match seconds of play, the
// player's elimination, the second-chance offer and the results.
//   node tests/web/bench.js [--frames 600] [--loads 5] [--match 60]
// Needs build/web (bash scripts/web.sh --build) and the packages of install-deps.sh --web.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, longMatchRoutes, phonePage, serve, webDir } from './support.js';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const frames = arg('--frames', 600);
const loads = arg('--loads', 5);
const matchSeconds = arg('--match', 60);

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
  ...longMatchRoutes,
  // The whole match: the first elimination --match seconds into play takes the player, who
  // does not steer, out.
  '/match-settings.json': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ remoteValuesUrl: `http://${req.headers.host}/match-values` }));
  },
  '/match-values': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ first_kill: String(matchSeconds), others_kill: '5', ad2adTime: '60' }));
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

  // A whole match, every frame's own work collected as it comes (the page keeps only the last
  // few thousand).
  const whole = [];
  let wholeInMatch = 0;
  {
    const matchContext = await browser.createBrowserContext();
    const matchPage = await phonePage(matchContext);
    await matchPage.setRequestInterception(true);
    matchPage.on('request', (r) => {
      if (r.url().endsWith('/settings.json')) r.continue({ url: r.url().replace('/settings.json', '/match-settings.json') });
      else r.continue();
    });
    await matchPage.goto(`${server.base}/?autostart&seed=1`, { waitUntil: 'load' });
    await matchPage.waitForFunction(() => window.hueland && window.hueland.frames > 0, { timeout: 60000, polling: 50 });
    let seen = 0, started = false, endedAt = 0;
    const deadline = Date.now() + (matchSeconds + 60) * 1000;
    while (Date.now() < deadline) {
      await new Promise((ok) => setTimeout(ok, 250));
      const got = await matchPage.evaluate((n) => {
        const h = window.hueland;
        const fresh = Math.min(h.frames - n, h.work.length);
        return { frames: h.frames, work: h.work.slice(h.work.length - fresh), inMatch: h.inMatch };
      }, seen);
      seen = got.frames;
      whole.push(...got.work);
      if (got.inMatch) { started = true; wholeInMatch = whole.length; }
      if (started && !got.inMatch && !endedAt) endedAt = Date.now();
      if (endedAt && Date.now() - endedAt > 8000) break;
    }
    await matchContext.close();
  }

  const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const ms = (n) => `${n.toFixed(2)} ms`;
  console.log(`| what | value |`);
  console.log(`| --- | --- |`);
  console.log(`| download, wasm + JS gzipped | ${kb(download)} (wasm ${kb(sizes['hueland.wasm'].gzip)} of ${kb(sizes['hueland.wasm'].raw)}, JS ${kb(sizes['hueland.js'].gzip)} of ${kb(sizes['hueland.js'].raw)}; page ${kb(sizes['index.html'].gzip)}) |`);
  console.log(`| start-up to the main menu, median of ${loads} fresh loads | ${startups.map((t) => t.toFixed(0)).join(', ')} ms → ${ms(median(startups))} |`);
  console.log(`| frame work in the game (wasm), ${work.length} match frames | median ${ms(median(work))}, p99 ${ms(quantile(work, 0.99))} |`);
  console.log(`| frame to frame (requestAnimationFrame), same frames | median ${ms(median(intervals))}, p99 ${ms(quantile(intervals, 0.99))} |`);
  if (!run.inMatch) console.log('(the match ended during the measurement)');
  const max = (v) => v.reduce((a, b) => Math.max(a, b), 0);
  console.log(`| frame work in the game (wasm), a whole match with the results, ${whole.length} frames (${wholeInMatch} to the match's end) | median ${ms(median(whole))}, p99 ${ms(quantile(whole, 0.99))}, max ${ms(max(whole))} (after the first frame ${ms(max(whole.slice(1)))}); frames over 16 ms: ${whole.filter((w) => w > 16).length} |`);
  console.log(`(frames over 16 ms, by their place among the ${whole.length}: ${whole.map((w, i) => [w, i]).filter(([w]) => w > 16).map(([w, i]) => `${i}: ${ms(w)}`).join(', ')})`);
  // Start-up's frames: the programs, the GL objects, the ground and the first labels land here.
  console.log(`(the first frames of that run: ${whole.slice(0, 8).map(ms).join(', ')})`);
} finally {
  await browser.close();
  await server.close();
}
