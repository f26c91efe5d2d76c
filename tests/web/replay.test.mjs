// Headless runs in the page: the same machine as the desktop's, refresh by refresh.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { argsUrl, open, serve, servedPage, sourceDir, test, waitForExit, webDir } from './harness.mjs';

const run = servedPage();

test('the bundled demo replays in the page to the committed hash log', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--headless', '--input', 'demo.txt', '--hash-log', 'out.hash']));
  assert.equal(await waitForExit(page), 0);
  const got = await page.evaluate(() => window.quorvane.readFile('out.hash'));
  const want = readFileSync(join(sourceDir, 'tests', 'e2e', 'demo.hashes'), 'utf8');
  assert.ok(got, 'the page wrote no hash log');
  if (got !== want) {
    const a = got.split('\n'), b = want.split('\n');
    const line = a.findIndex((l, i) => l !== b[i]);
    assert.fail(`the hash log first differs at line ${line + 1}: got '${a[line]}', want '${b[line]}'`);
  }
  const output = await page.evaluate(() => window.quorvane.output);
  assert.match(output, /You made to level: 3\n/);
  assert.match(output, /Quorvanein versio 1\.1/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('--timedemo works in the page as on the desktop', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--headless', '--timedemo', '--input', 'demo.txt']));
  assert.equal(await waitForExit(page), 0);
  assert.match(await page.evaluate(() => window.quorvane.output), /timedemo: \d+ frames, \d+ ticks, [\d.]+ s, [\d.]+ µs\/frame/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an input script beside the page is fetched, and a bad one stops the program with status 2', async () => {
  const scripts = {
    '/scripts/title.txt': Buffer.from('wait 30\npress Space\nwait 100\n'),
    '/scripts/bad.txt': Buffer.from('wait 30\npress NoSuchKey\n'),
  };
  const local = await serve(webDir, scripts);
  try {
    let page = await open(run.browser, argsUrl(local.url, ['--headless', '--input', 'scripts/title.txt']));
    // The script ends at the menu, which waits for a key: the run ends there.
    assert.equal(await waitForExit(page), 3);
    assert.match(await page.evaluate(() => window.quorvane.output), /input ended at tick \d+/);
    assert.deepEqual(page.errors, []);
    await page.close();

    page = await open(run.browser, argsUrl(local.url, ['--headless', '--input', 'scripts/bad.txt']));
    assert.equal(await waitForExit(page), 2);
    assert.match(await page.evaluate(() => window.quorvane.output), /bad\.txt:2: /);
    await page.close();

    page = await open(run.browser, argsUrl(local.url, ['--headless', '--no-such-option']));
    assert.equal(await waitForExit(page), 2);
    assert.match(await page.evaluate(() => window.quorvane.output), /unknown option '--no-such-option'/);
    await page.close();
  } finally {
    await local.close();
  }
});
