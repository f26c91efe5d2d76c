// The page as an app: its service worker keeps it playing offline and swaps its
// cache on an update, Chrome finds it installable, the upright phone layout puts
// a screen-wide picture right above the buttons, and a visit from setup.sh's own
// server is served precompressed (its bytes go to the test log).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { argsUrl, launch, open, serve, servedPage, sourceDir, test, waitForExit, waitForTick, webDir } from './harness.mjs';

const run = servedPage();

// Once the page's worker controls it, every file is in its cache.
async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 15000 });
}

test('after one visit the page loads, plays and replays with the network cut, and its reloading buttons work', async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 10);
  await controlled(page);
  await page.setOfflineMode(true);
  try {
    await page.reload();
    await waitForTick(page, 30);
    // Play again and Back to the free data set both load the page anew.
    for (const id of ['again', 'free-data']) {
      const loaded = page.waitForNavigation();
      await page.evaluate((button) => document.getElementById(button).click(), id);
      await loaded;
      await waitForTick(page, 10);
    }
    // The bundled demo, packed with the page, replays offline to the committed hash log.
    await page.goto(argsUrl(run.server.url, ['--headless', '--input', 'demo.txt', '--hash-log', 'out.hash']));
    assert.equal(await waitForExit(page), 0);
    const want = readFileSync(join(sourceDir, 'tests', 'e2e', 'demo.hashes'), 'utf8');
    assert.equal(await page.evaluate(() => window.quorvane.readFile('out.hash')), want);
  } finally {
    await page.setOfflineMode(false);
  }
  await page.close();
});

test('a new build replaces the cache of the old one', async () => {
  const site = mkdtempSync(join(tmpdir(), 'quorvane-site-'));
  cpSync(webDir, site, { recursive: true });
  for (const f of ['sw.js.gz', 'sw.js.br']) rmSync(join(site, f), { force: true });
  const server = await serve(site);
  const browser = await launch();
  try {
    const page = await open(browser, server.url);
    await controlled(page);
    const before = await page.evaluate(() => caches.keys());
    assert.equal(before.length, 1);
    const worker = readFileSync(join(site, 'sw.js'), 'utf8');
    writeFileSync(join(site, 'sw.js'), worker.replace(/quorvane-[0-9a-f]+/, 'quorvane-0123456789abcdef'));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction(async () => {
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === 'quorvane-0123456789abcdef';
    }, { timeout: 15000, polling: 100 });
    await page.close();
  } finally {
    await browser.close();
    await server.close();
    rmSync(site, { recursive: true, force: true });
  }
});

test('a new version, once its worker has fetched it, is told over the page, and its reload shows it', async () => {
  const site = mkdtempSync(join(tmpdir(), 'quorvane-site-'));
  cpSync(webDir, site, { recursive: true });
  for (const f of ['sw.js.gz', 'sw.js.br', 'index.html.gz', 'index.html.br']) rmSync(join(site, f), { force: true });
  const server = await serve(site);
  const browser = await launch();
  const updateShown = (page) => page.evaluate(() => !document.getElementById('update').hidden);
  try {
    // The first version: its first visit, and a reload with nothing new, say nothing.
    const page = await open(browser, server.url);
    await controlled(page);
    await waitForTick(page, 10);
    assert.equal(await updateShown(page), false, 'a first visit');
    await page.reload();
    await controlled(page);
    await waitForTick(page, 30);
    assert.equal(await updateShown(page), false, 'the same version again');

    // The second version on the server: the reload still runs the first, and says so.
    const worker = readFileSync(join(site, 'sw.js'), 'utf8');
    writeFileSync(join(site, 'sw.js'), worker.replace(/quorvane-[0-9a-f]+/, 'quorvane-0123456789abcdef'));
    const html = readFileSync(join(site, 'index.html'), 'utf8');
    writeFileSync(join(site, 'index.html'), html.replace('<title>Quorvane</title>', '<title>Quorvane, the next</title>'));
    await page.reload();
    assert.equal(await page.title(), 'Quorvane', 'the first version, from its cache');
    await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 15000, polling: 50 });
    assert.equal(await page.$eval('#update', (e) => e.textContent), 'A new version is ready: reload');
    const reloaded = page.waitForNavigation();
    await page.click('#reload');
    await reloaded;
    assert.equal(await page.title(), 'Quorvane, the next');
    await waitForTick(page, 10);
    assert.equal(await updateShown(page), false, 'the new version, told once');
    await page.close();
  } finally {
    await browser.close();
    await server.close();
    rmSync(site, { recursive: true, force: true });
  }
});

test('Chrome finds the page installable', async () => {
  const page = await open(run.browser, run.server.url);
  await controlled(page);
  const cdp = await page.createCDPSession();
  const { url, errors } = await cdp.send('Page.getAppManifest');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  assert.match(url, /manifest\.webmanifest$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('upright on a phone the picture is as wide as the screen, with the touch buttons right below it', async () => {
  for (const [width, height] of [[360, 800], [393, 851], [412, 915], [430, 932]]) {
    const page = await open(run.browser, run.server.url, { viewport: { width, height, hasTouch: true, isMobile: true } });
    await waitForTick(page, 5);
    const box = await page.evaluate(() => {
      const rect = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { width: r.width, height: r.height, top: r.top, bottom: r.bottom };
      };
      const d = document.documentElement;
      return { stage: rect('stage'), touch: rect('touch'), scrolls: d.scrollHeight > innerHeight,
               labels: Array.from(document.querySelectorAll('#touch button')).map((b) => b.getAttribute('aria-label')) };
    });
    assert.equal(Math.round(box.stage.width), width, `${width}x${height}: the picture is not screen-wide`);
    assert.equal(Math.round(box.stage.height), Math.round((width * 3) / 4), `${width}x${height}: not 4:3`);
    assert.ok(Math.abs(box.touch.top - box.stage.bottom) <= 1, `${width}x${height}: a gap above the buttons`);
    assert.ok(!box.scrolls, `${width}x${height}: the page scrolls`);
    for (const label of box.labels) assert.match(label, /^\w+: \w+/, 'a button that does not say what it does');
    await page.close();
  }
});

// Each label inside its button, measured as drawn (the text's own box, not
// rounded to whole pixels), and the bar's buttons all inside the bar.
test('on a phone, upright at 360, 390 and 412 px, every button\'s label fits it', async () => {
  for (const [width, height] of [[360, 740], [390, 844], [412, 915]]) {
    const page = await open(run.browser, run.server.url, { viewport: { width, height, hasTouch: true, isMobile: true } });
    await waitForTick(page, 5);
    const { spills, bar } = await page.evaluate(() => {
      const spills = [];
      for (const b of document.querySelectorAll('#touch button, #bar button')) {
        if (b.hidden || b.offsetParent === null) continue;
        const style = getComputedStyle(b);
        const room = b.getBoundingClientRect().width - ['borderLeftWidth', 'paddingLeft', 'paddingRight', 'borderRightWidth']
          .reduce((sum, side) => sum + parseFloat(style[side]), 0);
        const range = document.createRange();
        range.selectNodeContents(b);
        const text = range.getBoundingClientRect();
        if (b.scrollWidth > b.clientWidth || text.width > room + 0.01 || range.getClientRects().length > 1) {
          spills.push(`${b.textContent}: ${text.width.toFixed(1)} px in ${room.toFixed(1)}`);
        }
      }
      const bar = document.getElementById('bar');
      return { spills, bar: { scroll: bar.scrollWidth, client: bar.clientWidth } };
    });
    assert.deepEqual(spills, [], `${width} px wide`);
    assert.ok(bar.scroll <= bar.client, `${width} px: the bar's buttons spill out (${bar.scroll} > ${bar.client})`);
    await page.close();
  }
});

test('setup.sh web serves the page precompressed: the bytes of a first visit', async () => {
  const server = spawn('python3', [join(sourceDir, 'tools', 'serve.py'), webDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const url = await new Promise((ok, fail) => {
      let text = '';
      server.stdout.on('data', (chunk) => {
        text += chunk;
        const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
        if (found) ok(found[0]);
      });
      server.on('exit', () => fail(new Error('serve.py ended: ' + text)));
    });
    const browser = await launch();
    try {
      const page = await browser.newPage();
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      const sent = new Map();
      cdp.on('Network.loadingFinished', (e) => sent.set(e.requestId, e.encodedDataLength));
      const encodings = {};
      cdp.on('Network.responseReceived', (e) => {
        const name = new URL(e.response.url).pathname;
        encodings[name] = e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || 'none';
      });
      await page.goto(url);
      await waitForTick(page, 30);
      await controlled(page);
      await new Promise((ok) => setTimeout(ok, 500));
      const bytes = [...sent.values()].reduce((a, b) => a + b, 0);
      console.log(`# a first visit from serve.py: ${bytes} bytes on the wire, ${JSON.stringify(encodings)}`);
      assert.equal(encodings['/quorvane.wasm'], 'br');
      assert.equal(encodings['/quorvane.data'], 'br');
      await page.close();
    } finally {
      await browser.close();
    }
  } finally {
    server.kill();
  }
});
