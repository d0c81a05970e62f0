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
};

// Serves `dir` on a free local port, as any static server would. Resolves to { url, close }.
export function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() }));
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

// The game screen as the canvas holds it: { width, height, at(x, y) -> [r, g, b] }.
export async function pixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  const bytes = Buffer.from(data, 'base64');
  return {
    width,
    height,
    at(x, y) {
      const i = 4 * (y * width + x);
      return [bytes[i], bytes[i + 1], bytes[i + 2]];
    },
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
