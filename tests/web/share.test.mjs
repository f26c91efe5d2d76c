// Runs shared as links: a live session's link replays in a fresh page to the
// state the desktop's replay of the same keys has at the link's tick, and says
// so there; a damaged or oversized link says what is wrong
// and the game starts as usual.
import assert from 'node:assert/strict';
import { inflateRawSync } from 'node:zlib';

import { open, runNative, servedPage, test, waitForTick } from './harness.mjs';

const run = servedPage();

const decode = (link) => {
  const fields = new URLSearchParams(new URL(link).hash.slice(1));
  const data = fields.get('run').replace(/-/g, '+').replace(/_/g, '/');
  return { text: inflateRawSync(Buffer.from(data, 'base64')).toString(), tick: Number(fields.get('t')),
           hash: fields.get('h') };
};

test('a live run\'s link replays in another page to the desktop\'s hash at the link\'s refresh', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 30);
  await page.keyboard.press('Space', { delay: 30 });  // past the title
  await waitForTick(page, 220);
  await page.keyboard.press('ArrowDown', { delay: 30 });
  await waitForTick(page, 240);
  await page.keyboard.press('Enter', { delay: 30 });  // a new game
  await waitForTick(page, 330);
  await page.keyboard.press('Enter', { delay: 30 });  // leave the intro
  await page.keyboard.down('ArrowLeft');
  await waitForTick(page, 380);
  await page.keyboard.up('ArrowLeft');
  await waitForTick(page, 400);
  const link = await page.evaluate(() => window.quorvane.shareLink());
  await page.close();
  const { text, tick, hash } = decode(link);
  assert.ok(tick >= 400);

  const native = runNative(['--headless', '--input', 'run.txt', '--hash-log', 'run.hash'], { 'run.txt': text });
  const want = native.read('run.hash').split('\n').slice(0, tick).join('\n');
  native.remove();
  assert.ok(want.includes(`\n${tick} ${hash}`), 'the link\'s hash is not the desktop\'s at its tick');

  const shared = await open(run.browser, link);
  await shared.waitForFunction(() => window.quorvane.sharedCheck, { timeout: 60000, polling: 100 });
  const check = await shared.evaluate(() => window.quorvane.sharedCheck);
  assert.deepEqual(check, { tick, want: hash, got: hash, same: true });
  assert.match(await shared.evaluate(() => document.getElementById('note').textContent), /replayed exactly/);
  assert.deepEqual(shared.errors, []);
  await shared.close();
});

test('a damaged or oversized link says so, and the game starts as usual', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 20);
  const link = await page.evaluate(() => window.quorvane.shareLink());
  await page.close();
  const fields = new URLSearchParams(new URL(link).hash.slice(1));
  const data = fields.get('run');
  const base = link.slice(0, link.indexOf('#'));
  const cases = [
    { hash: `#run=${data.slice(0, data.length >> 1)}&t=${fields.get('t')}&h=${fields.get('h')}`, message: /damaged|cut short/ },
    { hash: `#run=${data}&t=12&h=nothex`, message: /tick or hash/ },
    { hash: `#run=${'A'.repeat(300000)}&t=1&h=0123456789abcdef`, message: /longer than any run/ },
  ];
  for (const c of cases) {
    const bad = await open(run.browser, base + c.hash);
    await bad.waitForFunction(() => !document.getElementById('problems').hidden, { timeout: 30000 });
    assert.match(await bad.evaluate(() => document.getElementById('problem-text').textContent), c.message);
    await waitForTick(bad, 10);  // the game runs all the same
    await bad.close();
  }
});
