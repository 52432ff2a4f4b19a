// The page's start when its programs compile beside it (KHR_parallel_shader_compile) and when
// they cannot. The Chromium of these tests offers no parallel compile, so the extension is
// played by a stand-in laid over WebGL 2 before the page runs: it says a program is complete
// only when the test lets it, and notes every question the game asks of a program or its
// shaders before then (the link's result, its uniforms, a compile's result: each of those
// waits for the compiler, which is what kept the first frame long).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, phonePage, screenshotPixels, serve, waitFrames } from './support.js';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// Runs in the page before its scripts. `mode`: 'parallel' (the stand-in extension, programs
// complete once window.releasePrograms() is called), 'missing' (no extension at all), or
// 'refused' (as 'parallel', and the first program's link fails once complete).
function standIn(mode) {
  const proto = WebGL2RenderingContext.prototype;
  const COMPLETION_STATUS_KHR = 0x91b1;
  const real = {
    getExtension: proto.getExtension,
    getSupportedExtensions: proto.getSupportedExtensions,
    linkProgram: proto.linkProgram,
    attachShader: proto.attachShader,
    getProgramParameter: proto.getProgramParameter,
    getProgramInfoLog: proto.getProgramInfoLog,
    getShaderParameter: proto.getShaderParameter,
    getShaderInfoLog: proto.getShaderInfoLog,
    getUniformLocation: proto.getUniformLocation,
    getActiveUniform: proto.getActiveUniform,
    useProgram: proto.useProgram,
  };
  const probe = (window.startupProbe = { asked: [], early: [], completionPolls: 0, linked: 0 });
  let released = false;
  let first = null;
  window.releasePrograms = () => {
    released = true;
  };
  const programOf = new WeakMap();  // shader -> its program
  const done = (program) => mode === 'missing' || released || !program;
  const early = (what, program) => {
    if (!done(program)) probe.early.push(what);
  };
  proto.getSupportedExtensions = function () {
    const list = real.getSupportedExtensions.call(this).filter((n) => n !== 'KHR_parallel_shader_compile');
    return mode === 'missing' ? list : [...list, 'KHR_parallel_shader_compile'];
  };
  proto.getExtension = function (name) {
    if (name !== 'KHR_parallel_shader_compile') return real.getExtension.call(this, name);
    probe.asked.push(name);
    if (mode === 'missing') return null;
    return { COMPLETION_STATUS_KHR, maxShaderCompilerThreadsKHR() {} };
  };
  proto.attachShader = function (program, shader) {
    programOf.set(shader, program);
    return real.attachShader.call(this, program, shader);
  };
  proto.linkProgram = function (program) {
    probe.linked++;
    if (!first) first = program;
    return real.linkProgram.call(this, program);
  };
  proto.getProgramParameter = function (program, pname) {
    if (pname === COMPLETION_STATUS_KHR && mode !== 'missing') {
      probe.completionPolls++;
      return released;
    }
    early(`getProgramParameter(${pname})`, program);
    if (mode === 'refused' && program === first && pname === this.LINK_STATUS) return false;
    return real.getProgramParameter.call(this, program, pname);
  };
  proto.getProgramInfoLog = function (program) {
    if (mode === 'refused' && program === first) return 'the stand-in refused this program';
    return real.getProgramInfoLog.call(this, program);
  };
  proto.getShaderParameter = function (shader, pname) {
    early(`getShaderParameter(${pname})`, programOf.get(shader));
    return real.getShaderParameter.call(this, shader, pname);
  };
  proto.getUniformLocation = function (program, name) {
    early(`getUniformLocation(${name})`, program);
    return real.getUniformLocation.call(this, program, name);
  };
  proto.getActiveUniform = function (program, i) {
    early('getActiveUniform', program);
    return real.getActiveUniform.call(this, program, i);
  };
  proto.useProgram = function (program) {
    early('useProgram', program);
    return real.useProgram.call(this, program);
  };
}

async function startPage(server, mode) {
  const context = await browser.createBrowserContext();
  const page = await phonePage(context);
  page.closeAll = () => context.close();
  await page.evaluateOnNewDocument(standIn, mode);
  await page.goto(`${server.base}/?seed=2`, { waitUntil: 'load' });
  return page;
}

const probe = (page) => page.evaluate(() => ({ ...window.startupProbe, hueland: window.hueland && {
  frames: window.hueland.frames, menuShownAt: window.hueland.menuShownAt, controls: window.hueland.controls } }));

async function startAMatch(page) {
  const handle = await page.waitForFunction(
    () => window.hueland && window.hueland.controls && window.hueland.controls.find((c) => c.name === 'Start' && c.ready),
    { timeout: 30000, polling: 50 },
  );
  const start = await handle.jsonValue();
  await page.touchscreen.tap(start.x + start.w / 2, start.y + start.h / 2);
  await page.waitForFunction(() => window.hueland.inMatch, { timeout: 30000, polling: 50 });
}

// Share of the picture in the page's background colour (#1b2030).
function backgroundShare(img) {
  let n = 0;
  for (let i = 0; i < img.rgba.length; i += 4)
    if (Math.abs(img.rgba[i] - 27) < 4 && Math.abs(img.rgba[i + 1] - 32) < 4 && Math.abs(img.rgba[i + 2] - 48) < 4) ++n;
  return n / (img.rgba.length / 4);
}

describe('programs compiled beside the page', () => {
  test('frames run on the page\'s background while they compile, asking nothing that waits; then the menu shows and a match starts', async () => {
    const server = await serve();
    const page = await startPage(server, 'parallel');
    try {
      await page.waitForFunction(() => window.hueland && window.hueland.frames > 0, { timeout: 60000, polling: 50 });
      await waitFrames(page, 20);
      const waiting = await probe(page);
      assert.deepEqual(waiting.asked, ['KHR_parallel_shader_compile']);
      assert.ok(waiting.linked >= 3, `every program was linked at the start (${waiting.linked})`);
      assert.deepEqual(waiting.early, [], 'nothing that waits for the compiler was asked');
      assert.ok(waiting.completionPolls >= 20, `the game kept asking whether they were done (${waiting.completionPolls})`);
      assert.equal(waiting.hueland.menuShownAt, undefined, 'no menu before it can be drawn');
      assert.equal(waiting.hueland.controls, undefined, 'no controls offered before they are drawn');
      const img = await screenshotPixels(page, 'startup-compiling');
      assert.ok(backgroundShare(img) > 0.97, `the page's background meanwhile (${backgroundShare(img).toFixed(3)})`);

      await page.evaluate(() => window.releasePrograms());
      await page.waitForFunction(() => window.hueland.menuShownAt !== undefined, { timeout: 30000, polling: 50 });
      await waitFrames(page, 10);
      const menu = await screenshotPixels(page, 'startup-menu');
      assert.ok(backgroundShare(menu) < 0.5, `the menu and the arena are drawn (${backgroundShare(menu).toFixed(3)} background)`);
      await startAMatch(page);
      assert.deepEqual((await probe(page)).early, []);
      assert.deepEqual(page.logs.filter((l) => /page error|cannot/.test(l)), []);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  test('without the extension the programs are built at once: the menu shows and a match starts', async () => {
    const server = await serve();
    const page = await startPage(server, 'missing');
    try {
      await page.waitForFunction(() => window.hueland && window.hueland.menuShownAt !== undefined, { timeout: 60000, polling: 50 });
      const seen = await probe(page);
      assert.deepEqual(seen.asked, ['KHR_parallel_shader_compile'], 'the game looked for the extension');
      assert.equal(seen.completionPolls, 0, 'and, refused, never asked its question');
      await startAMatch(page);
      assert.deepEqual(page.logs.filter((l) => /page error|cannot/.test(l)), []);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });

  test('a program the driver refuses once compiled says so on the page and in the log, and frames go on', async () => {
    const server = await serve();
    const page = await startPage(server, 'refused');
    try {
      await page.waitForFunction(() => window.hueland && window.hueland.frames > 0, { timeout: 60000, polling: 50 });
      await page.evaluate(() => window.releasePrograms());
      await page.waitForFunction(() => /cannot draw/.test(document.getElementById('status').textContent), { timeout: 30000, polling: 50 });
      await waitFrames(page, 10);
      assert.ok(page.logs.some((l) => /hueland: cannot build the world shaders: link: the stand-in refused/.test(l)), page.logs.join('\n'));
      const seen = await probe(page);
      assert.equal(seen.hueland.menuShownAt, undefined, 'no menu is claimed');
      assert.deepEqual(seen.early, []);
      assert.deepEqual(page.logs.filter((l) => /page error/.test(l)), []);
    } finally {
      await page.closeAll();
      await server.close();
    }
  });
});
