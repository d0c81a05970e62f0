// The browser build's figures, each beside a yardstick measured in the same run: a bare page
// that puts one 1024 x 768 ImageData on a canvas 25 times a second (bench/web/bare/), and a
// fair bare page that also fetches, compiles and instantiates the game's own code and loads
// its four faces before its one frame (bench/web/fair/, served beside the game's files).
//   - the page folder's size, plain and gzipped, fonts apart, as the build measured it;
//   - start of loading to the first frame, cold (no HTTP cache, no service worker), the game's
//     loads and the bare pages' taking turns;
//   - the same on a repeat visit through the service worker, in turns with cold loads;
//   - processor time of a running game at 1024 x 768, sound on, beside the bare page's, in
//     turns: every Chromium process, and the page's own thread;
//   - how far ahead of the loudspeaker the game's sound is mixed.
// With --beside OTHER_SITE_DIR (another build's folder, an older one say), its cold loads take
// turns with the others' too, and a row compares the two builds' first frames.
//   node bench/web/measure.mjs SITE_DIR [--quick] [--json OUT.json] [--beside OTHER_SITE_DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, sleep, waitForFrame } from '../../tests/web/lib.mjs';

const [site, ...flags] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web/measure.mjs SITE_DIR [--quick] [--json OUT.json] [--beside OTHER_SITE_DIR]');
  process.exit(2);
}
const quick = flags.includes('--quick');
const jsonOut = flags.includes('--json') ? flags[flags.indexOf('--json') + 1] : null;
const besideDir = flags.includes('--beside') ? flags[flags.indexOf('--beside') + 1] : null;
const LOADS = quick ? 3 : 9;
const RUNS = quick ? 1 : 3;
const WINDOW_S = quick ? 5 : 20;
const bareDir = path.join(path.dirname(new URL(import.meta.url).pathname), 'bare');

// User and system time of a process and all its descendants, in clock ticks, those that have
// ended included: each process's own time and that of its children already waited for (a
// closed tab's renderer, reaped by its zygote, moves its time into the zygote's). Counting the
// living processes alone, a tab closed during a window took its whole time out of the sum.
function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const p of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // From the state field on: ppid is f[1], utime f[11], stime f[12], and the children's
      // cutime f[13], cstime f[14].
      parent.set(Number(p), Number(f[1]));
      ticks.set(Number(p), Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]));
    } catch {
      // The process ended meanwhile.
    }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    let a = pid;
    for (let seen = 0; a > 1 && a !== root && seen < 64; ++seen) a = parent.get(a) ?? 1;
    if (a === root) total += t;
  }
  return total;
}

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const mmm = (xs) => [Math.min(...xs), median(xs), Math.max(...xs)];
const fmt = (xs, digits, unit) => mmm(xs).map((v) => v.toFixed(digits) + unit).join(' / ');

// The folder's size as the build measured it (web/site.py).
const size = JSON.parse(fs.readFileSync(path.join(site, '..', 'web-size.json'), 'utf8'));

// The fair page beside the game's own code and faces.
const fairDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-fair-'));
fs.copyFileSync(path.join(path.dirname(bareDir), 'fair', 'index.html'), path.join(fairDir, 'index.html'));
for (const name of ['vostrel.wasm', 'fonts']) fs.symlinkSync(path.resolve(site, name), path.join(fairDir, name));

const game = await serve(site);
const bare = await serve(bareDir);
const fair = await serve(fairDir);
const beside = besideDir ? await serve(besideDir) : null;
const { browser, close } = await launch();
const first = { game: [], bare: [], fair: [], beside: [] };
const visits = { cold: [], repeat: [] };
const cpuAll = { game: [], bare: [] };
const cpuPage = { game: [], bare: [] };
let ahead = [];
const steps = [];  // the game's own marks on the way to each first frame
const fairSteps = [];  // the fair page's
try {
  // A fresh tab each time, past every cache and the service worker: a first visit.
  const cold = async (url) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.setCacheEnabled(false);
    await page.setBypassServiceWorker(true);
    await page.goto(url);
    await waitForFrame(page);
    return page;
  };
  const turns = [['game', game], ['bare', bare], ['fair', fair], ...(beside ? [['beside', beside]] : [])];
  for (let i = 0; i < LOADS; ++i) {
    for (let k = 0; k < turns.length; ++k) {
      const [name, server] = turns[(i + k) % turns.length];
      const page = await cold(server.url);
      const figures = await page.evaluate(() => window.vostrel);
      if (figures.ended) throw new Error(`${name}: ${figures.error}`);
      first[name].push(figures.firstFrameMs);
      if (name === 'game') steps.push(figures.marks);
      if (name === 'fair') fairSteps.push(figures.marks);
      await page.close();
    }
  }

  // A first visit that the service worker keeps, played for a while, then repeat visits
  // through it in turns with cold loads.
  const kept = await browser.newPage();
  await kept.setViewport({ width: 1024, height: 768 });
  await kept.goto(game.url);
  await waitForFrame(kept);
  await kept.waitForFunction(() => window.vostrel.offline, { timeout: 30000 });
  await sleep(3000);
  await kept.close();
  for (let i = 0; i < LOADS; ++i) {
    for (const how of i % 2 ? ['repeat', 'cold'] : ['cold', 'repeat']) {
      let page;
      if (how === 'cold') {
        page = await cold(game.url);
      } else {
        page = await browser.newPage();
        await page.setViewport({ width: 1024, height: 768 });
        await page.goto(game.url);
        await waitForFrame(page);
        if (!(await page.evaluate(() => !!navigator.serviceWorker.controller)))
          throw new Error('the repeat visit was not served by the service worker');
      }
      visits[how].push(await page.evaluate(() => window.vostrel.firstFrameMs));
      await page.close();
    }
  }

  const hz = 100;  // Linux clock ticks a second
  const pid = browser.process().pid;
  for (let r = 0; r < RUNS; ++r) {
    for (const [name, server] of [['game', game], ['bare', bare]]) {
      const page = await cold(server.url);
      if (name === 'game') {
        await sleep(500);
        await page.mouse.click(391, 659);  // New Game, which also lets the page make sound
      }
      await sleep(1000);
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const taskSeconds = async () =>
        (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      const ticks0 = treeTicks(pid), task0 = await taskSeconds();
      const t0 = performance.now();
      await sleep(WINDOW_S * 1000);
      const seconds = (performance.now() - t0) / 1000;
      cpuAll[name].push((100 * (treeTicks(pid) - ticks0)) / hz / seconds);
      cpuPage[name].push((100 * ((await taskSeconds()) - task0)) / seconds);
      if (name === 'game') ahead = ahead.concat(await page.evaluate(() => window.vostrel.audioAhead || []));
      await page.close();
    }
  }
} finally {
  await close();
  game.close();
  bare.close();
  fair.close();
  if (beside) beside.close();
  fs.rmSync(fairDir, { recursive: true, force: true });
}

// Pair by pair, as the runs took turns, then the least, the median and the most of them.
const ratio = (a, b) => mmm(a.map((v, i) => v / b[i])).map((v) => v.toFixed(2) + 'x').join(' / ');
const aheadMs = ahead.map((frames) => (1000 * frames) / 44100);
const rows = [
  ['page folder (files, plain / gzipped; fonts)', `${size.files} files, ${size.bytes.toLocaleString('en')} / ${size.gzipped.toLocaleString('en')} bytes; fonts ${size.fonts.toLocaleString('en')}`, '—', '—', 'fonts < 100 KB', size.fonts < 100000],
  [`start of loading to the first frame, cold (${LOADS} loads each, in turns)`, fmt(first.game, 0, ' ms'), `fair bare page ${fmt(first.fair, 0, ' ms')}`, ratio(first.game, first.fair), '≤ 1.3x (median)', median(first.game) <= 1.3 * median(first.fair)],
  [`the same against the bare page`, fmt(first.game, 0, ' ms'), `bare page ${fmt(first.bare, 0, ' ms')}`, ratio(first.game, first.bare), '', null],
  ...(beside ? [[`the same against the build at ${besideDir}`, fmt(first.game, 0, ' ms'), `that build ${fmt(first.beside, 0, ' ms')}`, ratio(first.game, first.beside), '', null]] : []),
  [`first frame of a repeat visit through the service worker (${LOADS} loads each, in turns)`, fmt(visits.repeat, 0, ' ms'), `cold ${fmt(visits.cold, 0, ' ms')}`, ratio(visits.repeat, visits.cold), '≤ 0.9x (median)', median(visits.repeat) <= 0.9 * median(visits.cold)],
  [`processor time of a running game, sound on, every Chromium process (${RUNS} x ${WINDOW_S} s)`, fmt(cpuAll.game, 1, ' %'), `bare page ${fmt(cpuAll.bare, 1, ' %')}`, ratio(cpuAll.game, cpuAll.bare), '≤ 2x (median)', median(cpuAll.game) <= 2 * median(cpuAll.bare)],
  [`the same, the page's own thread`, fmt(cpuPage.game, 1, ' %'), `bare page ${fmt(cpuPage.bare, 1, ' %')}`, ratio(cpuPage.game, cpuPage.bare), '', null],
];
if (aheadMs.length)
  rows.push([`sound mixed ahead of the loudspeaker (${aheadMs.length} blocks)`, fmt(aheadMs, 1, ' ms'), 'the script processor before it: ≥ 23.2 ms', '', '≤ 23.2 ms', Math.max(...aheadMs) <= 23.3]);

console.log('| figure (min / median / max) | measured | reference, same run | ratio | goal | met |');
console.log('|---|---|---|---|---|---|');
for (const [what, measured, ref, r, goal, met] of rows)
  console.log(`| ${what} | ${measured} | ${ref} | ${r} | ${goal} | ${met === null ? '' : met ? 'yes' : 'no'} |`);
// Where a first frame's time goes: when each thing the game's start waits for was there.
const at = (k) => median(steps.map((m) => m[k])).toFixed(0);
console.log(`\nThe game's first frame, medians of its ${steps.length} loads: its script ran at ${at('script')} ms, ` +
  `the faces were there at ${at('fonts')} ms, its code compiled at ${at('compiled')} ms and the stored ` +
  `scores read at ${at('scores')} ms; building the form and painting it took until ${median(first.game).toFixed(0)} ms. ` +
  `The fair page's code was compiled and instantiated at ${median(fairSteps.map((m) => m.compiled)).toFixed(0)} ms, its faces there at ` +
  `${median(fairSteps.map((m) => m.fonts)).toFixed(0)} ms.`);
if (jsonOut)
  fs.writeFileSync(jsonOut, JSON.stringify({
    size, first, steps, fairSteps, cpuAll, cpuPage, aheadMs,
    // The rows of bench/run.sh's table: each figure of the page beside the bare page's.
    first_frame_ms: { page: first.game, bare: first.bare, fair: first.fair },
    repeat_visit_ms: { repeat: visits.repeat, cold: visits.cold },
    cpu_percent: { page: cpuAll.game, bare: cpuAll.bare },
  }, null, 1));
