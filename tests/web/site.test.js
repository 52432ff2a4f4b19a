// The page as web.sh stages and serves it: the folder holds only what the page loads, the
// server answers each file in the encoding the browser asks for with headers a cache can
// trust, and the page installs to a home screen and reloads with the network gone.
// Needs build/web (bash scripts/web.sh --build).
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join, relative } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { launch, phonePage, serve, serveSite, waitFrames, webDir } from './support.js';

function get(base, path, headers = {}) {
  return new Promise((ok, fail) => {
    // A raw path (no URL normalising), so '..' reaches the server as a client could send it.
    const req = request(`${base}/`, { path, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', fail);
    req.end();
  });
}

function listFiles(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => relative(dir, join(e.parentPath ?? e.path, e.name)))
    .sort();
}

const pageFiles = [
  'index.html', 'hueland.js', 'hueland.wasm', 'settings.json', 'manifest.webmanifest', 'sw.js',
  'icons/hueland.svg', 'icons/hueland-32.png', 'icons/hueland-180.png', 'icons/hueland-192.png', 'icons/hueland-512.png',
];
const textFiles = pageFiles.filter((f) => !f.endsWith('.png'));

describe('the served folder', () => {
  test('holds the page\'s files and their compressed copies, nothing of the build', () => {
    const expected = [...pageFiles, ...textFiles.flatMap((f) => [`${f}.gz`, `${f}.br`])].sort();
    assert.deepEqual(listFiles(webDir), expected);
  });

  test('the service worker caches exactly the page\'s files, under this build\'s name', () => {
    const worker = readFileSync(join(webDir, 'sw.js'), 'utf8');
    const files = JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(worker)[1]);
    assert.deepEqual(Object.keys(files).sort(), ['./', ...pageFiles.filter((f) => f !== 'sw.js')].sort());
    for (const [path, hash] of Object.entries(files)) {
      const bytes = readFileSync(join(webDir, path === './' ? 'index.html' : path));
      assert.equal(hash, createHash('sha256').update(bytes).digest('hex'), path);
    }
    assert.match(worker, /const BUILD = '[0-9a-f]{16}';/);
  });
});

describe('the server', () => {
  let server;
  before(async () => {
    server = await serveSite();
  });
  after(async () => {
    await server?.close();
  });

  test('answers each file in the best encoding asked for, with its type and caching headers', async () => {
    const cases = [
      // path, Accept-Encoding, expected Content-Encoding, Content-Type
      ['/', 'gzip, deflate, br', 'br', 'text/html; charset=utf-8'],
      ['/hueland.wasm', 'gzip, deflate, br', 'br', 'application/wasm'],
      ['/hueland.wasm', 'gzip', 'gzip', 'application/wasm'],
      ['/hueland.wasm', 'br;q=0, gzip', 'gzip', 'application/wasm'],
      ['/hueland.js', '', undefined, 'text/javascript; charset=utf-8'],
      ['/hueland.js', 'identity', undefined, 'text/javascript; charset=utf-8'],
      ['/manifest.webmanifest', 'br', 'br', 'application/manifest+json'],
      ['/settings.json', 'gzip', 'gzip', 'application/json'],
      ['/sw.js', 'br', 'br', 'text/javascript; charset=utf-8'],
      ['/icons/hueland-192.png', 'gzip, br', undefined, 'image/png'],
    ];
    for (const [path, accept, encoding, type] of cases) {
      const what = `${path} with "${accept}"`;
      const res = await get(server.base, path, accept ? { 'Accept-Encoding': accept } : {});
      assert.equal(res.status, 200, what);
      assert.equal(res.headers['content-encoding'], encoding, what);
      assert.equal(res.headers['content-type'], type, what);
      assert.equal(res.headers['cache-control'], 'no-cache', what);
      assert.ok(res.headers.etag, `${what}: a validator`);
      if (!path.endsWith('.png')) assert.equal(res.headers.vary, 'Accept-Encoding', what);
      assert.equal(Number(res.headers['content-length']), res.body.length, what);
      const body = encoding === 'br' ? brotliDecompressSync(res.body) : encoding === 'gzip' ? gunzipSync(res.body) : res.body;
      assert.ok(body.equals(readFileSync(join(webDir, path === '/' ? 'index.html' : path.slice(1)))), `${what}: the file's bytes`);
    }
  });

  test('revalidates with a 304 for the variant it sent', async () => {
    const first = await get(server.base, '/hueland.wasm', { 'Accept-Encoding': 'br' });
    const again = await get(server.base, '/hueland.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const other = await get(server.base, '/hueland.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.equal(other.status, 200, 'a gzip copy is not the brotli one the browser holds');
  });

  test('serves nothing else: build files, paths out of the folder, the compressed copies by name', async () => {
    for (const path of ['/CMakeCache.txt', '/build.ninja', '/sw.js.in', '/../web/serve.py', '/%2e%2e/web/serve.py',
                        '/icons/../../CMakeLists.txt', '/hueland.wasm.br', '/json-include/nlohmann/json.hpp', '/icons/']) {
      const res = await get(server.base, path);
      assert.equal(res.status, 404, path);
    }
  });
});

describe('installing and playing offline', () => {
  let browser, server;
  before(async () => {
    browser = await launch();
    server = await serveSite();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('Chromium finds the page installable, and with the network gone a reload shows the menu', async () => {
    // The browser's own profile (fresh from launch): Chromium installs nothing from a private one.
    const page = await phonePage(browser);
    try {
      await page.goto(`${server.base}/?seed=2`, { waitUntil: 'load' });
      await page.waitForFunction(() => window.hueland && window.hueland.menuShownAt !== undefined, { timeout: 60000 });
      await page.waitForFunction(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return !!(r && r.active && r.active.state === 'activated');
      }, { timeout: 30000, polling: 100 });

      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.name, 'Hueland');
      const icons = new Set(parsed.icons.map((i) => i.sizes));
      assert.ok(icons.has('192x192') && icons.has('512x512'), 'home-screen icons of both sizes');
      for (const icon of parsed.icons) {
        const res = await get(server.base, `/${icon.src}`);
        assert.equal(res.status, 200, icon.src);
      }

      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.hueland && window.hueland.menuShownAt !== undefined, { timeout: 60000 });
      await waitFrames(page, 10);
      assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true, 'the worker answered the reload');
      assert.equal(await page.evaluate(() => window.hueland.inMatch), false, 'on the menu');
      assert.ok(!page.logs.some((l) => /could not be loaded|page error/.test(l)), page.logs.join('\n'));
    } finally {
      await page.setOfflineMode(false).catch(() => {});
      await page.close();
    }
  });

  test('a new build served replaces the cached one', async () => {
    // The same files under another build's name, as a rebuild that changed them would stamp.
    const worker = readFileSync(join(webDir, 'sw.js'), 'utf8');
    const build = /const BUILD = '([0-9a-f]{16})';/.exec(worker)[1];
    let served = worker;
    const site = await serve({
      '/sw.js': (req, res) => res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-cache' }).end(served),
    });
    const page = await phonePage(browser);
    const cacheNames = () => page.evaluate(() => caches.keys());
    const activeBuild = () => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return r && r.active && r.active.state === 'activated' ? r.active.scriptURL : null;
    });
    try {
      await page.goto(`${site.base}/?seed=2`, { waitUntil: 'load' });
      await page.waitForFunction(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return !!(r && r.active && r.active.state === 'activated');
      }, { timeout: 30000, polling: 100 });
      assert.deepEqual(await cacheNames(), [`hueland-${build}`]);

      served = worker.replace(build, 'feedfacefeedface');
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === 'hueland-feedfacefeedface';
      }, { timeout: 30000, polling: 100 });
      assert.ok(await activeBuild(), 'the new worker is the active one');
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.hueland && window.hueland.menuShownAt !== undefined, { timeout: 60000 });
      assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true, 'the new worker answers the page');
    } finally {
      await page.close();
      await site.close();
    }
  });
});
