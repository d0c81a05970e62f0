// What the browser test and the browser benchmark share: a static server for the page folder,
// headless Chromium through puppeteer-core, and the game screen's pixels.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on a free local port, as any static server would: a folder's index.html, the
// files' dates and tags, and 304 to a request that has the file's version already. Resolves to
// { url, close, served() }, where served() is the bytes of the bodies sent so far.
export function serve(dir) {
  const root = path.resolve(dir);
  let served = 0;
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    const stat = fs.statSync(file);
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString();
    // The tag tells apart a file rewritten within the same second, as a test's new build is.
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs * 1000).toString(16)}"`;
    const since = req.headers['if-modified-since'];
    const match = req.headers['if-none-match'];
    if (match ? match === tag : since && Date.parse(since) >= Date.parse(modified)) {
      res.writeHead(304, { 'Last-Modified': modified, ETag: tag }).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Last-Modified': modified,
      ETag: tag,
    });
    served += stat.size;
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(), served: () => served }));
  });
}

// A headless Chromium with a fresh profile of its own (so IndexedDB starts empty and lives
// as long as the browser).
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-web-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    // The sandbox will not start as root; the network flags keep Chromium from calling out.
    args: [
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--disable-gpu', '--mute-audio', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
    ],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A headless Firefox (Debian's firefox-esr, through WebDriver BiDi) with a fresh profile of
// its own, as launch() gives Chromium. Sound may start without a gesture, as the tests'
// Chromium lets it; downloads go to `downloads` without asking.
export async function launchFirefox(downloads = os.tmpdir()) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      'media.autoplay.default': 0,
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': 'text/plain',
    },
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Opens the page and waits for the game's first frame (or the line that replaces it).
export async function open(page, url) {
  await page.goto(url);
  await waitForFrame(page);
}

export async function waitForFrame(page) {
  await page.waitForFunction(
    () => window.vostrel && (window.vostrel.firstFrameMs !== null || window.vostrel.ended),
    { timeout: 30000 });
}

// The game screen as the canvas holds it, or a rectangle of it: { width, height, at(x, y) ->
// [r, g, b] } in the screen's pixels. Read from a copy, so that the game's own canvas is never
// read back (Chromium would say so in the console).
export async function pixels(page, rect = null) {
  const { x0, y0, width, height, data } = await page.evaluate((rect) => {
    const c = document.getElementById('screen');
    const [x, y, w, h] = rect || [0, 0, c.width, c.height];
    const copy = new OffscreenCanvas(w, h).getContext('2d', { willReadFrequently: true });
    copy.drawImage(c, x, y, w, h, 0, 0, w, h);
    const d = copy.getImageData(0, 0, w, h).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { x0: x, y0: y, width: w, height: h, data: btoa(s) };
  }, rect);
  const bytes = Buffer.from(data, 'base64');
  return {
    width,
    height,
    at(x, y) {
      const i = 4 * ((y - y0) * width + (x - x0));
      return [bytes[i], bytes[i + 1], bytes[i + 2]];
    },
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
export const show = (p) => p.join(',');

// Pixels in a box whose colour passes test.
export function count(screen, x0, y0, x1, y1, test) {
  let n = 0;
  for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (test(screen.at(x, y))) n++;
  return n;
}

// Every depth charge in the water, as the x,y of its cyan highlight: blue above and beside
// it, the charge's dark band below.
export function charges(screen) {
  const found = [];
  const blue = [0, 0, 255];
  for (let y = 240; y < 640; ++y)
    for (let x = 112; x < 912; ++x)
      if (same(screen.at(x, y), [0, 255, 255]) && same(screen.at(x - 1, y), blue) &&
          same(screen.at(x + 1, y), blue) && same(screen.at(x, y - 1), blue) &&
          same(screen.at(x, y + 1), [0, 0, 128]))
        found.push([x, y]);
  return found;
}

