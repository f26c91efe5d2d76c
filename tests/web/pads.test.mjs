// Game controllers in the page, through the Gamepad API into the same shared
// controller code as the desktop's: a stubbed pad leaves the title, picks a
// menu item, turns the worm, pauses with Start, ends the game with B, and lets
// go of what it held when it is unplugged; the session's recording replays on
// the desktop to the same picture at every refresh.
import assert from 'node:assert/strict';

import { argsUrl, open, runNative, servedPage, test, waitForTick } from './harness.mjs';

const run = servedPage();

// The page's navigator.getGamepads answers with pads the test sets.
const stub = () => {
  const pads = [null, null, null, null];
  navigator.getGamepads = () => pads;
  window.setPad = (index, pressed, axes = [0, 0]) => {
    if (pressed === null) {
      pads[index] = null;
      return;
    }
    const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 }));
    pads[index] = { index, connected: true, mapping: 'standard', buttons, axes };
  };
};
const kA = 0, kB = 1, kX = 2, kStart = 9, kDown = 13;

test('a pad plays the page as the desktop\'s does, and its recording replays natively', async () => {
  const page = await run.browser.newPage();
  await page.evaluateOnNewDocument(stub);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.bringToFront();
  await page.goto(argsUrl(run.server.url, ['--hash-log', 'live.hash']));
  const pad = async (pressed, axes, tick) => {
    await page.evaluate((p, a) => window.setPad(0, p, a), pressed, axes);
    await waitForTick(page, tick);
  };
  await waitForTick(page, 30);
  await pad([kX], [0, 0], 34);    // Space: past the title
  await pad([], [0, 0], 220);
  await pad([kDown], [0, 0], 224);  // the D-pad: Down to "a new game"
  await pad([], [0, 0], 240);
  await pad([kA], [0, 0], 244);   // Enter
  await pad([], [0, 0], 330);
  await pad([kA], [0, 0], 334);   // Enter leaves the intro
  await pad([], [0, 0], 340);
  await pad([], [-1, 0], 360);    // the stick held left turns the worm...
  await page.evaluate(() => window.setPad(0, null));  // ...until the pad is pulled out mid-turn
  await waitForTick(page, 370);
  await pad([], [0, 0], 372);     // plugged in again
  const set = (pressed) => page.evaluate((p) => window.setPad(0, p, [0, 0]), pressed);
  const paused = () => page.evaluate(() => document.getElementById('note').textContent.startsWith('Paused'));
  await set([kStart]);  // Start pauses: no refresh passes
  await page.waitForFunction(() => document.getElementById('note').textContent.startsWith('Paused'), { timeout: 5000 });
  const held = await page.evaluate(() => window.quorvane.tick());
  await set([]);
  await new Promise((ok) => setTimeout(ok, 300));
  assert.equal(await page.evaluate(() => window.quorvane.tick()), held, 'time passed while paused');
  assert.ok(await paused());
  await set([kStart]);  // and Start again goes on
  await page.waitForFunction(() => !document.getElementById('note').textContent.startsWith('Paused'), { timeout: 5000 });
  await waitForTick(page, held + 5);
  await pad([], [0, 0], held + 10);
  await pad([kB], [0, 0], held + 14);  // Esc ends the game
  await pad([], [0, 0], held + 40);

  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  assert.match(recording, /down Enter\n(wait \d+\n)?up Enter/);
  assert.match(recording, /down Left\n(wait \d+\n)?up Left\n/, 'the unplugged pad left Left down');
  assert.match(recording, /down Esc\n/);
  assert.doesNotMatch(recording, /Pause/, 'the pause reached the program');
  const native = runNative(['--headless', '--input', 'rec.txt', '--hash-log', 'native.hash'], { 'rec.txt': recording });
  const want = native.read('native.hash').split('\n').filter(Boolean);
  native.remove();
  // The page runs on past the end of the desktop's replay, which stops once its input has run out.
  const got = (await page.evaluate(() => window.quorvane.readFile('live.hash'))).split('\n').filter(Boolean)
                  .slice(0, want.length);
  assert.ok(got.length > held, `only ${got.length} refreshes in both logs`);
  const line = got.findIndex((l, i) => l !== want[i]);
  assert.equal(line, -1, `refresh line ${line + 1}: the page showed '${got[line]}', the desktop '${want[line]}'`);
  assert.deepEqual(page.errors, []);
  await page.close();
});
