// The page's sound as a phone player meets it: silent until the first touch (browsers allow
// sound only from a gesture), then the game's own music and cues through Web Audio; with
// ?mute the context runs and everything it is given is silence. Needs build/web.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, open, phonePage, serve } from './support.js';

let browser, server;
before(async () => {
  browser = await launch();
  server = await serve();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function played(query) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  try {
    await open(page, `${server.base}/?${query}`);
    const audio = () => page.evaluate(() => ({
      state: window.huelandAudio.state(),
      frames: window.huelandAudio.frames(),
      peak: window.huelandAudio.peak(),
    }));
    const before = await audio();
    // The first touch, on the ground beside the pawn: it steers, and it wakes the sound.
    await page.touchscreen.tap(90, 500);
    await page.waitForFunction(() => window.huelandAudio.state() === 'running', { timeout: 20000, polling: 50 });
    // Five seconds of sound: the rest of the 3 s countdown, then the match and its loop.
    await page.waitForFunction(() => window.huelandAudio.frames() > 48000 * 5, { timeout: 60000, polling: 100 });
    return { before, after: await audio() };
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

  test('?mute runs the context and gives it silence', async () => {
    const { after } = await played('autostart&seed=3&mute');
    assert.equal(after.state, 'running');
    assert.ok(after.frames > 48000 * 5);
    assert.equal(after.peak, 0);
  });
});
