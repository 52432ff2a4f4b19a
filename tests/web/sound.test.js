// The page's sound as a phone player meets it: silent until the first touch (browsers allow
// sound only from a gesture), then the game's own music and cues through Web Audio; with
// ?mute the context runs and everything it is given is silence. And ?palette=colour-blind
// picks the colours. Needs build/web.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, open, phonePage, screenshotPixels, serve } from './support.js';

let browser, server;
before(async () => {
  browser = await launch();
  server = await serve();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Reads the page without standing in for the player: puppeteer's own evaluate counts as a
// gesture, and would start the sound that only the player's touch may start.
async function quietly(page) {
  const cdp = await page.createCDPSession();
  const read = async (expression) =>
    (await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false })).result.value;
  read.until = async (expression, timeout) => {
    for (const end = Date.now() + timeout; !(await read(expression));) {
      if (Date.now() > end) throw new Error(`not within ${timeout} ms: ${expression} (${await read(audioState)})`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  };
  return read;
}
const audioState = 'JSON.stringify({ state: window.huelandAudio.state(), frames: window.huelandAudio.frames(), ' +
  'peak: window.huelandAudio.peak() })';

// The page opened, waiting for its first gesture; `read` as quietly() gives it.
async function opened(context, query) {
  const page = await phonePage(context);
  const read = await quietly(page);
  await page.goto(`${server.base}/?${query}`, { waitUntil: 'load' });
  await read.until('window.hueland && window.hueland.frames > 2', 60000);
  return { page, read };
}

async function played(query) {
  const context = await browser.createBrowserContext();
  try {
    const { page, read } = await opened(context, query);
    const before = JSON.parse(await read(audioState));
    // The first touch, on the ground beside the pawn: it steers, and it wakes the sound.
    await page.touchscreen.tap(90, 500);
    await read.until('window.huelandAudio.state() === "running"', 20000);
    // Five seconds of sound: the rest of the 3 s countdown, then the match and its loop.
    await read.until('window.huelandAudio.frames() > 48000 * 5', 60000);
    return { before, after: JSON.parse(await read(audioState)) };
  } finally {
    await context.close();
  }
}

describe('sound', () => {
  test('starts on the first touch and plays the game\'s own sound', async () => {
    const { before, after } = await played('autostart&seed=3');
    assert.equal(before.state, 'none', 'no sound before a gesture');
    assert.equal(before.frames, 0);
    assert.equal(after.state, 'running');
    assert.ok(after.peak > 0.02, `the music is heard (loudest sample ${after.peak})`);
  });

  // A finger counts as a gesture only where it lifts, and the game keeps the click that would
  // follow; before, the sound waited for a second touch.
  test('runs after the first gesture of each kind, once it ends', async () => {
    const gestures = {
      'a quick tap': (page) => page.touchscreen.tap(90, 500),
      'a long drag, then the lift': async (page) => {
        await page.touchscreen.touchStart(90, 500);
        for (let i = 1; i <= 8; ++i) {
          await page.touchscreen.touchMove(90 + 10 * i, 500 - 5 * i);
          await new Promise((ok) => setTimeout(ok, 100));
        }
        await page.touchscreen.touchEnd();
      },
      'a mouse click': (page) => page.mouse.click(90, 500),
      'a key': (page) => page.keyboard.press('ArrowLeft'),
    };
    const silent = [];
    for (const [name, gesture] of Object.entries(gestures)) {
      const context = await browser.createBrowserContext();
      try {
        const { page, read } = await opened(context, 'autostart&seed=3');
        await gesture(page);
        await read.until('window.huelandAudio.state() === "running"', 5000).catch((e) => silent.push(`${name}: ${e.message}`));
      } finally {
        await context.close();
      }
    }
    assert.deepEqual(silent, []);
  });

  // A slow phone: every half second a frame takes 150 ms, longer than the 0.1 s kept ahead.
  // Before, each one emptied the queue and the music stopped for a moment, a tenth of the time.
  test('keeps playing through slow frames once it has met a few', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await phonePage(context);
      await page.evaluateOnNewDocument(() => {
        window.scheduled = [];
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (when) {
          window.scheduled.push([when, this.buffer.duration]);
          return start.apply(this, arguments);
        };
      });
      const read = await quietly(page);
      await page.goto(`${server.base}/?autostart&seed=3`, { waitUntil: 'load' });
      await read.until('window.hueland && window.hueland.frames > 2', 60000);
      await page.touchscreen.tap(90, 500);
      await read.until('window.huelandAudio.state() === "running"', 20000);
      await read('setInterval(() => { const t = performance.now(); while (performance.now() - t < 150); }, 500), 0');
      await new Promise((ok) => setTimeout(ok, 4000));  // it meets the first few
      await read('window.scheduled.length = 0');
      await new Promise((ok) => setTimeout(ok, 5000));
      const silent = await read(`(() => {
        const s = window.scheduled;
        let gap = 0;
        for (let i = 1; i < s.length; ++i) gap += Math.max(0, s[i][0] - (s[i - 1][0] + s[i - 1][1]));
        return gap;
      })()`);
      assert.ok(silent < 0.05, `${(silent * 1000).toFixed(0)} ms of the last 5 s went silent`);
    } finally {
      await context.close();
    }
  });

  // While the context cannot play (no gesture yet, or the system took the sound away for a
  // call) the match goes on. Before, its cues waited unmixed and came out all at once at the
  // next tap, up to twelve together at full scale (1.0); play as it comes stays near 0.5.
  test('a cue whose moment passed while nothing could play is not heard at the next gesture', async () => {
    const cases = {
      'a watched match before the first gesture': { query: 'watch=5:3', suspend: false },
      'a match whose sound the system suspended': { query: 'autostart&seed=7', suspend: true },
    };
    const loud = [];
    for (const [name, { query, suspend }] of Object.entries(cases)) {
      const context = await browser.createBrowserContext();
      try {
        const page = await phonePage(context);
        await page.evaluateOnNewDocument(() => {
          const Made = window.AudioContext;
          window.AudioContext = function (options) { return (window.madeAudio = new Made(options)); };
          // Each buffer's length and loudest sample, in the order scheduled.
          window.scheduled = [];
          const start = AudioBufferSourceNode.prototype.start;
          AudioBufferSourceNode.prototype.start = function () {
            const d = this.buffer.getChannelData(0);
            let peak = 0;
            for (let i = 0; i < d.length; ++i) peak = Math.max(peak, Math.abs(d[i]));
            window.scheduled.push([d.length, peak]);
            return start.apply(this, arguments);
          };
        });
        const read = await quietly(page);
        await page.goto(`${server.base}/?${query}`, { waitUntil: 'load' });
        await read.until('window.hueland && window.hueland.frames > 2', 60000);
        if (suspend) {
          await page.touchscreen.tap(90, 500);
          await read.until('window.huelandAudio.state() === "running"', 20000);
          await read('window.madeAudio.suspend(), 0');
          await read.until('window.huelandAudio.state() === "suspended"', 5000);
        }
        // Eliminations, warning ticks and pickups of many seconds go by unheard.
        await new Promise((ok) => setTimeout(ok, 14000));
        const before = await read('window.scheduled.length');
        const frames = await read('window.huelandAudio.frames()');
        await page.touchscreen.tap(90, 500);
        await read.until(`window.huelandAudio.state() === "running" && window.huelandAudio.frames() > ${frames} + 60000`, 30000);
        // The loudest sample of the first second heard after the gesture.
        const peak = await read(`(() => {
          let frames = 0, peak = 0;
          for (const [length, loudest] of window.scheduled.slice(${before})) {
            if (frames >= 48000) break;
            frames += length;
            peak = Math.max(peak, loudest);
          }
          return peak;
        })()`);
        if (!(peak <= 0.7)) loud.push(`${name}: peaks at ${peak}`);
      } finally {
        await context.close();
      }
    }
    assert.deepEqual(loud, []);
  });

  test('?mute runs the context and gives it silence', async () => {
    const { after } = await played('autostart&seed=3&mute');
    assert.equal(after.state, 'running');
    assert.ok(after.frames > 48000 * 5);
    assert.equal(after.peak, 0);
  });
});

// The menu's colour swatch shows the player's colour, drawn from the palette the address asks
// for: the same seed, the same place in the list, a colour of the other palette.
describe('palette', () => {
  const standard = [[0.75, 0.04, 0.17], [0.36, 0.46, 1.0], [0.15, 0.71, 0.47], [0.9, 0.73, 0.03],
    [0.37, 0.16, 0.86], [0.77, 0.42, 0.0], [0.19, 0.85, 1.0], [1.0, 0.47, 0.76]];
  const colourBlind = [[0.89, 0.58, 0.32], [0.38, 0.84, 1.0], [0.28, 0.64, 0.56], [1.0, 0.83, 0.0],
    [0.07, 0.35, 0.61], [0.76, 0.25, 0.01], [0.67, 0.46, 0.73], [0.05, 0.08, 0.35]];

  async function swatch(query) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    try {
      await open(page, `${server.base}/?${query}`);
      const img = await screenshotPixels(page);
      // The left part of the swatch, clear of its caption (the card's layout in the scene).
      const x = Math.floor(0.35 * img.width), y = Math.floor(0.69 * img.height);
      const i = (y * img.width + x) * 4;
      return [img.rgba[i] / 255, img.rgba[i + 1] / 255, img.rgba[i + 2] / 255];
    } finally {
      await context.close();
    }
  }
  const nearest = (c, list) =>
    Math.min(...list.map((p) => Math.hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2])));

  test('?palette=colour-blind draws the player\'s colour from the colour-blind palette', async () => {
    const safe = await swatch('seed=5&palette=colour-blind');
    const usual = await swatch('seed=5');
    assert.ok(nearest(safe, colourBlind) < 0.04, `swatch ${safe} is a colour-blind palette colour`);
    assert.ok(nearest(usual, standard) < 0.04, `swatch ${usual} is a standard palette colour`);
    assert.ok(nearest(safe, standard) > 0.1, 'and not one of the standard ones');
  });
});
