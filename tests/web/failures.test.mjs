// Every way the page can fail to start, or fail later, shows on the page: the
// program's own message, or the page's for its files, with the ways out that
// apply. None leaves a black canvas or "Loading…" for ever.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { argsUrl, kMissing, kNoAnswer, open, serve, servedPage, webDir } from './harness.mjs';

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

test('the page\'s own files missing, damaged or silent: a message, not a black or loading page', async () => {
  const wasm = readFileSync(join(webDir, 'quorvane.wasm'));
  const cases = [
    { extra: { '/quorvane.js': kMissing }, message: /quorvane\.js\) could not be loaded/ },
    { extra: { '/quorvane.data': kMissing }, message: /quorvane\.data\) could not be loaded/ },
    { extra: { '/quorvane.wasm': kMissing }, message: /quorvane\.wasm\) could not be loaded/ },
    { extra: { '/quorvane.wasm': wasm.subarray(0, wasm.length >> 1) }, message: /quorvane\.wasm\) could not be loaded/ },
  ];
  for (const c of cases) {
    const server = await serve(webDir, c.extra);
    const page = await run.browser.newPage();
    await page.goto(server.url);
    const shown = await problem(page);
    assert.match(shown.text, c.message, Object.keys(c.extra)[0]);
    assert.notEqual(await page.evaluate(() => document.getElementById('note').textContent), 'Loading…');
    await page.close();
    await server.close();
  }
  // An --input whose server never answers is given up after a time limit.
  const page = await openWith(argsUrl(run.server.url, ['--input', 'slow.txt']));
  const shown = await problem(page, 30000);
  assert.match(shown.text, /--input slow\.txt: no answer from the server within \d+ s/);
  await page.close();
});
