// The web build in a real browser: Debian's chromium, headless with software WebGL, driven through
// playwright-core (no browser download). The page is served from a local server of this test's own.
// Run by .ci/web after scripts/build-web.sh; NORRIK_WEB_DIR names the built folder (default ../build-web),
// CHROMIUM the browser (default: chromium on PATH), NORRIK_WEB_SCREENSHOT a PNG to write of the run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os, { tmpdir } from 'node:os';
import { chromium } from 'playwright-core';
import { startServer, startGameServer, findChromium, browserArgs } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.env.NORRIK_WEB_DIR || path.join(here, '..', 'build-web'));
let server, browser, context, page, base;

before(async () => {
  server = await startServer(root);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: findChromium(), args: browserArgs });
  // A phone: 390 x 844 CSS pixels at ratio 3, touch.
  context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                       hasTouch: true, isMobile: true });
  page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
});

after(async () => {
  await browser?.close();
  server?.close();
});

const snapshot = () => page.evaluate(() => window.norrik.snapshot());
async function until(what, predicate, timeout = 30000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await snapshot();
    if (predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; last snapshot: ${JSON.stringify({ panel: last?.panel, runner: last?.runner, log: last?.log })}`);
}

async function openGame(query = '?seed=3') {
  await page.goto(base + query);
  await page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
  return page.evaluate(() => window.norrikTimes.menuDrawn);
}

// Taps the middle of a button where the page draws it, with a finger.
async function tapButton(name) {
  let r = null;
  for (let i = 0; i < 50 && !r; ++i) {  // a panel may still be growing in
    r = await page.evaluate((n) => window.norrik.elementRect(n), name);
    if (!r) await page.waitForTimeout(100);
  }
  assert.ok(r, `${name} is not on the screen`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

// The terms accepted if they are up (a test that runs on its own starts on a first visit).
async function acceptTerms() {
  if (!(await snapshot()).settings.termsPopup) return;
  await tapButton('AcceptTermsButton');
  await until('the terms accepted', (x) => !x.settings.termsPopup, 5000);
}

// Nothing stored for the site: the IndexedDB store and what an older page kept in localStorage. Done from a
// page of the same site that is not the game, which would hold the database open.
async function clearStorage(p = page) {
  await p.goto(base + 'blank');
  await p.evaluate(() => new Promise((resolve, reject) => {
    window.localStorage.clear();
    const req = indexedDB.deleteDatabase('norrik');
    req.onsuccess = resolve;
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error('the game still holds its database'));
  }));
}

// A value the game stored, as IndexedDB holds it on disk (read from a page of the same site that is not
// the game).
async function storedValue(key, p = page) {
  await p.goto(base + 'blank');
  return p.evaluate((k) => new Promise((resolve, reject) => {
    const req = indexedDB.open('norrik', 1);
    req.onupgradeneeded = () => req.result.createObjectStore('values');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const get = req.result.transaction('values').objectStore('values').get(k);
      get.onsuccess = () => { req.result.close(); resolve(get.result ?? null); };
      get.onerror = () => reject(get.error);
    };
  }), key);
}

// Evaluated as the page's own script would be, not as a user gesture (which the test tool's evaluate is, and
// which would let the page's audio start before any touch).
async function quietly(expression) {
  const cdp = await context.newCDPSession(page);
  try {
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  } finally {
    await cdp.detach();
  }
}
async function quietlyUntil(what, expression, timeout = 60000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await quietly(expression)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// Runs `fn(pixels, arg)` in a page of its own on the RGBA pixels of PNGs (screenshots) the browser decodes
// itself, so only the answer comes back: pixels is a list of {width, height, data}.
async function withPixels(pngs, fn, arg) {
  const p = await context.newPage();
  try {
    return await p.evaluate(async ([b64s, source, a]) => {
      const decoded = [];
      for (const b64 of b64s) {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        decoded.push({ width: img.width, height: img.height, data: g.getImageData(0, 0, img.width, img.height).data });
      }
      return (0, eval)(source)(decoded, a);
    }, [pngs.map((png) => png.toString('base64')), fn.toString(), arg]);
  } finally {
    await p.close();
  }
}

// One finger dragged across the middle of the screen; with `resting`, a first finger stays down meanwhile
// (the dragging finger is then the second one).
async function swipe(dx, dy, resting = null) {
  const cdp = await context.newCDPSession(page);
  const x = 195, y = 500, steps = 6;
  const rest = resting ? [{ x: resting.x, y: resting.y, id: 7 }] : [];
  const point = (i) => [...rest, { x: x + (dx * i) / steps, y: y + (dy * i) / steps, id: 1 }];
  if (resting) await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: rest });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
  for (let i = 1; i <= steps; ++i) {
    await page.waitForTimeout(16);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(i) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: rest });
  if (resting) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test('a player taps PLAY, swipes, and finds the progress kept after a reload', async () => {
  // A first visit: nothing stored, the terms popup over the menu. Nothing here is a user gesture until the
  // finger taps, so the sound must wait for that touch.
  await clearStorage();
  await page.goto(base + '?seed=3');
  await quietlyUntil('the menu', 'Boolean(window.norrikTimes && window.norrikTimes.menuDrawn)');
  let s = await quietly('window.norrik.snapshot()');
  assert.equal(s.scene, 'Game');
  assert.equal(s.panel, 'menu');
  assert.equal(s.settings.termsPopup, true);
  const audioState = "Object.values(AL.contexts).map((c) => c.audioCtx.state).join()";
  assert.equal(await quietly('navigator.userActivation.hasBeenActive'), false, 'no gesture has reached the page yet');
  assert.equal(await quietly(audioState), 'suspended', 'no sound before the first touch');

  await tapButton('AcceptTermsButton');
  await until('the terms accepted', (x) => !x.settings.termsPopup && x.prefs.acceptTerms === 1);
  // After the first touch the game's sound plays through the page's Web Audio (the context resumes shortly).
  await quietlyUntil('the sound to start after the touch', `${audioState} === 'running'`, 10000);
  assert.ok(!s.log.some((l) => l.startsWith('Audio:')), s.log.join('\n'));
  await tapButton('PlayButton');
  s = await until('the run to start', (x) => x.runner.runStarted && x.panel === 'running');
  await page.waitForTimeout(1500);  // the runner is on the track and takes swipes

  const before = (await snapshot()).runner.line;
  await swipe(150, 0);
  s = await until('the runner to change column', (x) => x.runner.line !== before, 5000);
  assert.equal(s.runner.line, before + 1, 'a swipe right moves one column to the right');
  if (process.env.NORRIK_WEB_SCREENSHOT) await page.screenshot({ path: process.env.NORRIK_WEB_SCREENSHOT });

  // A second finger's swipe while the first rests on the screen moves nothing; the keys work as on the desktop.
  // The runner holds its place meanwhile (the clock held), so a slow machine does not run it into an obstacle.
  await page.evaluate(() => window.norrik.hold(true));
  await swipe(-150, 0, { x: 100, y: 700 });
  await page.waitForTimeout(500);
  assert.equal((await snapshot()).runner.line, before + 1, 'a second finger is ignored');
  await page.keyboard.press('ArrowLeft');
  await until('the left key to move the runner back', (x) => x.runner.line === before, 5000);
  await page.evaluate(() => window.norrik.hold(false));

  // Left alone, the runner meets an obstacle: the run's distance is stored as the best.
  s = await until('the run to end', (x) => x.runner.dead && (x.prefs.metric ?? 0) > 0, 90000);
  // The built-in player (the same key presses a person makes) then gathers followers; the page is reloaded as a
  // player closing and reopening the tab would.
  await openGame('?seed=3&autoplay=120');
  s = await until('followers', (x) => (x.prefs.gem ?? 0) > 0 && (x.prefs.metric ?? 0) > 0, 60000);
  const kept = { metric: s.prefs.metric, gem: s.prefs.gem };
  console.log('stored before the reload:', JSON.stringify(kept));

  // Counted on after the snapshot until the reload, so the stored values can only have grown.
  await openGame();
  s = await snapshot();
  assert.ok(s.prefs.metric >= kept.metric, `the best distance survives a reload: ${s.prefs.metric}`);
  assert.ok(s.prefs.gem >= kept.gem, `the gems survive a reload: ${s.prefs.gem}`);
  assert.equal(s.runner.bestMetric, s.prefs.metric, 'the game reads the stored best distance back');
  assert.equal(s.settings.termsPopup, false, 'the accepted terms are not asked again');
});

// The page's mirror of the game's buttons, as a keyboard (or a switch device, or a screen reader) uses it:
// labelled buttons reached with Tab and pressed with Enter, and what the game announces in the live region.
async function focusMirrored(name) {
  for (let i = 0; i < 40; ++i) {
    if (await page.evaluate(() => document.activeElement?.dataset?.name) === name) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`${name} is never focused in the page's mirror`);
}
async function pressMirrored(name) {
  await page.waitForFunction((n) => document.querySelector(`#mirror button[data-name="${n}"]`), name, { timeout: 10000 });
  await focusMirrored(name);
  await page.keyboard.press('Enter');
}
const announced = () => page.evaluate(() => document.getElementById('announce').textContent);

test('a keyboard presses the game\'s buttons through the page\'s mirror, hears the results, and taps alone steer', async () => {
  await clearStorage();
  await openGame('?seed=3');
  const mirror = await page.evaluate(() => [...document.querySelectorAll('#mirror button')].map((b) => [b.dataset.name, b.getAttribute('aria-label')]));
  assert.deepEqual(mirror.find(([n]) => n === 'AcceptTermsButton'), ['AcceptTermsButton', 'ACCEPT'], JSON.stringify(mirror));
  assert.ok(!mirror.some(([n]) => n === 'PlayButton'), 'PLAY is under the terms popup');
  await pressMirrored('AcceptTermsButton');
  await until('the terms accepted', (x) => !x.settings.termsPopup);

  // Tap controls on, through the settings' ACCESS page, by keyboard alone.
  await pressMirrored('SettingsButton');
  await pressMirrored('AccessTab');
  await pressMirrored('TapControlsToggle');
  await until('tap controls on', (x) => x.settings.tapControls === 1, 5000);
  await page.waitForFunction(() => document.querySelector('#mirror button[data-name="TapControlsToggle"]')?.getAttribute('aria-label') === 'Tap controls, on');
  await pressMirrored('SettingsCloseButton');

  await pressMirrored('PlayButton');
  await until('the run to start', (x) => x.runner.runStarted && x.panel === 'running');
  await page.waitForFunction(() => document.getElementById('announce').textContent.startsWith('Running'), null, { timeout: 5000 });
  await page.waitForTimeout(1500);

  // A finger's taps on the screen's thirds steer (the clock held, so a slow machine does not crash meanwhile).
  await page.evaluate(() => window.norrik.hold(true));
  const c = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
  const line = (await snapshot()).runner.line;
  await page.touchscreen.tap(c.x + c.w / 6, c.y + c.h / 2);
  await page.evaluate(() => window.norrik.hold(false));
  await until('a tap on the left third to move the runner', (x) => x.runner.line === line - 1, 5000);
  await page.touchscreen.tap(c.x + c.w / 2, c.y + c.h / 4);
  await until('a tap on the upper middle to jump', (x) => x.runner.jumping, 5000);

  // Left to crash and the continue offer left to run out: the results are announced, the distance among them.
  const s = await until('the results', (x) => x.runner.dead && (x.prefs.metric ?? 0) > 0, 90000);
  await page.waitForFunction(() => document.querySelector('#mirror button[data-name="PlayAgainButton"]'), null, { timeout: 30000 });
  await page.waitForFunction(() => document.getElementById('announce').textContent.startsWith('Run over'), null, { timeout: 5000 });
  const said = await announced();
  const metres = String(Math.round((await snapshot()).prefs.metric));
  assert.ok(said.includes(metres), `the results say the distance ${metres}: ${said}`);
  await pressMirrored('PlayAgainButton');
  await until('a new run', (x) => x.runner.runStarted && !x.runner.dead, 10000);
  console.log('announced at the results:', said, JSON.stringify({ metric: s.prefs.metric }));
});

test('a lost graphics context pauses the game, and once restored the frame is drawn as before', async () => {
  await openGame();
  await acceptTerms();
  await page.evaluate(() => window.norrik.hold(true));
  await page.waitForTimeout(300);
  const before = await page.screenshot();
  const lose = () => page.evaluate(() => {
    window.loseContext = window.loseContext || document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await lose();
  await page.waitForFunction(() => window.norrikTimes.graphicsLost, null, { timeout: 5000 });
  assert.match(await page.locator('#notice').innerText(), /paused/);
  // A tap where PLAY was starts nothing while nothing is drawn.
  const play = await page.evaluate(() => window.norrik.elementRect('PlayButton'));
  await page.touchscreen.tap(play.x + play.width / 2, play.y + play.height / 2);
  await page.waitForTimeout(300);
  assert.equal((await snapshot()).panel, 'menu', 'no run starts unseen');

  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction(() => window.norrikTimes.graphicsRestored, null, { timeout: 5000 });
  assert.equal(await page.locator('#notice').isVisible(), false);
  await page.waitForTimeout(300);
  const after = await page.screenshot();
  const [differing, total] = await withPixels([before, after], ([a, b]) => {
    let n = 0;
    for (let i = 0; i < a.data.length; i += 4)
      if (Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]) > 6) ++n;
    return [n, a.data.length / 4];
  });
  assert.ok(differing <= total / 1000, `${differing} pixels differ from the frame before the loss`);
  const log = (await snapshot()).log;
  assert.ok(log.some((l) => l.includes('restored and everything remade')), log.join('\n'));
  await page.evaluate(() => window.norrik.hold(false));
  // And the game plays on: a tap on PLAY starts a run.
  await tapButton('PlayButton');
  await until('the run to start after the restore', (x) => x.runner.runStarted && x.panel === 'running', 10000);
});

test('the layout follows the page\'s size: the address bar, and a phone on its side', async () => {
  await openGame();
  const rects = () => page.evaluate(() => Object.fromEntries(['Counters', 'TitleBlock', 'MenuControls', 'PlayButton']
    .map((n) => [n, window.norrik.elementRect(n)])));
  const fresh = {};
  for (const height of [844, 700]) {
    await page.setViewportSize({ width: 390, height });
    await openGame();
    fresh[height] = await rects();
  }
  // The address bar shows and hides on the same page: the menu is laid out as a fresh load at that size is
  // (laid out once, the title stayed where the taller screen put it, over the counters).
  for (const height of [844, 700]) {
    await page.setViewportSize({ width: 390, height });
    await page.waitForTimeout(300);
    const now = await rects();
    for (const [name, r] of Object.entries(now))
      for (const k of ['x', 'y', 'width', 'height'])
        assert.ok(Math.abs(r[k] - fresh[height][name][k]) < 1, `${name}.${k} at height ${height}: ${r[k]} against ${fresh[height][name][k]}`);
    assert.ok(now.MenuControls.y + now.MenuControls.height <= height + 1, 'the bottom row is on the screen');
  }
  // On its side: the portrait game in the middle, the hint beside it, and playing goes on.
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForTimeout(300);
  const canvas = await page.locator('#canvas').boundingBox();
  assert.ok(Math.abs(canvas.x + canvas.width / 2 - 422) < 1 && canvas.height === 390, JSON.stringify(canvas));
  assert.ok(Math.abs(canvas.width - 390 * 9 / 16) < 1, 'portrait proportions');
  assert.match(await page.locator('#turn').innerText(), /Turn your phone/);
  const play = (await rects()).PlayButton;
  assert.ok(play.x >= canvas.x && play.x + play.width <= canvas.x + canvas.width, 'the button in page coordinates');
  await acceptTerms();  // a tap in landscape too
  await tapButton('PlayButton');
  await until('the run to start in landscape', (x) => x.runner.runStarted && x.panel === 'running', 10000);
  await page.setViewportSize({ width: 390, height: 844 });
  assert.equal(await page.locator('#turn').isVisible(), false);
});

test('a hidden tab pauses the run, and holds the continue offer until it is shown again', async () => {
  // Hidden as the page sees it (the visibility the browser reports, and its event); the frames go on, so
  // only the game's own hold keeps the offer's dial from running out.
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const offerUp = () => page.evaluate(() => Boolean(window.norrik.elementRect('WatchAdButton') || window.norrik.elementRect('HeartButton')));
  await openGame();
  await acceptTerms();
  await tapButton('PlayButton');
  await until('the run to start', (x) => x.runner.runStarted && x.panel === 'running', 10000);
  await page.waitForTimeout(1000);
  await hide(true);
  await until('the run to pause while hidden', (x) => x.panel === 'pause', 3000);
  await hide(false);
  await page.waitForTimeout(500);
  assert.equal((await snapshot()).panel, 'pause', 'shown again, the run waits for the player');
  await tapButton('ResumeButton');
  await until('the run to go on', (x) => x.panel === 'running', 10000);
  const end = Date.now() + 120000;
  while (!(await offerUp())) {
    assert.ok(Date.now() < end, 'the continue offer never came up');
    await page.waitForTimeout(100);
  }
  const hearts = (await snapshot()).prefs.heart;
  await hide(true);
  await page.waitForTimeout(8000);  // longer than the offer's dial
  await hide(false);
  await page.waitForTimeout(300);
  assert.ok(await offerUp(), 'the offer is still up after 8 s away');
  assert.equal(await page.evaluate(() => window.norrik.elementRect('PlayAgainButton')), null, 'not on the results');
  assert.equal((await snapshot()).prefs.heart, hearts, 'no heart lost');
});

test('the shop takes its day from the web time service through the page\'s fetch', async () => {
  await page.addInitScript((url) => { window.norrikSettings = { timeService: url }; }, base.replace(/\/$/, ''));
  await openGame();
  assert.equal((await snapshot()).webTime.day, -1, 'no day before the shop asks');
  await tapButton('ShopButton');
  // 2026-12-30 00:00 UTC: day 364 of the year (or 363/365 in the browser's zone).
  const s = await until('the day from the time service', (x) => x.webTime.day !== -1 && !x.webTime.fetching, 20000);
  assert.ok([363, 364, 365].includes(s.webTime.day), `day ${s.webTime.day}`);
  assert.equal(s.shop.deals.length, 10, 'today\'s ten deals instead of the default selection');
});

test('the page\'s settings block: renderScale, as the desktop\'s [render] scale', async () => {
  // timeService is played by the shop test above; the analytics keys by the analytics' own test.
  const cases = [
    { renderScale: 1, scale: 1 },
    { renderScale: 0.5, scale: 0.5 },
    { renderScale: 0.75, scale: 0.75 },
    { renderScale: 'auto', auto: true },  // the automatic scale: full size or a step it has taken by the menu
    { renderScale: 0.2, scale: 1, said: true },
    { renderScale: 'half', scale: 1, said: true },
  ];
  for (const c of cases) {
    const p = await context.newPage();
    try {
      await page.goto('about:blank');  // one game per browser
      await p.addInitScript((v) => { window.norrikSettings = { renderScale: v }; }, c.renderScale);
      await p.goto(base + '?seed=3');
      await p.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
      const stats = await p.evaluate(() => window.norrik.frameStats(false));
      if (c.auto) assert.ok(stats.scale >= 0.5 && stats.scale <= 1, `${JSON.stringify(c)}: ${stats.scale}`);
      else assert.equal(stats.scale, c.scale, JSON.stringify(c));
      const log = (await p.evaluate(() => window.norrik.snapshot())).log;
      assert.equal(log.some((l) => l.includes('renderScale must be')), Boolean(c.said), `${JSON.stringify(c)}: ${log.join('\n')}`);
    } finally {
      await p.close();
    }
  }
});

// WCAG's relative luminance and contrast ratio of two sRGB colours (channels 0..255).
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((m, n) => n - m);
  return (x + 0.05) / (y + 0.05);
}

// Each button at least 44 x 44 CSS pixels on a 390-pixel-wide phone, each text at least 14 CSS pixels and,
// where nothing lies over it, at least 4.5:1 against what is drawn behind it (the rendered pixels).
async function measureScreen(screen) {
  await page.waitForTimeout(600);  // panels grow in
  await page.evaluate(() => window.norrik.hold(true));
  const png = await page.screenshot();
  const elements = await page.evaluate(() => window.norrik.elements());
  await page.evaluate(() => window.norrik.hold(false));
  // The ground behind each text: the commonest colour in its box (glyphs cover less of it than the ground).
  const grounds = await withPixels([png], ([shot], list) => list.map((e) => {
    const ratio = shot.width / 390;
    const counts = new Map();
    const x0 = Math.max(0, Math.floor(e.x * ratio)), x1 = Math.min(shot.width, Math.ceil((e.x + e.width) * ratio));
    const y0 = Math.max(0, Math.floor(e.y * ratio)), y1 = Math.min(shot.height, Math.ceil((e.y + e.height) * ratio));
    for (let y = y0; y < y1; y += 2)
      for (let x = x0; x < x1; x += 2) {
        const i = (y * shot.width + x) * 4;
        const key = (shot.data[i] >> 3) << 10 | (shot.data[i + 1] >> 3) << 5 | (shot.data[i + 2] >> 3);
        counts.set(key, (counts.get(key) || 0) + 1);
      }
    if (!counts.size) return null;
    const key = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0];
    return [(key >> 10) * 8 + 4, ((key >> 5) & 31) * 8 + 4, (key & 31) * 8 + 4];
  }), elements);
  const faults = [];
  elements.forEach((e, i) => {
    if (e.x + e.width < 0 || e.y + e.height < 0 || e.x > 390 || e.y > 844) return;  // off the screen
    if (e.kind === 'button') {
      if (e.width < 44 - 0.5 || e.height < 44 - 0.5) faults.push(`${screen}: button ${e.name} is ${e.width.toFixed(1)} x ${e.height.toFixed(1)}`);
      return;
    }
    if (iconMarks.includes(e.name)) return;
    if (e.size < 14 - 0.05) faults.push(`${screen}: text ${e.name} "${e.text}" is ${e.size.toFixed(1)} px`);
    if (e.covered || e.isShadow || e.color[3] < 0.5) return;
    // A shadowed text reads against its shadow; large text (24 px, or 18.7 px bold) needs 3:1 (WCAG).
    const ground = e.shadow ? e.shadow.slice(0, 3).map((v) => v * 255) : grounds[i];
    if (!ground) return;
    const ink = e.color.slice(0, 3).map((v) => v * 255);
    const c = contrast(ink, ground);
    const need = e.size >= 24 || (e.bold && e.size >= 18.66) ? 3 : 4.5;
    if (c < need) faults.push(`${screen}: text ${e.name} "${e.text}" has contrast ${c.toFixed(2)} (${ink.map(Math.round)} on ${ground})`);
  });
  return faults;
}
// Glyphs that are part of a picture (the coin's mark), not text to read.
const iconMarks = ['CoinMark'];

test('buttons are big enough for a finger, and texts big and clear enough to read', async () => {
  const faults = [];
  await clearStorage();  // a first visit: the terms first
  await openGame();
  faults.push(...await measureScreen('terms'));
  await tapButton('AcceptTermsButton');
  faults.push(...await measureScreen('menu'));
  await tapButton('SettingsButton');
  for (const tab of ['TermsTab', 'PrivacyTab', 'AboutTab']) {
    await tapButton(tab);
    faults.push(...await measureScreen(`settings, ${tab}`));
  }
  await tapButton('SettingsCloseButton');
  await tapButton('LeaderboardButton');
  faults.push(...await measureScreen('leaderboard'));
  await tapButton('OverlayCloseButton');
  await tapButton('StoreButton');
  faults.push(...await measureScreen('skins'));
  await tapButton('StoreCloseButton');
  await page.waitForTimeout(600);
  await tapButton('ShopButton');
  faults.push(...await measureScreen('shop'));
  await tapButton('Deal0');
  faults.push(...await measureScreen('preview'));
  await tapButton('PreviewCloseButton');
  await page.waitForTimeout(300);
  await tapButton('ShopBackButton');
  await page.waitForTimeout(300);
  await tapButton('LockerButton');
  for (const tab of ['LockerTab0', 'LockerTab4']) {
    await tapButton(tab);
    faults.push(...await measureScreen(`locker, ${tab}`));
  }
  await tapButton('LockerBackButton');
  await page.waitForTimeout(300);
  await tapButton('PlayButton');
  await until('the run to start', (x) => x.runner.runStarted && x.panel === 'running', 10000);
  await page.waitForTimeout(1000);
  faults.push(...await measureScreen('running'));
  await tapButton('PauseButton');
  faults.push(...await measureScreen('pause'));
  await tapButton('ResumeButton');
  await until('the continue offer', (x) => x.runner.dead, 90000);
  faults.push(...await measureScreen('continue offer'));
  await tapButton('WatchAdButton');
  await page.waitForFunction(() => window.norrik.elementRect('AdCloseButton'), null, { timeout: 10000 });
  faults.push(...await measureScreen('advertisement'));
  assert.deepEqual(faults, []);
});

test('the mouse wheel scrolls the shop\'s deals and the settings\' text through the page\'s wheel event', async () => {
  await openGame();
  await acceptTerms();
  const wheelOver = async (name, dy) => {
    const r = await page.evaluate((n) => window.norrik.elementRect(n), name);
    await page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
    await page.mouse.wheel(0, dy);
    await page.waitForTimeout(200);
  };
  const top = async (name) => (await page.evaluate((n) => window.norrik.elementRect(n), name)).y;
  await tapButton('ShopButton');
  await page.waitForTimeout(600);
  const before = await top('Deal0');
  // The phone's emulation hands the page a third of the turn (its pixel ratio): 300 is one notch here.
  await wheelOver('DealsScroll', 600);
  assert.ok(before - await top('Deal0') > 50, 'the deals moved up');
  await wheelOver('DealsScroll', -3000);
  assert.ok(Math.abs(await top('Deal0') - before) < 1, 'and back to the top, no further');
  await tapButton('ShopBackButton');
  await page.waitForTimeout(300);
  await tapButton('SettingsButton');
  await tapButton('PrivacyTab');
  await page.waitForTimeout(600);  // the popup grows in
  const text = await top('Text');
  await wheelOver('PrivacyList', 600);
  assert.ok(text - await top('Text') > 50, 'the text moved up');
  await tapButton('SettingsCloseButton');
});

test('a store the page cannot read is set aside and the game starts afresh', async () => {
  await clearStorage();
  await page.evaluate(() => window.localStorage.setItem('norrik.prefs', '{"coin": {"int": 3'));
  await openGame();
  const s = await snapshot();
  assert.equal(s.prefs.coin ?? 0, 0, 'nothing is read from the damaged record');
  assert.ok(s.log.some((l) => l.includes('was unreadable') && l.includes('norrik.prefs.unreadable')), s.log.join('\n'));
  await page.evaluate(() => window.norrikStorage.flush());
  await page.waitForFunction(() => window.norrikStorage.pending() === 0);
  assert.equal(await storedValue('norrik.prefs.unreadable'), '{"coin": {"int": 3');
});

test('progress goes to IndexedDB, gathered, and an older page\'s localStorage record is taken once', async () => {
  await clearStorage();
  await page.evaluate(() => window.localStorage.setItem('norrik.prefs', JSON.stringify(
    { acceptTerms: { int: 1 }, coin: { int: 41 }, metric: { int: 77 } })));
  await openGame();
  let s = await snapshot();
  assert.equal(await page.evaluate(() => window.norrikStorage.backend()), 'indexedDB');
  assert.deepEqual([s.prefs.coin, s.prefs.metric, s.settings.termsPopup], [41, 77, false], 'the old record is read');
  // Written to IndexedDB, and then gone from localStorage, so it is never taken over newer progress.
  await page.waitForFunction(() => window.norrikStorage.pending() === 0 && !window.localStorage.getItem('norrik.prefs'));
  // A run that beats the record changes the progress every frame; the writes are gathered.
  await page.evaluate(() => window.localStorage.setItem('norrik.prefs', '{"coin": {"int": 5}}'));  // must stay unread
  await openGame('?seed=3&autoplay=5');
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.putCount = 0;
    IDBObjectStore.prototype.put = function (...args) { window.putCount++; return put.apply(this, args); };
  });
  const start = Date.now();
  await page.waitForFunction(() => window.norrikTimes.autoplayReport, null, { timeout: 60000 });
  const seconds = (Date.now() - start) / 1000;
  const puts = await page.evaluate(() => window.putCount);
  s = await snapshot();
  assert.ok(s.prefs.coin >= 41, `the old record was taken once, not again: ${s.prefs.coin}`);
  assert.ok(puts <= 5 * seconds + 5, `${puts} writes in ${seconds.toFixed(1)} s`);
  // Left (or hidden): written at once, not a quarter of a second later.
  const atOnce = await page.evaluate(() => {
    const before = window.putCount;
    window.norrikStorage.set('norrik.probe', 'x');
    window.dispatchEvent(new Event('pagehide'));
    return window.putCount - before;
  });
  assert.ok(atOnce >= 1, 'the write went out as the page was left');
  s = await snapshot();
  // Leaving the page (to look at the disk) writes what is gathered; IndexedDB runs that first.
  const stored = JSON.parse(await storedValue('norrik.prefs'));
  assert.equal(stored.coin.int, s.prefs.coin, 'what the game holds is what is on disk');
});

test('a storage that refuses writes keeps the progress in memory and says so', async () => {
  const full = await context.newPage();
  try {
    await full.addInitScript(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.refuseWrites) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.apply(this, args);
      };
      window.refuseWrites = true;
    });
    await page.goto('about:blank');  // one game per browser: the first tab leaves it
    await full.goto(base + '?seed=3');
    await full.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
    // A refused write is known when its transaction ends, a moment after the game wrote.
    const log = [];
    let s;
    for (let i = 0; i < 50; ++i) {
      s = await full.evaluate(() => window.norrik.snapshot());
      log.push(...s.log);
      if (!s.saving) break;
      await full.waitForTimeout(100);
    }
    assert.equal(s.saving, false);
    assert.ok(log.some((l) => l.includes('could not save') && l.includes('QuotaExceededError')), log.join('\n'));
    assert.equal(s.prefs.heart, 1, 'the game runs on what it holds in memory');
    // Writes accepted again: everything held in memory goes to disk, and the game says so.
    await full.evaluate(() => { window.refuseWrites = false; });
    for (let i = 0; i < 50 && !s.saving; ++i) {
      await full.waitForTimeout(100);
      s = await full.evaluate(() => window.norrik.snapshot());
      log.push(...s.log);
    }
    assert.equal(s.saving, true, log.join('\n'));
  } finally {
    await full.close();
  }
});

test('a second tab of the same browser is told the game is open elsewhere, and starts once that one closes', async () => {
  await openGame();
  const second = await context.newPage();
  try {
    await second.goto(base);
    await second.waitForFunction(() => /already open/.test(document.getElementById('message').textContent), null,
                                 { timeout: 10000 });
    assert.equal(await second.evaluate(() => document.querySelector('script[src="norrik.js"]')), null,
                 'the second tab does not start the game, so it never writes');
    await page.goto('about:blank');  // the first tab leaves the game
    await second.reload();
    await second.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
  } finally {
    await second.close();
  }
});

test('after one visit the game installs, and starts offline with the shop\'s pictures and the music, and plays a run', async () => {
  // A phone of its own on its first visit, which goes offline as soon as the worker is installed, whether
  // the page has had the later files (the shop's pictures, the music) or not.
  const [mainContext, mainPage] = [context, page];
  context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                       hasTouch: true, isMobile: true });
  page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  const consoleLines = [];  // the renderer says there what picture it could not load
  page.on('console', (m) => consoleLines.push(m.text()));
  try {
    await openGame();
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'portrait');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['256x256']);
    // The worker keeps every file of the game once it is installed, the later ones too.
    const keptFiles = () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      if (!reg || !reg.active || names.length !== 1) return [];
      return (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    });
    let kept = [];
    for (const end = Date.now() + 60000; kept.length < 10 && Date.now() < end;) {
      kept = await keptFiles();
      if (kept.length < 10) await page.waitForTimeout(100);
    }
    assert.deepEqual(kept, ['index.html', 'manifest.webmanifest', 'norrik-later.data', 'norrik-later.js',
                            'norrik-sounds.data', 'norrik-sounds.js', 'norrik.data', 'norrik.js', 'norrik.png',
                            'norrik.wasm']);
    const before = await snapshot();
    await context.setOffline(true);
    try {
      assert.equal(await page.evaluate(() => fetch('blank', { cache: 'no-store' }).then(() => 'online', () => 'offline')),
                   'offline', 'the network is cut');
      await openGame('?seed=5');
      const log = [];
      const logged = async () => { const x = await snapshot(); log.push(...x.log); return x; };
      let s = await logged();
      assert.equal(s.panel, 'menu');
      assert.equal(s.prefs.metric, before.prefs.metric, 'the progress is kept');
      await page.waitForFunction(() => window.norrikTimes.laterArrived, null, { timeout: 30000 });
      await logged();
      await acceptTerms();
      await tapButton('ShopButton');
      for (let i = 0; i < 10; ++i) { await logged(); await page.waitForTimeout(100); }
      assert.ok(log.includes('Sound arrived: music.ogg'), `the music plays: ${JSON.stringify(log)}`);
      for (const sound of ['jump.ogg', 'car.ogg', 'denied.ogg'])
        assert.ok(log.includes('Sound arrived: ' + sound), `the run's and the shop's sounds: ${JSON.stringify(log)}`);
      assert.deepEqual(consoleLines.filter((l) => /cannot load picture/.test(l)), [], 'the shop has its pictures');
      await tapButton('ShopBackButton');
      await tapButton('PlayButton');
      s = await until('a run offline', (x) => x.runner.runStarted && x.panel === 'running', 10000);
      await until('the runner to get somewhere', (x) => x.runner.runMetric > 5, 20000);
    } finally {
      await context.setOffline(false);
    }
  } finally {
    await context.close();
    [context, page] = [mainContext, mainPage];
  }
});

test('a new build of the files is taken at the next launch, never mixed into a running one', async () => {
  // A copy of the build on a site of its own, changed as a new release would be.
  const dir = mkdtempSync(path.join(os.tmpdir(), 'norrik-update-'));
  const files = ['index.html', 'norrik.js', 'norrik.wasm', 'norrik.data', 'norrik.png', 'manifest.webmanifest',
                 'norrik-sounds.js', 'norrik-sounds.data', 'norrik-later.js', 'norrik-later.data'];
  for (const f of [...files, 'sw.js'])
    for (const copy of [f, f + '.br', f + '.gz'])
      if (existsSync(path.join(root, copy))) copyFileSync(path.join(root, copy), path.join(dir, copy));
  const site = await startServer(dir);
  const url = `http://127.0.0.1:${site.address().port}/`;
  const launch = async () => {
    const p = await context.newPage();
    await p.goto(url + '?seed=3');
    await p.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
    return p;
  };
  const release = () => document.documentElement.innerHTML.includes('release two');
  try {
    await page.goto('about:blank');
    let p = await launch();
    await p.waitForFunction(async () => (await navigator.serviceWorker.ready).active !== null, null, { timeout: 30000 });
    await p.close();
    const page1 = readFileSync(path.join(dir, 'index.html'), 'utf8');
    writeFileSync(path.join(dir, 'index.html'), page1.replace('</body>', '<!-- release two -->\n</body>'));
    execFileSync('node', [path.join(here, 'offline.mjs'), dir, ...files]);
    execFileSync('node', [path.join(here, 'compress.mjs'), dir, 'index.html', 'sw.js']);
    // The launch that finds the new build still plays the old one whole; the new one waits beside it.
    p = await launch();
    assert.equal(await p.evaluate(release), false, 'the running launch keeps its own build');
    await p.waitForFunction(async () => Boolean((await navigator.serviceWorker.getRegistration()).waiting), null,
                            { timeout: 30000, polling: 250 });
    await p.close();
    // The next launch lets it take over before its game starts, and loads afresh on the new files.
    p = await context.newPage();
    await p.goto(url + '?seed=3');
    const end = Date.now() + 60000;
    let fresh = false;
    while (!fresh && Date.now() < end) {
      fresh = await p.evaluate(() => Boolean(window.norrikTimes && window.norrikTimes.menuDrawn) &&
                               document.documentElement.innerHTML.includes('release two')).catch(() => false);
      if (!fresh) await p.waitForTimeout(250);
    }
    assert.ok(fresh, 'the next launch runs the new build');
    assert.equal(await p.evaluate(async () => (await caches.keys()).length), 1, 'the old build\'s files are gone');
    await p.close();
  } finally {
    site.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a browser without WebGL 2 is told so instead of a blank page', async () => {
  const plain = await chromium.launch({ executablePath: findChromium(), args: [...browserArgs, '--disable-3d-apis'] });
  try {
    const p = await (await plain.newContext({ viewport: { width: 390, height: 844 } })).newPage();
    await p.goto(base);
    await p.waitForFunction(() => /WebGL 2/.test(document.getElementById('message').textContent), null,
                            { timeout: 10000 });
    assert.equal(await p.evaluate(() => document.querySelector('script[src="norrik.js"]')), null,
                 'the game is not even downloaded');
  } finally {
    await plain.close();
  }
});

// The browser process killed (SIGKILL, as a phone's system ends it) at random moments of an autoplayed run;
// at each start the stored progress must hold all but the last second of play at most. NORRIK_WEB_KILLS
// sets the number of kills (default 20).
test('a browser killed at random moments loses no more than the last second of play', { timeout: 900000 }, async () => {
  const kills = Number(process.env.NORRIK_WEB_KILLS || 20);
  const profile = mkdtempSync(path.join(os.tmpdir(), 'norrik-kill-'));
  let seed = 20261230;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const launch = async () => {
    const proc = spawn(findChromium(), [...browserArgs, '--headless', `--user-data-dir=${profile}`,
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--remote-debugging-port=0', '--no-default-browser-check', 'about:blank'],
      { stdio: ['ignore', 'ignore', 'pipe'], detached: true });  // its own process group: killed whole
    const ws = await new Promise((resolve, reject) => {
      let text = '';
      proc.stderr.on('data', (d) => {
        text += d;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (m) resolve(m[1]);
      });
      proc.on('exit', () => reject(new Error('the browser ended before it listened: ' + text)));
    });
    const cdp = await chromium.connectOverCDP(ws);
    const ctx = cdp.contexts()[0];
    const p = ctx.pages()[0] || await ctx.newPage();
    await p.setViewportSize({ width: 390, height: 844 });
    return { proc, cdp, page: p };
  };
  const fields = ['gem', 'coin', 'metric'];
  let history = [], killedAt = 0, worst = 0;
  const losses = [];
  try {
    for (let k = 0; k <= kills; ++k) {
      const b = await launch();
      if (k === 0) {
        await b.page.goto(base + 'blank');
        await b.page.evaluate(() => window.localStorage.setItem('norrik.prefs', JSON.stringify({ acceptTerms: { int: 1 } })));
      }
      await b.page.goto(base + `?seed=${k + 1}&autoplay=600`);
      await b.page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
      const stored = (await b.page.evaluate(() => window.norrik.snapshot())).prefs;
      if (k > 0) {
        // How much play the stored progress is behind: back to the first moment the game held more.
        const ahead = history.find((h) => fields.some((f) => (h[f] ?? 0) > (stored[f] ?? 0)));
        const loss = ahead ? killedAt - ahead.t : 0;
        losses.push(Math.round(loss));
        worst = Math.max(worst, loss);
        for (const f of fields)
          assert.ok((stored[f] ?? 0) >= (history.filter((h) => h.t <= killedAt - 1000).at(-1)?.[f] ?? 0),
                    `kill ${k}: ${f} went back by more than a second of play (${JSON.stringify(stored)})`);
      }
      if (k === kills) { process.kill(-b.proc.pid, 'SIGKILL'); break; }
      history = [];
      const end = Date.now() + 1500 + random() * 5000;
      while (Date.now() < end) {
        const s = await b.page.evaluate(() => window.norrik.snapshot().prefs);
        history.push({ t: Date.now(), ...Object.fromEntries(fields.map((f) => [f, s[f] ?? 0])) });
        await new Promise((r) => setTimeout(r, 50));
      }
      const exited = new Promise((r) => (b.proc.exitCode !== null ? r() : b.proc.on('exit', r)));
      process.kill(-b.proc.pid, 'SIGKILL');
      killedAt = Date.now();
      await exited;
    }
  } finally {
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
  console.log(`progress lost over ${kills} kills (ms of play): ${JSON.stringify(losses)}; largest ${Math.round(worst)}`);
  assert.ok(worst <= 1000, `up to ${Math.round(worst)} ms of play lost`);
});

test('on the game server the page signs in with a device id it keeps, lists the milestones and shows a link code', async (t) => {
  const binary = process.env.NORRIK_SERVER || path.join(here, '..', 'build', 'server', 'norrik-server');
  if (!existsSync(binary)) return t.skip(`no game server at ${binary}`);
  const folder = mkdtempSync(path.join(tmpdir(), 'norrik-web-server-'));
  const game = await startGameServer(binary, folder, base.replace(/\/$/, ''));
  try {
    await page.addInitScript((url) => { window.norrikSettings = { gameServicesUrl: url }; }, game.url);
    await openGame();
    let s = await until('the sign-in', (x) => x.services.account && x.services.account.signedIn, 20000);
    const account = s.services.account.id;
    if (s.settings.termsPopup) await tapButton('AcceptTermsButton');
    await tapButton('MissionsButton');
    s = await until('the achievements screen', (x) => x.services.screen && x.services.screen.rows.length === 27, 20000);
    assert.equal(s.services.screen.title, 'ACHIEVEMENTS');
    await tapButton('OverlayCloseButton');
    await until('the screen closed', (x) => !x.services.overlayShown);
    await tapButton('SettingsButton');
    await until('the settings', (x) => x.settings.open);
    await tapButton('AccountTab');
    await until('the account page', (x) => x.settings.account.shown);
    await tapButton('AccountShowCodeButton');
    s = await until('a link code', (x) => x.services.account.linkCode.length === 8, 20000);
    assert.match(s.settings.account.code, /^Code: [2-9A-HJKMNP-Z]{8} {2}\(10 min\)$/);
    await openGame();
    s = await until('the sign-in after a reload', (x) => x.services.account && x.services.account.signedIn, 20000);
    assert.equal(s.services.account.id, account, 'the device id is kept in the page\'s storage');
  } finally {
    game.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});

// The desktop game (the scripted driver) on `script`, with a data folder of its own: the JSON lines it dumps.
function playDesktop(binary, dataDir, config, script, scriptFile) {
  writeFileSync(scriptFile, script);
  const env = { SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ...process.env };
  return new Promise((resolve, reject) => {
    execFile(binary, ['--seed', '3', '--data-dir', dataDir, '--config', config, '--script', scriptFile],
             { env, maxBuffer: 64 * 1024 * 1024, timeout: 240000 }, (error, stdout, stderr) => {
               if (error) return reject(new Error(`the desktop game failed: ${error.message}\n${stderr.slice(-4000)}`));
               resolve(stdout.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l)));
             });
  });
}

test('progress made in the browser comes back on the desktop through a link code, both players on one board', { timeout: 600000 }, async (t) => {
  const serverBinary = process.env.NORRIK_SERVER || path.join(here, '..', 'build', 'server', 'norrik-server');
  const desktopBinary = process.env.NORRIK_DESKTOP || path.join(here, '..', 'build', 'norrik');
  if (!existsSync(serverBinary)) return t.skip(`no game server at ${serverBinary}`);
  if (!existsSync(desktopBinary)) return t.skip(`no desktop game at ${desktopBinary}`);
  const folder = mkdtempSync(path.join(tmpdir(), 'norrik-web-two-devices-'));
  const game = await startGameServer(serverBinary, folder, base.replace(/\/$/, ''), ['--address-rate', '1000']);
  // A phone of its own (nothing stored, no earlier settings), driven by the helpers above.
  const [mainContext, mainPage] = [context, page];
  context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                       hasTouch: true, isMobile: true });
  page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  try {
    // The player has come far on this phone: the terms taken, 4,000 followers and a best of 1,234 m.
    await page.goto(base + 'blank');
    await page.evaluate(() => window.localStorage.setItem('norrik.prefs', JSON.stringify(
      { acceptTerms: { int: 1 }, gem: { int: 4000 }, metric: { float: 1234.4 } })));
    await page.addInitScript((url) => { window.norrikSettings = { gameServicesUrl: url }; }, game.url);
    await openGame();
    await until('the sign-in', (x) => x.services.account && x.services.account.signedIn, 20000);

    // Her name, typed on the keyboard into the game's keypad.
    await tapButton('SettingsButton');
    await until('the settings', (x) => x.settings.open);
    await tapButton('AccountTab');
    await until('the account page', (x) => x.settings.account.shown);
    await tapButton('AccountNameButton');
    await until('the keypad', (x) => x.settings.account.entry !== null, 5000);
    let typed = '';
    for (const c of 'ANA') {  // a key at a time, each seen by a frame of its own
      typed += c;
      await page.keyboard.press(`Key${c}`, { delay: 30 });
      await until(`"${typed}" typed`, (x) => x.settings.account.entry?.text === typed, 5000);
    }
    await tapButton('EntryOkButton');
    await until('the name taken', (x) => x.services.account.name === 'ANA', 20000);
    await tapButton('SettingsCloseButton');

    // A run that ends on an obstacle: the best goes to the board and the progress to the cloud.
    await tapButton('PlayButton');
    await until('the run to start', (x) => x.runner.runStarted && x.panel === 'running', 20000);
    await until('the run to end', (x) => x.runner.dead, 90000);
    let s = await until('the reports delivered',
                        (x) => x.services.lastLeaderboardScore === 1234 && x.services.pendingReports === 0, 60000);
    let menu = null;
    for (let i = 0; i < 300 && !menu; ++i) {  // the death panel's offer runs out, then the results
      menu = await page.evaluate(() => window.norrik.elementRect('MenuButton'));
      if (!menu) await page.waitForTimeout(100);
    }
    await tapButton('MenuButton');
    await until('the menu', (x) => x.panel === 'menu', 20000);
    await tapButton('SettingsButton');
    await until('the settings', (x) => x.settings.open);
    await tapButton('AccountTab');
    await until('the account page', (x) => x.settings.account.shown);
    await tapButton('AccountShowCodeButton');
    s = await until('a link code', (x) => x.services.account.linkCode.length === 8 && x.services.pendingReports === 0,
                    20000);
    const code = s.services.account.linkCode;
    const phone = { account: s.services.account.id, gem: s.prefs.gem, metric: s.prefs.metric };
    assert.ok(phone.gem >= 4000, JSON.stringify(phone));

    // The desktop: BO runs a shorter best and sees both on the board; then the phone's code moves this
    // device to ANA's account, and her progress comes with it.
    const config = path.join(folder, 'game.toml');
    writeFileSync(config, `[game_services]\nurl = "${game.url}"\n`);
    const keys = (text) => [...text].map((c) => `key ${c}\n`).join('');
    const script =
      'waitweb\nwait 2\nwaitweb\ntap AcceptTermsButton\ntap SettingsButton\ntap AccountTab\nwaitweb\n' +
      'tap AccountNameButton\n' + keys('BO') + 'tap EntryOkButton\nwaitweb\nwait 0.1\ntap SettingsCloseButton\n' +
      'setpref gem int 7\nsetpref metric float 321.6\ntap PlayButton\nwait 9\nwait 4\n' +
      'waitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\n' +
      'wait 16\ntap MenuButton\nwait 1\ntap LeaderboardButton\nwaitweb\nwait 0.1\nwaitweb\ndump\n' +
      'tap OverlayCloseButton\ntap SettingsButton\ntap AccountTab\ntap AccountEnterCodeButton\n' + keys(code) +
      'tap EntryOkButton\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\ndump\n' +
      'tap SettingsCloseButton\ntap LeaderboardButton\nwaitweb\nwait 0.1\nwaitweb\ndump\n';
    const desktop = await playDesktop(desktopBinary, path.join(folder, 'desktop'), config, script,
                                      path.join(folder, 'desktop.script'));
    assert.equal(desktop.length, 3);
    assert.deepEqual(desktop[0].services.screen.rows, ['#1   ANA   1,234 m', '#2   BO   322 m   < YOU']);
    const linked = desktop[1];
    assert.equal(linked.settings.account.message, 'Linked: this device plays as ANA');
    assert.equal(linked.services.account.id, phone.account);
    assert.equal(linked.prefs.gem, phone.gem, 'the followers won in the browser restored on the desktop');
    assert.equal(linked.prefs.metric, phone.metric, 'the best distance run in the browser restored on the desktop');
    assert.deepEqual(desktop[2].services.screen.rows, ['#1   ANA   1,234 m   < YOU', '#2   BO   322 m']);
  } finally {
    await context.close();
    [context, page] = [mainContext, mainPage];
    game.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});
