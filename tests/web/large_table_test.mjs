// A high-score file of 400 MB in the page's IndexedDB, as a hostile or unlucky site's data may
// hold: every start shows the game with the file's error in its error box, never a black page.
//   node large_table_test.mjs SITE_DIR [SCREENSHOT.png]
import { serve, launch, open, waitForFrame, pixels } from './lib.mjs';

const [site, screenshot] = process.argv.slice(2);
if (!site) {
  console.error('usage: node large_table_test.mjs SITE_DIR [SCREENSHOT.png]');
  process.exit(2);
}

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const show = (p) => p.join(',');

const server = await serve(site);
const { browser, close } = await launch();
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.setViewport({ width: 1024, height: 768 });
  await open(page, server.url);

  // One value line of 400 MB, stored where the page keeps the table (made in pieces: the
  // browser has no room for several copies of it).
  await page.evaluate(async () => {
    const size = 400 << 20;
    const chunk = new Uint8Array(16 << 20).fill(0x31);
    const stream = FS.open('/scores/Vostrel.qwe', 'w');
    for (let at = 0; at < size; at += chunk.length) FS.write(stream, chunk, 0, chunk.length);
    FS.close(stream);
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  });

  for (const start of ['the first start', 'a reload']) {
    await page.reload();
    await waitForFrame(page);
    const state = await page.evaluate(() => ({
      ...window.vostrel,
      size: FS.stat('/scores/Vostrel.qwe').size,
      line: document.getElementById('line').textContent,
    }));
    check(`${start} reads the 400 MB file`, state.size === 400 << 20, String(state.size));
    check(`${start} shows a frame`, state.firstFrameMs !== null && !state.ended, state.line || state.error || '');
    const s = await pixels(page);
    // The error box spans the window (its message is far wider); its icon lies left of the
    // game screen, where the page is otherwise black.
    check(`${start} shows the error box's face`, same(s.at(60, 420), [192, 192, 192]), show(s.at(60, 420)));
    check(`${start} shows the error icon`, same(s.at(22, 378), [255, 0, 0]), show(s.at(22, 378)));
    if (screenshot && start === 'a reload') await page.screenshot({ path: screenshot });
  }
} finally {
  await close();
  server.close();
}
if (failures) {
  console.log(`${failures} large table checks failed`);
  process.exit(1);
}
console.log('large table checks passed');
