// Figures of the web build in headless chromium (not a test: it prints what it measured).
//   node measure.mjs loads [N]           time from navigation to the first drawn menu frame, N fresh loads
//   node measure.mjs autoplay [SECONDS] [unpaced]  an autoplayed run at 540 x 960: frame work and interval
// NORRIK_WEB_DIR and CHROMIUM as for browser.test.mjs.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer, findChromium, browserArgs } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.env.NORRIK_WEB_DIR || path.join(here, '..', 'build-web'));
const [mode = 'loads', arg] = process.argv.slice(2);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await startServer(root);
const base = `http://127.0.0.1:${server.address().port}/`;
// `autoplay unpaced` lifts the browser's 60 Hz cap, so the interval is what a frame costs.
const unpaced = process.argv.includes('unpaced') ? ['--disable-gpu-vsync', '--disable-frame-rate-limit'] : [];
const browser = await chromium.launch({ executablePath: findChromium(), args: [...browserArgs, ...unpaced] });
try {
  if (mode === 'loads') {
    const times = [];
    for (let i = 0; i < Number(arg || 5); ++i) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                 hasTouch: true, isMobile: true });
      const page = await context.newPage();
      await page.goto(base + '?seed=3');
      await page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
      times.push(await page.evaluate(() => window.norrikTimes.menuDrawn));
      await context.close();
    }
    console.log(JSON.stringify({ menuDrawnMs: times.map(Math.round), median: Math.round(median(times)) }));
  } else {
    const seconds = Number(arg || 30);
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    await page.goto(base + '?seed=3');
    await page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
    await page.evaluate(() => window.localStorage.setItem('norrik.prefs',
      JSON.stringify({ acceptTerms: { int: 1 } })));
    await page.goto(base + `?seed=3&autoplay=${seconds}`);
    await page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
    // Frame intervals as the page sees them (requestAnimationFrame), beside the game's own work per frame.
    await page.evaluate(() => {
      window.norrikIntervals = [];
      let last = performance.now();
      const tick = (t) => { window.norrikIntervals.push(t - last); last = t; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      window.norrik.frameStats(true);
    });
    await page.waitForFunction(() => window.norrikTimes.autoplayReport, null, { timeout: (seconds + 60) * 1000 });
    const out = await page.evaluate(() => {
      const xs = [...window.norrikIntervals].sort((a, b) => a - b);
      return { work: window.norrik.frameStats(false), intervalMedian: xs[Math.floor(xs.length / 2)],
               intervalP90: xs[Math.floor(xs.length * 0.9)], frames: xs.length,
               report: window.norrikTimes.autoplayReport };
    });
    console.log(JSON.stringify(out));
  }
} finally {
  await browser.close();
  server.close();
}
