// Recordings in the page: a session recorded with the page's control is a file that vostrel-sim
// plays to the recording's own `# end:` line (ended by Stop, and by leaving the page); a
// recording made by the desktop window, and the page's own, replayed in the page (chosen with
// the picker, dropped on the page) reach the state vostrel-sim reports for them, whatever the
// player does meanwhile; a file that is no recording is refused in the desktop's words.
//   node recording_test.mjs SITE_DIR VOSTREL_SIM
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, launch, open, sleep } from './lib.mjs';

const [site, sim] = process.argv.slice(2);
if (!site || !sim) {
  console.error('usage: node recording_test.mjs SITE_DIR VOSTREL_SIM');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
// Made by `vostrel --record` in a 1024 x 768 window: Game > New from the menu bar, steering,
// a drop by key, one by a click in the water, a shot into the sky, ended by SIGTERM.
const desktopRecording = path.join(here, 'fixtures', 'desktop-session.rec');

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-rec-'));

// vostrel-sim's last dump of a recording, played in a folder of its own without a table (as
// the test's fresh browser has none).
function simulated(text, name) {
  const dir = fs.mkdtempSync(path.join(work, 'sim-'));
  fs.writeFileSync(path.join(dir, name), text);
  const out = execFileSync(path.resolve(sim), [name], { cwd: dir, encoding: 'utf8' });
  return out.trimEnd().split('\n').pop();
}

const endOf = (text) => {
  const m = /^# end: (.*)$/m.exec(text);
  return m ? m[1] : null;
};

// Game screen point X Y on the page's 1024 x 768 form.
const at = (x, y) => [512 - 400 + x, 384 - 259 + y];

// The page held up (a busy main thread) for several periods of every timer.
const stall = (page, ms) => page.evaluate((ms) => {
  for (const until = performance.now() + ms; performance.now() < until;) {}
}, ms);

// The menu bar's Game, then its Nth item from the keyboard (1 New, 4 Quit).
async function menu(page, n) {
  await page.mouse.click(20, 10);
  await sleep(300);
  for (let i = 0; i < n; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
}

// What the player did before the new game started was for the old one.
const started = (page, kind) => page.waitForFunction((kind) => window.vostrel.session === kind, {}, kind);

async function play(page) {
  await started(page, 'recording');
  await stall(page, 400);  // before the first tick
  await menu(page, 1);
  await sleep(400);
  await stall(page, 700);  // in a game
  await page.keyboard.down('ArrowLeft');
  await sleep(250);
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.press('Space');
  await sleep(300);
  await page.mouse.click(...at(300, 300));
  await sleep(300);
  await page.mouse.click(...at(500, 60));
  await sleep(200);
}

async function replayed(page, timeout = 30000) {
  await page.waitForFunction(() => window.vostrel.replayEnd || window.vostrel.recordingError, { timeout });
  return page.evaluate(() => ({ end: window.vostrel.replayEnd, error: window.vostrel.recordingError }));
}

// A file dropped on the page, as a file manager's drag and drop delivers it.
function drop(page, name, text) {
  return page.evaluate((name, text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], name, { type: 'text/plain' }));
    for (const type of ['dragover', 'drop'])
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
  }, name, text);
}

const server = await serve(site);
const { browser, close } = await launch();
try {
  const page = await browser.newPage();
  const complaints = [];
  page.on('pageerror', (e) => complaints.push(`page error: ${e.message}`));
  await page.setViewport({ width: 1024, height: 768 });
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await open(page, server.url);

  // Recorded with the control (from the keyboard: its keys are its own, the game gets none),
  // stopped with it: a download, played by vostrel-sim to its end.
  await page.focus('#record');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  check('Record turns into Stop', (await page.$eval('#record', (b) => b.textContent)) === 'Stop');
  check('Tab moves on along the control', (await page.evaluate(() => document.activeElement.id)) === 'replay');
  await play(page);
  await page.click('#record');
  const recorded = await page.evaluate(() => window.vostrel.recording);
  const lines = recorded ? recorded.text.split('\n') : [];
  check('the recording is named for its start', recorded && /^vostrel-\d{8}-\d{6}\.rec$/.test(recorded.name), recorded && recorded.name);
  check('it begins as the desktop\'s does', lines[0] === '# vostrel recording 1' && lines[1] === '#! args: --screen 1024x768', lines.slice(0, 2).join(' | '));
  check('it says which late ticks the page skipped', /^skip Timer\w+ \d+ \d+$/m.test(recorded.text));
  check('it holds the keys and clicks played', ['keydown 37 ', 'keydown 32 32', 'mousedown 412 425 left', 'mousedown 612 185 left'].every((l) => recorded.text.includes(l)));
  let file = '';
  for (let i = 0; i < 50 && !file; i++) {
    file = fs.readdirSync(downloads).find((n) => n === recorded.name) || '';
    if (!file) await sleep(100);
  }
  check('the file is handed over as a download, whole', file && fs.readFileSync(path.join(downloads, file), 'utf8') === recorded.text, file);
  const end = endOf(recorded.text);
  check('vostrel-sim plays it to its own # end: line', end && simulated(recorded.text, 'page.rec') === end, end && end.slice(0, 60));
  check('the game plays on after Stop', (await page.evaluate(() => !window.vostrel.ended)) &&
    (await page.$eval('#record', (b) => b.textContent)) === 'Record');

  // The desktop's recording, chosen with the picker, while the player presses keys and clicks.
  const desktopText = fs.readFileSync(desktopRecording, 'utf8');
  await (await page.$('#replay-file')).uploadFile(desktopRecording);
  await started(page, 'replay');
  for (let i = 0; i < 6; i++) {
    await page.keyboard.press(i % 2 ? 'ArrowRight' : 'Space');
    await page.mouse.click(...at(100 + 90 * i, 320));
    await sleep(150);
  }
  const desktop = await replayed(page);
  const desktopEnd = simulated(desktopText, 'desktop.rec');
  check('a desktop recording replayed in the page ends where vostrel-sim ends it', desktop.end === desktopEnd,
    desktop.error || (desktop.end || '').slice(0, 80));

  // The page's own recording, dropped on the page.
  await page.evaluate(() => (window.vostrel.session = null));
  await drop(page, recorded.name, recorded.text);
  await started(page, 'replay');
  const own = await replayed(page);
  check("the page's recording, dropped, replays to its # end: line", own.end === end, own.error || (own.end || '').slice(0, 80));

  // After the end, the player's key takes the game over: a recording can be made again.
  await page.keyboard.press('Space');
  await sleep(200);
  check('the game goes on after a replay', await page.evaluate(() => !window.vostrel.ended));

  // What is no recording is refused, named as the desktop names it, and the game goes on.
  const refused = [
    ['text.rec', 'hello\n', "'text.rec' line 1: not a vostrel recording"],
    ['empty.rec', '', "'empty.rec' line 1: not a vostrel recording (empty)"],
    ['line.rec', '# vostrel recording 1\nwait 5\nwait soon\n', "'line.rec' line 3: "],
    ['command.rec', '# vostrel recording 1\nwait 5\nclick 1 2\n', "'command.rec' line 3: a recording holds no such command"],
  ];
  for (const [name, text, words] of refused) {
    await page.evaluate(() => (window.vostrel.recordingError = null));
    await drop(page, name, text);
    const r = await replayed(page, 10000);
    const shown = await page.$eval('#recording-note', (n) => (n.hidden ? '' : n.textContent));
    check(`${name} is refused in the desktop's words`, r.error && r.error.startsWith(words) && shown === r.error, r.error || '');
  }
  check('the game goes on after a refused file', await page.evaluate(() => !window.vostrel.ended));

  // However else it ends, a recording ends whole: the game's own Quit, a replay started
  // meanwhile. The page is resized while it records.
  const endings = [
    ['the game quits', (p) => menu(p, 4)],
    ['a replay starts', (p) => drop(p, 'desktop.rec', desktopText)],
  ];
  for (const [how, ending] of endings) {
    await open(page, server.url);
    await page.click('#record');
    check(`a click on Record leaves the keyboard to the game (${how})`,
      (await page.evaluate(() => document.activeElement.id)) === 'screen');
    await play(page);
    await page.setViewport({ width: 1100, height: 800 });
    await sleep(300);
    await page.setViewport({ width: 1024, height: 768 });
    await sleep(300);
    await ending(page);
    await page.waitForFunction(() => window.vostrel.recording, { timeout: 10000 });
    const r = await page.evaluate(() => window.vostrel.recording);
    const rEnd = endOf(r.text);
    check(`when ${how}, the recording (resized) plays in vostrel-sim to its # end:`,
      /^resize 1100 800$/m.test(r.text) && rEnd && simulated(r.text, 'ended.rec') === rEnd, rEnd && rEnd.slice(0, 60));
  }

  // Leaving the page ends the recording whole: kept, and offered at the next visit.
  await open(page, server.url);
  await page.click('#record');
  await play(page);
  await page.goto('about:blank');
  await open(page, server.url);
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('vostrel-recording')));
  const keptEnd = kept && endOf(kept.text);
  check('a recording ended by leaving the page has its # end: line', keptEnd && simulated(kept.text, 'left.rec') === keptEnd, kept && kept.name);
  check('the next visit offers it',
    await page.$eval('#recording-kept', (b, name) => !b.hidden && b.textContent.includes(name), kept && kept.name));
  check('no error on the page', complaints.length === 0, complaints.join(' | '));
} finally {
  await close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures) {
  console.log(`${failures} recording checks failed`);
  process.exit(1);
}
console.log('recording checks passed');
