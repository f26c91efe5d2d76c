// The menu's Keys screen in the page, and its Fullscreen row. A key rebound by
// pressing it is kept with the page's saved settings beside the player's own
// lines and plays at once; the game sees only the key it delivers, so the
// session's recording replays on the desktop to the page's hash log; a reload
// keeps the binding. The Fullscreen row shows what the browser did: a request
// it refused (a controller's button is no gesture to it) and F11 pressed while
// the menu is open.
import assert from 'node:assert/strict';

import { argsUrl, press, runNative, servedPage, test, ticks, toMenu, waitForTick } from './harness.mjs';

const run = servedPage();

// A page whose storage holds `settings` at its first start (a reload keeps what
// the page saved since), with its notices and the menu's words collected and
// the pads stubbed.
async function openPage(url, settings) {
  const page = await run.browser.newPage();
  await page.evaluateOnNewDocument((settings) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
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
  }, settings);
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
const saved = (page) => page.evaluate(() => localStorage.getItem('quorvane.conf').split('\n'));
const recording = (page) => page.evaluate(() => window.quorvane.readFile('session.txt'));
const downs = (text) => text.split('\n').filter((l) => l.startsWith('down '));
// A key as the menu takes it: down, a moment, up (no refresh passes meanwhile).
async function key(page, name) {
  await page.keyboard.down(name);
  await new Promise((ok) => setTimeout(ok, 30));
  await page.keyboard.up(name);
  await new Promise((ok) => setTimeout(ok, 30));
}
async function keys(page, ...names) {
  for (const name of names) await key(page, name);
}

test('Down rebound to S on the Keys screen: kept beside the player\'s lines, played, recorded as Down, replayed alike, and kept over a reload', async () => {
  const page = await openPage(argsUrl(run.server.url, ['--hash-log', 'live.hash']),
                              '# by hand\nlanguage = en\nmenu-hint = no\n');
  await toMenu(page);

  // Keys is the main screen's eighth row, Down the fourth of its rows.
  await keys(page, 'F1', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown');
  assert.equal(await words(page), 'Quorvane: Keys. Arrows, Enter; Esc goes back');
  await keys(page, 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowDown');
  assert.match(await words(page), /^Keys: Down +Down +pad down\. Enter, then the new key or button$/);
  await key(page, 'Enter');
  assert.match(await words(page), /^Keys: Down +Down +pad down\. Press a key or button for Down \(Esc cancels\)$/);
  await key(page, 'KeyS');
  assert.match(await words(page), /^Keys: Down +s +pad down\. Down is now on s$/);
  const lines = await saved(page);
  for (const line of ['s = Down', 'Down = s', '# by hand', 'menu-hint = no', 'language = en']) {
    assert.ok(lines.includes(line), `the saved settings lack '${line}': ${lines.join(' | ')}`);
  }
  await keys(page, 'Escape', 'Escape');
  assert.equal(await menuOpen(page), false);

  // S is the game's Down now, and the Down key, swapped, gives s.
  await press(page, 'KeyS', 2);
  await ticks(page, 30);
  await press(page, 'ArrowDown', 2);
  await ticks(page, 30);
  const first = await recording(page);
  assert.deepEqual(downs(first), ['down Space 32', 'down Down', 'down s'], 'the recording holds other keys');
  assert.doesNotMatch(first, / (F1|Esc|Enter)\b/, 'a key of the menu reached the game');

  const native = runNative(['--headless', '--input', 'rec.txt', '--hash-log', 'native.hash'], { 'rec.txt': first });
  const want = native.read('native.hash').split('\n').filter(Boolean);
  native.remove();
  const got = (await page.evaluate(() => window.quorvane.readFile('live.hash'))).split('\n').filter(Boolean)
                  .slice(0, want.length);
  assert.ok(got.length > 200, `only ${got.length} refreshes in both logs`);
  const differs = got.findIndex((l, i) => l !== want[i]);
  assert.equal(differs, -1, `refresh line ${differs + 1}: the page showed '${got[differs]}', the desktop '${want[differs]}'`);
  assert.deepEqual(page.errors, []);

  // A reload starts from the saved settings: S moves the menu's cursor down (the Down key
  // gives s, which the menu leaves alone), the Keys screen shows the binding, and S leaves
  // the title as the game's Down.
  await page.reload();
  await waitForTick(page, 30);
  await keys(page, 'F1', 'ArrowDown', 'KeyS', 'KeyS', 'KeyS', 'KeyS', 'KeyS', 'KeyS', 'KeyS', 'Enter', 'KeyS', 'KeyS',
             'KeyS');
  assert.match(await words(page), /^Keys: Down +s +pad down\. Enter, then the new key or button$/);
  await keys(page, 'Escape', 'Escape');
  await press(page, 'KeyS', 2);
  assert.deepEqual(downs(await recording(page)), ['down Down']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A page's fullscreen is the browser's to grant, and only just after a key, a
// click or a tap: a controller's button is none. The menu's row shows what the
// browser did, and the note says why a request came to nothing.
test('the Fullscreen row shows the page\'s real state: a pad\'s request the browser refused, with why, and F11 pressed with the menu open', async () => {
  const page = await openPage(run.server.url, 'language = en\n');
  await waitForTick(page, 30);
  // Puppeteer's own calls count as a gesture: the pad's part is driven and read
  // through calls that don't, once the browser holds none.
  const cdp = await page.createCDPSession();
  const quiet = async (expression) => {
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate',
                                                        { expression, returnByValue: true, userGesture: false });
    assert.equal(exceptionDetails, undefined, expression);
    return result.value;
  };
  const until = async (expression, what) => {
    for (const end = Date.now() + 10000; !(await quiet(expression));) {
      assert.ok(Date.now() < end, `still not ${what} after 10 s`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  };
  const shown = () => quiet('window.menuWords[window.menuWords.length - 1]');
  const pad = async (...buttons) => {
    for (const b of buttons) {
      await quiet(`window.setPad(0, [${b}])`);
      await new Promise((ok) => setTimeout(ok, 80));
      await quiet('window.setPad(0, [])');
      await new Promise((ok) => setTimeout(ok, 80));
    }
  };
  await quiet('window.setPad(0, [])');
  await until('navigator.userActivation.isActive === false', 'without a gesture');
  await pad(16, 13, 13, 13, 13, 13, 13, 0);  // Guide, Down to Settings, A
  assert.equal(await shown(), 'Settings: Fullscreen: off');
  await pad(0);
  await until('/^Fullscreen/.test(document.getElementById("note").textContent)', 'told why');
  assert.equal(await quiet('document.getElementById("note").textContent'),
               'Fullscreen needs a key, a click or a tap: the browser takes none from a controller');
  assert.equal(await shown(), 'Settings: Fullscreen: off');
  assert.equal(await quiet('Boolean(document.fullscreenElement)'), false);
  await cdp.detach();

  // F11 with the menu open: the row follows the page, both ways.
  const fullscreen = () => page.evaluate(() => Boolean(document.fullscreenElement));
  for (const want of ['on', 'off']) {
    await key(page, 'F11');
    await page.waitForFunction((w) => window.menuWords[window.menuWords.length - 1] === `Settings: Fullscreen: ${w}`,
                               { timeout: 5000 }, want).catch(() => {});
    assert.equal(await words(page), `Settings: Fullscreen: ${want}`);
    assert.equal(await fullscreen(), want === 'on');
  }
  assert.equal(await menuOpen(page), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});
