// The page in Firefox ESR: it plays (a charge dropped by key sinks), a table saved and stored is
// the one a reload starts with, and a session recorded with the page's control is a download
// that the page replays, and vostrel-sim plays, to its own `# end:` line.
//   node firefox_test.mjs SITE_DIR VOSTREL_SIM
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launchFirefox, open, pixels, charges, sleep } from './lib.mjs';

const [site, sim] = process.argv.slice(2);
if (!site || !sim) {
  console.error('usage: node firefox_test.mjs SITE_DIR VOSTREL_SIM');
  process.exit(2);
}

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-firefox-rec-'));
const endOf = (text) => (/^# end: (.*)$/m.exec(text) || [])[1] || null;

// The table the reload must start with, one no game writes.
const TABLE = ['3000', '2500', '2100', '1600', '1200', '550', '500', '200', '50', '10', '3000   Firefox']
  .concat(Array(9).fill('10   Pellox')).join('\r\n') + '\r\n';

const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
const server = await serve(site);
const { browser, close } = await launchFirefox(downloads);
try {
  const page = await browser.newPage();
  const complaints = [];
  page.on('pageerror', (e) => complaints.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') complaints.push(`${m.type()}: ${m.text()}`);
  });
  await page.setViewport({ width: 1024, height: 768 });
  await open(page, server.url);
  const start = await page.evaluate(() => window.vostrel);
  check('the game starts', start.firstFrameMs !== null && !start.ended, start.error || `first frame ${Math.round(start.firstFrameMs)} ms`);

  // New Game, then a drop by key.
  await page.mouse.click(391, 659);
  await sleep(1500);
  const before = charges(await pixels(page)).length;
  await page.keyboard.press(' ');
  await sleep(600);
  const after = charges(await pixels(page)).length;
  check('Space drops a depth charge', after > before, `${before} before, ${after} then`);

  // Recorded with the control, stopped with it, dropped back on the page.
  await page.click('#record');
  await page.waitForFunction(() => window.vostrel.session === 'recording');
  await page.mouse.click(391, 659);
  await sleep(800);
  await page.keyboard.down('ArrowLeft');
  await sleep(250);
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.press(' ');
  await sleep(400);
  await page.click('#record');
  const recorded = await page.evaluate(() => window.vostrel.recording);
  const end = recorded && endOf(recorded.text);
  check('a recording ends with its # end: line', !!end, recorded && recorded.name);
  let file = '';
  for (let i = 0; i < 50 && !file; i++) {
    file = fs.readdirSync(downloads).find((n) => n === recorded.name) || '';
    if (!file) await sleep(100);
  }
  check('the file is handed over as a download, whole', file && fs.readFileSync(path.join(downloads, file), 'utf8') === recorded.text, file);
  const dir = fs.mkdtempSync(path.join(work, 'sim-'));
  fs.writeFileSync(path.join(dir, 'page.rec'), recorded.text);
  const simulated = execFileSync(path.resolve(sim), ['page.rec'], { cwd: dir, encoding: 'utf8' }).trimEnd().split('\n').pop();
  // Before any table is stored: the sim plays in a folder without one, as the page had.
  check('vostrel-sim plays it to its own # end: line', simulated === end, simulated.slice(0, 60));
  await page.evaluate((name, text) => {
    window.vostrel.session = null;
    const data = new DataTransfer();
    data.items.add(new File([text], name, { type: 'text/plain' }));
    for (const type of ['dragover', 'drop'])
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
  }, recorded.name, recorded.text);
  await page.waitForFunction(() => window.vostrel.replayEnd || window.vostrel.recordingError, { timeout: 30000 });
  const replay = await page.evaluate(() => ({ end: window.vostrel.replayEnd, error: window.vostrel.recordingError }));
  check('the recording, dropped on the page, replays to its # end: line', replay.end === end, replay.error || '');
  // Saved as the game saves (a temporary renamed over the table), stored, then reloaded.
  await page.evaluate(async (text) => {
    FS.writeFile('/scores/Vostrel.$$$.test', text);
    FS.rename('/scores/Vostrel.$$$.test', '/scores/Vostrel.qwe');
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  }, TABLE);
  await page.reload();
  await page.waitForFunction(() => window.vostrel && (window.vostrel.firstFrameMs !== null || window.vostrel.ended), { timeout: 30000 });
  const read = await page.evaluate(() => new TextDecoder('latin1').decode(FS.readFile('/scores/Vostrel.qwe')));
  const reloaded = await page.evaluate(() => Math.round(window.vostrel.firstFrameMs));
  check('a reload starts with the table just stored', read === TABLE, `${read.split('\r\n')[10]}; first frame ${reloaded} ms`);

  check('no warning or error in the console', complaints.length === 0, complaints.slice(0, 3).join(' | '));
} finally {
  await close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures) {
  console.log(`${failures} Firefox checks failed`);
  process.exit(1);
}
console.log('Firefox checks passed');
