// The web build in a real browser: Debian's chromium, headless with software WebGL, driven through
// playwright-core (no browser download). The page is served from a local server of this test's own.
// Run by .ci/web after scripts/build-web.sh; NORRIK_WEB_DIR names the built folder (default ../build-web),
// CHROMIUM the browser (default: chromium on PATH), NORRIK_WEB_SCREENSHOT a PNG to write of the run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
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
  const r = await page.evaluate((n) => window.norrik.elementRect(n), name);
  assert.ok(r, `${name} is not on the screen`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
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
  // A first visit: nothing stored, the terms popup over the menu.
  await openGame();
  await page.evaluate(() => window.localStorage.clear());
  await openGame();
  let s = await snapshot();
  assert.equal(s.scene, 'Game');
  assert.equal(s.panel, 'menu');
  assert.equal(s.settings.termsPopup, true);

  await tapButton('AcceptTermsButton');
  await until('the terms accepted', (x) => !x.settings.termsPopup && x.prefs.acceptTerms === 1);
  // After the first touch the game's sound plays through the page's Web Audio (the context resumes shortly).
  await page.waitForFunction(() => Object.values(AL.contexts).map((c) => c.audioCtx.state).join() === 'running',
                             null, { timeout: 10000 });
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
  await swipe(-150, 0, { x: 100, y: 700 });
  await page.waitForTimeout(500);
  assert.equal((await snapshot()).runner.line, before + 1, 'a second finger is ignored');
  await page.keyboard.press('ArrowLeft');
  await until('the left key to move the runner back', (x) => x.runner.line === before, 5000);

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

test('a store the page cannot read is set aside and the game starts afresh', async () => {
  await page.evaluate(() => window.localStorage.setItem('norrik.prefs', '{"coin": {"int": 3'));
  await openGame();
  const s = await snapshot();
  assert.equal(s.prefs.coin ?? 0, 0, 'nothing is read from the damaged record');
  assert.ok(s.log.some((l) => l.includes('was unreadable') && l.includes('norrik.prefs.unreadable')), s.log.join('\n'));
  const aside = await page.evaluate(() => window.localStorage.getItem('norrik.prefs.unreadable'));
  assert.equal(aside, '{"coin": {"int": 3');
});

test('a storage that refuses writes keeps the progress in memory and says so', async () => {
  const full = await context.newPage();
  try {
    await full.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.refuseWrites) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
      window.refuseWrites = true;
    });
    await page.goto('about:blank');  // one game per browser: the first tab leaves it
    await full.goto(base + '?seed=3');
    await full.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
    const s = await full.evaluate(() => window.norrik.snapshot());
    assert.equal(s.saving, false);
    assert.ok(s.log.some((l) => l.includes('could not save') && l.includes('QuotaExceededError')), s.log.join('\n'));
    assert.equal(s.prefs.heart, 1, 'the game runs on what it holds in memory');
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
