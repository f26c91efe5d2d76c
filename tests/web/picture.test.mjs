// The canvas shows what the desktop's shot of the same refresh holds, pixel for
// pixel through the palette, in either shape the settings give.
import assert from 'node:assert/strict';

import { argsUrl, canvasMismatches, open, runNative, servedPage, test, waitForExit } from './harness.mjs';

const kScript = 'wait 30\npress Space\nwait 100\n';  // the title, then the menu, which waits for a key

const run = servedPage({ '/menu.txt': Buffer.from(kScript) });

for (const [shape, saved] of [['4:3', null], ['square', 'aspect = none\n']]) {
  test(`the canvas at the end of a run equals the desktop's shot of that refresh (${shape}${saved ? ', from the saved settings' : ''})`, async () => {
    const page = await open(run.browser, argsUrl(run.server.url, ['--headless', '--input', 'menu.txt']), { settings: saved });
    assert.equal(await waitForExit(page), 3);
    const end = Number((await page.evaluate(() => window.quorvane.output)).match(/input ended at tick (\d+)/)[1]);

    const native = runNative(['--headless', '--input', 'menu.txt', '--shot-at', `${end}:shot.png`], { 'menu.txt': kScript });
    try {
      assert.match(native.err, new RegExp(`input ended at tick ${end}\\b`));
      const result = await canvasMismatches(page, native.read('shot.png', 'binary'), shape === '4:3' ? '4:3' : 'none');
      assert.equal(result.count, 0, JSON.stringify(result.first));
      const ratio = result.picture.w / result.picture.h;
      assert.ok(Math.abs(ratio - (shape === '4:3' ? 4 / 3 : 1.6)) < 0.01, `the picture is ${result.picture.w}x${result.picture.h}`);
      if (saved) assert.equal(await page.evaluate(() => document.getElementById('square').checked), true);
    } finally {
      native.remove();
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
