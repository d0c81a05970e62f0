// The browser build played in headless Chromium as a player would: the first screen, a new
// game from the button, a depth charge from the space bar, a name typed into the high-score
// entry after a lost game, and the name still in the table after the page is reloaded.
//   node play_test.mjs SITE_DIR [SCREENSHOT.png]
import { serve, launch, open, waitForFrame, pixels, sleep, same, show, count, charges } from './lib.mjs';

const [site, screenshot] = process.argv.slice(2);
if (!site) {
  console.error('usage: node play_test.mjs SITE_DIR [SCREENSHOT.png]');
  process.exit(2);
}

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

// The table file, whichever letter case it was saved under.
async function tableFile(page) {
  return page.evaluate(() => {
    const name = FS.readdir('/scores').find((n) => n.toLowerCase() === 'vostrel.qwe');
    return name ? Array.from(FS.readFile('/scores/' + name)) : [];
  });
}

// A high-score file whose lowest value any score beats, so that a game lost without a point
// still opens the name entry.
function lowTable() {
  const values = [3000, 2500, 2100, 1600, 1200, 550, 500, 200, 50, -2147483648];
  const lines = values.map(String).concat(values.slice(0, 9).map((v) => `${v}   Pellox`), ['-']);
  return lines.join('\r\n') + '\r\n';
}

const server = await serve(site);
const { browser, close } = await launch();
try {
  const page = await browser.newPage();
  // Everything the console says of the game played whole, here, reloads included.
  const complaints = [];
  page.on('console', (m) => ['warn', 'warning', 'error', 'assert'].includes(m.type()) && complaints.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => complaints.push(`page error: ${e.message}`));
  await page.setViewport({ width: 1024, height: 768 });
  await open(page, server.url);
  const first = await page.evaluate(() => window.vostrel);
  check('the game starts', !first.ended && first.firstFrameMs !== null, first.error || '');
  console.log(`first frame ${first.firstFrameMs.toFixed(0)} ms after the page began to load`);
  check('no sound before the player does anything', first.audio === null, String(first.audio));

  // Captions fit their controls: the help panel's longest line ends well inside its edge.
  await page.mouse.click(551, 659);
  await sleep(400);
  const help = await pixels(page);
  const face = (p) => same(p, [192, 192, 192]);
  check('Help opens its panel', face(help.at(380, 300)), show(help.at(380, 300)));
  check("the help panel's longest line keeps its right margin",
    count(help, 372, 308, 600, 322, (p) => !face(p)) > 100 && count(help, 622, 306, 629, 324, (p) => !face(p)) === 0);

  // Whatever stops the game from starting shows on the page, in words.
  const cannotStart = [
    ["the game's code arrives broken", 'vostrel.wasm', { status: 200, contentType: 'application/wasm', body: 'not a program' }, /stopped/],
    ["the game's code is missing", 'vostrel.wasm', { status: 404, body: '' }, /stopped.*vostrel\.wasm: 404/],
    ["the game's code comes broken under another type", 'vostrel.wasm', { status: 200, contentType: 'text/plain', body: 'x' }, /stopped/],
    ["the page's script is missing", 'vostrel.js', { status: 404, body: '' }, /could not be loaded/],
  ];
  for (const [what, file, response, expected] of cannotStart) {
    const broken = await browser.newPage();
    // Past the service worker the first page installed, to the server.
    await broken.setBypassServiceWorker(true);
    await broken.setRequestInterception(true);
    broken.on('request', (r) => (r.url().endsWith('/' + file) ? r.respond(response) : r.continue()));
    await broken.goto(server.url);
    await broken.waitForFunction(() => getComputedStyle(document.getElementById('line')).display !== 'none',
      { timeout: 30000 }).catch(() => {});
    const stopped = await broken.evaluate(() => ({
      line: document.getElementById('line').textContent,
      shown: getComputedStyle(document.getElementById('line')).display !== 'none',
      canvas: getComputedStyle(document.getElementById('screen')).display !== 'none' && window.vostrel?.firstFrameMs != null,
    }));
    check(`${what}: the page says why the game stopped`, stopped.shown && !stopped.canvas && expected.test(stopped.line),
      stopped.line);
    await broken.close();
  }

  // A big window enlarges the form by a whole factor; a smaller one then gets a form of its
  // own size with the game screen centred again, as a resized desktop window does.
  const big = await browser.newPage();
  await big.setViewport({ width: 1700, height: 1300 });
  await open(big, server.url);
  await sleep(300);
  const css = await big.evaluate(() => document.getElementById('screen').style.width);
  let view = await pixels(big);
  check('a 1700 x 1300 window shows the form twice as large', view.width === 850 && view.height === 650 && css === '1700px',
    `${view.width}x${view.height} at ${css}`);
  check('the enlarged game screen is centred', same(view.at(25 + 40, 446), [0, 0, 128]) && same(view.at(24, 446), [0, 0, 0]),
    `${show(view.at(24, 446))} ${show(view.at(65, 446))}`);
  await big.setViewport({ width: 900, height: 650 });
  await sleep(500);
  view = await pixels(big);
  check('after a resize the form takes the new size', view.width === 900 && view.height === 650, `${view.width}x${view.height}`);
  check('and the game screen is centred in it', same(view.at(50, 400), [0, 0, 128]) && same(view.at(49, 400), [0, 0, 0]),
    `${show(view.at(49, 400))} ${show(view.at(50, 400))}`);
  await big.close();

  // The high scores live in the browser: seed them as a stored file, then start again.
  await page.evaluate(async (text) => {
    FS.writeFile('/scores/Vostrel.qwe', text);
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  }, lowTable());
  await page.reload();
  await waitForFrame(page);
  await sleep(300);

  let s = await pixels(page);
  check('the form fills the viewport', s.width === 1024 && s.height === 768, `${s.width}x${s.height}`);
  const expect = [
    [40, 400, [0, 0, 0], 'black around the game screen'],
    [600, 10, [192, 192, 192], 'menu bar'],
    [200, 450, [0, 0, 128], 'navy water'],
    [200, 332, [0, 0, 255], 'blue water line'],
    [200, 166, [2, 2, 202], 'top of the sky gradient'],
    [357, 668, [192, 192, 192], 'New Game button face'],
    [471, 668, [192, 192, 192], 'HighScore button face'],
  ];
  for (const [x, y, rgb, what] of expect) check(what, same(s.at(x, y), rgb), show(s.at(x, y)));
  const top = s.at(200, 170), low = s.at(200, 205);
  check('the sky lightens towards the horizon', low[0] > top[0] && low[2] >= top[2], `${show(top)} -> ${show(low)}`);
  const white = (p) => p[0] > 200 && p[1] > 200 && p[2] > 200;
  check('the caption "Vostrel II" is drawn', count(s, 450, 385, 575, 425, white) > 150);
  const ink = (p) => p[0] < 64 && p[1] < 64 && p[2] < 64;
  check('the New Game button has its caption', count(s, 356, 650, 426, 668, ink) > 30);
  check('the lives box starts empty', count(s, 520, 132, 750, 156, (p) => !same(p, [192, 192, 192])) === 0);

  // New Game from the button starts a game: the button bar goes, the lives box fills, and the
  // game's tune, mixed by the game, is what Web Audio plays.
  await page.evaluate(() => {
    // The first call through Emscripten's export stub puts the bare export in its place,
    // which would drop a wrapper taken before it: make that call first (0 frames is a no-op).
    Module._vostrel_audio(0);
    const pull = Module._vostrel_audio;
    window.loudest = 0;
    window.pulls = 0;
    Module._vostrel_audio = (frames) => {
      ++window.pulls;
      const at = pull(frames);
      if (at) {
        for (const v of HEAP16.subarray(at >> 1, (at >> 1) + 2 * frames))
          window.loudest = Math.max(window.loudest, Math.abs(v));
      }
      return at;
    };
  });
  await page.mouse.click(391, 659);
  await sleep(400);
  s = await pixels(page);
  check('the button bar hides', same(s.at(391, 659), [0, 0, 0]), show(s.at(391, 659)));
  check('the lives box fills', count(s, 520, 132, 750, 156, (p) => !same(p, [192, 192, 192])) > 200);
  const audio = await page.evaluate(() => window.vostrel.audio);
  check('the first click starts the sound', audio === 'running', String(audio));
  // A loaded machine may start the audio late; the tune lasts six seconds, so wait for it.
  const heard = await page
    .waitForFunction(() => window.loudest > 1000, { polling: 50, timeout: 4000 })
    .then(() => true, () => false);
  const [loudest, pulls] = await page.evaluate(() => [window.loudest, window.pulls]);
  check('Web Audio plays the mix of the new-game tune', heard, `peak ${loudest} in ${pulls} pulls`);

  // Space drops a charge, which then sinks straight down.
  const before = charges(s).length;
  // Looked at until it shows, then until it has moved, so a loaded machine's slow frames pass.
  // The keys steer nothing until the new ship is on the water, which may come after the tune
  // is heard: the key is pressed again every tenth look until a charge shows.
  let a = [];
  for (let t = 0; t < 40 && a.length === 0; ++t) {
    if (t % 10 === 0) await page.keyboard.press('Space');
    await sleep(50);
    a = charges(await pixels(page));
  }
  let b = a;
  let sank = false;
  for (let t = 0; t < 40 && a.length > 0 && !sank; ++t) {
    await sleep(50);
    b = charges(await pixels(page));
    sank = a.some(([x, y]) => b.some(([x2, y2]) => Math.abs(x2 - x) <= 1 && y2 > y + 10));
  }
  check('Space drops a depth charge that sinks', before === 0 && a.length > 0 && sank,
    `${before} before, ${a.length} then ${b.length}`);

  // Left alone, the ship is lost three times; the name entry then opens.
  const entryOpen = (sc) => same(sc.at(380, 300), [192, 192, 192]) && same(sc.at(500, 434), [255, 255, 255]);
  let opened = false;
  for (let t = 0; t < 150 && !opened; ++t) {
    await sleep(1000);
    opened = entryOpen(await pixels(page));
  }
  check('the name entry opens after the game is lost', opened);

  // The browser's storage refuses the save: as a full disk on the desktop, the game's box
  // says so, the entry stays open, and the stored table is the old one.
  check('saves wait for the browser\'s storage', await page.evaluate(() => window.vostrel.savesWait === true));
  // (This Chromium's DevTools cannot cut the quota: a stand-in makes every write to the
  // database end as a full one does, aborted with QuotaExceededError.)
  const cutQuota = (cut) => page.evaluate((cut) => {
    if (!window.realTransaction) {
      window.realTransaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        const transaction = window.realTransaction.call(this, stores, mode, ...rest);
        if (mode === 'readwrite' && window.quotaCut) {
          const full = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          Object.defineProperty(transaction, 'error', { get: () => full });
          queueMicrotask(() => transaction.abort());
        }
        return transaction;
      };
    }
    window.quotaCut = cut;
  }, cut);
  await cutQuota(true);
  await page.keyboard.type('Zoë');
  await page.keyboard.press('Enter');
  const said = await page
    .waitForFunction(() => /Disk full/.test(document.getElementById('status').textContent), { polling: 50, timeout: 5000 })
    .then(() => true, () => false);
  await sleep(200);
  const box = await pixels(page);
  if (screenshot) await page.screenshot({ path: screenshot.replace(/\.png$/, '-disk-full.png') });
  const storedTable = () => page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/scores');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/scores/Vostrel.qwe');
      get.onsuccess = () => resolve(get.result ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  }));
  const lowBytes = JSON.stringify(Array.from(Buffer.from(lowTable(), 'latin1')));
  const kept = await storedTable();
  check('a save the storage refuses shows the "Disk full" box', said && count(box, 300, 250, 700, 450, face) > 1000,
    await page.evaluate(() => document.getElementById('status').textContent));
  check("and the stored table and the page's are the old one, whole",
    JSON.stringify(kept) === lowBytes && JSON.stringify(await tableFile(page)) === lowBytes,
    JSON.stringify(await page.evaluate(() => [FS.cwd(), FS.readdir('/scores'), FS.readdir('.')])));
  check('with no temporary file left', !(await page.evaluate(() => FS.readdir('/scores').includes('Vostrel.$$$'))));
  await page.mouse.click(511, 419);  // the box's OK
  await sleep(300);
  const after = await pixels(page);
  if (screenshot) await page.screenshot({ path: screenshot.replace(/\.png$/, '-after.png') });
  check('the entry is still open once the box is closed', entryOpen(after), `${show(after.at(380, 300))} ${show(after.at(500, 434))}`);
  // The one console line the refusal is worth.
  const refusals = complaints.filter((c) => /high scores could not be stored/.test(c)).length;
  check('and one console line says why', refusals === 1, complaints.join(' | '));
  complaints.splice(0, complaints.length, ...complaints.filter((c) => !/high scores could not be stored/.test(c)));

  // Room again: the same entry saves.
  await cutQuota(false);
  await page.keyboard.press('Enter');
  await sleep(1500);
  const stored = await tableFile(page);
  // Twenty lines: the values, then the lines the panel shows; the score is whatever the game
  // made of the wall clock.
  const lines = Buffer.from(stored).toString('latin1').split('\r\n');
  const row = lines.slice(10, 20).findIndex((l) => / Zo\xEB$/.test(l));
  check('the name is saved in Windows-1252', row >= 0 && /^-?\d+ +Zo\xEB$/.test(lines[10 + row]),
    JSON.stringify(lines.slice(10, 20)));
  check('no temporary file is left', !(await page.evaluate(() => FS.readdir('/scores').includes('Vostrel.$$$'))));
  if (screenshot) await page.screenshot({ path: screenshot });

  // After a reload the table is read back from the browser's storage.
  await page.reload();
  await waitForFrame(page);
  const reread = await tableFile(page);
  check('the file survives the reload byte for byte', stored.length > 0 && Buffer.from(reread).equals(Buffer.from(stored)));
  await sleep(300);
  await page.mouse.click(471, 659);
  await sleep(400);
  s = await pixels(page);
  check('HighScore opens the panel', same(s.at(380, 300), [192, 192, 192]), show(s.at(380, 300)));
  // The name's row shows its line in the list's bold face: its ink spans that text's width.
  const notWhite = (p) => !white(p);
  let left = 1e9, right = -1;
  const rowTop = 287 + 13 * Math.max(row, 0);
  for (let y = rowTop; y < rowTop + 13; ++y)
    for (let x = 394; x < 598; ++x)
      if (notWhite(s.at(x, y))) {
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
  const width = await page.evaluate(
    (line) => Module.page.measureText('bold 11px "Liberation Sans"', line)[0],
    lines[10 + Math.max(row, 0)] || '');
  check('the panel lists the name', right >= 0 && Math.abs(right - left + 1 - width) <= 3,
    `ink ${right - left + 1} px, text ${width.toFixed(1)} px`);

  // Quit ends the game and says so.
  await page.mouse.click(629, 659);
  await sleep(400);
  const end = await page.evaluate(() => ({ ...window.vostrel, line: document.getElementById('line').textContent }));
  check('Quit ends the game with a line saying so', end.ended && !end.error && /ended/.test(end.line), end.line);
  check('no warning or error in the console in the whole game', complaints.length === 0, complaints.join(' | '));
} finally {
  await close();
  server.close();
}
if (failures) {
  console.log(`${failures} browser checks failed`);
  process.exit(1);
}
console.log('browser checks passed');
