// What the browser tests share: the built page served on 127.0.0.1, headless
// Chromium driven through the DevTools protocol, the native program beside it,
// and the page's console watched for errors.
//
// No fault can hang the run. Every test has a time limit (`test` here, not
// node:test's), every server and browser made here is closed after the file's
// tests whether they passed or not, and a file that is still running past its
// own limit, or that something keeps alive after its tests, is stopped with its
// name and a failure.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { after, before, test as nodeTest } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '..', '..');
export const webDir = resolve(process.env.QUORVANE_WEB || join(sourceDir, 'build', 'web', 'site'));
export const nativeBin = resolve(process.env.QUORVANE_BIN || join(sourceDir, 'build', 'release', 'quorvane'));
export const nativeData = resolve(process.env.QUORVANE_DATA || join(sourceDir, 'build', 'release', 'data'));

const kTestSeconds = Number(process.env.QUORVANE_TEST_SECONDS || 300);
const kFileSeconds = Number(process.env.QUORVANE_TEST_FILE_SECONDS || 1200);
const testFile = process.argv[1] ? process.argv[1].replace(/^.*\//, '') : 'a browser test file';

// A test that fails when it takes longer than `seconds`; the next one starts.
export function test(name, fn, { seconds = kTestSeconds } = {}) {
  return nodeTest(name, { timeout: seconds * 1000 }, fn);
}

// What this file opened and has not closed yet, closed once its tests are done.
const opened = new Set();
function track(close) {
  let closing = null;
  // Once: a later call waits for the first.
  const entry = () => {
    opened.delete(entry);
    closing ??= Promise.resolve().then(close);
    return closing;
  };
  opened.add(entry);
  return entry;
}
function stopFile(why) {
  console.error(`# ${testFile}: ${why}; stopping it`);
  process.exit(1);
}
setTimeout(() => stopFile(`still running after ${kFileSeconds} s`), kFileSeconds * 1000).unref();
after(async () => {
  for (const close of [...opened]) {
    await Promise.race([close().catch(() => {}), new Promise((ok) => setTimeout(ok, 10000).unref())]);
  }
  // Whatever is left (a socket, a child, a timer) would keep the file running for ever.
  setTimeout(() => stopFile('something it opened is still open after its tests'), 30000).unref();
});

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.mp4': 'video/mp4', '.webm': 'video/webm',
};

// In `extra`: a path the server answers with 404, and one it never answers.
export const kMissing = null;
export const kNoAnswer = Symbol('no answer');

// A static server of `root` (and of `extra`: url path -> bytes) on a free
// loopback port. It counts the bytes it sends. `cache`: let the browser keep
// the files (and its compiled code) as a static host would.
export async function serve(root, extra = {}, { cache = false } = {}) {
  const stats = { bytes: 0, files: {} };
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    if (extra[path] === kNoAnswer) return;
    if (extra[path] === kMissing) {
      response.writeHead(404).end();
      return;
    }
    let body = extra[path];
    if (body === undefined) {
      const file = normalize(join(root, path));
      if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
      }
      body = readFileSync(file);
    }
    stats.bytes += body.length;
    stats.files[path] = body.length;
    response.writeHead(200, { 'Content-Type': kTypes[extname(path)] || 'application/octet-stream',
                              'Cache-Control': cache ? 'max-age=3600' : 'no-store' });
    response.end(body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url, stats,
    close: track(() => new Promise((ok) => {
      server.close(ok);
      server.closeAllConnections();
    })),
  };
}

// The page's server (with `extra` files beside it) and a browser for the tests
// of one file: started before them (then `started(run)`), closed after. Its
// fields `server` and `browser` are there once the tests run.
export function servedPage(extra = {}, started = async () => {}) {
  const run = {};
  before(async () => {
    run.server = await serve(webDir, extra);
    run.browser = await launch();
    await started(run);
  });
  after(async () => {
    await run.browser?.close();
    await run.server?.close();
  });
  return run;
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  return '/usr/bin/chromium';
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'quorvane-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-default-browser-check', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // More flags for one run, separated by ';': QUORVANE_CHROMIUM_FLAGS='--js-flags=--no-liftoff'
  args.push(...(process.env.QUORVANE_CHROMIUM_FLAGS || '').split(';').filter(Boolean));
  // Crash reports and downloads stay in the profile too, whatever HOME is: a
  // test that wants its downloads sets a folder of its own.
  args.push(`--crash-dumps-dir=${join(profile, 'crashes')}`);
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           defaultViewport: { width: 1024, height: 768 } });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: join(profile, 'downloads') });
  const close = browser.close.bind(browser);
  browser.close = track(async () => {
    // A browser that no longer answers is killed instead of waited for.
    await Promise.race([close(), new Promise((ok) => setTimeout(ok, 10000).unref())]);
    browser.process()?.kill('SIGKILL');
    rmSync(profile, { recursive: true, force: true });
  });
  return browser;
}

// A page with its console and its uncaught errors collected; `settings`: the
// text the page finds saved in its localStorage.
export async function open(browser, url, { viewport, settings, init } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (settings) await page.evaluateOnNewDocument((text) => localStorage.setItem('quorvane.conf', text), settings);
  if (init) await page.evaluateOnNewDocument(init);  // runs before the page's own scripts
  page.errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
  });
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('requestfailed', (r) => page.errors.push(`request failed: ${r.url()}`));
  // A live page without the focus holds the machine: this tab is the one in front.
  await page.bringToFront();
  await page.goto(url);
  return page;
}

export const argsUrl = (base, args) => `${base}?args=${args.map(encodeURIComponent).join('+')}`;

export async function waitForExit(page, timeout = 120000) {
  await page.waitForFunction(() => window.quorvane && window.quorvane.exitCode !== null, { timeout, polling: 50 });
  return page.evaluate(() => window.quorvane.exitCode);
}

export async function waitForTick(page, tick, timeout = 30000) {
  await page.waitForFunction((t) => window.quorvane && window.quorvane.tick() >= t, { timeout, polling: 10 }, tick);
}

// The page's refresh now; `n` refreshes from now; a key held for `holdTicks`
// refreshes, then one refresh after its release.
export const tick = (page) => page.evaluate(() => window.quorvane.tick());
export async function ticks(page, n) {
  await waitForTick(page, (await tick(page)) + n);
}
export async function press(page, key, holdTicks = 2) {
  await page.keyboard.down(key);
  await ticks(page, holdTicks);
  await page.keyboard.up(key);
  await ticks(page, 1);
}

// Past the title (Space at its key wait) and on until the main menu has faded
// in, as the X tests' to_menu; then into a game: level 1's intro, and play.
export async function toMenu(page) {
  await waitForTick(page, 30);
  await press(page, 'Space');
  await ticks(page, 170);
}
export async function intoGame(page) {
  await toMenu(page);
  await press(page, 'Enter');  // Aloita uusi peli: level 1's intro
  await ticks(page, 40);
  await press(page, 'Enter');  // play
}

// The native program in a temporary directory with `files` (name -> text) in it.
export function runNative(args, files = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-native-'));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, name)), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
  const home = join(dir, 'home');
  const run = spawnSync(nativeBin, ['--data-dir', nativeData, ...args], {
    cwd: dir, encoding: 'utf8', timeout: 120000,
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_DATA_HOME: join(home, '.local') },
  });
  return {
    code: run.status, out: run.stdout, err: run.stderr,
    path: (name) => join(dir, name),
    read: (name, encoding = 'utf8') => readFileSync(join(dir, name), encoding === 'binary' ? null : encoding),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

// An indexed PNG's pixels and palette.
export function decodeIndexedPng(bytes) {
  let offset = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const data = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') palette = data;
    else if (type === 'IDAT') idat.push(data);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    if (raw[y * (width + 1)] !== 0) throw new Error('a filtered row');
    pixels.set(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)), y * width);
  }
  return { width, height, pixels, palette };
}

// How many of the 320 x 200 pixels of an indexed PNG the page's canvas shows in
// another colour, sampled at the middle of each pixel's place in the picture
// (4:3 or square pixels, centred). The canvas shows the DAC's 6-bit components
// as v << 2 | v >> 4; the PNG's palette has them as v * 255 / 63.
export async function canvasMismatches(page, png, aspect = '4:3') {
  const { pixels, palette } = decodeIndexedPng(png);
  const colours = [];
  for (let i = 0; i < 256; ++i) {
    colours.push([0, 1, 2].map((c) => {
      const v = Math.round((palette[i * 3 + c] * 63) / 255);
      return (v << 2) | (v >> 4);
    }));
  }
  return page.evaluate((indices, colours, aspect) => {
    const canvas = document.getElementById('screen');
    const W = canvas.width, H = canvas.height;
    const data = canvas.getContext('2d').getImageData(0, 0, W, H).data;
    const [num, den] = aspect === '4:3' ? [4, 3] : [320, 200];
    let w, h;
    if (W * den <= H * num) {
      w = W;
      h = Math.round((W * den) / num);
    } else {
      h = H;
      w = Math.round((H * num) / den);
    }
    const x0 = Math.floor((W - w) / 2), y0 = Math.floor((H - h) / 2);
    let count = 0, first = null;
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const px = x0 + Math.floor(((x + 0.5) * w) / 320), py = y0 + Math.floor(((y + 0.5) * h) / 200);
        const o = (py * W + px) * 4, want = colours[indices[y * 320 + x]];
        if (data[o] !== want[0] || data[o + 1] !== want[1] || data[o + 2] !== want[2]) {
          if (!first) first = { x, y, got: [data[o], data[o + 1], data[o + 2]], want };
          ++count;
        }
      }
    }
    return { count, first, picture: { x: x0, y: y0, w, h } };
  }, Array.from(pixels), colours, aspect);
}
