// The browser build's figures: the size of the page folder, the time from the start of the
// page's loading to the game's first frame in headless Chromium, and the CPU a running game
// takes there (every Chromium process, and the page's own thread).
//   node bench/web/measure.mjs SITE_DIR [--quick]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, launch, open, sleep } from '../../tests/web/lib.mjs';

const [site, ...flags] = process.argv.slice(2);
const quick = flags.includes('--quick');
const LOADS = quick ? 3 : 9;
const RUNS = quick ? 1 : 3;
const WINDOW_S = quick ? 5 : 20;

function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]);
}

// User and system time of a process and all its descendants, in clock ticks.
function treeTicks(pid) {
  let total = 0;
  for (const p of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // From the state field on: ppid is f[1], utime f[11], stime f[12].
      let ancestor = Number(p), seen = 0;
      while (ancestor > 1 && ancestor !== pid && seen++ < 64) {
        const s = fs.readFileSync(`/proc/${ancestor}/stat`, 'utf8');
        ancestor = Number(s.slice(s.lastIndexOf(')') + 2).split(' ')[1]);
      }
      if (ancestor === pid) total += Number(f[11]) + Number(f[12]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) => `${Math.min(...xs).toFixed(1)}–${Math.max(...xs).toFixed(1)}`;

const all = files(site);
const bytes = all.reduce((n, f) => n + fs.statSync(f).size, 0);
const gzipped = all.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length, 0);

const server = await serve(site);
const { browser, close } = await launch();
const firstFrames = [];
const cpuAll = [];
const cpuPage = [];
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  // Every load fetches the whole folder again, as a first visit does.
  await page.setCacheEnabled(false);
  for (let i = 0; i < LOADS; ++i) {
    await open(page, server.url);
    firstFrames.push(await page.evaluate(() => window.vostrel.firstFrameMs));
  }
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const hz = 100;  // Linux clock ticks a second
  for (let r = 0; r < RUNS; ++r) {
    await open(page, server.url);
    await sleep(500);
    await page.mouse.click(391, 659);  // New Game
    await sleep(1000);
    const ticks0 = treeTicks(browser.process().pid), task0 = await taskSeconds();
    const t0 = performance.now();
    await sleep(WINDOW_S * 1000);
    const seconds = (performance.now() - t0) / 1000;
    cpuAll.push((100 * (treeTicks(browser.process().pid) - ticks0)) / hz / seconds);
    cpuPage.push((100 * ((await taskSeconds()) - task0)) / seconds);
  }
} finally {
  await close();
  server.close();
}

console.log('| measurement | figure | target |');
console.log('|---|---|---|');
console.log(`| size of the page folder (${all.length} files) | ${(bytes / 1e6).toFixed(2)} MB (${(gzipped / 1e6).toFixed(2)} MB gzipped) | < 3 MB before compression |`);
console.log(`| start of loading to the first frame, headless Chromium (median of ${LOADS}; range) | ${median(firstFrames).toFixed(0)} ms (${range(firstFrames)}) | |`);
console.log(`| CPU of a running game, all Chromium processes (${RUNS} x ${WINDOW_S} s) | ${range(cpuAll)} % of one core | |`);
console.log(`| CPU of a running game, the page's thread (${RUNS} x ${WINDOW_S} s) | ${range(cpuPage)} % of one core | |`);
