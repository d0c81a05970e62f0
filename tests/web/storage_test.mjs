// The high-score table in the browser's storage: a reload right after a save starts with the
// table just saved, every time; two tabs whose players save at once keep both names.
//   node storage_test.mjs SITE_DIR reloads|tabs
import { serve, launch, open, waitForFrame, pixels, sleep, same } from './lib.mjs';

const [site, part] = process.argv.slice(2);
if (!site || !['reloads', 'tabs'].includes(part)) {
  console.error('usage: node storage_test.mjs SITE_DIR reloads|tabs');
  process.exit(2);
}

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

// A table whose two lowest values any score beats, so that two players' entries both fit
// whatever they scored (with one such value, a second player who scored no more than the
// ninth entry is rightly left out); `mark` names its first entry.
function table(mark) {
  const values = [3000, 2500, 2100, 1600, 1200, 550, 500, 200, -2147483648, -2147483648];
  const lines = values.map(String).concat([`3000   ${mark}`], values.slice(1, 8).map((v) => `${v}   Pellox`), ['-', '-']);
  return lines.join('\r\n') + '\r\n';
}

// The table file, whichever letter case it was saved under.
const tableFile = (page) => page.evaluate(() => {
  const name = FS.readdir('/scores').find((n) => n.toLowerCase() === 'vostrel.qwe');
  return name ? new TextDecoder('latin1').decode(FS.readFile('/scores/' + name)) : '';
});

const server = await serve(site);
const { browser, close } = await launch();
try {
  // --- a reload right after each save ---
  if (part === 'reloads') {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await open(page, server.url);
    // Saved as the game saves (a temporary renamed over the table), stored, and the page
    // reloaded at once. Says what was wrong, or nothing.
    const saveAndReload = async (mark) => {
      const text = table(mark);
      await page.evaluate(async (text) => {
        FS.writeFile('/scores/Vostrel.$$$.test', text);
        FS.rename('/scores/Vostrel.$$$.test', '/scores/Vostrel.qwe');
        await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
      }, text);
      await page.reload();
      await waitForFrame(page);
      const start = await page.evaluate(() => ({
        order: window.vostrel.marks.scores < window.vostrel.marks.main,
        status: document.getElementById('status').textContent,
        ended: window.vostrel.ended,
        error: window.vostrel.error,
      }));
      const read = await tableFile(page);
      if (read === text && start.order && !start.status && !start.ended) return null;
      return `${mark}: ${JSON.stringify({ ...start, first: read.split('\r\n')[10] })}`;
    };
    const wrong = [];
    const rounds = 50;
    for (let i = 0; i < rounds; ++i) {
      const w = await saveAndReload(`Round${i}`);
      if (w) wrong.push(w);
    }
    check(`${rounds} reloads right after a save each start with the table just saved, read before the game starts`,
      wrong.length === 0, wrong.slice(0, 3).join(' | '));

    // The game's code a second late (from the server, past the worker): the stored folder has
    // long been read when the code arrives, and the table must still be whole.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (new URL(r.url()).pathname.endsWith('/vostrel.wasm')) setTimeout(() => r.continue(), 1000);
      else r.continue();
    });
    const late = await saveAndReload('Late');
    check('a reload whose code comes after the stored folder was read starts with the table just saved', !late, late || '');
    await page.close();
  }

  // --- two tabs, two players saving at once ---
  if (part === 'tabs') {
    const setup = await browser.newPage();
    await open(setup, server.url);
    await setup.evaluate(async (text) => {
      FS.writeFile('/scores/Vostrel.qwe', text);
      await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
    }, table('Pellox'));
    await setup.close();
    const tabs = [];
    for (let i = 0; i < 2; ++i) {
      const tab = await browser.newPage();
      await tab.setViewport({ width: 1024, height: 768 });
      await open(tab, server.url);
      tabs.push(tab);
  }
  // Each game left alone until its ship is lost three times and the name entry opens.
  const entryOpen = (sc) => same(sc.at(380, 300), [192, 192, 192]) && same(sc.at(500, 434), [255, 255, 255]);
  for (const tab of tabs) {
    await tab.bringToFront();
    await tab.mouse.click(391, 659);  // New Game
  }
  // A game nobody steers lasts from under a minute to over two, as the mines happen to fall,
  // and longer on a loaded machine.
  const opened = [0, 0];
  const began = Date.now();
  for (let t = 0; t < 240 && !opened.every(Boolean); ++t) {
    await sleep(1000);
    for (let i = 0; i < 2; ++i)
      if (!opened[i] && entryOpen(await pixels(tabs[i], [380, 300, 121, 135]))) opened[i] = Math.round((Date.now() - began) / 1000);
  }
  check('both tabs open the name entry', opened.every(Boolean), `after ${opened.map((s) => s || 'more than 240').join(' and ')} s`);
  const names = ['Alpha', 'Bravo'];
  for (let i = 0; i < 2; ++i) {
    await tabs[i].bringToFront();
    await tabs[i].keyboard.type(names[i]);
  }
  // Enter in both tabs together: the saves overlap.
  await Promise.all(tabs.map((tab) => tab.keyboard.press('Enter')));
  await sleep(1500);
  const stored = await tabs[1].evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/scores');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/scores/Vostrel.qwe');
      get.onsuccess = () => resolve(get.result ? new TextDecoder('latin1').decode(get.result.contents) : '');
      get.onerror = () => reject(get.error);
    };
  }));
  const lines = stored.split('\r\n').slice(10, 20);
  check('two tabs saving at once keep both names', names.every((n) => lines.some((l) => l.endsWith(' ' + n))),
    JSON.stringify(lines));
  }
} finally {
  await close();
  server.close();
}
if (failures) {
  console.log(`${failures} storage checks failed`);
  process.exit(1);
}
console.log('storage checks passed');
