// Every way the page can fail to start, or fail later, shows on the page: the
// program's own message, or the page's for its files, with the ways out that
// apply. None leaves a black canvas or "Loading…" for ever.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { argsUrl, kMissing, kNoAnswer, open, serve, servedPage, test, webDir } from './harness.mjs';

const run = servedPage({
  '/binary.bin': Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x00, 0xff, 0xfe, 0x0d, 0x0a, 0x1a]),
  '/slow.txt': kNoAnswer,
});

// What the problem box says once it shows, and which ways out it offers.
async function problem(page, timeout = 30000) {
  await page.waitForFunction(() => !document.getElementById('problems').hidden, { timeout, polling: 50 });
  return page.evaluate(() => ({
    text: document.getElementById('problem-text').textContent,
    ways: ['free-data-2', 'default-settings', 'plain-url'].filter((id) => !document.getElementById(id).hidden),
  }));
}

const ownData = (files) => JSON.stringify(Object.fromEntries(Object.entries(files).map(([n, t]) => [n, btoa(t)])));

async function openWith(url, { session = {}, settings } = {}) {
  const page = await run.browser.newPage();
  await page.evaluateOnNewDocument((entries, text) => {
    if (sessionStorage.getItem('quorvane.test') === null) {
      sessionStorage.setItem('quorvane.test', 'set');
      for (const [key, value] of entries) sessionStorage.setItem(key, value);
    }
    if (text === null) localStorage.removeItem('quorvane.conf');
    else localStorage.setItem('quorvane.conf', text);
  }, Object.entries(session), settings ?? null);
  await page.bringToFront();
  await page.goto(url);
  return page;
}

test('a command line the program refuses is shown on the page, with the way back to the plain page', async () => {
  const cases = [
    { args: ['--bogus'], message: /unknown option '--bogus'/ },
    { args: ['--scale', '99'], message: /--scale wants/ },
    { raw: '?args=%ZZ', message: /unexpected argument '%ZZ'/ },
    { args: ['--data-dir', '/nowhere'], message: /--data-dir '\/nowhere'/ },
    // Without its value, --input must not take the page's own options as one.
    { args: ['--input'], message: /--input.*argument/ },
    { args: ['--input', 'missing.txt'], message: /--input missing\.txt: the server answered 404/ },
    { args: ['--input', 'http://127.0.0.2:9/run.txt'], message: /--input http:.*reads recordings only from its own site/ },
    { args: ['--input', 'binary.bin'], message: /binary\.bin:1: / },
  ];
  for (const c of cases) {
    const page = await openWith(c.raw ? run.server.url + c.raw : argsUrl(run.server.url, c.args));
    const shown = await problem(page);
    assert.match(shown.text, c.message, JSON.stringify(c.args || c.raw));
    assert.doesNotMatch(shown.text, /session\.txt/, 'a word the player never typed');
    assert.deepEqual(shown.ways, ['plain-url'], JSON.stringify(c.args || c.raw));
    await page.close();
  }
});

test('bad saved settings and kept files are said so, with their way out, and the game still starts', async () => {
  const cases = [
    { settings: 'scale = huge\n', message: /saved settings, line 1: .*scale/, ways: ['default-settings'] },
    { session: { 'quorvane.replay': '{}' }, message: /recording files kept in this tab could not be read/ },
    { session: { 'quorvane.replay': '{"run.txt": "%%%"}' }, message: /recording files kept in this tab/ },
    { session: { 'quorvane.data': '"abc"' }, message: /own data files kept in this tab could not be read/ },
    { session: { 'quorvane.data': 'not json' }, message: /own data files kept in this tab/ },
  ];
  for (const c of cases) {
    const page = await openWith(run.server.url, c);
    const shown = await problem(page);
    assert.match(shown.text, c.message);
    assert.deepEqual(shown.ways, c.ways || []);
    await page.waitForFunction(() => window.quorvane.tick() > 10, { timeout: 30000 });
    const left = await page.evaluate(() => [sessionStorage.getItem('quorvane.replay'), sessionStorage.getItem('quorvane.data')]);
    assert.deepEqual(left, [null, null], 'a damaged entry stays to blank the next load');
    await page.close();
  }
});

test('own data files that lack one the game needs name it, with the way back to the free set', async () => {
  const page = await openWith(run.server.url, { session: { 'quorvane.data': ownData({ 'QUORVA.INI': '1 0 0 0\n' }) } });
  const shown = await problem(page);
  assert.match(shown.text, /Your own data files lack alku2\.pcx/);
  assert.doesNotMatch(shown.text, /--data-dir/, 'desktop advice in the page');
  assert.deepEqual(shown.ways, ['free-data-2']);
  await page.close();
});

// The lines the runtime prints on its way to a fallback or a failure: they
// belong in the console, never in the player's box.
const kRuntimeLines = /wasm streaming compile failed|falling back to ArrayBuffer|failed to asynchronously prepare|Aborted\(|both async and sync/;

test('the page\'s own files missing, damaged or silent: the page\'s message, never the runtime\'s', async () => {
  const file = (name) => readFileSync(join(webDir, name));
  const half = (name) => file(name).subarray(0, file(name).length >> 1);
  const failed = (name) => new RegExp(`\\(${name.replace('.', '\\.')}\\) could not be loaded`);
  const silent = /have not all arrived after \d+ s/;
  const cases = [
    { path: '/quorvane.js', body: kMissing, message: failed('quorvane.js') },
    { path: '/quorvane.data', body: kMissing, message: failed('quorvane.data') },
    { path: '/quorvane.wasm', body: kMissing, message: failed('quorvane.wasm') },
    { path: '/quorvane.js', body: half('quorvane.js'), message: failed('quorvane.js') },
    { path: '/quorvane.data', body: half('quorvane.data'), message: failed('quorvane.data') },
    { path: '/quorvane.wasm', body: half('quorvane.wasm'), message: failed('quorvane.wasm') },
    { path: '/quorvane.js', body: kNoAnswer, message: silent },
    { path: '/quorvane.data', body: kNoAnswer, message: silent },
    { path: '/quorvane.wasm', body: kNoAnswer, message: silent },
  ];
  // At once, each with a server of its own: the silent ones wait out the page's patience together.
  const shown = await Promise.all(cases.map(async (c) => {
    const server = await serve(webDir, { [c.path]: c.body });
    const page = await run.browser.newPage();
    try {
      // A script that never arrives holds the page's load event: wait for its document only.
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      await problem(page, 60000);
      // A failure is final once the page has given up; a silent file is never given up on.
      if (c.body !== kNoAnswer) {
        await page.waitForFunction(() => window.quorvane.exitCode !== null, { timeout: 30000, polling: 50 });
      }
      // Anything that would still arrive late does so now.
      await new Promise((ok) => setTimeout(ok, 500));
      return await page.evaluate(() => ({ text: document.getElementById('problem-text').textContent,
                                          note: document.getElementById('note').textContent }));
    } finally {
      await page.close();
      await server.close();
    }
  }));
  cases.forEach((c, i) => {
    const what = `${c.path} ${c.body === kMissing ? 'missing' : c.body === kNoAnswer ? 'silent' : 'cut in half'}`;
    assert.match(shown[i].text, c.message, what);
    assert.doesNotMatch(shown[i].text, kRuntimeLines, what);
    assert.notEqual(shown[i].note, 'Loading…', what);
  });
  // An --input whose server never answers is given up after a time limit.
  const page = await openWith(argsUrl(run.server.url, ['--input', 'slow.txt']));
  try {
    const given = await problem(page, 30000);
    assert.match(given.text, /--input slow\.txt: no answer from the server within \d+ s/);
  } finally {
    await page.close();
  }
});
