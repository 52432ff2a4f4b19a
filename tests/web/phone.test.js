// What phones do to the page: the GL context taken away and given back, a narrow screen under
// the house banner, the keyboard resizing the page while the name is typed, and reminders that
// are asked for only when the player says yes. Needs build/web (bash scripts/web.sh --build).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { control, freshPage, launch, open, openNameEditor, phonePage, screenshotPixels, serve, serveLongMatch, storedName, tap, waitFrames, webDir } from './support.js';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const state = (page) =>
  page.evaluate(() => ({
    frames: window.hueland.frames,
    player: window.hueland.player,
    inMatch: window.hueland.inMatch,
    status: getComputedStyle(document.getElementById('status')).display === 'none' ? '' : document.getElementById('status').textContent,
  }));

// Near-white pixels: the ring and heading arrow that mark the player's pawn.
function whiteIn(img, region) {
  let n = 0;
  for (let y = Math.floor(region.y0 * img.height); y < Math.floor(region.y1 * img.height); ++y)
    for (let x = Math.floor(region.x0 * img.width); x < Math.floor(region.x1 * img.width); ++x) {
      const i = (y * img.width + x) * 4;
      if (img.rgba[i] > 235 && img.rgba[i + 1] > 235 && img.rgba[i + 2] > 235) ++n;
    }
  return n;
}

function vivid(img, region) {
  let n = 0;
  const x0 = Math.floor(region.x0 * img.width), x1 = Math.floor(region.x1 * img.width);
  const y0 = Math.floor(region.y0 * img.height), y1 = Math.floor(region.y1 * img.height);
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * img.width + x) * 4;
      const r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
      const max = Math.max(r, g, b), min = Math.min(r, g, b);
      if (max > 115 && (max - min) / max > 0.45) ++n;
    }
  return n;
}

describe('the GL context', () => {
  test('lost mid-match stops the match and says so; restored, the same match goes on drawing', async () => {
    const server = await serveLongMatch();
    const page = await freshPage(browser);
    try {
      await open(page, `${server.base}/?autostart&seed=7`);
      await page.waitForFunction(() => window.hueland.inMatch, { timeout: 60000, polling: 50 });
      // Steer for a while so the ground holds paint that only the CPU canvas remembers.
      await page.touchscreen.touchStart(180, 420);
      for (let i = 0; i < 12; ++i) {
        await page.touchscreen.touchMove(180 + 70 * Math.cos(i / 2), 420 + 70 * Math.sin(i / 2));
        await new Promise((ok) => setTimeout(ok, 120));
      }
      await page.touchscreen.touchEnd();
      await waitFrames(page, 10);
      const ground = { x0: 0, x1: 1, y0: 0.32, y1: 0.95 };
      // The camera follows the pawn: it stands in the middle of the screen.
      const pawn = { x0: 0.3, x1: 0.7, y0: 0.4, y1: 0.8 };
      const shot = await screenshotPixels(page, 'context-before');
      const paintBefore = vivid(shot, ground);
      const markBefore = whiteIn(shot, pawn);

      await page.evaluate(() => {
        window.loseContextForTest = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContextForTest.loseContext();
      });
      await new Promise((ok) => setTimeout(ok, 300));
      const lost = await state(page);
      await new Promise((ok) => setTimeout(ok, 1000));
      const stillLost = await state(page);
      assert.match(lost.status, /picture was lost/, 'the page says what happened');
      // On the page's dark colour: before, the light line stood on the white a lost canvas
      // shows, at 1.2:1.
      const gone = await screenshotPixels(page, 'context-lost');
      let light = 0, all = 0;
      for (let i = 0; i < gone.rgba.length; i += 4 * 97, ++all)
        light += gone.rgba[i] + gone.rgba[i + 1] + gone.rgba[i + 2] > 3 * 160;
      assert.ok(light < 0.05 * all, `the lost picture's line stands on a light screen (${light} of ${all} samples light)`);
      assert.equal(stillLost.frames, lost.frames, 'no frames while the context is gone');
      assert.deepEqual(stillLost.player, lost.player, 'the match stands still');

      await page.evaluate(() => window.loseContextForTest.restoreContext());
      await waitFrames(page, 30);
      const back = await state(page);
      assert.equal(back.status, '', 'the line is gone once the picture is back');
      assert.equal(back.inMatch, true, 'the same match, not a new one');
      const moved = Math.hypot(back.player[0] - lost.player[0], back.player[1] - lost.player[1]);
      assert.ok(moved < 3, `the pawn goes on from where it was (${moved.toFixed(2)} units in 30 frames)`);
      const img = await screenshotPixels(page, 'context-restored');
      const paintAfter = vivid(img, ground);
      assert.ok(paintAfter > 0.7 * paintBefore && paintAfter > 2000,
                `the paint is back on the ground (${paintAfter} vivid pixels, ${paintBefore} before)`);
      // Before, the new renderer knew no player: the pawn had lost its ring for good.
      const markAfter = whiteIn(img, pawn);
      assert.ok(markBefore > 300 && markAfter > 0.7 * markBefore,
                `the pawn is marked again (${markAfter} white pixels around it, ${markBefore} before)`);
      const text = vivid(img, { x0: 0.02, x1: 0.28, y0: 0, y1: 0.3 });
      assert.ok(text > 2000, `the leaderboard is drawn again (${text} vivid pixels)`);
      assert.ok(page.logs.some((l) => /context restored/.test(l)), page.logs.join('\n'));
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
  test('lost on the menu, taps and keys reach nothing and the page\'s controls and the name\'s input stand aside until it is back', async () => {
    const server = await serve();
    const page = await freshPage(browser);
    // The full-screen button shows where a browser offers full screen (headless does not).
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { configurable: true, get: () => true });
      Element.prototype.requestFullscreen = () => new Promise(() => {});
    });
    const pageControls = () => page.evaluate(() => ['fullscreen', 'reminders'].map((id) => !document.getElementById(id).hidden));
    const editorShown = () => page.evaluate(() => {
      const input = document.getElementById('hueland-name');
      return !!input && input.style.display !== 'none';
    });
    try {
      await open(page, `${server.base}/?seed=7`);
      const start = await control(page, 'Start', 30000, true);
      const field = await control(page, 'Name Field', 30000, true);
      assert.deepEqual(await pageControls(), [true, true], 'the page controls over the menu');

      await page.evaluate(() => {
        window.loseContextForTest = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContextForTest.loseContext();
      });
      await new Promise((ok) => setTimeout(ok, 300));
      assert.deepEqual(await pageControls(), [false, false], 'the page controls while the picture is lost');
      // Before, the unseen buttons still took them: the field opened the page's input and the
      // phone's keyboard, Start (or Enter) began the countdown.
      await page.touchscreen.tap(field.x + field.w / 2, field.y + field.h / 2);
      await new Promise((ok) => setTimeout(ok, 300));
      assert.equal(await editorShown(), false, 'no text input over the lost picture');
      await page.touchscreen.tap(start.x + start.w / 2, start.y + start.h / 2);
      await page.keyboard.press('Enter');
      await new Promise((ok) => setTimeout(ok, 300));

      await page.evaluate(() => window.loseContextForTest.restoreContext());
      await waitFrames(page, 10);
      const screen = await page.evaluate(() => window.hueland.screen);
      assert.equal(screen.menu, true, `the menu is still shown (${JSON.stringify(screen)})`);
      assert.equal(screen.editing, null);
      assert.equal(await editorShown(), false);
      assert.deepEqual(await pageControls(), [true, true], 'the page controls once the menu is back');

      // Lost while the name is typed: before, the input stayed over the lost picture, focused,
      // and took the keys. Back, the edit goes on where it was.
      await openNameEditor(page);
      await page.keyboard.type('Bo');
      await waitFrames(page, 3);
      await page.evaluate(() => window.loseContextForTest.loseContext());
      await new Promise((ok) => setTimeout(ok, 300));
      const focused = () => page.evaluate(() => document.activeElement === document.getElementById('hueland-name'));
      assert.deepEqual([await editorShown(), await focused()], [false, false], 'the name\'s input while the picture is lost');
      await page.keyboard.type('x');
      await page.keyboard.press('Enter');
      await page.evaluate(() => window.loseContextForTest.restoreContext());
      await waitFrames(page, 10);
      const editing = await page.evaluate(() => window.hueland.screen.editing);
      assert.deepEqual([editing, await editorShown(), await focused(), await page.$eval('#hueland-name', (e) => e.value)],
                       ['Name Field', true, true, 'Bo'], 'the edit once the picture is back');
      await page.keyboard.type('b');
      await page.keyboard.press('Enter');
      await waitFrames(page, 5);
      assert.equal(await storedName(page), 'Bob');
      assert.deepEqual(await pageControls(), [true, true], 'the page controls once the name is done');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  // A phone may take the context away while the game still downloads. Before, the page never let
  // the browser restore it, and the game then failed to start on a blank page.
  test('lost while the game downloads comes back to the menu, restored before or after it starts', async () => {
    const wasm = readFileSync(join(webDir, 'hueland.wasm'));
    for (const restoreAfterMs of [300, 5000]) {
      const server = await serve({
        '/hueland.wasm': (req, res) => setTimeout(() => {
          res.writeHead(200, { 'Content-Type': 'application/wasm' });
          res.end(wasm);
        }, 2000),
      });
      const page = await freshPage(browser);
      try {
        await page.goto(`${server.base}/?seed=7`, { waitUntil: 'domcontentloaded' });
        await page.evaluate((ms) => {
          const lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
          lose.loseContext();
          setTimeout(() => lose.restoreContext(), ms);
        }, restoreAfterMs);
        await page.waitForFunction(() => window.hueland && window.hueland.screen && window.hueland.screen.menu, { timeout: 60000, polling: 100 });
        await waitFrames(page, 10);
        const status = await page.$eval('#status', (e) => (e.style.display === 'none' ? '' : e.textContent));
        assert.equal(status, '', `restored after ${restoreAfterMs} ms: the page still says "${status}"`);
        assert.ok(await control(page, 'Start'), 'the menu takes taps');
      } finally {
        await page.closeAll();
        await server.close();
      }
    }
  });
});

describe('a hidden tab', () => {
  test('shows the pause screen on return; no frame steps more than the cap, and Resume goes on', async () => {
    const server = await serveLongMatch();
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    try {
      await open(page, `${server.base}/?autostart&seed=9`);
      await page.waitForFunction(() => window.hueland.inMatch, { timeout: 60000, polling: 50 });
      // The player holds a drag, so the pawn runs the whole time.
      await page.touchscreen.touchStart(180, 420);
      await page.touchscreen.touchMove(260, 420);
      await waitFrames(page, 20);
      const before = await state(page);

      // Another tab in front hides this one: no frames run in it.
      const other = await context.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
      await new Promise((ok) => setTimeout(ok, 2500));
      await page.bringToFront();
      await other.close();
      await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 10000 });
      await waitFrames(page, 20);

      const back = await page.evaluate(() => ({ paused: window.hueland.paused, max: window.hueland.maxFrameDeltaMs, player: window.hueland.player, inMatch: window.hueland.inMatch }));
      assert.equal(back.paused, true, 'the pause screen is up');
      assert.ok(back.max <= 250 + 1e-3, `no frame stepped more than the cap (${back.max} ms)`);
      const moved = Math.hypot(back.player[0] - before.player[0], back.player[1] - before.player[1]);
      // The pawn's top speed with a speed-up is under 5 units a second.
      assert.ok(moved < 1.25, `the pawn moved at most one capped step across the gap (${moved.toFixed(2)} units)`);
      const img = await screenshotPixels(page, 'paused');
      // "Paused" in white over the darkened arena, in the upper middle.
      let white = 0;
      for (let y = Math.floor(0.3 * img.height); y < Math.floor(0.4 * img.height); ++y)
        for (let x = 0; x < img.width; ++x) {
          const i = (y * img.width + x) * 4;
          if (img.rgba[i] > 225 && img.rgba[i + 1] > 225 && img.rgba[i + 2] > 225) ++white;
        }
      assert.ok(white > 1500, `the pause screen's title is drawn (${white} white pixels)`);

      await page.touchscreen.touchEnd();
      await tap(page, 'Resume');
      await waitFrames(page, 5);
      assert.equal(await page.evaluate(() => window.hueland.paused), false, 'Resume takes the screen away');
      await page.touchscreen.touchStart(180, 420);
      await page.touchscreen.touchMove(100, 420);
      await waitFrames(page, 30);
      await page.touchscreen.touchEnd();
      const after = await state(page);
      const ran = Math.hypot(after.player[0] - back.player[0], after.player[1] - back.player[1]);
      assert.ok(ran > 0.3 && after.inMatch, `the match goes on (${ran.toFixed(2)} units)`);
    } finally {
      await context.close();
      await server.close();
    }
  });
});

describe('a phone turned sideways', () => {
  test('at 640x360 then widened to 844x390 the text stays 12 points or more, Start answers and the match plays', async () => {
    const server = await serveLongMatch();
    const page = await freshPage(browser, { width: 640, height: 360 });
    // The page's full-screen button shows where a browser offers full screen (headless does not).
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { configurable: true, get: () => true });
      Element.prototype.requestFullscreen = () => new Promise(() => {});
    });
    // It and the reminders' line stand clear of the game's controls, beside the menu card, not on it.
    const pageControlsClear = async (size) => {
      const box = await page.$eval('#fullscreen', (e) => (e.hidden ? null : e.getBoundingClientRect().toJSON()));
      assert.ok(box, `the full-screen button shows at ${size}`);
      const controls = await page.evaluate(() => window.hueland.controls);
      for (const c of controls) {
        const apart = box.right <= c.x || c.x + c.w <= box.left || box.bottom <= c.y || c.y + c.h <= box.top;
        assert.ok(apart, `at ${size} the button (${JSON.stringify(box)}) overlaps ${JSON.stringify(c)}`);
      }
      const card = Math.min(...controls.map((c) => c.x));
      assert.ok(box.right < card, `at ${size} the button ends (${box.right}) before the card's controls (${card})`);
      // The reminders' line keeps off the house banner along the bottom 6 % and off the card.
      const line = await page.$eval('#reminders', (e) => (e.hidden ? null : e.getBoundingClientRect().toJSON()));
      assert.ok(line, `the reminders' line shows at ${size}`);
      const height = await page.evaluate(() => window.innerHeight);
      assert.ok(line.bottom <= 0.94 * height, `at ${size} the reminders' line (${JSON.stringify(line)}) is on the banner`);
      assert.ok(line.right < card, `at ${size} the reminders' line ends (${line.right}) before the card (${card})`);
    };
    try {
      await open(page, `${server.base}/?seed=4`);
      await waitFrames(page, 10);
      const narrow = await page.evaluate(() => window.hueland.smallestTextPx);
      assert.ok(narrow >= 12, `menu text at 640x360 is ${narrow} px at the smallest`);
      await pageControlsClear('640x360');
      // While the name is typed the page's controls stand aside: sideways the keyboard leaves
      // them no room, and before they covered the title.
      const shownNow = () => page.evaluate(() => ['fullscreen', 'reminders'].map((id) => !document.getElementById(id).hidden));
      await tap(page, 'Name Field');
      await waitFrames(page, 5);
      assert.deepEqual(await shownNow(), [false, false], 'the page controls while the name is typed');
      await page.keyboard.press('Enter');
      await waitFrames(page, 5);
      assert.deepEqual(await shownNow(), [true, true], 'the page controls once the name is kept');
      await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await waitFrames(page, 10);
      await screenshotPixels(page, 'landscape-menu');
      const menu = await page.evaluate(() => window.hueland.smallestTextPx);
      assert.ok(menu >= 12, `menu text at 844x390 is ${menu} px at the smallest`);
      await pageControlsClear('844x390');
      // Start, in the card beside the pawn, where the widened page shows it now.
      const start = await control(page, 'Start');
      assert.ok(start.x > 422, `Start sits beside the pawn, right of the middle (x ${start.x})`);
      await tap(page, 'Start');
      await page.waitForFunction(() => window.hueland.inMatch, { timeout: 15000, polling: 50 });
      const begun = await state(page);
      await page.touchscreen.touchStart(422, 200);
      await page.touchscreen.touchMove(500, 200);
      await waitFrames(page, 40);
      await page.touchscreen.touchEnd();
      const played = await state(page);
      await screenshotPixels(page, 'landscape-match');
      const ran = Math.hypot(played.player[0] - begun.player[0], played.player[1] - begun.player[1]);
      assert.ok(ran > 0.5, `the pawn runs (${ran.toFixed(2)} units)`);
      const match = await page.evaluate(() => window.hueland.smallestTextPx);
      assert.ok(match >= 12, `match text is ${match} px at the smallest`);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('the house banner', () => {
  test('its text fits a 320-pixel-wide screen, whole and inside its strip', async () => {
    const server = await serveLongMatch();
    const page = await freshPage(browser, { width: 320, height: 640 });
    try {
      await open(page, `${server.base}/?autostart&seed=3`);
      // The strip along the bottom, 3 % of the height, its text room 2 % in from either side.
      const strip = { y0: 0.972, y1: 0.998 };
      const until = Date.now() + 20000;
      let box = null, img;
      while (Date.now() < until && !box) {
        await new Promise((ok) => setTimeout(ok, 500));
        img = await screenshotPixels(page, 'banner-320');
        // The strip is up once its rows are mostly its dark blue; the text is what is white on it.
        let x0 = Infinity, x1 = -1, n = 0, dark = 0, all = 0;
        for (let y = Math.floor(strip.y0 * img.height); y < Math.floor(strip.y1 * img.height); ++y)
          for (let x = 0; x < img.width; ++x) {
            const i = (y * img.width + x) * 4;
            const r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
            ++all;
            if (r < 70 && g < 70 && b < 90) ++dark;
            if (r > 225 && g > 225 && b > 225) (x0 = Math.min(x0, x)), (x1 = Math.max(x1, x)), ++n;
          }
        if (dark > 0.5 * all && n > 150) box = { x0, x1 };
      }
      assert.ok(box, 'the banner shows its text');
      const roomLeft = 0.02 * img.width, roomRight = 0.98 * img.width;
      // Text cut by its room runs into both of its edges; fitted text is centred with room to spare.
      assert.ok(box.x0 > roomLeft + 2 && box.x1 < roomRight - 2, `inside its room (${box.x0}..${box.x1} of ${img.width})`);
      const left = box.x0 - roomLeft, right = roomRight - box.x1;
      assert.ok(Math.abs(left - right) < 8, `centred, so not cut (${left.toFixed(0)} px left, ${right.toFixed(0)} px right)`);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('the name field on a phone', () => {
  test('shows the default as a placeholder, opens empty with a Done key, keeps the caret when the keyboard resizes the page', async () => {
    const server = await serve();
    const page = await freshPage(browser, { width: 360, height: 640 });
    try {
      // Count permission requests: none may come from tapping the game.
      await page.evaluateOnNewDocument(() => {
        window.permissionAsks = 0;
        if (typeof Notification !== 'undefined') Notification.requestPermission = () => (++window.permissionAsks, Promise.resolve('default'));
      });
      await open(page, `${server.base}/?seed=2`);
      await waitFrames(page, 10);
      await openNameEditor(page);
      const opened = await page.$eval('#hueland-name', (e) => ({
        value: e.value, placeholder: e.placeholder, hint: e.getAttribute('enterkeyhint'), focused: document.activeElement === e,
      }));
      assert.deepEqual(opened, { value: '', placeholder: 'Tintrix', hint: 'done', focused: true });

      await page.keyboard.type('Ada');
      await page.$eval('#hueland-name', (e) => e.setSelectionRange(1, 1));
      const top = await page.$eval('#hueland-name', (e) => e.getBoundingClientRect().top);
      // The phone keyboard takes the lower part of the screen: the page gets shorter.
      await page.setViewport({ width: 360, height: 420, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await waitFrames(page, 10);
      const after = await page.$eval('#hueland-name', (e) => ({
        value: e.value, caret: [e.selectionStart, e.selectionEnd], top: e.getBoundingClientRect().top, focused: document.activeElement === e,
      }));
      assert.deepEqual({ ...after, top: undefined }, { value: 'Ada', caret: [1, 1], top: undefined, focused: true });
      assert.ok(after.top < top - 50, `the editor moved with the field (${top} -> ${after.top})`);
      await page.keyboard.type('d');
      await page.keyboard.press('Enter');
      await waitFrames(page, 5);
      assert.equal(await page.evaluate(() => window.permissionAsks), 0, 'tapping the game asks for nothing');
      assert.equal(await storedName(page), 'Adda');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('the name field on a small phone', () => {
  // Before, the keyboard made this page wider than high and the menu turned sideways under the
  // field, and the page's input counted an emoji as two of the name's 24 characters.
  test('stays upright under the keyboard and takes 24 characters, emoji counted as one', async () => {
    const server = await serve();
    const page = await freshPage(browser, { width: 320, height: 568 });
    try {
      await open(page, `${server.base}/?seed=2`);
      await waitFrames(page, 10);
      await openNameEditor(page);
      await page.setViewport({ width: 320, height: 300, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await waitFrames(page, 10);
      const field = await control(page, 'Name Field');
      const wide = () => page.evaluate(() => document.documentElement.classList.contains('wide'));
      assert.ok(field.x < 0.2 * 320 && field.w > 0.6 * 320, `the field is still the upright card's: ${JSON.stringify(field)}`);
      assert.equal(await wide(), false, "the page's controls stay in their upright places");

      for (let i = 0; i < 26; i++) await page.keyboard.sendCharacter('\u{1F600}');
      assert.equal([...(await page.$eval('#hueland-name', (e) => e.value))].length, 24);
      await page.$eval('#hueland-name', (e) => e.setSelectionRange(4, 4));  // after the second emoji
      await page.keyboard.sendCharacter('ab');
      assert.equal([...(await page.$eval('#hueland-name', (e) => e.value))].length, 24, 'a full field takes nothing more');
      await page.keyboard.press('Backspace');
      await page.keyboard.sendCharacter('xy');
      const name = ['\u{1F600}', 'x', ...'\u{1F600}'.repeat(22)].join('');
      assert.equal(await page.$eval('#hueland-name', (e) => e.value), name, 'a full field takes what fits where the caret is');
      await page.keyboard.press('Enter');
      await waitFrames(page, 5);
      assert.equal(await storedName(page), name);
      assert.equal(await wide(), true, 'no longer typing: the page is wider than high');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('a name being typed', () => {
  // No frames run in a hidden page and a phone may drop it unseen; before, the typed name
  // reached storage only with the next frame after the edit ended.
  test('is kept when the page is hidden', async () => {
    const server = await serve();
    const page = await freshPage(browser, { width: 360, height: 640 });
    try {
      await open(page, `${server.base}/?seed=2`);
      await waitFrames(page, 10);
      await openNameEditor(page);
      await page.keyboard.type('Ada');
      const other = await page.browserContext().newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
      assert.equal(await storedName(page), 'Ada');
      await other.close();
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('reminders', () => {
  test('are asked for only from their own control, under a line saying what they are', async () => {
    const server = await serve();
    const page = await freshPage(browser);
    try {
      await page.evaluateOnNewDocument(() => {
        window.permissionAsks = 0;
        Notification.requestPermission = () => (++window.permissionAsks, Promise.resolve('default'));
      });
      await open(page, `${server.base}/?seed=2`);
      await waitFrames(page, 10);
      const line = await page.$eval('#reminders', (e) => ({ shown: !e.hidden, text: e.querySelector('p').textContent }));
      assert.equal(line.shown, true, 'offered on the menu');
      assert.match(line.text, /remind|come back and play/i);
      assert.equal(await page.evaluate(() => window.permissionAsks), 0, 'not asked before the player taps');
      await page.tap('#allow-reminders');
      assert.equal(await page.evaluate(() => window.permissionAsks), 1, 'asked once, from the tap');
      assert.equal(await page.$eval('#reminders', (e) => e.hidden), true, 'the line goes once answered');
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});

describe('a reminder that comes due', () => {
  // A phone's browser allows notifications but refuses `new Notification`; only the page's
  // service worker can show one. The clock is moved on a day instead of waited for.
  test('while the page is hidden is shown through the page worker; one that cannot be shown says why', async () => {
    const server = await serve();
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    try {
      await page.evaluateOnNewDocument(() => {
        const real = Date.now.bind(Date);
        window.clockAhead = 0;
        Date.now = () => real() + window.clockAhead;
        function PhoneNotification() {
          throw new TypeError('Illegal constructor. Use ServiceWorkerRegistration.showNotification() instead.');
        }
        PhoneNotification.permission = 'granted';
        PhoneNotification.requestPermission = () => Promise.resolve('granted');
        window.Notification = PhoneNotification;
        window.shown = [];
        ServiceWorkerRegistration.prototype.showNotification = function (title, options) {
          window.shown.push({ title, body: options.body, visibility: document.visibilityState });
          return Promise.resolve();
        };
      });
      await open(page, `${server.base}/?seed=2`);
      await page.waitForFunction(() => window.Module.huelandWorker, { timeout: 30000, polling: 100 });

      const other = await context.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
      await page.evaluate(() => { window.clockAhead = 25 * 3600 * 1000; });
      await page.waitForFunction(() => window.shown.length > 0, { timeout: 20000, polling: 200 });
      const [first] = await page.evaluate(() => window.shown);
      assert.equal(first.visibility, 'hidden', 'shown while the player was away');
      assert.ok(['Hueland !', 'Time to Draw !'].includes(first.title), first.title);
      assert.ok(['Play Now', "Let's Play"].includes(first.body), first.body);

      // No worker to show it through: the line names the real reason.
      await page.bringToFront();
      await other.close();
      await page.evaluate(() => { window.Module.huelandWorker = null; window.clockAhead = 49 * 3600 * 1000; });
      await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 10000 });
      await waitFrames(page, 90);
      assert.equal(await page.evaluate(() => window.shown.length), 1, 'the second reminder had no way to be shown');
      assert.ok(page.logs.some((l) => l.includes('notifications: the browser would not show one; reminders stay listed')), page.logs.join('\n'));
      assert.ok(!page.logs.some((l) => l.includes('not allowed yet')), 'not blamed on a permission the player gave');
    } finally {
      await context.close();
      await server.close();
    }
  });
});

describe('the full-screen control', () => {
  // Headless Chromium grants neither full screen nor an orientation lock, so each case stands in
  // for the browser's answer; the page's own wiring runs as it is.
  const cases = [
    { answer: 'both granted', fullscreen: 'grant', lock: 'grant', locks: 1, shownAfter: false },
    { answer: 'full screen refused', fullscreen: 'refuse', lock: 'grant', locks: 0, shownAfter: true },
    { answer: 'full screen throwing', fullscreen: 'throw', lock: 'grant', locks: 0, shownAfter: true },
    { answer: 'the lock refused', fullscreen: 'grant', lock: 'refuse', locks: 1, shownAfter: false },
    { answer: 'no orientation lock', fullscreen: 'grant', lock: 'absent', locks: 0, shownAfter: false },
  ];
  for (const c of cases) {
    test(`pressed by name with ${c.answer}: asks for full screen, then portrait; the game goes on`, async () => {
      const server = await serve();
      const page = await freshPage(browser);
      try {
        await page.evaluateOnNewDocument((c) => {
          window.screenCalls = [];
          let element = null;
          Object.defineProperty(Document.prototype, 'fullscreenEnabled', { configurable: true, get: () => true });
          Object.defineProperty(Document.prototype, 'fullscreenElement', { configurable: true, get: () => element });
          Element.prototype.requestFullscreen = function (options) {
            window.screenCalls.push({ call: 'fullscreen', root: this === document.documentElement, options });
            if (c.fullscreen === 'throw') throw new TypeError('not allowed here');
            if (c.fullscreen === 'refuse') return Promise.reject(new TypeError('Permissions check failed'));
            // As a browser does: the page is full screen once the promise settles, not before.
            return new Promise((ok) =>
              setTimeout(() => {
                element = this;
                document.dispatchEvent(new Event('fullscreenchange'));
                ok();
              }, 50));
          };
          const lock = (orientation) => {
            window.screenCalls.push({ call: 'lock', orientation, inFullscreen: element !== null });
            return c.lock === 'grant' ? Promise.resolve() : Promise.reject(new DOMException('no lock', 'NotSupportedError'));
          };
          Object.defineProperty(ScreenOrientation.prototype, 'lock', { configurable: true, value: c.lock === 'absent' ? undefined : lock });
        }, c);
        await open(page, `${server.base}/?seed=2`);
        const button = await page.waitForSelector('::-p-aria(Full screen)', { visible: true, timeout: 30000 });
        await button.tap();
        await waitFrames(page, 20);

        const calls = await page.evaluate(() => window.screenCalls);
        const fullscreen = calls.filter((x) => x.call === 'fullscreen');
        const locks = calls.filter((x) => x.call === 'lock');
        assert.equal(fullscreen.length, 1, 'one request per press');
        assert.equal(fullscreen[0].root, true, 'the whole page goes full screen, not the canvas alone');
        assert.equal(fullscreen[0].options?.navigationUI, 'hide');
        assert.equal(locks.length, c.locks, JSON.stringify(calls));
        for (const l of locks) {
          assert.equal(l.orientation, 'portrait');
          assert.equal(l.inFullscreen, true, 'the lock is asked for once the page is full screen');
        }
        const shown = await page.$eval('#fullscreen', (e) => !e.hidden);
        assert.equal(shown, c.shownAfter, c.shownAfter ? 'refused, it stays to try again' : 'in full screen it goes');
        assert.ok(!page.logs.some((l) => /page error|Uncaught/.test(l)), page.logs.join('\n'));
        const before = await page.evaluate(() => window.hueland.frames);
        await tap(page, 'Start');
        await page.waitForFunction(() => window.hueland.inMatch, { timeout: 30000, polling: 50 });
        assert.ok((await page.evaluate(() => window.hueland.frames)) > before, 'the game goes on');
        assert.equal(await page.$eval('#fullscreen', (e) => e.hidden), true, 'shown over the menu only');
      } finally {
        await page.closeAll();
        await server.close();
      }
    });
  }

  test('is not offered where the browser allows no full screen', async () => {
    const server = await serve();
    const page = await freshPage(browser);
    try {
      await page.evaluateOnNewDocument(() => {
        Object.defineProperty(Document.prototype, 'fullscreenEnabled', { configurable: true, get: () => false });
      });
      await open(page, `${server.base}/?seed=2`);
      await waitFrames(page, 10);
      assert.equal(await page.evaluate(() => window.hueland.menuShownAt !== undefined), true);
      assert.equal(await page.$eval('#fullscreen', (e) => e.hidden), true);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});
