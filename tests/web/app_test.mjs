// The browser build as a web app, in headless Chromium: the folder opened from disk explains
// itself, the page is installable, plays with the network cut once visited, takes a new build
// when one is served, fits a small window whole, and plays on a touch screen with touch alone.
//   node app_test.mjs SITE_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { serve, launch, open, waitForFrame, pixels, sleep, same, show, count, charges } from './lib.mjs';

const [site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node app_test.mjs SITE_DIR');
  process.exit(2);
}
const source = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures++;
}

const grey = [192, 192, 192];
const livesFilled = (s) => count(s, 520, 132, 750, 156, (p) => !same(p, grey)) > 200;

async function lineOf(page) {
  return page.evaluate(() => {
    const line = document.getElementById('line');
    return { text: line.innerText, shown: getComputedStyle(line).display !== 'none' };
  });
}

// A copy of the folder that the test may change, as a new build would.
const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-site-'));
fs.cpSync(site, copy, { recursive: true });
const server = await serve(copy);

try {
  // The build's own figures for the folder: the faces cut down to what the game draws.
  const size = JSON.parse(fs.readFileSync(path.join(site, '..', 'web-size.json'), 'utf8'));
  check('the build measured the folder, and its four faces take under 100 KB', size.bytes > 0 && size.gzipped > 0 &&
    size.fonts > 0 && size.fonts < 100000, JSON.stringify(size));

  // --- opened from disk ---
  {
    const { browser, close } = await launch();
    try {
      const page = await browser.newPage();
      await page.goto(pathToFileURL(path.join(path.resolve(site), 'index.html')).href);
      await page.waitForFunction(() => window.vostrel && window.vostrel.ended, { timeout: 10000 });
      const line = await lineOf(page);
      check('opened from disk, the page says to serve it over http, and how',
        line.shown && /served over http/.test(line.text) && line.text.includes('python3 -m http.server'),
        JSON.stringify(line.text));
    } finally {
      await close();
    }
  }

  // --- the web app: installable, offline, updated by a new build ---
  {
    const { browser, close } = await launch();
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 1024, height: 768 });
      const servedBefore = server.served();
      await open(page, server.url);
      await page.waitForFunction(() => window.vostrel.offline, { timeout: 20000 });
      // The worker keeps the folder from what the visit fetched: the folder's bytes, once.
      const served = server.served() - servedBefore;
      check('a first visit downloads the folder once', served <= 1.05 * size.bytes,
        `${served.toLocaleString('en')} bytes served for a folder of ${size.bytes.toLocaleString('en')}`);
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      check('Chromium finds the page installable', installabilityErrors.length === 0,
        JSON.stringify(installabilityErrors));
      const manifest = await cdp.send('Page.getAppManifest');
      check('the manifest is read without complaint', manifest.errors.length === 0 && manifest.data.length > 0,
        JSON.stringify(manifest.errors));
      // For the richer install sheet: an id, a category, and pictures of the stated sizes.
      const sheet = await page.evaluate(async (text) => {
        const m = JSON.parse(text);
        const shots = [];
        for (const shot of m.screenshots || []) {
          const img = new Image();
          img.src = shot.src;
          await img.decode();
          shots.push([shot.sizes, `${img.width}x${img.height}`, shot.form_factor, shot.label]);
        }
        return { id: m.id, categories: m.categories, shots };
      }, manifest.data);
      check("the manifest has the app's id, its category and screenshots of their stated sizes",
        sheet.id === './' && sheet.categories?.includes('games') && sheet.shots.length >= 2 &&
        sheet.shots.every(([sizes, real, form, label]) => sizes === real && form && label), JSON.stringify(sheet));
      const icons = await page.evaluate(async () => {
        const sides = [];
        for (const side of [192, 512]) {
          const img = new Image();
          img.src = `icon-${side}.png`;
          await img.decode();
          const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
          c.drawImage(img, 0, 0);
          const corner = c.getImageData(0, 0, 1, 1).data[3];
          const middle = c.getImageData(side / 2, side / 2, 1, 1).data[3];
          sides.push([img.width, img.height, corner, middle]);
        }
        return sides;
      });
      check('the app icons are 192 and 512 pixels, see-through at the edge, solid inside',
        icons.every(([w, h, corner, middle], i) => w === [192, 512][i] && h === w && corner === 0 && middle === 255),
        JSON.stringify(icons));

      await page.setOfflineMode(true);
      await page.reload();
      await waitForFrame(page);
      const state = await page.evaluate(() => window.vostrel);
      check('with the network cut, the page loads from the service worker', !state.ended && state.firstFrameMs !== null,
        state.error || '');
      await sleep(300);
      await page.mouse.click(391, 659);
      await sleep(500);
      check('and a new game starts offline', livesFilled(await pixels(page)));
      await page.setOfflineMode(false);

      // A page left open on this build, its sound not yet started.
      const old = await browser.newPage();
      await old.setViewport({ width: 1024, height: 768 });
      await open(old, server.url);

      // A new build: another page, another worklet and its worker with a new version. The
      // visit after the one that noticed it gets the new folder.
      const index = path.join(copy, 'index.html');
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<head>', '<head><meta name="build" content="new">'));
      // The new build's worklet has a processor of another name: the old page's sound would
      // not start with it.
      const worklet = path.join(copy, 'vostrel-audio.js');
      fs.writeFileSync(worklet, fs.readFileSync(worklet, 'utf8').replace("'vostrel-mix'", "'vostrel-mix-2'"));
      execFileSync('python3', [path.join(source, 'web/site.py'), 'finish', copy, path.join(source, 'web/sw.js.in'),
        path.join(copy, '..', path.basename(copy) + '-size.json')]);
      const builds = () => page.evaluate(async () => (await caches.keys()).filter((k) => !k.endsWith(' pages')));
      const kept = await builds();
      await page.reload();
      await waitForFrame(page);
      const taken = await page
        .waitForFunction(async (kept) => {
          const registration = await navigator.serviceWorker.getRegistration();
          return !registration.installing && !registration.waiting &&
            (await caches.keys()).some((k) => !k.endsWith(' pages') && !kept.includes(k));
        }, { timeout: 45000, polling: 200 }, kept)
        .then(() => true, () => false);
      check('a new build served is taken', taken, JSON.stringify(await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return [r.installing?.state, r.waiting?.state, r.active?.state];
      })));
      // The page whose reload came as the new build was noticed is of either build (the old
      // page's visit may have noticed it first), but of one only: its worklet is its page's.
      const reloaded = await page.evaluate(async () => ({
        newPage: document.querySelector('meta[name=build]') !== null,
        newWorklet: (await (await fetch('vostrel-audio.js')).text()).includes("'vostrel-mix-2'"),
      }));
      check('the page reloaded as the new build came keeps to one build', reloaded.newPage === reloaded.newWorklet,
        JSON.stringify(reloaded));

      // The old page, now under the new worker, still gets its own build's files.
      await old.bringToFront();
      await old.mouse.click(391, 659);  // New Game, and the first gesture: the worklet is fetched
      const sound = await old
        .waitForFunction(() => window.vostrel.audio === 'running' && window.vostrel.audioAhead?.length > 0,
          { polling: 50, timeout: 5000 })
        .then(() => true, () => false);
      const oldState = await old.evaluate(async () => ({
        audio: window.vostrel.audio,
        worklet: await (await fetch('vostrel-audio.js')).text(),
        build: document.querySelector('meta[name=build]') !== null,
      }));
      const playing = livesFilled(await pixels(old));
      check("a page open on the old build fetches its worklet from its own build, and plays",
        sound && !oldState.build && oldState.worklet.includes("'vostrel-mix'") && playing,
        `sound ${oldState.audio}, own worklet ${oldState.worklet.includes("'vostrel-mix'")}, playing ${playing}`);
      check('its build is kept while it is open', (await builds()).includes(kept[0]));
      await old.close();

      await page.reload();
      await waitForFrame(page);
      const replaced = await page
        .waitForFunction(async (kept) => {
          const keys = (await caches.keys()).filter((k) => !k.endsWith(' pages'));
          return keys.length === 1 && !kept.includes(keys[0]);
        }, { timeout: 20000, polling: 200 }, kept)
        .then(() => true, () => false);
      const updated = await page.evaluate(() => document.querySelector('meta[name=build]') !== null);
      check('the next load is the new build, and the old one is gone once no page has it', updated && replaced,
        `${JSON.stringify(kept)} -> ${JSON.stringify(await builds())}, new page ${updated}`);
      // The later sections play this folder with sound.
      fs.writeFileSync(worklet, fs.readFileSync(worklet, 'utf8').replace("'vostrel-mix-2'", "'vostrel-mix'"));
    } finally {
      await close();
    }
  }

  // --- two copies of the game on one site, each kept for offline play ---
  {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-sites-'));
    for (const name of ['a', 'b']) fs.cpSync(site, path.join(parent, name), { recursive: true });
    const both = await serve(parent);
    const { browser, close } = await launch();
    try {
      const pages = {};
      for (const name of ['a', 'b']) {
        const page = await browser.newPage();
        await page.setViewport({ width: 1024, height: 768 });
        await open(page, both.url + name + '/');
        await page.waitForFunction(() => window.vostrel.offline, { timeout: 20000 });
        pages[name] = page;
      }
      for (const name of ['a', 'b']) {
        const page = pages[name];
        await page.setOfflineMode(true);
        await page.reload();
        await waitForFrame(page);
        const state = await page.evaluate(() => window.vostrel);
        await sleep(300);
        await page.mouse.click(391, 659);
        await sleep(500);
        check(`after visits to /a/ and /b/, /${name}/ plays offline`,
          !state.ended && state.firstFrameMs !== null && livesFilled(await pixels(page)), state.error || '');
      }
      const keys = await pages.a.evaluate(() => caches.keys());
      check('each copy has caches named for its own scope', ['a', 'b'].every((n) => keys.some((k) => k.includes(`/${n}/ `))),
        JSON.stringify(keys));
    } finally {
      await close();
      both.close();
      fs.rmSync(parent, { recursive: true, force: true });
    }
  }

  // --- a small window, a touch screen ---
  {
    const { browser, close } = await launch();
    try {
      const small = await browser.newPage();
      await small.setViewport({ width: 640, height: 480 });
      await open(small, server.url);
      await sleep(300);
      const fit = await small.evaluate(() => {
        const c = document.getElementById('screen');
        const r = c.getBoundingClientRect();
        return { w: c.width, h: c.height, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
      check('a 640 x 480 window shows the whole 800 x 600 form, scaled down to fit',
        fit.w === 800 && fit.h === 600 && fit.left === 0 && fit.top === 0 && fit.right === 640 && fit.bottom === 480,
        JSON.stringify(fit));
      const view = await pixels(small);
      const face = count(view, 242, 563, 316, 587, (p) => same(p, grey));
      check('no touch strip where the mouse is the pointer',
        await small.evaluate(() => getComputedStyle(document.getElementById('touch')).display === 'none'));
      check('with the button bar at its foot', face > 1000 && same(view.at(100, 575), [0, 0, 0]), `${face} px of New Game`);
      // New Game at (279, 575) of the form.
      await small.mouse.click(279 * 0.8, 575 * 0.8);
      await sleep(500);
      const started = await pixels(small);
      check('a click on the scaled-down New Game starts a game',
        count(started, 408, 48, 638, 72, (p) => !same(p, grey)) > 200);
      await small.close();

      // Served over plain http from another machine, a page gets no audio worklet: the sound
      // still plays, through the page's script processor.
      const plain = await browser.newPage();
      await plain.evaluateOnNewDocument(() =>
        Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined }));
      await plain.setViewport({ width: 1024, height: 768 });
      await open(plain, server.url);
      await sleep(300);
      await plain.evaluate(() => {
        Module._vostrel_audio(0);  // puts the bare export in place of Emscripten's stub
        const pull = Module._vostrel_audio;
        window.loudest = 0;
        Module._vostrel_audio = (frames) => {
          const at = pull(frames);
          if (at) for (const v of HEAP16.subarray(at >> 1, (at >> 1) + 2 * frames)) window.loudest = Math.max(window.loudest, Math.abs(v));
          return at;
        };
      });
      await plain.mouse.click(391, 659);  // New Game and its tune
      const played = await plain
        .waitForFunction(() => window.loudest > 1000 && window.vostrel.audio === 'running', { polling: 50, timeout: 4000 })
        .then(() => true, () => false);
      check('without an audio worklet the tune still plays', played);
      await plain.close();

      // For a screen reader: the canvas is an image named after the game, and the message a
      // box on it shows is read out from the page's live status.
      const heard = await browser.newPage();
      await heard.setViewport({ width: 800, height: 600 });
      await open(heard, server.url);
      await sleep(300);
      const tree = await heard.accessibility.snapshot({ interestingOnly: false });
      const find = (node, test) => (test(node) ? node : (node.children || []).map((c) => find(c, test)).find(Boolean));
      const main = find(tree, (n) => n.role === 'main');
      const image = main && find(main, (n) => n.role === 'image');
      check('the canvas is an image named after the game, in the main landmark', image && /Vostrel II/.test(image.name),
        JSON.stringify(image));
      check("and the name's text field too", main && find(main, (n) => n.role === 'textbox' && n.name === 'Name'));
      const outside = await heard.evaluate(() =>
        [...document.body.children].filter((e) => !['MAIN', 'SCRIPT', 'NOSCRIPT'].includes(e.tagName)).map((e) => e.id || e.tagName));
      check('nothing of the page lies outside a landmark', outside.length === 0, outside.join(' '));
      await heard.mouse.click(55, 9);  // ?
      await sleep(300);
      await heard.mouse.click(80, 56);  // About
      await sleep(300);
      const status = await heard.evaluate(() => {
        const s = document.getElementById('status');
        return { live: s.getAttribute('aria-live'), text: s.textContent };
      });
      check("the About box's words are in the live status", status.live === 'polite' && /Vostrel V2\.0/.test(status.text),
        JSON.stringify(status));
      await heard.close();

      // A tablet: the game above, the strip below it.
      const page = await browser.newPage();
      const messages = [];
      page.on('console', (m) => ['warn', 'warning', 'error'].includes(m.type()) && messages.push(m.text()));
      page.on('pageerror', (e) => messages.push(e.message));
      await page.setViewport({ width: 1024, height: 840, hasTouch: true, isMobile: true });
      await open(page, server.url);
      await sleep(300);
      const layout = await page.evaluate(() => {
        const strip = document.getElementById('touch').getBoundingClientRect();
        const c = document.getElementById('screen');
        return { strip: strip.height > 0 ? [strip.top, strip.bottom] : null, canvas: [c.width, c.height],
          bottom: c.getBoundingClientRect().bottom };
      });
      check('on a touch screen the strip shows below the game, not over it',
        layout.strip && layout.strip[1] === 840 && layout.bottom <= layout.strip[0] && layout.canvas[0] === 1024 &&
        layout.canvas[1] === 768, JSON.stringify(layout));
      const button = async (name) => page.evaluate((name) => {
        const b = [...document.querySelectorAll('#touch button')].find((e) => e.textContent.includes(name));
        const r = b.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      }, name);
      const tapButton = async (name, holdMs = 60) => {
        const [x, y] = await button(name);
        await page.touchscreen.touchStart(x, y);
        await sleep(holdMs);
        await page.touchscreen.touchEnd();
      };

      await page.touchscreen.tap(391, 659);  // New Game
      await sleep(500);
      let s = await pixels(page);
      check('a tap on New Game starts a game', livesFilled(s));
      const audio = await page.evaluate(() => window.vostrel.audio);
      check('the first tap starts the sound', audio === 'running', String(audio));

      // The ship: the grey of its hull along the water line.
      const shipX = (sc) => {
        let sum = 0, n = 0;
        for (let y = 310; y < 332; ++y)
          for (let x = 112; x < 912; ++x)
            if (same(sc.at(x, y), grey)) {
              sum += x;
              n++;
            }
        return n ? sum / n : null;
      };
      const x0 = shipX(s);
      // It sails 50 pixels a second, so that it is still in sight for the drop.
      await tapButton('Right');
      await sleep(1000);
      const x1 = shipX(await pixels(page));
      await tapButton('Left');
      await sleep(500);
      const x2 = shipX(await pixels(page));
      check('the strip steers the ship right, then left', x0 !== null && x1 > x0 + 5 && x2 < x1 - 5,
        `${x0?.toFixed(0)} -> ${x1?.toFixed(0)} -> ${x2?.toFixed(0)}`);

      await tapButton('Drop');
      let found = [];
      for (let t = 0; t < 40 && found.length === 0; ++t) {
        await sleep(50);
        found = charges(await pixels(page));
      }
      check("the strip's Drop drops a depth charge", found.length > 0);

      // The plane: red in the sky. Tapped where it will be a moment later, until one is hit:
      // the plane is worth 250 points, and the score's digits change.
      const scoreBox = async () => {
        const box = await pixels(page, [112 + 290, 84 + 48, 100, 24]);
        const all = [];
        for (let y = 84 + 48; y < 84 + 72; ++y) for (let x = 402; x < 502; ++x) all.push(show(box.at(x, y)));
        return all.join(' ');
      };
      // The middle of the plane's red, or null.
      const planeAt = async () => {
        const sky = await pixels(page, [112, 164, 800, 130]);
        let sx = 0, sy = 0, n = 0;
        for (let y = 164; y < 294; ++y)
          for (let x = 112; x < 912; ++x)
            if (same(sky.at(x, y), [255, 0, 0])) {
              sx += x;
              sy += y;
              n++;
            }
        return n > 20 ? [sx / n, sy / n] : null;
      };
      let hit = false;
      let shots = 0;
      const deadline = Date.now() + 45000;
      while (!hit && Date.now() < deadline) {
        const seen = await planeAt();
        await sleep(seen ? 50 : 200);
        const now = seen && (await planeAt());
        if (!now) continue;
        const before = await scoreBox();
        // Aim a little ahead, where it will be when the tap lands.
        await page.touchscreen.tap(now[0] + Math.sign(now[0] - seen[0]) * 4, now[1]);
        shots++;
        await sleep(300);
        hit = (await scoreBox()) !== before;
      }
      check('a tap on the plane shoots it down', hit, `${shots} shots`);
      check('no warning or error in the console in a game played by touch', messages.length === 0,
        messages.join(' | '));
    } finally {
      await close();
    }
  }
} finally {
  server.close();
  fs.rmSync(copy, { recursive: true, force: true });
  fs.rmSync(copy + '-size.json', { force: true });
}
if (failures) {
  console.log(`${failures} web app checks failed`);
  process.exit(1);
}
console.log('web app checks passed');
