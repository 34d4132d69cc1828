// Figures of the web build in headless chromium (not a test: it prints what it measured).
//   node measure.mjs loads [N] [slow]    time from navigation to the first drawn menu frame and the bytes over
//                                        the wire, N fresh loads; `slow`: 1.6 Mbit/s down, 563 ms round trip.
//                                        Bytes over the wire: the page's own requests up to the menu's first
//                                        frame, and all the server sent (the service worker's included) once
//                                        the later files have arrived and the worker is installed
//   node measure.mjs autoplay [SECONDS] [unpaced] [phone] [scale=S]  an autoplayed run at 540 x 960 (`phone`:
//                                        390 x 844 at ratio 3, 1170 x 2532 pixels; `scale=auto`, `scale=0.7`:
//                                        the page's renderScale): frame work and interval, the worst interval
//                                        and the intervals over 33 ms (dropped frames), each change of the
//                                        render scale with when it came (ms after the run's start) and the
//                                        worst interval in the second around each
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
    const times = [], bytes = [], beforeMenu = [], inAll = [];
    const slow = process.argv.includes('slow');
    for (let i = 0; i < Number(arg || 5); ++i) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                 hasTouch: true, isMobile: true });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      let wire = 0;
      cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
      if (slow)
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 563,
          downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
      const sentAtStart = server.bytesSent();
      await page.goto(base + '?seed=3');
      await page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 120000 });
      beforeMenu.push(wire);
      times.push(await page.evaluate(() => window.norrikTimes.menuDrawn));
      await page.waitForFunction(async () => window.norrikTimes.laterArrived &&
        (!navigator.serviceWorker || (await navigator.serviceWorker.getRegistration())?.active),
        null, { timeout: 120000, polling: 250 });
      await page.waitForTimeout(500);
      inAll.push(server.bytesSent() - sentAtStart);
      bytes.push(wire);
      await context.close();
    }
    console.log(JSON.stringify({ menuDrawnMs: times.map(Math.round), median: Math.round(median(times)),
                                 bytesBeforeMenu: beforeMenu, medianBeforeMenu: median(beforeMenu),
                                 sentInAll: inAll, medianInAll: median(inAll),
                                 pageRequestsInAll: bytes, medianPageRequestsInAll: median(bytes) }));
  } else {
    const seconds = Number(arg || 30);
    const phone = process.argv.includes('phone');
    const scale = process.argv.find((a) => a.startsWith('scale='))?.slice(6);
    const context = await browser.newContext(phone
      ? { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }
      : { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    if (scale) await page.addInitScript((v) => { window.norrikSettings = { renderScale: v }; },
                                        scale === 'auto' ? 'auto' : Number(scale));
    // The terms accepted, as an older page kept it (taken at the game's first start).
    await page.goto(base + 'blank');
    await page.evaluate(() => window.localStorage.setItem('norrik.prefs', JSON.stringify({ acceptTerms: { int: 1 } })));
    await page.goto(base + `?seed=3&autoplay=${seconds}`);
    await page.waitForFunction(() => window.norrikTimes && window.norrikTimes.menuDrawn, null, { timeout: 60000 });
    // Frame intervals as the page sees them (requestAnimationFrame), beside the game's own work per frame.
    await page.evaluate(() => {
      window.norrikIntervals = [];
      window.norrikAt = [];
      window.norrikScales = [];
      const start = performance.now();
      let last = start;
      const tick = (t) => {
        window.norrikIntervals.push(t - last);
        window.norrikAt.push(t - start);
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      window.norrik.frameStats(true);
      let scale = window.norrik.frameStats(false).scale;
      setInterval(() => {
        const now = window.norrik.frameStats(false).scale;
        if (now !== scale) window.norrikScales.push({ at: Math.round(performance.now() - start), from: scale, to: now });
        scale = now;
      }, 100);
    });
    await page.waitForFunction(() => window.norrikTimes.autoplayReport, null, { timeout: (seconds + 60) * 1000 });
    const out = await page.evaluate(() => {
      const xs = [...window.norrikIntervals].sort((a, b) => a - b);
      const worstNear = (at) => Math.max(0, ...window.norrikIntervals.filter((v, i) => Math.abs(window.norrikAt[i] - at) < 500));
      return { work: window.norrik.frameStats(false), intervalMean: xs.reduce((a, b) => a + b, 0) / xs.length,
               intervalMedian: xs[Math.floor(xs.length / 2)],
               intervalP90: xs[Math.floor(xs.length * 0.9)], frames: xs.length,
               worst: xs[xs.length - 1], over33: xs.filter((v) => v > 33.4).length,
               scaleChanges: window.norrikScales.map((c) => ({ ...c, worstNear: Math.round(worstNear(c.at)) })),
               report: window.norrikTimes.autoplayReport };
    });
    console.log(JSON.stringify(out));
  }
} finally {
  await browser.close();
  server.close();
}
