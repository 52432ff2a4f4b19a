// The browser build played in headless Chromium as a player on a phone would: what the main
// menu and a match show, steering by touch, a name that outlives a reload, remote values that
// never arrive, and a watched match that ends as the simulator's does. Needs build/web (bash
// scripts/web.sh --build). The game reports where its controls are (window.hueland.controls),
// so the tests press them by name, and time-bound tests play on the fixed step (?fixedStep).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { control, freshPage, launch, open, openNameEditor, root, screenshotPixels, serve, serveLongMatch, tap, waitFrames } from './support.js';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

function hsv(r, g, b) {
  const max = Math.max(r, g, b), min = Math.min(r, g, b), d = max - min;
  let h = 0;
  if (d > 0) {
    if (max === r) h = ((g - b) / d) % 6;
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
  }
  return { h, s: max ? d / max : 0, v: max / 255 };
}

// Pixels of a region (fractions of the image) that pass `keep(r, g, b)`.
function countWhere(img, region, keep) {
  const x0 = Math.floor(region.x0 * img.width), x1 = Math.floor(region.x1 * img.width);
  const y0 = Math.floor(region.y0 * img.height), y1 = Math.floor(region.y1 * img.height);
  let n = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * img.width + x) * 4;
      if (keep(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2])) ++n;
    }
  return n;
}

// Distinct vivid hues (in 30° bins) covering at least `minPixels` each.
function vividHues(img, region, minPixels) {
  const bins = new Map();
  countWhere(img, region, (r, g, b) => {
    const c = hsv(r, g, b);
    if (c.s > 0.45 && c.v > 0.45) {
      const bin = Math.floor(c.h / 30);
      bins.set(bin, (bins.get(bin) || 0) + 1);
    }
    return false;
  });
  return [...bins.entries()].filter(([, n]) => n >= minPixels).map(([bin]) => bin * 30);
}

const white = (r, g, b) => r > 225 && g > 225 && b > 225;

// A control's rectangle as shares of a screenshot drawn at the page's pixel ratio of 2.
function regionOf(c, img) {
  return { x0: (c.x * 2) / img.width, x1: ((c.x + c.w) * 2) / img.width, y0: (c.y * 2) / img.height, y1: ((c.y + c.h) * 2) / img.height };
}

// Waits until `seconds` of game time have passed.
async function playUntil(page, seconds, timeout = 60000) {
  await page.waitForFunction((n) => window.hueland.screen && window.hueland.screen.seconds >= n, { timeout, polling: 50 }, seconds);
}

describe('what the player sees', () => {
  test('the main menu shows its title, its buttons with their words and the pawn', async () => {
    const server = await serve();
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?seed=3`);
      const start = await control(page, 'Start');
      await waitFrames(page, 30);
      const img = await screenshotPixels(page, 'menu');
      // The title in yellow across the top.
      const title = countWhere(img, { x0: 0.1, x1: 0.9, y0: 0, y1: 0.2 }, (r, g, b) => r > 220 && g > 180 && b < 130);
      assert.ok(title > 2000, `the title is drawn (${title} yellow pixels)`);
      // Start has white letters on it; without text it would be plain green.
      const letters = countWhere(img, regionOf(start, img), white);
      assert.ok(letters > 500, `its label is drawn (${letters} white pixels)`);
      // The menu keeps to the lower part, so the player's pawn stands in view above it.
      const pawnHues = vividHues(img, { x0: 0.3, x1: 0.7, y0: 0.38, y1: 0.55 }, 300);
      assert.ok(pawnHues.length >= 1, 'the pawn stands above the menu');
      assert.deepEqual(page.logs.filter((l) => l.startsWith('page error')), []);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  test('an autostarted match counts down, then paints the ground in the pawns\' colours and ranks them', async (t) => {
    const server = await serveLongMatch();
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?autostart&seed=5&fixedStep`);
      // Start was pressed on the first frame: the menu is gone and a countdown runs first. The
      // fixed step keeps game time to frames, but a slow machine may be past it already.
      let sawCountdown = false;
      while (!(await page.evaluate(() => window.hueland.inMatch))) {
        const counting = await screenshotPixels(page, 'countdown');
        const shown = await page.evaluate(() => window.hueland.screen);
        if (shown.inMatch) break;
        assert.ok(!shown.controls.some((c) => c.name === 'Start'), 'no Start button any more');
        // The countdown: a white number on a dark badge in the middle column.
        const middle = { x0: 0.3, x1: 0.7, y0: 0.05, y1: 0.9 };
        const dark = countWhere(counting, middle, (r, g, b) => Math.abs(r - g) < 12 && Math.abs(g - b) < 16 && r > 60 && r < 110);
        const digit = countWhere(counting, middle, white);
        assert.ok(dark > 15000 && digit > 1500, `the countdown's number on its badge (${dark} badge, ${digit} white pixels)`);
        sawCountdown = true;
      }
      if (!sawCountdown) t.diagnostic('the countdown was over before a screenshot could be taken');
      // A few seconds of play, looked at now and then: the pawns in view and their trails.
      const hues = new Set();
      let img;
      const begun = await page.evaluate(() => window.hueland.screen.seconds);
      for (let shot = 1; shot <= 4; ++shot) {
        await playUntil(page, begun + shot);
        const frame = await screenshotPixels(page, 'match');
        img = img || frame;  // the board as the match began, before anyone could be out
        for (const h of vividHues(frame, { x0: 0.3, x1: 1, y0: 0, y1: 0.95 }, 150)) hues.add(h);
        for (const h of vividHues(frame, { x0: 0, x1: 1, y0: 0.32, y1: 0.95 }, 150)) hues.add(h);
      }
      assert.ok(hues.size >= 3, `pawns and paint in several colours on the ground (hues ${[...hues]})`);
      // The leaderboard: a column of coloured rows at the top left, each with white text.
      const rows = vividHues(img, { x0: 0.02, x1: 0.28, y0: 0, y1: 0.3 }, 400);
      assert.ok(rows.length >= 5, `rows in the pawns' colours (hues ${rows})`);
      const text = countWhere(img, { x0: 0.02, x1: 0.28, y0: 0, y1: 0.3 }, white);
      assert.ok(text > 1000, `the rows have their text (${text} white pixels)`);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('touch', () => {
  // Drags from the middle of the screen and holds; returns how far the pawn went meanwhile.
  async function dragAndHold(page, dx, dy) {
    const from = await page.evaluate(() => window.hueland.player);
    await page.touchscreen.touchStart(180, 400);
    await waitFrames(page, 2);
    await page.touchscreen.touchMove(180 + dx / 2, 400 + dy / 2);
    await page.touchscreen.touchMove(180 + dx, 400 + dy);
    await waitFrames(page, 40);
    await page.touchscreen.touchEnd();
    const to = await page.evaluate(() => window.hueland.player);
    return { x: to[0] - from[0], z: to[1] - from[1] };
  }

  test('a drag steers the pawn the way it points', async () => {
    const server = await serveLongMatch();
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?seed=11&fixedStep`);
      await tap(page, 'Start');
      await page.waitForFunction(() => window.hueland.inMatch, { timeout: 30000, polling: 50 });
      // Screen right is the world's +x and up the screen its +z.
      const cases = [
        { name: 'right', dx: 80, dy: 0, want: { x: 1, z: 0 } },
        { name: 'up', dx: 0, dy: -80, want: { x: 0, z: 1 } },
        { name: 'left and down', dx: -60, dy: 60, want: { x: -Math.SQRT1_2, z: -Math.SQRT1_2 } },
      ];
      for (const c of cases) {
        const moved = await dragAndHold(page, c.dx, c.dy);
        const length = Math.hypot(moved.x, moved.z);
        assert.ok(length > 0.5, `${c.name}: the pawn moved (${length.toFixed(2)} units)`);
        const along = (moved.x * c.want.x + moved.z * c.want.z) / length;
        assert.ok(along > 0.95, `${c.name}: it went the way the drag points (cos ${along.toFixed(3)})`);
      }
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('the player\'s name', () => {
  test('a name typed into the field is there again after a reload', async () => {
    const server = await serve();
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?seed=2`);
      const editor = async () => {
        await openNameEditor(page);
        return page.$eval('#hueland-name', (e) => ({ value: e.value, focused: document.activeElement === e }));
      };
      const opened = await editor();
      assert.equal(opened.focused, true, 'the page\'s own text input takes the keyboard');
      await page.$eval('#hueland-name', (e) => e.select());
      await page.keyboard.press('Backspace');
      await page.keyboard.type('Zoë 42');
      await page.keyboard.press('Enter');
      await waitFrames(page, 5);
      assert.equal(await page.$eval('#hueland-name', (e) => getComputedStyle(e).display), 'none', 'Enter closes it');

      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.hueland && window.hueland.frames > 5, { timeout: 60000 });
      const field = await control(page, 'Name Field');
      const shown = await screenshotPixels(page, 'name-after-reload');
      assert.ok(countWhere(shown, regionOf(field, shown), white) > 200, 'the field shows a name');
      assert.equal((await editor()).value, 'Zoë 42');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('the number format', () => {
  // Before, only the window read the user's number format: a phone set to German showed
  // "%12.5" on the results where the window showed "%12,5".
  test('the results write scores with the phone\'s decimal separator', { timeout: 180000 }, async () => {
    const server = await serve();
    const page = await freshPage(browser);
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setLocaleOverride', { locale: 'de-DE' });
      await open(page, `${server.base}/?autostart&seed=2&dumpTexts`);
      const results = () => page.evaluate(() => (window.hueland.texts || [])
        .filter((t) => /^Score \d$/.test(t.object)).map((t) => t.text));
      // The idle pawn is out first; "No thanks" if the second chance is offered.
      await page.waitForFunction(() => (window.hueland.controls || []).some((c) => c.name === 'Decline') ||
        (window.hueland.texts || []).some((t) => /^Score \d$/.test(t.object)), { timeout: 120000, polling: 100 });
      if ((await results()).length === 0) await tap(page, 'Decline');
      await page.waitForFunction(() => (window.hueland.texts || []).filter((t) => /^Score \d$/.test(t.object)).length === 7,
        { timeout: 60000, polling: 100 });
      const scores = await results();
      assert.ok(scores.every((t) => /^%\d+,\d$/.test(t)), `scores ${JSON.stringify(scores)}`);
      const board = await page.evaluate(() => (window.hueland.texts || []).filter((t) => /%/.test(t.text) && !/^Score/.test(t.object)).map((t) => t.text));
      assert.ok(board.every((t) => !t.includes(',')), `the leaderboard keeps the point: ${JSON.stringify(board)}`);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('the privacy-policy control', () => {
  // The settings name the address; the control sits under Start.
  async function pressPolicy(address) {
    const server = await serve({
      '/settings.json': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ privacyPolicyUrl: address.replace('HOST', req.headers.host) }));
      },
      '/privacy': (req, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end('<p>policy</p>'),
    });
    const page = await freshPage(browser);
    const opened = [];
    // Tabs only: the page's service worker is a target too.
    page.browserContext().on('targetcreated', (t) => t.type() === 'page' && opened.push(t));
    try {
      await open(page, `${server.base}/?seed=4`);
      await tap(page, 'Privacy Policy');
      // A new tab hides this one (its frames stop), so wait on the outcome, not on frames.
      const until = Date.now() + 5000;
      while (Date.now() < until && opened.length === 0 && !page.logs.some((l) => /browser:/.test(l)))
        await new Promise((ok) => setTimeout(ok, 50));
    } catch (e) {
      await page.closeAll();
      await server.close();
      throw e;
    }
    return { server, page, opened };
  }

  test('opens the policy in a new tab that cannot reach the game', async () => {
    const { server, page, opened } = await pressPolicy('http://HOST/privacy');
    try {
      assert.equal(opened.length, 1, 'one new tab');
      const tab = await opened[0].page();
      await tab.waitForFunction(() => document.readyState === 'complete', { timeout: 10000 });
      assert.match(tab.url(), /\/privacy$/);
      assert.equal(await tab.evaluate(() => window.opener), null, 'the tab has no handle on the game');
      await page.bringToFront();
      await waitFrames(page, 5);
      assert.equal(await page.evaluate(() => window.hueland.inMatch), false, 'the game stays on its menu');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  test('refuses an address that is not a web page', async () => {
    const { server, page, opened } = await pressPolicy('javascript:alert(1)');
    try {
      assert.equal(opened.length, 0, 'no tab');
      assert.ok(page.logs.some((l) => /not opening an address/.test(l)), page.logs.join('\n'));
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('remote values', () => {
  // The page's settings point the game at a remote-values address served by the test.
  // `path` as the settings spell it; a browser reads a backslash as a slash.
  async function serveWith(remote, path = '/values', scheme = 'http') {
    const hanging = [];
    const server = await serve({
      '/settings.json': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ remoteValuesUrl: `${scheme}://${req.headers.host}${path}`, houseAdLoadSeconds: 1 }));
      },
      '/values': (req, res) => remote(req, res, hanging),
    });
    return server;
  }

  // A browser takes the scheme in any case, and so does the window's client.
  for (const scheme of ['http', 'HTTP']) {
    test(`a healthy answer from a ${scheme}:// address is applied before the match starts`, async () => {
      const server = await serveWith((req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ first_kill: '42', others_kill: '7', ad2adTime: '90' }));
      }, '/values', scheme);
      const page = await freshPage(browser);
      try {
        await open(page, `${server.base}/?autostart&seed=8`);
        await page.waitForFunction(() => window.hueland.inMatch, { timeout: 30000, polling: 50 });
        const applied = page.logs.filter((l) => /KILL_SECONDS|AD2AD/.test(l)).join('\n');
        assert.match(applied, /FIRST_ONE_KILL_SECONDS\D*42/);
        assert.match(applied, /REAMINING_KILL_SECONDS\D*7/);
      } finally {
        await page.closeAll();
        await server.close();
      }
    });
  }

  // A server's passing fault: before, one such answer kept the defaults for the visit.
  test('an answer that lacks the keys is asked again until the set is whole', async () => {
    let asked = 0;
    const server = await serveWith((req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(++asked === 1 ? '{"error":"busy"}' : JSON.stringify({ first_kill: '42', others_kill: '7', ad2adTime: '90' }));
    });
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?seed=8`);
      const begun = Date.now();
      while (Date.now() - begun < 20000 && !page.logs.some((l) => /FIRST_ONE_KILL_SECONDS\D*42/.test(l)))
        await new Promise((ok) => setTimeout(ok, 100));
      assert.ok(page.logs.some((l) => /FIRST_ONE_KILL_SECONDS\D*42/.test(l)), page.logs.join('\n'));
      assert.ok(page.logs.some((l) => l.includes('the answer has no ad2adTime, first_kill, others_kill')), page.logs.join('\n'));
      assert.equal(asked, 2);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  // An answer with no length that never ends, sent as fast as the page takes it.
  const endless = { sent: 0 };
  function sendForever(req, res) {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    const chunk = Buffer.alloc(64 * 1024, 0x20);
    let closed = false;
    res.on('close', () => (closed = true));
    const more = () => {
      while (!closed && res.write(chunk)) endless.sent += chunk.length;
      if (!closed) res.once('drain', more);
    };
    res.write('{"a":"');
    more();
  }

  const cases = [
    { name: 'a server that never answers', remote: (req, res, held) => held.push(res), log: /no answer within 10 s/ },
    { name: 'a NUL after a good object', remote: (req, res) => res.end('{"a":"1"}\u0000'), log: /NUL/ },
    { name: 'garbage', remote: (req, res) => res.end('{"a": tru'), log: /not usable/ },
    { name: 'garbage from an address whose path starts with a backslash', path: '\\values', remote: (req, res) => res.end('{"a": tru'), log: /not usable/ },
    {
      name: 'an answer that never ends',
      remote: sendForever,
      log: /larger than 65536 bytes/,
      // The page stops reading at the cap; what the sockets buffer on the way is a few MB at most.
      check: () => assert.ok(endless.sent < 32 << 20, `the page read ${endless.sent >> 20} MB of an endless answer`),
    },
  ];
  for (const c of cases) {
    test(`${c.name} keeps the frames coming and the defaults in play`, { timeout: 90000 }, async () => {
      const server = await serveWith(c.remote, c.path);
      const page = await freshPage(browser);
      try {
        await open(page, `${server.base}/?autostart&seed=8`);
        const first = await page.evaluate(() => window.hueland.frames);
        // Until the failure is reported (past the game's 10 s request timeout for the server that
        // never answers, so the abort happens in view), and three seconds at least.
        const begun = Date.now();
        const reported = () => page.logs.some((l) => c.log.test(l));
        while (Date.now() - begun < 25000 && !(reported() && Date.now() - begun > 3000))
          await new Promise((ok) => setTimeout(ok, 100));
        const h = await page.evaluate((n) => {
          const fresh = Math.min(window.hueland.frames - n, window.hueland.intervals.length);
          return { frames: window.hueland.frames - n, intervals: window.hueland.intervals.slice(-fresh) };
        }, first);
        // A request that held the frame would stop the game for its whole 10 s timeout; software
        // rendering on two cores still draws several frames a second.
        assert.ok(h.frames > 20, `frames went on (${h.frames} of them)`);
        const longest = Math.max(...h.intervals);
        assert.ok(longest < 4000, `no frame stalled (longest gap ${longest.toFixed(0)} ms)`);
        assert.ok(
          page.logs.some((l) => c.log.test(l)),
          `the failure is reported once on the console:\n${page.logs.join('\n')}`,
        );
        assert.equal(await page.evaluate(() => window.hueland.inMatch), true, 'the match plays on');
        assert.ok(!page.logs.some((l) => /KILL_SECONDS/.test(l)), 'no tuning was applied');
        // Only the host is named: a key may sit in the address's path.
        assert.ok(!page.logs.some((l) => /[/\\]values/.test(l)), `the path reached the log:\n${page.logs.join('\n')}`);
        c.check?.();
        assert.deepEqual(page.logs.filter((l) => l.startsWith('page error')), []);
      } finally {
        await page.closeAll();
        await server.close();
      }
    });
  }
});

describe('watching a match by its seed', () => {
  // The native simulator's own table for match 3 of seed 5: the page must end on the same bytes.
  function simulatorTable() {
    const candidates = [process.env.HUELAND_SIMULATOR, join(root, 'build', 'test', 'hueland'), join(root, 'build', 'release', 'hueland')];
    const binary = candidates.find((p) => p && existsSync(p));
    assert.ok(binary, `no native hueland to compare with (${candidates.filter(Boolean).join(', ')}); bash scripts/play.sh builds one`);
    const run = spawnSync(binary, ['simulate', '--seed', '5', '--matches', '3'], { encoding: 'utf8', timeout: 120000 });
    assert.equal(run.status, 0, run.stderr);
    const lines = run.stdout.split('\n');
    const at = lines.findIndex((l) => l.startsWith('Match 3:'));
    return lines.slice(at, at + 8).join('\n') + '\n';
  }

  test('?watch=5:3 ends on the results table of the simulator\'s match 3', { timeout: 300000 }, async () => {
    const expected = simulatorTable();
    const server = await serve();
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?watch=5:3`);
      await page.waitForFunction(() => window.hueland.watch !== undefined, { timeout: 240000, polling: 200 });
      const table = await page.evaluate(() => window.hueland.watch);
      assert.equal(table, expected);
      const shown = await page.$eval('#hueland-watch', (e) => e.textContent);
      assert.equal(shown, expected, 'the page shows the same table');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  // A watched match keeps to the wall clock where frames come slow. Before, the seconds of a
  // gap with no frames at all counted too, and the match raced at eight steps a frame after it.
  test('after a gap without frames the watched match goes on at real speed', async () => {
    const gaps = {
      'the tab hidden': async (page) => {
        const other = await page.browserContext().newPage();
        await other.bringToFront();
        await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
        await new Promise((ok) => setTimeout(ok, 8000));
        await page.bringToFront();
        await other.close();
        await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 10000 });
      },
      'the picture lost': async (page) => {
        await page.evaluate(() => {
          const lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
          lose.loseContext();
          setTimeout(() => lose.restoreContext(), 8000);
        });
        await page.waitForFunction(() => /picture was lost/.test(document.getElementById('status').textContent), { timeout: 5000, polling: 50 });
        await page.waitForFunction(() => document.getElementById('status').textContent === '', { timeout: 20000, polling: 50 });
      },
    };
    const raced = [];
    for (const [name, gap] of Object.entries(gaps)) {
      const server = await serve();
      const page = await freshPage(browser);
      try {
        await open(page, `${server.base}/?watch=5:3`);
        await playUntil(page, 2);
        await gap(page);
        const seconds = () => page.evaluate(() => window.hueland.screen.seconds);
        const from = await seconds();
        await new Promise((ok) => setTimeout(ok, 3000));
        const went = (await seconds()) - from;
        if (went > 4) raced.push(`${name}: ${went} s of the match in 3 s`);
      } finally {
        await page.closeAll();
        await server.close();
      }
    }
    assert.deepEqual(raced, []);
  });
});
