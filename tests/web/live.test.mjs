// The live page: real key and touch events through the DevTools protocol, the
// pacing, the hidden tab. Every live session records its keys; replayed by the
// desktop program, the recording must give the same picture at every refresh
// as the page showed, so what the page delivered is exactly what the game got.
import assert from 'node:assert/strict';

import { argsUrl, intoGame, open, press, runNative, servedPage, test, tick, ticks, toMenu, waitForTick } from './harness.mjs';

const run = servedPage();


// The page's hash log of a live session is a prefix of the desktop's.
function assertSameRefreshes(liveLog, desktopLog) {
  const want = desktopLog.split('\n').filter(Boolean);
  // The live page runs on past the end of the desktop's replay, which stops
  // once its input has run out: the refreshes both logged must agree.
  const got = liveLog.split('\n').filter(Boolean).slice(0, want.length);
  assert.ok(got.length > 150, `only ${got.length} refreshes logged`);
  const line = got.findIndex((l, i) => l !== want[i]);
  assert.equal(line, -1, `refresh line ${line + 1}: the page showed '${got[line]}', the desktop '${want[line]}'`);
}

// The live session's hash log against the desktop's replay of its recording.
function assertReplaysNatively(recording, liveLog) {
  const native = runNative(['--headless', '--input', 'rec.txt', '--hash-log', 'native.hash'], { 'rec.txt': recording });
  try {
    assert.equal(native.code, 3, native.err);  // the recording ran out: the desktop waits for more keys
    assertSameRefreshes(liveLog, native.read('native.hash'));
    return native;
  } catch (e) {
    native.remove();
    throw e;
  }
}

test('keys by position from title to menu, a game, its end picture, the results and back; ä reaches the code box as 132', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--hash-log', 'live.hash']));
  await intoGame(page);
  await ticks(page, 5);
  await press(page, 'ArrowLeft', 8);
  await ticks(page, 10);
  await press(page, 'Escape');          // end the game: the end picture
  await ticks(page, 260);
  await press(page, 'Space');           // the results
  await ticks(page, 30);
  await press(page, 'Space');           // the menu again
  await ticks(page, 40);
  await press(page, 'ArrowDown');
  await press(page, 'Enter');           // Salasana: the code box
  await ticks(page, 10);
  await press(page, 'Digit6');
  // A Finnish layout's ä, on the key right of Ö (the US apostrophe's place).
  const cdp = await page.createCDPSession();
  const ae = { code: 'Quote', key: 'ä', windowsVirtualKeyCode: 222, nativeVirtualKeyCode: 222 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: 'ä', unmodifiedText: 'ä', ...ae });
  await ticks(page, 2);
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...ae });
  await ticks(page, 5);
  await press(page, 'Enter');           // a wrong code
  await ticks(page, 60);

  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  const liveLog = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  const output = await page.evaluate(() => window.quorvane.output);
  assert.match(recording, /^clock \d\d:\d\d:\d\d\.\d\d\n/);
  assert.match(recording, /\ndown Apostrophe 132\n/);
  assert.match(recording, /\ndown Left\n(wait \d+\n)+up Left\n/);
  assert.match(output, /You made to level: 1\nYour Score: \d+/);
  assert.equal(await page.evaluate(() => document.getElementById('touch').hidden), true, 'touch buttons without touch');
  // The page held every key for itself: nothing scrolled.
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, document.scrollingElement.scrollTop]),
                   [0, 0, 0]);
  assert.deepEqual(page.errors, []);
  await page.close();
  assertReplaysNatively(recording, liveLog).remove();
});

test('the menus\' language: the saved one shows in the panel, goes into the recording and replays natively; the panel saves a new one', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--hash-log', 'live.hash']), { settings: 'language = en\n' });
  await waitForTick(page, 30);
  assert.equal(await page.evaluate(() => document.getElementById('language').value), 'en');
  await press(page, 'Space');
  await ticks(page, 170);
  await press(page, 'Enter');           // New Game: level 1's intro, which waits for Enter
  await ticks(page, 40);
  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  const liveLog = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.match(recording, /^clock \d\d:\d\d:\d\d\.\d\d\nlanguage en\n/);
  // For the next start: the run under way keeps its language.
  await page.select('#language', 'fi');
  assert.match(await page.evaluate(() => localStorage.getItem('quorvane.conf')), /^language = fi$/m);
  assert.deepEqual(page.errors, []);
  // The saved text stays in the origin's storage: the tests after this one start without it.
  await page.evaluate(() => localStorage.removeItem('quorvane.conf'));
  await page.close();
  assertReplaysNatively(recording, liveLog).remove();
});

test('the character a key gives comes from its KeyboardEvent.key: the layout\'s, none, or the keypad\'s 00h', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--hash-log', 'live.hash']));
  await toMenu(page);
  await press(page, 'ArrowDown');
  await press(page, 'Enter');           // the code box reads the BIOS's key words
  await ticks(page, 10);
  const cdp = await page.createCDPSession();
  const cases = [
    // KeyboardEvent.code, .key, and what the recording says the program got
    ['Semicolon', 'ö', /\ndown Semicolon 148\n/],        // Finnish ö: code page 437's 148
    ['KeyQ', 'Q', /\ndown q 81\n/],                       // a capital from the layout
    ['BracketRight', 'Dead', /\nup RightBracket\n/],      // a dead key types nothing...
    ['KeyE', '€', /\nup e\n/],                            // ...nor a character code page 437 lacks
    ['Numpad1', 'End', /\ndown Kp1 0\n/],                 // the keypad without NumLock: 00h
  ];
  for (const [code, key] of cases) {
    const text = [...key].length === 1 ? key : '';
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code, key, text, unmodifiedText: text });
    await ticks(page, 2);
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key });
    await ticks(page, 2);
  }
  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  for (const [code, key, line] of cases) assert.match(recording, line, `${code} '${key}'`);
  assert.doesNotMatch(recording, /down RightBracket|down e\b/);
  const liveLog = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.deepEqual(page.errors, []);
  await page.close();
  assertReplaysNatively(recording, liveLog).remove();
});

test('touch buttons drive a game with the keys they stand for, held as long as the finger stays', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--hash-log', 'live.hash']),
                          { viewport: { width: 800, height: 900, hasTouch: true, isMobile: true } });
  await waitForTick(page, 30);
  const center = async (selector) => {
    const box = await (await page.$(selector)).boundingBox();
    assert.ok(box && box.width >= 40 && box.height >= 40, `${selector} is not a button to tap`);
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const touch = async (selector, holdTicks = 2) => {
    const [x, y] = await center(selector);
    await page.touchscreen.touchStart(x, y);
    await ticks(page, holdTicks);
    await page.touchscreen.touchEnd();
    await ticks(page, 1);
  };
  await touch('#touch .key');           // leave the title
  await ticks(page, 170);
  await touch('#touch .enter');         // level 1's intro
  await ticks(page, 40);
  await touch('#touch .enter');         // play
  await ticks(page, 5);
  await touch('#touch .right', 10);
  await ticks(page, 5);
  await touch('#touch .esc');
  await ticks(page, 30);

  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  const liveLog = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.match(recording, /\ndown Space 32\n/);
  assert.match(recording, /\ndown Right\n(wait \d+\n)+up Right\n/);
  const held = recording.match(/\ndown Right\n((?:wait \d+\n)+)up Right\n/)[1];
  const heldTicks = [...held.matchAll(/wait (\d+)/g)].reduce((sum, m) => sum + Number(m[1]), 0);
  assert.ok(heldTicks >= 9, `Right was held ${heldTicks} ticks`);
  assert.match(recording, /\ndown Esc\n/);

  // Turned on its side, the buttons go beside the picture, all of them whole.
  const noScrolling = () => page.evaluate(() => {
    const d = document.documentElement;
    return d.scrollHeight <= innerHeight && d.scrollWidth <= innerWidth;
  });
  assert.ok(await noScrolling(), 'the upright page scrolls');
  await page.setViewport({ width: 900, height: 420, hasTouch: true, isMobile: true });
  await page.waitForFunction(() => document.getElementById('screen').width === document.getElementById('stage').clientWidth);
  assert.ok(await noScrolling(), 'the page lying down scrolls');
  const stage = await (await page.$('#stage')).boundingBox();
  for (const button of await page.$$('#touch button')) {
    const box = await button.boundingBox();
    assert.ok(box.width >= 40 && box.height >= 40 && box.x >= 0 && box.y >= 0 &&
              box.x + box.width <= 900 && box.y + box.height <= 420, JSON.stringify(box));
    assert.ok(box.x + box.width <= stage.x || box.x >= stage.x + stage.width, 'a button over the picture');
  }
  assert.deepEqual(page.errors, []);
  await page.close();
  assertReplaysNatively(recording, liveLog).remove();
});

test('a hidden tab holds the machine, and it goes on at the pace it had, with no catch-up', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 40);
  const other = await run.browser.newPage();
  // Hidden for `ms`; the refreshes a second in the 300 ms after it came back.
  const hide = async (ms) => {
    await other.bringToFront();
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    const heldAt = await tick(page);
    await new Promise((ok) => setTimeout(ok, ms));
    assert.ok((await tick(page)) <= heldAt + 1, `refreshes passed in a hidden tab (${ms} ms)`);
    await page.bringToFront();
    const [t0, k0] = await page.evaluate(() => [performance.now(), window.quorvane.tick()]);
    await new Promise((ok) => setTimeout(ok, 300));
    const [t1, k1] = await page.evaluate(() => [performance.now(), window.quorvane.tick()]);
    return (k1 - k0) / ((t1 - t0) / 1000);
  };
  // A long hold and one shorter than the lag at which the pace starts afresh by
  // itself: after neither do the held refreshes come in a burst.
  for (const ms of [1000, 150]) {
    const rate = await hide(ms);
    assert.ok(rate > 40 && rate < 80, `${rate.toFixed(1)} refreshes a second after ${ms} ms hidden`);
  }
  await other.close();
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the Pause key holds the machine with a sign over the picture, and never reaches the program', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 30);
  await page.keyboard.press('Pause');
  await page.waitForFunction(() => !document.getElementById('note').hidden);
  assert.match(await page.evaluate(() => document.getElementById('note').textContent), /Paused/);
  const heldAt = await tick(page);
  await new Promise((ok) => setTimeout(ok, 500));
  assert.ok((await tick(page)) <= heldAt + 1, 'refreshes passed while paused');
  await page.keyboard.press('Pause');
  await ticks(page, 10);
  assert.doesNotMatch(await page.evaluate(() => window.quorvane.readFile('session.txt')), /Pause/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a desktop recording picked in the page replays live to the desktop\'s picture at every refresh', async () => {
  const script = 'wait 30\npress Space\nwait 170\npress Enter\nwait 40\npress Enter\nwait 5\nhold Right 6\nwait 20\n';
  const desktop = runNative(['--headless', '--input', 's.txt', '--record', 'rec.txt', '--hash-log', 'n.hash'],
                            { 's.txt': script });
  try {
    const page = await open(run.browser, argsUrl(run.server.url, ['--hash-log', 'live.hash']));
    const reloaded = page.waitForNavigation();
    await (await page.$('#replay-file')).uploadFile(desktop.path('rec.txt'));
    await reloaded;
    await waitForTick(page, 300);
    assertSameRefreshes(await page.evaluate(() => window.quorvane.readFile('live.hash')), desktop.read('n.hash'));
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    desktop.remove();
  }
});

test('live pacing is 70.086 refreshes a second of the page clock', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 10);
  const [t0, k0] = await page.evaluate(() => [performance.now(), window.quorvane.tick()]);
  await new Promise((ok) => setTimeout(ok, 2000));
  const [t1, k1] = await page.evaluate(() => [performance.now(), window.quorvane.tick()]);
  const rate = (k1 - k0) / ((t1 - t0) / 1000);
  assert.ok(Math.abs(rate - 70.086) < 2, `${rate.toFixed(2)} refreshes a second`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('F8 held rewinds the page: the machine holds, the game goes on from an earlier refresh, and the recording replays natively', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--hash-log', 'live.hash']));
  await toMenu(page);
  await press(page, 'ArrowDown');
  await ticks(page, 70);

  await page.keyboard.down('F8');
  await new Promise((ok) => setTimeout(ok, 500));
  const held = await tick(page);
  await new Promise((ok) => setTimeout(ok, 1500));
  assert.ok((await tick(page)) <= held + 1, `the game went on while F8 was held (tick ${held}, then ${await tick(page)})`);
  await page.keyboard.up('F8');
  // Two seconds back at the VGA's rate: before the Down, which the restored run no longer has.
  await page.waitForFunction((t) => window.quorvane.tick() < t, { polling: 10 }, held - 100);
  await ticks(page, 150);                // and the game goes on

  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  const liveLog = await page.evaluate(() => window.quorvane.readFile('live.hash'));
  assert.doesNotMatch(recording, /Down|F8/);
  assert.match(recording, /\ndown Space 32\n/);
  assert.deepEqual(page.errors, []);
  await page.close();
  assertReplaysNatively(recording, liveLog).remove();
});
