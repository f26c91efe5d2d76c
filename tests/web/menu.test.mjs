// The menu in the page: F1, the page's Menu button and a pad's Guide open it;
// keys, a pad, and a click or tap on a row drive it. It saves into the page's
// storage and lists every state kept there, newest first, dated, a refused one
// with its reason; an older one loads from the list and one can be deleted.
// None of it reaches the program: the session's recording replays on the
// desktop to the page's hash log. A pad that connects is told in the menus'
// language.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

import { argsUrl, intoGame, nativeBin, nativeData, press, runNative, servedPage, sourceDir, test, tick, ticks, waitForTick } from './harness.mjs';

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
const stateEnd = (text) => {
  const m = /^state-end (\d+) ([0-9a-f]{16})/m.exec(text);
  return { tick: Number(m[1]), hash: m[2] };
};

// A page whose storage holds `kept` (the states' JSON) at its first start and
// `settings`; its notices and the menu's words collected; pads stubbed.
async function openPage(url, { kept = null, settings = '', viewport = null } = {}) {
  const page = await run.browser.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument((kept, settings) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      if (kept === null) localStorage.removeItem('quorvane.states');
      else localStorage.setItem('quorvane.states', kept);
      localStorage.setItem('quorvane.conf', settings);
    }
    const pads = [null, null, null, null];
    navigator.getGamepads = () => pads;
    window.setPad = (index, pressed) => {
      const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), value: 0 }));
      pads[index] = { index, connected: true, mapping: 'standard', buttons, axes: [0, 0] };
    };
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
  }, kept, settings);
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
const menuOpen = (page) => page.evaluate(() => window.quorvane.menuOpen);
async function waitForNotice(page, pattern) {
  await page.waitForFunction((p) => window.notices.some((n) => new RegExp(p).test(n)), { timeout: 60000, polling: 20 },
                             pattern.source);
}
// A key as the menu takes it: down, a moment, up (no refresh passes meanwhile).
async function key(page, name) {
  await page.keyboard.down(name);
  await new Promise((ok) => setTimeout(ok, 30));
  await page.keyboard.up(name);
  await new Promise((ok) => setTimeout(ok, 30));
}
// A click on the menu's row `row`, found in the picture as a player finds it:
// from the chosen row's bar (its grey, looked for at the right, where no
// slot's picture covers it), a bar's height a row.
async function clickRow(page, row, selected, { tap = false } = {}) {
  const box = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const r = c.getBoundingClientRect();
    const x = Math.floor(c.width / 2);
    let top = -1, bottom = -1;
    for (let y = 0; y < c.height; ++y) {
      const o = (y * c.width + Math.floor(c.width * 0.9)) * 4;
      if (data[o] === 0x50 && data[o + 1] === 0x50 && data[o + 2] === 0x50) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    return { top, bottom, x, scale: r.width / c.width, left: r.left, y0: r.top };
  });
  assert.ok(box.top >= 0, 'no chosen row in the picture');
  const line = box.bottom - box.top + 1;
  const y = box.top + (row - selected) * line + line / 2;
  const [px, py] = [box.left + box.x * box.scale, box.y0 + y * box.scale];
  if (tap) await page.touchscreen.tap(px, py);
  else await page.mouse.click(px, py);
  await new Promise((ok) => setTimeout(ok, 60));
}

test('F1 and the Menu button open the menu; it saves, and an older state loads from its list by a click and a tap; the recording replays to the hash log', async () => {
  const page = await openPage(argsUrl(run.server.url, ['--hash-log', 'live.hash', '--language', 'en']),
                              { viewport: { width: 1024, height: 768, hasTouch: true } });
  await intoGame(page);
  await press(page, 'ArrowLeft', 12);
  await ticks(page, 20);

  // F1, then Down and Enter: Save state, and the game goes on.
  await key(page, 'F1');
  assert.equal(await menuOpen(page), true);
  assert.equal(await words(page), 'Quorvane: Resume. Arrows, Enter; Esc goes back');
  const held = await tick(page);
  await new Promise((ok) => setTimeout(ok, 300));
  assert.equal(await tick(page), held, 'the game went on under the menu');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');
  await page.waitForFunction(() => window.quorvane.states.length === 1, { polling: 20, timeout: 10000 });
  assert.equal(await menuOpen(page), false);
  await waitForTick(page, held + 5);

  // Play on, and save again, by the page's button and a click on the row.
  await press(page, 'ArrowRight', 10);
  await ticks(page, 30);
  await page.click('#menu');
  await page.waitForFunction(() => window.quorvane.menuOpen, { timeout: 5000 });
  await clickRow(page, 1, 0);
  await page.waitForFunction(() => window.quorvane.states.length === 2, { polling: 20, timeout: 10000 });
  const [first, second] = await page.evaluate(() => window.quorvane.states.map((s) => s.text));
  assert.ok(stateEnd(second).tick > stateEnd(first).tick + 30);
  await press(page, 'ArrowLeft', 8);
  await ticks(page, 30);

  // The list, newest first: the older one loads by two clicks (its row, then Load).
  await key(page, 'F1');
  await key(page, 'ArrowDown');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');
  assert.match(await words(page), /^Load state: State 2 {2}\d{4}-\d\d-\d\d \d\d:\d\d, Level 1, score \d+, English$/);
  await clickRow(page, 1, 0);
  assert.match(await words(page), /^State 1 {2}\d{4}-\d\d-\d\d \d\d:\d\d: Load$/);
  await clickRow(page, 0, 0, { tap: true });
  await waitForNotice(page, /^State 1 loaded$/);
  assert.equal(await menuOpen(page), false);
  await ticks(page, 40);

  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  assert.doesNotMatch(recording, /F1/, 'the menu\'s key reached the program');
  const native = runNative(['--headless', '--input', 'rec.txt', '--hash-log', 'native.hash'], { 'rec.txt': recording });
  const want = native.read('native.hash').split('\n').filter(Boolean);
  native.remove();
  const got = (await page.evaluate(() => window.quorvane.readFile('live.hash'))).split('\n').filter(Boolean)
                  .slice(0, want.length);
  assert.ok(got.includes(`${stateEnd(first).tick} ${stateEnd(first).hash}`), 'the log lacks the loaded state');
  assert.ok(got.length > stateEnd(first).tick + 30, `only ${got.length} refreshes in both logs`);
  const line = got.findIndex((l, i) => l !== want[i]);
  assert.equal(line, -1, `refresh line ${line + 1}: the page showed '${got[line]}', the desktop '${want[line]}'`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the list holds every kept state, newest first and dated, a refused one with its reason; it is deleted, an old one loads', async () => {
  const old = desktopState(1500), newest = desktopState(3000);
  const refused = newest.replace(/^state-version .*$/m, 'state-version 0.0-other');
  const when = [Date.UTC(2026, 5, 1, 10, 20), Date.UTC(2026, 5, 2, 11, 30), Date.UTC(2026, 5, 3, 12, 40)];
  const kept = [
    { number: 3, text: old, saved: when[0] },
    { number: 8, text: refused, saved: when[1] },
    { number: 12, text: newest, saved: when[2] },
    { number: 1, text: old },  // kept before states had a date
  ];
  const page = await openPage(argsUrl(run.server.url, ['--hash-log', 'live.hash']),
                              { kept: JSON.stringify(kept), settings: 'language = en\n' });
  await waitForTick(page, 30);
  const dates = await page.evaluate((when) => when.map((ms) => {
    const d = new Date(ms), two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
  }), when);
  await key(page, 'F1');
  await key(page, 'ArrowDown');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');
  const rows = [];
  for (let i = 0; i < 5; ++i) {
    rows.push(await words(page));
    await key(page, 'ArrowDown');
  }
  assert.deepEqual(rows, [
    `Load state: State 12  ${dates[2]}, (no picture kept)`,
    `Load state: State 8  ${dates[1]}, (refused) (no picture kept). Can't load: saved by version 0.0-other, this is ${rows[1].replace(/^.* this is /, '')}`,
    `Load state: State 3  ${dates[0]}, (no picture kept)`,
    'Load state: State 1, (no picture kept)',
    'Load state: Back',
  ]);
  assert.match(rows[1], /this is \d/);

  // The refused one opens on Delete, which a second Enter carries out.
  await key(page, 'ArrowDown');  // State 8
  await key(page, 'Enter');
  assert.match(await words(page), /^State 8 .*: Delete\./);
  await key(page, 'Enter');
  assert.match(await words(page), /: Delete: Enter again\./);
  await key(page, 'Enter');
  await waitForNotice(page, /^Deleted state 8$/);
  const left = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')).map((s) => s.number));
  assert.deepEqual(left, [3, 12, 1]);
  assert.equal(await words(page), `Load state: State 3  ${dates[0]}, (no picture kept)`);

  // An old one loads, to its hash.
  await key(page, 'Enter');
  await key(page, 'Enter');
  await waitForNotice(page, /^State 3 loaded$/);
  const end = stateEnd(old);
  await waitForTick(page, end.tick + 10);
  const log = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.ok(log.split('\n').includes(`${end.tick} ${end.hash}`), 'the page\'s log lacks the state\'s hash');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a pad that connects is told in the menus\' language; its Guide opens the menu, the D-pad and A choose, B closes it', async () => {
  for (const c of [{ settings: 'language = en\n', notice: 'Controller connected: A to start', resume: 'Quorvane: Resume' },
                   { settings: '', notice: 'Ohjain yhdistetty: A aloittaa', resume: 'Quorvane: Jatka' }]) {
    const page = await openPage(run.server.url, { settings: c.settings });
    await waitForTick(page, 30);
    await page.evaluate(() => window.setPad(0, []));
    await page.waitForFunction((n) => document.getElementById('note').textContent === n, { timeout: 5000 }, c.notice);
    const pad = async (pressed) => {
      await page.evaluate((p) => window.setPad(0, p), pressed);
      await new Promise((ok) => setTimeout(ok, 80));
    };
    await pad([16]);  // Guide
    await pad([]);
    assert.equal(await menuOpen(page), true, c.settings);
    assert.match(await words(page), new RegExp(`^${c.resume}\\.`));
    await pad([13]);  // Down, twice: Load state
    await pad([]);
    await pad([13]);
    await pad([]);
    await pad([0]);   // A
    await pad([]);
    assert.match(await words(page), c.settings ? /^Load state: Back\. No saved states$/ : /^Lataa tila: Takaisin\./);
    await pad([1]);   // B: back, and B again closes
    await pad([]);
    await pad([1]);
    await pad([]);
    assert.equal(await menuOpen(page), false, c.settings);
    const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
    assert.doesNotMatch(recording, /down (Down|Enter|Esc)/, 'a menu button reached the program');
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

// A page can't close its tab: Quit, after its question, ends the session as
// the window's closing does, and the page offers to play again.
test('the menu\'s Quit ends the session in the page, and Play again is offered', async () => {
  const page = await openPage(argsUrl(run.server.url, ['--language', 'en']));
  await waitForTick(page, 30);
  await key(page, 'F1');
  await key(page, 'ArrowUp');  // Quit, the last row
  await key(page, 'Enter');
  assert.equal(await words(page), 'Quit the game?: No');
  await key(page, 'Escape');  // back: the game goes on as it was
  assert.equal(await words(page), 'Quorvane: Quit. Arrows, Enter; Esc goes back');
  await key(page, 'Enter');
  await key(page, 'ArrowDown');
  await key(page, 'Enter');  // Yes
  await page.waitForFunction(() => window.quorvane.exitCode !== null, { timeout: 10000, polling: 20 });
  assert.equal(await page.evaluate(() => window.quorvane.exitCode), 0);
  assert.equal(await page.$eval('#again', (b) => b.hidden), false);
  assert.match(await page.evaluate(() => window.quorvane.readFile('session.txt')), /\nend \d+ window [0-9a-f]{16}\n?$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});
