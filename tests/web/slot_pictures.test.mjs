// The pictures of the page's states: a save (F5, the menu's Save state, the
// bar's button) keeps the state's thumbnail with it in the browser's storage,
// and the menu's list shows each one with what the state holds, as the
// window's list does; a state deleted from the list takes its picture with it.
// A state kept without a picture (an older page's), or with one that is
// damaged or too large, lists without one and still loads.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

import { argsUrl, intoGame, nativeBin, nativeData, press, servedPage, sourceDir, test, ticks, waitForTick } from
  './harness.mjs';

const run = servedPage();
const stateAtBin = resolve(process.env.QUORVANE_STATE_AT || join(dirname(nativeBin), 'tests', 'quorvane_state_at'));

// The desktop's state of the demo's run at `at`.
function desktopState(at) {
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-state-'));
  try {
    writeFileSync(join(dir, 'script.txt'), readFileSync(join(sourceDir, 'data', 'demo.txt'), 'utf8'));
    const made = spawnSync(stateAtBin, [nativeData, join(dir, 'script.txt'), String(at), join(dir, 'state.txt')],
                           { encoding: 'utf8', timeout: 120000, env: { ...process.env, HOME: join(dir, 'home') } });
    assert.equal(made.status, 0, made.stderr);
    return readFileSync(join(dir, 'state.txt'), 'utf8');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A page whose storage holds `kept` (the states' JSON, or none) at its first
// start, in English; its notices and the menu's words collected.
async function openPage(url, kept = null) {
  const page = await run.browser.newPage();
  await page.evaluateOnNewDocument((kept) => {
    if (kept === null) localStorage.removeItem('quorvane.states');
    else localStorage.setItem('quorvane.states', kept);
    localStorage.setItem('quorvane.conf', 'language = en\n');
    window.notices = [];
    window.menuWords = [];
    const watch = setInterval(() => {
      if (!window.QuorvanePage) return;
      clearInterval(watch);
      const { notice, menuShown } = window.QuorvanePage;
      window.QuorvanePage.notice = (line) => {
        window.notices.push(line);
        notice(line);
      };
      window.QuorvanePage.menuShown = (open, words) => {
        window.menuWords.push(open ? words : '');
        menuShown(open, words);
      };
    }, 1);
  }, kept);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
  });
  await page.bringToFront();
  await page.goto(url);
  return page;
}
const words = (page) => page.evaluate(() => window.menuWords[window.menuWords.length - 1]);
async function key(page, name) {
  await page.keyboard.down(name);
  await new Promise((ok) => setTimeout(ok, 30));
  await page.keyboard.up(name);
  await new Promise((ok) => setTimeout(ok, 30));
}
async function waitForNotice(page, pattern) {
  await page.waitForFunction((p) => window.notices.some((n) => new RegExp(p).test(n)), { timeout: 60000, polling: 20 },
                             pattern.source);
}
async function openList(page) {
  await key(page, 'F1');
  await key(page, 'ArrowDown');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');
}

// How much of the chosen row's picture place is drawn, 0..1, read from the
// canvas: the row's bar (its grey) is found at the right, where no picture
// is, and the place is the bar's left part, where the thumbnail covers the
// grey; a row without a picture leaves it all grey.
const pictureDrawn = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const grey = (x, y) => {
    const o = (y * c.width + x) * 4;
    return data[o] === 0x50 && data[o + 1] === 0x50 && data[o + 2] === 0x50;
  };
  const probe = Math.floor(c.width * 0.9);
  let top = -1, bottom = -1;
  for (let y = 0; y < c.height; ++y) {
    if (!grey(probe, y)) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return -1;
  let left = probe;
  while (left > 0 && grey(left - 1, bottom)) --left;
  // Two lines of ten font pixels a row: the bar is 20 of them high, the
  // picture 4 in from its left, 28 wide and 18 high from its top.
  const scale = (bottom - top + 1) / 20;
  let drawn = 0, all = 0;
  for (let y = top + 2 * scale; y < top + 16 * scale; ++y) {
    for (let x = left + 6 * scale; x < left + 30 * scale; ++x, ++all) drawn += grey(x, y) ? 0 : 1;
  }
  return drawn / all;
});

test('each way to save keeps the state\'s picture; the list shows it and what the state holds; Delete takes it too', async () => {
  const page = await openPage(argsUrl(run.server.url, ['--language', 'en']));
  await intoGame(page);
  await press(page, 'ArrowLeft', 12);
  await ticks(page, 20);
  await key(page, 'F5');
  await page.waitForFunction(() => window.quorvane.states.length === 1, { polling: 20, timeout: 10000 });
  await ticks(page, 60);
  // The menu's Save state, then the bar's button.
  await key(page, 'F1');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');
  await page.waitForFunction(() => window.quorvane.states.length === 2, { polling: 20, timeout: 10000 });
  await ticks(page, 60);
  await page.click('#more');
  await page.click('#save-state');
  await page.waitForFunction(() => window.quorvane.states.length === 3, { polling: 20, timeout: 10000 });
  await page.click('#more');

  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')));
  assert.deepEqual(stored.map((s) => s.number), [1, 2, 3]);
  for (const s of stored) {
    const png = Buffer.from(s.picture, 'base64');
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], `state ${s.number}`);
    assert.match(png.toString('latin1'), /tEXtQuorvane\0screen=play level=1 score=\d+ language=en/);
  }
  assert.notEqual(stored[0].picture, stored[2].picture, 'the worm moved on between the saves');

  // The list, newest first: each row its picture and what it holds.
  await openList(page);
  for (const number of [3, 2, 1]) {
    assert.match(await words(page),
                 new RegExp(`^Load state: State ${number}  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d, Level 1, score \\d+, English$`));
    const drawn = await pictureDrawn(page);
    assert.ok(drawn > 0.9, `state ${number}: ${drawn} of its picture's place drawn`);
    await key(page, 'ArrowDown');
  }

  // State 2 deleted: the storage forgets it and its picture, the others keep theirs.
  await key(page, 'ArrowUp');
  await key(page, 'ArrowUp');
  await key(page, 'Enter');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');
  await key(page, 'Enter');
  await waitForNotice(page, /^Deleted state 2$/);
  const left = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')));
  assert.deepEqual(left.map((s) => [s.number, s.picture]), [[1, stored[0].picture], [3, stored[2].picture]]);
  assert.deepEqual(await page.evaluate(() => FS.readdir('/home/web_user/.local/share/quorvane/states').sort()),
                   ['.', '..', 'state-0001.png', 'state-0001.txt', 'state-0003.png', 'state-0003.txt']);
  assert.match(await words(page), /^Load state: State 1 /);
  assert.ok(await pictureDrawn(page) > 0.9);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a state kept without its picture, or with a damaged or oversized one, lists without it and loads', async () => {
  const text = desktopState(1500);
  const cutShort = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).toString('base64');
  const cases = [
    { why: 'kept by an older page', picture: undefined },
    { why: 'not base64', picture: '%%% not a picture %%%' },
    { why: 'a PNG cut short', picture: cutShort },
    { why: 'past the size a picture may have', picture: 'A'.repeat(200000) },
  ];
  const kept = cases.map((c, i) => ({ number: i + 1, text, saved: Date.UTC(2026, 5, 1 + i), picture: c.picture }));
  const page = await openPage(argsUrl(run.server.url, ['--hash-log', 'live.hash']), JSON.stringify(kept));
  await waitForTick(page, 30);
  await openList(page);
  for (let number = cases.length; number >= 1; --number) {
    const why = cases[number - 1].why;
    assert.match(await words(page), new RegExp(`^Load state: State ${number}  .*, \\(no picture kept\\)$`), why);
    assert.equal(await pictureDrawn(page), 0, why);
    if (number > 1) await key(page, 'ArrowDown');
  }
  // The oldest, kept as an older page kept it, loads to its hash.
  await key(page, 'Enter');
  await key(page, 'Enter');
  await waitForNotice(page, /^State 1 loaded$/);
  const end = Number(/^state-end (\d+)/m.exec(text)[1]), hash = /^state-end \d+ ([0-9a-f]{16})/m.exec(text)[1];
  await waitForTick(page, end + 10);
  const log = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.ok(log.split('\n').includes(`${end} ${hash}`), 'the page\'s log lacks the state\'s hash');

  // A save afterwards keeps the older page's entry as it was, with no picture
  // put to it, and what a page without pictures needs of every entry.
  await key(page, 'F5');
  await page.waitForFunction(() => window.quorvane.states.length === 5, { polling: 20, timeout: 10000 });
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')));
  assert.deepEqual(stored[0], { number: 1, text, saved: kept[0].saved });
  for (const s of stored) assert.ok(Number.isSafeInteger(s.number) && typeof s.text === 'string');
  assert.equal(typeof stored[4].picture, 'string');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a storage too full for a picture keeps the state without it, and the list shows the picture for this visit', async () => {
  const page = await openPage(argsUrl(run.server.url, ['--language', 'en']));
  await intoGame(page);
  // The storage filled but for 20 000 characters: a state's text fits, its
  // picture (some 64 000 in base64) does not.
  await page.evaluate(() => {
    localStorage.setItem('room', 'x'.repeat(20000));
    for (let size = 1 << 20, n = 0; size >= 1;) {
      try {
        localStorage.setItem(`filler-${n++}`, 'x'.repeat(size));
      } catch (e) {
        size >>= 1;
      }
    }
    localStorage.removeItem('room');
  });
  await key(page, 'F5');
  await page.waitForFunction(() => document.getElementById('note').textContent === 'State 1 saved',
                             { polling: 10, timeout: 10000 });
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')));
  assert.deepEqual(stored.map((s) => [s.number, 'picture' in s]), [[1, false]]);
  await openList(page);
  assert.match(await words(page), /^Load state: State 1  .*, Level 1, score \d+, English$/);
  assert.ok(await pictureDrawn(page) > 0.9);
  await page.evaluate(() => {
    for (const k of Object.keys(localStorage)) if (k.startsWith('filler-')) localStorage.removeItem(k);
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});
