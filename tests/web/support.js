// Shared pieces of the browser tests: a loopback server for build/web with routes a test can
// replace (a broken settings file, a remote-values server that never answers), the site's own
// server, Debian's Chromium started headless, WebGL 2 on SwiftShader, as a phone held upright,
// and the game's controls pressed by name.
import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

// From the module's address: import.meta.dirname needs Node.js 20.11, and Debian 12 ships 18.
const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const webDir = process.env.HUELAND_WEB_DIR || join(root, 'build', 'web');
export const artifacts = join(here, 'artifacts');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

// Serves `webDir` on 127.0.0.1 at a free port. `routes` maps a path to a handler (req, res).
// Requests that never get an answer are ended when the server closes.
export async function serve(routes = {}) {
  const sockets = new Set();
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (routes[path]) return routes[path](req, res);
    const file = normalize(join(webDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(webDir + sep) || !existsSync(file)) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    close: () =>
      new Promise((ok) => {
        for (const s of sockets) s.destroy();
        server.close(ok);
      }),
  };
}

// Remote values that put the eliminations 600 s off, for tests that play longer than the first
// elimination would let an unsteered pawn live on a slow machine.
export const longMatchRoutes = {
  '/settings.json': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ remoteValuesUrl: `http://${req.headers.host}/values` }));
  },
  '/values': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ first_kill: '600', others_kill: '600', ad2adTime: '60' }));
  },
};

export function serveLongMatch() {
  return serve(longMatchRoutes);
}

// The site's own server (web/serve.py) on a free port; `encodings` (say 'gzip') narrows the
// compressed copies it may answer with.
export async function serveSite(encodings) {
  const args = [join(root, 'web', 'serve.py'), webDir, '--port', '0', '--quiet'];
  if (encodings) args.push('--encodings', encodings);
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((ok, fail) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/[\d.]+:\d+/.exec(out);
      if (m) ok(m[0]);
    });
    child.on('exit', (code) => fail(new Error(`serve.py exited with ${code}`)));
  });
  return { base, close: () => new Promise((ok) => (child.exitCode !== null ? ok() : (child.once('exit', ok), child.kill()))) };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error('no Chromium on PATH (set CHROMIUM to its path)');
}

// A headless Chromium of its own, with an empty profile that is removed on close.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'hueland-chromium-'));
  const args = [
    '--headless=new',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox cannot start as root; players are never root, so only then.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    ignoreDefaultArgs: ['--headless'],
    userDataDir: profile,
    protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page the size of a phone held upright, with touch and a pixel ratio of 2.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  page.logs = [];
  page.on('console', (m) => page.logs.push(m.text()));
  page.on('pageerror', (e) => page.logs.push(`page error: ${e.message}`));
  return page;
}

// A phone page in a browser context of its own: its own local storage, nothing left from the
// page before. `viewport` sets another size (touch and the pixel ratio of 2 stay); closeAll()
// closes the page with its context.
export async function freshPage(browser, viewport) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  if (viewport) await page.setViewport({ deviceScaleFactor: 2, isMobile: true, hasTouch: true, ...viewport });
  page.closeAll = () => context.close();
  return page;
}

// The named control once the game shows it, in CSS pixels of the page (window.hueland.controls).
// `ready`: once it takes a press too (a screen's buttons settle for a moment after it appears).
export async function control(page, name, timeout = 30000, ready = false) {
  const handle = await page.waitForFunction(
    (n, r) => window.hueland && window.hueland.controls &&
      window.hueland.controls.find((c) => c.name === n && (!r || c.ready)),
    { timeout, polling: 50 },
    name,
    ready,
  );
  return handle.jsonValue();
}

// Taps the middle of the named control, once it takes the tap.
export async function tap(page, name) {
  const c = await control(page, name, 30000, true);
  await page.touchscreen.tap(c.x + c.w / 2, c.y + c.h / 2);
}

// Taps the game's name field and waits for the page's own text input over it.
export async function openNameEditor(page) {
  await tap(page, 'Name Field');
  await page.waitForSelector('#hueland-name', { visible: true, timeout: 5000 });
}

// The player's name as the page's storage holds it, or undefined.
export async function storedName(page) {
  const stored = await page.evaluate(() => localStorage.getItem('hueland.store'));
  return stored ? JSON.parse(stored).playerName : undefined;
}

// Waits until the game has run `count` more frames than it had.
export async function waitFrames(page, count, timeout = 60000) {
  const start = await page.evaluate(() => (window.hueland ? window.hueland.frames : 0));
  await page.waitForFunction((n) => window.hueland && window.hueland.frames >= n, { timeout, polling: 50 }, start + count);
}

export async function open(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.hueland && window.hueland.frames > 2, { timeout: 60000, polling: 50 });
}

// The screenshot as RGBA pixels, decoded in the page itself (no image library needed here).
export async function screenshotPixels(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (name) {
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), png);
  }
  const data = await page.evaluate(async (b64) => {
    const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = c.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const pixels = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let s = '';
    for (let i = 0; i < pixels.length; i += 0x8000) s += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, rgba: btoa(s) };
  }, Buffer.from(png).toString('base64'));
  return { width: data.width, height: data.height, rgba: Buffer.from(data.rgba, 'base64') };
}
