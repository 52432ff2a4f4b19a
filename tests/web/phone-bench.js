// Measures the page as a phone meets it, through the site's own server (web/serve.py): bytes
// over the wire for a cold load with brotli and with gzip only, time to the main menu on a slow
// 4G profile (150 ms latency, 1.6 Mbit/s down, 750 kbit/s up; DevTools network emulation), and
// the frame interval of a match at device pixel ratio 3 (1170 x 2532) against a page that
// draws one full-screen WebGL 2 quad at the same size, in the same browser, one after another.
//   node tests/web/phone-bench.js [--loads 5] [--frames 300]
//   node tests/web/phone-bench.js --ratios    only the frame interval of an idle match at
//                                             ratios 1, 2 and 3 (390 x 844 CSS pixels)
// Needs build/web (bash scripts/web.sh --build) and the packages of install-deps.sh --web.
import { launch, serveSite } from './support.js';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const loads = arg('--loads', 5);
const frames = arg('--frames', 300);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const slow4g = { offline: false, latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8) };

// One cold load in a fresh profile: the bytes received until the menu shows, and when it shows.
async function coldLoad(browser, base, throttle) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  if (throttle) await cdp.send('Network.emulateNetworkConditions', throttle);
  let bytes = 0;
  const files = new Map();
  cdp.on('Network.responseReceived', (e) => files.set(e.requestId, { url: e.response.url, encoding: e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] }));
  cdp.on('Network.loadingFinished', (e) => {
    bytes += e.encodedDataLength;
    if (files.has(e.requestId)) files.get(e.requestId).bytes = e.encodedDataLength;
  });
  await page.goto(`${base}/?seed=1`, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => window.hueland && window.hueland.menuShownAt !== undefined, { timeout: 120000, polling: 20 });
  const menuAt = await page.evaluate(() => window.hueland.menuShownAt);
  const menuBytes = bytes;
  await context.close();
  return { bytes: menuBytes, menuAt, files: [...files.values()] };
}

// requestAnimationFrame intervals (ms) of a page, `count` frames after `warm` frames.
async function intervals(page, count, warm = 30) {
  return page.evaluate((count, warm) => new Promise((ok) => {
    const out = [];
    let last = 0, n = 0;
    const step = (t) => {
      if (last && ++n > warm) out.push(t - last);
      last = t;
      if (out.length < count) requestAnimationFrame(step);
      else ok(out);
    };
    requestAnimationFrame(step);
  }), count, warm);
}

const oneQuad = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{display:block;width:100vw;height:100vh}</style>
<canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = Math.round(innerWidth * devicePixelRatio); c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext('webgl2', { antialias: false, alpha: false });
const sh = (t, s) => { const o = gl.createShader(t); gl.shaderSource(o, s); gl.compileShader(o); return o; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, '#version 300 es\\nin vec2 a; void main(){ gl_Position = vec4(a, 0, 1); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, '#version 300 es\\nprecision mediump float; uniform float t; out vec4 o; void main(){ o = vec4(0.2, 0.3 + 0.2 * sin(t), 0.4, 1); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const u = gl.getUniformLocation(p, 't');
const frame = (t) => { gl.viewport(0, 0, c.width, c.height); gl.uniform1f(u, t / 1000); gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); requestAnimationFrame(frame); };
requestAnimationFrame(frame);
</script>`;

const browser = await launch();
if (process.argv.includes('--ratios')) {
  const server = await serveSite('br,gzip');
  try {
    console.log('| pixel ratio | frame interval, idle in a match, median of ' + frames + ' |');
    console.log('| --- | --- |');
    for (const ratio of [1, 2, 3]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
      await page.goto(`${server.base}/?autostart&seed=1`, { waitUntil: 'load' });
      await page.waitForFunction(() => window.hueland && window.hueland.inMatch, { timeout: 60000, polling: 50 });
      console.log(`| ${ratio} | ${median(await intervals(page, frames)).toFixed(1)} ms |`);
      await context.close();
    }
  } finally {
    server.close();
    await browser.close();
  }
  process.exit(0);
}
const brotli = await serveSite('br,gzip');
const gzip = await serveSite('gzip');
try {
  const cold = { br: [], gzip: [] };
  for (let i = 0; i < loads; ++i) {
    cold.br.push(await coldLoad(browser, brotli.base, slow4g));
    cold.gzip.push(await coldLoad(browser, gzip.base, slow4g));
  }
  const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
  console.log('| what | value |');
  console.log('| --- | --- |');
  for (const [name, runs] of Object.entries(cold)) {
    const parts = runs[0].files.map((f) => `${f.url.replace(/^.*\//, '') || 'index'} ${kib(f.bytes || 0)}${f.encoding ? ` (${f.encoding})` : ''}`);
    console.log(`| cold load to the menu, ${name} | ${kib(median(runs.map((r) => r.bytes)))} over the wire: ${parts.join(', ')} |`);
    console.log(`| time to the menu on slow 4G, ${name}, ${loads} cold loads | ${runs.map((r) => r.menuAt.toFixed(0)).join(', ')} ms → median ${median(runs.map((r) => r.menuAt)).toFixed(0)} ms |`);
  }

  // Frames at ratio 3: the game in a match, then the one-quad page, in the same browser.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(`${brotli.base}/?autostart&seed=1`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.hueland && window.hueland.inMatch, { timeout: 60000, polling: 50 });
  await page.touchscreen.touchStart(195, 500);
  await page.touchscreen.touchMove(260, 520);
  const game = await intervals(page, frames);
  await page.touchscreen.touchEnd();
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await page.setContent(oneQuad);
  const quad = await intervals(page, frames);
  await context.close();
  const g = median(game), q = median(quad);
  console.log(`| frame interval at ratio 3 (${size.join(' x ')}), median of ${frames} | game ${g.toFixed(1)} ms, one-quad page ${q.toFixed(1)} ms → ${(g / q).toFixed(2)}× |`);
} finally {
  brotli.close();
  gzip.close();
  await browser.close();
}
