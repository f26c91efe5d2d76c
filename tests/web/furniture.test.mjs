// The page around the picture: fullscreen, screenshots and recordings as
// downloads, the player's own data files, play again after the credits.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after } from 'node:test';

import { argsUrl, canvasMismatches, decodeIndexedPng, nativeData, open, runNative, servedPage, test, tick, waitForExit, waitForTick }
  from './harness.mjs';

const kQuit = 'wait 30\npress Space\nwait 170\npress Down\nwait 3\npress Down\nwait 3\npress Down\nwait 3\npress Enter\n';

let downloads;
const run = servedPage({ '/quit.txt': Buffer.from(kQuit) }, async ({ browser }) => {
  downloads = mkdtempSync(join(tmpdir(), 'quorvane-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
});
after(() => rmSync(downloads, { recursive: true, force: true }));

async function downloaded(prefix, timeout = 10000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const name = readdirSync(downloads).find((f) => f.startsWith(prefix) && !f.endsWith('.crdownload'));
    if (name) {
      const bytes = readFileSync(join(downloads, name));
      rmSync(join(downloads, name));
      return { name, bytes };
    }
    await new Promise((ok) => setTimeout(ok, 50));
  }
  assert.fail(`no download named ${prefix}…`);
}

test('Alt+Enter and F12 are the page\'s: fullscreen and a screenshot download, never keys of the game', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 20);  // the title, which stays until a key
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });

  await page.keyboard.press('F12');
  const shot = await downloaded('quorvane-');
  assert.match(shot.name, /^quorvane-\d+\.png$/);
  const png = decodeIndexedPng(shot.bytes);  // the browser's PNG: stored deflate blocks, still a valid PNG
  assert.deepEqual([png.width, png.height, png.palette.length], [320, 200, 768]);
  assert.equal((await canvasMismatches(page, shot.bytes)).count, 0);

  await page.click('#more');
  await page.click('#recording');
  const recording = await downloaded('quorvane-recording');
  assert.equal(recording.bytes.toString(), await page.evaluate(() => window.quorvane.readFile('session.txt')));
  // The title is still up: Enter and F12 never reached the program, Alt did.
  assert.doesNotMatch(recording.bytes.toString(), /Enter|F12/);
  assert.match(recording.bytes.toString(), /down LAlt/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a key rewired in the saved settings is the other key in the tab, with the US character', async () => {
  const page = await open(run.browser, run.server.url, { settings: 'a = Space\n' });
  await waitForTick(page, 30);
  await page.keyboard.press('KeyA', { delay: 50 });
  await waitForTick(page, 60);
  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  assert.match(recording, /\ndown Space\n(wait \d+\n)*up Space\n/);
  assert.doesNotMatch(recording, /down a\b/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The page keeps no reading of its own of the settings text: what its boxes
// show and how it pauses come from the program, with the command line on top.
test('the settings in effect come from the program: the file\'s spellings, and ?args= over them', async () => {
  const saved = '\ufeffinteger-scale = true\naspect = None\npause-on-focus-loss = yes\nlanguage = EN\n';
  for (const [args, pauses] of [[[], true], [['--no-pause-on-focus-loss'], false]]) {
    const page = await open(run.browser, argsUrl(run.server.url, args), { settings: saved });
    try {
      await waitForTick(page, 30);
      assert.deepEqual(await page.evaluate(() => window.quorvane.settings), {
        fullscreen: false, scale: 'auto', aspect: 'none', 'integer-scale': true, present: 'vsync',
        'pause-on-focus-loss': pauses, 'menu-hint': true, language: 'en', splits: false,
      });
      assert.deepEqual(
          await page.evaluate(() => ['square', 'integer'].map((id) => document.getElementById(id).checked)),
          [true, true]);
      assert.equal(await page.evaluate(() => document.getElementById('language').value), 'en');
      // The page loses the focus: held only when the settings say so.
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      const heldAt = await tick(page);
      await new Promise((ok) => setTimeout(ok, 400));
      const moved = (await tick(page)) - heldAt;
      if (pauses) assert.ok(moved <= 1, `${moved} refreshes passed without the focus`);
      else assert.ok(moved > 10, `only ${moved} refreshes passed without the focus`);
      assert.deepEqual(page.errors, []);
    } finally {
      // The saved text stays in the origin's storage: the tests after this one start without it.
      await page.evaluate(() => localStorage.removeItem('quorvane.conf'));
      await page.close();
    }
  }
});

test('own data files picked in the page are what the game shows, and the free set comes back', async () => {
  // The free set with the title's palette turned negative.
  const own = mkdtempSync(join(tmpdir(), 'quorvane-own-data-'));
  try {
    const names = ['QUORVA.INI', 'bold.fnt', 'alku2.pcx', 'menu.pcx', 'zazid2.pcx', 'loppu.pcx'];
    for (const name of names) writeFileSync(join(own, name), readFileSync(join(nativeData, name)));
    const title = readFileSync(join(own, 'alku2.pcx'));
    for (let i = title.length - 768; i < title.length; ++i) title[i] = 255 - title[i];
    writeFileSync(join(own, 'alku2.pcx'), title);

    const page = await open(run.browser, run.server.url);
    const picker = await page.$('#data-files');
    const reloaded = page.waitForNavigation();
    await picker.uploadFile(...names.map((n) => join(own, n)));
    await reloaded;
    await waitForTick(page, 20);
    assert.equal(await page.evaluate(() => document.getElementById('free-data').hidden), false);
    const shot = await page.evaluate(() => Module._quorvane_screenshot() && Array.from(FS.readFile('/screenshot.png')));
    const native = runNative(['--headless', '--data-dir', own, '--input', 's.txt', '--shot-at', '20:title.png'],
                             { 's.txt': 'wait 30\npress Space\nwait 5\n' });
    const want = native.read('title.png', 'binary');
    native.remove();
    assert.deepEqual(decodeIndexedPng(Buffer.from(shot)).palette, decodeIndexedPng(want).palette);
    assert.equal((await canvasMismatches(page, want)).count, 0);

    const back = page.waitForNavigation();
    await page.click('#more');
    await page.click('#free-data');
    await back;
    assert.equal(await page.evaluate(() => document.getElementById('free-data').hidden), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    rmSync(own, { recursive: true, force: true });
  }
});

test('after the credits the text screen stays, and play again starts the program anew', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--input', 'quit.txt']));
  assert.equal(await waitForExit(page, 30000), 0);
  assert.match(await page.evaluate(() => window.quorvane.output), /Quorvanein versio 1\.1/);
  assert.equal(await page.evaluate(() => document.getElementById('again').hidden), false);
  const lit = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) ++n;
    return n;
  });
  assert.ok(lit > 1000, 'the credits are not on the canvas');
  const again = page.waitForNavigation();
  await page.click('#again');
  await again;
  await waitForTick(page, 5);
  assert.equal(await page.evaluate(() => window.quorvane.exitCode), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});
