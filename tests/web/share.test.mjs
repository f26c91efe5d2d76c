// Runs shared as links: a live session's link replays in a fresh page to the
// state the desktop's replay of the same keys has at the link's tick, picture
// and whole machine, and says so there; a run whose picture comes out the same
// but whose machine does not is no exact replay; a damaged or oversized link,
// or one whose run claims more than a day of play, says what is wrong and the
// game starts as usual.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { deflateRawSync, inflateRawSync } from 'node:zlib';

import { nativeBin, nativeData, open, runNative, servedPage, test, waitForTick } from './harness.mjs';

const run = servedPage();
const stateAtBin = resolve(process.env.QUORVANE_STATE_AT || join(dirname(nativeBin), 'tests', 'quorvane_state_at'));

const decode = (link) => {
  const fields = new URLSearchParams(new URL(link).hash.slice(1));
  const data = fields.get('run').replace(/-/g, '+').replace(/_/g, '/');
  return { text: inflateRawSync(Buffer.from(data, 'base64')).toString(), tick: Number(fields.get('t')),
           hash: fields.get('h'), machine: fields.get('m') };
};
const toBase64Url = (bytes) => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

// The desktop's picture and machine hashes of `script`'s run as refresh `at`
// begins: the end line of its state there.
function desktopHashes(script, at) {
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-share-'));
  try {
    writeFileSync(join(dir, 'script.txt'), script);
    const made = spawnSync(stateAtBin, [nativeData, join(dir, 'script.txt'), String(at), join(dir, 'state.txt')],
                           { encoding: 'utf8', timeout: 120000, env: { ...process.env, HOME: join(dir, 'home') } });
    assert.equal(made.status, 0, made.stderr);
    const m = /^state-end (\d+) ([0-9a-f]{16}) ([0-9a-f]{16})$/m.exec(readFileSync(join(dir, 'state.txt'), 'utf8'));
    assert.ok(m, 'the state keeps no machine hash');
    return { hash: m[2], machine: m[3] };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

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
  const { text, tick, hash, machine } = decode(link);
  assert.ok(tick >= 400);

  const native = runNative(['--headless', '--input', 'run.txt', '--hash-log', 'run.hash'], { 'run.txt': text });
  const want = native.read('run.hash').split('\n').slice(0, tick).join('\n');
  native.remove();
  assert.ok(want.includes(`\n${tick} ${hash}`), 'the link\'s hash is not the desktop\'s at its tick');
  assert.deepEqual(desktopHashes(text, tick), { hash, machine }, 'the link\'s hashes are not the desktop\'s');

  const shared = await open(run.browser, link);
  await shared.waitForFunction(() => window.quorvane.sharedCheck, { timeout: 60000, polling: 100 });
  const check = await shared.evaluate(() => window.quorvane.sharedCheck);
  assert.deepEqual(check, { tick, want: hash, got: hash, wantMachine: machine, gotMachine: machine, same: true });
  assert.match(await shared.evaluate(() => document.getElementById('note').textContent), /replayed exactly/);
  assert.deepEqual(shared.errors, []);
  await shared.close();
});

// A run that played level 1, died and went back to the main menu shows the
// picture of one that sat at the menu all along: a link that claims the first
// one's machine for the second's run replays its picture, not the run. A link
// without the machine hash (an older page's) says it was checked on its
// picture alone.
test('a run whose picture comes out the same but whose machine does not is no exact replay', async () => {
  // A clock of their own: a run without one starts at the real time live.
  const atMenu = 'clock 12:00:00.00\nwait 30\npress Space\nwait 1200\n';
  const died = 'clock 12:00:00.00\nwait 30\npress Space\nwait 160\npress Enter\nwait 40\npress Enter\nwait 600\npress Space\n' +
               'wait 100\npress Enter\nwait 300\n';
  const at = 1000;
  const menu = desktopHashes(atMenu, at), dead = desktopHashes(died, at);
  assert.equal(dead.hash, menu.hash, 'the two runs\' pictures differ at the refresh');
  assert.notEqual(dead.machine, menu.machine);
  const data = toBase64Url(deflateRawSync(Buffer.from(atMenu)));
  const cases = [
    { what: 'the other run\'s machine', m: `&m=${dead.machine}`, same: false,
      note: /did not replay as it was made: at refresh 1000 the picture is the same, but the machine hash is/ },
    { what: 'its own machine', m: `&m=${menu.machine}`, same: true, note: /replayed exactly: refresh 1000, machine hash/ },
    { what: 'no machine hash', m: '', same: true, note: /same picture: .*checked on its picture alone/ },
  ];
  for (const c of cases) {
    const shared = await open(run.browser, `${run.server.url}#run=${data}&t=${at}&h=${menu.hash}${c.m}`);
    await shared.waitForFunction(() => window.quorvane.sharedCheck, { timeout: 60000, polling: 100 });
    const check = await shared.evaluate(() => window.quorvane.sharedCheck);
    assert.equal(check.same, c.same, c.what);
    assert.equal(check.gotMachine, menu.machine, c.what);
    const shown = await shared.evaluate(() => document.getElementById(window.quorvane.sharedCheck.same ? 'note' :
                                                                        'problem-text').textContent);
    assert.match(shown, c.note, c.what);
    await shared.close();
  }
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
    { hash: `#run=${data}&t=12&h=${fields.get('h')}&m=0123`, message: /tick or hash/ },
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

// A link's run is inflated only up to the page's limit, and one that claims
// more than a day of play (its waits, or its refresh) would hold the player's
// keys for that long: both are refused before the program starts.
test('a link that claims more than a day or inflates past the limit is refused, inflating no further', async () => {
  const link = (text, tick = 1) => {
    const data = deflateRawSync(Buffer.from(text)).toString('base64').replace(/\+/g, '-').replace(/\//g, '_')
      .replace(/=+$/, '');
    return `#run=${data}&t=${tick}&h=0123456789abcdef`;
  };
  // Counts what every DecompressionStream of the page gives out.
  const countInflated = () => {
    const Real = DecompressionStream;
    window.inflatedBytes = 0;
    window.DecompressionStream = class {
      constructor(format) {
        const real = new Real(format);
        this.writable = real.writable;
        this.readable = real.readable.pipeThrough(new TransformStream({
          transform(chunk, out) {
            window.inflatedBytes += chunk.length;
            out.enqueue(chunk);
          },
        }));
      }
    };
  };
  const day = 6055456;
  const cases = [
    { what: 'waits of 10^10 ticks', hash: link('wait 100000000\n'.repeat(100)), message: /more than a day of play/ },
    { what: 'its refresh past a day', hash: link('wait 10\n', day + 1), message: /more than a day of play/ },
    { what: 'a run typed for longer than a day', hash: link(`wait ${day - 5}\ntype abcdef\n`), message: /more than a day/ },
    { what: '64 MiB of blanks in 64 KB', hash: link(' '.repeat(64 << 20)), message: /larger than any/, inflates: true },
  ];
  for (const c of cases) {
    const bad = await open(run.browser, run.server.url + c.hash, { init: countInflated });
    await bad.waitForFunction(() => !document.getElementById('problems').hidden, { timeout: 30000 });
    assert.match(await bad.evaluate(() => document.getElementById('problem-text').textContent), c.message, c.what);
    if (c.inflates) {
      const inflated = await bad.evaluate(() => window.inflatedBytes);
      assert.ok(inflated <= 6 << 20, `${c.what}: ${inflated} bytes inflated, past the 4 MiB limit`);
    }
    await waitForTick(bad, 10);  // the game runs all the same
    await bad.close();
  }
});
