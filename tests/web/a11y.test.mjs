// The page for everyone: axe-core and Lighthouse find nothing to fault in the
// page as it plays, and the picture's text alternative names the screen that is
// up, from the title through a level to the results.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

import lighthouse from 'lighthouse';

import { argsUrl, open, servedPage, test, waitForExit, waitForTick } from './harness.mjs';

const require = createRequire(import.meta.url);
const run = servedPage({
  '/results.txt': Buffer.from('wait 30\npress Space\nwait 200\npress Enter\nwait 100\npress Enter\nwait 60\n' +
                              'press Esc\nwait 200\npress Space\nwait 100\n'),
});

const name = (page) => page.evaluate(() => document.getElementById('screen').getAttribute('aria-label'));

test('axe-core finds no violations, with the panel open and closed', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 20);
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  for (const panel of [false, true]) {
    if (panel) await page.click('#more');
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
        (v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
    assert.deepEqual(found, [], panel ? 'with the panel open' : 'with the panel closed');
  }
  await page.close();
});

test('Lighthouse finds nothing in accessibility, best practices and SEO', async () => {
  const page = await run.browser.newPage();
  const result = await lighthouse(run.server.url, {
    output: 'json', logLevel: 'error', onlyCategories: ['accessibility', 'best-practices', 'seo'],
    maxWaitForLoad: 15000, screenEmulation: { disabled: true }, formFactor: 'desktop', throttlingMethod: 'provided',
  }, undefined, page);
  const failed = [];
  for (const category of Object.values(result.lhr.categories)) {
    for (const ref of category.auditRefs) {
      const audit = result.lhr.audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1) failed.push(`${category.id}: ${ref.id}: ${audit.title}`);
    }
  }
  console.log('# Lighthouse:', Object.values(result.lhr.categories).map((c) => `${c.id} ${c.score}`).join(', '));
  assert.deepEqual(failed, []);
  await page.close();
});

test('the picture\'s text alternative names the screen that is up', async () => {
  const page = await open(run.browser, argsUrl(run.server.url, ['--input', 'results.txt']));
  const seen = [];
  const until = async (pattern) => {
    await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('screen').getAttribute('aria-label')),
                               { timeout: 30000, polling: 50 }, pattern.source);
    seen.push(await name(page));
  };
  await until(/^The title picture/);
  await until(/^The main menu$/);
  await until(/^Level 1: its intro/);
  await until(/^Level 1 in play$/);
  await until(/^The end of the game$/);
  await until(/^The results: You made to level: 1 \/ Your Score: \d+/);
  assert.equal(await page.evaluate(() => document.getElementById('screen-name').textContent), seen.at(-1));
  await page.close();
});
