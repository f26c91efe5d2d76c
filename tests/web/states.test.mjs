// Save states in the page: F5 and the panel's Save state keep the state in the
// browser's storage, Download state hands it over as the desktop's own file,
// which the desktop loads to the same hash; a state made on the desktop loads
// in the page by upload to the same hash; a state that can't be loaded says
// why on the page and the game goes on. Also the time loads of 1, 10 and 60
// minutes of play take in the page, in the log.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

import { argsUrl, intoGame, nativeBin, nativeData, press, runNative, servedPage, sourceDir, test, tick, ticks, waitForTick } from './harness.mjs';

const run = servedPage();
const stateAtBin = resolve(process.env.QUORVANE_STATE_AT || join(dirname(nativeBin), 'tests', 'quorvane_state_at'));


// A state's end: the refresh it replays to and the hash there.
function stateEnd(text) {
  const m = /^state-end (\d+) ([0-9a-f]{16})(?: [0-9a-f]{16})?$/m.exec(text);
  assert.ok(m, `no state-end line in:\n${text.slice(0, 400)}`);
  return { tick: Number(m[1]), hash: m[2] };
}

// The desktop's state of `script`'s run at `at`, by the run's own writer.
function desktopState(script, at) {
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-state-'));
  try {
    writeFileSync(join(dir, 'script.txt'), script);
    const made = spawnSync(stateAtBin, [nativeData, join(dir, 'script.txt'), String(at), join(dir, 'state.txt')],
                           { encoding: 'utf8', timeout: 120000, env: { ...process.env, HOME: join(dir, 'home') } });
    assert.equal(made.status, 0, made.stderr);
    return readFileSync(join(dir, 'state.txt'), 'utf8');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
const demo = () => readFileSync(join(sourceDir, 'data', 'demo.txt'), 'utf8');

// The page's notices (QuorvanePage.notice) with the time each came.
async function watchNotices(page) {
  await page.evaluate(() => {
    window.notices = [];
    const shown = window.QuorvanePage.notice;
    window.QuorvanePage.notice = (line) => {
      window.notices.push({ line, at: performance.now() });
      shown(line);
    };
  });
}
async function waitForNotice(page, pattern, timeout = 60000) {
  await page.waitForFunction((p) => window.notices.some((n) => new RegExp(p).test(n.line)), { timeout, polling: 20 },
                             pattern.source);
  return page.evaluate((p) => window.notices.find((n) => new RegExp(p).test(n.line)), pattern.source);
}
const problemText = (page) => page.$eval('#problem-text', (e) => (e.closest('#problems').hidden ? '' : e.textContent));

// The page with no states kept from the tests before, or with `kept` (the
// storage's JSON) at its first start; `full`: a storage that takes nothing more.
async function openPage(url, { full = false, kept = null } = {}) {
  const page = await run.browser.newPage();
  await page.evaluateOnNewDocument((full, kept) => {
    if (kept !== null && !sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('quorvane.states', kept);
    } else if (kept === null) {
      localStorage.removeItem('quorvane.states');
    }
    if (full) {
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    }
  }, full, kept);
  page.errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
  });
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.bringToFront();
  await page.goto(url);
  return page;
}

// Into a game, steering: a state worth saving.
async function play(page) {
  await intoGame(page);
  await press(page, 'ArrowLeft', 12);
  await ticks(page, 20);
}

test('F5 and Save state keep states in the page; Download state gives the file the desktop loads to its hash; F9 loads it here', async () => {
  const page = await openPage(run.server.url);
  await play(page);
  await watchNotices(page);
  await press(page, 'F5');
  await page.waitForFunction(() => window.quorvane.states.length === 1, { polling: 20 });
  await ticks(page, 30);
  await page.click('#more');
  await page.click('#save-state');
  await page.waitForFunction(() => window.quorvane.states.length === 2, { polling: 20 });
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')));
  assert.deepEqual(kept.map((s) => s.number), [1, 2]);
  assert.ok(stateEnd(kept[1].text).tick > stateEnd(kept[0].text).tick + 25);

  // The download is the newest state, byte for byte.
  await page.evaluate(() => {
    window.blobs = [];
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.blobs.push(blob);
      return make(blob);
    };
  });
  await page.click('#download-state');
  const downloaded = await page.evaluate(() => window.blobs[0].text());
  assert.equal(downloaded, kept[1].text);

  const end = stateEnd(downloaded);
  const native = runNative(['--headless', '--load-state', 'state.txt', '--hash-log', 'h.txt'], { 'state.txt': downloaded });
  try {
    assert.equal(native.code, 3, native.err);  // loaded, played on to the end of its input
    assert.ok(native.read('h.txt').split('\n').includes(`${end.tick} ${end.hash}`), 'the desktop missed the state\'s hash');
  } finally {
    native.remove();
  }

  // F9: the newest, back in the page.
  await press(page, 'F9');
  const loaded = await waitForNotice(page, /^Loaded state 2$/);
  assert.ok(loaded);
  assert.equal(await problemText(page), '');
  await ticks(page, 10);
  assert.equal(await page.evaluate(() => window.quorvane.exitCode), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a state made on the desktop loads in the page by upload and comes out at its hash', async () => {
  const text = desktopState(demo(), 3000);
  const end = stateEnd(text);
  const page = await openPage(argsUrl(run.server.url, ['--hash-log', 'live.hash']));
  await waitForTick(page, 30);
  await watchNotices(page);
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-upload-'));
  try {
    writeFileSync(join(dir, 'desktop.txt'), text);
    const input = await page.$('#state-file');
    await input.uploadFile(join(dir, 'desktop.txt'));
    await waitForNotice(page, /^Loaded desktop\.txt$/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  // The hash log starts again with the loaded timeline.
  const log = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.ok(log.split('\n').includes(`${end.tick} ${end.hash}`), 'the page\'s log lacks the state\'s hash');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('states that can not be loaded say why on the page, and the game goes on', async () => {
  const good = desktopState(demo(), 1500);
  const { tick: endTick, hash } = stateEnd(good);
  const other = hash.replace(/^./, (c) => (c === '0' ? '1' : '0'));
  const cases = [
    { name: 'version.txt', text: good.replace(/^state-version .*$/m, 'state-version 0.0-other'),
      why: /^Can't load version\.txt: saved by version 0\.0-other, this is / },
    { name: 'data.txt', text: good.replace(/^state-data .*$/m, 'state-data 0123456789abcdef'),
      why: /^Can't load data\.txt: saved with another data set/ },
    { name: 'hash.txt', text: good.replace(`state-end ${endTick} ${hash}`, `state-end ${endTick} ${other}`),
      why: new RegExp(`^Can't load hash\\.txt: tick ${endTick} comes out as ${hash}, not ${other}`) },
    { name: 'cut.txt', text: good.slice(0, good.indexOf('state-end')), why: /^Can't load cut\.txt/ },
  ];
  const page = await openPage(run.server.url);
  await play(page);
  await watchNotices(page);
  for (const c of cases) {
    await page.evaluate(() => {
      window.notices = [];
      document.getElementById('problems').hidden = true;
    });
    const before = await tick(page);
    await page.evaluate((t, n) => window.quorvane.loadState(t, n), c.text, c.name);
    const notice = await waitForNotice(page, c.why);
    assert.ok(notice, c.name);
    assert.match(await problemText(page), new RegExp(c.why.source.slice(1)), c.name);
    // Going on: later refreshes, no end.
    await ticks(page, 20);
    assert.ok((await tick(page)) > before, c.name);
    assert.equal(await page.evaluate(() => window.quorvane.exitCode), null, c.name);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A state past a day of play is refused before it replays. A long one (two
// million refreshes of typing, its hash wrong) keeps the page alive while it
// replays, says how far it has got, and Esc gives it up: the game goes on.
test('a state past a day is refused at once; a long load shows its progress and Esc gives it up', async () => {
  const good = desktopState(demo(), 700);
  const head = good.slice(0, good.indexOf('\n', good.indexOf('\nclock ') + 1) + 1);
  const day = 6055456;
  const pastDay = `${head}${'wait 100000000\n'.repeat(Math.floor((day + 1) / 1e8))}wait ${(day + 1) % 1e8}\n` +
                  `state-end ${day + 1} 0123456789abcdef\n`;
  const typed = `type ${'a'.repeat(1000)}\n`.repeat(2000);
  const long = `${head}wait 300\n${typed}state-end ${300 + 2000000} 0123456789abcdef\n`;
  const page = await openPage(run.server.url);
  await play(page);
  await watchNotices(page);

  await page.evaluate((t) => window.quorvane.loadState(t, 'day.txt'), pastDay);
  await waitForNotice(page, /^Can't load day\.txt: it ends at tick 6055457, past a day of play/, 10000);

  const before = await tick(page);
  await page.evaluate((t) => window.quorvane.loadState(t, 'long.txt'), long);
  await waitForNotice(page, /^Loading long\.txt: \d+% \(Esc cancels\)$/, 20000);
  const asked = await page.evaluate(() => performance.now());
  await page.keyboard.press('Escape', { delay: 30 });
  const cancelled = await waitForNotice(page, /^Load of long\.txt cancelled$/, 20000);
  console.log(`# a long load in the page given up ${Math.round(cancelled.at - asked)} ms after Esc`);
  await ticks(page, 20);
  assert.ok((await tick(page)) > before);
  assert.equal(await page.evaluate(() => window.quorvane.exitCode), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('without room in the browser\'s storage a state is kept for the visit, with a note, and F9 loads it', async () => {
  const page = await openPage(run.server.url, { full: true });
  await play(page);
  await watchNotices(page);
  await press(page, 'F5');
  await page.waitForFunction(() => window.quorvane.states.length === 1, { polling: 20 });
  assert.match(await problemText(page), /storage is full or switched off: state 1 is kept only until the page closes/);
  await page.click('#dismiss');
  await press(page, 'F9');
  await waitForNotice(page, /^Loaded state 1$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('with the largest number the page counts exactly already kept, F5 saves nothing and says why', async () => {
  const last = Number.MAX_SAFE_INTEGER;  // 2^53 - 1: the next would not come back from the storage
  const kept = JSON.stringify([{ number: 7, text: 'older' }, { number: last, text: 'newest' }]);
  const page = await openPage(run.server.url, { kept });
  await play(page);
  await press(page, 'F5');
  await page.waitForFunction(
    () => !document.getElementById('problems').hidden || window.quorvane.states.length !== 2, { polling: 20, timeout: 10000 });
  assert.match(await problemText(page), new RegExp(`^Can't save the state: the newest kept is state ${last}, and there is no number after it`));
  assert.deepEqual(await page.evaluate(() => window.quorvane.states.map((s) => s.number)), [7, last]);
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvane.states')), kept);
  assert.equal(await page.evaluate(() => window.quorvane.exitCode), null);
  // What is kept comes back as it was.
  await page.reload();
  await page.waitForFunction(() => window.quorvane && Array.isArray(window.quorvane.states), { polling: 20 });
  assert.deepEqual(await page.evaluate(() => window.quorvane.states.map((s) => s.number)), [7, last]);
  assert.deepEqual(page.errors, []);
  await page.evaluate(() => localStorage.removeItem('quorvane.states'));
  await page.close();
});

test('states of 1, 10 and 60 minutes of play: the time of their loads in the page', async () => {
  // The demo's games from the menu back to it, over and over (as bench/restore_bench.cpp plays them).
  const lines = demo().split('\n');
  const round = lines.slice(8, 5672).join('\n') + '\n';
  for (const minutes of [1, 10, 60]) {
    const script = lines.slice(4, 8).join('\n') + '\n' + round.repeat(Math.ceil(minutes * 60 / 80) + 1) +
                   'wait 100000\n';
    const end = Math.round(70.086 * 60 * minutes);
    const text = desktopState(script, end);
    const page = await openPage(run.server.url);
    await waitForTick(page, 30);
    await watchNotices(page);
    // First into a page that never played it (from power-on), then again once
    // it has played it (from the checkpoints its replay kept, as after F5 and F9).
    const times = [];
    for (const name of ['first.txt', 'again.txt']) {
      const started = await page.evaluate((t, n) => {
        const at = performance.now();
        window.quorvane.loadState(t, n);
        return at;
      }, text, name);
      const loaded = await waitForNotice(page, new RegExp(`^Loaded ${name.replace('.', '\\.')}$`), 120000);
      times.push(Math.round(loaded.at - started));
      assert.ok((await tick(page)) >= end);
    }
    console.log(`# a load of ${end} refreshes (${minutes} min of play) in the page: ${times[0]} ms from power-on, ` +
                `${times[1]} ms in the session that played it`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});
